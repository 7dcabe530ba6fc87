#include "transforms/format/TransformSlide.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "transforms/format/FillOptions.h"
#include "transforms/format/FormatSupport.h"

#include <QVector>

#include <algorithm>

namespace {

// Packs the non-empty values of cells[first, last) at the top (or bottom) of that range,
// keeping their order.
void packRange(QStringList &cells, int first, int last, bool toBottom)
{
    QStringList values;
    for (int r = first; r < last; ++r) {
        if (!cells.at(r).isEmpty())
            values.append(cells.at(r));
    }
    const int gaps = (last - first) - values.size();
    if (gaps == 0)
        return;
    int r = first;
    if (toBottom) {
        for (int i = 0; i < gaps; ++i)
            cells[r++] = QString();
    }
    for (QString &value : values)
        cells[r++] = std::move(value);
    while (r < last)
        cells[r++] = QString();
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
        emit kind.processed(double(i) / columns.size());
        const QStringList old = out.columnValues(columns.at(i));
        QStringList cells = old;
        if (keyColumn < 0) {
            packRange(cells, 0, rows, toBottom);
        } else {
            // Values move only within runs of consecutive rows with equal keys; packing each
            // run in one sweep gives what moving one row at a time would, in linear time.
            int first = 0;
            while (first < rows) {
                int last = first + 1;
                while (last < rows && cellView(in, last, keyColumn) == cellView(in, first, keyColumn))
                    ++last;
                packRange(cells, first, last, toBottom);
                first = last;
            }
        }
        // Only the cells that differ are written, so the others keep their shared rows.
        bool columnChanged = false;
        for (int r = 0; r < rows; ++r) {
            if (cells.at(r) != old.at(r)) {
                out.setCell(r, columns.at(i), cells.at(r));
                columnChanged = true;
            }
        }
        if (columnChanged)
            ++changed;
    }
    return changed;
}

// The row with the values of the selected columns moved left (toLeft) or right past the empty
// cells; the other columns keep their places.
QStringList slideRowCells(RowView old, const QVector<bool> &selected, bool toLeft)
{
    const int columnCount = selected.size();
    QStringList cells;
    cells.reserve(columnCount);
    if (toLeft) {
        for (int c = 0; c < columnCount; ++c) {
            if (selected.at(c)) {
                if (!old.at(c).isEmpty())
                    cells.append(old.text(c));
            } else {
                while (cells.size() < c)
                    cells.append(QString());
                cells.append(old.text(c));
            }
        }
        while (cells.size() < columnCount)
            cells.append(QString());
    } else {
        // Built right to left, then reversed into place.
        for (int c = columnCount - 1; c >= 0; --c) {
            if (selected.at(c)) {
                if (!old.at(c).isEmpty())
                    cells.append(old.text(c));
            } else {
                while (cells.size() < columnCount - 1 - c)
                    cells.append(QString());
                cells.append(old.text(c));
            }
        }
        while (cells.size() < columnCount)
            cells.append(QString());
        std::reverse(cells.begin(), cells.end());
    }
    return cells;
}

// Slides every row sideways; returns how many rows changed.
qint64 slideRows(Transform &kind, Dataset &out, const QList<ColumnIndex> &columns, bool toLeft)
{
    const int rows = out.rowCount();
    QVector<bool> selected(out.columnCount(), false);
    for (const ColumnIndex column : columns)
        selected[column.value()] = true;
    qint64 changed = 0;
    for (int r = 0; r < rows; ++r) {
        FormatSupport::reportRow(kind, r, rows);
        const RowView old = rowView(out, RowIndex(r));
        QStringList cells = slideRowCells(old, selected, toLeft);
        if (RowView::of(cells) != old) {
            out.setRow(r, std::move(cells));
            ++changed;
        }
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
        ? slideRows(*this, out, columns, direction == FillOptions::Left)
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
