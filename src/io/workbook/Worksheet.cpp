// Worksheet: one sheet's cells kept sparse per row, read and written by kind (text, number,
// boolean, formula), the used range, row and column layout, cell formats, merged ranges and links,
// and the rows handed on to a taker and let go as a reader takes them.
#include "io/workbook/Worksheet.h"

#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/XlsKeep.h"
#include "io/workbook/XlsWriter.h"

#include <algorithm>

namespace {

// Packs a position into one key, the row above the low 16 bits and the column in them: row 2,
// column 3 gives 2 * 65536 + 3 = 131075. The formula texts and the kept xls data share this key,
// so a column must fit 16 bits or two cells would collide.
quint64 formulaKey(int row, int column)
{
    return (quint64(quint32(row)) << 16) | quint64(quint16(column));
}

} // namespace

Worksheet::Worksheet(Workbook *book, const QString &name)
    : m_book(book)
    , m_name(name)
{
}

Worksheet::~Worksheet() = default;

// Forgets what was kept from an xls file for this cell. Whoever replaces or removes a cell must
// call it, or the old tokens and text runs would stay attached to the position.
void Worksheet::dropKept(int row, int column)
{
    if (m_xls) {
        m_xls->formulas.remove(formulaKey(row, column));
        m_xls->richTexts.remove(formulaKey(row, column));
    }
}

// The limits depend on the book's file format. Writers ask here before rowEntry, which would
// otherwise grow the rows up to whatever number it is given.
bool Worksheet::validPosition(int row, int column) const
{
    if (row < 0 || column < 0)
        return false;
    if (m_book->fileFormat() == Workbook::Xls)
        return row < MaxXlsRows && column < MaxXlsColumns;
    return row < MaxXlsxRows && column < MaxXlsxColumns;
}

// Finds a row's entry at its distance from m_rowOrigin, adding empty rows up to it: with origin
// 100, row 105 is entry 5. The reference holds only until m_rows grows or is cut.
Worksheet::Row &Worksheet::rowEntry(int row)
{
    if (row < m_rowBase) {
        // Taken into a table already: the row's final cells are not there.
        m_rowChangedAfterHandedOn = true;
        // The caller still gets a row to write to, but what it writes is lost; a fresh one each
        // time keeps earlier writes from showing up in it.
        m_spareRow = Row();
        return m_spareRow;
    }
    const size_t at = size_t(row - m_rowOrigin);
    if (at >= m_rows.size())
        m_rows.resize(at + 1);
    return m_rows[at];
}

std::vector<Worksheet::Cell> &Worksheet::rowCells(int row)
{
    std::vector<Cell> &cells = rowEntry(row).cells;
    // A new row is likely as wide as the one above, so room is made at once. When the row above is
    // not held, the width noted by dropRowsBefore serves instead.
    if (cells.empty() && row > 0) {
        const Row *above = heldRow(row - 1);
        cells.reserve(above ? above->cells.size() : m_widthHint);
    }
    return cells;
}

// Relies on the cells of a row being sorted by column without duplicates. The pointer holds only
// until the row's cells change.
const Worksheet::Cell *Worksheet::findCell(int row, int column) const
{
    const Row *entry = column < 0 ? nullptr : heldRow(row);
    if (!entry)
        return nullptr;
    const std::vector<Cell> &cells = entry->cells;
    // Dense rows starting at column 0 are the common case: try the direct slot first.
    if (size_t(column) < cells.size() && cells[size_t(column)].column == column)
        return &cells[size_t(column)];
    // Needed for rows with gaps: with columns 0, 2 and 5, slot 2 holds column 5, and the search
    // finds column 2 in slot 1.
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell &c, int col) { return c.column < col; });
    if (it == cells.end() || it->column != column)
        return nullptr;
    return &*it;
}

// The end is exclusive: cells in columns 2 and 5 give first 2 and end 6. For a row without cells
// both outputs are left untouched.
bool Worksheet::rowSpan(int row, int *first, int *end) const
{
    const Row *entry = heldRow(row);
    if (!entry || entry->cells.empty())
        return false;
    *first = entry->cells.front().column;
    *end = entry->cells.back().column + 1;
    return true;
}

// Lets the rows from m_rowBase up to end go, for good: m_rowBase only moves forward here, and an
// end at or before it does nothing.
void Worksheet::dropRowsBefore(int end)
{
    if (end <= m_rowBase)
        return;
    // The width has to be read before the loop below frees the cells.
    const Row *last = heldRow(end - 1);
    m_widthHint = last ? last->cells.size() : 0;
    for (int row = m_rowBase; row < end; ++row) {
        if (heldRow(row))
            releaseRowCells(row);
    }
    // From here on rowEntry treats a write to these rows as a late change and sends it to the
    // spare row.
    m_rowBase = end;
    // The entries let go are cut off the front once they are as many as those held, so that each
    // is moved at most once on average.
    const size_t dropped = size_t(std::min<qint64>(qint64(m_rowBase) - m_rowOrigin, qint64(m_rows.size())));
    // With 10 entries and origin 0, a base of 4 leaves them in place (8 < 10), while a base of 5
    // cuts five off and moves the origin to 5. Until then m_rowOrigin lags behind m_rowBase, so an
    // index into m_rows is always counted from the origin.
    if (dropped > 0 && dropped * 2 >= m_rows.size()) {
        m_rows.erase(m_rows.begin(), m_rows.begin() + std::ptrdiff_t(dropped));
        m_rowOrigin = m_rowBase;
    }
    m_usedRangeValid = false;
}

void Worksheet::handOnRowsBefore(int end)
{
    if (!m_taker || end <= m_rowBase)
        return;
    // The taker reads the cells from this sheet, so it must be done with them before they are
    // dropped.
    m_taker->take(*this, m_rowBase, end);
    dropRowsBefore(end);
}

// Hands on a sheet that is already held, row by row, freeing each row before the next is taken.
// Rows without cells are passed too, so the taker meets every row number in order.
void Worksheet::handOnRows(RowTaker &taker)
{
    const int end = m_rowOrigin + int(m_rows.size());
    for (int row = m_rowBase; row < end; ++row) {
        taker.take(*this, row, row + 1);
        dropRowsBefore(row + 1);
    }
}

// The common path of all cell writes: checks the position, finds or inserts the cell, and strips
// its formula and kept xls data. Kind and value are left for the caller to set. The pointer must
// be used before anything else is added to the row.
Worksheet::Cell *Worksheet::cellForWrite(int row, int column, WorkbookFormat *format)
{
    if (!validPosition(row, column))
        return nullptr;
    // Settled before the row is touched, so a format of another book is refused without leaving an
    // empty cell behind. Without a format, an existing cell keeps the one it has.
    int formatIndex = -1;
    if (format) {
        formatIndex = m_book->formatIndex(format);
        if (formatIndex < 0)
            return nullptr;
    }
    std::vector<Cell> &cells = rowCells(row);
    Cell *cell = nullptr;
    // Writing from left to right only ever appends, which spares the search.
    if (cells.empty() || cells.back().column < column) {
        cells.emplace_back();
        cell = &cells.back();
        cell->column = quint16(column);
    } else {
        auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Cell &c, int col) { return c.column < col; });
        if (it == cells.end() || it->column != column) {
            // Inserting in place keeps the order that findCell and clearCells search by: column 3
            // goes between 0 and 5.
            it = cells.insert(it, Cell());
            it->column = quint16(column);
        }
        cell = &*it;
    }
    // The flag and the entry in m_formulas go together; a caller that wants to keep the formula
    // must copy it first, as setCellFormat does.
    if (cell->hasFormula) {
        m_formulas.remove(formulaKey(row, column));
        cell->hasFormula = 0;
    }
    dropKept(row, column);
    if (formatIndex >= 0)
        cell->format = quint32(formatIndex);
    m_changed = true;
    m_usedRangeValid = false;
    return cell;
}

// A formula from writeFormula has no result and also reports EmptyCell, so ask isFormulaCell to
// tell it from a missing cell.
Worksheet::CellKind Worksheet::cellKind(int row, int column) const
{
    const Cell *cell = findCell(row, column);
    return cell ? CellKind(cell->kind) : EmptyCell;
}

QString Worksheet::readText(int row, int column) const
{
    const Cell *cell = findCell(row, column);
    if (!cell || cell->kind != TextCell)
        return QString();
    return m_book->text(cell->text);
}

int Worksheet::textIndex(int row, int column) const
{
    const Cell *cell = findCell(row, column);
    return cell && cell->kind == TextCell ? int(cell->text) : -1;
}

// Booleans read as 1 or 0. Text and missing cells give 0.0 as well, so only cellKind tells them
// from a stored zero.
double Worksheet::readNumber(int row, int column) const
{
    const Cell *cell = findCell(row, column);
    if (!cell)
        return 0.0;
    if (cell->kind == NumberCell)
        return cell->number;
    if (cell->kind == BooleanCell)
        return cell->number != 0.0 ? 1.0 : 0.0;
    return 0.0;
}

// Any number other than zero counts as true, 0.5 included; text is false whatever it says.
bool Worksheet::readBoolean(int row, int column) const
{
    const Cell *cell = findCell(row, column);
    return cell && (cell->kind == BooleanCell || cell->kind == NumberCell) && cell->number != 0.0;
}

QString Worksheet::readFormula(int row, int column) const
{
    const Cell *cell = findCell(row, column);
    if (!cell || !cell->hasFormula)
        return QString();
    return m_formulas.value(formulaKey(row, column));
}

bool Worksheet::isFormulaCell(int row, int column) const
{
    const Cell *cell = findCell(row, column);
    return cell && cell->hasFormula;
}

// Goes by the format alone: a text cell with a date format is a date cell too, and a missing cell
// is not.
bool Worksheet::isDateCell(int row, int column) const
{
    WorkbookFormat *format = cellFormat(row, column);
    return format && format->isDateFormat();
}

bool Worksheet::writeText(int row, int column, const QString &text, WorkbookFormat *format)
{
    Cell *cell = cellForWrite(row, column, format);
    if (!cell)
        return false;
    cell->kind = TextCell;
    // Interned only once the cell is there, so a refused write adds nothing to the book's texts.
    cell->text = m_book->internText(text);
    return true;
}

bool Worksheet::writeNumber(int row, int column, double value, WorkbookFormat *format)
{
    Cell *cell = cellForWrite(row, column, format);
    if (!cell)
        return false;
    cell->kind = NumberCell;
    cell->number = value;
    return true;
}

bool Worksheet::writeBoolean(int row, int column, bool value, WorkbookFormat *format)
{
    Cell *cell = cellForWrite(row, column, format);
    if (!cell)
        return false;
    cell->kind = BooleanCell;
    // Booleans share the number field, as 1.0 or 0.0, which is what readNumber and readBoolean
    // test.
    cell->number = value ? 1.0 : 0.0;
    return true;
}

// Stores the expression only; nothing is calculated here.
bool Worksheet::writeFormula(int row, int column, const QString &expression, WorkbookFormat *format)
{
    Cell *cell = cellForWrite(row, column, format);
    if (!cell)
        return false;
    QString text = expression;
    // Stored files hold the expression without its "="; leading blanks before it go as well.
    int start = 0;
    // "  =A1+1" is stored as "A1+1". Without a "=" the text stays as given, its leading blanks
    // included.
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    if (start < text.size() && text.at(start) == QLatin1Char('='))
        text = text.mid(start + 1);
    // In an xls book, an expression that cannot be compiled becomes a text cell showing it as it
    // was given, "=" included. The result is still true, so true does not prove that the cell
    // holds a formula.
    if (m_book->fileFormat() == Workbook::Xls && !XlsWriter::canCompile(m_book, text)) {
        cell->kind = TextCell;
        cell->text = m_book->internText(expression);
        return true;
    }
    // The value the cell had before must not pass for the formula's result.
    cell->kind = EmptyCell;
    cell->number = 0.0;
    cell->hasFormula = 1;
    m_formulas.insert(formulaKey(row, column), text);
    return true;
}

// Works the range out on demand and keeps it until m_usedRangeValid is cleared, which every change
// that adds or removes cells must do. Ends are exclusive: cells in rows 2 and 4, columns 1 to 3,
// give rows 2 to 5 and columns 1 to 4. A sheet without cells gives four zeros.
void Worksheet::updateUsedRange() const
{
    if (m_usedRangeValid)
        return;
    int firstRow = -1, endRow = 0, firstColumn = -1, endColumn = 0;
    // Skips entries already handed on but not yet cut off the front.
    for (size_t r = size_t(m_rowBase - m_rowOrigin); r < m_rows.size(); ++r) {
        const std::vector<Cell> &cells = m_rows[r].cells;
        if (cells.empty())
            continue;
        if (firstRow < 0)
            firstRow = int(r) + m_rowOrigin;
        endRow = int(r) + m_rowOrigin + 1;
        if (firstColumn < 0 || cells.front().column < firstColumn)
            firstColumn = cells.front().column;
        endColumn = std::max(endColumn, int(cells.back().column) + 1);
    }
    m_firstRow = std::max(firstRow, 0);
    m_endRow = endRow;
    m_firstColumn = std::max(firstColumn, 0);
    m_endColumn = endColumn;
    m_usedRangeValid = true;
}

int Worksheet::firstUsedRow() const
{
    updateUsedRange();
    return m_firstRow;
}

int Worksheet::endRow() const
{
    updateUsedRange();
    return m_endRow;
}

int Worksheet::firstUsedColumn() const
{
    updateUsedRange();
    return m_firstColumn;
}

int Worksheet::endColumn() const
{
    updateUsedRange();
    return m_endColumn;
}

bool Worksheet::isRowHidden(int row) const
{
    const Row *entry = heldRow(row);
    return entry && entry->hidden;
}

// setColumnsLayout keeps spans from overlapping, so the first one that holds the column decides. A
// column in no span is visible.
bool Worksheet::isColumnHidden(int column) const
{
    for (const ColumnLayout &layout : m_columns) {
        if (column >= layout.first && column <= layout.last)
            return layout.hidden;
    }
    return false;
}

// A negative height means none was set, so a row can be hidden and still have the default height.
double Worksheet::rowHeight(int row) const
{
    const Row *entry = heldRow(row);
    if (entry && entry->height >= 0.0)
        return entry->height;
    return m_defaultRowHeight;
}

double Worksheet::columnWidth(int column) const
{
    for (const ColumnLayout &layout : m_columns) {
        // A span with a negative width sets only visibility, and the default width applies.
        if (column >= layout.first && column <= layout.last && layout.width >= 0.0)
            return layout.width;
    }
    return m_defaultColumnWidth;
}

// May create a row without cells. Such a row does not count towards the used range, which
// therefore stays valid.
bool Worksheet::setRowLayout(int row, double height, bool hidden)
{
    if (!validPosition(row, 0))
        return false;
    Row &r = rowEntry(row);
    r.height = height;
    r.hidden = hidden;
    r.hasLayout = true;
    m_changed = true;
    return true;
}

bool Worksheet::setColumnsLayout(int firstColumn, int lastColumn, double width, bool hidden)
{
    if (firstColumn > lastColumn || !validPosition(0, firstColumn) || !validPosition(0, lastColumn))
        return false;
    // Split the existing spans around the new one, so spans never overlap and stay sorted.
    QVector<ColumnLayout> result;
    // The most that can come out: the new span, and one more when it falls inside an existing span
    // and splits it.
    result.reserve(m_columns.size() + 2);
    for (const ColumnLayout &layout : qAsConst(m_columns)) {
        if (layout.last < firstColumn || layout.first > lastColumn) {
            result.append(layout);
            continue;
        }
        // Both parts can come from one span: setting 3 to 5 inside 0 to 9 leaves 0 to 2 and 6 to
        // 9, each with the old width and visibility.
        if (layout.first < firstColumn) {
            ColumnLayout left = layout;
            left.last = firstColumn - 1;
            result.append(left);
        }
        if (layout.last > lastColumn) {
            ColumnLayout right = layout;
            right.first = lastColumn + 1;
            result.append(right);
        }
    }
    ColumnLayout span;
    span.first = firstColumn;
    span.last = lastColumn;
    span.width = width;
    span.hidden = hidden;
    result.append(span);
    // The new span was appended last, after any right-hand remainder, so the order has to be
    // restored.
    std::sort(result.begin(), result.end(),
              [](const ColumnLayout &a, const ColumnLayout &b) { return a.first < b.first; });
    m_columns = result;
    m_changed = true;
    return true;
}

// Null when there is no cell at the position, so callers must check before using it.
WorkbookFormat *Worksheet::cellFormat(int row, int column) const
{
    const Cell *cell = findCell(row, column);
    if (!cell)
        return nullptr;
    return m_book->formatAt(int(cell->format));
}

// Changes the look only; value and formula stay. A null format or one of another book is refused.
bool Worksheet::setCellFormat(int row, int column, WorkbookFormat *format)
{
    if (!format || m_book->formatIndex(format) < 0)
        return false;
    Cell *cell = nullptr;
    // Keep the value: cellForWrite only creates an empty cell when there is none.
    if (!findCell(row, column)) {
        cell = cellForWrite(row, column, format);
        if (!cell)
            return false;
        // A cell made only to carry a format is marked blank. It counts towards the used range
        // like any other.
        cell->kind = BlankCell;
        cell->number = 0.0;
        return true;
    }
    // cellForWrite wipes the formula, its tokens and the text runs, so all three are copied out
    // before the call and put back after it.
    bool formula = isFormulaCell(row, column);
    QString expression = formula ? readFormula(row, column) : QString();
    // A formula read from an xls file keeps its tokens, a rich text its runs: only the look changes.
    const bool kept = formula && m_xls && m_xls->formulas.contains(formulaKey(row, column));
    const Xls::SheetKeep::Formula keptFormula = kept ? m_xls->formulas.value(formulaKey(row, column))
                                                     : Xls::SheetKeep::Formula();
    const QByteArray runs = m_xls ? m_xls->richTexts.value(formulaKey(row, column)) : QByteArray();
    cell = cellForWrite(row, column, format);
    if (!cell)
        return false;
    if (formula) {
        // Flag and text are restored together, as readFormula needs both.
        cell->hasFormula = 1;
        m_formulas.insert(formulaKey(row, column), expression);
        if (kept)
            m_xls->formulas.insert(formulaKey(row, column), keptFormula);
    }
    if (!runs.isEmpty())
        m_xls->richTexts.insert(formulaKey(row, column), runs);
    return true;
}

// Range may be null to ask only whether the index exists.
bool Worksheet::mergedRange(int index, Range *range) const
{
    if (index < 0 || index >= m_merges.size())
        return false;
    if (range)
        *range = m_merges.at(index);
    return true;
}

// First and last are both inclusive. Checking the two corners is enough, as everything between
// them lies within the same limits. The cells themselves are not changed.
bool Worksheet::addMergedRange(const Range &range)
{
    if (range.firstRow > range.lastRow || range.firstColumn > range.lastColumn
        || !validPosition(range.firstRow, range.firstColumn)
        || !validPosition(range.lastRow, range.lastColumn))
        return false;
    m_merges.append(range);
    m_changed = true;
    return true;
}

// Frees a row's cells but leaves its height and visibility.
void Worksheet::releaseRowCells(int row)
{
    const Row *entry = heldRow(row);
    if (!entry || entry->cells.empty())
        return;
    std::vector<Cell> &cells = m_rows[size_t(row - m_rowOrigin)].cells;
    // Formulas and kept xls data live outside the cells, keyed by position, and would otherwise
    // outlast them.
    for (const Cell &cell : cells) {
        if (cell.hasFormula)
            m_formulas.remove(formulaKey(row, cell.column));
        dropKept(row, cell.column);
    }
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<Cell>().swap(cells);
    m_usedRangeValid = false;
    markChanged();
}

// Removes the cells of a range, formats included, while row layout, merged ranges and links stay.
void Worksheet::clearCells(const Range &range)
{
    if (range.firstRow > range.lastRow || range.firstColumn > range.lastColumn || m_rows.empty())
        return;
    // Clipped to the rows held, so a range reaching past the last row, or into rows already handed
    // on, indexes nothing outside m_rows.
    const int lastRow = std::min(range.lastRow, m_rowOrigin + int(m_rows.size()) - 1);
    for (int r = std::max(range.firstRow, m_rowBase); r <= lastRow; ++r) {
        std::vector<Cell> &cells = m_rows[size_t(r - m_rowOrigin)].cells;
        if (cells.empty())
            continue;
        auto first = std::lower_bound(cells.begin(), cells.end(), range.firstColumn,
                                      [](const Cell &c, int col) { return c.column < col; });
        // The last column is inclusive: clearing 2 to 4 in a row with columns 0, 2, 3 and 5
        // removes 2 and 3.
        auto last = std::upper_bound(first, cells.end(), range.lastColumn,
                                     [](int col, const Cell &c) { return col < c.column; });
        for (auto it = first; it != last; ++it) {
            if (it->hasFormula)
                m_formulas.remove(formulaKey(r, it->column));
            dropKept(r, it->column);
        }
        cells.erase(first, last);
    }
    m_changed = true;
    m_usedRangeValid = false;
}

// Either output may be null when it is not wanted.
bool Worksheet::hyperlink(int index, QString *address, Range *range) const
{
    if (index < 0 || index >= m_links.size())
        return false;
    const Link &link = m_links.at(index);
    if (address)
        *address = link.followed();
    if (range)
        *range = link.range;
    return true;
}

bool Worksheet::removeHyperlink(int index)
{
    if (index < 0 || index >= m_links.size())
        return false;
    // Later links move down by one, so removing several by index has to run from the last to the
    // first.
    m_links.remove(index);
    m_changed = true;
    return true;
}

// Adds only the link, at the end of the list; the text and format of the cells are for the caller
// to write.
bool Worksheet::addHyperlink(const QString &address, const Range &range)
{
    if (address.isEmpty() || range.firstRow > range.lastRow || range.firstColumn > range.lastColumn
        || !validPosition(range.firstRow, range.firstColumn)
        || !validPosition(range.lastRow, range.lastColumn))
        return false;
    Link link;
    link.address = address;
    link.range = range;
    m_links.append(link);
    m_changed = true;
    return true;
}
