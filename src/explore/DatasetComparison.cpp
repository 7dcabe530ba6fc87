/*
 * Aligns two tables so that equal row numbers form a pair, then counts and marks where the pairs
 * differ. Alignment comes first, by position or by key, and adds gap rows until both sides have
 * the same number of rows. Marking relies on that equality and on the recorded gap positions, so
 * it has to run on an aligned result. The counts stay zero until it has run.
 */
#include "explore/DatasetComparison.h"

#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "data/ValueLessThan.h"
#include "panels/DataTableModel.h"

#include <QHash>

namespace {

void appendGap(Dataset &table, QSet<int> &gaps)
{
    // The row count before the append is the index the new row gets, so it must be read first.
    gaps.insert(table.rowCount());
    table.appendRow(QStringList());
}

} // namespace

// Pairs rows by position and pads the shorter side: with 5 and 3 rows, the right side gets gaps at
// rows 3 and 4.
DatasetComparison DatasetComparison::byRowNumbers(const Dataset &left, const Dataset &right)
{
    DatasetComparison result;
    const int n = std::max(left.rowCount(), right.rowCount());
    result.left = left;
    result.right = right;
    while (result.left.rowCount() < n)
        appendGap(result.left, result.leftGaps);
    while (result.right.rowCount() < n)
        appendGap(result.right, result.rightGaps);
    return result;
}

// Pairs the rows of each key in order of appearance; surplus rows face gaps. With a key in left
// rows 0 and 2 and in right row 1, left 0 faces right 1 and left 2 faces a gap. Unsorted keys
// follow their first appearance, the left table's first, then those found only on the right.
DatasetComparison DatasetComparison::byKeys(const Dataset &left, bool leftHasHeader, int leftColumn,
                                            const Dataset &right, bool rightHasHeader, int rightColumn,
                                            bool caseSensitive, bool sortByKey, const QString &dateFormat)
{
    DatasetComparison result;
    if (leftColumn < 0 || rightColumn < 0 || leftColumn >= left.columnCount() || rightColumn >= right.columnCount()) {
        return result;
    }
    // Rows of each key as chains through one array per side: no list per key, and one hash
    // lookup per row.
    QHash<QString, int> keyIndex;
    keyIndex.reserve(left.rowCount() + right.rowCount());
    QStringList keys;
    struct Chains
    {
        // The first three are indexed by key, next by row; -1 means none. A key in rows 0, 2 and 5
        // has head 0, next[0] = 2, next[2] = 5, next[5] = -1, tail 5 and count 3.
        std::vector<int> head, tail, count, next;
    };
    Chains leftChains, rightChains;
    leftChains.next.assign(size_t(left.rowCount()), -1);
    rightChains.next.assign(size_t(right.rowCount()), -1);
    auto collect = [&](const Dataset &table, int column, Chains &chains, Chains &other) {
        const int count = table.rowCount();
        for (int row = 0; row < count; ++row) {
            const QString cell = cellCopy(table, RowIndex(row), column);
            // Folded keys also end up in keyOrder, while the rows keep their original cells.
            const QString key = caseSensitive ? cell : cell.toLower();
            auto it = keyIndex.constFind(key);
            int index;
            if (it == keyIndex.constEnd()) {
                index = keys.size();
                keyIndex.insert(key, index);
                keys.append(key);
                // Both sides grow together, so a key index is valid in either one, even for a key
                // that one table lacks.
                for (Chains *c : {&chains, &other}) {
                    c->head.push_back(-1);
                    c->tail.push_back(-1);
                    c->count.push_back(0);
                }
            } else {
                index = it.value();
            }
            const size_t i = size_t(index);
            if (chains.head[i] < 0)
                chains.head[i] = row;
            else
                chains.next[size_t(chains.tail[i])] = row;
            chains.tail[i] = row;
            ++chains.count[i];
        }
    };
    collect(left, leftColumn, leftChains, rightChains);
    collect(right, rightColumn, rightChains, leftChains);
    QVector<int> order(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        order[i] = i;
    if (sortByKey) {
        QStringList sorted = keys;
        sortValues(sorted, dateFormat);
        // The keys are distinct, so each sorted key leads back to its one index: keys b, a sorted
        // to a, b make the order 1, 0.
        for (int i = 0; i < sorted.size(); ++i)
            order[i] = keyIndex.value(sorted.at(i));
        keys = sorted;
    }

    auto prepare = [](Dataset &out, const Dataset &in, bool hasHeader) {
        out.setColumnCount(in.columnCount());
        if (hasHeader && in.hasHeader())
            out.setHeader(in.header());
    };
    prepare(result.left, left, leftHasHeader);
    prepare(result.right, right, rightHasHeader);
    // Rows are shared with the sources, not copied or pooled again.
    RowList leftRows = RowList::madeFrom(left);
    RowList rightRows = RowList::madeFrom(right);
    // One row of empty cells each, which every gap shares.
    const TableRow leftGap = RowBuilder(leftRows, left.columnCount()).finish();
    const TableRow rightGap = RowBuilder(rightRows, right.columnCount()).finish();
    leftRows.reserve(left.rowCount());
    rightRows.reserve(right.rowCount());
    for (int index : order) {
        const size_t k = size_t(index);
        int l = leftChains.head[k];
        int r = rightChains.head[k];
        // The longer chain sets the number of rows. The shorter one runs out at -1 and yields gaps
        // from there; a key missing on one side starts at -1.
        const int pairs = std::max(leftChains.count[k], rightChains.count[k]);
        for (int i = 0; i < pairs; ++i) {
            if (l >= 0) {
                leftRows.append(sharedRow(left, RowIndex(l)));
                l = leftChains.next[size_t(l)];
            } else {
                result.leftGaps.insert(leftRows.size());
                leftRows.append(leftGap);
            }
            if (r >= 0) {
                rightRows.append(sharedRow(right, RowIndex(r)));
                r = rightChains.next[size_t(r)];
            } else {
                result.rightGaps.insert(rightRows.size());
                rightRows.append(rightGap);
            }
        }
    }
    setRowList(result.left, std::move(leftRows));
    setRowList(result.right, std::move(rightRows));
    result.keyOrder = keys;
    return result;
}

// Can be repeated, as model marks and counts are reset first. Both sides must have the same number
// of rows, since the left count drives the loop over both.
void DatasetComparison::mark(DataTableModel *leftModel, DataTableModel *rightModel)
{
    const int rows = left.rowCount();
    const int lc = left.columnCount();
    const int rc = right.columnCount();
    const int c = std::max(lc, rc);
    if (leftModel) {
        leftModel->clearDifferences();
        leftModel->setFillerRows(leftGaps);
    }
    if (rightModel) {
        rightModel->clearDifferences();
        rightModel->setFillerRows(rightGaps);
    }
    differs.assign(size_t(rows), false);
    rowDifferences = 0;
    const QVector<int> wholeRow{-1};
    QVector<int> leftColumns;
    QVector<int> rightColumns;
    for (int r = 0; r < rows; ++r) {
        bool rowDiffers = false;
        // A gap makes the row differ as a whole, even if the facing cells are all empty, so no
        // cells are compared.
        if (leftGaps.contains(r) || rightGaps.contains(r)) {
            if (leftModel)
                leftModel->addDifferences(r, wholeRow);
            if (rightModel)
                rightModel->addDifferences(r, wholeRow);
            rowDiffers = true;
        } else {
            leftColumns.clear();
            rightColumns.clear();
            const RowView a = rowView(left, RowIndex(r));
            const RowView b = rowView(right, RowIndex(r));
            for (int column = 0; column < c; ++column) {
                // A column that only one side has is marked on that side alone. With 3 and 5
                // columns, columns 3 and 4 are marked on the right, and every paired row counts as
                // different.
                if (column >= lc) {
                    rightColumns.append(column);
                } else if (column >= rc) {
                    leftColumns.append(column);
                } else if (a.at(column) != b.at(column)) {
                    leftColumns.append(column);
                    rightColumns.append(column);
                }
            }
            rowDiffers = !leftColumns.isEmpty() || !rightColumns.isEmpty();
            if (leftModel && !leftColumns.isEmpty())
                leftModel->addDifferences(r, leftColumns);
            if (rightModel && !rightColumns.isEmpty())
                rightModel->addDifferences(r, rightColumns);
        }
        differs[size_t(r)] = rowDiffers;
        if (rowDiffers)
            ++rowDifferences;
    }
    headerDifferences = 0;
    for (int column = 0; column < c; ++column) {
        const bool onLeft = column < lc;
        const bool onRight = column < rc;
        // Headers are compared by position. A renamed column counts once although both sides are
        // marked, and a column without a counterpart also counts once.
        if (onLeft && onRight && left.columnName(ColumnIndex(column)) == right.columnName(ColumnIndex(column)))
            continue;
        if (onLeft && leftModel)
            leftModel->addChangedColumn(column);
        if (onRight && rightModel)
            rightModel->addChangedColumn(column);
        ++headerDifferences;
    }
}
