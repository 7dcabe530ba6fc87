#pragma once

#include "io/workbook/Worksheet.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TableTexts;
class WorkbookFont;
class WorkbookFormat;
class XlsxPackage;
namespace Xls {
struct BookKeep;
}

// A spreadsheet workbook held in memory: load a file, read or change its sheets, formats and
// fonts, save it. Sheets, formats and fonts belong to the workbook and are released with it.
// xlsx books keep the parts of the loaded package they do not model and copy them unchanged on save.
class Workbook
{
public:
    enum FileFormat { Xlsx, Xls };
    enum SheetKind { WorksheetKind = 0, ChartSheetKind = 1, OtherSheetKind = 2 };

    // Guards against hostile files.
    static constexpr qint64 MaxUncompressedBytes = qint64(4) * 1024 * 1024 * 1024;
    static constexpr qint64 MaxCompressionRatio = 1000;

    explicit Workbook(FileFormat format);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    FileFormat fileFormat() const { return m_fileFormat; }

    // Replaces the book's content with the file's. On failure the book is empty and lastErrorText
    // says why.
    bool load(const QString &path);
    // Writes the book atomically: the file is replaced only when the whole book was written.
    bool save(const QString &path);

    int sheetCount() const;
    // Null when the index is out of range or the sheet cannot be read (lastErrorText says why).
    Worksheet *sheetAt(int index);
    // The same, a sheet not loaded yet handing its rows to taker as they are read (an xlsx sheet;
    // others are read whole first). The sheet then holds only the rows not handed on yet: it is
    // for reading into a table, not for saving.
    Worksheet *sheetAt(int index, Worksheet::RowTaker *taker);
    SheetKind sheetKind(int index) const;
    QString sheetName(int index) const;
    // Adds a worksheet at the end; null when the name is not a valid sheet name or already taken.
    Worksheet *appendSheet(const QString &name);
    static bool isValidSheetName(const QString &name);
    // Why a sheet that is not a worksheet is not read ("'Macro1' is a macro sheet, which is not
    // read"), by its kind and, for the other kinds, what the file says it is.
    enum OtherKind { MacroSheet, DialogSheet, UnknownSheet };
    static QString notReadReason(const QString &name, SheetKind kind, OtherKind other);

    // A new format, the default one or a copy of a format of this or another workbook (with its
    // font copied into this workbook when it comes from another one).
    WorkbookFormat *createFormat(const WorkbookFormat *copyOf = nullptr);
    WorkbookFont *createFont(const WorkbookFont *copyOf = nullptr);
    // The book's first font, or format, that the saved file cannot tell apart from the one given;
    // a copy of it, added as createFont and createFormat add one, when the book holds none. The
    // one given may be of this workbook, of another or of none (a format without a font has the
    // default one). Whoever sets up the same looks at every write takes them this way, so that
    // the book keeps one copy of each rather than a new one a write. What is returned may be in
    // use by other cells: change a look by setting up another, never by changing what is returned.
    WorkbookFont *findOrAddFont(const WorkbookFont &font);
    WorkbookFormat *findOrAddFormat(const WorkbookFormat &format);
    WorkbookFormat *defaultFormat() const;
    int formatCount() const { return int(m_formats.size()); }
    WorkbookFormat *formatAt(int index) const;
    int formatIndex(const WorkbookFormat *format) const; // -1 when not this book's
    int fontCount() const { return int(m_fonts.size()); }
    WorkbookFont *fontAt(int index) const;
    int fontIndex(const WorkbookFont *font) const; // -1 when not this book's

    // Serial day numbers as stored in cells, in the book's date system (1900 by default, with its
    // fictitious 29 February 1900, or 1904). A date of year, month and day 0 is a time alone.
    double packDateTime(int year, int month, int day, int hour, int minute, int second, int msec) const;
    bool unpackDateTime(double value, int *year, int *month, int *day, int *hour, int *minute,
                        int *second, int *msec) const;
    bool uses1904Dates() const { return m_date1904; }
    void setUses1904Dates(bool on) { m_date1904 = on; }

    // Why the last load, save or sheet access failed; empty when it did not.
    QByteArray lastErrorText() const { return m_error; }
    // The same as a line of its own to follow a message ("\nError: ..."); empty when there is none.
    QString lastErrorLine() const
    {
        return m_error.isEmpty() ? QString() : QStringLiteral("\nError: %1").arg(QString::fromUtf8(m_error));
    }
    // Things the reader could not tell about the loaded file, said once per book.
    QStringList warnings() const { return m_warnings; }

    // String table shared by the sheets.
    quint32 internText(const QString &text);
    // The text at index as the book holds it; not for a book whose texts are in a store (below).
    const QString &textAt(quint32 index) const;
    // The text at index, whichever way the book holds its texts.
    QString text(quint32 index) const;
    quint32 textCount() const { return m_textStore ? quint32(m_textSlots.size()) : quint32(m_texts.size()); }

    // A book loaded to read a sheet into a table of compact rows: set before load, its texts (the
    // shared strings and every other text of a cell) go straight into store as they are read,
    // each in the form a compact row's cell holds it (textSlot: a value in the slot, or a text of
    // the store), rather than as a text of the book's own. The rows made of its sheet then take
    // their cells' slots as they are, and no text is held twice. Such a book is for reading only:
    // it is not saved.
    void setTextStore(std::shared_ptr<TableTexts> store);
    const std::shared_ptr<TableTexts> &textStore() const { return m_textStore; }
    // The slot of the text at index, in the store (an empty cell's for an index past the texts).
    quint32 textSlot(quint32 index) const { return index < m_textSlots.size() ? m_textSlots[index] : 0; }

private:
    friend class Worksheet;
    friend class XlsxPackage;
    friend class XlsxReader;
    friend class XlsxWriter;
    friend class SheetDataScanner;
    friend class XlsReader;
    friend class XlsBookParser;
    friend class XlsBookWriter;
    friend class XlsWriter;

    struct SheetEntry
    {
        QString name;
        SheetKind kind = WorksheetKind;
        QString partName; // xlsx: package part of the sheet
        QString relId;
        int sheetId = 0;
        bool hidden = false;
        bool loaded = false;
        QString unreadable; // why the sheet cannot be read, when that is known as the book loads
        // What the reader could not tell of the sheet, found as the book loads: said once the
        // sheet is taken (sheetAt).
        QStringList warnings;
        std::unique_ptr<Worksheet> sheet;
        // xls: the sheet's visibility and type as stored, and the whole substream of a sheet that
        // is not a worksheet (charts, macro sheets), written back as it was read.
        quint8 xlsVisibility = 0;
        quint8 xlsType = 0;
        QByteArray xlsStream;
    };

    void clear();
    // The texts of the book's table of shared strings, in order, each taken as it is (an equal
    // one is not looked for): room for count more, and each as it is read.
    void reserveTexts(size_t count);
    void appendText(QString text);
    // Lets the texts from count on go (a part read again another way).
    void truncateTexts(quint32 count);
    // Lets every text go: a read that took them all into its table (a store keeps its own).
    void releaseTexts();
    void setError(const QString &text);
    void addWarning(const QString &text);
    bool ensureSheetLoaded(int index);
    void createDefaultStyles();
    // A copy of a format ready to join the book: its font one of the book's (an equal one, or
    // added), the default one for none, and the named style "Normal" when it comes from another
    // workbook.
    WorkbookFormat adopted(const WorkbookFormat &format);
    // What the saved file holds of a font or of a format of this book, the same for two that no
    // reader of the file can tell apart.
    QByteArray savedForm(const WorkbookFont &font) const;
    QByteArray savedForm(const WorkbookFormat &format) const;

    FileFormat m_fileFormat;
    std::vector<SheetEntry> m_sheets;
    std::vector<std::unique_ptr<WorkbookFormat>> m_formats;
    std::vector<std::unique_ptr<WorkbookFont>> m_fonts;
    QHash<const WorkbookFormat *, int> m_formatIndex;
    QHash<const WorkbookFont *, int> m_fontIndex;
    std::vector<QString> m_texts;
    QHash<QString, quint32> m_textIndex;
    bool m_textIndexBuilt = false;
    // Where the texts are in a store (setTextStore): their slots by index, and the store.
    std::shared_ptr<TableTexts> m_textStore;
    std::vector<quint32> m_textSlots;
    bool m_stylesChanged = false;
    // Why the book as loaded must not be saved (a file cut short, of which only a part was read).
    QString m_saveRefusal;
    // Why the book as loaded must not be saved: a part of it is damaged (the first one met).
    QString m_damage;
    bool m_date1904 = false;
    QByteArray m_error;
    QStringList m_warnings;
    Worksheet::RowTaker *m_rowTaker = nullptr; // while a sheet is loaded for sheetAt with a taker
    std::unique_ptr<XlsxPackage> m_package; // the loaded xlsx, for unchanged parts
    std::unique_ptr<Xls::BookKeep> m_xls; // the loaded xls, for what the book does not model
};

// Factories: a new, empty workbook for the xls format and for xlsx.
std::unique_ptr<Workbook> xlCreateBookW();
std::unique_ptr<Workbook> xlCreateXMLBookW();
