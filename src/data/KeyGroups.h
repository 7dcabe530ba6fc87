#pragma once

#include "data/KeyHash.h"
#include "data/Parallel.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// Rows grouped by equal keys: for every row, the first row that has its key. The rows are taken
// block by block, so that the caller can report progress and stop between blocks, and each
// block is worked on by every core: the keys are hashed by ranges of rows, then every thread
// looks up the keys whose hashes fall into its own share of the table, in row order. A key
// therefore meets its earlier equals exactly as in one pass over the rows, whatever the number
// of threads.
//
// Key is QString or QStringList. keyOf(row, scratch) gives the row's key: a reference into the
// table where the key is a cell or a whole row, else a key built in scratch. It is called from
// several threads at once and again for the rows whose keys are compared, so it must not copy
// a text of the table: a copy touches the text's shared count, which every thread would fight
// over for the texts that repeat. Keys built in scratch are kept for the first row of a group.
template <typename Key>
class KeyGroups
{
public:
    // The arrays are left for the threads to fill: pages are first touched on every core, not
    // zeroed on the caller's.
    explicit KeyGroups(int rowCount)
        : m_firstRow(new int[size_t(std::max(rowCount, 0))]),
          m_shards(size_t(Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange)))
    {
    }

    // Groups rows [begin, end), which follow the rows added before.
    template <typename KeyOf>
    void addRows(int begin, int end, KeyOf keyOf)
    {
        const int count = end - begin;
        if (count <= 0)
            return;
        if (count > m_hashCapacity) {
            m_hashes.reset(new uint[size_t(count)]);
            m_hashCapacity = count;
        }
        const int parts = Parallel::rangeCount(count, Parallel::minimumRowsPerRange);
        m_builtKeys.resize(size_t(parts));
        Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 from, qint64 to, int part) {
            // The keys of the block before go in the thread that owns the range.
            BuiltKeys &built = m_builtKeys[size_t(part)];
            built.from = from;
            built.keys.clear();
            Key scratch;
            for (qint64 i = from; i < to; ++i) {
                const int row = begin + int(i);
                const Key &key = keyOf(row, scratch);
                m_hashes[size_t(i)] = KeyHash::of(key);
                if (&key == &scratch) {
                    // Only a range that builds keys keeps a slot for each of its rows.
                    if (built.keys.empty())
                        built.keys.resize(size_t(to - from));
                    built.keys[size_t(i - from)] = std::move(scratch);
                }
                m_firstRow[size_t(row)] = row;
            }
        });
        // The threads of the lookup read all of the block's hashes but write only the rows that
        // repeat an earlier key.
        const quint64 shardCount = m_shards.size();
        const Key none;
        Parallel::forRanges(qint64(shardCount), 1, [&](qint64 from, qint64 to, int) {
            Key scratch;
            for (qint64 s = from; s < to; ++s) {
                Shard &shard = m_shards[size_t(s)];
                int part = 0;
                for (int i = 0; i < count; ++i) {
                    const uint hash = m_hashes[size_t(i)];
                    if ((quint64(hash) * shardCount) >> 32 != quint64(s))
                        continue;
                    while (part + 1 < parts && m_builtKeys[size_t(part) + 1].from <= i)
                        ++part;
                    const BuiltKeys &rangeKeys = m_builtKeys[size_t(part)];
                    const Key &built = rangeKeys.keys.empty() ? none : rangeKeys.keys[size_t(i - rangeKeys.from)];
                    const int row = begin + i;
                    const bool isBuilt = !isEmptyKey(built);
                    const Key &key = isBuilt ? built : keyOf(row, scratch);
                    const int first = shard.findOrAdd(hash, key, isBuilt || &key == &scratch, row,
                                                      keyOf, scratch);
                    if (first != row)
                        m_firstRow[size_t(row)] = first;
                }
            }
        });
    }

    // The first row (so far) with the key of this row; the row itself when it starts a group.
    int firstRow(int row) const { return m_firstRow[size_t(row)]; }

private:
    static bool isEmptyKey(const Key &key) { return key.isEmpty(); }

    // One share of the table: open addressing over hashes, each slot naming a group.
    class Shard
    {
    public:
        template <typename KeyOf>
        int findOrAdd(uint hash, const Key &key, bool built, int row, KeyOf &keyOf, Key &scratch)
        {
            if (m_slots.empty())
                m_slots.assign(64, Slot());
            const size_t mask = m_slots.size() - 1;
            size_t slot = hash & mask;
            while (m_slots[slot].group >= 0) {
                const Slot &candidate = m_slots[slot];
                if (candidate.hash == hash && sameKey(candidate.group, key, keyOf, scratch))
                    return m_groupRows[size_t(candidate.group)];
                slot = (slot + 1) & mask;
            }
            m_slots[slot] = Slot{hash, int(m_groupRows.size())};
            m_groupRows.push_back(row);
            if (built) {
                m_keptKeyOf.resize(m_groupRows.size(), -1);
                m_keptKeyOf.back() = int(m_keptKeys.size());
                m_keptKeys.push_back(key);
            }
            if (m_groupRows.size() * 2 > m_slots.size())
                grow();
            return row;
        }

    private:
        struct Slot
        {
            uint hash = 0;
            int group = -1;
        };

        template <typename KeyOf>
        bool sameKey(int group, const Key &key, KeyOf &keyOf, Key &scratch)
        {
            if (size_t(group) < m_keptKeyOf.size() && m_keptKeyOf[size_t(group)] >= 0)
                return m_keptKeys[size_t(m_keptKeyOf[size_t(group)])] == key;
            // Not built, so keyOf gives a reference into the table and scratch stays untouched
            // (key itself may live in scratch).
            return keyOf(m_groupRows[size_t(group)], scratch) == key;
        }

        void grow()
        {
            std::vector<Slot> old(m_slots.size() * 2);
            old.swap(m_slots);
            const size_t mask = m_slots.size() - 1;
            for (const Slot &entry : old) {
                if (entry.group < 0)
                    continue;
                size_t slot = entry.hash & mask;
                while (m_slots[slot].group >= 0)
                    slot = (slot + 1) & mask;
                m_slots[slot] = entry;
            }
        }

        std::vector<Slot> m_slots;
        std::vector<int> m_groupRows;
        // Keys that were built: only for groups whose first row needed one.
        std::vector<int> m_keptKeyOf;
        std::vector<Key> m_keptKeys;
    };

    // The keys that had to be built in one range of the block being added: none, or one slot
    // for each of the range's rows, from its first.
    struct BuiltKeys
    {
        qint64 from = 0;
        std::vector<Key> keys;
    };

    std::unique_ptr<int[]> m_firstRow;
    std::vector<Shard> m_shards;
    // The hashes and the built keys of the block being added.
    std::unique_ptr<uint[]> m_hashes;
    int m_hashCapacity = 0;
    std::vector<BuiltKeys> m_builtKeys;
};
