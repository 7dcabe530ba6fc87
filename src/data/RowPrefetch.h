#pragma once

#include "data/Dataset.h"

#include <cstring>

// Each row's list and each cell's text live in blocks of memory of their own, so a loop that walks
// a big table (a writer, a join) waits on memory far more than it computes. Called for row r,
// prefetchRows asks early for the list of row r + 8 and for the texts of row r + 4 (whose list was
// asked for before), so they are at hand when their turn comes. It changes nothing and may be left
// out anywhere.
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

// Only the list of row r + 8, for a loop that reads one cell of each row.
inline void prefetchRowList(const Dataset &dataset, int row)
{
    static_assert(sizeof(QStringList) == sizeof(void *), "a list is one pointer to its shared block");
    if (row + 8 < dataset.rowCount()) {
        const void *block;
        std::memcpy(&block, &dataset.row(RowIndex(row + 8)), sizeof block);
        prefetch(block);
        prefetch(static_cast<const char *>(block) + 64);
    }
}

// With characters set, the line after each text's first too: a loop that reads every character
// of a cell (a writer) finds most texts running past the line their header starts in.
inline void prefetchRows(const Dataset &dataset, int row, bool characters = false)
{
    prefetchRowList(dataset, row);
    const int rows = dataset.rowCount();
    if (row + 4 < rows) {
        for (const QString &value : dataset.row(RowIndex(row + 4))) {
            const char *text = reinterpret_cast<const char *>(const_cast<QString &>(value).data_ptr());
            prefetch(text);
            if (characters)
                prefetch(text + 64);
        }
    }
}
