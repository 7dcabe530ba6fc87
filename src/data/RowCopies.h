#pragma once

#include "data/Dataset.h"

#include <QStringList>

// Copies of the rows of a table that stays as it is (its item keeps it to be looked at). The
// copies are made on the cores, by ranges of rows: the thread that fills a row allocates it, once,
// at the size its caller grows it to, so that the pages of the new rows are first touched, and
// their blocks taken, on every core rather than on one.
namespace RowCopies {

// count empty rows, the list its own (detached) already, so that an iterator taken once on the
// calling thread lets each thread write its rows and no others.
Dataset::Rows emptyRows(int count);

// Copies source into target, an empty row, with room for `room` more cells. Threads may copy
// into different rows of one list at once.
inline void copyInto(QStringList &target, const QStringList &source, int room)
{
    target.reserve(source.size() + room);
    target.append(source);
}

// Makes the table's list of rows its own, so that threads may then write their own rows through
// rowRef. A list shared with another table (a copy of a table its item keeps) is made anew, each
// row still shared with that table until written, its reference taken on the cores. Calling
// thread only.
void makeOwn(Dataset &table);

} // namespace RowCopies
