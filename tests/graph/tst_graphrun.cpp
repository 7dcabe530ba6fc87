/*
 * Checks how a graph of items is run: the order of processing, what is logged and signalled, and
 * how stops, errors and the memory limit change a run. A typical test builds a small Graph of
 * FakeNode items, starts scene.run() in one of the run modes, and then reads the journal, the log,
 * the item statuses and the signal spies. Callbacks set as whileWorking let a test act in the
 * middle of a run. Settings, prompter and memory provider are installed once through static or
 * global setters and shared by the tests, so cleanup has to put the memory reading and the limit
 * back after each one.
 */
#include "data/ProcessMemory.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/MaxMemoryException.h"
#include "graph/NodeLinks.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"

#include "FakeNode.h"
#include "testmain.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Answers the memory question as told and counts how often it was asked.
class ScriptedPrompter : public Prompter
{
public:
    // Unless a test sets this, the prompter declines, as a user would who does not raise the
    // limit.
    bool goOn = false;
    // Lies above both the limit of 4 that cleanup restores and the 4.2 that memoryLimit reports,
    // so once it is accepted the same usage no longer exceeds the limit.
    double newLimit = 5;
    int asked = 0;

    // The answer has two parts, the return value and *limit. On a refusal *limit stays as the
    // caller had it. The question is counted before the answer is chosen, so refusals count too.
    bool askRaiseMemoryLimit(QWidget *, double, double, double *limit) override
    {
        ++asked;
        if (goOn)
            *limit = newLimit;
        return goOn;
    }
    // The remaining questions get fixed answers, so that no dialog opens and blocks a test:
    // several files are accepted, while no file type and no worksheet is chosen.
    bool confirmMultipleFiles(QWidget *, const QString &) override { return true; }
    bool askFileType(QWidget *, const QString &, const QList<FileType> &, FileType *) override { return false; }
    QStringList chooseWorksheets(QWidget *, const QStringList &, const QString &, bool, int) override { return {}; }
};

// A scene with a journal of processing order and a log.
struct Graph
{
    GraphScene scene;
    // Handed by pointer to each item that add creates, so their names land in one list in the
    // order in which they are processed.
    QStringList journal;
    // Filled by the collector set up in the constructor. A test may clear it between two runs to
    // look at the second one alone.
    QStringList log;

    // Collecting begins before there is any item, so the very first line of the first run is
    // caught as well.
    Graph() { collectLog(&scene, &log); }

    // The defaults make a source: no inputs and the input kind. The position is more than looks,
    // since sources run column by column and from top to bottom within a column.
    FakeNode *add(const QString &name, QPointF position, int maxInputs = 0, int kind = Node::InputType)
    {
        auto *node = new FakeNode(name, kind, maxInputs, &journal);
        scene.addNode(node);
        node->setPos(position);
        return node;
    }
    // Connects the inputs in list order. The item gets room for exactly as many inputs as the list
    // holds, and for one if the list is empty, because a connection beyond an item's inputs is
    // refused.
    FakeNode *addBelow(const QString &name, QPointF position, QList<Node *> inputs)
    {
        FakeNode *node = add(name, position, std::max(1, int(inputs.size())), Node::OutputType);
        for (Node *input : inputs)
            scene.addConnection(input, node);
        return node;
    }
    // Compares whole lines, so it suits only lines without a time or duration, such as the status
    // summary. The number also tells a line logged twice from one logged once.
    int count(const QString &line) const { return log.count(line); }
    // For lines that carry a time or duration after their fixed start, which differ from run to
    // run.
    bool hasPrefix(const QString &prefix) const
    {
        for (const QString &line : log) {
            if (line.startsWith(prefix))
                return true;
        }
        return false;
    }
};

} // namespace

// Each data-driven test has a partner ending in _data that Qt Test calls first to fill a table.
// The test is then called once per row and reads it with QFETCH, so column names and types must
// agree in both.
class TstGraphRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void twoSourcesIntoTwoInputItem();
    void emptyGraphLogsStartAndEndOnly();
    void upToDateGraphProcessesNothing();
    void stopDuringFirstSource();
    void stopLeftSetProcessesNothing();
    void nestedRunReturnsAtOnce();
    void errorStopsEverythingBelow();
    void runChangesRetriesErrors();
    void runSelected_data();
    void runSelected();
    void runSelectedEndsWhenNothingCanBeTaken();
    void sourcesInColumnRunTopToBottom();
    void progressSignals();
    void batchReleasesInputAfterLastConsumer();
    void statusPropagationVisitsEachItemOnce();
    void handOnStaysLinearOnDiamonds();
    void progressThrottle();
    void stateOfARunMadeAtTheFirstRun();
    void memoryLimit_data();
    void memoryLimit();
    void repaintsAskedOnlyWhereShown_data();
    void repaintsAskedOnlyWhereShown();

private:
    // Gives the settings file a place that is removed again when the test object goes.
    QTemporaryDir m_dir;
    // Registered by address in initTestCase, so it must live as long as tests run, which it does
    // as a member. Its answer and count carry over from one test to the next.
    ScriptedPrompter m_prompter;
};

void TstGraphRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QSignalSpy stores signal arguments as QVariant, and it can do so for a Node pointer only if
    // the type is registered.
    qRegisterMetaType<Node *>("Node*");
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("graphrun.ini"))));
    Prompter::setCurrent(&m_prompter);
    // Well below the limit of 4.0 that cleanup sets, so tests that are not about memory do not run
    // into the question.
    setProcessMemoryProvider([] { return 0.5; });
}

// Qt Test calls this after each test function and, for data-driven ones, after each row. That is
// why one row of memoryLimit can raise the limit to 5 and whatever follows still starts from 4.
void TstGraphRun::cleanup()
{
    setProcessMemoryProvider([] { return 0.5; });
    Settings::current()->setMaxMemoryUsage(4.0);
}

// An item with two inputs must wait for both and then be processed once, not once per input. The
// test also pins down the whole log of a run that processed something: five lines in a fixed
// order.
void TstGraphRun::twoSourcesIntoTwoInputItem()
{
    Graph g;
    FakeNode *a = g.add(QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = g.add(QStringLiteral("B"), QPointF(0, 200));
    FakeNode *join = g.addBelow(QStringLiteral("J"), QPointF(300, 100), {a, b});
    QSignalSpy processed(&g.scene, &GraphScene::nodeProcessed);

    g.scene.run(RunChanges, true);

    QCOMPARE(join->processCount, 1);
    QCOMPARE(g.journal, QStringList({"A", "B", "J"}));
    QCOMPARE(processed.count(), 3);
    QCOMPARE(g.log.size(), 5);
    QVERIFY(g.log[0].startsWith(QStringLiteral("Started run at: ")));
    // The fixed start is 16 characters long with the space after the colon, so what is left is
    // just the time, which must be readable in Qt's text format.
    const QDateTime started = QDateTime::fromString(g.log[0].mid(16), Qt::TextDate);
    QVERIFY(started.isValid());
    QVERIFY(g.log[1].startsWith(QStringLiteral("Ended run at: ")));
    QVERIFY(g.log[2].startsWith(QStringLiteral("3 item(s) processed in ")));
    QVERIFY(g.log[2].endsWith(QStringLiteral(" second(s)")));
    QCOMPARE(g.log[3], QStringLiteral("Up to date: 3, Needs updating: 0, Error: 0"));
    QCOMPARE(g.log[4], QStringLiteral("0 item(s) with warnings\n"));
    // The id comes from a counter shared by all items, so it is filled in here instead of being
    // written out.
    QCOMPARE(a->processedLogLine(),
             QStringLiteral("  Processed Input 'A' Id=%1 (2 cols x 3 rows) in 0.001 second(s) [fine], Up to date")
                 .arg(a->id()));
}

// A run without items still reports itself in full: progress goes from 0 to 100 and interaction is
// locked and released again. The three summary lines are absent because nothing was processed.
void TstGraphRun::emptyGraphLogsStartAndEndOnly()
{
    Graph g;
    QSignalSpy progress(&g.scene, &GraphScene::showProgress);
    QSignalSpy completed(&g.scene, &GraphScene::completedTransforms);
    QSignalSpy allow(&g.scene, &GraphScene::allowUserInteraction);

    g.scene.run(RunEverything, true);

    QCOMPARE(g.log.size(), 2);
    QVERIFY(g.log[0].startsWith(QStringLiteral("Started run at: ")));
    QVERIFY(g.log[1].startsWith(QStringLiteral("Ended run at: ")));
    QCOMPARE(progress.count(), 2);
    QCOMPARE(progress[0][0].toInt(), 0);
    QCOMPARE(progress[1][0].toInt(), 100);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(allow.count(), 2);
    QCOMPARE(allow[0][0].toBool(), false);
    QCOMPARE(allow[1][0].toBool(), true);
    QVERIFY(!g.scene.isRunning());
}

// The first run brings both items up to date. With the log cleared, the second must leave the
// process counts at 1 and log only its start and end, just like a run of an empty graph.
void TstGraphRun::upToDateGraphProcessesNothing()
{
    Graph g;
    FakeNode *a = g.add(QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = g.addBelow(QStringLiteral("B"), QPointF(300, 0), {a});
    g.scene.run(RunChanges, true);
    g.log.clear();

    g.scene.run(RunChanges, true);

    QCOMPARE(a->processCount, 1);
    QCOMPARE(b->processCount, 1);
    QCOMPARE(g.log.size(), 2);
}

// An item already begun when the stop comes is finished and counts as up to date. Neither its
// consumer D1 nor the other sources are started, which leaves 1 of 6 items up to date and 5 stale.
void TstGraphRun::stopDuringFirstSource()
{
    Graph g;
    FakeNode *s1 = g.add(QStringLiteral("S1"), QPointF(0, 0));
    FakeNode *s2 = g.add(QStringLiteral("S2"), QPointF(0, 200));
    FakeNode *s3 = g.add(QStringLiteral("S3"), QPointF(0, 400));
    FakeNode *d1 = g.addBelow(QStringLiteral("D1"), QPointF(300, 0), {s1});
    FakeNode *d2 = g.addBelow(QStringLiteral("D2"), QPointF(300, 200), {s2});
    FakeNode *d3 = g.addBelow(QStringLiteral("D3"), QPointF(300, 400), {s3});
    s1->whileWorking = [&g](FakeNode *) { g.scene.requestStop(); };

    g.scene.run(RunEverything, true);

    QCOMPARE(g.count(QStringLiteral("  Stopped by user")), 1);
    QCOMPARE(s1->status(), NodeStatus::UpToDate);
    for (Node *node : QList<Node *>{d1, s2, d2, s3, d3})
        QCOMPARE(node->status(), NodeStatus::NeedsUpdating);
    QVERIFY(g.hasPrefix(QStringLiteral("Ended run at: ")));
    QVERIFY(g.hasPrefix(QStringLiteral("1 item(s) processed in ")));
    QCOMPARE(g.count(QStringLiteral("Up to date: 1, Needs updating: 5, Error: 0")), 1);
    QVERIFY(!g.scene.isRunning());
}

// Here no item is begun at all, so unlike in stopDuringFirstSource the summary lines are missing:
// the log is the start, the stop and the end.
void TstGraphRun::stopLeftSetProcessesNothing()
{
    Graph g;
    FakeNode *a = g.add(QStringLiteral("A"), QPointF(0, 0));
    // Stop asked as the run starts, before its first item.
    QObject::connect(&g.scene, &GraphScene::showLogMessage, &g.scene, [&g] { g.scene.requestStop(); });

    g.scene.run(RunChanges, true);

    QCOMPARE(a->processCount, 0);
    QCOMPARE(g.log.size(), 3);
    QCOMPARE(g.log[1], QStringLiteral("  Stopped by user"));
    QVERIFY(g.log[2].startsWith(QStringLiteral("Ended run at: ")));
}

// A run started from within a run must return without doing anything. If the inner call went
// ahead, A would be processed a second time and a second start line would be logged, so both are
// counted.
void TstGraphRun::nestedRunReturnsAtOnce()
{
    Graph g;
    FakeNode *a = g.add(QStringLiteral("A"), QPointF(0, 0));
    bool wasRunning = false;
    a->whileWorking = [&](FakeNode *) {
        wasRunning = g.scene.isRunning();
        g.scene.run(RunEverything, true);
    };

    g.scene.run(RunEverything, true);

    QVERIFY(wasRunning);
    QCOMPARE(a->processCount, 1);
    QCOMPARE(g.count(QStringLiteral("Up to date: 1, Needs updating: 0, Error: 0")), 1);
    int starts = 0;
    for (const QString &line : g.log)
        starts += line.startsWith(QStringLiteral("Started run at: ")) ? 1 : 0;
    QCOMPARE(starts, 1);
}

// Only A itself gets the error. B and C are not tried and go on needing an update, so the summary
// counts 0 + 2 + 1 = 3 items. The message A adds while failing makes it the one item with
// warnings.
void TstGraphRun::errorStopsEverythingBelow()
{
    Graph g;
    FakeNode *a = g.add(QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = g.addBelow(QStringLiteral("B"), QPointF(300, 0), {a});
    FakeNode *c = g.addBelow(QStringLiteral("C"), QPointF(600, 0), {b});
    a->fail = true;
    a->warningToAdd = QStringLiteral("cannot read");

    g.scene.run(RunEverything, true);

    QCOMPARE(a->status(), NodeStatus::Error);
    QCOMPARE(b->processCount, 0);
    QCOMPARE(c->processCount, 0);
    QCOMPARE(b->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(g.count(QStringLiteral("Up to date: 0, Needs updating: 2, Error: 1")), 1);
    QCOMPARE(g.count(QStringLiteral("1 item(s) with warnings\n")), 1);
}

// RunChanges takes up items in error along with stale ones. A reaches a count of 2 because the
// failed attempt counts too, and B, left stale by the failure, follows in the same run.
void TstGraphRun::runChangesRetriesErrors()
{
    Graph g;
    FakeNode *a = g.add(QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = g.addBelow(QStringLiteral("B"), QPointF(300, 0), {a});
    a->fail = true;
    g.scene.run(RunEverything, true);
    a->fail = false;

    g.scene.run(RunChanges, true);

    QCOMPARE(a->processCount, 2);
    QCOMPARE(a->status(), NodeStatus::UpToDate);
    QCOMPARE(b->status(), NodeStatus::UpToDate);
}

// In the first row processing B makes C stale, since C is fed by B but is not selected. In the
// second, making A stale has made B and C stale as well, so selecting C pulls in the whole chain.
// In the third, B and C are both stale, but only B was asked for.
void TstGraphRun::runSelected_data()
{
    QTest::addColumn<QString>("stale");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("expectedJournal");
    QTest::addColumn<QString>("statuses");

    // Chain A -> B -> C, all up to date before the selected run. Statuses: A B C with
    // u = up to date, n = needs updating.
    QTest::newRow("only the selection") << QString() << "B" << QStringList{"B"} << "uun";
    QTest::newRow("stale ancestors come first") << "A" << "C" << QStringList{"A", "B", "C"} << "uuu";
    QTest::newRow("selection above stale part") << "B" << "B" << QStringList{"B"} << "uun";
}

// Starts from a chain that is fully up to date, then makes part of it stale and selects one item,
// so that the outcome is due to the selected run alone.
void TstGraphRun::runSelected()
{
    QFETCH(QString, stale);
    QFETCH(QString, selected);
    QFETCH(QStringList, expectedJournal);
    QFETCH(QString, statuses);

    Graph g;
    FakeNode *a = g.add(QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = g.addBelow(QStringLiteral("B"), QPointF(300, 0), {a});
    FakeNode *c = g.addBelow(QStringLiteral("C"), QPointF(600, 0), {b});
    g.scene.run(RunEverything, true);
    // The full run has just written A, B and C here.
    g.journal.clear();
    const QHash<QString, FakeNode *> byName{{"A", a}, {"B", b}, {"C", c}};
    // The mark is passed on to the items below, as with a real change. A row that names no item
    // leaves the chain up to date.
    if (!stale.isEmpty())
        byName[stale]->setStatus(NodeStatus::NeedsUpdating, true);
    byName[selected]->setSelected(true);

    g.scene.run(RunSelected, true);

    QCOMPARE(g.journal, expectedJournal);
    // Any status other than up to date shows as n, an error included.
    QString actual;
    for (FakeNode *node : {a, b, c})
        actual += node->status() == NodeStatus::UpToDate ? QLatin1Char('u') : QLatin1Char('n');
    QCOMPARE(actual, statuses);
}

// A run that went on until its selection is up to date would never return here, because the error
// above C blocks the way. Reaching the checks at all is therefore part of the test.
void TstGraphRun::runSelectedEndsWhenNothingCanBeTaken()
{
    Graph g;
    FakeNode *a = g.add(QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = g.addBelow(QStringLiteral("B"), QPointF(300, 0), {a});
    FakeNode *c = g.addBelow(QStringLiteral("C"), QPointF(600, 0), {b});
    a->fail = true;
    c->setSelected(true);

    // A fails again, B can never become ready, so C waits on an input that stays stale: the run
    // must still end with its closing lines.
    g.scene.run(RunSelected, true);

    QCOMPARE(a->status(), NodeStatus::Error);
    QCOMPARE(b->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(c->status(), NodeStatus::NeedsUpdating);
    QVERIFY(g.hasPrefix(QStringLiteral("Ended run at: ")));
    QVERIFY(!g.scene.isRunning());
}

// Columns come before heights. Right has the smallest y, -50, but lies 1.1 units beyond Upper and
// so runs last. Upper and Lower are 0.9 apart and go by height, 0 before 300.
void TstGraphRun::sourcesInColumnRunTopToBottom()
{
    Graph g;
    // Less than one unit apart horizontally: one column, so the upper one runs first even though
    // it lies further right.
    g.add(QStringLiteral("Lower"), QPointF(100.0, 300));
    g.add(QStringLiteral("Upper"), QPointF(100.9, 0));
    g.add(QStringLiteral("Right"), QPointF(102, -50));

    g.scene.run(RunEverything, true);

    QCOMPARE(g.journal, QStringList({"Upper", "Lower", "Right"}));
}

// With two items the progress is 0 at the start, 50 after A, 100 after B, and 100 once more as the
// run closes. An empty graph gives only the first and the last of these.
void TstGraphRun::progressSignals()
{
    Graph g;
    FakeNode *a = g.add(QStringLiteral("A"), QPointF(0, 0));
    g.addBelow(QStringLiteral("B"), QPointF(300, 0), {a});
    QSignalSpy progress(&g.scene, &GraphScene::showProgress);
    QSignalSpy status(&g.scene, &GraphScene::showStatusBarMessage);
    QSignalSpy temp(&g.scene, &GraphScene::showTempMessage);
    QSignalSpy dataChanged(&g.scene, &GraphScene::nodeDataChanged);

    g.scene.run(RunEverything, true);

    QList<int> values;
    for (const QList<QVariant> &args : progress)
        values.append(args[0].toInt());
    QCOMPARE(values, QList<int>({0, 50, 100, 100}));
    QCOMPARE(status.count(), 2);
    QCOMPARE(status[0][0].toString(), QStringLiteral("Processing 'A'"));
    QCOMPARE(temp.count(), 1);
    QVERIFY(temp[0][0].toString().startsWith(QStringLiteral("2 item(s) processed in ")));
    QCOMPARE(dataChanged.count(), 4);
}

// In batch mode a table is let go once no consumer needs it any more. In must keep its 2 columns
// until both T1 and T2 have run, and T1 is emptied after Out. T2 and Out feed nothing, so their
// tables remain as the results.
void TstGraphRun::batchReleasesInputAfterLastConsumer()
{
    Graph g;
    FakeNode *input = g.add(QStringLiteral("In"), QPointF(0, 0));
    FakeNode *first = g.addBelow(QStringLiteral("T1"), QPointF(300, 0), {input});
    FakeNode *second = g.addBelow(QStringLiteral("T2"), QPointF(300, 200), {input});
    FakeNode *last = g.addBelow(QStringLiteral("Out"), QPointF(600, 0), {first});
    // Stays at -1 if the callback is not reached, so a T2 that was left out cannot be taken for
    // one that found an empty table.
    int columnsWhenSecondRan = -1;
    second->whileWorking = [&](FakeNode *) { columnsWhenSecondRan = input->columnCount(); };

    g.scene.run(RunBatch, true);

    QCOMPARE(columnsWhenSecondRan, 2);
    QCOMPARE(input->columnCount(), 0);
    QCOMPARE(first->columnCount(), 0);
    QCOMPARE(second->columnCount(), 2);
    QCOMPARE(last->columnCount(), 2);
    // Letting the table go does not make the item stale: the status tells that its work was done,
    // not that the data is still held.
    QCOMPARE(input->status(), NodeStatus::UpToDate);

    // Other modes keep every table.
    g.scene.run(RunEverything, true);
    // RunEverything processes In again although it is up to date, and that fills the released
    // table.
    QCOMPARE(input->columnCount(), 2);
}

namespace {

// Counts how often its status is set, to show how often a propagation visits it.
class CountingNode : public FakeNode
{
public:
    using FakeNode::FakeNode;
    // Counts settings of this item alone, without passing the status on.
    int statusSets = 0;
    // Counts calls that find nothing to do as well, whereas processCount grows only when the item
    // does its work.
    int processCalls = 0;

    // A propagation is started by a call with propagate set and then reaches the items, the first
    // one included, by calls with it off. Counting only the latter gives 1 for an item visited
    // once; counting both would give 2 for the item it started from.
    void setStatus(NodeStatus status, bool propagate) override
    {
        if (!propagate)
            ++statusSets;
        FakeNode::setStatus(status, propagate);
    }
    void process(bool recursive, bool releaseInputs) override
    {
        ++processCalls;
        FakeNode::process(recursive, releaseInputs);
    }
};

// A chain of diamonds: top -> (left, right) -> join -> (left, right) -> join ...; on such a
// graph the number of paths doubles with every diamond.
QList<CountingNode *> buildDiamonds(GraphScene &scene, int diamonds)
{
    // Holds the top first, then left, right and join of each diamond, 1 + 3 * diamonds items in
    // all. 16 diamonds make 49 items, but 2^16 = 65536 paths from the top to the last join.
    QList<CountingNode *> all;
    auto add = [&](const QString &name, QPointF position, int maxInputs, int kind) {
        auto *node = new CountingNode(name, kind, maxInputs);
        scene.addNode(node);
        node->setPos(position);
        all.append(node);
        return node;
    };
    CountingNode *top = add(QStringLiteral("top"), QPointF(0, 0), 0, Node::InputType);
    for (int i = 0; i < diamonds; ++i) {
        // Columns are 300 apart: diamond 0 has its sides at x = 300 and its join at 600, diamond 1
        // at 900 and 1200.
        const double x = 300.0 * (2 * i + 1);
        CountingNode *left = add(QStringLiteral("l%1").arg(i), QPointF(x, -100), 1, Node::OutputType);
        CountingNode *right = add(QStringLiteral("r%1").arg(i), QPointF(x, 100), 1, Node::OutputType);
        CountingNode *join = add(QStringLiteral("j%1").arg(i), QPointF(x + 300, 0), 2, Node::OutputType);
        scene.addConnection(top, left);
        scene.addConnection(top, right);
        scene.addConnection(left, join);
        scene.addConnection(right, join);
        // Each join is the top of the next diamond, and this is what multiplies the paths.
        top = join;
    }
    return all;
}

} // namespace

// A propagation that followed each path would set the last join 65536 times. Visiting each item
// once must still bring the new status to all 49.
void TstGraphRun::statusPropagationVisitsEachItemOnce()
{
    GraphScene scene;
    const QList<CountingNode *> all = buildDiamonds(scene, 16);
    // Only what the propagation does is to be counted, not what building the graph may have set.
    for (CountingNode *node : all)
        node->statusSets = 0;

    all.first()->setStatus(NodeStatus::Error, true);

    for (CountingNode *node : all) {
        QCOMPARE(node->statusSets, 1);
        QCOMPARE(node->status(), NodeStatus::Error);
    }
}

// In the second run an item may be called at most once for each of its inputs, and the top once.
// That allows 1 call for a side and 2 for a join, so no more than 1 + 16 * 4 = 65 in all, where
// following the paths would take tens of thousands.
void TstGraphRun::handOnStaysLinearOnDiamonds()
{
    GraphScene scene;
    const QList<CountingNode *> all = buildDiamonds(scene, 16);
    scene.run(RunEverything, true);
    for (CountingNode *node : all) {
        QCOMPARE(node->status(), NodeStatus::UpToDate);
        QCOMPARE(node->processCount, 1);
        node->processCalls = 0;
    }

    // Everything is up to date: every item still hands on, but each only once per run.
    scene.run(RunChanges, true);

    for (CountingNode *node : all)
        QVERIFY2(node->processCalls <= std::max(1, int(inputsOf(node, false).size())),
                 qPrintable(node->defaultName()));
}

// Reports of progress are thinned out. One that comes too soon after the last signal, or differs
// too little from the stored progress, is dropped, but 1.0 gets through at once so that the end is
// not lost.
void TstGraphRun::progressThrottle()
{
    GraphScene scene;
    auto *node = new FakeNode(QStringLiteral("N"));
    scene.addNode(node);
    QSignalSpy spy(node, &Node::processed);

    node->onProcessed(0.0);
    node->onProcessed(0.5);
    QCOMPARE(spy.count(), 1);
    node->onProcessed(1.0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy[1][1].toDouble(), 1.0);

    // Longer than the window of 250 ms, so the next report is no longer held back by the time
    // since the last signal.
    QTest::qWait(300);
    node->onProcessed(0.5);
    QCOMPARE(spy.count(), 3);
    QTest::qWait(300);
    // Past the 250 ms window but less than 0.02 from the stored progress: nothing.
    node->onProcessed(0.51);
    QCOMPARE(spy.count(), 3);
    // A dropped report leaves the stored progress alone. If it moved along to 0.51, small steps of
    // 0.01 would never add up to the 0.02 that lets a report through.
    QCOMPARE(node->progress(), 0.5);
}

// An item holds its table and what a run leaves (messages, times) only from its first run on; before
// it, the item reads as holding nothing, and what it is asked for then follows the run.
void TstGraphRun::stateOfARunMadeAtTheFirstRun()
{
    Graph graph;
    FakeNode *source = graph.add(QStringLiteral("A"), QPointF(0, 0));
    FakeNode *below = graph.addBelow(QStringLiteral("B"), QPointF(0, 200), {source});
    below->warningToAdd = QStringLiteral("careful");
    // These two tell whether the storage exists, while the reads after them must answer with empty
    // values and not create it.
    QVERIFY(!source->holdsTable() && !source->holdsExtras());
    QVERIFY(source->isEmpty());
    QCOMPARE(source->rowCount(), 0);
    QCOMPARE(source->columnCount(), 0);
    QVERIFY(!source->hasHeader());
    QVERIFY(!below->hasWarnings() && !below->hasInfo());
    QVERIFY(below->warnings().isEmpty());
    QCOMPARE(below->processingTime(), qint64(0));
    QVERIFY(!below->lastProcessed().isValid());
    QCOMPARE(below->progress(), 0.0);
    QVERIFY(!below->timingBar() && !below->connectFromOverlay() && !below->connectToOverlay());
    // Asking did not make anything.
    QVERIFY(!source->holdsExtras() && !below->holdsExtras());
    // Clearing or hiding what is not there has to be harmless, and it must not create the storage
    // either.
    below->clearMessages();
    below->hideTimingBar();
    below->hideConnectFromOverlay();
    below->hideConnectToOverlay();
    QVERIFY(!below->holdsExtras());

    // A table looked at before the run is the one the run fills.
    const Dataset &seenBefore = static_cast<const Node *>(below)->dataset();
    graph.scene.run(RunEverything, true);
    QCOMPARE(below->status(), NodeStatus::UpToDate);
    // The reference was taken before the run, so the run must fill that very table. Putting a new
    // one in its place would leave the reference behind.
    QCOMPARE(seenBefore.rowCount(), 3);
    QCOMPARE(below->rowCount(), 3);
    QCOMPARE(below->columnCount(), 2);
    QVERIFY(!below->isEmpty());
    QCOMPARE(below->warnings(), QStringList{QStringLiteral("careful")});
    QVERIFY(below->hasWarnings());
    // In milliseconds, matching the 0.001 second(s) of the processed line in
    // twoSourcesIntoTwoInputItem.
    QCOMPARE(below->processingTime(), qint64(1));
    QVERIFY(below->lastProcessed().isValid());
    below->clearMessages();
    QVERIFY(!below->hasWarnings());
    below->clearData();
    // clearData empties the table in place, so the reference can still be read afterwards.
    QCOMPARE(seenBefore.rowCount(), 0);
    QVERIFY(below->isEmpty());
}

// The limit in force is 4.0. A usage of 3.9 asks nothing. 4.2 asks once, and the answer decides
// between an exception with the limit left at 4.0 and going on with 5.0.
void TstGraphRun::memoryLimit_data()
{
    QTest::addColumn<double>("usage");
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<int>("expectedAsks");
    QTest::addColumn<bool>("expectThrow");
    QTest::addColumn<double>("expectedLimit");

    QTest::newRow("below the limit") << 3.9 << false << 0 << false << 4.0;
    QTest::newRow("over, user stops") << 4.2 << false << 1 << true << 4.0;
    QTest::newRow("over, user raises") << 4.2 << true << 1 << false << 5.0;
}

// No run is needed, because onProcessed itself makes the check.
void TstGraphRun::memoryLimit()
{
    QFETCH(double, usage);
    QFETCH(bool, goOn);
    QFETCH(int, expectedAsks);
    QFETCH(bool, expectThrow);
    QFETCH(double, expectedLimit);

    GraphScene scene;
    auto *node = new FakeNode(QStringLiteral("N"));
    scene.addNode(node);
    // Captured by value, since the provider stays installed until cleanup, when the locals of this
    // function are gone.
    setProcessMemoryProvider([usage] { return usage; });
    m_prompter.goOn = goOn;
    // The prompter is shared by all rows, so its count has to start anew.
    m_prompter.asked = 0;

    bool thrown = false;
    try {
        // Throttled calls check the memory too.
        node->onProcessed(0.0);
        // If the limit was raised to 5 by the call before, 4.2 is now below it and no second
        // question comes.
        node->onProcessed(0.001);
    } catch (const MaxMemoryException &) {
        thrown = true;
    }

    QCOMPARE(thrown, expectThrow);
    QCOMPARE(m_prompter.asked, expectedAsks);
    QCOMPARE(Settings::current()->maxMemoryUsage(), expectedLimit);
}

void TstGraphRun::repaintsAskedOnlyWhereShown_data()
{
    QTest::addColumn<bool>("paintedBefore");
    QTest::newRow("never painted") << false;
    QTest::newRow("painted before") << true;
}

// A run lets the event loop turn after every item it processes, and at each turn where some item
// asked to be repainted, the scene looks over every one of its items: on a document of a hundred
// thousand items run from the command line, that made the run take the square of their count. In a
// scene no view shows, items never painted ask for nothing; painted ones (now holding their shadow)
// still ask at every change, so that nothing they painted is taken for current.
void TstGraphRun::repaintsAskedOnlyWhereShown()
{
    QFETCH(bool, paintedBefore);
    Graph g;
    // Enough items to tell a request for each of them from at most one for the whole run.
    const int count = 40;
    Node *previous = g.add(QStringLiteral("0"), QPointF(0, 0));
    for (int i = 1; i < count; ++i)
        previous = g.addBelow(QString::number(i), QPointF(250 * i, 0), {previous});
    // Renders the chain without a view. The last item starts at x = 250 * 39 = 9750, inside the
    // source rectangle, which reaches from -50 to 9950. Only having been painted matters, so the
    // image is not looked at.
    if (paintedBefore) {
        QImage image(200, 20, QImage::Format_ARGB32);
        QPainter painter(&image);
        g.scene.render(&painter, QRectF(0, 0, 200, 20), QRectF(-50, -50, 250 * count, 200));
    }
    // Delivers the change signals left over from building and painting, so that the spy made next
    // counts the run alone.
    QCoreApplication::processEvents();
    QSignalSpy changed(&g.scene, &QGraphicsScene::changed);
    // QGraphicsScene gathers changes and emits changed when the event loop turns. Turning it after
    // each item keeps the changes of 40 items from being merged into a few signals.
    QObject::connect(&g.scene, &GraphScene::nodeProcessed, [] { QCoreApplication::processEvents(); });
    g.scene.run(RunEverything, true);
    // One more turn for changes still waiting when run() returned.
    QCoreApplication::processEvents();
    QCOMPARE(g.journal.size(), count);
    if (paintedBefore)
        QVERIFY2(changed.count() >= count, qPrintable(QString::number(changed.count())));
    else
        QVERIFY2(changed.count() <= 1, qPrintable(QString::number(changed.count())));
}

// The test class is declared in a .cpp file, so the code that moc generates for it has to be
// included at the end, after the declaration.
MIROVANE_TEST_MAIN(TstGraphRun)
#include "tst_graphrun.moc"
