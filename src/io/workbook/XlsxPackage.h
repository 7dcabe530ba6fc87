#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class Workbook;
struct zip;
namespace XlsxParts {
class PartPieces;
struct PartCheck;
}

// The xlsx file behind a Workbook: the zip archive and its entries, the parts read whole or a piece
// at a time, their relationships and content types, and what was kept of the parts for writing
// them again. Loading hands the parts to XlsxReader, which fills the book and keeps here what the
// writer needs; saving hands over to XlsxWriter, which rewrites only the parts that changed and
// copies every other part unchanged.
class XlsxPackage
{
    friend class XlsxReader;
    friend class XlsxWriter;

public:
    explicit XlsxPackage(Workbook *book);
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage &) = delete;
    XlsxPackage &operator=(const XlsxPackage &) = delete;

    // Starts a package with the parts every workbook needs and no sheet.
    void initEmpty();
    bool load(const QString &path);
    bool loadSheet(int index);
    bool save(const QString &path);

    // Parts in the plain form that writers produce are read straight from their bytes; off, every
    // part goes through the general XML reader. For tests that compare the two.
    static void setPlainScanning(bool on) { s_plainScanning = on; }
    // A sheet's part, its relationships and the shared strings are inflated a piece at a time and
    // read as they come, so that none is held whole beside what is made of it; off, or with
    // anything the pieces cannot read exactly as the whole part reads, a part is inflated whole
    // first. For tests that
    // compare the two: the piece size, the most bytes of such a part held at once, and how many
    // such parts were read whole, since the last reset.
    static constexpr int DefaultPieceBytes = 1 << 20;
    static void setPartPieces(bool on, int pieceBytes = DefaultPieceBytes);
    static qint64 mostPartBytesHeld() { return s_mostPartBytesHeld; }
    static int wholePartsRead() { return s_wholePartsRead; }
    // The bytes the targets of the last sheet's relationships took while its links were read.
    static qint64 linkTargetBytesHeld() { return s_linkTargetBytesHeld; }
    static void resetPartCounts()
    {
        s_mostPartBytesHeld = 0;
        s_wholePartsRead = 0;
    }

    // Limits against hostile packages.
    static constexpr qint64 MaxPartBytes = qint64(768) * 1024 * 1024;
    static constexpr int MaxEntries = 100000;

private:
    struct Relationship
    {
        QString id;
        QString type;
        QString target;
        bool external = false;
    };
    struct Child
    {
        QString name;
        QByteArray raw; // UTF-8, as the part holds it
    };
    // An XML part split into the text before its first child, its top-level children and the rest.
    struct SplitXml
    {
        QString prefix; // namespace prefix of the root element with its ":", usually empty
        QString head;
        QVector<Child> children;
        QString tail;
    };

    bool fail(const QString &text);
    bool checkEntries();
    // Part names compare without regard to case: the entry of that name, or -1; the name as the
    // archive spells it (the name itself when there is no such entry).
    int entryIndex(const QString &name) const;
    QString entryName(const QString &name) const;
    bool hasEntry(const QString &name) const;
    bool readEntry(const QString &name, QByteArray *out);
    // The part inflated a piece at a time; read to its end, what was found of its bytes is noted.
    XlsxParts::PartPieces openPieces(const QString &name);
    // What was found of the bytes of a part read to its end: a checksum that does not match is
    // said at once, and the book is then not written over; the bytes that are not UTF-8 are
    // kept for the reader to say of the sheet or the texts that hold them (notUtf8Bytes).
    void notePart(int entry, const XlsxParts::PartCheck &check);
    qint64 notUtf8Bytes(const QString &name) const { return m_notUtf8.value(entryIndex(name)); }
    bool readXml(const QString &name, QString *out);
    bool readRelationships(const QString &partName, QVector<Relationship> *rels, bool *present);
    // Where the relationships of a part go as they are read; cleared when the part is read again
    // another way.
    struct RelationshipSink
    {
        virtual ~RelationshipSink() = default;
        virtual void add(QString id, QString type, QString target, bool external) = 0;
        virtual void clear() = 0;
    };
    bool readRelationships(const QString &partName, RelationshipSink &sink, bool *present);
    bool readContentTypes();
    QByteArray writeContentTypes() const;
    QByteArray writeRelationships(const QVector<Relationship> &rels) const;
    // Makes the file just saved the package behind the book: its entries are listed anew, and
    // nothing counts as changed any more.
    bool adoptSaved(const QString &path);

    static QString relsPathFor(const QString &partName);
    static QString resolveTarget(const QString &sourcePart, const QString &target);
    static QString relativeTarget(const QString &sourcePart, const QString &partName);
    static QString uniqueRelId(const QVector<Relationship> &rels);
    static QSet<QString> relIds(const QVector<Relationship> &rels);
    // The first id from rId<next> up that is not taken; it is taken, and next moves past it.
    static QString nextRelId(QSet<QString> &taken, int &next);
    void setOverride(const QString &partName, const QString &contentType);
    void removeOverride(const QString &partName);
    // Relates a new part to the workbook and gives it its content type; returns the relationship id.
    QString addWorkbookPart(const QString &partName, const char *type, const char *contentType);

    Workbook *m_book;
    zip *m_zip = nullptr;
    QString m_path;
    QStringList m_entries; // in package order
    QHash<QString, int> m_entryIndex;
    QHash<QString, int> m_foldedIndex; // by the name in lower case: the first entry of that name
    QHash<int, qint64> m_notUtf8; // by entry: the bytes of a part read that are not UTF-8
    QSet<int> m_damaged; // entries read whose checksum does not match, said once each

    QVector<QPair<QString, QString>> m_defaults;  // extension, content type
    QVector<QPair<QString, QString>> m_overrides; // part name (with "/"), content type
    QString m_workbookPart;
    QVector<Relationship> m_workbookRels;
    SplitXml m_workbookXml;
    QString m_stylesPart;
    SplitXml m_stylesXml;
    QStringList m_fills;
    QStringList m_borders;
    QHash<QString, int> m_customNumberFormats; // code -> id, as loaded
    int m_loadedFormatCount = 0;
    int m_loadedFontCount = 0;
    QString m_sharedStringsPart;
    int m_loadedTextCount = 0;
    QHash<QString, SplitXml> m_sheetXml;
    QHash<QString, QVector<Relationship>> m_sheetRels;
    bool m_workbookChanged = false;
    bool m_strict = false; // the package is of the Strict form, which is read but not written
    static std::atomic<bool> s_plainScanning;
    static std::atomic<bool> s_partPieces;
    static std::atomic<int> s_pieceBytes;
    static std::atomic<qint64> s_mostPartBytesHeld;
    static std::atomic<int> s_wholePartsRead;
    static std::atomic<qint64> s_linkTargetBytesHeld;
};
