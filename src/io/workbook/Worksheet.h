#pragma once

#include <QHash>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

class Workbook;
class WorkbookFormat;
namespace Xls {
struct SheetKeep;
}

// One sheet of a Workbook. Rows and columns are 0-based. A sheet belongs to its workbook and lives
// as long as it does. Cells are kept sparse per row, so clearing or a far-off cell costs only what
// is stored.
class Worksheet
{
public:
    static constexpr int MaxXlsxRows = 1048576;
    static constexpr int MaxXlsxColumns = 16384;
    static constexpr int MaxXlsRows = 65536;
    static constexpr int MaxXlsColumns = 256;
    // The characters a cell's text holds at most, in either format.
    static constexpr int MaxCellTextLength = 32767;

    // Cell kinds. Numbers are always NumberCell; the date flag of the format tells dates apart.
    enum CellKind {
        EmptyCell = 0,
        NumberCell = 1,
        TextCell = 2,
        BooleanCell = 3,
        BlankCell = 4, // no value, but a format
        ErrorCell = 5,
    };

    // Inclusive bounds.
    struct Range
    {
        int firstRow = 0;
        int lastRow = 0;
        int firstColumn = 0;
        int lastColumn = 0;
    };

    Worksheet(Workbook *book, const QString &name);
    ~Worksheet();
    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;

    Workbook *book() const { return m_book; }
    QString name() const { return m_name; }

    // Reading cells. Out-of-range positions read as empty.
    CellKind cellKind(int row, int column) const;
    QString readText(int row, int column) const;
    // Where a text cell's text stands in the workbook's table of texts (cells of one text share
    // it), or -1 for any other cell.
    int textIndex(int row, int column) const;
    double readNumber(int row, int column) const;
    bool readBoolean(int row, int column) const;
    // A formula cell reads as its last computed value; this gives its expression (without "=").
    QString readFormula(int row, int column) const;
    bool isFormulaCell(int row, int column) const;
    // Whether the cell's format shows a date or time.
    bool isDateCell(int row, int column) const;

    // Writing cells; false when the position is beyond the format's limits. A null format keeps
    // the cell's current format (the default one for a new cell).
    bool writeText(int row, int column, const QString &text, WorkbookFormat *format = nullptr);
    bool writeNumber(int row, int column, double value, WorkbookFormat *format = nullptr);
    bool writeBoolean(int row, int column, bool value, WorkbookFormat *format = nullptr);
    // The expression with or without a leading "="; the cell has no cached value until opened.
    // An xls book cannot hold every expression: one its formulas cannot express is written as
    // the text given.
    bool writeFormula(int row, int column, const QString &expression, WorkbookFormat *format = nullptr);

    // The used range: first row and column holding a cell, and one past the last. All 0 when empty.
    int firstUsedRow() const;
    int endRow() const;
    int firstUsedColumn() const;
    int endColumn() const;

    // Row and column layout. Heights are points, widths characters; a negative value means default.
    bool isRowHidden(int row) const;
    bool isColumnHidden(int column) const;
    double rowHeight(int row) const;
    double columnWidth(int column) const;
    double defaultRowHeight() const { return m_defaultRowHeight; }
    double defaultColumnWidth() const { return m_defaultColumnWidth; }
    bool setRowLayout(int row, double height, bool hidden);
    bool setColumnsLayout(int firstColumn, int lastColumn, double width, bool hidden);

    // Formats. setCellFormat refuses (false) a format of another workbook.
    WorkbookFormat *cellFormat(int row, int column) const;
    bool setCellFormat(int row, int column, WorkbookFormat *format);

    // Merged ranges.
    int mergedRangeCount() const { return m_merges.size(); }
    bool mergedRange(int index, Range *range) const;
    bool addMergedRange(const Range &range);

    // Drops every cell (value and format) inside the range; layout, merges and links stay.
    void clearCells(const Range &range);
    // Lets a row's cells go with their memory, its layout staying: for a reader that has taken them
    // into a table of its own, so that the two are not held in full at once.
    void releaseRowCells(int row);

    // A reader that makes a table of its own of the sheet's rows, taking them as they are read
    // (Workbook::sheetAt with a taker), so that the rows never stand in the sheet in full.
    class RowTaker
    {
    public:
        virtual ~RowTaker() = default;
        // Rows [from, end) will not change: read them (their cells and layout). Once this
        // returns, the sheet lets them go, cells and layout; they read as empty from then on.
        virtual void take(const Worksheet &sheet, int from, int end) = 0;
        // The sheet is read again from its start: whatever was taken is to be forgotten.
        virtual void restart() = 0;
        // Every cell of the sheet is read; the rows still held are handed on next, if the taker
        // asks for them (sheet.handOnRows). Links read after this find their cells taken.
        virtual void cellsEnded(Worksheet &) {}
        // An xlsx sheet read with a taker keeps neither its links nor its merged ranges: each is
        // handed on here as it is read (a link with its address, never empty), in the order stored.
        virtual void takeLink(const QString &, const Range &) {}
    };
    // Hands every row still held to taker, one at a time, letting each go once taken (for a
    // reader that has no more use for the sheet's cells: the sheet is not for saving after).
    void handOnRows(RowTaker &taker);
    // Rows before this one were handed on and let go.
    int rowsHandedOn() const { return m_rowBase; }
    // A row was written after it had been handed on (a file whose rows are out of order), or the
    // rest of the part after the cells could not be read as it was begun (links handed on would
    // come again; the workbook's texts were let go): what was taken is not the sheet's, and the
    // sheet is to be read again without a taker, from the workbook loaded anew.
    bool rowChangedAfterHandedOn() const { return m_rowChangedAfterHandedOn; }
    // The share of the sheet's stored form read so far, while it is read with a taker.
    double shareRead() const { return m_shareRead; }
    // The first column holding a cell in row and one past the last; false when it holds none.
    bool rowSpan(int row, int *first, int *end) const;

    // Hyperlinks: the address is a URL, a file, or a place in the workbook ("Sheet2!A1"); a link to
    // a place in another file reads as the file, "#" and the place.
    int hyperlinkCount() const { return m_links.size(); }
    bool hyperlink(int index, QString *address, Range *range) const;
    bool removeHyperlink(int index);
    bool addHyperlink(const QString &address, const Range &range);

private:
    friend class Workbook;
    friend class XlsxPackage;
    friend class XlsxReader;
    friend class XlsxWriter;
    friend class SheetDataScanner;
    friend class XlsReader;
    friend class XlsBookParser;
    friend class XlsBookWriter;
    friend class XlsWriter;

    struct Cell
    {
        union {
            double number;
            quint32 text; // index into the workbook's string table
        };
        quint32 format = 0; // index into the workbook's formats
        quint16 column = 0;
        quint8 kind = EmptyCell;
        quint8 hasFormula = 0;
    };
    struct Row
    {
        std::vector<Cell> cells; // sorted by column
        double height = -1.0;
        bool hidden = false;
        bool hasLayout = false;
        quint32 format = 0;
        quint32 xlsFlags = 0; // xls: the ROW flags this class does not model (outline level, ...)
    };
    struct ColumnLayout
    {
        int first = 0;
        int last = 0;
        double width = -1.0;
        bool hidden = false;
        quint32 format = 0;
        quint16 xlsFlags = 0; // xls: the COLINFO flags this class does not model (outline level, ...)
    };
    // 32 bytes: what few links have besides an address stands apart, and is shared by copies.
    struct LinkExtra : QSharedData
    {
        QString location; // place inside the workbook, when the address is one
        QString tooltip;
        QByteArray xlsRecords; // xls: the link's records as read, written back as they were
    };
    struct Link
    {
        QString address;
        Range range;
        QSharedDataPointer<LinkExtra> extra; // null while all of it is empty

        QString location() const { return extra ? extra->location : QString(); }
        // The address a spreadsheet program follows: the target, and "#" and the place in it when
        // the link names both.
        QString followed() const { return followedAddress(address, location()); }
        static QString followedAddress(const QString &address, const QString &location)
        {
            return location.isEmpty() || location == address ? address : address + QLatin1Char('#') + location;
        }
        QString tooltip() const { return extra ? extra->tooltip : QString(); }
        QByteArray xlsRecords() const { return extra ? extra->xlsRecords : QByteArray(); }
        LinkExtra &extraForWrite()
        {
            if (!extra)
                extra = new LinkExtra;
            return *extra;
        }
    };

    // The entry of row, made with those missing before it.
    Row &rowEntry(int row);
    // The entry of row when it is held, else null.
    const Row *heldRow(int row) const
    {
        if (row < m_rowBase || size_t(row - m_rowOrigin) >= m_rows.size())
            return nullptr;
        return &m_rows[size_t(row - m_rowOrigin)];
    }
    // Hands rows before end to the taker, if any, and lets them go.
    void handOnRowsBefore(int end);
    void dropRowsBefore(int end);
    // The cells of row, given room for as many as the row above holds when it has none yet: rows
    // are mostly alike, and their lists then need no growing one cell at a time.
    std::vector<Cell> &rowCells(int row);
    const Cell *findCell(int row, int column) const;
    Cell *cellForWrite(int row, int column, WorkbookFormat *format);
    bool validPosition(int row, int column) const;
    void markChanged() { m_changed = true; }
    void updateUsedRange() const;
    void dropKept(int row, int column);

    Workbook *m_book;
    QString m_name;
    // The rows from m_rowOrigin on; those before m_rowBase were handed on, and their entries wait
    // to be cut off the front. Both stay 0 until rows are handed on, which only a reader taking
    // them into a table of its own does: a sheet so read is not for saving.
    std::vector<Row> m_rows;
    int m_rowOrigin = 0;
    int m_rowBase = 0;
    RowTaker *m_taker = nullptr;
    Row m_spareRow; // written in place of a row handed on already
    size_t m_widthHint = 0; // cells of the last row handed on
    double m_shareRead = 0.0;
    bool m_rowChangedAfterHandedOn = false;
    qint64 m_linksHandedOn = 0;
    QVector<ColumnLayout> m_columns;
    QVector<Range> m_merges;
    QVector<Link> m_links;
    QHash<quint64, QString> m_formulas; // key: row << 16 | column
    std::unique_ptr<Xls::SheetKeep> m_xls; // the loaded xls sheet, for what the sheet does not model
    double m_defaultRowHeight = 15.0;
    double m_defaultColumnWidth = 8.43;
    bool m_changed = false;
    mutable bool m_usedRangeValid = false;
    mutable int m_firstRow = 0;
    mutable int m_endRow = 0;
    mutable int m_firstColumn = 0;
    mutable int m_endColumn = 0;
};
