#pragma once

#include "data/CellKey.h"

#include <QHash>
#include <QList>
#include <QVector>

// The kinds of the column rules that failed on each cell, in the order they failed. A cell can
// fail a great many rules, so each cell keeps one list rather than an entry per fail.
class CellRuleKinds
{
public:
    void insert(const CellKey &key, int kind) { m_kinds[key].append(kind); }
    void append(const CellKey &key, const int *kinds, int count)
    {
        QVector<int> &list = m_kinds[key];
        list.reserve(list.size() + count);
        for (int i = 0; i < count; ++i)
            list.append(kinds[i]);
    }
    // The most recent first.
    QList<int> values(const CellKey &key) const
    {
        QList<int> latestFirst;
        const QVector<int> kinds = m_kinds.value(key);
        latestFirst.reserve(kinds.size());
        for (int i = kinds.size() - 1; i >= 0; --i)
            latestFirst.append(kinds.at(i));
        return latestFirst;
    }
    // Oldest first.
    const QHash<CellKey, QVector<int>> &byCell() const { return m_kinds; }
    void setByCell(QHash<CellKey, QVector<int>> kinds) { m_kinds = std::move(kinds); }
    bool isEmpty() const { return m_kinds.isEmpty(); }
    void clear() { m_kinds.clear(); }

private:
    QHash<CellKey, QVector<int>> m_kinds;
};

// Failures found by the Verify transform, at the positions rows and columns have in its result.
// Severities: 0 information, 1 warning, 2 error. (row, -1) is a whole row, (-1, column) a column.
struct VerifyResults
{
    QHash<CellKey, int> severities;
    QHash<RowIndex, QHash<int, int>> datasetRuleFailsByRow;
    QHash<ColumnIndex, QHash<int, int>> datasetRuleFailsByColumn;
    QHash<RowIndex, QHash<int, int>> columnRuleFailsByRow;
    QHash<ColumnIndex, QHash<int, int>> columnRuleFailsByColumn;
    CellRuleKinds cellRuleKinds;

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
