#pragma once

#include <QObject>
#include <QTimer>

// The clock of auto run: an edit starts the processing delay (the "processing_delay" preference),
// each further edit starts it anew, and when it ends without one the changes are due to run. One
// scheduler serves a window; whoever shows the edited item runs the changes when they are due.
class AutoRunScheduler : public QObject
{
    Q_OBJECT

public:
    explicit AutoRunScheduler(QObject *parent = nullptr);

    // Starts the delay anew.
    void restart();
    // Starts the delay anew only when it is already running: the user is still at work.
    void restartIfActive();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    // Ends a running delay at once: the changes are due now. False when no delay was running.
    bool flush();

signals:
    // The delay ended: the changes it waited for are to run now.
    void due();

private:
    QTimer m_timer;
};
