#include "transforms/format/TransformSlide.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "transforms/format/FillOptions.h"
#include "transforms/support/FormatSupport.h"

#include <QVector>

#include <algorithm>
#include <vector>

namespace {

// Packs the rows of the non-empty cells of column in rows[first, last) at the top (or bottom) of
// that range, keeping their order; the places left are -1 (an empty cell).
void packRange(const Dataset &in, ColumnIndex column, std::vector<int> &rows, int first, int last,
               bool toBottom)
{
    int values = 0;
    for (int r = first; r < last; ++r) {
        if (!cellView(in, RowIndex(r), column).isEmpty())
            rows[size_t(first + values++)] = r;
    }
    const int gaps = (last - first) - values;
    if (gaps == 0)
        return;
    if (toBottom) {
        std::move_backward(rows.begin() + first, rows.begin() + first + values, rows.begin() + last);
        std::fill(rows.begin() + first, rows.begin() + first + gaps, -1);
    } else {
        std::fill(rows.begin() + first + values, rows.begin() + last, -1);
    }
}

} // namespace

QSet<QString> TransformSlide::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"across", "aligns", "down", "empty", "fills", "indents", "justify",
                             "left", "moves", "right", "shuffles", "unindents", "up"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformSlide::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    FillOptions::declare(
        *this, inputs, useSavedDefaults,
        {QStringLiteral("Direction to move non-empty values. E.g. '%1' means move non-empty "
                        "values downward into empty cells."),
         QStringLiteral("Use '%1' to slide a cell only when it has the same value in the 'Key "
                        "column' column as an adjacent cell."),
         QStringLiteral("Only slide if the 2 adjacent rows have the same value in this column.")});
}

QList<EnabledOption> TransformSlide::parameterEnabledStates() const
{
    return FillOptions::enabledStates(*this);
}

namespace {

// Moves the values of each column down (toBottom) or up past the empty cells, within runs of
// equal keys when keyColumn >= 0; returns how many columns changed.
qint64 slideColumns(Transform &kind, const Dataset &in, Dataset &out, const QList<ColumnIndex> &columns,
                    int keyColumn, bool toBottom)
{
    const int rows = out.rowCount();
    qint64 changed = 0;
    for (int i = 0; i < columns.size(); ++i) {
        kind.reportProgress(double(i) / columns.size());
        // Each row's cell comes from the row found for it (-1: empty), read as the input holds
        // it: only this column changes in this pass.
        const ColumnIndex column = columns.at(i);
        std::vector<int> from(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r)
            from[size_t(r)] = r;
        if (keyColumn < 0) {
            packRange(in, column, from, 0, rows, toBottom);
        } else {
            // Values move only within runs of consecutive rows with equal keys; packing each
            // run in one sweep gives what moving one row at a time would, in linear time.
            int first = 0;
            while (first < rows) {
                int last = first + 1;
                while (last < rows && cellView(in, last, keyColumn) == cellView(in, first, keyColumn))
                    ++last;
                packRange(in, column, from, first, last, toBottom);
                first = last;
            }
        }
        // Only the cells that differ are written, so the others keep their shared rows.
        bool columnChanged = false;
        for (int r = 0; r < rows; ++r) {
            const int source = from[size_t(r)];
            if (source == r)
                continue;
            const CellView old = cellView(in, RowIndex(r), column);
            if (source < 0) {
                if (old.isEmpty())
                    continue;
                editRow(out, RowIndex(r)).setText(column, QString());
            } else {
                const CellView cell = cellView(in, RowIndex(source), column);
                if (cell == old)
                    continue;
                editRow(out, RowIndex(r)).setText(column, cell);
            }
            columnChanged = true;
        }
        if (columnChanged)
            ++changed;
    }
    return changed;
}

// The row with the values of the selected columns moved left (toLeft) or right past the empty
// cells, the other columns keeping their places: the column each cell comes from, -1 for an empty
// cell.
void slideRowCells(RowView old, const QVector<bool> &selected, bool toLeft, std::vector<int> &from)
{
    const int columnCount = selected.size();
    from.clear();
    if (toLeft) {
        for (int c = 0; c < columnCount; ++c) {
            if (selected.at(c)) {
                if (!old.at(c).isEmpty())
                    from.push_back(c);
            } else {
                while (int(from.size()) < c)
                    from.push_back(-1);
                from.push_back(c);
            }
        }
        while (int(from.size()) < columnCount)
            from.push_back(-1);
    } else {
        // Built right to left, then reversed into place.
        for (int c = columnCount - 1; c >= 0; --c) {
            if (selected.at(c)) {
                if (!old.at(c).isEmpty())
                    from.push_back(c);
            } else {
                while (int(from.size()) < columnCount - 1 - c)
                    from.push_back(-1);
                from.push_back(c);
            }
        }
        while (int(from.size()) < columnCount)
            from.push_back(-1);
        std::reverse(from.begin(), from.end());
    }
}

// Slides every row sideways; returns how many rows changed. The cells are read as the input
// holds them, and only those that differ are written.
qint64 slideRows(Transform &kind, const Dataset &in, Dataset &out, const QList<ColumnIndex> &columns, bool toLeft)
{
    const int rows = out.rowCount();
    QVector<bool> selected(out.columnCount(), false);
    for (const ColumnIndex column : columns)
        selected[column.value()] = true;
    qint64 changed = 0;
    std::vector<int> from;
    for (int r = 0; r < rows; ++r) {
        FormatSupport::reportRow(kind, r, rows);
        const RowView old = rowView(in, RowIndex(r));
        slideRowCells(old, selected, toLeft, from);
        bool rowChanged = false;
        for (int c = 0; c < int(from.size()); ++c) {
            const int source = from[size_t(c)];
            if (source == c)
                continue;
            const CellView cell = old.at(ColumnIndex(c));
            if (source < 0 ? cell.isEmpty() : old.at(ColumnIndex(source)) == cell)
                continue;
            RowEditor row = editRow(out, RowIndex(r));
            if (source < 0)
                row.setText(ColumnIndex(c), QString());
            else
                row.setText(ColumnIndex(c), old.at(ColumnIndex(source)));
            rowChanged = true;
        }
        if (rowChanged)
            ++changed;
    }
    return changed;
}

} // namespace

Dataset TransformSlide::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    FillOptions::Selection selection;
    if (!FillOptions::beginRun(*this, inputs, out, selection))
        return out;
    const Dataset &in = inputs.first()->dataset();
    const QList<ColumnIndex> columns = std::move(selection.columns);
    const int direction = selection.direction;
    const bool countsRows = direction != FillOptions::Down && direction != FillOptions::Up;
    const qint64 changed = countsRows
        ? slideRows(*this, in, out, columns, direction == FillOptions::Left)
        : slideColumns(*this, in, out, columns, selection.keyColumn, direction == FillOptions::Down);

    if (changed == 0) {
        setResultMessage(QStringLiteral("No changes"));
    } else {
        const QString unit = countsRows ? (changed == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                                        : (changed == 1 ? QStringLiteral("column")
                                                        : QStringLiteral("columns"));
        setResultMessage(QStringLiteral("%1 %2 changed").arg(formatInteger(changed, true), unit));
    }
    return out;
}
