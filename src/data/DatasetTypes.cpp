// Typing of columns: numbers, truth values, times, dates and plain numbers from a sample.
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableStorage.h"
#include "data/TextHelpers.h"

#include <algorithm>

namespace {

// Shared walk of the row tests: skip empty values, stop at the first that fails, and hold only
// when one value passed. test returns 1 pass, 0 neither, -1 fail; it is handed the cell's text for
// the call (the parsers take a QString).
template<typename Test>
bool scanColumn(const Dataset &table, int column, int limit, bool trimForEmptiness, Test test)
{
    // The limit counts rows, not filled values, so a column whose first 100 rows are empty fails
    // with a limit of 100 whatever follows. A negative limit reads nothing and gives false.
    const int n = std::min(table.rowCount(), std::max(limit, 0));
    bool anyPassed = false;
    for (int r = 0; r < n; ++r) {
        const CellView value = TableStorage::cellView(table, r, column);
        if (value.isEmpty())
            continue;
        // Without this flag a cell of blanks is not skipped: it goes to the test, and one that the
        // test refuses ends the walk.
        if (trimForEmptiness && value.chars().trimmed().isEmpty())
            continue;
        // A verdict of 0 lets the walk go on without counting as a pass, so a column of neutral
        // values alone still gives false.
        const int verdict = value.withText(test);
        if (verdict < 0)
            return false;
        if (verdict > 0)
            anyPassed = true;
    }
    return anyPassed;
}

} // namespace

bool Dataset::isNumericColumn(ColumnIndex column, bool dropCurrency, int maxRows) const
{
    return scanColumn(*this, column.value(), maxRows, true, [dropCurrency](const QString &value) {
        const QString trimmed = value.trimmed();
        // A nan is neutral: a column of "nan" and "3" is numeric, while one holding nothing but
        // "nan" is not.
        if (trimmed.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0)
            return 0;
        bool ok = false;
        parseDouble(trimmed, false, dropCurrency, &ok);
        return ok ? 1 : -1;
    });
}

bool Dataset::isBooleanColumn(ColumnIndex column) const
{
    return scanColumn(*this, column.value(), 100, false, [](const QString &value) {
        bool ok = false;
        parseBool(value, false, &ok);
        return ok ? 1 : -1;
    });
}

bool Dataset::isTimeColumn(ColumnIndex column) const
{
    return scanColumn(*this, column.value(), 100, false,
                      [](const QString &value) { return parseTime(value).isValid() ? 1 : -1; });
}

bool Dataset::isPlainNumberColumn(ColumnIndex column) const
{
    return scanColumn(*this, column.value(), 100, true,
                      [](const QString &value) { return isPlainNumber(value) ? 1 : -1; });
}

// Collects up to maxValues filled values, walking past empty rows as far as the table's end, then
// tries each format on all of them. This differs from scanColumn, whose limit is on rows. A
// maxValues below 1 counts as 1.
bool Dataset::detectDateFormat(ColumnIndex column, const QStringList &formats, QString *formatFound,
                               int maxValues) const
{
    const int c = column.value();
    QStringList values;
    const int wanted = std::max(maxValues, 1);
    for (int r = 0; r < rowCount() && values.size() < wanted; ++r) {
        const CellView value = TableStorage::cellView(*this, r, c);
        if (!value.isEmpty())
            values.append(value.toString());
    }
    if (values.isEmpty())
        return false;
    int best = 0;
    for (const QString &format : formats) {
        int count = 0;
        for (const QString &value : values) {
            if (parseDate(value, format).isValid())
                ++count;
        }
        // The strict comparison lets the earlier of two equally good formats win, so the order of
        // formats matters. formatFound is written for the best partial match too: if a format
        // reads 2 of 3 values and none does better, it is reported although the result is false.
        if (count > best) {
            best = count;
            if (formatFound)
                *formatFound = format;
        }
        // No later format can beat a full match, so the rest are not tried.
        if (count == values.size())
            break;
    }
    return best == values.size();
}

// Holds when no cell in the first 50 rows contains a space, dot or comma and no format reads the
// whole date sample. A column without values passes both tests and gives true.
bool Dataset::isIdLikeColumn(ColumnIndex column, const QStringList &formats) const
{
    const int n = std::min(rowCount(), 50);
    for (int r = 0; r < n; ++r) {
        const CellView cell = TableStorage::cellView(*this, r, column.value());
        const QStringView value = cell.chars();
        if (value.contains(QLatin1Char(' ')) || value.contains(QLatin1Char('.')) ||
            value.contains(QLatin1Char(',')))
            return false;
    }
    return !detectDateFormat(column, formats, nullptr, 50);
}

// The first type that fits wins, so the order of the tests is part of the result: a column that
// passes as numeric is never tried as truth values. The codes returned are 1 numeric, 2 truth
// values, 4 time, 3 date and 0 for none. formatFound stays untouched when an earlier type fits,
// but may hold a partial match when 0 is returned.
int Dataset::detectColumnType(ColumnIndex column, const QStringList &formats, QString &formatFound,
                              bool dropCurrency) const
{
    if (isNumericColumn(column, dropCurrency, 100))
        return 1;
    if (isBooleanColumn(column))
        return 2;
    if (isTimeColumn(column))
        return 4;
    if (detectDateFormat(column, formats, &formatFound, 50))
        return 3;
    return 0;
}

QStringList Dataset::columnSampleTexts(int maxValues, int maxLength) const
{
    QStringList texts;
    const int m = std::min(std::max(maxValues, 0), rowCount());
    for (int c = 0; c < m_columnCount; ++c) {
        QStringList items;
        for (int r = 0; r < m; ++r)
            items.append(TableStorage::cellView(*this, r, c).withText(
                [maxLength](const QString &text) { return elideText(text, maxLength, true); }));
        // The ellipsis marks rows left out: with 5 rows and maxValues 2 the text is "( a, b, … )".
        // With maxValues 0 or less it stands alone, so "No values" appears only for a table
        // without rows.
        if (rowCount() > m)
            items.append(QString(QChar(0x2026)));
        if (items.isEmpty())
            items.append(QStringLiteral("No values"));
        texts.append(QStringLiteral("( %1 )").arg(items.join(QLatin1String(", "))));
    }
    return texts;
}

bool Dataset::columnContainsText(ColumnIndex column, const QString &text, Qt::CaseSensitivity cs) const
{
    // An empty text counts as contained even when the table has no rows.
    if (text.isEmpty())
        return true;
    for (int r = 0; r < rowCount(); ++r) {
        if (TableStorage::cellView(*this, r, column.value()).contains(text, cs))
            return true;
    }
    return false;
}

// Columns come in table order, and the search stops once maximum are found. A maximum of 0 or less
// gives an empty list.
QList<ColumnIndex> Dataset::numericColumns(int maximum, bool dropCurrency) const
{
    QList<ColumnIndex> columns;
    for (int c = 0; c < m_columnCount && columns.size() < maximum; ++c) {
        if (isNumericColumn(c, dropCurrency, 100))
            columns.append(ColumnIndex(c));
    }
    return columns;
}
