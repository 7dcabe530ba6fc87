#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/CompactCells.h"
#include "data/Dataset.h"
#include "data/RowView.h"
#include "data/TableRow.h"
#include "data/TableStorage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

// Makes the rows of a table of a given column count, one after the other. A row is taken at its
// full width when its first cell comes (one block, with room for cells beyond its columns): cells
// are appended in column order, or set by column in any order, each text placed in its slot; then
// finish() gives the row, cells past the column count left out and those never given empty, and
// the builder starts the next row. room: cells each row is made with room for beyond its columns,
// for a kind below that adds cells to the rows it takes (DataNode::rowRoom).
//
// A builder is made for where its rows go, which must outlive it: a table (appendTableRow), of
// the table's column count at the time, or a RowList (append, set, RowPlaces::set) with the
// column count given. The rows are compact rows whose texts go into the target's store (a cell
// whose store the target's holds is kept by its slot); only for a list of rows being read
// (RowList::ofReadRows) are they texts.
class RowBuilder
{
public:
    // A builder of a table's rows is made on the calling thread (its store is made writable
    // first), one of a list's rows on any.
    explicit RowBuilder(const Dataset &target, int room = 0)
        : m_table(&target), m_columnCount(target.columnCount()), m_room(room)
    {
        startCompact(TableStorage::writableTexts(target));
    }
    RowBuilder(const RowList &target, int columnCount, int room = 0)
        : m_list(&target), m_columnCount(columnCount), m_room(room)
    {
        if (Q_UNLIKELY(target.texts() != nullptr))
            startCompact(target.texts());
    }
    ~RowBuilder()
    {
        if (m_slots)
            fill();
    }
    RowBuilder(const RowBuilder &) = delete;
    RowBuilder &operator=(const RowBuilder &) = delete;

    int columnCount() const { return m_columnCount; }
    // The table or the list the rows go into (the other null).
    const Dataset *targetTable() const { return m_table; }
    const RowList *targetList() const { return m_list; }
    // Cells appended to the row being made (those past the column count among them).
    int size() const { return m_appended; }

    void append(QString text)
    {
        if (Q_UNLIKELY(m_texts != nullptr)) {
            if (m_appended < m_columnCount)
                m_encoded[m_appended] = CompactCells::encode(*m_texts, m_appended, QStringView(text));
            ++m_appended;
            return;
        }
        if (m_appended < m_columnCount)
            place(m_appended, std::move(text));
        ++m_appended;
    }
    // The cell's text, shared with its table's where that table holds it as text; in a compact
    // row, the cell's slot where the target's store holds the cell's store, else its text stored.
    void append(CellView cell)
    {
        if (Q_UNLIKELY(m_texts != nullptr)) {
            if (m_appended < m_columnCount)
                m_encoded[m_appended] = CompactCells::encode(*m_texts, m_appended, cell);
            ++m_appended;
            return;
        }
        append(cell.toString());
    }
    void appendEmpty() { append(QString()); }
    // Every cell of the row, in order.
    void append(RowView row)
    {
        for (CellView cell : row)
            append(cell);
    }

    // The cell of a column of the row being made, whatever was appended or set before; a cell
    // set twice keeps the last text.
    void set(ColumnIndex column, QString text)
    {
        Q_ASSERT(column.value() >= 0 && column.value() < m_columnCount);
        if (Q_UNLIKELY(m_texts != nullptr)) {
            m_encoded[column.value()] = CompactCells::encode(*m_texts, column.value(), QStringView(text));
            return;
        }
        if (!m_filled)
            fill();
        m_slots[column.value()] = std::move(text);
    }
    // The cell's text, shared with its table's where that table holds it as text.
    void set(ColumnIndex column, CellView cell)
    {
        if (Q_UNLIKELY(m_texts != nullptr)) {
            Q_ASSERT(column.value() >= 0 && column.value() < m_columnCount);
            m_encoded[column.value()] = CompactCells::encode(*m_texts, column.value(), cell);
            return;
        }
        set(column, cell.toString());
    }

    TableRow finish()
    {
        if (Q_UNLIKELY(m_texts != nullptr))
            return finishCompact();
        if (!m_slots) {
            if (m_columnCount + m_room == 0)
                return TableRow();
            start();
        }
        if (!m_filled)
            fill();
        TableRow row(std::move(m_cells));
        m_cells = QStringList();
        m_slots = nullptr;
        m_appended = 0;
        m_filled = false;
        return row;
    }

private:
    // The list's slots hold its texts in place: a row is taken at its width at once and its texts
    // made in the slots.
    static_assert(sizeof(QStringList) == sizeof(QListData) && !QTypeInfo<QString>::isLarge
                      && !QTypeInfo<QString>::isStatic,
                  "a row keeps each text in its slot");

    // Rows in the compact form, their texts in texts: the row being made is kept as slots, every
    // cell empty until given.
    // A row of up to inlineSlots cells is made in the builder itself, so that a builder made for
    // one row (a row fitted to a width) takes no allocation beside the row's block.
    void startCompact(TableTexts *texts)
    {
        m_texts = texts;
        const int count = std::max(m_columnCount, 0);
        if (count > inlineSlots) {
            m_wide.assign(size_t(count), CompactSlot::Empty);
            m_encoded = m_wide.data();
        } else {
            std::fill(m_inline, m_inline + count, CompactSlot::Empty);
            m_encoded = m_inline;
        }
    }
    TableRow finishCompact()
    {
        const int capacity = m_columnCount + m_room;
        if (capacity == 0)
            return TableRow(CompactRow(), m_texts);
        TableRow row(CompactRow::of(m_encoded, m_columnCount, capacity), m_texts);
        std::fill(m_encoded, m_encoded + m_columnCount, CompactSlot::Empty);
        m_appended = 0;
        return row;
    }

    // The row's block, its slots not made yet.
    void start()
    {
        m_cells.reserve(m_columnCount + m_room);
        if (m_columnCount > 0)
            m_slots = reinterpret_cast<QString *>(reinterpret_cast<QListData &>(m_cells).append(m_columnCount));
        else
            m_slots = reinterpret_cast<QString *>(reinterpret_cast<QListData &>(m_cells).d->array);
    }
    // Made in a slot not made yet, or replacing the cell once every slot is made.
    void place(int column, QString &&text)
    {
        if (!m_slots)
            start();
        if (m_filled)
            m_slots[column] = std::move(text);
        else
            new (m_slots + column) QString(std::move(text));
    }
    // Every slot not made yet made empty: those past the cells appended.
    void fill()
    {
        if (!m_slots)
            start();
        if (m_filled)
            return;
        for (int c = std::min(m_appended, m_columnCount); c < m_columnCount; ++c)
            new (m_slots + c) QString();
        m_filled = true;
    }

    const Dataset *m_table = nullptr;
    const RowList *m_list = nullptr;
    int m_columnCount;
    int m_room;
    // The row being made (no block before its first cell), its slots, the cells appended to it,
    // and whether every slot is made.
    QStringList m_cells;
    QString *m_slots = nullptr;
    int m_appended = 0;
    bool m_filled = false;
    // The compact form's store and the slots of the row being made (m_texts null for texts).
    TableTexts *m_texts = nullptr;
    static constexpr int inlineSlots = 16;
    quint32 *m_encoded = nullptr;
    quint32 m_inline[inlineSlots];
    std::vector<quint32> m_wide;
};
