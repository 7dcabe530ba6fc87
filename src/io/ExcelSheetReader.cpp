#include "io/ExcelSheetReader.h"

#include "data/Dataset.h"
#include "data/StaticTexts.h"
#include "data/StringPool.h"
#include "data/WaitCursor.h"
#include "io/InputText.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/Worksheet.h"

#include <QFileInfo>
#include <QLocale>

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

QString cellText(const Workbook &book, const Worksheet &sheet, int row, int column, ExcelDateKind kind,
                 const NumberTexts &numbers)
{
    switch (sheet.cellKind(row, column)) {
    case Worksheet::NumberCell: {
        const double value = sheet.readNumber(row, column);
        if (!sheet.isDateCell(row, column))
            return numbers.text(value);
        int year, month, day, hour, minute, second, msec;
        if (!book.unpackDateTime(value, &year, &month, &day, &hour, &minute, &second, &msec))
            return QString();
        QString text = QStringLiteral("%1-%2-%3").arg(year, 4, 10, QLatin1Char('0')).arg(twoDigits(month), twoDigits(day));
        switch (kind) {
        case DateOnly:
            break;
        case HoursMinutes:
            text += QStringLiteral("T%1:%2").arg(twoDigits(hour), twoDigits(minute));
            break;
        case HoursMinutesSeconds:
            text += QStringLiteral("T%1:%2:%3").arg(twoDigits(hour), twoDigits(minute), twoDigits(second));
            break;
        default:
            text += QStringLiteral("T%1:%2:%3.%4")
                        .arg(twoDigits(hour), twoDigits(minute), twoDigits(second))
                        .arg(msec, 3, 10, QLatin1Char('0'));
            break;
        }
        return text;
    }
    case Worksheet::TextCell:
        return sheet.readText(row, column);
    case Worksheet::BooleanCell:
        return sheet.readBoolean(row, column) ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

} // namespace

QString readExcelCell(const Workbook &book, const Worksheet &sheet, int row, int column, ExcelDateKind kind)
{
    return cellText(book, sheet, row, column, kind, NumberTexts());
}

QMap<int, ExcelDateKind> excelDateColumns(const Workbook &book, const Worksheet &sheet, int startRow)
{
    QMap<int, ExcelDateKind> kinds;
    const int endRow = std::min(startRow + 1000, sheet.endRow());
    for (int column = sheet.firstUsedColumn(); column < sheet.endColumn(); ++column) {
        int kind = DateUndecided;
        int counted = 0;
        for (int row = startRow; row < endRow && counted < 20; ++row) {
            if (sheet.cellKind(row, column) != Worksheet::NumberCell || !sheet.isDateCell(row, column))
                continue;
            int year, month, day, hour, minute, second, msec;
            if (!book.unpackDateTime(sheet.readNumber(row, column), &year, &month, &day, &hour, &minute, &second,
                                     &msec))
                continue;
            ++counted;
            if (msec > 0)
                kind = std::max(kind, int(WithMilliseconds));
            else if (second > 0)
                kind = std::max(kind, int(HoursMinutesSeconds));
            else if (hour > 0 || minute > 0)
                kind = std::max(kind, int(HoursMinutes));
            else if (year > 0 || month > 0 || day > 0)
                kind = std::max(kind, int(DateOnly));
        }
        kinds.insert(column, ExcelDateKind(kind));
    }
    return kinds;
}

bool readExcelSheet(int fileType, const QString &path, const QString &sheetName, bool trim, bool simplify,
                    bool ignoreEmptyRows, int startRow, bool ignoreHiddenColumns, bool ignoreHiddenRows,
                    Dataset &dataset, Counters &counters, QString &error, const Progress &progress)
{
    WaitCursor waitCursor;
    counters = Counters();
    dataset.clear();
    error.clear();
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path))
        return false;
    std::unique_ptr<Workbook> book = createWorkbook(fileType, path);
    if (!book) {
        error = QStringLiteral("Unable to open Excel workbook '%1'.").arg(path);
        return false;
    }
    if (progress)
        progress(0.0);
    if (!book->load(path)) {
        error = QStringLiteral("Unable to load Excel workbook '%1' information.").arg(path);
        return false;
    }
    const int index = findSheet(*book, sheetName);
    Worksheet *sheet = index >= 0 ? book->sheetAt(index) : nullptr;
    if (!sheet) {
        error = QStringLiteral("Sheet '%1' not found.").arg(sheetName);
        return false;
    }
    startRow = std::max(0, startRow);
    const int endRow = sheet->endRow();
    const int firstColumn = sheet->firstUsedColumn();
    const int endColumn = sheet->endColumn();
    const int rows = endRow - startRow;
    const int columns = endColumn - firstColumn;
    if (rows <= 0 || columns <= 0)
        return true;

    const QMap<int, ExcelDateKind> dateKinds = excelDateColumns(*book, *sheet, startRow);
    // Cells go straight into rows built at their full size, each as the sheet's row is taken, so
    // that the table's rows take the room the sheet's rows give up; each column shares equal texts.
    Dataset::Rows table;
    table.reserve(rows);
    // Each column shares equal texts, until it shows itself a column of nearly all new values
    // (ids, amounts), where a pool only costs.
    struct ColumnPool
    {
        StringPool pool;
        int lookups = 0;
        bool givenUp = false;
    };
    std::vector<ColumnPool> pools(static_cast<size_t>(columns));
    std::vector<ExcelDateKind> kinds(size_t(columns), DateUndecided);
    for (int j = firstColumn; j < endColumn; ++j)
        kinds[size_t(j - firstColumn)] = dateKinds.value(j, DateUndecided);
    int lookupsSinceReview = 0;
    const NumberTexts numbers;
    const qint64 cells = qint64(rows) * columns;
    qint64 done = 0;
    // Row by row, as the sheet keeps its cells; a row's cells go once taken, so that the sheet and
    // the table are never held in full at once.
    for (int k = startRow; k < endRow; ++k) {
        table.append(QStringList());
        QStringList &row = table.last();
        row.reserve(columns);
        for (int j = 0; j < columns; ++j)
            row.append(QString());
        for (int j = firstColumn; j < endColumn; ++j) {
            if (progress && done % 5000 == 0)
                progress(0.5 + 0.5 * double(done) / double(cells));
            ++done;
            QString text = cellText(*book, *sheet, k, j, kinds[size_t(j - firstColumn)], numbers);
            if (text.isEmpty())
                continue;
            if (trim)
                text = text.trimmed();
            if (simplify)
                InputText::flatten(text);
            else
                text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            // A shared static text is kept once already.
            ColumnPool &column = pools[size_t(j - firstColumn)];
            if (!column.givenUp && !StaticTexts::isStatic(text)) {
                column.pool.intern(text);
                if (++column.lookups == 16384 && column.pool.size() > 16384 / 50 * 49) {
                    column.givenUp = true;
                    column.pool.clear();
                }
                // A wide table's columns hold few values each: every 16,384 lookups, those whose
                // values have all been new so far are given up too.
                if (++lookupsSinceReview == 16384) {
                    lookupsSinceReview = 0;
                    for (ColumnPool &other : pools) {
                        if (!other.givenUp && other.lookups >= 64 && other.lookups < 16384
                            && other.pool.size() == other.lookups) {
                            other.givenUp = true;
                            other.pool.clear();
                        }
                    }
                }
            }
            row[j - firstColumn] = text;
        }
        sheet->releaseRowCells(k);
    }
    pools.clear();
    dataset.setColumnCount(columns);
    dataset.setRows(std::move(table));

    for (int i = 0; i < sheet->hyperlinkCount(); ++i) {
        QString address;
        Worksheet::Range range;
        if (!sheet->hyperlink(i, &address, &range) || address.isEmpty() || range.firstRow > range.lastRow)
            continue;
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
                const int k = r - startRow;
                const int j = c - firstColumn;
                if (k < 0 || j < 0)
                    continue;
                if (j >= dataset.columnCount())
                    dataset.setColumnCount(j + 1);
                if (k >= dataset.rowCount())
                    dataset.setRowCount(k + 1);
                const QString text = dataset.cell(RowIndex(k), ColumnIndex(j)) + QLatin1Char('|') + address;
                dataset.setCell(RowIndex(k), ColumnIndex(j), text);
            }
        }
    }
    if (ignoreHiddenRows) {
        for (int k = endRow - 1; k >= startRow; --k) {
            if (sheet->isRowHidden(k)) {
                dataset.removeRow(RowIndex(k - startRow));
                ++counters.hiddenRowsIgnored;
            }
        }
    }
    if (ignoreHiddenColumns) {
        for (int j = endColumn - 1; j >= firstColumn; --j) {
            if (sheet->isColumnHidden(j)) {
                dataset.removeColumn(ColumnIndex(j - firstColumn));
                ++counters.hiddenColumnsIgnored;
            }
        }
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
