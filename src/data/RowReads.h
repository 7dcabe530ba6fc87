#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/Dataset.h"
#include "data/RowPrefetch.h"
#include "data/RowView.h"
#include "data/TableStorage.h"

// Reads of rows beside those of TableAccess.h, in a header of their own so that adding them cost
// a rebuild of their users only.

// The cell, or an empty one past the row's end (a row shorter than its table's columns).
inline CellView cellOrEmpty(RowView row, ColumnIndex column)
{
    return uint(column.value()) < uint(row.size()) ? row.at(column) : CellView();
}

// Asks early for the cells of row `row`, for a loop that reads the rows in an order of its own
// (it changes nothing and may be left out).
inline void prefetchRow(const Dataset &table, int row)
{
    prefetchRowBlock(TableStorage::compactRows(table).at(row));
}
