#pragma once

#include "data/Parallel.h"

#include <algorithm>
#include <vector>

namespace Parallel {

// Sorts on every core: ranges are sorted apart, then merged pairwise. std::merge takes from the
// earlier range on ties, so with stable range sorts the result is that of one stable sort.
template <typename T, typename Less>
void sort(std::vector<T> &items, Less less, bool stable)
{
    const qint64 n = qint64(items.size());
    const int parts = Parallel::rangeCount(n, Parallel::minimumRowsPerRange);
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        if (stable)
            std::stable_sort(items.begin() + begin, items.begin() + end, less);
        else
            std::sort(items.begin() + begin, items.begin() + end, less);
    });
    if (parts <= 1)
        return;
    std::vector<qint64> runs;
    for (int part = 0; part <= parts; ++part)
        runs.push_back(Parallel::rangeBegin(n, parts, part));
    std::vector<T> merged(items.size());
    while (runs.size() > 2) {
        const qint64 pairs = qint64(runs.size()) / 2;
        Parallel::forRanges(pairs, 1, [&](qint64 first, qint64 last, int) {
            for (qint64 pair = first; pair < last; ++pair) {
                const size_t a = size_t(2 * pair);
                const auto begin = items.begin() + runs[a];
                const auto middle = items.begin() + runs[a + 1];
                const auto end = a + 2 < runs.size() ? items.begin() + runs[a + 2] : middle;
                std::merge(begin, middle, middle, end, merged.begin() + runs[a], less);
            }
        });
        std::vector<qint64> next;
        for (size_t a = 0; a < runs.size(); a += 2)
            next.push_back(runs[a]);
        if (next.back() != n)
            next.push_back(n);
        runs.swap(next);
        items.swap(merged);
    }
}

} // namespace Parallel
