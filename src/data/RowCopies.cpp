#include "data/RowCopies.h"

#include "data/Parallel.h"

namespace RowCopies {

Dataset::Rows emptyRows(int count)
{
    Dataset::Rows rows;
    rows.reserve(count);
    for (int r = 0; r < count; ++r)
        rows.append(QStringList());
    return rows;
}

void makeOwn(Dataset &table)
{
    const Dataset::Rows &shared = table.rows();
    if (shared.isDetached() || shared.isEmpty())
        return;
    // Detaching the list would take a reference on every row on this thread, each a miss of the
    // cache.
    const int count = shared.size();
    Dataset::Rows own = emptyRows(count);
    const Dataset::Rows::iterator first = own.begin();
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r)
            first[int(r)] = shared.at(int(r));
    });
    table.setRows(std::move(own));
}

} // namespace RowCopies
