#pragma once

#include "data/RowIndex.h"
#include "data/RowView.h"

#include <QList>
#include <QStringList>

#include <utility>

class Dataset;

// A row as a table holds it, to be kept, moved or shared between tables: copying one shares the
// row (no cell is copied) and a change made through either table's editor leaves the other's as it
// was. A row goes only into a table of the columns it was made for: one made by a RowBuilder for
// that table, or taken from the table, or from a table it was made from (a kind's input).
class TableRow
{
public:
    // A row of no cells.
    TableRow() = default;

    int size() const { return m_cells.size(); }

private:
    friend class RowBuilder;
    friend class RowList;
    friend TableRow sharedRow(const Dataset &table, RowIndex row);
    friend TableRow takeTableRow(Dataset &table, RowIndex row);
    friend void appendTableRow(Dataset &table, TableRow row);

    explicit TableRow(QStringList cells) : m_cells(std::move(cells)) {}

    QStringList m_cells;
};

Q_DECLARE_TYPEINFO(TableRow, Q_MOVABLE_TYPE);

// The rows of a table being made, in order, before the table takes them whole
// (setRowList) or after it gave them up (takeRowList). Read through views as a
// table's rows are; the rules of TableRow hold for each row.
class RowList
{
public:
    RowList() = default;

    int size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void reserve(int count) { m_rows.reserve(count); }
    // A row moved in is not counted again; a row copied in is shared.
    void append(TableRow &&row)
    {
        m_rows.append(QStringList());
        m_rows.last().swap(row.m_cells);
    }
    void append(const TableRow &row) { m_rows.append(row.m_cells); }
    // Every row of rows after these, in order (taken whole where this list is empty).
    void append(RowList &&rows)
    {
        if (m_rows.isEmpty())
            m_rows = std::move(rows.m_rows);
        else
            m_rows.append(rows.m_rows);
        rows.m_rows = QList<QStringList>();
    }
    TableRow at(int row) const { return TableRow(m_rows.at(row)); }
    RowView view(int row) const { return RowView::of(m_rows.at(row)); }

    // count rows of no cells, each to be given its row by set(): the list is its own, so threads
    // may set different rows at once (rows made on the cores in their places). Its slots are
    // taken at once and first touched on the cores (RowCopies.cpp).
    static RowList ofEmptyRows(int count);
    // The row in its place, which held a row of no cells.
    void set(int at, TableRow &&row) { m_rows[at].swap(row.m_cells); }

private:
    friend void setRowList(Dataset &table, RowList &&rows);
    friend RowList takeRowList(Dataset &table);

    explicit RowList(QList<QStringList> rows) : m_rows(std::move(rows)) {}

    QList<QStringList> m_rows;
};
