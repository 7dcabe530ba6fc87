#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/Dataset.h"
#include "data/RowIndex.h"
#include "data/RowView.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

#include <utility>

// The table's list of rows itself, for the files of src/data that make the row types and the access
// functions (TableAccess.h, TableRow.h, RowCopies, RowPrefetch.h, RowReads.h, ReadTable.h) and for
// Dataset's own files: a change of how a table holds its rows changes these files and no others.
// scripts/check-layers fails any file outside src/data that names it.
struct TableStorage
{
    using Rows = Dataset::Rows;
    using CompactRows = QVector<CompactRow>;

    static bool isCompact(const Dataset &table) { return table.m_texts != nullptr; }

    // The list form's cells and rows (a compact table reads through views).
    static const QString &cell(const Dataset &table, RowIndex row, ColumnIndex column)
    {
        return table.cell(row, column);
    }
    static const QStringList &row(const Dataset &table, RowIndex row) { return table.row(row); }
    static QStringList &rowRef(Dataset &table, RowIndex row) { return table.rowRef(row); }
    static const Rows &rows(const Dataset &table) { return table.rows(); }

    // The compact form's rows and the store of their texts.
    static const CompactRows &compactRows(const Dataset &table) { return table.m_compact; }
    static CompactRows &compactRows(Dataset &table) { return table.m_compact; }
    static CompactRow &compactRowRef(Dataset &table, int row) { return table.m_compact[row]; }
    static const std::shared_ptr<TableTexts> &texts(const Dataset &table) { return table.m_texts; }
    // The store that texts added to the table go into (see Dataset::writableTexts).
    static TableTexts *writableTexts(const Dataset &table) { return table.writableTexts(); }

    // A cell and a row as read without copying: what Dataset's own loops that only read take, so
    // that a change of how rows are held changes these two and the few places that write.
    static CellView cellView(const Dataset &table, int row, int column)
    {
        if (Q_UNLIKELY(table.m_texts != nullptr))
            return CellView(table.m_texts.get(), table.m_compact.at(row).at(column));
        return CellView::of(table.m_rows.at(row).at(column));
    }
    static RowView rowView(const Dataset &table, int row)
    {
        if (Q_UNLIKELY(table.m_texts != nullptr))
            return compactView(table.m_compact.at(row), table.m_texts.get());
        return RowView::of(table.m_rows.at(row));
    }
    static RowView compactView(const CompactRow &row, const TableTexts *texts)
    {
        return RowView(row.slotData(), row.size(), texts);
    }
    // Every row must hold the table's column count of texts; they are taken as they are (not
    // interned). The table takes the list form.
    static void setRows(Dataset &table, Rows &&rows) { table.setRows(std::move(rows)); }
    // The same in the compact form, the rows' texts in texts (or a layer under it).
    static void setCompactRows(Dataset &table, CompactRows &&rows, std::shared_ptr<TableTexts> texts)
    {
        table.setCompactRows(std::move(rows), std::move(texts));
    }
};
