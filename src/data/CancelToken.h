#pragma once

#include <atomic>
#include <exception>

// What work throws when it finds its token cancelled: it leaves every loop and call the work is
// in at once, on any thread, and whoever owns the token catches it where the work began. Work on
// worker threads reaches the caller once every thread has ended (Parallel::forRanges).
class Cancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "Cancelled"; }
};

// A stop request for one piece of work (a run, a search). Whoever owns the work owns the token
// and hands it to the code that does the work; the Stop command cancels it and the work checks it
// between steps. A fresh token per run means a request can never outlive the run it was meant for.
class CancelToken
{
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // Throws Cancelled once cancelled. A relaxed load: loops call it every few thousand steps,
    // or once per piece of work on a worker thread.
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw Cancelled();
    }

    // A token nobody cancels, for work that runs without a request to answer to.
    static const CancelToken &none()
    {
        static const CancelToken never;
        return never;
    }

private:
    std::atomic<bool> m_cancelled{false};
};
