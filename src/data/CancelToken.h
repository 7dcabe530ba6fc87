#pragma once

#include <atomic>

// A stop request for one piece of work (a run, a search). Whoever owns the work owns the token
// and hands it to the code that does the work; the Stop command cancels it and the work checks it
// between steps. A fresh token per run means a request can never outlive the run it was meant for.
class CancelToken
{
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
};
