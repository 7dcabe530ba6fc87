#pragma once

#include "data/CellView.h"
#include "data/TableTexts.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Results kept by the identity of a text's storage rather than by its characters. Tables share
// the storage of equal cell texts, so a row loop that looks a cell up here finds a repeated value
// by comparing one pointer: no hash of the characters, no comparison of them, and no read of the
// text at all. Texts that are equal without sharing storage are simply different keys (a caller
// keeps a content-keyed cache behind this one, or computes again).
//
// Every entry holds what its key names, so the storage it is keyed by can be neither freed and
// reused for other characters nor changed in place (a shared text is copied before it is written)
// while the entry lives: a QString's entry a reference to its text; a compact cell's referenced
// text its table's store (held once by the cache, and the layers under it with it; append-only,
// so its texts never move or change); a number or a short text held in its slot nothing, its key
// being the slot itself.
// Texts over storage the caller owns (QString::fromRawData, a store not made by make_shared) are
// not kept. Stops taking new texts at a bound; clear() gives the memory back. A cell is found by
// where its table holds its text (CellView::storageKey): for a cell held as a QString that is the
// text's own key, so a table's cell and a copy of its text find one entry.
template <typename T>
class TextIdentityCache
{
public:
    explicit TextIdentityCache(int maximumEntries = 1 << 20) : m_maximumEntries(size_t(maximumEntries)) {}

    const T *find(const QString &text) const { return findKey(identity(text)); }
    const T *find(CellView cell) const { return findKey(cell.storageKey()); }

    void insert(const QString &text, const T &value) { insertKeyed(identity(text), text, value); }
    // The entry keeps a copy of a QString cell's text (sharing it), or the cache the store of a
    // referenced one, which holds its storage.
    void insert(const CellView &cell, const T &value)
    {
        if (m_count >= m_maximumEntries)
            return;
        if (cell.slot() == CellView::heldElsewhere) {
            insertKeyed(cell.storageKey(), cell.toString(), value);
            return;
        }
        if (const TableTexts *texts = cell.texts()) {
            if (!holdStore(texts))
                return;
        }
        insertKeyed(cell.storageKey(), QString(), value);
    }

    void clear()
    {
        std::vector<Slot>().swap(m_slots);
        m_count = 0;
        m_stores.clear();
    }

    int size() const { return int(m_count); }

private:
    // A slot is used when it has a key: a text's never is null.
    struct Slot
    {
        const void *key = nullptr;
        QString text;
        T value{};
    };

    const T *findKey(const void *key) const
    {
        if (m_slots.empty())
            return nullptr;
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
            const Slot &candidate = m_slots[slot];
            if (!candidate.key)
                return nullptr;
            if (candidate.key == key)
                return &candidate.value;
        }
    }

    void insertKeyed(const void *key, const QString &text, const T &value)
    {
        if (m_count >= m_maximumEntries || isRawData(text))
            return;
        if (m_slots.empty())
            m_slots.resize(1024);
        else if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        size_t slot = slotOf(key, mask);
        while (m_slots[slot].key) {
            if (m_slots[slot].key == key) {
                m_slots[slot].value = value;
                return;
            }
            slot = (slot + 1) & mask;
        }
        m_slots[slot].key = key;
        m_slots[slot].text = text;
        m_slots[slot].value = value;
        ++m_count;
    }

    bool holdStore(const TableTexts *texts)
    {
        for (const std::shared_ptr<const TableTexts> &held : m_stores) {
            if (held.get() == texts)
                return true;
        }
        std::shared_ptr<const TableTexts> held = texts->weak_from_this().lock();
        if (!held)
            return false;
        m_stores.push_back(std::move(held));
        return true;
    }

    static const void *identity(const QString &text) { return const_cast<QString &>(text).data_ptr(); }

    static bool isRawData(const QString &text)
    {
        const QString::DataPtr d = const_cast<QString &>(text).data_ptr();
        return d->alloc == 0 && !d->ref.isStatic();
    }

    static size_t slotOf(const void *key, size_t mask)
    {
        const std::uint64_t h = (std::uint64_t(reinterpret_cast<std::uintptr_t>(key)) >> 3) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & mask;
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (Slot &entry : old) {
            if (!entry.key)
                continue;
            size_t slot = slotOf(entry.key, mask);
            while (m_slots[slot].key)
                slot = (slot + 1) & mask;
            m_slots[slot] = std::move(entry);
        }
    }

    std::vector<Slot> m_slots;
    // The stores the entries of referenced compact texts are keyed into.
    std::vector<std::shared_ptr<const TableTexts>> m_stores;
    size_t m_count = 0;
    size_t m_maximumEntries;
};
