#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/Dataset.h"
#include "data/RowIndex.h"
#include "data/RowView.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The table's list of rows itself, for the files of src/data that make the row types and the access
// functions (TableAccess.h, TableRow.h, RowCopies, RowPrefetch.h, RowReads.h, ReadTable.h) and for
// Dataset's own files: a change of how a table holds its rows changes these files and no others.
// scripts/check-layers fails any file outside src/data that names it.
struct TableStorage
{
    using Rows = Dataset::Rows;

    static const QString &cell(const Dataset &table, RowIndex row, ColumnIndex column)
    {
        return table.cell(row, column);
    }
    static const QStringList &row(const Dataset &table, RowIndex row) { return table.row(row); }
    static QStringList &rowRef(Dataset &table, RowIndex row) { return table.rowRef(row); }
    static const Rows &rows(const Dataset &table) { return table.rows(); }
    // A cell and a row as read without copying: what Dataset's own loops that only read take, so
    // that a change of how rows are held changes these two and the few places that write.
    static CellView cellView(const Dataset &table, int row, int column)
    {
        return CellView::of(table.m_rows.at(row).at(column));
    }
    static RowView rowView(const Dataset &table, int row) { return RowView::of(table.m_rows.at(row)); }
    // Every row must hold the table's column count of texts; they are taken as they are (not
    // interned).
    static void setRows(Dataset &table, Rows &&rows) { table.setRows(std::move(rows)); }
};
