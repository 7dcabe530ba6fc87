#pragma once

#include "data/Parallel.h"

// Runs the work of its lifetime on at most `threads` threads (0: every core), in ranges as small
// as minimumRange items (0: the usual size), so that a small table splits as a large one does.
// Puts both back when it goes, also when a failed comparison ends the test early.
struct ThreadLimit
{
    ThreadLimit(int threads, qint64 minimumRange)
    {
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(minimumRange);
    }
    ~ThreadLimit()
    {
        Parallel::setThreadLimit(0);
        Parallel::setMinimumRangeOverride(0);
    }
    ThreadLimit(const ThreadLimit &) = delete;
    ThreadLimit &operator=(const ThreadLimit &) = delete;
};
