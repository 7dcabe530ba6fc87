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

// The editor of a row of a list of rows being changed on the cores.
struct Editors
{
    static RowEditor of(QStringList &row) { return RowEditor::of(row); }
};

// count empty rows, the list its own (detached) already, so that an iterator taken once on the
// calling thread lets each thread write its rows and no others.
TableStorage::Rows emptyRows(int count);

// Copies source into target, an empty row, with room for `room` more cells. Threads may copy
// into different rows of one list at once.
inline void copyInto(QStringList &target, const QStringList &source, int room)
{
    target.reserve(source.size() + room);
    target.append(source);
}

// Copies row `row` of the table into target, an empty row, with room for `room` more cells, for a
// loop that copies the rows in order: the rows it copies next are asked for early (prefetchRows),
// so that the misses of the texts' counts overlap.
inline void copyRowInto(QStringList &target, const Dataset &table, int row, int room)
{
    prefetchRows(table, row);
    if (Q_UNLIKELY(TableStorage::isCompact(table))) {
        const RowView cells = TableStorage::rowView(table, row);
        target.reserve(cells.size() + room);
        target.append(cells.toList());
        return;
    }
    copyInto(target, TableStorage::row(table, RowIndex(row)), room);
}

// Copies row `row` of the table into target, a row of no cells (a place of a list being made),
// with room for `room` more cells, for a loop that copies the rows in order, as above.
inline void copyRowInto(RowEditor target, const Dataset &table, int row, int room)
{
    prefetchRows(table, row);
    target.appendRow(rowView(table, RowIndex(row)), room);
}

// Runs change(editor) on every row of the list, by ranges of rows on the cores, through an editor
// of the row. A list shared with another table is made anew, so that no reference to a row is
// taken on the calling thread; each row given to change may still be shared with that table, and
// the editor makes it its own at its first change (RowEditor::reserve copies it once at the size
// it grows to), so that the thread that fills a row allocates it. Calling thread only; an
// exception leaves a shared list as it was. copies: whether change copies the rows it is given
// that are shared (so that their texts are asked for early).
template <typename Change>
void changeRows(TableStorage::Rows &rows, Change change, bool copies = true)
{
    const int count = rows.size();
    if (count == 0)
        return;
    if (rows.isDetached()) {
        const TableStorage::Rows::iterator first = rows.begin();
        Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 r = begin; r < end; ++r) {
                if (copies)
                    prefetchRowsToCopy(rows, int(r), int(end));
                change(Editors::of(first[int(r)]));
            }
        });
        return;
    }
    const TableStorage::Rows &shared = rows;
    TableStorage::Rows own = emptyRows(count);
    const TableStorage::Rows::iterator first = own.begin();
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r) {
            // Each row taken writes its count, and a change that copies it every text's.
            if (copies)
                prefetchRows(shared, int(r));
            else
                prefetchRowList(shared, int(r));
            QStringList &row = first[int(r)];
            row = shared.at(int(r));
            change(Editors::of(row));
        }
    });
    rows = std::move(own);
}

// Makes the table's list of rows its own, so that threads may then write their own rows through
// rowRef (or editRow: a compact table's store is made writable here too). A list shared with another table (a copy of a table its item keeps) is made anew, each
// row still shared with that table until written, its reference taken on the cores. Calling
// thread only.
void makeOwn(Dataset &table);

// Drops the rows [from, to) of the list, the others keeping their order: a list of its own has
// them freed by ranges on the cores (each row's block and the texts only it held) before they
// leave it; a list shared with another table is made anew of the others, freeing nothing.
// Calling thread only.
void dropRows(TableStorage::Rows &rows, int from, int to);

} // namespace RowCopies
