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
// whose store the target's holds is kept by its slot).
class RowBuilder
{
public:
    // A builder of a table's rows is made on the calling thread (its store is made writable
    // first), one of a list's rows on any.
    explicit RowBuilder(const Dataset &target, int room = 0)
        : m_columnCount(target.columnCount()), m_room(room)
    {
        startCompact(TableStorage::writableTexts(target));
    }
    RowBuilder(const RowList &target, int columnCount, int room = 0)
        : m_columnCount(columnCount), m_room(room)
    {
        startCompact(target.texts());
    }
    RowBuilder(const RowBuilder &) = delete;
    RowBuilder &operator=(const RowBuilder &) = delete;

    int columnCount() const { return m_columnCount; }
    // Cells appended to the row being made (those past the column count among them).
    int size() const { return m_appended; }

    void append(QString text)
    {
        if (m_appended < m_columnCount)
            m_encoded[m_appended] = CompactCells::encode(*m_texts, m_appended, QStringView(text));
        ++m_appended;
    }
    // The cell's slot where the target's store holds the cell's store, else its text stored.
    void append(CellView cell)
    {
        if (m_appended < m_columnCount)
            m_encoded[m_appended] = CompactCells::encode(*m_texts, m_appended, cell);
        ++m_appended;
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
        m_encoded[column.value()] = CompactCells::encode(*m_texts, column.value(), QStringView(text));
    }
    void set(ColumnIndex column, CellView cell)
    {
        Q_ASSERT(column.value() >= 0 && column.value() < m_columnCount);
        m_encoded[column.value()] = CompactCells::encode(*m_texts, column.value(), cell);
    }

    TableRow finish()
    {
        const int capacity = m_columnCount + m_room;
        if (capacity == 0)
            return TableRow(CompactRow(), m_texts);
        TableRow row(CompactRow::of(m_encoded, m_columnCount, capacity), m_texts);
        std::fill(m_encoded, m_encoded + m_columnCount, CompactSlot::Empty);
        m_appended = 0;
        return row;
    }

private:
    // The row being made is kept as slots, every cell empty until given, its texts in texts. A row
    // of up to inlineSlots cells is made in the builder itself, so that a builder made for one row
    // (a row fitted to a width) takes no allocation beside the row's block.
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

    int m_columnCount;
    int m_room;
    // The cells appended to the row being made, the store of its texts and its slots.
    int m_appended = 0;
    TableTexts *m_texts = nullptr;
    static constexpr int inlineSlots = 16;
    quint32 *m_encoded = nullptr;
    quint32 m_inline[inlineSlots];
    std::vector<quint32> m_wide;
};
