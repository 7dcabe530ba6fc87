#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

// An index of numbered items by their hashes: open addressing over slots of a hash and an item
// number, at most half full unless told otherwise, so that a table of mostly distinct items costs
// no allocation per item. The caller keeps the items and says when two are equal.
class HashSlots
{
public:
    // fullPercent: how full the slots may get before they double. Fuller slots cost more probes
    // and less memory, for an index of very many items that is looked up seldom.
    explicit HashSlots(int fullPercent = 50) : m_fullPercent(size_t(fullPercent)) {}

    // The number of the item with this hash that equal(number) accepts; if there is none, next is
    // filed under the hash and -1 returned.
    template <typename Equal>
    int findOrInsert(uint hash, int next, Equal equal)
    {
        if (m_slots.empty())
            m_slots.assign(MinimumSlots, Slot());
        size_t mask = m_slots.size() - 1;
        size_t at = hash & mask;
        for (; m_slots[at].item >= 0; at = (at + 1) & mask) {
            const Slot &candidate = m_slots[at];
            if (candidate.hash == hash && equal(candidate.item))
                return candidate.item;
        }
        m_slots[at] = Slot{hash, next};
        if (100 * ++m_count > m_fullPercent * m_slots.size())
            grow();
        return -1;
    }

    // The number of the item with this hash that equal(number) accepts, or -1.
    template <typename Equal>
    int find(uint hash, Equal equal) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask; m_slots[at].item >= 0; at = (at + 1) & mask) {
            const Slot &candidate = m_slots[at];
            if (candidate.hash == hash && equal(candidate.item))
                return candidate.item;
        }
        return -1;
    }

    // Room for this many items without growing, made by the caller's thread: one that fills the
    // index on another thread then allocates nothing there.
    void reserve(size_t items)
    {
        size_t wanted = std::max(m_slots.size(), MinimumSlots);
        while (100 * items > m_fullPercent * wanted)
            wanted *= 2;
        if (wanted == m_slots.size())
            return;
        if (m_count == 0) {
            m_slots.assign(wanted, Slot());
            return;
        }
        while (m_slots.size() < wanted)
            grow();
    }

private:
    static constexpr size_t MinimumSlots = 64;

    struct Slot
    {
        uint hash = 0;
        int item = -1;
    };

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.item < 0)
                continue;
            size_t at = slot.hash & mask;
            while (m_slots[at].item >= 0)
                at = (at + 1) & mask;
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    size_t m_fullPercent;
};
