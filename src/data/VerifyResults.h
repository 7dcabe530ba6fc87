#pragma once

#include "data/CellKey.h"

#include <QHash>
#include <QMultiHash>

// Failures found by the Verify transform, at the positions rows and columns have in its result.
// Severities: 0 information, 1 warning, 2 error. (row, -1) is a whole row, (-1, column) a column.
struct VerifyResults
{
    QHash<CellKey, int> severities;
    QHash<RowIndex, QHash<int, int>> datasetRuleFailsByRow;
    QHash<ColumnIndex, QHash<int, int>> datasetRuleFailsByColumn;
    QHash<RowIndex, QHash<int, int>> columnRuleFailsByRow;
    QHash<ColumnIndex, QHash<int, int>> columnRuleFailsByColumn;
    QMultiHash<CellKey, int> cellRuleKinds;

    void clear()
    {
        severities.clear();
        datasetRuleFailsByRow.clear();
        datasetRuleFailsByColumn.clear();
        columnRuleFailsByRow.clear();
        columnRuleFailsByColumn.clear();
        cellRuleKinds.clear();
    }
    bool isEmpty() const
    {
        return severities.isEmpty() && datasetRuleFailsByRow.isEmpty() &&
               datasetRuleFailsByColumn.isEmpty() && columnRuleFailsByRow.isEmpty() &&
               columnRuleFailsByColumn.isEmpty() && cellRuleKinds.isEmpty();
    }
};
