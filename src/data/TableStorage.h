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

// The table's rows themselves, for the files of src/data that make the row types and the access
// functions (TableAccess.h, TableRow.h, RowCopies, RowPrefetch.h, RowReads.h, ReadTable.h) and for
// Dataset's own files: a change of how a table holds its rows changes these files and no others.
// scripts/check-layers fails any file outside src/data that names it.
struct TableStorage
{
    using CompactRows = QVector<CompactRow>;

    // The rows and the store of their texts (null only while the table holds no rows).
    static const CompactRows &compactRows(const Dataset &table) { return table.m_compact; }
    static CompactRows &compactRows(Dataset &table) { return table.m_compact; }
    static CompactRow &compactRowRef(Dataset &table, int row) { return table.m_compact[row]; }
    static const std::shared_ptr<TableTexts> &texts(const Dataset &table) { return table.m_texts; }
    // The store that texts added to the table go into (see Dataset::writableTexts).
    static TableTexts *writableTexts(const Dataset &table) { return table.writableTexts(); }

    // A cell and a row as read without copying: what Dataset's own loops that only read take.
    static CellView cellView(const Dataset &table, int row, int column)
    {
        return CellView(table.m_texts.get(), table.m_compact.at(row).at(column));
    }
    static RowView rowView(const Dataset &table, int row)
    {
        return compactView(table.m_compact.at(row), table.m_texts.get());
    }
    static RowView compactView(const CompactRow &row, const TableTexts *texts)
    {
        return RowView(row.slotData(), row.size(), texts);
    }
    // The rows given whole, their texts in texts (or a layer under it; null only for no rows);
    // each holds the table's column count of cells.
    static void setCompactRows(Dataset &table, CompactRows &&rows, std::shared_ptr<TableTexts> texts)
    {
        table.setCompactRows(std::move(rows), std::move(texts));
    }
};
