#pragma once

#include "data/Dataset.h"
#include "data/TableAccess.h"

#include <QList>
#include <QStringList>

// Every row of the table as a list of texts, to compare a table with the rows a test expects.
inline QList<QStringList> allRows(const Dataset &d)
{
    QList<QStringList> rows;
    for (int r = 0; r < d.rowCount(); ++r)
        rows.append(rowView(d, RowIndex(r)).toList());
    return rows;
}

// Every cell of one column, top to bottom, as texts.
inline QStringList columnTexts(const Dataset &d, int column)
{
    QStringList values;
    values.reserve(d.rowCount());
    for (int r = 0; r < d.rowCount(); ++r)
        values.append(cellView(d, RowIndex(r), ColumnIndex(column)).toString());
    return values;
}

// The indexes of every row of the table, first to last.
inline QList<RowIndex> everyRowIndex(const Dataset &d)
{
    QList<RowIndex> rows;
    rows.reserve(d.rowCount());
    for (int r = 0; r < d.rowCount(); ++r)
        rows.append(RowIndex(r));
    return rows;
}

// One row of the table as a list of texts (sharing them with the table).
inline QStringList rowTexts(const Dataset &d, RowIndex row)
{
    return rowView(d, row).toList();
}

// Where a cell's text is held, in either form of table: cells of one key hold one text rather than
// two equal ones (a list row's QString characters; a compact row's place in the store, or its slot).
inline const void *cellStorageKey(const Dataset &d, RowIndex row, ColumnIndex column)
{
    return cellView(d, row, column).storageKey();
}
