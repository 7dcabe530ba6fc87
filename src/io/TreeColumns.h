#pragma once

#include "data/StringPool.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

// The column names that flattening a tree finds, in the order first met, with a hash index so
// that every value placed costs one lookup however many columns there are. The index holds only
// positions (open addressing, no node per name): a tree of a million keys costs a few bytes a
// name beside the names themselves.
class TreeColumns
{
public:
    int indexOf(const QString &name) const
    {
        if (m_slots.empty())
            return -1;
        return m_slots[slotOf(name, StringPool::hash(name))].position;
    }
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    // The column's position, appending it when absent.
    int add(const QString &name)
    {
        if ((size_t(m_names.size()) + 1) * 4 > m_slots.size() * 3)
            grow();
        const uint hash = StringPool::hash(name);
        Slot &slot = m_slots[slotOf(name, hash)];
        if (slot.position >= 0)
            return slot.position;
        slot.hash = hash;
        slot.position = m_names.size();
        m_names.append(name);
        return slot.position;
    }
    int size() const { return m_names.size(); }
    const QStringList &names() const { return m_names; }

private:
    struct Slot
    {
        uint hash = 0;
        int position = -1; // -1: free
    };

    // The slot of the name, or the free slot where it belongs.
    size_t slotOf(const QString &name, uint hash) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t slot = hash & mask;
        while (m_slots[slot].position >= 0) {
            const Slot &candidate = m_slots[slot];
            if (candidate.hash == hash && m_names.at(candidate.position) == name)
                return slot;
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.empty() ? 16 : m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &entry : old) {
            if (entry.position < 0)
                continue;
            size_t slot = entry.hash & mask;
            while (m_slots[slot].position >= 0)
                slot = (slot + 1) & mask;
            m_slots[slot] = entry;
        }
    }

    QStringList m_names;
    std::vector<Slot> m_slots;
};

using TreeRows = QVector<QStringList>;

// Grow a row with empty texts up to n values.
inline void padRow(QStringList &row, int n)
{
    // No reserve: rows grow one column at a time as columns are found, and reserving the exact
    // size each time would copy every row at every new column.
    while (row.size() < n)
        row.append(QString());
}

// Lets a node's name share the text of an equal name met before in the read. Past this many
// names the pool only shares the ones it holds: a record of a million distinct keys would pay a
// slot and a kept text for each, with nothing to share.
constexpr int pooledNamesLimit = 65536;
inline void shareName(StringPool &names, QString &name)
{
    if (name.isEmpty() || names.size() < pooledNamesLimit || names.contains(name))
        names.intern(name);
}
