#pragma once

#include "data/CellView.h"
#include "data/HashSlots.h"
#include "data/KeyHash.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <vector>

// The distinct texts of a run of cells, numbered in the order they first come, for cells that
// mostly share storage: the reader keeps one storage for equal short texts, so a column of few
// values is looked up by the keys of where the texts are held (CellView::storageKey) in a small
// table, with the characters hashed only for a key not met before. Ranges of cells are numbered on every core, each with its own
// tables, and their texts are then joined in order: a text takes the place of its first cell in
// the whole run, whatever the number of threads. No text's shared count is touched, so the cells
// must stay where they are while the numbering is used.
namespace DistinctTextsDetail {

// A cell as cellAt gives it: its view (a CellView, held as a QString or compactly), or a text of the
// table by reference.
// A view is passed on by reference, not copied.
inline const CellView &asCell(const CellView &cell)
{
    return cell;
}
inline CellView asCell(const QString &text)
{
    return CellView::of(text);
}
template <typename Cell>
const Cell &asCell(const Cell &cell)
{
    return cell;
}

// While one lives, add() numbers on the thread it was made on alone: for a caller that already
// keeps every core busy with other work of its own, such as columns summed up at once, where
// ranges of each would only wait on one another's threads.
class ThisThreadOnly
{
public:
    ThisThreadOnly() { ++depth(); }
    ~ThisThreadOnly() { --depth(); }
    ThisThreadOnly(const ThisThreadOnly &) = delete;
    ThisThreadOnly &operator=(const ThisThreadOnly &) = delete;
    static bool active() { return depth() > 0; }

private:
    static int &depth()
    {
        thread_local int value = 0;
        return value;
    }
};

// Numbers by the key of where a text is held (one key, one text): a flat table, where a hash of
// nodes costs a miss or more per lookup.
class StorageSlots
{
public:
    // The number filed under this storage key, or -1.
    int find(const void *storage) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t at = slotOf(storage) & mask; m_slots[at].number >= 0; at = (at + 1) & mask) {
            const Slot &slot = m_slots[at];
            if (slot.storage == storage)
                return slot.number;
        }
        return -1;
    }
    // Files number under the storage key, which find did not know.
    void insert(const void *storage, int number)
    {
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        place(Slot{storage, number});
        ++m_count;
    }
    int size() const { return int(m_count); }
    // Room for this many storages without growing.
    void reserve(size_t storages)
    {
        size_t wanted = std::max<size_t>(64, m_slots.size());
        while (2 * storages > wanted)
            wanted *= 2;
        if (wanted > m_slots.size() && m_count == 0)
            m_slots.assign(wanted, Slot());
    }
    void clear()
    {
        m_slots = std::vector<Slot>();
        m_count = 0;
    }

private:
    struct Slot
    {
        const void *storage = nullptr;
        int number = -1;
    };

    static size_t slotOf(const void *storage)
    {
        return size_t((quint64(quintptr(storage)) * 0x9E3779B97F4A7C15ull) >> 32);
    }
    void place(const Slot &slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t at = slotOf(slot.storage) & mask;
        while (m_slots[at].number >= 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (slot.number >= 0)
                place(slot);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

} // namespace DistinctTextsDetail

// Cell: the type of the cells' views (CellView, or another type with its API).
template <typename Cell>
class BasicDistinctTexts
{
public:
    struct Text
    {
        // The first cell of the text, as the table holds it.
        Cell text;
        uint hash;
        int firstPosition;
    };

    // Whether more than half of the first trial cells have storage of their own (and there are
    // so many): values that rarely repeat, which the reader does not share. Those are better
    // grouped by their characters alone (KeyGroups).
    template <typename CellAt>
    static bool mostlyApart(int count, int trial, CellAt cellAt)
    {
        if (count < trial)
            return false;
        QSet<const void *> storages;
        storages.reserve(trial);
        for (int p = 0; p < trial; ++p) {
            storages.insert(DistinctTextsDetail::asCell(cellAt(p)).storageKey());
        }
        return storages.size() > trial / 2;
    }

    // Numbers the cells of positions [begin, end), which follow those numbered before, on every
    // core: the number of each cell's text goes to numberOf[position - begin]. cellAt(position)
    // gives the cell's view (or a reference to its text in the table).
    template <typename CellAt>
    void add(int begin, int end, CellAt cellAt, int *numberOf)
    {
        add(begin, end, cellAt, numberOf, [](int, int) {});
    }
    // The same, with alsoAt(position, part) called for each position in the pass over its range,
    // for a caller to read more of the position's row while it is at hand; part is the range's.
    template <typename CellAt, typename AlsoAt>
    void add(int begin, int end, CellAt cellAt, int *numberOf, AlsoAt alsoAt)
    {
        const int count = end - begin;
        if (count <= 0) {
            m_numbersOfParts.clear();
            return;
        }
        const bool alone = ThisThreadOnly::active();
        const int parts = alone ? 1 : Parallel::rangeCount(count, Parallel::minimumRowsPerRange);
        // A column of few values: each range has room for as many texts and storages as a range
        // of the last run met, so that the threads mostly allocate nothing after the first one. A
        // new thread's first allocation is costly once the threads before it have left a large
        // table to the allocator.
        std::vector<Range> ranges(static_cast<size_t>(parts));
        if (m_rangeStorages <= fewStorages && m_rangeTexts <= fewStorages) {
            for (Range &range : ranges)
                range.reserve(m_rangeTexts, m_rangeStorages);
        }
        auto numberRange = [&](qint64 from, qint64 to, int part) {
            Range &range = ranges[size_t(part)];
            for (qint64 i = from; i < to; ++i) {
                if ((i & 4095) == 0)
                    Parallel::lookAtStop();
                // Cells mostly stored apart are looked up by their characters only: their
                // storages would cost a slot each for nothing.
                if (i - from == storageTrial)
                    range.dropStoragesIfMostlyApart(storageTrial);
                const int p = begin + int(i);
                numberOf[i] = range.numberOf(DistinctTextsDetail::asCell(cellAt(p)), p);
                alsoAt(p, part);
            }
        };
        if (alone)
            numberRange(0, count, 0);
        else
            Parallel::forRanges(count, Parallel::minimumRowsPerRange, numberRange);
        for (const Range &range : ranges) {
            m_rangeTexts = std::max(m_rangeTexts, range.texts().size());
            m_rangeStorages = std::max(m_rangeStorages, range.storages());
        }
        // Each range's texts take their numbers in the whole run, in order.
        std::vector<std::vector<int>> &numberOfLocal = m_numbersOfParts;
        numberOfLocal.resize(static_cast<size_t>(parts));
        bool renumbered = false;
        for (int part = 0; part < parts; ++part) {
            const std::vector<Text> &texts = ranges[size_t(part)].texts();
            std::vector<int> &numbers = numberOfLocal[size_t(part)];
            numbers.clear();
            numbers.reserve(texts.size());
            for (const Text &text : texts) {
                int number = m_byText.findOrInsert(text.hash, int(m_texts.size()), [&](int candidate) {
                    return m_texts[size_t(candidate)].text == text.text;
                });
                if (number < 0) {
                    number = int(m_texts.size());
                    m_texts.push_back(text);
                }
                renumbered = renumbered || number != int(numbers.size());
                numbers.push_back(number);
            }
        }
        if (!renumbered)
            return;
        auto renumberRange = [&](qint64 from, qint64 to, int part) {
            const std::vector<int> &numbers = numberOfLocal[size_t(part)];
            for (qint64 i = from; i < to; ++i) {
                int &number = numberOf[i];
                number = numbers[size_t(number)];
            }
        };
        if (alone)
            renumberRange(0, count, 0);
        else
            Parallel::forRanges(count, Parallel::minimumRowsPerRange, renumberRange);
    }

    using ThisThreadOnly = DistinctTextsDetail::ThisThreadOnly;

    // The distinct texts so far, in the order of their first cells.
    const std::vector<Text> &texts() const { return m_texts; }
    int size() const { return int(m_texts.size()); }

    // Of the last add: how many ranges it was cut into, and for one of them (the part alsoAt was
    // given), the number in the whole run of each of its texts, by the number alsoAt saw for it
    // in numberOf (numbered in the order they first came in the range).
    int partCount() const { return int(m_numbersOfParts.size()); }
    const std::vector<int> &numbersOfPart(int part) const { return m_numbersOfParts[size_t(part)]; }

private:
    static constexpr int storageTrial = 16384;
    static constexpr size_t fewStorages = 16384;

    // The texts of one range of cells, numbered in the order they first come there.
    class Range
    {
    public:
        int numberOf(const Cell &cell, int position)
        {
            const void *const storage = cell.storageKey();
            if (m_byStorage) {
                const int known = m_storages.find(storage);
                if (known >= 0)
                    return known;
            }
            const QStringView text = cell.chars();
            const uint hash = KeyHash::of(text);
            int number = m_byText.findOrInsert(hash, int(m_texts.size()), [&](int candidate) {
                return m_texts[size_t(candidate)].text.chars() == text;
            });
            if (number < 0) {
                number = int(m_texts.size());
                m_texts.push_back(Text{cell, hash, position});
            }
            if (m_byStorage)
                m_storages.insert(storage, number);
            return number;
        }
        void reserve(size_t texts, size_t storages)
        {
            if (m_byStorage)
                m_storages.reserve(storages);
            m_byText.reserve(texts);
            m_texts.reserve(texts);
        }
        size_t storages() const { return size_t(m_storages.size()); }
        void dropStoragesIfMostlyApart(int cellsSeen)
        {
            if (m_byStorage && m_storages.size() > cellsSeen / 2) {
                m_byStorage = false;
                m_storages.clear();
            }
        }
        const std::vector<Text> &texts() const { return m_texts; }

    private:
        bool m_byStorage = true;
        DistinctTextsDetail::StorageSlots m_storages;
        HashSlots m_byText;
        std::vector<Text> m_texts;
    };

    HashSlots m_byText;
    std::vector<Text> m_texts;
    std::vector<std::vector<int>> m_numbersOfParts;
    // The most texts and storages one range of the runs so far has met.
    size_t m_rangeTexts = 0;
    size_t m_rangeStorages = 0;
};

using DistinctTexts = BasicDistinctTexts<CellView>;
