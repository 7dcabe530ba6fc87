#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class GraphScene;
class Node;

// What works beside the runs a scheduler starts: the panel of the item being edited, which may hold
// a due run back while the user is still choosing, and has its own work before and after a run.
class AutoRunClient
{
public:
    virtual ~AutoRunClient() = default;
    // The run has to wait: an option editor's list or a modal window is open.
    virtual bool holdsRun() const = 0;
    virtual void runStarting() = 0;
    virtual void runFinished() = 0;
};

// The clock of auto run for one scene. An option given a value (the scene's optionChanged) starts
// the processing delay (the "processing_delay" preference) when auto run is on, each further one
// starts it anew, and when it ends without one the scheduler runs the scene's changes. One
// scheduler serves a window; the panels only edit options and report the user's activity here.
class AutoRunScheduler : public QObject
{
    Q_OBJECT

public:
    explicit AutoRunScheduler(QObject *parent = nullptr);
    ~AutoRunScheduler() override;

    // The scene whose option changes start the delay and which runs when it ends; null for none.
    void setScene(GraphScene *scene);
    GraphScene *scene() const;
    // The one client, or null. A client going away releases itself, also from a run under way.
    void setClient(AutoRunClient *client) { m_client = client; }
    void releaseClient(AutoRunClient *client);
    AutoRunClient *client() const { return m_client; }

    // Starts the delay anew.
    void restart();
    // Starts the delay anew only when it is already running: the user is still at work.
    void restartIfActive();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    // Ends a running delay at once: what it waited for runs now. False when no delay was running.
    bool flush();
    // As flush; without a delay running, the item runs now when it is ready and needs a run.
    void flushFor(const Node *item);
    // Runs now: with auto run on, the changes (unless the client holds the run back, which starts
    // the delay again), else the selected items. False when the run was held back.
    bool runNow();

    // Undo or Redo put another scene in place: once the delay has passed its changes (the items that
    // kept no result across the swap) run with auto run on, and nothing stays selected.
    void restartAfterSwap();
    // The delay now running is the one after a swap.
    bool isSettlingSwap() const { return m_settlingSwap && m_timer.isActive(); }

private:
    void onOptionChanged(Node *node, bool startsDelay);
    void runDue();

    QTimer m_timer;
    QPointer<GraphScene> m_scene;
    AutoRunClient *m_client = nullptr;
    // The client of the run under way, which hears of its end even when another one took its place.
    AutoRunClient *m_runningClient = nullptr;
    bool m_settlingSwap = false;
};
