#pragma once

#include "data/CellKey.h"
#include "data/ReserveGrowing.h"

#include <QHash>
#include <QList>
#include <QVector>

#include <algorithm>

// Rule kinds in the order they were added. Every kind of column rule fits in a byte, and a run
// of many rules adds a great many: a byte each while every kind fits, a whole int each once one
// does not.
class RuleKindList
{
public:
    int size() const { return m_wide.isEmpty() ? m_bytes.size() : m_wide.size(); }
    int at(int i) const { return m_wide.isEmpty() ? int(m_bytes.at(i)) : m_wide.at(i); }
    void append(int kind)
    {
        if (m_wide.isEmpty() && fitsInByte(kind))
            m_bytes.append(quint8(kind));
        else
            appendWide(&kind, 1);
    }
    void append(const int *kinds, int count)
    {
        if (m_wide.isEmpty() && std::all_of(kinds, kinds + count, fitsInByte)) {
            reserveGrowing(m_bytes, m_bytes.size() + count);
            for (int i = 0; i < count; ++i)
                m_bytes.append(quint8(kinds[i]));
        } else {
            appendWide(kinds, count);
        }
    }
    // The count kinds from first on, into out.
    void copy(int first, int count, QVector<int> &out) const
    {
        out.resize(count);
        for (int i = 0; i < count; ++i)
            out[i] = at(first + i);
    }

private:
    static bool fitsInByte(int kind) { return kind >= 0 && kind <= 255; }
    void appendWide(const int *kinds, int count)
    {
        if (m_wide.isEmpty()) {
            m_wide.reserve(m_bytes.size() + count);
            for (const quint8 kind : qAsConst(m_bytes))
                m_wide.append(kind);
            m_bytes = QVector<quint8>();
        }
        reserveGrowing(m_wide, m_wide.size() + count);
        for (int i = 0; i < count; ++i)
            m_wide.append(kinds[i]);
    }

    QVector<quint8> m_bytes;
    QVector<int> m_wide;
};

// The kinds of the column rules that failed on each cell, in the order they failed. A cell can
// fail a great many rules, so each cell keeps one list rather than an entry per fail.
class CellRuleKinds
{
public:
    void insert(const CellKey &key, int kind) { m_kinds[key].append(kind); }
    void append(const CellKey &key, const int *kinds, int count) { m_kinds[key].append(kinds, count); }
    // The most recent first.
    QList<int> values(const CellKey &key) const
    {
        QList<int> latestFirst;
        const auto found = m_kinds.constFind(key);
        if (found == m_kinds.constEnd())
            return latestFirst;
        latestFirst.reserve(found->size());
        for (int i = found->size() - 1; i >= 0; --i)
            latestFirst.append(found->at(i));
        return latestFirst;
    }
    // Oldest first.
    const QHash<CellKey, RuleKindList> &byCell() const { return m_kinds; }
    void setByCell(QHash<CellKey, RuleKindList> kinds) { m_kinds = std::move(kinds); }
    bool isEmpty() const { return m_kinds.isEmpty(); }
    void clear() { m_kinds.clear(); }

private:
    QHash<CellKey, RuleKindList> m_kinds;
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
