#pragma once

#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/RowEditor.h"
#include "data/RowPrefetch.h"
#include "data/TableAccess.h"
#include "data/TableStorage.h"

#include <QStringList>

#include <algorithm>

// Copies of the rows of a table that stays as it is (its item keeps it to be looked at). The
// copies are made on the cores, by ranges of rows: the thread that fills a row allocates it, once,
// at the size its caller grows it to, so that the pages of the new rows are first touched, and
// their blocks taken, on every core rather than on one.
namespace RowCopies {

// Copies row `row` of the table into target, a row of no cells (a place of a list being made),
// with room for `room` more cells, for a loop that copies the rows in order: the rows it copies
// next are asked for early (prefetchRows).
inline void copyRowInto(RowEditor target, const Dataset &table, int row, int room)
{
    prefetchRows(table, row);
    target.appendRow(rowView(table, RowIndex(row)), room);
}

// Makes the table's list of rows its own and its store writable, so that threads may then write
// their own rows through editRow: the handles are copied, each row still shared with another
// table (a copy of a table its item keeps) until written. Calling thread only.
void makeOwn(Dataset &table);

} // namespace RowCopies
