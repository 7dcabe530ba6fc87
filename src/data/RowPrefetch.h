#pragma once

#include "data/Dataset.h"
#include "data/TableStorage.h"

#include <cstring>

// Each row's list and each cell's text live in blocks of memory of their own, so a loop that walks
// a big table (a writer, a join) waits on memory far more than it computes. Called for row r,
// prefetchRows asks early for the list of row r + 8 and for the texts of row r + 4 (whose list was
// asked for before), so they are at hand when their turn comes. It changes nothing and may be left
// out anywhere. A copy of a row writes the reference count of each of its texts, and each such
// locked write holds back every later read until it is done: without the texts asked for early,
// the misses of a row's copy follow one another instead of overlapping.
inline void prefetch(const void *address)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // The compiler treats its own prefetch as free of effects and drops it together with a loop
    // that does nothing else; this form it keeps.
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(address)));
#else
    __builtin_prefetch(address);
#endif
}

// A compact row's block (its header and first slots).
inline void prefetchRowBlock(const CompactRow &row)
{
    prefetch(row.slotData());
}

// The block of one row's list: its header and first cells.
inline void prefetchList(const QStringList &texts)
{
    static_assert(sizeof(QStringList) == sizeof(void *), "a list is one pointer to its shared block");
    const void *block;
    std::memcpy(&block, &texts, sizeof block);
    prefetch(block);
    prefetch(static_cast<const char *>(block) + 64);
}

// Only the list of row r + 8, for a loop that reads one cell of each row.
inline void prefetchRowList(const QList<QStringList> &rows, int row)
{
    if (row + 8 < rows.size())
        prefetchList(rows.at(row + 8));
}

// A compact table's rows are asked for as a block each (their texts lie together in the store).
inline void prefetchCompactRow(const Dataset &dataset, int row)
{
    const TableStorage::CompactRows &rows = TableStorage::compactRows(dataset);
    if (row + 4 < rows.size())
        prefetchRowBlock(rows.at(row + 4));
}

inline void prefetchRowList(const Dataset &dataset, int row)
{
    prefetchCompactRow(dataset, row);
}

// The headers of the row's texts (with characters set, the line after each header's first too).
inline void prefetchTexts(const QStringList &texts, bool characters = false)
{
    for (const QString &value : texts) {
        const char *text = reinterpret_cast<const char *>(const_cast<QString &>(value).data_ptr());
        prefetch(text);
        if (characters)
            prefetch(text + 64);
    }
}

// With characters set, the line after each text's first too: a loop that reads every character
// of a cell (a writer) finds most texts running past the line their header starts in.
inline void prefetchRows(const QList<QStringList> &rows, int row, bool characters = false)
{
    prefetchRowList(rows, row);
    if (row + 4 < rows.size())
        prefetchTexts(rows.at(row + 4), characters);
}

inline void prefetchRows(const Dataset &dataset, int row, bool = false)
{
    prefetchCompactRow(dataset, row);
}

// For a loop that copies the rows it changes (a row shared with a table kept as it was) and
// changes the others in place. Only rows before end are looked at: the rows past a thread's range
// are other threads' to change at the same time.
inline void prefetchRowsToCopy(const Dataset &dataset, int row, int end)
{
    if (row + 4 < end)
        prefetchCompactRow(dataset, row);
}
