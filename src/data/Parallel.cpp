#include "data/Parallel.h"

#include <QThread>

#include <algorithm>
#include <atomic>

namespace Parallel {

namespace {
std::atomic<int> threadLimit{0};
std::atomic<qint64> minimumOverride{0};
} // namespace

// Past this many threads the steps here gain little, while every thread costs memory of its own
// (a heap, a block in flight); a container may also see far more cores than it may use.
constexpr int maximumThreads = 16;

int threadCount()
{
    static const int cores = std::clamp(QThread::idealThreadCount(), 1, maximumThreads);
    const int limit = threadLimit.load(std::memory_order_relaxed);
    return limit > 0 ? std::min(limit, cores) : cores;
}

void setThreadLimit(int threads)
{
    threadLimit.store(std::max(0, threads), std::memory_order_relaxed);
}

void setMinimumRangeOverride(qint64 items)
{
    minimumOverride.store(std::max<qint64>(0, items), std::memory_order_relaxed);
}

qint64 minimumRangeOverride()
{
    return minimumOverride.load(std::memory_order_relaxed);
}

} // namespace Parallel
