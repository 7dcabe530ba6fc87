#include "data/Parallel.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <mutex>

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

namespace Pool {

namespace {

// A thread with no part to take for this long ends, and its heap's memory goes back: the steps of
// a run follow one another far closer than that, while a program left waiting for its user keeps
// no memory for threads that have nothing to do.
constexpr int idleMilliseconds = 5000;
std::atomic<int> idleOverride{0};

std::chrono::milliseconds idleTime()
{
    const int override = idleOverride.load(std::memory_order_relaxed);
    return std::chrono::milliseconds(override > 0 ? override : idleMilliseconds);
}

class Threads
{
public:
    void start(Job &job)
    {
        std::list<std::thread> ended;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ended.splice(ended.end(), m_ended);
            if (!m_closed && job.next < job.parts) {
                try {
                    m_jobs.push_back(&job);
                    job.queued = true;
                    const int wanted = job.parts - job.next;
                    const int woken = std::min(wanted, m_waiting);
                    for (int i = 0; i < woken; ++i)
                        m_wake.notify_one();
                    // Threads just done with the parts of an earlier call take these too, as they
                    // come back for more; new ones start up to the limit.
                    const int more = std::min(wanted - woken, threadCount() - int(m_threads.size()));
                    for (int i = 0; i < more; ++i)
                        m_threads.emplace_back([this] { work(); });
                } catch (...) {
                    // No more threads (or memory) to be had: the caller runs what nobody takes.
                }
            }
        }
        for (std::thread &thread : ended)
            thread.join();
    }

    void finish(Job &job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (job.next < job.parts) {
            const int part = take(job);
            lock.unlock();
            runHere(job, part);
            lock.lock();
        }
        job.done.wait(lock, [&job] { return job.running == 0; });
    }

    void wakeWaiting()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_wake.notify_all();
    }

    int threads()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_threads.size());
    }

    void close()
    {
        std::list<std::thread> threads;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            threads.splice(threads.end(), m_threads);
            threads.splice(threads.end(), m_ended);
        }
        m_wake.notify_all();
        for (std::thread &thread : threads)
            thread.join();
    }

private:
    // With the lock held: takes the job's next part, and the job off the queue with its last.
    int take(Job &job)
    {
        const int part = job.next++;
        if (job.next >= job.parts && job.queued) {
            m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), &job));
            job.queued = false;
        }
        return part;
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_closed)
                return; // close() joins this thread
            if (!m_jobs.empty()) {
                Job &job = *m_jobs.front();
                const int part = take(job);
                ++job.running;
                lock.unlock();
                job.run(job.context, part);
                lock.lock();
                // The job's owner may return, and the job end, once it holds the lock again.
                if (--job.running == 0 && !job.queued)
                    job.done.notify_all();
                continue;
            }
            // The idle time is looked at again on every wake, so that a shorter one set meanwhile
            // holds for the threads already waiting.
            ++m_waiting;
            const auto since = std::chrono::steady_clock::now();
            bool idle = false;
            while (!m_closed && m_jobs.empty() && !idle) {
                const auto left = idleTime() - (std::chrono::steady_clock::now() - since);
                idle = left <= std::chrono::steady_clock::duration::zero()
                       || m_wake.wait_for(lock, left) == std::cv_status::timeout;
            }
            --m_waiting;
            if (idle && !m_closed && m_jobs.empty())
                break;
        }
        // Idle for long: this thread ends, and the next start (or close) joins it.
        const std::thread::id self = std::this_thread::get_id();
        const auto own = std::find_if(m_threads.begin(), m_threads.end(),
                                      [self](const std::thread &thread) { return thread.get_id() == self; });
        m_ended.splice(m_ended.end(), m_threads, own);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake; // the threads waiting for parts
    std::vector<Job *> m_jobs;      // jobs with parts nobody has taken, oldest first
    std::list<std::thread> m_threads;
    std::list<std::thread> m_ended; // threads that ended on their own, still to be joined
    int m_waiting = 0;
    bool m_closed = false;
};

// Made on first use and never destroyed, so that a call made while the program's statics are
// destroyed still finds it (closed: its parts run on the caller). The closer, made with it,
// ends the threads at exit before the statics made earlier are destroyed.
Threads &pool()
{
    static Threads *const threads = new Threads;
    static const struct Closer
    {
        ~Closer() { threads->close(); }
    } closer;
    return *threads;
}

} // namespace

void start(Job &job)
{
    pool().start(job);
}

void finish(Job &job)
{
    pool().finish(job);
}

void runHere(Job &job, int part)
{
    alignas(64) volatile char gap[128];
    gap[0] = 0;
    job.run(job.context, part);
    gap[127] = gap[0];
}

int threads()
{
    return pool().threads();
}

void setIdleMilliseconds(int milliseconds)
{
    idleOverride.store(std::max(0, milliseconds), std::memory_order_relaxed);
    pool().wakeWaiting();
}

void close()
{
    pool().close();
}

} // namespace Pool

} // namespace Parallel
