/*
 * Keeps a row of 32-bit slots in a heap block that rows can share, and copies the block before a
 * change when it is shared or too small. A row with no capacity has no block, so its pointer is
 * null. Most changes get their own block from detach, while insert builds its copy itself. Count
 * and capacity are stored together, so a change reads the room first and passes it back.
 */
#include "data/RowBlock.h"

#include "data/CompactSlot.h"

#include <algorithm>
#include <cstring>
#include <new>

// Takes header and cells in one allocation but constructs only the reference count, at 1 for the
// row that takes the block. The caller must still write the cells and call setSize.
CompactRow::Block *CompactRow::allocate(int capacity)
{
    Block *block = static_cast<Block *>(::operator new(sizeof(Block) + size_t(capacity) * 4));
    new (&block->ref) QAtomicInt(1);
    return block;
}

CompactRow CompactRow::of(const quint32 *cells, int count, int capacity)
{
    capacity = std::max(capacity, count);
    CompactRow row;
    if (capacity == 0)
        return row;
    row.m_block = allocate(capacity);
    if (count)
        std::memcpy(row.m_block->slotData(), cells, size_t(count) * 4);
    row.m_block->setSize(count, capacity);
    return row;
}

CompactRow CompactRow::ofEmpty(int count, int capacity)
{
    capacity = std::max(capacity, count);
    CompactRow row;
    if (capacity == 0)
        return row;
    row.m_block = allocate(capacity);
    std::fill(row.m_block->slotData(), row.m_block->slotData() + count, CompactSlot::Empty);
    row.m_block->setSize(count, capacity);
    return row;
}

int CompactRow::capacity() const
{
    return m_block ? m_block->capacity() : 0;
}

void CompactRow::detach(int capacity)
{
    const int count = size();
    // The copy is complete before the swap, so the old cells stay readable while they are copied.
    CompactRow own = of(slotData(), count, std::max(capacity, count));
    swap(own);
}

quint32 *CompactRow::writable()
{
    if (isShared())
        detach(capacity());
    return m_block ? m_block->slotData() : nullptr;
}

void CompactRow::reserve(int capacity)
{
    if (!m_block || isShared() || m_block->capacity() < capacity)
        detach(std::max(capacity, this->capacity()));
}

// A full row of 8 gets room for max(9, 8 + 4) = 12; a row without a block gets 1.
void CompactRow::append(quint32 slot)
{
    const int count = size();
    // A shared row is copied at the room it had (a kind that appends to every row reserves what
    // it needs first); a full one of its own grows by half, as cells are appended one at a time.
    if (isShared())
        detach(std::max(capacity(), count + 1));
    else if (!m_block || m_block->capacity() == count)
        detach(std::max(count + 1, count + count / 2));
    const int room = m_block->capacity();
    m_block->slotData()[count] = slot;
    m_block->setSize(count + 1, room);
}

void CompactRow::insert(int column, quint32 slot)
{
    const int count = size();
    if (!m_block || isShared() || m_block->capacity() == count) {
        // One copy, with the slot in its place.
        const int room = std::max(count + 1, capacity());
        Block *block = allocate(room);
        const quint32 *from = slotData();
        if (column)
            std::memcpy(block->slotData(), from, size_t(column) * 4);
        block->slotData()[column] = slot;
        if (count > column)
            std::memcpy(block->slotData() + column + 1, from + column, size_t(count - column) * 4);
        block->setSize(count + 1, room);
        // Only now, since from points into the old block.
        release();
        m_block = block;
        return;
    }
    const int room = m_block->capacity();
    quint32 *cells = m_block->slotData();
    std::memmove(cells + column + 1, cells + column, size_t(count - column) * 4);
    cells[column] = slot;
    m_block->setSize(count + 1, room);
}

// column must be below the count: count - column - 1 cells move down, none for the last one.
void CompactRow::remove(int column)
{
    const int count = size();
    const int room = capacity();
    quint32 *cells = writable();
    std::memmove(cells + column, cells + column + 1, size_t(count - column - 1) * 4);
    m_block->setSize(count - 1, room);
}

void CompactRow::resize(int count)
{
    const int before = size();
    if (count == before)
        return;
    if (count > capacity() || isShared())
        detach(std::max(count, capacity()));
    // A block exists here: the counts differ, so either the row held cells or detach has just made
    // room.
    const int room = m_block->capacity();
    if (count > before)
        std::fill(m_block->slotData() + before, m_block->slotData() + count, CompactSlot::Empty);
    m_block->setSize(count, room);
}
