// Verification results of a Dataset: written by the Verify transform, read by the data view.
#include "data/Dataset.h"
#include "data/TextHelpers.h"

void Dataset::raiseSeverity(RowIndex row, ColumnIndex column, int severity)
{
    const CellKey key(row, column);
    auto it = m_verifyResults.severities.find(key);
    if (it == m_verifyResults.severities.end())
        m_verifyResults.severities.insert(key, severity);
    else if (severity > it.value())
        it.value() = severity;
}

void Dataset::addCellRuleFail(RowIndex row, ColumnIndex column, int columnRuleKind, int severity)
{
    raiseSeverity(row, column, severity);
    raiseSeverity(row, ColumnIndex(-1), severity);
    raiseSeverity(RowIndex(-1), column, severity);
    ++m_verifyResults.columnRuleFailsByRow[row][columnRuleKind];
    ++m_verifyResults.columnRuleFailsByColumn[column][columnRuleKind];
    m_verifyResults.cellRuleKinds.insert(CellKey(row, column), columnRuleKind);
}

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

void Dataset::remapVerifyResultRows(const QVector<int> &newRowOf)
{
    VerifyResults &results = m_verifyResults;
    if (results.isEmpty())
        return;
    QHash<CellKey, int> severities;
    for (auto it = results.severities.constBegin(); it != results.severities.constEnd(); ++it) {
        const CellKey key = it.key();
        if (!key.row().isValid()) {
            severities.insert(key, it.value());
            continue;
        }
        const int row = remappedRow(newRowOf, key.row().value());
        if (row >= 0)
            severities.insert(CellKey(row, key.column()), it.value());
    }
    QMultiHash<CellKey, int> cellKinds;
    const QList<CellKey> cellKeys = results.cellRuleKinds.uniqueKeys();
    for (const CellKey &key : cellKeys) {
        const int row = remappedRow(newRowOf, key.row().value());
        if (row < 0)
            continue;
        // values() lists the latest first: insert oldest first to keep that order.
        const QList<int> kinds = results.cellRuleKinds.values(key);
        for (int i = kinds.size() - 1; i >= 0; --i)
            cellKinds.insert(CellKey(row, key.column()), kinds.at(i));
    }
    results.severities = std::move(severities);
    results.cellRuleKinds = std::move(cellKinds);
    results.datasetRuleFailsByRow = remapRowKeys(results.datasetRuleFailsByRow, newRowOf);
    results.columnRuleFailsByRow = remapRowKeys(results.columnRuleFailsByRow, newRowOf);
}
