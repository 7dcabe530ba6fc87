/*
 * Drives the delayed automatic run of a graph scene: started, restarted, stopped, flushed early,
 * held back by a client and used after a scene swap. Each test builds a fixture whose scheduler
 * serves a scene with one node, pushes the scheduler directly or through the node's announcements,
 * then reads the scheduler's state, the node's process count or the client's journal. Whether
 * changes run by themselves comes from a context that init() makes current before each test and
 * cleanup() replaces with the earlier one.
 */
#include "document/AutoRunScheduler.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"

#include "graph/FakeNode.h"
#include "testmain.h"

#include <memory>

namespace {

// The override reads the field at each call, so a test can flip auto run halfway through without
// installing the context again.
class AutoRunContext : public AppContext
{
public:
    bool isAutoRunOn() const override { return autoRun; }
    bool autoRun = true;
};

// A client that writes down what the scheduler asks of it.
class Client : public AutoRunClient
{
public:
    bool holdsRun() const override { return hold; }
    void runStarting() override { journal.append(QStringLiteral("starting")); }
    void runFinished() override { journal.append(QStringLiteral("finished")); }

    bool hold = false;
    // Calls in the order they came; "starting" without "finished" shows that the client was let go
    // during the run.
    QStringList journal;
};

// One item that needs a run, in a scene the scheduler serves.
struct Fixture
{
    // The node gets no status here because it starts out due: the first delay already brings
    // runs() to 1.
    Fixture()
    {
        scene.addNode(node);
        scheduler.setScene(&scene);
        scheduler.setClient(&client);
    }
    int runs() const { return node->processCount; }

    GraphScene scene;
    FakeNode *node = new FakeNode(QStringLiteral("A"));
    AutoRunScheduler scheduler;
    Client client;
};

} // namespace

class TstAutoRunScheduler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void delayRunsTheChanges();
    void optionChangesStartTheDelay_data();
    void optionChangesStartTheDelay();
    void flushWithoutDelay_data();
    void flushWithoutDelay();
    void clientHoldsAndFramesTheRun();
    void swapRunsChangesAndClearsSelection_data();
    void swapRunsChangesAndClearsSelection();

private:
    AutoRunContext m_context;
    AppContext *m_previous = nullptr;
};

void TstAutoRunScheduler::init()
{
    Settings::current()->setProcessingDelay(0.05);
    // Qt Test calls init() before each data row as well, so a row that switched auto run off does
    // not affect the next.
    m_context.autoRun = true;
    // Has to be read before setCurrent() replaces it, or cleanup() would have nothing to put back.
    m_previous = AppContext::current();
    AppContext::setCurrent(&m_context);
}

void TstAutoRunScheduler::cleanup()
{
    AppContext::setCurrent(m_previous);
}

void TstAutoRunScheduler::delayRunsTheChanges()
{
    Fixture f;
    f.scheduler.restartIfActive();
    QVERIFY(!f.scheduler.isActive());
    f.scheduler.restart();
    QVERIFY(f.scheduler.isActive());
    f.scheduler.stop();
    QVERIFY(!f.scheduler.isActive());
    // Two restarts in a row must end in a single run. The count is still 0 right after them
    // because no events have been handled yet; QTRY_COMPARE handles them while it waits.
    f.scheduler.restart();
    f.scheduler.restartIfActive();
    QCOMPARE(f.runs(), 0);
    QTRY_COMPARE(f.runs(), 1);
    QVERIFY(!f.scheduler.isActive());
    QCOMPARE(f.node->status(), NodeStatus::UpToDate);

    // A flush while the delay runs runs at once and ends the delay.
    f.node->setStatus(NodeStatus::NeedsUpdating, true);
    f.scheduler.restart();
    QVERIFY(f.scheduler.flush());
    QVERIFY(!f.scheduler.isActive());
    QCOMPARE(f.runs(), 2);
    // With no delay pending, flush() answers false and the count stays at 2.
    QVERIFY(!f.scheduler.flush());
    QCOMPARE(f.runs(), 2);
}

void TstAutoRunScheduler::optionChangesStartTheDelay_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<bool>("startsDelay");
    // True when both other columns are: a manual context keeps the delay from starting even if the
    // option asks for it.
    QTest::addColumn<bool>("active");
    QTest::newRow("auto run") << true << true << true;
    QTest::newRow("auto run, runs on request") << true << false << false;
    QTest::newRow("manual") << false << true << false;
}

void TstAutoRunScheduler::optionChangesStartTheDelay()
{
    QFETCH(bool, autoRun);
    QFETCH(bool, startsDelay);
    QFETCH(bool, active);
    m_context.autoRun = autoRun;
    Fixture f;
    f.node->announceOptionChange(startsDelay);
    QCOMPARE(f.scheduler.isActive(), active);

    // A scene the scheduler no longer serves starts nothing.
    f.scheduler.stop();
    GraphScene other;
    auto *elsewhere = new FakeNode(QStringLiteral("B"));
    other.addNode(elsewhere);
    f.scheduler.setScene(&other);
    f.node->announceOptionChange(startsDelay);
    QVERIFY(!f.scheduler.isActive());
    // The same announcement from the scene now served gives the first half's result, so the
    // silence before came from the change of scene.
    elsewhere->announceOptionChange(startsDelay);
    QCOMPARE(f.scheduler.isActive(), active);
    f.scheduler.stop();
}

void TstAutoRunScheduler::flushWithoutDelay_data()
{
    QTest::addColumn<bool>("note");
    // Carried as int and cast back to NodeStatus in the test, so the enum need not be a registered
    // metatype.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("processed");
    QTest::newRow("ready input needing update") << false << int(NodeStatus::NeedsUpdating) << true;
    QTest::newRow("ready input up to date") << false << int(NodeStatus::UpToDate) << false;
    QTest::newRow("note, never ready") << true << int(NodeStatus::NeedsUpdating) << false;
}

void TstAutoRunScheduler::flushWithoutDelay()
{
    QFETCH(bool, note);
    QFETCH(int, status);
    QFETCH(bool, processed);
    Fixture f;
    std::unique_ptr<Node> noteNode;
    Node *item = f.node;
    if (note) {
        noteNode = std::make_unique<NoteNode>(-1, QStringLiteral("A"), 0, Qt::yellow);
        item = noteNode.get();
    }
    item->setStatus(NodeStatus(status), false);
    f.scheduler.flushFor(item);
    // The journal is asked instead of runs(), which counts the fixture's node and not the note. It
    // would also betray a run of that node, still due in the note's row.
    QCOMPARE(!f.client.journal.isEmpty(), processed);
}

void TstAutoRunScheduler::clientHoldsAndFramesTheRun()
{
    Fixture f;
    f.client.hold = true;
    // While the client holds it, a due run waits for another delay.
    QVERIFY(!f.scheduler.runNow());
    QVERIFY(f.scheduler.isActive());
    // True although nothing ran: the result tells that a delay was pending, and the held run has
    // started a new one.
    QVERIFY(f.scheduler.flush());
    QVERIFY(f.scheduler.isActive());
    QCOMPARE(f.runs(), 0);
    QVERIFY(f.client.journal.isEmpty());

    f.client.hold = false;
    QVERIFY(f.scheduler.flush());
    QCOMPARE(f.runs(), 1);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(f.client.journal, (QStringList{"starting", "finished"}));

    // Without auto run the selected items run, whatever the client holds, and a running delay stays.
    m_context.autoRun = false;
    f.client.hold = true;
    f.node->setStatus(NodeStatus::NeedsUpdating, true);
    f.node->setSelected(true);
    f.scheduler.restart();
    QVERIFY(f.scheduler.runNow());
    QVERIFY(f.scheduler.isActive());
    QCOMPARE(f.runs(), 2);
    f.scheduler.stop();

    // A client that went away during its run hears nothing of its end.
    m_context.autoRun = true;
    f.client.journal.clear();
    f.node->setStatus(NodeStatus::NeedsUpdating, true);
    // Called in the middle of the node's work, after runStarting() and before the run ends.
    f.node->whileWorking = [&f](Node *) { f.scheduler.releaseClient(&f.client); };
    // Auto run is on again, so a client still holding would postpone this run instead of letting
    // it start.
    f.client.hold = false;
    QVERIFY(f.scheduler.runNow());
    QCOMPARE(f.client.journal, QStringList{"starting"});
    QVERIFY(!f.scheduler.client());
}

void TstAutoRunScheduler::swapRunsChangesAndClearsSelection_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::newRow("auto run") << true;
    QTest::newRow("manual") << false;
}

void TstAutoRunScheduler::swapRunsChangesAndClearsSelection()
{
    QFETCH(bool, autoRun);
    m_context.autoRun = autoRun;
    Fixture f;
    f.node->setSelected(true);
    f.scheduler.restartAfterSwap();
    QVERIFY(f.scheduler.isSettlingSwap());
    QTRY_VERIFY(!f.scheduler.isSettlingSwap());
    // In the manual row the node is selected and due, yet does not run: unlike runNow(), the end
    // of a swap does not fall back on the selection.
    QCOMPARE(f.runs(), autoRun ? 1 : 0);
    QVERIFY(f.scene.nodes(true).isEmpty());
    // The swap's run is the scene's own: the client is not asked.
    QVERIFY(f.client.journal.isEmpty());

    // Stopping the delay ends the swap's wait too: the next delay is an ordinary one again.
    f.scheduler.restartAfterSwap();
    f.scheduler.stop();
    f.scheduler.restart();
    QVERIFY(!f.scheduler.isSettlingSwap());
    f.scheduler.stop();
}

MIROVANE_TEST_MAIN(TstAutoRunScheduler)
#include "tst_autorunscheduler.moc"
