/*
 * Empties a cell when it equals its neighbour on the side opposite the chosen direction, so that a
 * run of equal values keeps one. The parameters are declared, enabled and read back through
 * FillOptions; execute takes its columns, direction and key column from there and edits the output
 * dataset in place. Because values are compared in that same output, the order in which rows and
 * columns are visited decides the result.
 */
#include "transforms/format/TransformUnfill.h"

#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "transforms/format/FillOptions.h"
#include "transforms/support/FormatSupport.h"

#include <algorithm>

QSet<QString> TransformUnfill::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"across", "adjacent", "blank", "down", "empty", "left", "repeat",
                             "right", "unfills", "up"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformUnfill::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    FillOptions::declare(
        *this, inputs, useSavedDefaults,
        {QStringLiteral("Direction to unfill to. E.g. '%1' means set identical values below each "
                        "cell to empty."),
         QStringLiteral("Use '%1' to unfill a cell only when it has the same value in the 'Key "
                        "column' column as adjacent cell."),
         QStringLiteral("Only unfill if the 2 adjacent rows have the same value in this column.")});
}

QList<EnabledOption> TransformUnfill::parameterEnabledStates() const
{
    return FillOptions::enabledStates(*this);
}

Dataset TransformUnfill::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    FillOptions::Selection selection;
    if (!FillOptions::beginRun(*this, inputs, out, selection))
        return out;
    const Dataset &in = inputs.first()->dataset();
    QList<ColumnIndex> columns = std::move(selection.columns);
    const int direction = selection.direction;
    // Each comparison must see its neighbour before the neighbour itself is emptied.
    if (direction == FillOptions::Right)
        std::reverse(columns.begin(), columns.end());
    const int key = selection.keyColumn;
    const int rows = out.rowCount();
    const int lastColumn = out.columnCount() - 1;
    // Keys are read from the input, so emptying cells of a selected key column cannot alter later
    // comparisons. A negative key lets every pair match.
    auto sameKey = [&in, key](int a, int b) {
        return key < 0 || cellView(in, a, key) == cellView(in, b, key);
    };
    qint64 changed = 0;
    // Empties (r, c) when it equals its neighbour (nr, nc), both read from the output. Cells
    // already empty are skipped and not counted.
    auto emptyWhenEqual = [&out, &changed](int r, int c, int nr, int nc) {
        const CellView value = cellView(out, r, c);
        if (!value.isEmpty() && value == cellView(out, nr, nc)) {
            editRow(out, RowIndex(r)).setText(ColumnIndex(c), QString());
            ++changed;
        }
    };

    for (int i = 0; i < columns.size(); ++i) {
        reportProgress(double(i) / columns.size());
        const int c = columns.at(i).value();
        switch (direction) {
        case FillOptions::Up:
            for (int r = 0; r + 1 < rows; ++r) {
                if (sameKey(r, r + 1))
                    emptyWhenEqual(r, c, r + 1, c);
            }
            break;
        case FillOptions::Right:
            // The first column has nothing to its left. The neighbour is the adjacent table
            // column, whether or not it is selected.
            if (c == 0)
                break;
            for (int r = 0; r < rows; ++r)
                emptyWhenEqual(r, c, r, c - 1);
            break;
        case FillOptions::Left:
            if (c == lastColumn)
                break;
            for (int r = 0; r < rows; ++r)
                emptyWhenEqual(r, c, r, c + 1);
            break;
        default:
            // Bottom to top, so A, A, A becomes A, empty, empty: row 2 still sees row 1's A. Going
            // downward, row 2 would meet an emptied row 1 and stay.
            for (int r = rows - 1; r >= 1; --r) {
                if (sameKey(r, r - 1))
                    emptyWhenEqual(r, c, r - 1, c);
            }
            break;
        }
    }
    // The second figure is the cells left alone: 3 columns of 10 rows with 4 emptied gives 26.
    setResultMessage(FormatSupport::changedMessage(changed, qint64(columns.size()) * rows - changed));
    return out;
}
