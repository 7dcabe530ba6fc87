/*
 * Hands a tree reader's flattened result to a dataset: width and header, then rows.
 */
#include "io/TreeColumns.h"

#include "data/Dataset.h"
#include "data/ReadTable.h"

void fillTableFromTree(Dataset &table, TreeColumns &columns, TreeRows &rows, bool ignoreEmptyRows,
                       ReadTable::CompactRowsAsRead *asRead)
{
    // takeNames leaves columns empty, so the width below must come from names, not columns.size().
    const QStringList names = columns.takeNames();
    table.setColumnCount(names.size());
    if (!names.isEmpty())
        table.setHeader(names);
    if (asRead && asRead->size() > 0)
        asRead->takeInto(table);
    ReadTable::appendRows(table, rows, ignoreEmptyRows);
}
