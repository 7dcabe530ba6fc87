#pragma once

#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <thread>
#include <vector>

class CancelToken;

// Work of one item spread over the cores. The result of every caller is exactly that of one
// thread: each range writes only its own part, and the caller combines the parts in order. The
// calling thread takes the first range itself (under a watch it leaves it to the pool and reports
// while it waits, see ParallelWatch.h) and returns only when every range is done, so no thread of
// the pool is left on its work after the call, and an exception (memory, a stop) reaches the
// caller after all have stopped.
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

// Threads that live from their first use on and take parts of the work the calls below share
// out, so that the memory their allocator's heaps hold stays with them from one call to the next
// (a thread started per call begins with an empty heap: fresh pages the kernel must clear). A
// thread waits on a condition between calls and ends when no work came for a few seconds.
namespace Pool {

// Work cut into parts, which the pool's threads and the thread that started it share. The pool
// keeps the job between start and finish only; the job's owner keeps it alive until finish
// returns. run must not throw.
struct Job
{
    void (*run)(void *context, int part) = nullptr;
    void *context = nullptr;
    int parts = 0;
    int next = 0;    // the first part nobody has taken (under the pool's lock)
    int running = 0; // parts the pool's threads are on (under the pool's lock)
    bool queued = false;
    // The stop that the thread which started the job looks at, for the parts the pool's threads
    // run (see ParallelWatch.h); set by start.
    const CancelToken *stop = nullptr;
    std::condition_variable done;
};

// Offers parts [job.next, job.parts) to the pool's threads, waking or starting as many as there
// are parts while fewer than threadCount() are busy. Those it cannot have are left to finish.
void start(Job &job);
// Runs here, in order, every part of the job no thread of the pool took, then waits for those the
// pool's threads are on. Under a watch (see ParallelWatch.h) it waits first, reporting meanwhile,
// and runs here only the parts that no thread of the pool comes for.
void finish(Job &job);
// Whether this thread leaves every part of the work it shares out to the pool's threads, and
// reports while it waits for them: under a watch.
bool handsOver();
// Threads of the pool now (busy or waiting), for tests.
int threads();
// How long a thread waits for parts before it ends, for tests: 0 restores the usual time.
void setIdleMilliseconds(int milliseconds);
// Ends the pool's threads as they finish their parts and waits for them; the parts of later
// calls run on the calling thread. At the program's exit.
void close();

template <typename Part>
void runPart(void *context, int part)
{
    (*static_cast<Part *>(context))(part);
}

// Runs part of the job here, on the calling thread, below a gap of two cache lines. The work's
// captures (the caller's locals, read by every thread at every item) lie in the calling thread's
// frame; a part run right below it would spill its own values onto their cache lines and have
// the other threads' reads of them miss at every item.
void runHere(Job &job, int part);

} // namespace Pool

// Runs work(begin, end, part) for each of rangeCount(count, minimumPerRange) consecutive ranges
// of [0, count), in parallel: the calling thread takes range 0, the pool's threads the others,
// and the calling thread also runs the ranges no thread of the pool was free to take (a call from
// within a range meets the pool busy with the outer call, and mostly runs its ranges itself).
template <typename Work>
void forRanges(qint64 count, qint64 minimumPerRange, Work work)
{
    const int parts = rangeCount(count, minimumPerRange);
    if (parts <= 1) {
        work(qint64(0), count, 0);
        return;
    }
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    auto runPart = [&](int part) {
        try {
            work(rangeBegin(count, parts, part), rangeBegin(count, parts, part + 1), part);
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
        }
    };
    Pool::Job job;
    job.run = &Pool::runPart<decltype(runPart)>;
    job.context = &runPart;
    job.parts = parts;
    const bool handOver = Pool::handsOver();
    job.next = handOver ? 0 : 1;
    Pool::start(job);
    if (!handOver)
        Pool::runHere(job, 0);
    Pool::finish(job);
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// Runs task on a thread of the pool while work takes the ranges of [0, count) as forRanges gives
// them, and returns when both are done: for a step that has to stay on one thread (draws in
// order) beside work that does not wait for it. Without a thread to be had, the task runs on the
// calling thread after the work.
template <typename Task, typename Work>
void alongside(Task task, qint64 count, qint64 minimumPerRange, Work work)
{
    if (threadCount() <= 1) {
        task();
        work(qint64(0), count, 0);
        return;
    }
    std::exception_ptr taskError;
    auto runTask = [&](int) {
        try {
            task();
        } catch (...) {
            taskError = std::current_exception();
        }
    };
    Pool::Job job;
    job.run = &Pool::runPart<decltype(runTask)>;
    job.context = &runTask;
    job.parts = 1;
    Pool::start(job);
    try {
        forRanges(count, minimumPerRange, work);
    } catch (...) {
        Pool::finish(job);
        throw;
    }
    Pool::finish(job);
    if (taskError)
        std::rethrow_exception(taskError);
}

// Runs step on a thread of the pool while the calling thread waits for it (under a watch it
// reports meanwhile, see ParallelWatch.h): for a step that has to stay on one thread and takes
// long at ten million rows, so that the window still takes its events. Without a thread to be
// had, the step runs here.
template <typename Step>
void onPoolThread(Step step)
{
    alongside(step, 0, 1, [](qint64, qint64, int) {});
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
