/*
 * Delays automatic runs of the scene until option changes have paused, using one single-shot timer
 * that each qualifying change restarts. When the timer fires, runDue either starts a normal run
 * through runNow, which tells the client before and after, or settles a swap, as chosen by
 * m_settlingSwap. A run can also be forced early by flush, flushFor or runNow.
 */
#include "document/AutoRunScheduler.h"

#include "graph/BusyIndicator.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/RunMode.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"

#include <utility>

namespace {

bool isAutoRunOn()
{
    return AppContext::current()->isAutoRunOn();
}

} // namespace

AutoRunScheduler::AutoRunScheduler(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AutoRunScheduler::runDue);
}

AutoRunScheduler::~AutoRunScheduler() = default;

void AutoRunScheduler::setScene(GraphScene *scene)
{
    if (m_scene)
        disconnect(m_scene, nullptr, this, nullptr);
    m_scene = scene;
    if (m_scene)
        connect(m_scene, &GraphScene::optionChanged, this, &AutoRunScheduler::onOptionChanged);
}

GraphScene *AutoRunScheduler::scene() const
{
    return m_scene.data();
}

void AutoRunScheduler::onOptionChanged(Node *, bool startsDelay)
{
    if (startsDelay && isAutoRunOn())
        restart();
}

void AutoRunScheduler::releaseClient(AutoRunClient *client)
{
    // Both pointers are cleared because a client released while it is m_runningClient must get no
    // runFinished from that run.
    if (m_client == client)
        m_client = nullptr;
    if (m_runningClient == client)
        m_runningClient = nullptr;
}

void AutoRunScheduler::restart()
{
    m_timer.stop();
    // The delay is in seconds and the timer takes milliseconds: 0.5 becomes 500.
    m_timer.start(int(Settings::current()->processingDelay() * 1000.0));
}

void AutoRunScheduler::restartIfActive()
{
    if (m_timer.isActive())
        restart();
}

void AutoRunScheduler::stop()
{
    m_timer.stop();
    m_settlingSwap = false;
}

// True means a delay was pending and has been handled, even if the client held the run and the
// timer was started again.
bool AutoRunScheduler::flush()
{
    if (!m_timer.isActive())
        return false;
    m_timer.stop();
    runDue();
    return true;
}

void AutoRunScheduler::flushFor(const Node *item)
{
    if (flush())
        return;
    if (item && item->isReady() && item->status() == NodeStatus::NeedsUpdating)
        runNow();
}

bool AutoRunScheduler::runNow()
{
    const bool autoRun = isAutoRunOn();
    if (autoRun) {
        // A held automatic run is put off by another full delay; with auto-run off the client is
        // not asked.
        if (m_client && m_client->holdsRun()) {
            restart();
            return false;
        }
        stop();
    }
    // The client is remembered for the length of the run, so runFinished goes to the one that got
    // runStarting even if m_client changes meanwhile; outer restores the previous value after a
    // nested run.
    AutoRunClient *const outer = std::exchange(m_runningClient, m_client);
    if (m_runningClient)
        m_runningClient->runStarting();
    if (m_scene) {
        BusyIndicator::Scope busy;
        m_scene->run(autoRun ? RunChanges : RunSelected, false);
    }
    if (m_runningClient)
        m_runningClient->runFinished();
    m_runningClient = outer;
    return true;
}

void AutoRunScheduler::restartAfterSwap()
{
    restart();
    m_settlingSwap = true;
}

void AutoRunScheduler::runDue()
{
    // The flag is cleared as it is read, so a swap affects one firing only and the next is a
    // normal run.
    if (!std::exchange(m_settlingSwap, false)) {
        runNow();
        return;
    }
    if (m_scene) {
        m_scene->runChangesIfAutoRun();
        m_scene->clearSelection();
    }
}
