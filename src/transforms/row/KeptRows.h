#pragma once

#include "data/Dataset.h"
#include "data/RowBuilder.h"
#include "data/RowIndex.h"
#include "data/RowView.h"
#include "data/TableRow.h"

// Gathers rows for a result table and hands them over in one piece. Rows taken from an input
// already share their texts with it, so putting them through the result's string pools again
// would only cost time; each row is fitted to the result's width on the way in.
class KeptRows
{
public:
    // Rows made of source's rows (shared, or their cells), for a result of columnCount columns.
    KeptRows(const Dataset &source, int columnCount, int expectedRows = 0);

    // Row `row` of table: shared as it is where it has the result's width, else made of its cells
    // cut or filled with empty ones.
    void append(const Dataset &table, RowIndex row);
    // A row kept as it is (made for the result's columns, or taken from a table of them): moved
    // in, or shared.
    void append(TableRow &&row) { m_rows.append(std::move(row)); }
    void append(const TableRow &row) { m_rows.append(row); }
    // The row as append() would keep it, fitted to the result's width: for rows gathered on
    // other threads, which then hand it over with append() without a copy.
    TableRow fitted(const Dataset &table, RowIndex row) const;
    // Cells of a row not in a table of the result's width (a piece of one), fitted to it.
    TableRow fitted(RowView row) const;
    // A builder of rows of the result's width, for rows gathered with the others.
    RowBuilder builder() const { return RowBuilder(m_rows, m_columnCount); }
    // Rows each made by fitted(), after those gathered, without a copy of any. Where none was
    // gathered yet the list is taken whole, its store with it: rows made in a list of their own on
    // the cores (RowList::ofEmptyRows of the source) hold slots of that list's store, which a list
    // made apart does not hold, so appending them would encode every text again.
    void append(RowList &&rows)
    {
        if (m_rows.isEmpty())
            m_rows = std::move(rows);
        else
            m_rows.append(std::move(rows));
    }
    int count() const { return m_rows.size(); }
    // Room for this many more rows than those gathered, without growing the list as they come.
    void reserveMore(int rows);
    // Moves the gathered rows into the table, after any rows it already holds.
    void moveInto(Dataset &table);

private:
    const Dataset &m_source;
    int m_columnCount;
    RowList m_rows;
};
