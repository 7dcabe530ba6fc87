// Verification results of a Dataset: written by the Verify transform, read by the data view.
#include "data/Dataset.h"
#include "data/TextHelpers.h"

#include <QPair>
#include <QVarLengthArray>

#include <array>

// Keeps the highest severity given for a key, so the order of the calls does not matter. A row or
// column of -1 makes the key stand for a whole column or a whole row.
void Dataset::raiseSeverity(RowIndex row, ColumnIndex column, int severity)
{
    const CellKey key(row, column);
    auto it = m_verifyResults.severities.find(key);
    if (it == m_verifyResults.severities.end())
        m_verifyResults.severities.insert(key, severity);
    else if (severity > it.value())
        it.value() = severity;
}

// Records all fails of one cell in one call, under one severity. columnRuleKinds holds one entry
// per fail, repeats included: kinds 5, 2, 5 add 2 to the count of kind 5 and 1 to that of kind 2,
// for both the row and the column.
void Dataset::addCellRuleFails(RowIndex row, ColumnIndex column, const int *columnRuleKinds, int count,
                               int severity)
{
    if (count <= 0)
        return;
    // The severity is kept three times, for the cell, its row and its column, so that
    // cellVerifySeverity can answer for a whole row or column with one lookup.
    raiseSeverity(row, column, severity);
    raiseSeverity(row, ColumnIndex(-1), severity);
    raiseSeverity(RowIndex(-1), column, severity);
    // The kinds are counted first and added in the order they first failed, which is the order
    // one call per fail would have entered them in.
    QVarLengthArray<QPair<int, int>, 64> counts;
    // Maps kinds 0 to 63 straight to their place in counts, with -1 for a kind not met yet. Kinds
    // outside that range are found by the linear search below, so they are counted correctly too.
    std::array<int, 64> slotOf;
    slotOf.fill(-1);
    for (int i = 0; i < count; ++i) {
        const int kind = columnRuleKinds[i];
        int slot = kind >= 0 && kind < int(slotOf.size()) ? slotOf[size_t(kind)] : -1;
        if (slot < 0) {
            for (int j = 0; j < counts.size() && slot < 0; ++j)
                if (counts[j].first == kind)
                    slot = j;
            if (slot < 0) {
                slot = counts.size();
                counts.append(qMakePair(kind, 0));
            }
            if (kind >= 0 && kind < int(slotOf.size()))
                slotOf[size_t(kind)] = slot;
        }
        ++counts[slot].second;
    }
    QHash<int, int> &byRow = m_verifyResults.columnRuleFailsByRow[row];
    for (const auto &kindCount : counts)
        byRow[kindCount.first] += kindCount.second;
    QHash<int, int> &byColumn = m_verifyResults.columnRuleFailsByColumn[column];
    for (const auto &kindCount : counts)
        byColumn[kindCount.first] += kindCount.second;
    // The cell keeps the list as it came, with repeats, unlike the totals above.
    m_verifyResults.cellRuleKinds.append(CellKey(row, column), columnRuleKinds, count);
}

// Raises only the column's own severity; no row or cell is marked, since the fail belongs to none
// in particular.
void Dataset::addColumnRuleFail(ColumnIndex column, int columnRuleKind, int severity)
{
    raiseSeverity(RowIndex(-1), column, severity);
    ++m_verifyResults.columnRuleFailsByColumn[column][columnRuleKind];
}

void Dataset::addDatasetRuleColumnFail(ColumnIndex column, int datasetRuleKind, int severity)
{
    raiseSeverity(RowIndex(-1), column, severity);
    ++m_verifyResults.datasetRuleFailsByColumn[column][datasetRuleKind];
}

void Dataset::addDatasetRuleRowFail(RowIndex row, int datasetRuleKind, int severity)
{
    raiseSeverity(row, ColumnIndex(-1), severity);
    ++m_verifyResults.datasetRuleFailsByRow[row][datasetRuleKind];
}

// A cell without an entry reads as 3, which the caller cannot tell from a stored 3.
int Dataset::cellVerifySeverity(RowIndex row, ColumnIndex column) const
{
    return m_verifyResults.severities.value(CellKey(row, column), 3);
}

namespace {

// The row's new position, or -1 for a removed row or one outside the map.
int remappedRow(const QVector<int> &newRowOf, int row)
{
    return row >= 0 && row < newRowOf.size() ? newRowOf.at(row) : -1;
}

// Expects each kept row to have a new position of its own: if two old rows shared one, the later
// insert would replace the earlier entry.
template <typename Value>
QHash<RowIndex, Value> remapRowKeys(const QHash<RowIndex, Value> &table, const QVector<int> &newRowOf)
{
    QHash<RowIndex, Value> moved;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const int row = remappedRow(newRowOf, it.key().value());
        if (row >= 0)
            moved.insert(RowIndex(row), it.value());
    }
    return moved;
}

} // namespace

// newRowOf is indexed by old row and gives the new one, negative for a removed row. With 1, -1, 0
// the results of row 0 move to row 1, those of row 1 are dropped and those of row 2 move to row 0.
// Totals and severities by column are left alone, so they still include the fails of removed rows.
void Dataset::remapVerifyResultRows(const QVector<int> &newRowOf)
{
    VerifyResults &results = m_verifyResults;
    if (results.isEmpty())
        return;
    QHash<CellKey, int> severities;
    for (auto it = results.severities.constBegin(); it != results.severities.constEnd(); ++it) {
        const CellKey key = it.key();
        // Entries for a whole column have no row to move; remappedRow would give -1 for them and
        // they would be lost.
        if (!key.row().isValid()) {
            severities.insert(key, it.value());
            continue;
        }
        const int row = remappedRow(newRowOf, key.row().value());
        if (row >= 0)
            severities.insert(CellKey(row, key.column()), it.value());
    }
    QHash<CellKey, RuleKindList> cellKinds;
    const QHash<CellKey, RuleKindList> &kindsByCell = results.cellRuleKinds.byCell();
    for (auto it = kindsByCell.constBegin(); it != kindsByCell.constEnd(); ++it) {
        const int row = remappedRow(newRowOf, it.key().row().value());
        if (row >= 0)
            cellKinds.insert(CellKey(row, it.key().column()), it.value());
    }
    // The new tables replace the old ones only after both loops. Moving entries in place could
    // overwrite a row not yet moved, as when two rows swap, and kindsByCell refers to the table
    // that setByCell replaces.
    results.severities = std::move(severities);
    results.cellRuleKinds.setByCell(std::move(cellKinds));
    results.datasetRuleFailsByRow = remapRowKeys(results.datasetRuleFailsByRow, newRowOf);
    results.columnRuleFailsByRow = remapRowKeys(results.columnRuleFailsByRow, newRowOf);
}
