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

} // namespace RowCopies
