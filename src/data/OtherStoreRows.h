#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/CompactSlot.h"
#include "data/Dataset.h"
#include "data/RowIndex.h"
#include "data/RowView.h"
#include "data/TableRow.h"
#include "data/TableStorage.h"
#include "data/TableTexts.h"

#include <QtGlobal>

#include <vector>

// The rows of a source table as the rows of a target (a list or a table being made, or the places
// of a list) hold them, for a kind that copies the cells of a table other than the one its output
// is made of (the second input of a kind of two). A compact target keeps a cell of its own store,
// or of a layer under it, by its slot; a compact source of another store has its texts stored
// anew. Here each text of the source's store is stored once in the target's and its id kept, so
// that the copies of a text that repeats, in a row or in many, cost a lookup of its id: the rows
// come out as slots of the target's store, which the target's editors and builders then take as
// they are. A cell held in its slot (a short text, a number) is copied as it is, and so is a
// reference to a text of a layer of the source's store that the target's holds (the two stores
// made from one table).
//
// The texts are appended to a run of the object's own in the target's store, never looked up
// there: the source's ids already tell its texts apart (a text the source stored twice is stored
// twice), and the target's index knows none of them (it knows its own store's texts alone).
//
// Where nothing is to be mapped (a target of texts, a source of texts, or a source whose store
// the target's holds) the rows are the source's own views, unchanged.
//
// One to a thread: the ids found and the run are the object's own, and the target's store takes
// runs from several threads at once. The target's store must take texts (not be sealed) until the
// object goes. A view given by row() or cell() is valid until the next call of either and while
// the source and the target live.
class OtherStoreRows
{
public:
    // Rows to go into the list (RowList::append, RowBuilder of the list, RowPlaces of it).
    OtherStoreRows(const RowList &target, const Dataset &source);
    OtherStoreRows(const RowPlaces &target, const Dataset &source);
    // Rows to go into the table, whose store is made writable here (calling thread only).
    OtherStoreRows(const Dataset &target, const Dataset &source);
    ~OtherStoreRows();
    OtherStoreRows(const OtherStoreRows &) = delete;
    OtherStoreRows &operator=(const OtherStoreRows &) = delete;

    // Whether the source's texts are mapped to the target's store (else row() is the source's own
    // view).
    bool maps() const { return m_target != nullptr; }

    // The source's row, its cells as the target holds them.
    RowView row(int r)
    {
        if (Q_LIKELY(!m_target))
            return TableStorage::rowView(*m_source, r);
        return mappedRow(r);
    }
    // The source's cell, as the target holds it.
    CellView cell(int r, int column)
    {
        if (Q_LIKELY(!m_target))
            return TableStorage::cellView(*m_source, r, column);
        const quint32 slot = TableStorage::compactRows(*m_source).at(r).at(column);
        return CellView(m_target, slotOf(slot));
    }
    // The source's row as a row of the target, to be kept whole (RowList::append, set): shared
    // where nothing is mapped, else made of the mapped slots.
    TableRow sharedRow(int r);

private:
    void start(TableTexts *target);
    RowView mappedRow(int r);

    quint32 slotOf(quint32 slot)
    {
        if (!CompactSlot::isReference(slot) || CompactSlot::id(slot) < m_heldBelow)
            return slot;
        const quint32 id = CompactSlot::id(slot);
        if (m_capacity) {
            quint32 at = hashOf(id) & (m_capacity - 1);
            for (;;) {
                const quint64 entry = m_entries[at];
                if (entry == 0)
                    break;
                if (quint32(entry >> 32) == id + 1)
                    return quint32(entry);
                at = (at + 1) & (m_capacity - 1);
            }
        }
        return stored(id);
    }
    // The text of the source's id stored in the target's store, its slot kept for the next.
    quint32 stored(quint32 id);
    static quint32 hashOf(quint32 id) { return quint32((quint64(id) * 0x9E3779B97F4A7C15ull) >> 32); }

    const Dataset *m_source;
    const TableTexts *m_sourceTexts = nullptr;
    // The target's store where the source's texts are mapped, else null.
    TableTexts *m_target = nullptr;
    // Ids of the source's store below this are held by the target's store as they are.
    quint32 m_heldBelow = 0;
    // The slots of the row mapped last.
    std::vector<quint32> m_row;
    // Where the texts go in the target's store.
    TableTexts::Run m_run;
    // The ids found: (source id + 1) << 32 | target slot, 0 for a free entry; open addressing.
    std::vector<quint64> m_entries;
    quint32 m_capacity = 0;
    quint32 m_used = 0;
};
