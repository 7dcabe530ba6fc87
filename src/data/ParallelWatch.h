#pragma once

#include "data/CancelToken.h"

#include <chrono>
#include <functional>

namespace Parallel {

// A stop that long steps on the cores look at, and the report that the thread that starts them
// makes while they work: for work whose steps each go over every row at once (a whole column, a
// sort of all the rows), which would otherwise keep the window from its events, a Stop among
// them, for seconds on a large table.
//
// While a watch lasts on a thread (the thread of a run, which takes the window's events at its
// reports), the steps that thread starts (forRanges, alongside) leave every part to the pool's
// threads, and the thread waits for them, reporting every tenth of a second. The parts, and the
// steps they start in turn, look at the watch's stop in their loops (lookAtStop) and end by
// throwing Cancelled, which reaches the caller once every part has ended. A stop is thrown only
// where work looks at it (a report, lookAtStop): a step whose loops do not look (a destructor's,
// rows moving in place) ends as it would have. Parts that no thread of the pool comes for, the
// caller runs itself, reporting from its loops' looks.
class Watch
{
public:
    Watch(const CancelToken &stop, std::function<void()> report);
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    // The watch of this thread, or null; none while its report runs (a step that the report's
    // events start works as it would without one, and stops for nobody).
    static Watch *ofThisThread();
    // Reports when a tenth of a second has gone since the last report; otherwise looks at the
    // stop.
    void reportWhenDue();
    // Reports now, then throws Cancelled when the work was asked to stop.
    void report();

private:
    const CancelToken &m_stop;
    std::function<void()> m_report;
    std::chrono::steady_clock::time_point m_lastReport;
    Watch *m_outer;
    const CancelToken *m_outerStop;
    bool m_reporting = false;
};

// The stop that this thread's loops look at: a watch's, or that of the step whose part the thread
// runs. Null when nobody can stop the work.
const CancelToken *stopOfThisThread();
void lookedAtStop();

// A long loop's look at the stop of its step, every few thousand items: throws Cancelled when the
// work was asked to stop, and on the thread of a watch reports when due. Without a watch it costs
// a call that reads a thread's variable.
inline void lookAtStop()
{
    if (stopOfThisThread())
        lookedAtStop();
}

} // namespace Parallel
