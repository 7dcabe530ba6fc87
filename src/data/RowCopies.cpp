#include "data/RowCopies.h"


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
    if (table.rows().isDetached() || table.rows().isEmpty())
        return;
    // Detaching the list would take a reference on every row on this thread, each a miss of the
    // cache: changeRows makes the list anew on the cores, each row still shared until written.
    Dataset::Rows rows = table.rows();
    changeRows(rows, [](QStringList &) {}, false);
    table.setRows(std::move(rows));
}

} // namespace RowCopies
