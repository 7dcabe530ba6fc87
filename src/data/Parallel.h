#pragma once

#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

// Work of one item spread over the cores. The result of every caller is exactly that of one
// thread: each range writes only its own part, and the caller combines the parts in order. The
// calling thread takes the first range itself and returns only when every range is done, so no
// thread outlives the call and an exception (memory) reaches the caller after all have stopped.
namespace Parallel {

// Threads one step may use: every core, unless limited (tests compare against one thread).
int threadCount();
// 0: every core; 1: everything on the calling thread.
void setThreadLimit(int threads);
// Tests set a small minimum so that small tables split too; 0 restores the callers' minimums.
void setMinimumRangeOverride(qint64 items);
qint64 minimumRangeOverride();

// Below this many rows a range of a table's work is not worth a thread of its own.
constexpr qint64 minimumRowsPerRange = 16384;

// Rows of a table that one step takes on every core. Between steps the calling thread reports
// progress, which checks the memory limit and lets Stop in. Each step waits for its slowest
// thread, which on a busy machine may start late, so steps are large; tables that tests split
// into small ranges are cut into small steps too.
inline qint64 rowsPerStep()
{
    const qint64 override = minimumRangeOverride();
    return override > 0 ? 4 * override : qint64(1) << 20;
}

// How many ranges forRanges cuts count items into: 1 when the work is too small to share.
inline int rangeCount(qint64 count, qint64 minimumPerRange)
{
    const qint64 override = minimumRangeOverride();
    const qint64 minimum = std::max<qint64>(1, override > 0 ? override : minimumPerRange);
    const qint64 byWork = count / minimum;
    return int(std::max<qint64>(1, std::min<qint64>(byWork, threadCount())));
}

// Range part of parts over count items: [begin, end).
inline qint64 rangeBegin(qint64 count, int parts, int part)
{
    return count * part / parts;
}

// Runs work(begin, end, part) for each of rangeCount(count, minimumPerRange) consecutive ranges
// of [0, count), in parallel.
template <typename Work>
void forRanges(qint64 count, qint64 minimumPerRange, Work work)
{
    const int parts = rangeCount(count, minimumPerRange);
    if (parts <= 1) {
        work(qint64(0), count, 0);
        return;
    }
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    std::vector<std::thread> threads;
    threads.reserve(size_t(parts - 1));
    auto runPart = [&](int part) {
        try {
            work(rangeBegin(count, parts, part), rangeBegin(count, parts, part + 1), part);
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
        }
    };
    try {
        for (int part = 1; part < parts; ++part)
            threads.emplace_back(runPart, part);
    } catch (...) {
        // No thread to be had: the rest runs here.
        for (int part = int(threads.size()) + 1; part < parts; ++part)
            runPart(part);
    }
    runPart(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// Runs task on a thread of its own while work takes the ranges of [0, count) as forRanges gives
// them, and returns when both are done: for a step that has to stay on one thread (draws in
// order) beside work that does not wait for it.
template <typename Task, typename Work>
void alongside(Task task, qint64 count, qint64 minimumPerRange, Work work)
{
    if (threadCount() <= 1) {
        task();
        work(qint64(0), count, 0);
        return;
    }
    std::exception_ptr taskError;
    std::thread thread;
    try {
        thread = std::thread([&task, &taskError] {
            try {
                task();
            } catch (...) {
                taskError = std::current_exception();
            }
        });
    } catch (...) {
        // No thread to be had: one after the other.
        task();
        forRanges(count, minimumPerRange, work);
        return;
    }
    try {
        forRanges(count, minimumPerRange, work);
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (taskError)
        std::rethrow_exception(taskError);
}

// Numbers the groups of items [0, count), in the order their first items come, on every core.
// firstOf(item) is the first item of the item's group (the item itself for the first); the
// group number of every item goes to numberOf (a vector of int, resized here). Returns the number
// of groups.
template <typename FirstOf, typename Numbers>
int numberGroups(qint64 count, FirstOf firstOf, Numbers &numberOf)
{
    numberOf.resize(size_t(count));
    const int parts = rangeCount(count, minimumRowsPerRange);
    std::vector<int> groupsBefore(size_t(parts) + 1, 0);
    forRanges(count, minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        int firsts = 0;
        for (qint64 item = begin; item < end; ++item)
            firsts += firstOf(item) == item ? 1 : 0;
        groupsBefore[size_t(part) + 1] = firsts;
    });
    for (int part = 0; part < parts; ++part)
        groupsBefore[size_t(part) + 1] += groupsBefore[size_t(part)];
    forRanges(count, minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        int next = groupsBefore[size_t(part)];
        for (qint64 item = begin; item < end; ++item) {
            if (firstOf(item) == item)
                numberOf[size_t(item)] = next++;
        }
    });
    // A later item takes its group's number once every first item has one.
    forRanges(count, minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 item = begin; item < end; ++item) {
            const qint64 first = firstOf(item);
            if (first != item)
                numberOf[size_t(item)] = numberOf[size_t(first)];
        }
    });
    return groupsBefore.back();
}

} // namespace Parallel
