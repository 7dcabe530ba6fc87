#pragma once

#include "data/DistinctTexts.h"
#include "data/HashSlots.h"
#include "data/KeyHash.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/StaticTexts.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Rows grouped by equal keys: for every row, the first row that has its key. The rows are taken
// block by block, so that the caller can report progress and stop between blocks, and each
// block is worked on by every core: the keys are hashed by ranges of rows, then every thread
// looks up the keys whose hashes fall into its own share of the table, in row order. A key
// therefore meets its earlier equals exactly as in one pass over the rows, whatever the number
// of threads.
//
// Key is CellView (of a cell held either way), QString, QStringList, RowView, RowCells or
// NumberedKey (given by value). keyOf(row, scratch) gives the row's key: a cell's view (given by
// value), a number, a reference into the table where the key is a whole row, else a key built in
// scratch (for RowCells, which only points into the table, always). It is called once per row, and
// for a list key, a whole row, or a key of a cell or cells whose storages differ, again for the row
// and its group's first row when a hash matches, from several threads at once, so it must not copy
// a text of the table: a copy touches the text's shared count, which every thread would fight over
// for the texts that repeat. Keys built in scratch are kept for the first row of a group. A text
// key given by reference must stay where it is until the groups are gone.
//
// Between the hashing and the lookup each row's key is remembered as a view: a text by its
// characters, a list by its address, a cell or cells by the keys of where their texts are held
// (CellView::storageKey) alone, a whole row not at all (it is read again). A block of a large table no longer
// fits in the caches by the time it is looked up, and going through the row again would cost a miss per row.
// Cells are compared through their views only, whatever the table holds them as: by their storage
// keys first (one key, one text), by their characters where the keys differ.
namespace KeyGroupsDetail {
// A cell of the table (a CellView, held as a QString or compactly), remembered by the key of where
// its text is held alone (CellView::storageKey): one key, one text, so a repeat of a shared text is
// told without reading either cell. Where the keys differ, both cells are read again from their rows
// and their characters compared, so keyOf must give a cell of the table that stays valid while the
// table is unchanged. A row's key then takes 8 bytes between the hashing and the lookup, and a
// group 16, whatever the cell's view takes.
template <typename Cell>
struct CellKeyView
{
    using Type = const void *;
    static constexpr bool lasting = false;
    static Type of(const Cell &key) { return key.storageKey(); }
    static uint hash(const Cell &key) { return KeyHash::of(key.chars()); }
    // A group's first row and where its text is held.
    struct Group
    {
        const void *storage;
        int row;
    };
    static Group group(Type key, int row) { return Group{key, row}; }
};
// How a key is viewed: a key of any type not named below is a cell.
template <typename Key>
struct View : CellKeyView<Key>
{
};
// lasting: a view stays valid as long as the groups, so a group can keep its key's view rather
// than reading its first row again for every matching hash (row list, row, text: a miss each).
// A text's characters do not move while the table or a kept copy shares them; a list's address
// does when the kept lists grow.
template <>
struct View<QString>
{
    using Type = QStringView;
    static constexpr bool lasting = true;
    static Type of(const QString &key) { return QStringView(key); }
    static uint hash(const QString &key) { return KeyHash::of(key); }
    // The reader shares equal texts, so texts in the same storage need no comparing.
    static bool equal(Type a, Type b)
    {
        return (a.data() == b.data() && a.size() == b.size()) || a == b;
    }
    // A group's first row and where its key's characters are: 16 bytes, as a view and a row would
    // take 24.
    struct Group
    {
        const QChar *data;
        int size;
        int row;
    };
    static Group group(Type key, int row) { return Group{key.data(), int(key.size()), row}; }
    static Type keyOf(const Group &group) { return Type(group.data, group.size); }
};
template <>
struct View<QStringList>
{
    using Type = const QStringList *;
    static constexpr bool lasting = false;
    static Type of(const QStringList &key) { return &key; }
    static uint hash(const QStringList &key) { return KeyHash::of(key); }
    static bool equal(Type a, Type b) { return *a == *b; }
    // A group's first row: its key is read there again.
    struct Group
    {
        int row;
    };
};
// A whole row of the table, seen where the table holds it: nothing of it is kept between the
// hashing and the lookup, and where a hash matches both rows are read again (keyOf) and compared.
template <>
struct View<RowView>
{
    struct Type
    {
    };
    static constexpr bool lasting = false;
    static Type of(RowView) { return Type{}; }
    static uint hash(RowView key) { return KeyHash::of(key); }
    // A group's first row: its key is read there again.
    struct Group
    {
        int row;
    };
};
// A key of cells made one number (numberCellKeys): the number is the view, and a group keeps it.
template <>
struct View<NumberedKey>
{
    using Type = quint64;
    static constexpr bool lasting = true;
    static Type of(NumberedKey key) { return key.value; }
    static uint hash(NumberedKey key) { return KeyHash::of(key); }
    static bool equal(Type a, Type b) { return a == b; }
    struct Group
    {
        quint64 key;
        int row;
    };
    static Group group(Type key, int row) { return Group{key, row}; }
    static Type keyOf(const Group &group) { return group.key; }
};
// Some cells of a row by the keys of where their texts are held, taken from the row as it is
// hashed: a group keeps its key's storage keys, so that a repeat whose cells share their texts
// is told without reading either row again (a miss each). Where some key differs, the two rows'
// cells are read again and their characters compared.
template <>
struct View<RowCells>
{
    struct Type
    {
        const void *const *cells = nullptr;
        int count = 0;
    };
    static constexpr bool lasting = true;
    // The storage keys of the key's cells into cells, which then hold its view.
    static Type of(const RowCells &key, const void **cells)
    {
        for (int i = 0; i < key.count; ++i)
            cells[i] = key.at(i).storageKey();
        return Type{cells, key.count};
    }
    static uint hash(const RowCells &key) { return KeyHash::of(key); }
    // Whether every cell is held where the other's is: equal then, as lists of the cells.
    static bool sameStorages(Type a, Type b)
    {
        if (a.count != b.count)
            return false;
        for (int i = 0; i < a.count; ++i) {
            if (a.cells[i] != b.cells[i])
                return false;
        }
        return true;
    }
    // Equal as lists of the cells: x and y are the keys viewed as a and b, read again, and only
    // the cells held in different places are compared.
    static bool equal(Type a, Type b, const RowCells &x, const RowCells &y)
    {
        if (a.count != b.count)
            return false;
        for (int i = 0; i < a.count; ++i) {
            if (a.cells[i] != b.cells[i] && x.at(i) != y.at(i))
                return false;
        }
        return true;
    }
    // A group's first row and where its cells' storage keys start among its share's.
    struct Group
    {
        int row;
        int cells;
    };
};
} // namespace KeyGroupsDetail

template <typename Key>
class KeyGroups
{
    using KeyView = KeyGroupsDetail::View<Key>;
    using View = typename KeyView::Type;
    // A key of one cell, viewed by its storage key and read again where two differ.
    static constexpr bool cellByStorage = std::is_base_of<KeyGroupsDetail::CellKeyView<Key>, KeyView>::value;
    // A whole row, read again from the table where a hash matches.
    static constexpr bool wholeRow = std::is_same<Key, RowView>::value;

public:
    // The arrays are left for the threads to fill: pages are first touched on every core, not
    // zeroed on the caller's.
    explicit KeyGroups(int rowCount)
        : m_firstRow(new int[size_t(std::max(rowCount, 0))]),
          m_shards(size_t(Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange)))
    {
    }

    // About how many groups the rows will make in all, told before any row is added: each share
    // then takes room for its part at once, on the thread that fills it, rather than growing its
    // index step by step (each step a new array and every key placed again). For a caller that
    // expects nearly a group per row.
    void expectGroups(int groups) { m_expectedGroups = std::max(groups, 0); }

    // Groups rows [begin, end), which follow the rows added before.
    template <typename KeyOf>
    void addRows(int begin, int end, KeyOf keyOf)
    {
        const int count = end - begin;
        if (count <= 0)
            return;
        if (count > m_hashCapacity) {
            m_hashes.reset(new uint[size_t(count)]);
            // A key of cells is viewed by its cells' storage keys, and never built.
            if constexpr (!cellsOfRows)
                m_views.reset(new View[size_t(count)]);
            m_hashCapacity = count;
        }
        // Every row's key of cells has as many.
        int keyCells = 0;
        if constexpr (cellsOfRows) {
            Key first;
            keyCells = keyOf(begin, first).count;
        }
        const int parts = Parallel::rangeCount(count, Parallel::minimumRowsPerRange);
        m_builtKeys.resize(size_t(parts));
        Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 from, qint64 to, int part) {
            // The keys of the block before go in the thread that owns the range.
            BuiltKeys &built = m_builtKeys[size_t(part)];
            built.from = from;
            built.keys.clear();
            built.keyOf.clear();
            if constexpr (cellsOfRows)
                built.cells.resize(size_t(to - from) * size_t(keyCells));
            Key scratch;
            for (qint64 i = from; i < to; ++i) {
                if ((i & 4095) == 0)
                    Parallel::lookAtStop();
                const int row = begin + int(i);
                const Key &key = keyOf(row, scratch);
                m_hashes[size_t(i)] = KeyView::hash(key);
                if constexpr (cellsOfRows) {
                    KeyView::of(key, built.cells.data() + size_t(i - from) * size_t(keyCells));
                } else if (&key == &scratch) {
                    // Only a range that builds keys keeps a slot for each of its rows, and tells
                    // which rows' keys were built; the slots are made once, so the views into them
                    // hold for the block.
                    if (built.keys.empty()) {
                        built.keys.resize(size_t(to - from));
                        built.keyOf.assign(size_t(to - from), nullptr);
                    }
                    Key &kept = built.keys[size_t(i - from)];
                    kept = std::move(scratch);
                    m_views[size_t(i)] = KeyView::of(kept);
                    built.keyOf[size_t(i - from)] = &kept;
                } else {
                    m_views[size_t(i)] = KeyView::of(key);
                }
                m_firstRow[size_t(row)] = row;
            }
        });
        // The threads of the lookup read all of the block's hashes but write only the rows that
        // repeat an earlier key.
        const quint64 shardCount = m_shards.size();
        Parallel::forRanges(qint64(shardCount), 1, [&](qint64 from, qint64 to, int) {
            Key scratch;
            for (qint64 s = from; s < to; ++s) {
                Shard &shard = m_shards[size_t(s)];
                if (m_expectedGroups > 0 && shard.isEmpty())
                    shard.reserve(size_t(m_expectedGroups) / shardCount + 1, size_t(keyCells));
                // The range of the rows being looked at, which follow one another.
                int part = 0;
                qint64 partEnd = Parallel::rangeBegin(count, parts, 1);
                for (int i = 0; i < count; ++i) {
                    if ((i & 65535) == 0)
                        Parallel::lookAtStop();
                    const uint hash = m_hashes[size_t(i)];
                    if ((quint64(hash) * shardCount) >> 32 != quint64(s))
                        continue;
                    while (i >= partEnd)
                        partEnd = Parallel::rangeBegin(count, parts, ++part + 1);
                    const int row = begin + i;
                    int first;
                    if constexpr (cellsOfRows) {
                        first = shard.findOrAdd(hash, cellsView(i, parts, count, keyCells), nullptr, row, keyOf, scratch);
                    } else {
                        const BuiltKeys &range = m_builtKeys[size_t(part)];
                        const Key *built = range.keyOf.empty() ? nullptr : range.keyOf[size_t(i - range.from)];
                        first = shard.findOrAdd(hash, m_views[size_t(i)], built, row, keyOf, scratch);
                    }
                    if (first != row)
                        m_firstRow[size_t(row)] = first;
                }
            }
        });
    }

    static constexpr bool cellsOfRows = std::is_same<Key, RowCells>::value;

    // The first row (so far) with the key of this row; the row itself when it starts a group.
    int firstRow(int row) const { return m_firstRow[size_t(row)]; }
    // The first rows of all rows, for a caller to write over those of the rows it is done with
    // (with a number per group, say): adding rows reads none of the rows added before.
    int *firstRows() { return m_firstRow.get(); }
    std::unique_ptr<int[]> takeFirstRows() { return std::move(m_firstRow); }

private:
    // One share of the table: its groups, found by their keys' hashes.
    class Shard
    {
    public:
        bool isEmpty() const { return m_groups.empty(); }
        // keyCells: the cells of each key, for keys of cells.
        void reserve(size_t groups, size_t keyCells)
        {
            m_slots.reserve(groups);
            m_groups.reserve(groups);
            m_cellStorages.reserve(groups * keyCells);
        }

        // builtKey: the key when it was built rather than found in the table, kept for the group
        // it may start.
        template <typename KeyOf>
        int findOrAdd(uint hash, View key, const Key *builtKey, int row, KeyOf &keyOf, Key &scratch)
        {
            const int group = m_slots.findOrInsert(hash, int(m_groups.size()), [&](int candidate) {
                return sameKey(candidate, key, row, keyOf, scratch);
            });
            if (group >= 0)
                return m_groups[size_t(group)].row;
            if constexpr (cellsOfRows) {
                m_groups.push_back(Group{row, int(m_cellStorages.size())});
                m_cellStorages.insert(m_cellStorages.end(), key.cells, key.cells + key.count);
                return row;
            } else if constexpr (KeyView::lasting || cellByStorage) {
                m_groups.push_back(KeyView::group(key, row));
            } else {
                m_groups.push_back(Group{row});
            }
            if (builtKey && (KeyView::lasting || cellByStorage)) {
                // Only kept alive: the group's view already points into the kept key's text.
                m_keptKeys.push_back(*builtKey);
            } else if (builtKey) {
                m_keptKeyOf.resize(m_groups.size(), -1);
                m_keptKeyOf.back() = int(m_keptKeys.size());
                m_keptKeys.push_back(*builtKey);
            }
            return row;
        }

    private:
        // A group's key is read again only when a hash matches: a group of many rows keeps its
        // first row in the cache, and a table of few repeats seldom gets here.
        template <typename KeyOf>
        bool sameKey(int group, const View &key, int row, KeyOf &keyOf, Key &scratch)
        {
            if constexpr (cellsOfRows) {
                const Group &candidate = m_groups[size_t(group)];
                const View kept{m_cellStorages.data() + candidate.cells, key.count};
                if (KeyView::sameStorages(kept, key))
                    return true;
                // Some cells are held apart: both rows are read again, each key in a scratch.
                Key other;
                return KeyView::equal(kept, key, keyOf(candidate.row, other), keyOf(row, scratch));
            } else if constexpr (cellByStorage) {
                const Group &candidate = m_groups[size_t(group)];
                if (candidate.storage == key)
                    return true;
                // Held in different places: both cells are read again and their texts compared.
                Key other;
                return keyOf(candidate.row, other) == keyOf(row, scratch);
            } else if constexpr (wholeRow) {
                Key other;
                return keyOf(m_groups[size_t(group)].row, other) == keyOf(row, scratch);
            } else if constexpr (KeyView::lasting) {
                return KeyView::equal(KeyView::keyOf(m_groups[size_t(group)]), key);
            } else {
                if (size_t(group) < m_keptKeyOf.size() && m_keptKeyOf[size_t(group)] >= 0)
                    return KeyView::equal(KeyView::of(m_keptKeys[size_t(m_keptKeyOf[size_t(group)])]), key);
                // Not built, so keyOf gives a reference into the table and scratch stays untouched.
                return KeyView::equal(KeyView::of(keyOf(m_groups[size_t(group)].row, scratch)), key);
            }
        }

        // A group's first row and what its key's view keeps of it.
        using Group = typename KeyView::Group;

        HashSlots m_slots;
        // The storage keys of the groups' cells, group after group (keys of cells only).
        std::vector<const void *> m_cellStorages;
        std::vector<Group> m_groups;
        // Keys that were built: only for groups whose first row needed one.
        std::vector<int> m_keptKeyOf;
        std::vector<Key> m_keptKeys;
    };

    // The keys that had to be built in one range of the block being added: none, or one slot
    // for each of the range's rows, from its first. For keys of cells, the storage keys of each of
    // its rows' cells instead, made by the range's thread as the keys were.
    struct BuiltKeys
    {
        qint64 from = 0;
        std::vector<Key> keys;
        // With keys: the key built for each row, null where the key was one of the table's.
        std::vector<const Key *> keyOf;
        std::vector<const void *> cells;
    };

    // The view of row i of the block (of count rows, hashed in parts ranges) by its cells.
    View cellsView(int i, int parts, int count, int keyCells) const
    {
        int part = int(qint64(i) * parts / count);
        while (part + 1 < parts && Parallel::rangeBegin(count, parts, part + 1) <= i)
            ++part;
        while (Parallel::rangeBegin(count, parts, part) > i)
            --part;
        const BuiltKeys &range = m_builtKeys[size_t(part)];
        return View{range.cells.data() + size_t(i - range.from) * size_t(keyCells), keyCells};
    }

    std::unique_ptr<int[]> m_firstRow;
    std::vector<Shard> m_shards;
    // The hashes and the built keys of the block being added.
    std::unique_ptr<uint[]> m_hashes;
    std::unique_ptr<View[]> m_views;
    int m_hashCapacity = 0;
    int m_expectedGroups = 0;
    std::vector<BuiltKeys> m_builtKeys;
};

// Keys of several cells of each row made one whole number each, for key columns that each hold few
// distinct texts (names, cities, countries): every column's texts are numbered in the order they
// first come (DistinctTexts: by where the reader holds them, by their characters where a text is
// held in several places), and a row's key is its cells' numbers in mixed radix, each column's
// count of texts the radix of its digit. Two rows' keys are then equal exactly when their cells'
// texts are, and grouping them (KeyGroups<NumberedKey>) hashes and compares one number a row, where
// keys of cells hash every cell's characters and read both rows again wherever equal texts are held
// apart (a text the reader kept a copy of on one thread and not another). cellAt(row, k) gives the
// view of the row's cell of the key's k-th column (an empty one past a short row's end), from
// several threads at once. keys receives rowCount numbers. False, with keys unspecified, where some
// column's cells are mostly stored apart in the first rows (values that rarely repeat: ids, e-mail
// addresses, better hashed as texts) or the numbers of all the columns would not fit in 64 bits.
template <typename CellAt>
bool numberCellKeys(int rowCount, int columns, CellAt cellAt, quint64 *keys)
{
    // As many first rows as Unique and Pivot judge a single key column by.
    constexpr int storageTrial = 16384;
    for (int k = 0; k < columns; ++k) {
        if (DistinctTexts::mostlyApart(rowCount, storageTrial, [&](int r) { return cellAt(r, k); }))
            return false;
    }
    if (rowCount <= 0)
        return true;
    std::unique_ptr<int[]> numbers(new int[size_t(rowCount)]);
    quint64 radixSoFar = 1;
    for (int k = 0; k < columns; ++k) {
        DistinctTexts texts;
        texts.add(
            0, rowCount, [&](int r) { return cellAt(r, k); }, numbers.get());
        const quint64 radix = quint64(texts.size());
        if (radixSoFar > std::numeric_limits<quint64>::max() / radix)
            return false;
        radixSoFar *= radix;
        const bool firstColumn = k == 0;
        Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 r = begin; r < end; ++r) {
                const quint64 number = quint64(numbers[size_t(r)]);
                keys[r] = firstColumn ? number : keys[r] * radix + number;
            }
        });
    }
    return true;
}

// Items 0 to count - 1 numbered by a whole number each, in [0, limit), into groups of equal
// numbers, the groups numbered in the order their first items come: for keys known by a number
// without reading a text (the reader's shared numbers). Each range of items marks the numbers it
// holds and lists those new to it, in order; a number listed by no earlier range starts a group,
// and each range numbers its own after the earlier ranges' ones, so the groups are those of one
// pass over the items, on every core. valueOf(item, value) gives the item's number and may be
// called from several threads at once; when it gives none for some item, false, with nothing
// kept. groupOf (a vector of int) receives each item's group, firstItems each group's first item.
template <typename ValueOf, typename Groups>
bool numberByValues(qint64 count, int limit, ValueOf valueOf, Groups &groupOf, std::vector<int> &firstItems)
{
    const size_t words = (size_t(std::max(limit, 0)) + 63) / 64;
    struct Part
    {
        std::vector<quint64> seen;
        // The numbers new to the range, each with its first item there.
        std::vector<std::pair<int, int>> firsts;
        std::vector<unsigned char> startsGroup;
        int groups = 0;
        bool others = false;
    };
    std::vector<Part> parts(size_t(Parallel::rangeCount(count, Parallel::minimumRowsPerRange)));
    groupOf.resize(size_t(count));
    // Until the groups are numbered, each item holds its number.
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int index) {
        Part &part = parts[size_t(index)];
        part.seen.assign(words, 0);
        for (qint64 item = begin; item < end; ++item) {
            if ((item & 4095) == 0)
                Parallel::lookAtStop();
            int value = 0;
            if (!valueOf(item, value) || value < 0 || value >= limit) {
                part.others = true;
                return;
            }
            groupOf[size_t(item)] = value;
            quint64 &word = part.seen[size_t(value) / 64];
            const quint64 bit = quint64(1) << (value % 64);
            if ((word & bit) == 0) {
                word |= bit;
                part.firsts.emplace_back(value, int(item));
            }
        }
    });
    if (std::any_of(parts.begin(), parts.end(), [](const Part &part) { return part.others; }))
        return false;
    Parallel::forRanges(qint64(parts.size()), 1, [&](qint64 begin, qint64 end, int) {
        for (qint64 index = begin; index < end; ++index) {
            Part &part = parts[size_t(index)];
            part.startsGroup.resize(part.firsts.size());
            for (size_t i = 0; i < part.firsts.size(); ++i) {
                const int value = part.firsts[i].first;
                bool seenBefore = false;
                for (qint64 earlier = 0; earlier < index && !seenBefore; ++earlier)
                    seenBefore = (parts[size_t(earlier)].seen[size_t(value) / 64] >> (value % 64)) & 1;
                part.startsGroup[i] = seenBefore ? 0 : 1;
                part.groups += seenBefore ? 0 : 1;
            }
        }
    });
    std::vector<int> groupsBefore(parts.size() + 1, 0);
    for (size_t index = 0; index < parts.size(); ++index)
        groupsBefore[index + 1] = groupsBefore[index] + parts[index].groups;
    firstItems.resize(size_t(groupsBefore.back()));
    // Only the numbers present get a group, and only theirs are read.
    std::unique_ptr<int[]> groupOfValue(new int[words * 64]);
    Parallel::forRanges(qint64(parts.size()), 1, [&](qint64 begin, qint64 end, int) {
        for (qint64 index = begin; index < end; ++index) {
            const Part &part = parts[size_t(index)];
            int group = groupsBefore[size_t(index)];
            for (size_t i = 0; i < part.firsts.size(); ++i) {
                if (!part.startsGroup[i])
                    continue;
                firstItems[size_t(group)] = part.firsts[i].second;
                groupOfValue[size_t(part.firsts[i].first)] = group++;
            }
        }
    });
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 item = begin; item < end; ++item)
            groupOf[size_t(item)] = groupOfValue[size_t(groupOf[size_t(item)])];
    });
    return true;
}

// numberByValues for items whose texts are whole numbers written plainly (digits only, no leading
// zero): the reader's shared numbers known by where they are kept, other texts by their digits.
// Ids that count up past the shared numbers are taken too, up to twice the items beyond them, so
// that a column of ten million ids is numbered without a text hashed. textOf(item) gives the
// item's text and may be called from several threads at once. False, with nothing kept, when some
// item is no such number or lies beyond.
template <typename TextOf, typename Groups>
bool numberByWholeNumbers(qint64 count, TextOf textOf, Groups &groupOf, std::vector<int> &firstItems)
{
    return numberByValues(
        count, StaticTexts::wholeNumberLimit(count),
        [&textOf](qint64 item, int &value) { return StaticTexts::wholeNumberAt(textOf(item), value); }, groupOf,
        firstItems);
}
