/*
 * Rows arrive one at a time, are shared where their width already matches and rebuilt cell by cell
 * where not, and leave together through moveInto, after which gathering can start over.
 */
#include "transforms/row/KeptRows.h"

#include "data/ReserveGrowing.h"
#include "data/TableAccess.h"

KeptRows::KeptRows(const Dataset &source, int columnCount, int expectedRows)
    : m_source(source), m_columnCount(columnCount), m_rows(RowList::madeFrom(source))
{
    if (expectedRows > 0)
        m_rows.reserve(expectedRows);
}

void KeptRows::reserveMore(int rows)
{
    // The size passed is a total: with 100 rows gathered, 50 more ask for 150.
    if (rows > 0)
        reserveGrowing(m_rows, m_rows.size() + rows);
}

void KeptRows::append(const Dataset &table, RowIndex row)
{
    m_rows.append(fitted(table, row));
}

TableRow KeptRows::fitted(const Dataset &table, RowIndex row) const
{
    TableRow shared = sharedRow(table, row);
    if (shared.size() == m_columnCount)
        return shared;
    return fitted(rowView(table, row));
}

TableRow KeptRows::fitted(RowView row) const
{
    RowBuilder builder(m_rows, m_columnCount);
    for (CellView cell : row) {
        // Cells past the width are dropped: of 5 cells for 3 columns the first 3 stay.
        if (builder.size() == m_columnCount)
            break;
        builder.append(cell);
    }
    return builder.finish();
}

void KeptRows::moveInto(Dataset &table)
{
    if (table.hasRows()) {
        RowList all = takeRowList(table);
        all.append(std::move(m_rows));
        setRowList(table, std::move(all));
    } else {
        setRowList(table, std::move(m_rows));
    }
    // The list was moved from, so a fresh one replaces it; m_source must still be alive here.
    m_rows = RowList::madeFrom(m_source);
}
