#pragma once

#include "data/RowEditor.h"
#include "data/RowIndex.h"
#include "data/RowPrefetch.h"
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
    friend class RowPlaces;
    friend TableRow sharedRow(const Dataset &table, RowIndex row);
    friend TableRow takeTableRow(Dataset &table, RowIndex row);
    friend void appendTableRow(Dataset &table, TableRow row);

    explicit TableRow(QStringList cells) : m_cells(std::move(cells)) {}

    QStringList m_cells;
};

Q_DECLARE_TYPEINFO(TableRow, Q_MOVABLE_TYPE);

// The rows of a RowList reached by their places, for rows made, changed or taken apart on the
// cores in their places: each thread reads and writes the rows of its own range and no others.
// Taken on the calling thread (RowList::places), it stays valid while the list is neither
// appended to, taken whole nor destroyed. Cheap to copy; places(n) gives the places from row n on,
// numbered from 0 again (the rows one row of an input makes).
class RowPlaces
{
public:
    RowPlaces() = default;

    RowPlaces places(qint64 from) const { return RowPlaces(m_first + from); }
    RowView view(qint64 at) const { return RowView::of(m_first[at]); }
    // The row at `at` to fill (a row of no cells) or change in place.
    RowEditor edit(qint64 at) const { return RowEditor::of(m_first[at]); }
    // The row in its place, which held a row of no cells.
    void set(qint64 at, TableRow &&row) const { m_first[at].swap(row.m_cells); }
    // The table's row moved into the place, which held a row of no cells, the table left a row of
    // no cells in its own (as takeTableRow, with no handle in between; TableAccess.h).
    inline void set(qint64 at, Dataset &table, RowIndex row) const;
    // The row moved out, a row of no cells left in its place.
    TableRow take(qint64 at) const
    {
        TableRow taken;
        taken.m_cells.swap(m_first[at]);
        return taken;
    }
    // For a loop that reads the rows at, at + 1, ... up to end: asks early for the cells it reads
    // next (row at + 4's texts, row at + 8's list), those before end only, as the rows past a
    // thread's range are other threads' to change. It changes nothing and may be left out.
    void prefetch(qint64 at, qint64 end) const
    {
        if (at + 8 < end)
            prefetchList(m_first[at + 8]);
        if (at + 4 < end)
            prefetchTexts(m_first[at + 4]);
    }

private:
    friend class RowList;

    explicit RowPlaces(QList<QStringList>::iterator first) : m_first(first) {}

    QList<QStringList>::iterator m_first;
};

// The rows of a table being made, in order, before the table takes them whole
// (setRowList) or after it gave them up (takeRowList). Read through views as a
// table's rows are; the rules of TableRow hold for each row.
//
// A list says which table its cells come from: the table it was taken from (takeRowList), the
// input a kind makes its output of (madeFrom, ofEmptyRows(count, source): the top input of a kind
// of two), or none for a list of new texts only (RowList(), ofEmptyRows(count)). Where its texts
// are kept follows from it; today it is only recorded (source()).
class RowList
{
public:
    // A list of rows whose texts are all new (made by the code that fills it).
    RowList() = default;
    // A list of rows made of the cells of source's rows (shared, moved or copied) and new texts.
    static RowList madeFrom(const Dataset &source) { return RowList(QList<QStringList>(), &source); }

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
    // count rows of no cells at the end, each to be given its row by RowPlaces::set or filled
    // through RowPlaces::edit.
    void appendEmptyRows(int count)
    {
        for (int i = 0; i < count; ++i)
            m_rows.append(QStringList());
    }
    // The rows [from, to) leave the list, the others keeping their order: a list of its own has
    // them freed by ranges on the cores (RowCopies::dropRows). Calling thread only.
    void removeRows(int from, int to);
    TableRow at(int row) const { return TableRow(m_rows.at(row)); }
    RowView view(int row) const { return RowView::of(m_rows.at(row)); }

    // count rows of no cells, each to be given its row by set(): the list is its own, so threads
    // may set different rows at once (rows made on the cores in their places). Its slots are
    // taken at once and first touched on the cores (RowCopies.cpp). Of new texts only, or made of
    // source's cells as madeFrom.
    static RowList ofEmptyRows(int count);
    static RowList ofEmptyRows(int count, const Dataset &source);
    // The row in its place, which held a row of no cells.
    void set(int at, TableRow &&row) { m_rows[at].swap(row.m_cells); }
    // The places of the rows, the list made its own first (calling thread only).
    RowPlaces places() { return RowPlaces(m_rows.begin()); }

    // A reader's row (ReadTable::Row: texts in column order) and the row at `at` trade places,
    // for rows read that kinds change through editors (places().edit) before they are written,
    // and never become a table's.
    void swapRead(int at, QStringList &row) { m_rows[at].swap(row); }

    // The table the list's cells come from, null for a list of new texts only. Only its address
    // is kept: the table may be gone.
    const Dataset *source() const { return m_source; }

private:
    friend void setRowList(Dataset &table, RowList &&rows);
    friend RowList takeRowList(Dataset &table);

    RowList(QList<QStringList> rows, const Dataset *source) : m_rows(std::move(rows)), m_source(source) {}

    QList<QStringList> m_rows;
    const Dataset *m_source = nullptr;
};
