#pragma once

#include "data/CompactCells.h"
#include "data/RowBlock.h"
#include "data/RowEditor.h"
#include "data/RowIndex.h"
#include "data/RowPrefetch.h"
#include "data/RowView.h"

#include <QList>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class Dataset;
class TableRow;

namespace RowForms {
// The row in the compact form of a table whose texts are in store: shared where the store holds
// the row's, else encoded anew.
CompactRow compactOf(const TableRow &row, TableTexts &store);
} // namespace RowForms

// A row as a table holds it, to be kept, moved or shared between tables: copying one shares the
// row (no cell is copied) and a change made through either table's editor leaves the other's as it
// was. A row goes only into a table of the columns it was made for: one made by a RowBuilder for
// that table, or taken from the table, or from a table it was made from (a kind's input).
//
// A row is held as the table or list it came from holds it: a compact row and the store it was
// encoded in (which must live while the row is read or moved into a table of an unrelated store,
// where it is encoded anew).
class TableRow
{
public:
    // A row of no cells.
    TableRow() = default;

    int size() const { return m_compact.size(); }
    RowView view() const { return RowView(m_compact.slotData(), m_compact.size(), m_texts); }

private:
    friend class RowBuilder;
    friend class RowList;
    friend class RowPlaces;
    friend class OtherStoreRows;
    friend TableRow sharedRow(const Dataset &table, RowIndex row);
    friend TableRow takeTableRow(Dataset &table, RowIndex row);
    friend void appendTableRow(Dataset &table, TableRow row);
    friend CompactRow RowForms::compactOf(const TableRow &row, TableTexts &store);

    TableRow(CompactRow row, const TableTexts *texts) : m_compact(std::move(row)), m_texts(texts) {}

    CompactRow m_compact;
    const TableTexts *m_texts = nullptr;
};

Q_DECLARE_TYPEINFO(TableRow, Q_MOVABLE_TYPE);

namespace RowForms {
inline CompactRow compactOf(const TableRow &row, TableTexts &store)
{
    if (row.m_texts && store.holds(row.m_texts))
        return row.m_compact;
    const RowView view = row.view();
    const int size = view.size();
    std::vector<quint32> encoded;
    encoded.reserve(size_t(size));
    int column = 0;
    for (const CellView cell : view)
        encoded.push_back(CompactCells::encode(store, column++, cell));
    return CompactRow::of(encoded.data(), size, size);
}
} // namespace RowForms

// The rows of a RowList reached by their places, for rows made, changed or taken apart on the
// cores in their places: each thread reads and writes the rows of its own range and no others.
// Taken on the calling thread (RowList::places), it stays valid while the list is neither
// appended to, taken whole nor destroyed. Cheap to copy; places(n) gives the places from row n on,
// numbered from 0 again (the rows one row of an input makes).
class RowPlaces
{
public:
    RowPlaces() = default;

    RowPlaces places(qint64 from) const { return RowPlaces(m_compact + from, m_texts); }
    RowView view(qint64 at) const { return RowView(m_compact[at].slotData(), m_compact[at].size(), m_texts); }
    // The row at `at` to fill (a row of no cells) or change in place.
    RowEditor edit(qint64 at) const { return RowEditor::of(m_compact[at], *m_texts); }
    // The row in its place, which held a row of no cells.
    void set(qint64 at, TableRow &&row) const { m_compact[at] = RowForms::compactOf(row, *m_texts); }
    // The table's row moved into the place, which held a row of no cells, the table left a row of
    // no cells in its own (as takeTableRow, with no handle in between; TableAccess.h).
    inline void set(qint64 at, Dataset &table, RowIndex row) const;
    // The row moved out, a row of no cells left in its place.
    TableRow take(qint64 at) const { return TableRow(std::exchange(m_compact[at], CompactRow()), m_texts); }
    // For a loop that reads the rows at, at + 1, ... up to end: asks early for the cells it reads
    // next (row at + 4's), those before end only, as the rows past a thread's range are other
    // threads' to change. It changes nothing and may be left out.
    void prefetch(qint64 at, qint64 end) const
    {
        if (at + 4 < end)
            prefetchRowBlock(m_compact[at + 4]);
    }

private:
    friend class RowList;
    friend class OtherStoreRows;

    RowPlaces(CompactRow *first, TableTexts *texts) : m_compact(first), m_texts(texts) {}

    // The list's rows and the store their texts go into.
    CompactRow *m_compact = nullptr;
    TableTexts *m_texts = nullptr;
};

// The rows of a table being made, in order, before the table takes them whole
// (setRowList) or after it gave them up (takeRowList). Read through views as a
// table's rows are; the rules of TableRow hold for each row.
//
// A list says which table its cells come from: the table it was taken from (takeRowList), the
// input a kind makes its output of (madeFrom, ofEmptyRows(count, source): the top input of a kind
// of two), or none for a list of new texts only (RowList(), ofEmptyRows(count)). A list made of a
// table's cells holds its texts in a child of the table's store (which is sealed): the table's
// cells are kept by their slots and the list's new texts never go into the table's store. A list
// of new texts has a store of its own, and a list of rows read the store they were read into
// (ofRead).
class RowList
{
public:
    // A list of rows whose texts are all new (made by the code that fills it), in a store of its own.
    RowList();
    // A list of rows made of the cells of source's rows (shared, moved or copied) and new texts.
    static RowList madeFrom(const Dataset &source);

    int size() const { return m_compact.size(); }
    bool isEmpty() const { return size() == 0; }
    int capacity() const { return m_compact.capacity(); }
    void reserve(int count) { m_compact.reserve(count); }
    // A row moved in is not counted again; a row copied in is shared.
    void append(TableRow &&row) { m_compact.append(RowForms::compactOf(row, *m_texts)); }
    void append(const TableRow &row) { append(TableRow(row)); }
    // Every row of rows after these, in order (taken whole where this list is empty).
    void append(RowList &&rows);
    // count rows of no cells at the end, each to be given its row by RowPlaces::set or filled
    // through RowPlaces::edit.
    void appendEmptyRows(int count) { m_compact.resize(m_compact.size() + std::max(count, 0)); }
    // The rows [from, to) leave the list, the others keeping their order. Calling thread only.
    void removeRows(int from, int to);
    TableRow at(int row) const { return TableRow(m_compact.at(row), m_texts.get()); }
    RowView view(int row) const
    {
        return RowView(m_compact.at(row).slotData(), m_compact.at(row).size(), m_texts.get());
    }

    // count rows of no cells, each to be given its row by set(): the list is its own, so threads
    // may set different rows at once (rows made on the cores in their places). Its cells are
    // taken at once and first touched on the cores (RowCopies.cpp). Of new texts only, or made of
    // source's cells as madeFrom.
    static RowList ofEmptyRows(int count);
    static RowList ofEmptyRows(int count, const Dataset &source);
    // The compact rows a reader made, their texts in texts (the read's store, or a part's of its
    // own), taken without a copy: for rows read that kinds change through editors (places().edit)
    // and that are written or grouped without becoming a table's. takeRead gives them back.
    static RowList ofRead(QVector<CompactRow> rows, std::shared_ptr<TableTexts> texts)
    {
        return RowList(std::move(rows), std::move(texts), nullptr);
    }
    QVector<CompactRow> takeRead() { return std::exchange(m_compact, QVector<CompactRow>()); }
    // The row in its place, which held a row of no cells.
    void set(int at, TableRow &&row) { m_compact[at] = RowForms::compactOf(row, *m_texts); }
    // The places of the rows, the list made its own first (calling thread only).
    RowPlaces places() { return RowPlaces(m_compact.data(), m_texts.get()); }

    // The table the list's cells come from, null for a list of new texts only. Only its address
    // is kept: the table may be gone.
    const Dataset *source() const { return m_source; }
    // The store the list's texts go into.
    TableTexts *texts() const { return m_texts.get(); }

private:
    friend void setRowList(Dataset &table, RowList &&rows);
    friend RowList takeRowList(Dataset &table);

    RowList(QVector<CompactRow> rows, std::shared_ptr<TableTexts> texts, const Dataset *source)
        : m_compact(std::move(rows)), m_texts(std::move(texts)), m_source(source)
    {
    }

    QVector<CompactRow> m_compact;
    std::shared_ptr<TableTexts> m_texts;
    const Dataset *m_source = nullptr;
};
