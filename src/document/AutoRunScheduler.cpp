#include "document/AutoRunScheduler.h"

#include "settings/Settings.h"

AutoRunScheduler::AutoRunScheduler(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AutoRunScheduler::due);
}

void AutoRunScheduler::restart()
{
    m_timer.stop();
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
}

bool AutoRunScheduler::flush()
{
    if (!m_timer.isActive())
        return false;
    m_timer.stop();
    emit due();
    return true;
}
