#pragma once

#include "data/Dataset.h"

// Gathers rows for a result table and hands them over in one piece. Rows taken from an input
// already share their texts with it, so putting them through the result's string pools again
// would only cost time; each row is fitted to the result's width on the way in.
class KeptRows
{
public:
    explicit KeptRows(int columnCount, int expectedRows = 0);

    void append(const QStringList &row);
    // The row as append() would keep it, fitted to the result's width: for rows gathered on
    // other threads, which then hand it over with appendFitted() without a copy.
    QStringList fitted(const QStringList &row) const;
    void appendFitted(QStringList &&row);
    // Rows each made by fitted(), after those gathered, without a copy of any.
    void appendFitted(Dataset::Rows &&rows);
    int count() const { return m_rows.size(); }
    // Room for this many more rows than those gathered, without growing the list as they come.
    void reserveMore(int rows);
    // Moves the gathered rows into the table, after any rows it already holds.
    void moveInto(Dataset &table);

private:
    int m_columnCount;
    Dataset::Rows m_rows;
};
