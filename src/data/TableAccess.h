#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/Dataset.h"
#include "data/RowEditor.h"
#include "data/RowIndex.h"
#include "data/RowView.h"
#include "data/TableRow.h"
#include "data/TableStorage.h"

#include <QString>

#include <utility>

// How code reads, changes, makes and passes on the rows of a table without knowing how the table
// holds them (see README.md). Row and column arguments must lie inside the table. A view or an
// editor stays valid while the table's rows are neither added, removed nor moved.

// The cell's text to keep (shared with the table's where it holds the cell as text).
inline QString cellCopy(const Dataset &table, RowIndex row, ColumnIndex column)
{
    return TableStorage::cell(table, row, column);
}

inline CellView cellView(const Dataset &table, RowIndex row, ColumnIndex column)
{
    return CellView::of(TableStorage::cell(table, row, column));
}

inline RowView rowView(const Dataset &table, RowIndex row)
{
    return RowView::of(TableStorage::row(table, row));
}

// Texts written through the editor are stored as given (not interned).
inline RowEditor editRow(Dataset &table, RowIndex row)
{
    return RowEditor::of(TableStorage::rowRef(table, row));
}

// The row as a handle that shares it (no cell copied).
inline TableRow sharedRow(const Dataset &table, RowIndex row)
{
    return TableRow(TableStorage::row(table, row));
}

// The row moved out of the table, which keeps a row of no cells in its place: for a table taken
// over whose rows become another's.
inline TableRow takeTableRow(Dataset &table, RowIndex row)
{
    TableRow taken;
    taken.m_cells.swap(TableStorage::rowRef(table, row));
    return taken;
}

inline void RowPlaces::set(qint64 at, Dataset &table, RowIndex row) const
{
    m_first[at].swap(TableStorage::rowRef(table, row));
}

// Whether the table's list of rows is shared with another table's (a copy an item keeps as it
// was): code that changes every row on the cores then makes a list of its own beside it, rather
// than having the list copied on the calling thread at the first change.
inline bool rowsShared(const Dataset &table)
{
    return !TableStorage::rows(table).isDetached();
}

// Whether the two tables hold the same rows, one a copy of the other that neither has changed
// since (a cheap test of whether work done on one still holds for the other).
inline bool sharesRows(const Dataset &a, const Dataset &b)
{
    return TableStorage::rows(a).isSharedWith(TableStorage::rows(b));
}

// Takes the row as it is (not interned); it must hold the table's column count of cells, as a
// RowBuilder of that count makes them.
inline void appendTableRow(Dataset &table, TableRow row)
{
    TableStorage::Rows rows = TableStorage::rows(table);
    TableStorage::setRows(table, TableStorage::Rows());
    rows.append(std::move(row.m_cells));
    TableStorage::setRows(table, std::move(rows));
}

// Takes the rows whole; each must hold the table's column count of cells.
inline void setRowList(Dataset &table, RowList &&rows)
{
    TableStorage::setRows(table, std::move(rows.m_rows));
}

// The rows leave the table (its columns, header and ids stay).
inline RowList takeRowList(Dataset &table)
{
    TableStorage::Rows rows = TableStorage::rows(table);
    TableStorage::setRows(table, TableStorage::Rows());
    return RowList(std::move(rows), &table);
}
