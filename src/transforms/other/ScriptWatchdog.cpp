#include "transforms/other/ScriptWatchdog.h"

#include <QJSEngine>

#include <chrono>

namespace {

// How often the helper thread looks at the clock: small against any sensible limit.
const int pollMilliseconds = 20;

} // namespace

ScriptWatchdog::ScriptWatchdog(QJSEngine *engine, int limitMilliseconds)
    : m_engine(engine), m_limit(limitMilliseconds), m_thread([this] { watch(); })
{
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

qint64 ScriptWatchdog::nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ScriptWatchdog::arm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deadline.store(nowMilliseconds() + m_limit);
}

// Taking the lock waits out a firing in progress, so that after disarm fired() is final for
// the call that just ended.
void ScriptWatchdog::disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deadline.store(0);
}

void ScriptWatchdog::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, std::chrono::milliseconds(pollMilliseconds));
        const qint64 deadline = m_deadline.load();
        if (deadline != 0 && nowMilliseconds() > deadline) {
            m_deadline.store(0);
            m_fired.store(true);
            m_engine->setInterrupted(true);
        }
    }
}
