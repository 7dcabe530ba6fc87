/*
 * Guards, words and carries out changes to a table's shape. The limit checks work on row and
 * column counts alone, so a caller can refuse a size before allocating anything, and the text
 * helpers turn the same counts into messages. Cells are then copied by view from the input, either
 * as whole columns picked by position or as a run in reading order, so no text is built for a
 * cell. The functions hold no state between calls.
 */
#include "transforms/column/ColumnShapeSupport.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/RowCopies.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transforms/support/DerivedColumnSupport.h"

#include <algorithm>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
} // namespace key

} // namespace

namespace ColumnShapeSupport {

qint64 mostRows(qint64 columns)
{
    // Zero rows is the refusal here. Otherwise the division rounds down, so 3 columns allow
    // 66,666,666 rows; with no columns the cell limit itself caps the rows, as in withinLimits.
    if (columns > maximumColumns)
        return 0;
    return columns > 0 ? maximumCells / columns : maximumCells;
}

bool withinLimits(qint64 rows, qint64 columns)
{
    // Bounding both factors first keeps the product below at 2e14 at most, far inside a qint64, so
    // the multiplication cannot overflow.
    if (columns > maximumColumns || rows > maximumCells)
        return false;
    return rows * columns <= maximumCells;
}

bool additionWithinLimits(qint64 rows, qint64 columns, qint64 added)
{
    // A table of 1,000,000 rows and 300 columns may gain 200 columns, exactly 200,000,000 new
    // cells, but not 201.
    return columns + added <= maximumColumns && withinLimits(rows, added);
}

QString tooLargeWarning(qint64 rows, qint64 columns)
{
    return QStringLiteral("Too many cells: %1 x %2 is more than the %3 allowed")
        .arg(countText(columns, QStringLiteral("col"), QStringLiteral("cols")),
             countText(rows, QStringLiteral("row"), QStringLiteral("rows")),
             formatInteger(maximumCells, true));
}

QString countText(qint64 count, const QString &singular, const QString &plural)
{
    return QStringLiteral("%1 %2").arg(formatInteger(count, true), count == 1 ? singular : plural);
}

QString sizeChangeText(qint64 columnsBefore, qint64 columnsAfter, qint64 rowsBefore,
                       qint64 rowsAfter)
{
    QStringList parts;
    auto describe = [&parts](qint64 before, qint64 after, const QString &singular,
                             const QString &plural) {
        // Equal sizes append nothing. Going from 5 to 3 columns and from 10 to 11 rows gives "2
        // cols removed, 1 row added".
        if (after < before)
            parts.append(QStringLiteral("%1 removed").arg(countText(before - after, singular, plural)));
        else if (after > before)
            parts.append(QStringLiteral("%1 added").arg(countText(after - before, singular, plural)));
    };
    describe(columnsBefore, columnsAfter, QStringLiteral("col"), QStringLiteral("cols"));
    describe(rowsBefore, rowsAfter, QStringLiteral("row"), QStringLiteral("rows"));
    return parts.join(QStringLiteral(", "));
}

void reportRow(Transform &transform, int row, int rowCount)
{
    // The test for a positive count comes first because it also protects the division; row 2000 of
    // 8000 reports 0.25.
    if (rowCount > 0 && row % 1000 == 0)
        transform.reportProgress(double(row) / rowCount);
}

Parameter *makeColumnsParameter(const QList<DataNode *> &inputs, bool defaultToOnly)
{
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();
    auto *columns =
        new Parameter(ParameterKind::Columns, QLatin1String(key::Columns), QStringLiteral("Columns"), source);
    if (defaultToOnly)
        columns->defaultToOnlyColumn();
    return columns;
}

QList<int> selectedNumbers(const Parameter *columns)
{
    QList<int> numbers = columns ? columns->columnNumbers(true) : QList<int>();
    // std::unique drops only neighbouring repeats, so the result is distinct only because equal
    // numbers arrive side by side: 2, 2, 5 becomes 2, 5. The numbers stay 1-based, while
    // selectColumns takes 0-based positions.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

Dataset selectColumns(const Dataset &input, const QVector<int> &columns)
{
    Dataset out;
    // With no columns chosen the result is a default Dataset, without the input's rows.
    if (columns.isEmpty())
        return out;
    const int width = columns.size();
    out.setColumnCount(width);
    QList<ColumnId> ids;
    ids.reserve(width);
    for (int c : columns)
        ids.append(input.columnId(c));
    out.setColumnIds(ids);
    if (input.hasHeader()) {
        QStringList names;
        names.reserve(width);
        const QStringList &header = input.header();
        // A header may be shorter than the table is wide; a column past its end gets an empty
        // name, which keeps names and columns aligned.
        for (int c : columns)
            names.append(c < header.size() ? header.at(c) : QString());
        out.setHeader(names);
    }
    // Ranges of rows are made on the cores, each row once at its final size. A row takes each
    // cell's slot as the input holds it, without a text made of it.
    const int rowCount = input.rowCount();
    RowList rows = RowList::ofEmptyRows(rowCount, input);
    const RowPlaces first = rows.places();
    // Each r edits only its own row and the input is only read, so the ranges need no locking.
    Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r) {
            const RowView row = rowView(input, RowIndex(int(r)));
            RowEditor made = first.edit(r);
            made.reserve(width);
            for (const int column : columns)
                made.appendText(row.at(ColumnIndex(column)));
        }
    });
    setRowList(out, std::move(rows));
    return out;
}

void appendCompactCells(RowEditor row, const Dataset &in, qint64 k, qint64 cells, int width)
{
    const int columnCount = in.columnCount();
    // Cell k is split into row and column, which needs at least one column. With 3 columns, 6
    // cells, k = 4 and width 4, it starts at row 1, column 1, takes two cells and pads the other
    // two.
    int r = int(k / columnCount);
    int c = int(k % columnCount);
    row.reserve(width);
    for (int j = 0; j < width; ++j) {
        if (k + j >= cells) {
            row.appendText(QString());
            continue;
        }
        // The wrap waits until another cell is really needed, so r never moves past the last row
        // once the cells run out.
        if (c == columnCount) {
            c = 0;
            ++r;
        }
        row.appendText(cellView(in, RowIndex(r), ColumnIndex(c++)));
    }
}

} // namespace ColumnShapeSupport
