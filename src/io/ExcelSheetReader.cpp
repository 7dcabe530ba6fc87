// ExcelSheetReader: a sheet of a workbook made into a table: TableTaker takes each row as the
// sheet hands it on (an xlsx sheet's while its part is read), spans the used columns, times date
// cells as their column calls for, adds the links to their cells and shares the workbook's texts;
// and the sheet names a person can choose.
#include "io/ExcelSheetReader.h"

#include "data/CompactCells.h"
#include "data/Dataset.h"
#include "data/ReadTable.h"
#include "data/StaticTexts.h"
#include "data/TableAccess.h"
#include "graph/BusyIndicator.h"
#include "io/InputText.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"

#include <QFileInfo>
#include <QLocale>

#include <atomic>
#include <memory>
#include <cmath>
#include <vector>

namespace ExcelSheetReader {

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Numbers as the reader writes them: the default locale's shortest form, without group
// separators. Whole numbers in a locale of ASCII digits and a plain minus read as the locale
// writes them, without the locale's formatting (most of the cells of most sheets); the commonest
// are shared texts.
class NumberTexts
{
public:
    NumberTexts()
        : m_plainWholeNumbers(m_locale.zeroDigit() == QLatin1Char('0') && m_locale.negativeSign() == QLatin1Char('-')),
          m_groupSeparator(m_locale.groupSeparator())
    {
    }

    QString text(double value) const
    {
        // Below 2^53 every whole number is exact; negative zero keeps the locale's sign.
        if (m_plainWholeNumbers && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0
            && !(value == 0.0 && std::signbit(value))) {
            const qint64 whole = qint64(value);
            return whole >= 0 && whole < StaticTexts::numberLimit ? StaticTexts::number(int(whole))
                                                                  : QString::number(whole);
        }
        QString text = m_locale.toString(value, 'f', QLocale::FloatingPointShortest);
        text.remove(m_groupSeparator);
        return text;
    }

private:
    const QLocale m_locale;
    const bool m_plainWholeNumbers;
    const QChar m_groupSeparator;
};

bool isEligible(Workbook &book, int index)
{
    if (book.sheetKind(index) != Workbook::WorksheetKind || book.sheetName(index).isEmpty())
        return false;
    Worksheet *sheet = book.sheetAt(index);
    return sheet && sheet->endRow() > 0 && sheet->endColumn() > 0;
}

int findSheet(const Workbook &book, const QString &name)
{
    const int count = book.sheetCount();
    if (name.isEmpty())
        return count > 0 ? 0 : -1;
    for (int i = 0; i < count; ++i) {
        if (book.sheetName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    for (int i = 0; i < count; ++i) {
        if (QString::number(i + 1) == name)
            return i;
    }
    return -1;
}

} // namespace

std::unique_ptr<Workbook> createWorkbook(int fileType, const QString &path)
{
    if (path.trimmed().isEmpty())
        return nullptr;
    return fileType == ExcelXlsType ? xlCreateBookW() : xlCreateXMLBookW();
}

namespace {

// The date kinds of a sheet's columns are judged on at most this many date cells of each column
// among its first rows.
constexpr int DateJudgedRows = 1000;
constexpr int DateJudgedCells = 20;

// How finely one date cell is timed.
ExcelDateKind dateKindOf(int year, int month, int day, int hour, int minute, int second, int msec)
{
    if (msec > 0)
        return WithMilliseconds;
    if (second > 0)
        return HoursMinutesSeconds;
    if (hour > 0 || minute > 0)
        return HoursMinutes;
    if (year > 0 || month > 0 || day > 0)
        return DateOnly;
    return DateUndecided;
}

// A time of day, as finely as kind calls for.
QString timeText(int hour, int minute, int second, int msec, ExcelDateKind kind)
{
    switch (kind) {
    case HoursMinutes:
        return QStringLiteral("%1:%2").arg(twoDigits(hour), twoDigits(minute));
    case HoursMinutesSeconds:
        return QStringLiteral("%1:%2:%3").arg(twoDigits(hour), twoDigits(minute), twoDigits(second));
    default:
        return QStringLiteral("%1:%2:%3.%4")
            .arg(twoDigits(hour), twoDigits(minute), twoDigits(second))
            .arg(msec, 3, 10, QLatin1Char('0'));
    }
}

// A date with as much of its time as the column's kind calls for.
QString dateText(int year, int month, int day, int hour, int minute, int second, int msec, ExcelDateKind kind)
{
    QString text = QStringLiteral("%1-%2-%3").arg(year, 4, 10, QLatin1Char('0')).arg(twoDigits(month), twoDigits(day));
    if (kind != DateOnly)
        text += QLatin1Char('T') + timeText(hour, minute, second, msec, kind);
    return text;
}

// A time of day alone, as its format shows it: the time within its day of the value's size
// (1.25 reads 06:00), rounded to the second unless the format shows fractions of one, then shown
// down to the finest part the format shows (06:00:59 under hh:mm reads 06:00). A negative value
// shows its sign, as a book of the 1904 date system shows it (-0.25 reads -06:00).
QString timeOfDayText(double value, WorkbookFormat::TimeUnit unit)
{
    constexpr qint64 MsecPerDay = 86400000;
    const double size = std::fabs(value);
    qint64 ms = qint64(std::llround((size - std::floor(size)) * double(MsecPerDay)));
    if (unit != WorkbookFormat::FractionsShown)
        ms = (ms + 500) / 1000 * 1000;
    ms %= MsecPerDay;
    const ExcelDateKind kind = unit == WorkbookFormat::FractionsShown ? WithMilliseconds
                               : unit == WorkbookFormat::SecondsShown ? HoursMinutesSeconds
                                                                      : HoursMinutes;
    const qint64 shownStep = kind == WithMilliseconds ? 1 : kind == HoursMinutesSeconds ? 1000 : 60000;
    const QString text = timeText(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000), kind);
    return value < 0.0 && ms >= shownStep ? QLatin1Char('-') + text : text;
}

// An elapsed time as its format shows it: the leading unit in brackets counts every hour, minute
// or second of the value ([h]:mm:ss of 10.632060185 days reads 255:10:10), the units after it
// count within the larger one, and zeros after the seconds' point show its fractions; the value
// is rounded to what is shown, and a negative one has a minus sign.
QString elapsedText(double days, const QString &code)
{
    // The tokens of the first section.
    struct Token
    {
        QChar unit; // h, m, s, '0' for a fraction of a second, or none for literal text
        bool total = false; // in brackets
        int width = 0;
        QString literal;
    };
    QVector<Token> tokens;
    int fractionDigits = 0;
    QChar last;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            const int close = code.indexOf(QLatin1Char('"'), i + 1);
            const int end = close < 0 ? code.size() : close;
            tokens.append({QChar(), false, 0, code.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == QLatin1Char('\\') && i + 1 < code.size()) {
            tokens.append({QChar(), false, 0, code.at(++i)});
        } else if ((c == QLatin1Char('_') || c == QLatin1Char('*')) && i + 1 < code.size()) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int close = code.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                break;
            const QString inside = code.mid(i + 1, close - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size()
                && QStringLiteral("hms").contains(inside.at(0))) {
                tokens.append({inside.at(0), true, int(inside.size()), QString()});
                last = inside.at(0);
            }
            i = close;
        } else if (lower == QLatin1Char('h') || lower == QLatin1Char('m') || lower == QLatin1Char('s')) {
            int end = i;
            while (end < code.size() && code.at(end).toLower() == lower)
                ++end;
            tokens.append({lower, false, end - i, QString()});
            last = lower;
            i = end - 1;
        } else if (c == QLatin1Char('.') && last == QLatin1Char('s') && i + 1 < code.size() && code.at(i + 1) == QLatin1Char('0')) {
            int end = i + 1;
            while (end < code.size() && code.at(end) == QLatin1Char('0'))
                ++end;
            fractionDigits = std::min(3, end - i - 1);
            tokens.append({QChar(), false, 0, QStringLiteral(".")});
            tokens.append({QLatin1Char('0'), false, fractionDigits, QString()});
            i = end - 1;
        } else {
            tokens.append({QChar(), false, 0, c});
        }
    }
    const bool negative = days < 0;
    qint64 ms = qint64(std::llround(std::fabs(days) * 86400000.0));
    qint64 step = 1000;
    for (int d = 0; d < fractionDigits; ++d)
        step /= 10;
    ms = (ms + step / 2) / step * step;
    // Each unit counts within the largest one shown before it in brackets.
    QString text = negative ? QStringLiteral("-") : QString();
    bool totalShown = false;
    for (const Token &token : qAsConst(tokens)) {
        if (token.unit.isNull()) {
            text += token.literal;
            continue;
        }
        qint64 value = 0;
        const ushort unit = token.unit.unicode();
        if (unit == '0') {
            value = (ms % 1000) / step;
            text += QStringLiteral("%1").arg(value, token.width, 10, QLatin1Char('0'));
            continue;
        }
        const qint64 per = unit == 'h' ? 3600000 : unit == 'm' ? 60000 : 1000;
        value = ms / per;
        if (!token.total || totalShown)
            value %= unit == 'h' ? 24 : 60;
        totalShown = totalShown || token.total;
        text += QStringLiteral("%1").arg(value, std::min(token.width, 2), 10, QLatin1Char('0'));
    }
    return text;
}

// The text of a date cell that its format alone decides: an elapsed time, or a time of day alone
// (under a format that shows no date). False for a date, which its column's cells time.
bool formatShownText(const Worksheet &sheet, int row, int column, double value, QString *text)
{
    const WorkbookFormat *format = sheet.cellFormat(row, column);
    const WorkbookFormat::DateShape shape = format ? format->dateShape() : WorkbookFormat::NoDate;
    if (shape == WorkbookFormat::ElapsedTime) {
        *text = elapsedText(value, format->elapsedCode());
        return true;
    }
    if (shape == WorkbookFormat::TimeOfDay && std::isfinite(value)) {
        *text = timeOfDayText(value, format->timeUnit());
        return true;
    }
    return false;
}

// The parts of the date a value stands for; false when it stands for none: a value before the
// book's first day or after the last, or day 0 of the 1900 date system, which no calendar has.
bool unpackDate(const Workbook &book, double value, int *year, int *month, int *day, int *hour, int *minute,
                int *second, int *msec)
{
    return book.unpackDateTime(value, year, month, day, hour, minute, second, msec) && *year > 0;
}

// The text of a cell that is not a number.
QString otherCellText(const Worksheet &sheet, int row, int column, Worksheet::CellKind cellKind)
{
    switch (cellKind) {
    case Worksheet::TextCell:
        return sheet.readText(row, column);
    case Worksheet::BooleanCell:
        return sheet.readBoolean(row, column) ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

// Makes the table of a sheet's rows as they are handed on, in order, each row as it is taken, so
// that the sheet's rows and the table's are never held in full at once; the rows of an xlsx sheet
// are taken while its part is read, and never stand in the sheet together.
//
// The table spans the columns from the first holding a cell in any row of the sheet to the last
// (rows above the start row included), and its rows run from the start row to the last row
// holding a cell. Rows made before a later row widens the span are widened when it does (to the
// left) or at the end (to the right). A date cell shows as much of its time as the date cells of
// its column among the first rows from the start row call for: one whose column is not judged
// yet is written once it is.
// A sheet's table as the reader hands it over: compact rows whose texts are in texts.
struct SheetRows
{
    QVector<CompactRow> compact;
    std::shared_ptr<TableTexts> texts;

    int size() const { return compact.size(); }
};

// The text of the cell with "|" and the address after it, made at its size.
QString linkedText(QStringView cell, const QString &address)
{
    QString text;
    text.reserve(int(cell.size()) + 1 + address.size());
    text.append(cell).append(QLatin1Char('|')).append(address);
    return text;
}

// Adds "|" and the address to the text of each cell of the range that lies within the rows (the
// sheet's rows from startRow on, its columns from first on, width of them); true when some cell of
// the range lies beyond them (below or to the right).
bool linkCells(SheetRows &rows, int startRow, int first, int width, const QString &address,
               const Worksheet::Range &range)
{
    const int count = rows.size();
    bool outer = false;
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            const int k = r - startRow;
            const int j = c - first;
            if (k < 0 || j < 0)
                continue;
            if (k >= count || j >= width) {
                outer = true;
                continue;
            }
            CompactRow &row = rows.compact[k];
            if (row.size() < width)
                row.resize(width);
            const QString text = linkedText(CellView(rows.texts.get(), row.at(j)).toString(), address);
            row.set(j, CompactCells::encode(*rows.texts, ReadTable::internedColumn(j), QStringView(text)));
        }
    }
    return outer;
}

class TableTaker : public Worksheet::RowTaker
{
public:
    TableTaker(bool trim, bool simplify, int startRow, const Progress &progress)
        : m_trim(trim), m_simplify(simplify), m_startRow(startRow), m_progress(progress)
    {
    }

    // The book whose sheet is taken, before restart: a book whose texts are in a store (a compact
    // table's, Workbook::setTextStore) makes the table in that store, its text cells taking the
    // book's slots.
    void setBook(const Workbook &book) { m_book = &book; }

    void restart() override
    {
        m_first = -1;
        m_end = 0;
        m_endRow = 0;
        m_compact = QVector<CompactRow>();
        m_texts = m_book && m_book->textStore() ? m_book->textStore() : std::make_shared<TableTexts>();
        m_emptyCompact = CompactRow();
        m_hiddenRows.clear();
        m_cleanedTexts.clear();
        m_dates.clear();
        m_pending.clear();
        m_datesJudged = false;
        m_done = 0;
        m_rest = false;
        m_cellsTaken = false;
        m_waitingLinks.clear();
        m_outerLinks.clear();
    }

    // Every cell is read: the rows still held are taken now and the dates written, so that the
    // links read next go into the table as they come.
    void cellsEnded(Worksheet &sheet) override
    {
        beginRest(sheet);
        sheet.handOnRows(*this);
        judgeDates();
        m_cellsTaken = true;
    }

    // A link adds "|" and its address to the text of each cell of its range, in the links' order.
    // The cells within the table take them as they stand (once every cell is taken: until then the
    // link waits); cells beyond it widen the table afterwards (outerLinks), after those: a cell is
    // within it or not whatever the links before it did, so each cell takes its links in order.
    void takeLink(const QString &address, const Worksheet::Range &range) override
    {
        if (address.isEmpty() || range.firstRow > range.lastRow)
            return;
        if (m_cellsTaken)
            addLink(address, range);
        else
            m_waitingLinks.push_back({address, range});
    }

    struct Link
    {
        QString address;
        Worksheet::Range range;
    };
    // The links with cells beyond the table, in order.
    const std::vector<Link> &outerLinks() const { return m_outerLinks; }

    void take(const Worksheet &sheet, int from, int end) override
    {
        for (int k = from; k < end; ++k) {
            if (k >= m_startRow && sheet.isRowHidden(k))
                m_hiddenRows.push_back(k);
            int first = 0, last = 0;
            if (!sheet.rowSpan(k, &first, &last))
                continue;
            widen(first, last);
            m_endRow = k + 1;
            if (k < m_startRow)
                continue;
            if (k - m_startRow >= DateJudgedRows)
                judgeDates();
            while (m_startRow + tableRows() <= k)
                appendEmptyRow();
            const int tableRow = tableRows() - 1;
            for (int j = first; j < last; ++j) {
                if (m_progress && m_done % 5000 == 0)
                    m_progress(0.5 + 0.5 * shareDone(sheet, k));
                ++m_done;
                takeCell(sheet, k, j, tableRow);
            }
        }
    }

    // The rows still held by the sheet are handed on from here, after its whole stored form is read.
    void beginRest(const Worksheet &sheet)
    {
        m_rest = true;
        m_restShare = sheet.shareRead();
        m_restFrom = sheet.rowsHandedOn();
        m_restEnd = std::max(sheet.endRow(), m_restFrom + 1);
    }

    // Hands the table over with the column span; false when it holds no cell from the start row on.
    bool finish(SheetRows &table, int *firstColumn, int *columns, int *endRow)
    {
        judgeDates();
        if (m_first < 0 || m_endRow <= m_startRow)
            return false;
        const int width = m_end - m_first;
        for (CompactRow &row : m_compact) {
            if (row.size() < width)
                row.resize(width);
        }
        m_cellsTaken = true;
        for (const Link &link : m_waitingLinks)
            addLink(link.address, link.range);
        m_waitingLinks = std::vector<Link>();
        table.compact = std::move(m_compact);
        table.texts = std::move(m_texts);
        *firstColumn = m_first;
        *columns = width;
        *endRow = m_endRow;
        return true;
    }

    // The hidden rows from the start row on, in order.
    const std::vector<int> &hiddenRows() const { return m_hiddenRows; }

private:
    struct DateColumn
    {
        ExcelDateKind kind = DateUndecided;
        int counted = 0;
    };
    struct PendingDate
    {
        int row; // of the table
        int column; // of the sheet
        double value;
    };

    double shareDone(const Worksheet &sheet, int row) const
    {
        if (!m_rest)
            return sheet.shareRead();
        return m_restShare + (1.0 - m_restShare) * double(row - m_restFrom) / double(m_restEnd - m_restFrom);
    }

    void addLink(const QString &address, const Worksheet::Range &range)
    {
        SheetRows rows;
        rows.compact.swap(m_compact);
        rows.texts = m_texts;
        const bool outer = linkCells(rows, m_startRow, m_first, m_end - m_first, address, range);
        m_compact.swap(rows.compact);
        if (outer)
            m_outerLinks.push_back({address, range});
    }

    // The rows of the table so far.
    int tableRows() const { return m_compact.size(); }

    void widen(int first, int end)
    {
        if (m_first < 0) {
            m_first = first;
            m_end = end;
            return;
        }
        if (first < m_first) {
            const int more = m_first - first;
            // Rows that shared a block share its widened copy.
            CompactRow before, after;
            std::vector<quint32> cells;
            for (CompactRow &row : m_compact) {
                if (!row.sharesWith(before) || !before.blockKey()) {
                    before = row;
                    cells.assign(size_t(more), CompactSlot::Empty);
                    cells.insert(cells.end(), row.slotData(), row.slotData() + row.size());
                    after = CompactRow::of(cells.data(), int(cells.size()), int(cells.size()));
                }
                row = after;
            }
            m_first = first;
        }
        m_end = std::max(m_end, end);
    }

    // A row of empty cells as wide as the table: one block of empty slots shared by the rows that
    // hold no cell, which a row copies for itself when a slot is written into it.
    void appendEmptyRow()
    {
        const int width = m_end - m_first;
        if (m_emptyCompact.size() != width)
            m_emptyCompact = CompactRow::ofEmpty(width, width);
        m_compact.append(m_emptyCompact);
    }

    void takeCell(const Worksheet &sheet, int k, int j, int tableRow)
    {
        const Worksheet::CellKind cellKind = sheet.cellKind(k, j);
        if (cellKind == Worksheet::TextCell) {
            takeText(sheet, k, j, tableRow);
            return;
        }
        if (cellKind != Worksheet::NumberCell) {
            place(tableRow, j, otherCellText(sheet, k, j, cellKind));
            return;
        }
        const double value = sheet.readNumber(k, j);
        if (!sheet.isDateCell(k, j)) {
            place(tableRow, j, m_numbers.text(value));
            return;
        }
        QString shown;
        if (formatShownText(sheet, k, j, value, &shown)) {
            place(tableRow, j, std::move(shown));
            return;
        }
        int year, month, day, hour, minute, second, msec;
        if (!unpackDate(*m_book, value, &year, &month, &day, &hour, &minute, &second, &msec)) {
            place(tableRow, j, m_numbers.text(value)); // no date: the number it holds
            return;
        }
        if (size_t(j) >= m_dates.size())
            m_dates.resize(size_t(j) + 1);
        DateColumn &column = m_dates[size_t(j)];
        if (!m_datesJudged && column.counted < DateJudgedCells) {
            column.kind = std::max(column.kind, dateKindOf(year, month, day, hour, minute, second, msec));
            if (++column.counted < DateJudgedCells) {
                m_pending.push_back({tableRow, j, value});
                return;
            }
            writePending(j);
        }
        place(tableRow, j, dateText(year, month, day, hour, minute, second, msec, column.kind));
    }

    // Writes the date cells waiting for the kind of column (all columns when negative).
    void writePending(int column)
    {
        auto kept = m_pending.begin();
        for (const PendingDate &date : m_pending) {
            if (column >= 0 && date.column != column) {
                *kept++ = date;
                continue;
            }
            int year, month, day, hour, minute, second, msec;
            m_book->unpackDateTime(date.value, &year, &month, &day, &hour, &minute, &second, &msec);
            place(date.row, date.column,
                  dateText(year, month, day, hour, minute, second, msec, m_dates[size_t(date.column)].kind));
        }
        m_pending.erase(kept, m_pending.end());
    }

    void judgeDates()
    {
        if (m_datesJudged)
            return;
        m_datesJudged = true;
        writePending(-1);
    }

    // The cells of one text of the workbook share its slot, unless cleaning changes it (blanks
    // around it, tabs, line breaks). The texts cleaning changed last are kept by their place in
    // the workbook's table, a few thousand of them, so that a text that repeats is cleaned and
    // encoded once and its cells share the one slot.
    //
    // Where the book's texts are in the table's store, a cell whose text cleaning leaves as it is
    // takes the book's slot of it (no text is made, looked up or stored again); the texts that
    // cleaning changes are made, cleaned and kept as above.
    void takeText(const Worksheet &sheet, int k, int j, int tableRow)
    {
        const int index = sheet.textIndex(k, j);
        const bool inStore = m_book && m_texts == m_book->textStore();
        if (inStore && index >= 0) {
            const quint32 slot = m_book->textSlot(quint32(index));
            if (slot == CompactSlot::Empty)
                return; // an empty text is not placed
            const CellView cell(m_texts.get(), slot);
            if (!changedByCleaning(cell.chars())) {
                placeSlot(tableRow, j, slot);
                return;
            }
        }
        CleanedText *kept = nullptr;
        if (index >= 0) {
            if (m_cleanedTexts.empty())
                m_cleanedTexts.resize(cleanedTextsKept);
            kept = &m_cleanedTexts[size_t(index) % cleanedTextsKept];
            if (kept->index == index) {
                placeSlot(tableRow, j, kept->slot);
                return;
            }
        }
        QString text = sheet.readText(k, j);
        const QChar *before = text.constData();
        if (!clean(text))
            return;
        // A text made from the store is the cell's own, so cleaning may change it in place: it
        // got here because cleaning changes it.
        if (kept && (inStore || text.constData() != before)) {
            // The cells of the text share the slot it is encoded in first.
            kept->index = index;
            kept->slot = CompactCells::encode(*m_texts, ReadTable::internedColumn(j - m_first), QStringView(text));
            placeSlot(tableRow, j, kept->slot);
            return;
        }
        place(tableRow, j, std::move(text), false);
    }

    // Whether clean() would change the (not empty) text.
    bool changedByCleaning(QStringView text) const
    {
        if (m_trim && (text.front().isSpace() || text.back().isSpace()))
            return true;
        if (m_simplify) {
            // flatten() changes every blank but the space.
            for (const QChar c : text) {
                if (c != QLatin1Char(' ') && c.isSpace())
                    return true;
            }
            return false;
        }
        return text.contains(QLatin1String("\r\n"));
    }

    // The cell takes the slot as it is (a value, or a text of the table's store).
    void placeSlot(int tableRow, int column, quint32 slot)
    {
        CompactRow &row = m_compact[tableRow];
        const int at = column - m_first;
        if (row.size() <= at)
            row.resize(m_end - m_first);
        row.set(at, slot);
    }

    // Trims and flattens the text as asked; false when it is empty.
    bool clean(QString &text) const
    {
        if (text.isEmpty())
            return false;
        if (m_trim)
            text = text.trimmed();
        if (m_simplify)
            InputText::flatten(text);
        else
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return true;
    }

    void place(int tableRow, int column, QString text, bool toClean = true)
    {
        if (toClean && !clean(text))
            return;
        // The table's store shares equal texts itself.
        const int at = column - m_first;
        placeSlot(tableRow, column, CompactCells::encode(*m_texts, ReadTable::internedColumn(at), QStringView(text)));
    }

    const Workbook *m_book = nullptr;
    const bool m_trim;
    const bool m_simplify;
    const int m_startRow;
    const Progress &m_progress;
    const NumberTexts m_numbers;
    int m_first = -1; // the span of columns holding cells, over every row taken
    int m_end = 0;
    int m_endRow = 0; // one past the last row holding a cell
    // The table's store (the book's, where the book's texts are in one), and the rows.
    std::shared_ptr<TableTexts> m_texts;
    QVector<CompactRow> m_compact;
    CompactRow m_emptyCompact;
    std::vector<int> m_hiddenRows;
    struct CleanedText
    {
        int index = -1; // in the workbook's table of texts
        quint32 slot = 0;
    };
    static constexpr size_t cleanedTextsKept = 4096;
    std::vector<CleanedText> m_cleanedTexts; // by index modulo their count, made when first asked for
    std::vector<DateColumn> m_dates; // by column of the sheet
    std::vector<PendingDate> m_pending;
    bool m_datesJudged = false;
    qint64 m_done = 0;
    bool m_rest = false;
    double m_restShare = 0.0;
    int m_restFrom = 0;
    int m_restEnd = 1;
    bool m_cellsTaken = false;
    std::vector<Link> m_waitingLinks; // taken before the cells were
    std::vector<Link> m_outerLinks;
};

std::atomic<bool> s_rowsTakenAsRead{true};

} // namespace

void setRowsTakenAsRead(bool on)
{
    s_rowsTakenAsRead = on;
}

bool readExcelSheet(int fileType, const QString &path, const QString &sheetName, bool trim, bool simplify,
                    bool ignoreEmptyRows, int startRow, bool ignoreHiddenColumns, bool ignoreHiddenRows,
                    Dataset &dataset, Counters &counters, QString &error, const Progress &progress)
{
    BusyIndicator::Scope busy;
    counters = Counters();
    dataset.clear();
    error.clear();
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path))
        return false;
    startRow = std::max(0, startRow);
    TableTaker taker(trim, simplify, startRow, progress);
    std::unique_ptr<Workbook> book;
    Worksheet *sheet = nullptr;
    // The rows are taken as the sheet is read; a sheet whose rows come out of order is read again,
    // whole, and taken once read.
    for (bool asRead : {true, false}) {
        book = createWorkbook(fileType, path);
        if (!book) {
            error = QStringLiteral("Unable to open Excel workbook '%1'.").arg(path);
            return false;
        }
        book->setTextStore(std::make_shared<TableTexts>());
        if (progress)
            progress(0.0);
        if (!book->load(path)) {
            error = QStringLiteral("Unable to load Excel workbook '%1' information.").arg(path) + book->lastErrorLine();
            return false;
        }
        const int index = findSheet(*book, sheetName);
        if (index < 0 && sheetName.isEmpty()) {
            error = QStringLiteral("The Excel workbook '%1' holds no sheets.").arg(path);
            return false;
        }
        taker.setBook(*book);
        taker.restart();
        sheet = index >= 0 ? book->sheetAt(index, asRead && s_rowsTakenAsRead ? &taker : nullptr) : nullptr;
        if (!sheet) {
            // The first sheet, asked for without a name, is named by its own name (or number).
            QString name = sheetName;
            if (name.isEmpty())
                name = book->sheetName(index).isEmpty() ? QString::number(index + 1) : book->sheetName(index);
            error = QStringLiteral("Sheet '%1' not found.").arg(name) + (index >= 0 ? book->lastErrorLine() : QString());
            return false;
        }
        if (!sheet->rowChangedAfterHandedOn())
            break;
    }
    counters.warnings = book->warnings();
    taker.beginRest(*sheet);
    sheet->handOnRows(taker);
    SheetRows table;
    int firstColumn = 0, columns = 0, endRow = 0;
    const bool holdsCells = taker.finish(table, &firstColumn, &columns, &endRow);
    if (!holdsCells)
        return true;
    // The links the sheet keeps (an xls sheet's, or a sheet read whole), straight from it: an xlsx
    // sheet read with the taker handed its links on as they were read.
    std::vector<TableTaker::Link> outerLinks = taker.outerLinks();
    for (int i = 0; i < sheet->hyperlinkCount(); ++i) {
        QString address;
        Worksheet::Range range;
        if (sheet->hyperlink(i, &address, &range) && !address.isEmpty() && range.firstRow <= range.lastRow
            && linkCells(table, startRow, firstColumn, columns, address, range))
            outerLinks.push_back({address, range});
    }
    std::vector<int> hiddenColumns;
    for (int j = firstColumn + columns - 1; ignoreHiddenColumns && j >= firstColumn; --j) {
        if (sheet->isColumnHidden(j))
            hiddenColumns.push_back(j);
    }
    sheet = nullptr;
    book.reset();

    const int tableRows = table.size();
    ReadTable::takeCompactRows(dataset, columns, std::move(table.compact), std::move(table.texts));
    for (const TableTaker::Link &link : outerLinks) {
        for (int r = link.range.firstRow; r <= link.range.lastRow; ++r) {
            for (int c = link.range.firstColumn; c <= link.range.lastColumn; ++c) {
                const int k = r - startRow;
                const int j = c - firstColumn;
                if (k < 0 || j < 0 || (k < tableRows && j < columns))
                    continue;
                if (j >= dataset.columnCount())
                    dataset.setColumnCount(j + 1);
                if (k >= dataset.rowCount())
                    dataset.setRowCount(k + 1);
                const QString text = cellCopy(dataset, RowIndex(k), ColumnIndex(j)) + QLatin1Char('|') + link.address;
                dataset.setCell(RowIndex(k), ColumnIndex(j), text);
            }
        }
    }
    if (ignoreHiddenRows) {
        const std::vector<int> &hidden = taker.hiddenRows();
        for (auto k = hidden.rbegin(); k != hidden.rend(); ++k) {
            if (*k >= endRow)
                continue;
            dataset.removeRow(RowIndex(*k - startRow));
            ++counters.hiddenRowsIgnored;
        }
    }
    for (int j : hiddenColumns) {
        dataset.removeColumn(ColumnIndex(j - firstColumn));
        ++counters.hiddenColumnsIgnored;
    }
    if (ignoreEmptyRows)
        counters.emptyRowsIgnored = dataset.removeEmptyRows();
    return true;
}

QStringList excelSheetNames(int fileType, const QString &path)
{
    QStringList names;
    std::unique_ptr<Workbook> book = createWorkbook(fileType, path);
    if (!book || !book->load(path))
        return names;
    for (int i = 0; i < book->sheetCount(); ++i) {
        if (isEligible(*book, i))
            names.append(book->sheetName(i));
    }
    return names;
}

} // namespace ExcelSheetReader
