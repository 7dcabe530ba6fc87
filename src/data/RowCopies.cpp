#include "data/RowCopies.h"
#include "data/TableRow.h"
#include "data/TableStorage.h"

#include <new>

namespace RowCopies {

TableStorage::Rows emptyRows(int count)
{
    // A row is one pointer that the list keeps in its own slot, and an empty row points at the
    // shared empty list: the slots are taken at once and written by ranges on the cores, so that
    // the list's pages are first touched on every core rather than by a million appends here.
    static_assert(sizeof(TableStorage::Rows) == sizeof(QListData) && sizeof(QStringList) == sizeof(void *)
                      && !QTypeInfo<QStringList>::isLarge && !QTypeInfo<QStringList>::isStatic,
                  "a list of rows keeps each row in its slot");
    TableStorage::Rows rows;
    if (count <= 0)
        return rows;
    rows.reserve(count);
    void **places = reinterpret_cast<QListData &>(rows).append(count);
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [places](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r)
            new (places + r) QStringList();
    });
    return rows;
}

void makeOwn(Dataset &table)
{
    if (TableStorage::rows(table).isDetached() || TableStorage::rows(table).isEmpty())
        return;
    // Detaching the list would take a reference on every row on this thread, each a miss of the
    // cache: changeRows makes the list anew on the cores, each row still shared until written.
    TableStorage::Rows rows = TableStorage::rows(table);
    changeRows(rows, [](RowEditor) {}, false);
    TableStorage::setRows(table, std::move(rows));
}

void dropRows(TableStorage::Rows &rows, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, rows.size());
    if (from >= to)
        return;
    if (!rows.isDetached()) {
        TableStorage::Rows others = rows.mid(0, from);
        others.append(rows.mid(to));
        rows = std::move(others);
        return;
    }
    const TableStorage::Rows::iterator first = rows.begin() + from;
    Parallel::forRanges(to - from, Parallel::minimumRowsPerRange, [&first](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r)
            QStringList().swap(first[int(r)]);
    });
    rows.erase(first, first + (to - from));
}

} // namespace RowCopies

RowList RowList::ofEmptyRows(int count)
{
    return RowList(RowCopies::emptyRows(count), nullptr);
}

RowList RowList::ofEmptyRows(int count, const Dataset &source)
{
    return RowList(RowCopies::emptyRows(count), &source);
}

void RowList::removeRows(int from, int to)
{
    RowCopies::dropRows(m_rows, from, to);
}
