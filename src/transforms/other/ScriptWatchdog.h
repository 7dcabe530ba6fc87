#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

// Interrupts a script engine whose current call has run longer than the time limit, so that an
// endless loop in a user's script cannot hold the only thread for ever. A helper thread lives
// for the watchdog's lifetime; the engine is only ever touched through its thread-safe
// interruption flag.
class ScriptWatchdog
{
public:
    ScriptWatchdog(QJSEngine *engine, int limitMilliseconds);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog &) = delete;
    ScriptWatchdog &operator=(const ScriptWatchdog &) = delete;

    // A call starts now and may last up to the limit.
    void arm();
    // The call has ended.
    void disarm();
    // Whether the engine was interrupted since the last clearFired.
    bool fired() const { return m_fired.load(); }
    void clearFired() { m_fired.store(false); }

private:
    void watch();
    static qint64 nowMilliseconds();

    QJSEngine *m_engine;
    const int m_limit;
    std::atomic<qint64> m_deadline{0};
    std::atomic<bool> m_fired{false};
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};
