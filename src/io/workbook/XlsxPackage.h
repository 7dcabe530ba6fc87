#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QXmlStreamReader;
class Workbook;
class Worksheet;
struct zip;

// The xlsx file behind a Workbook: reads the package, loads sheets when first asked, and saves by
// rewriting only the parts that changed while copying every other part unchanged.
class XlsxPackage
{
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
    bool hasEntry(const QString &name) const;
    bool readEntry(const QString &name, QByteArray *out);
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
    bool readWorkbook(const QString &partName);
    bool readStyles(const QString &partName);
    bool readSharedStrings(const QString &partName);
    // Appends the texts of the shared strings as the part is inflated; false when the part must
    // be read whole (the texts appended are then to be taken back).
    bool readSharedStringsInPieces(const QString &partName);
    bool readSheet(int index);
    // Reads the cell table of a sheet's part into sheet as the part is inflated, leaving in rest
    // the part with an empty table in its place, as the whole part's reading leaves it; false when
    // the part must be read whole (the sheet and the workbook's texts are then to be put back).
    // A sheet read with a taker has the rest read here too, a piece at a time (restRead): its
    // links go to the taker, the split holds the part before the cells, and the workbook's texts
    // go once the cells are taken.
    bool readSheetCellsInPieces(const QString &partName, Worksheet *sheet, QByteArray *rest,
                                const std::function<QString(const QString &)> &targetOf, SplitXml *split,
                                bool *restRead);
    // The parts of a worksheet outside its cell table, from the plain scanner: false, with the
    // sheet left as it was, when the part is not plain.
    template <typename TargetOf>
    bool readPlainSheetRest(const QByteArray &rest, Worksheet *sheet, const TargetOf &targetOf, SplitXml *split);
    // Columns, default sizes, merged ranges and links from a top-level child of a worksheet; true
    // when the child's text is to be kept. Merged ranges and links are always written from the
    // sheet's own lists, also once they are empty: a sheet whose last link was removed must not
    // get its old links back.
    template <typename Reader, typename TargetOf>
    static bool readSheetChild(Reader &r, const QString &name, Worksheet *sheet, const TargetOf &targetOf);
    // Keeps the sheet, its parts outside the cells and the relationships it keeps (kept).
    void finishSheet(int index, std::unique_ptr<Worksheet> sheet, SplitXml &split, const QVector<Relationship> &kept);

    QByteArray writeContentTypes() const;
    QByteArray writeRelationships(const QVector<Relationship> &rels) const;
    QByteArray writeWorkbookXml() const;
    QByteArray writeStyles();
    QByteArray writeSharedStrings();
    QByteArray writeSheet(Worksheet *sheet, const QString &partName, QVector<Relationship> *rels);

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
    static std::atomic<bool> s_plainScanning;
    static std::atomic<bool> s_partPieces;
    static std::atomic<int> s_pieceBytes;
    static std::atomic<qint64> s_mostPartBytesHeld;
    static std::atomic<int> s_wholePartsRead;
    static std::atomic<qint64> s_linkTargetBytesHeld;
};
