#include "data/Parallel.h"

#include "data/ParallelWatch.h"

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

namespace {
// The watch on this thread, and the stop its loops look at (see Watch).
thread_local Watch *watchHere = nullptr;
thread_local const CancelToken *stopHere = nullptr;
// Reports a little more often than the window takes its events (at most every half second, and
// a run's item passes on a report every quarter of a second).
constexpr auto reportEvery = std::chrono::milliseconds(100);
} // namespace

Watch::Watch(const CancelToken &stop, std::function<void()> report)
    : m_stop(stop)
    , m_report(std::move(report))
    , m_lastReport(std::chrono::steady_clock::now())
    , m_outer(watchHere)
    , m_outerStop(stopHere)
{
    watchHere = this;
    stopHere = &m_stop;
}

Watch::~Watch()
{
    watchHere = m_outer;
    stopHere = m_outerStop;
}

Watch *Watch::ofThisThread()
{
    return watchHere && !watchHere->m_reporting ? watchHere : nullptr;
}

void Watch::reportWhenDue()
{
    if (std::chrono::steady_clock::now() - m_lastReport >= reportEvery)
        report();
    else
        m_stop.throwIfCancelled();
}

void Watch::report()
{
    // What the report's events start works as without a watch, and stops for nobody's request.
    struct Reporting
    {
        Watch &watch;
        Reporting(Watch &w) : watch(w)
        {
            watch.m_reporting = true;
            stopHere = watch.m_outerStop;
        }
        ~Reporting()
        {
            watch.m_reporting = false;
            stopHere = &watch.m_stop;
            watch.m_lastReport = std::chrono::steady_clock::now();
        }
    } reporting(*this);
    if (m_report)
        m_report();
    m_stop.throwIfCancelled();
}

const CancelToken *stopOfThisThread()
{
    return stopHere;
}

void lookedAtStop()
{
    if (Watch *watch = Watch::ofThisThread())
        watch->reportWhenDue();
    else if (stopHere)
        stopHere->throwIfCancelled();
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
                int offered = 0;
                try {
                    m_jobs.push_back(&job);
                    job.queued = true;
                    const int wanted = job.parts - job.next;
                    const int woken = std::min(wanted, m_waiting);
                    for (int i = 0; i < woken; ++i)
                        m_wake.notify_one();
                    offered = woken;
                    // Threads just done with the parts of an earlier call take these too, as they
                    // come back for more; new ones start up to the limit.
                    const int more = std::min(wanted - woken, threadCount() - int(m_threads.size()));
                    for (int i = 0; i < more; ++i) {
                        m_threads.emplace_back([this] { work(); });
                        ++offered;
                    }
                } catch (...) {
                    // No more threads (or memory) to be had: the caller runs what nobody takes.
                }
                // A caller that would wait (under a watch) with no thread coming for the parts
                // runs them itself.
                if (offered == 0 && job.queued && Watch::ofThisThread()) {
                    m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), &job));
                    job.queued = false;
                }
            }
        }
        for (std::thread &thread : ended)
            thread.join();
    }

    void finish(Job &job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (Watch *watch = Watch::ofThisThread()) {
            waitReporting(job, *watch, lock);
            return;
        }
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
    // Under a watch: waits for the pool's threads, reporting between waits, and runs here the
    // parts that no thread is coming for (none free, or none to be had). A stop that a report
    // lets in is not thrown from here: the parts' loops that look at it end by throwing it, and
    // work that does not look at it (a destructor's) ends as it would have; the caller's next
    // report or look throws it. Any other error of a report is thrown once every part has ended.
    void waitReporting(Job &job, Watch &watch, std::unique_lock<std::mutex> &lock)
    {
        std::exception_ptr reportError;
        const auto done = [&job] { return job.next >= job.parts && job.running == 0; };
        while (!done()) {
            if (job.next < job.parts && !job.queued) {
                const int part = take(job);
                lock.unlock();
                runHere(job, part);
                lock.lock();
                continue;
            }
            if (job.done.wait_for(lock, reportEvery, done))
                break;
            // After a stop too, while the parts come to their next look: the window still takes
            // its events.
            if (!reportError) {
                lock.unlock();
                try {
                    watch.report();
                } catch (const Cancelled &) {
                    // Thrown where the parts look at it.
                } catch (...) {
                    reportError = std::current_exception();
                }
                lock.lock();
            }
        }
        lock.unlock();
        if (reportError)
            std::rethrow_exception(reportError);
    }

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
                // The part's loops look at the stop of the thread that started the job.
                stopHere = job.stop;
                job.run(job.context, part);
                stopHere = nullptr;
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
    job.stop = stopHere;
    pool().start(job);
}

bool handsOver()
{
    return Watch::ofThisThread() != nullptr;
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
