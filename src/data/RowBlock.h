#pragma once

#include <QAtomicInt>
#include <QtGlobal>

#include <cstddef>
#include <utility>

// One row of compact cells in one allocation: an 8-byte header (the count of the handles that
// share it, and its size) followed by its 4-byte slots (CompactSlot). Room past the cells, for
// cells a later kind appends, costs no header field: while the block has room, the first free
// slot holds the capacity, and the size's top bit says the block is full.
//
// CompactRow is the handle: a counted pointer, so that copying a row shares its block (O(1)),
// and a row changed through a handle whose block is shared is copied first (the copy made the
// handle's own), leaving the other handles' row as it was. A row of no cells and no room holds
// no block.
class CompactRow
{
public:
    CompactRow() = default;
    CompactRow(const CompactRow &other) : m_block(other.m_block)
    {
        if (m_block)
            m_block->ref.ref();
    }
    CompactRow(CompactRow &&other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    CompactRow &operator=(const CompactRow &other)
    {
        CompactRow copy(other);
        swap(copy);
        return *this;
    }
    CompactRow &operator=(CompactRow &&other) noexcept
    {
        CompactRow taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~CompactRow() { release(); }
    void swap(CompactRow &other) noexcept { std::swap(m_block, other.m_block); }

    // A row of the slots, with room for capacity cells in all (at least count).
    static CompactRow of(const quint32 *cells, int count, int capacity);
    // A row of count empty cells, with room for capacity.
    static CompactRow ofEmpty(int count, int capacity);

    int size() const { return m_block ? int(m_block->size & sizeMask) : 0; }
    int capacity() const;
    const quint32 *slotData() const { return m_block ? m_block->slotData() : nullptr; }
    quint32 at(int column) const { return m_block->slotData()[column]; }
    bool isShared() const { return m_block && m_block->ref.loadRelaxed() != 1; }
    // Whether both handles share one block.
    bool sharesWith(const CompactRow &other) const { return m_block == other.m_block; }

    // The changes, each making the block the handle's own first.
    void set(int column, quint32 slot) { writable()[column] = slot; }
    void append(quint32 slot);
    void insert(int column, quint32 slot);
    void remove(int column);
    // Cut, or filled with empty cells, to count cells.
    void resize(int count);
    // Room for capacity cells, in a block of the handle's own.
    void reserve(int capacity);
    quint32 *writable();

    // The bytes asked of the allocator for the block.
    size_t blockBytes() const { return m_block ? sizeof(Block) + size_t(capacity()) * 4 : 0; }
    // Identifies the block, for counting shared blocks once.
    const void *blockKey() const { return m_block; }

private:
    static constexpr quint32 fullBit = quint32(1) << 31;
    static constexpr quint32 sizeMask = fullBit - 1;

    struct Block
    {
        QAtomicInt ref;
        quint32 size; // with fullBit when size == capacity
        quint32 *slotData() { return reinterpret_cast<quint32 *>(this + 1); }
        const quint32 *slotData() const { return reinterpret_cast<const quint32 *>(this + 1); }
        int count() const { return int(size & sizeMask); }
        int capacity() const { return (size & fullBit) ? count() : int(slotData()[count()]); }
        // The size, and the room past it recorded.
        void setSize(int count, int capacity)
        {
            if (count == capacity) {
                size = quint32(count) | fullBit;
            } else {
                size = quint32(count);
                slotData()[count] = quint32(capacity);
            }
        }
    };
    static_assert(sizeof(Block) == 8, "a row's header is 8 bytes");

    static Block *allocate(int capacity);
    // A block of its own with room for capacity cells, its cells those of the current one.
    void detach(int capacity);
    void release()
    {
        if (m_block && !m_block->ref.deref())
            ::operator delete(m_block);
        m_block = nullptr;
    }

    Block *m_block = nullptr;
};

Q_DECLARE_TYPEINFO(CompactRow, Q_MOVABLE_TYPE);
