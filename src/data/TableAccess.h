#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/Dataset.h"
#include "data/RowEditor.h"
#include "data/RowIndex.h"
#include "data/RowView.h"
#include "data/TableRow.h"
#include "data/TableStorage.h"

#include <QString>

#include <utility>

// How code reads, changes, makes and passes on the rows of a table without knowing how the table
// holds them (see README.md). Row and column arguments must lie inside the table. A view or an
// editor stays valid while the table's rows are neither added, removed nor moved.

// The cell's text to keep.
inline QString cellCopy(const Dataset &table, RowIndex row, ColumnIndex column)
{
    return TableStorage::cellView(table, row.value(), column.value()).toString();
}

inline CellView cellView(const Dataset &table, RowIndex row, ColumnIndex column)
{
    return TableStorage::cellView(table, row.value(), column.value());
}

inline RowView rowView(const Dataset &table, RowIndex row)
{
    return TableStorage::rowView(table, row.value());
}

// Texts written through the editor are interned through their column in the table's store.
inline RowEditor editRow(Dataset &table, RowIndex row)
{
    TableTexts &texts = *TableStorage::writableTexts(table);
    return RowEditor::of(TableStorage::compactRowRef(table, row.value()), texts);
}

// The row as a handle that shares it (no cell copied).
inline TableRow sharedRow(const Dataset &table, RowIndex row)
{
    return TableRow(TableStorage::compactRows(table).at(row.value()), TableStorage::texts(table).get());
}

// The row moved out of the table, which keeps a row of no cells in its place: for a table taken
// over whose rows become another's.
inline TableRow takeTableRow(Dataset &table, RowIndex row)
{
    CompactRow taken = std::exchange(TableStorage::compactRowRef(table, row.value()), CompactRow());
    return TableRow(std::move(taken), TableStorage::texts(table).get());
}

inline void RowPlaces::set(qint64 at, Dataset &table, RowIndex row) const
{
    set(at, takeTableRow(table, row));
}

// Whether the table's list of rows is shared with another table's (a copy an item keeps as it
// was): code that changes every row on the cores then makes a list of its own beside it, rather
// than having the list copied on the calling thread at the first change.
inline bool rowsShared(const Dataset &table)
{
    return !TableStorage::compactRows(table).isDetached();
}

// Whether the two tables hold the same rows, one a copy of the other that neither has changed
// since (a cheap test of whether work done on one still holds for the other).
inline bool sharesRows(const Dataset &a, const Dataset &b)
{
    return TableStorage::compactRows(a).isSharedWith(TableStorage::compactRows(b))
           && TableStorage::texts(a) == TableStorage::texts(b);
}

// Takes the row as it is (not interned); it must hold the table's column count of cells, as a
// RowBuilder of that count makes them. A row of a store the table's does not hold is encoded anew.
inline void appendTableRow(Dataset &table, TableRow row)
{
    TableTexts &texts = *TableStorage::writableTexts(table);
    TableStorage::compactRows(table).append(RowForms::compactOf(row, texts));
}

// Takes the rows whole; each must hold the table's column count of cells.
inline void setRowList(Dataset &table, RowList &&rows)
{
    TableStorage::setCompactRows(table, std::move(rows.m_compact), std::move(rows.m_texts));
    rows.m_compact = QVector<CompactRow>();
}

// The rows leave the table (its columns, header and ids stay) with its store: the table is left
// of no rows and no store, so that no list made of it later seals the store the rows now write to.
inline RowList takeRowList(Dataset &table)
{
    TableStorage::writableTexts(table);
    TableStorage::CompactRows rows = std::move(TableStorage::compactRows(table));
    std::shared_ptr<TableTexts> texts = TableStorage::texts(table);
    TableStorage::setCompactRows(table, TableStorage::CompactRows(), nullptr);
    return RowList(std::move(rows), std::move(texts), &table);
}
