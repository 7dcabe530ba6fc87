/*
 * Fills empty cells of the selected columns from the neighbouring cell above, below, left or
 * right. FillOptions declares the options and reads them back, and execute() then edits the output
 * table in place. Because neighbours are read from that same output, a cell just filled can fill
 * the next one, so the order in which rows and columns are visited decides how far a value
 * travels.
 */
#include "transforms/format/TransformFillDown.h"

#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "transforms/format/FillOptions.h"
#include "transforms/support/FormatSupport.h"

#include <algorithm>

QSet<QString> TransformFillDown::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"across", "adjacent", "completes", "copies", "copy", "down", "empty",
                             "fills", "left", "right", "up"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformFillDown::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    FillOptions::declare(
        *this, inputs, useSavedDefaults,
        {QStringLiteral("Direction to fill to. E.g. '%1' means fill downward from non-empty cells."),
         QStringLiteral("Use '%1' to fill a cell only when it has the same value in the 'Key "
                        "column' column as adjacent cell."),
         QStringLiteral("Only fill if the 2 adjacent rows have the same value in this column.")});
}

QList<EnabledOption> TransformFillDown::parameterEnabledStates() const
{
    return FillOptions::enabledStates(*this);
}

Dataset TransformFillDown::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    FillOptions::Selection selection;
    if (!FillOptions::beginRun(*this, inputs, out, selection))
        return out;
    const Dataset &in = inputs.first()->dataset();
    QList<ColumnIndex> columns = std::move(selection.columns);
    const int direction = selection.direction;
    // Filling to the left must handle the right-hand column first. For columns 1, 2, 3 the order
    // becomes 3, 2, 1, so a value reaching 3 passes on to 2 and then to 1.
    if (direction == FillOptions::Left)
        std::reverse(columns.begin(), columns.end());
    const int key = selection.keyColumn;
    const int rows = out.rowCount();
    const int lastColumn = out.columnCount() - 1;
    // Keys are compared in the input, so filling the key column itself does not change which rows
    // belong together. A negative key means no comparison. Only the vertical directions ask.
    auto sameKey = [&in, key](int a, int b) {
        return key < 0 || cellView(in, a, key) == cellView(in, b, key);
    };

    qint64 changed = 0;
    for (int i = 0; i < columns.size(); ++i) {
        reportProgress(double(i) / columns.size());
        const int c = columns.at(i).value();
        switch (direction) {
        case FillOptions::Up:
            // Runs from the second-last row upward, so that "", "", "x" becomes all "x" in one
            // pass. With fewer than two rows nothing runs.
            for (int r = rows - 2; r >= 0; --r) {
                if (cellView(out, r, c).isEmpty() && !cellView(out, r + 1, c).isEmpty() && sameKey(r, r + 1)) {
                    editRow(out, RowIndex(r)).setText(ColumnIndex(c), cellView(out, r + 1, c));
                    ++changed;
                }
            }
            break;
        case FillOptions::Right:
            // The first column has no left neighbour; this leaves the switch only, and the next
            // column follows.
            if (c == 0)
                break;
            for (int r = 0; r < rows; ++r) {
                // The neighbour is the adjacent column of the table, whether or not it is
                // selected.
                if (cellView(out, r, c).isEmpty() && !cellView(out, r, c - 1).isEmpty()) {
                    editRow(out, RowIndex(r)).setText(ColumnIndex(c), cellView(out, r, c - 1));
                    ++changed;
                }
            }
            break;
        case FillOptions::Left:
            if (c == lastColumn)
                break;
            for (int r = 0; r < rows; ++r) {
                if (cellView(out, r, c).isEmpty() && !cellView(out, r, c + 1).isEmpty()) {
                    editRow(out, RowIndex(r)).setText(ColumnIndex(c), cellView(out, r, c + 1));
                    ++changed;
                }
            }
            break;
        // Handles filling down, and also a direction that matches no other case. Row 0 has nothing
        // above it, so rows start at 1 and go downward to carry values on.
        default:
            for (int r = 1; r < rows; ++r) {
                if (cellView(out, r, c).isEmpty() && !cellView(out, r - 1, c).isEmpty() && sameKey(r, r - 1)) {
                    editRow(out, RowIndex(r)).setText(ColumnIndex(c), cellView(out, r - 1, c));
                    ++changed;
                }
            }
            break;
        }
    }
    // Every selected cell not filled counts as unchanged, including empty ones with no value to
    // take: 2 columns of 10 rows with 3 filled give 3 and 17.
    setResultMessage(FormatSupport::changedMessage(changed, qint64(columns.size()) * rows - changed));
    return out;
}
