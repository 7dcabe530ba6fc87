/*
 * Fills column references in a text from one row's cells. The constructor measures the longest
 * key, which bounds each search for a closing bracket. The Dataset overload, the free function and
 * the Dataset member all end in the RowView overload, which copies the text piece by piece.
 */
#include "data/ColumnReferences.h"

#include "data/Dataset.h"
#include "data/TableAccess.h"

namespace {

const QLatin1String referenceStart("$(");

} // namespace

ColumnReferences::ColumnReferences(const ColumnReferenceTable &table) : m_table(table)
{
    for (auto it = m_table.cbegin(); it != m_table.cend(); ++it)
        m_longestKey = std::max(m_longestKey, it.key().size());
}

QString ColumnReferences::expand(const Dataset &dataset, RowIndex row, const QString &text) const
{
    if (!text.contains(referenceStart))
        return text;
    return expand(rowView(dataset, row), text);
}

QString ColumnReferences::expand(const RowView &values, const QString &text) const
{
    int start = text.indexOf(referenceStart);
    if (start < 0)
        return text;

    QString result;
    result.reserve(text.size());
    int copied = 0;
    while (start >= 0) {
        const int keyStart = start + 2;
        // The longest key closing at some ")" after "$(" that names a value of this row wins;
        // keys may hold ")" themselves.
        int bestEnd = -1;
        ColumnIndex bestColumn;
        // A key of n characters closes at keyStart + n, so brackets beyond the longest key cannot
        // match. With a longest key of 4 and "$(" at 0, keyStart is 2 and the limit 7: the last
        // bracket tried is at 6.
        const int searchLimit = std::min(text.size(), keyStart + m_longestKey + 1);
        for (int close = text.indexOf(QLatin1Char(')'), keyStart); close >= 0 && close < searchLimit;
             close = text.indexOf(QLatin1Char(')'), close + 1)) {
            const auto found = m_table.constFind(text.mid(keyStart, close - keyStart));
            if (found != m_table.cend() && found.value().isValid()
                && found.value().value() < values.size()) {
                // Brackets are tried left to right, so a later match is a longer key and replaces
                // the earlier one.
                bestEnd = close;
                bestColumn = found.value();
            }
        }
        if (bestEnd >= 0) {
            result.append(text.midRef(copied, start - copied));
            const CellView value = values.at(bestColumn);
            result.append(value.chars().data(), value.size());
            copied = bestEnd + 1;
            start = text.indexOf(referenceStart, copied);
        } else {
            // copied stays put, so the unmatched "$(" goes out literally with the next append.
            start = text.indexOf(referenceStart, start + 1);
        }
    }
    result.append(text.midRef(copied));
    return result;
}

QString expandColumnReferences(const Dataset &dataset, const ColumnReferenceTable &table,
                               RowIndex row, const QString &text)
{
    if (!text.contains(referenceStart))
        return text;
    return ColumnReferences(table).expand(dataset, row, text);
}

QString Dataset::expandColumnReferences(const QHash<QString, ColumnIndex> &table, RowIndex row,
                                        const QString &text) const
{
    // Without the leading ::, the name would find this member, which hides the free function.
    return ::expandColumnReferences(*this, table, row, text);
}
