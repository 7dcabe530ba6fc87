/*
 * Tests how a transform item behaves inside a scene: its status, warnings, progress, pending
 * options, edits and the handing over of tables. A configurable stub kind does the transforming
 * and records what happened to it, while fake nodes supply small tables, so the expected sizes can
 * be worked out by hand. Most tests build a Graph, run its scene and then compare the item's state
 * with the stub's records or with signals caught by a spy. The settings object made in
 * initTestCase is shared by the tests, so a value changed there carries over to later ones.
 */
#include "data/ProcessMemory.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/TransformNode.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include "FakeNode.h"
#include "TableRows.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// A kind for tests: copies its first input (dropping rows or adding columns on request), can
// fail, and declares one text option bound to its first input.
class StubKind : public Transform
{
public:
    StubKind(int minInputs = 1, int maxInputs = 1)
        : m_minInputs(minInputs)
        , m_maxInputs(maxInputs)
    {
    }

    int typeId() const override { return 998; }
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    // Carries over the input limits, the options, fail and takes. The row and column changes, the
    // records and both hooks stay behind, so running a clone does not call a lambda that points at
    // the original's option.
    std::unique_ptr<Transform> clone() const override
    {
        auto copy = std::make_unique<StubKind>(m_minInputs, m_maxInputs);
        copyParametersTo(*copy);
        copy->fail = fail;
        copy->takes = takes;
        return copy;
    }
    QString displayName() const override { return QStringLiteral("Stub Kind"); }
    QString typeName() const override { return QStringLiteral("Stub_Kind"); }
    QString description() const override { return QStringLiteral("A kind for tests."); }
    int minInputs() const override { return m_minInputs; }
    int maxInputs() const override { return m_maxInputs; }
    bool usesDateFormats() const override { return false; }

    // The hook runs before the input is read, so an option it changes is changed in the middle of
    // the item's run. A failure is only flagged at the end and the table is returned all the same,
    // which is why a failed item can still show its rows.
    Dataset execute(const QList<DataNode *> &inputs) override
    {
        ++executions;
        if (whileExecuting)
            whileExecuting();
        emit processed(0.5);
        // Without inputs this is built on a null source, as the row with one input expected and
        // none given requires. The request to take the table may be turned down, so the outcome is
        // read from own() and not from takes.
        InputTable table(inputs.isEmpty() ? nullptr : inputs.first(), takes);
        tookTable.append(table.own() != nullptr);
        Dataset result = table.table();
        // Rows go from the end, so the ones that stay keep their numbers. The check of the row
        // count ends the loop when more rows are to go than there are.
        for (int i = 0; i < dropRows && result.rowCount() > 0; ++i)
            result.removeRow(RowIndex(result.rowCount() - 1));
        for (int i = 0; i < addColumns; ++i)
            result.appendColumn();
        if (fail) {
            addWarning(QStringLiteral("Stub failed"));
            setError(true);
        }
        setResultMessage(QStringLiteral("No changes"));
        return result;
    }

    bool fail = false;
    // Takes its first input's table when offered; tookTable tells, run after run.
    bool takes = false;
    QList<bool> tookTable;
    int dropRows = 0;
    int addColumns = 0;
    // Stays 0 when the scene holds the kind back, which is how a test tells a skipped item from
    // one that ran without effect.
    int executions = 0;
    std::function<void()> whileExecuting;
    // What the kind does when its inputs change places; without, their order does not matter to it.
    std::function<void()> whileReordering;

    // The positions are not looked at: with a hook set, any call counts as a change of order, so a
    // test can bring one about without moving a node.
    bool orderInputsByPosition(const QList<DataNode *> &) override
    {
        if (!whileReordering)
            return false;
        whileReordering();
        return true;
    }

private:
    int m_minInputs;
    int m_maxInputs;
};

// An option named "Value" of the given kind on the kind, valued "before".
Parameter *addOption(StubKind *kind, ParameterKind optionKind)
{
    // Starts from a value that the tests do not set later, so each setValue on it is a real
    // change.
    auto *option = new Parameter(optionKind, QStringLiteral("Value"), QStringLiteral("Value"), QStringLiteral("before"));
    kind->addParameter(option);
    return option;
}

// Keeps the steps of building a graph in one order: a node joins the scene, gets its position, and
// only then is connected. Inputs must therefore be made before the transform that reads them.
struct Graph
{
    GraphScene scene;

    FakeNode *source(const QString &name, QPointF position, int rows = 3)
    {
        auto *node = new FakeNode(name);
        node->rowsToMake = rows;
        scene.addNode(node);
        node->setPos(position);
        return node;
    }
    TransformNode *transform(StubKind *kind, QPointF position, QList<Node *> inputs)
    {
        auto *node = new TransformNode(kind);
        scene.addNode(node);
        node->setPos(position);
        for (Node *input : inputs)
            scene.addConnection(input, node);
        return node;
    }
};

} // namespace

class TstTransformNode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inputCountWarnings_data();
    void inputCountWarnings();
    void twoSourcesIntoTwoInputTransform();
    void errorStopsEverythingBelow();
    void pendingValueWaitsForColumnSource();
    void removingConnectionForgetsOnlyThatSource();
    void cloneKeepsIdentityAndOptions();
    void progressReachesTheItemFromItsFirstRun();
    void optionChangeMarksItemAndBelow_data();
    void optionChangeMarksItemAndBelow();
    void scriptEditsWaitForARun_data();
    void scriptEditsWaitForARun();
    void swappedInputsAreNoEdit();
    void changeMarks_data();
    void changeMarks();
    void countsRowsProcessed();
    void texts();
    void offeredTablesGoToTheirLastReader_data();
    void offeredTablesGoToTheirLastReader();

private:
    QTemporaryDir m_dir;
};

void TstTransformNode::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A QSignalSpy can only record arguments whose types the meta-object system knows, and Node
    // pointers are among those the tests read back.
    qRegisterMetaType<Node *>("Node*");
    // A settings file in the temporary folder keeps the tests apart from the settings of whoever
    // runs them.
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("transformnode.ini"))));
    // A fixed reading in place of the real one, so that the memory use of the test process has no
    // influence on the runs.
    setProcessMemoryProvider([] { return 0.5; });
}

void TstTransformNode::inputCountWarnings_data()
{
    QTest::addColumn<int>("minInputs");
    QTest::addColumn<int>("maxInputs");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QString>("warning");

    QTest::newRow("exactly two, one given") << 2 << 2 << 1 << "2 upstream connections expected";
    QTest::newRow("exactly one, none given") << 1 << 1 << 0 << "1 upstream connection expected";
    // The largest int as maximum stands for no upper limit, which changes the wording from an
    // exact number to at least.
    QTest::newRow("two or more, one given") << 2 << 2147483647 << 1 << "At least 2 upstream connections expected";
    QTest::newRow("enough inputs") << 2 << 2 << 2 << "";
}

// Builds as many sources as the row asks for, none included, and runs them into one stub with the
// given limits. The empty prefix makes warningsText return the bare warning, and no warning
// compares equal to the empty text.
void TstTransformNode::inputCountWarnings()
{
    QFETCH(int, minInputs);
    QFETCH(int, maxInputs);
    QFETCH(int, inputs);
    QFETCH(QString, warning);

    Graph g;
    QList<Node *> sources;
    for (int i = 0; i < inputs; ++i)
        sources << g.source(QStringLiteral("S%1").arg(i), QPointF(0, 200 * i));
    TransformNode *node = g.transform(new StubKind(minInputs, maxInputs), QPointF(300, 0), sources);

    g.scene.run(RunEverything, true);

    // Too few inputs is a warning, not an error: the transform still runs on what there is.
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    QCOMPARE(node->warningsText(true, QString()), warning);
    QCOMPARE(node->hasWarnings(), !warning.isEmpty());
}

void TstTransformNode::twoSourcesIntoTwoInputTransform()
{
    Graph g;
    FakeNode *a = g.source(QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = g.source(QStringLiteral("B"), QPointF(0, 200));
    auto *kind = new StubKind(2, 2);
    TransformNode *node = g.transform(kind, QPointF(300, 100), {a, b});
    QStringList log;
    collectLog(&g.scene, &log);

    g.scene.run(RunChanges, true);

    QCOMPARE(kind->executions, 1);
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    // All three items count: the two sources and the transform. value() returns an empty text for
    // a log that is too short, so the comparison fails where an index would go out of range.
    QCOMPARE(log.value(3), QStringLiteral("Up to date: 3, Needs updating: 0, Error: 0"));
    // The time taken differs from run to run, so the line is checked up to the seconds and again
    // from there on. Two columns and three rows are what the first fake source makes, passed on
    // unchanged.
    const QString line = node->processedLogLine();
    QVERIFY2(line.startsWith(QStringLiteral("  Processed Transform 'Stub Kind' Id=%1 (2 cols x 3 rows) in ").arg(node->id())),
             qPrintable(line));
    QVERIFY2(line.endsWith(QStringLiteral(" second(s) [No changes], Up to date")), qPrintable(line));
}

// Chains two stubs and lets the upper one fail. The lower one must not run on the table of a
// failed item, and it stays in need of updating instead of taking on an error of its own.
void TstTransformNode::errorStopsEverythingBelow()
{
    Graph g;
    FakeNode *a = g.source(QStringLiteral("A"), QPointF(0, 0));
    auto *failing = new StubKind;
    failing->fail = true;
    TransformNode *first = g.transform(failing, QPointF(300, 0), {a});
    auto *after = new StubKind;
    TransformNode *second = g.transform(after, QPointF(600, 0), {first});

    g.scene.run(RunEverything, true);

    QCOMPARE(first->status(), NodeStatus::Error);
    QCOMPARE(first->warningsText(true, QStringLiteral("  Warning: ")), QStringLiteral("  Warning: Stub failed"));
    // The result message is set after the failure is flagged and is kept beside the warning.
    QCOMPARE(first->statusDetail(), QStringLiteral("No changes"));
    QCOMPARE(second->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(after->executions, 0);
}

// Covers the two ways a stored value reaches an option. The one bound to a source has to wait,
// since its value may refer to columns that are not known before the source has its table; the
// free one can be set straight away.
void TstTransformNode::pendingValueWaitsForColumnSource()
{
    Graph g;
    FakeNode *a = g.source(QStringLiteral("A"), QPointF(0, 0));
    auto *kind = new StubKind;
    auto *option = new Parameter(ParameterKind::Text, QStringLiteral("Value"), QStringLiteral("Value"), QString());
    option->setColumnSource(a, false);
    kind->addParameter(option);
    auto *free = new Parameter(ParameterKind::Text, QStringLiteral("Free"), QStringLiteral("Free"), QString());
    kind->addParameter(free);
    TransformNode *node = g.transform(kind, QPointF(300, 0), {a});
    option->setPending(QStringLiteral("later"), 83);
    free->setPending(QStringLiteral("now"), 83);

    // Called by hand before any run, so the source is not up to date yet and only the free option
    // can take its value.
    node->inputsChanged();

    // Without a column source a value applies at once; with one it waits until the source is
    // up to date.
    QVERIFY(!free->hasPending());
    QCOMPARE(free->value().toString(), QStringLiteral("now"));
    QVERIFY(option->hasPending());

    g.scene.run(RunEverything, true);

    QVERIFY(!option->hasPending());
    QCOMPARE(option->value().toString(), QStringLiteral("later"));
}

// Binds one option to each of two sources and cuts one connection. Only the option bound to the
// cut source may lose it, or the other would forget its columns for no reason.
void TstTransformNode::removingConnectionForgetsOnlyThatSource()
{
    Graph g;
    FakeNode *a = g.source(QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = g.source(QStringLiteral("B"), QPointF(0, 200));
    auto *kind = new StubKind(2, 2);
    auto *fromA = new Parameter(ParameterKind::Text, QStringLiteral("FromA"), QStringLiteral("FromA"), QString());
    auto *fromB = new Parameter(ParameterKind::Text, QStringLiteral("FromB"), QStringLiteral("FromB"), QString());
    fromA->setColumnSource(a, false);
    fromB->setColumnSource(b, false);
    kind->addParameter(fromA);
    kind->addParameter(fromB);
    TransformNode *node = g.transform(kind, QPointF(300, 100), {a, b});
    // The connection is looked up by its start node, because the helper that builds the graph does
    // not return the connections it makes.
    Connection *fromAConnection = nullptr;
    for (Connection *connection : node->connections(Node::Incoming)) {
        if (connection->startNode() == a)
            fromAConnection = connection;
    }
    QVERIFY(fromAConnection);

    // The object is gone after this call, so the checks below go through the options and nodes and
    // leave this pointer alone.
    fromAConnection->removeAndDelete();

    QCOMPARE(fromA->columnSource(), nullptr);
    QCOMPARE(fromB->columnSource(), static_cast<DataNode *>(b));
    QCOMPARE(inputsOf(node, false), QList<Node *>{b});
    QVERIFY(outputsOf(a, false).isEmpty());
}

void TstTransformNode::cloneKeepsIdentityAndOptions()
{
    Graph g;
    auto *kind = new StubKind;
    kind->addParameter(new Parameter(ParameterKind::Text, QStringLiteral("Value"), QStringLiteral("Value"),
                                     QStringLiteral("kept")));
    // This constructor takes an id and a comment, which the copy must carry over unchanged.
    auto *node = new TransformNode(41, QStringLiteral("remark"), kind);
    g.scene.addNode(node);
    node->setPos(12, 34);

    // The copy is not added to a scene, so the test owns it and has to delete it.
    std::unique_ptr<Node> copy(node->clone());

    QCOMPARE(copy->id(), 41);
    QCOMPARE(copy->comment(), QStringLiteral("remark"));
    QCOMPARE(copy->pos(), QPointF(12, 34));
    QCOMPARE(copy->properties(), node->properties());
    QCOMPARE(copy->properties().last().toString(), QStringLiteral("kept"));
    // Equal options would also come from two items sharing one kind; a kind of its own is what
    // lets a copy be edited without touching the original.
    QVERIFY(static_cast<TransformNode *>(copy.get())->transform() != kind);
}

// The kind's progress reaches the item while it runs, the first run included, though the item
// only listens once it runs; a copy listens to its own kind alone.
void TstTransformNode::progressReachesTheItemFromItsFirstRun()
{
    Graph g;
    FakeNode *source = g.source(QStringLiteral("S"), QPointF(0, 0));
    auto *kind = new StubKind;
    TransformNode *node = g.transform(kind, QPointF(0, 200), {source});
    // Cloned before the run, so if the copy were connected to the original's kind, its spy would
    // see the reports of this run.
    std::unique_ptr<Node> copy(node->clone());
    QSignalSpy progress(node, &Node::processed);
    QSignalSpy copyProgress(copy.get(), &Node::processed);
    g.scene.run(RunEverything, true);
    QCOMPARE(kind->executions, 1);
    QList<double> fractions;
    for (const QList<QVariant> &report : qAsConst(progress)) {
        QCOMPARE(report.at(0).value<Node *>(), static_cast<Node *>(node));
        fractions.append(report.at(1).toDouble());
    }
    // Looks for the stub's 0.5 among the reports and not for an exact list, which leaves room for
    // further reports around the run.
    QVERIFY2(fractions.contains(0.5), qPrintable(QStringLiteral("%1 reports").arg(fractions.size())));
    QCOMPARE(copyProgress.count(), 0);
}

void TstTransformNode::optionChangeMarksItemAndBelow_data()
{
    // The test compares this text, not the row's name, so the strings here and in the body must
    // stay the same.
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("marked");

    QTest::newRow("between runs") << "between runs" << true;
    // The run binds options to its inputs as it goes: that must not undo the run's own result.
    QTest::newRow("during the item's run") << "during the run" << false;
    // An undo snapshot holds copies: editing a copy leaves the live item alone.
    QTest::newRow("on a copy of the item") << "on a copy" << false;
}

// After a run that brings all three items up to date, an edit between runs must set the item and
// the one below it back to NeedsUpdating, leave the source alone and send optionChanged once. In
// the other two cases all three stay up to date and no signal comes.
void TstTransformNode::optionChangeMarksItemAndBelow()
{
    QFETCH(QString, when);
    QFETCH(bool, marked);

    Graph g;
    FakeNode *source = g.source(QStringLiteral("S"), QPointF(0, 0));
    auto *kind = new StubKind;
    Parameter *option = addOption(kind, ParameterKind::Text);
    TransformNode *node = g.transform(kind, QPointF(0, 200), {source});
    auto *below = new FakeNode(QStringLiteral("D"), Node::OutputType, 1);
    g.scene.addNode(below);
    below->setPos(0, 400);
    g.scene.addConnection(node, below);
    std::unique_ptr<Node> copy(node->clone());
    if (when == QLatin1String("during the run"))
        kind->whileExecuting = [option] { option->setValue(QStringLiteral("bound")); };
    // The spy starts before the run, so a signal sent by the change inside the run would be
    // counted too.
    QSignalSpy changed(&g.scene, &GraphScene::optionChanged);
    g.scene.run(RunEverything, true);
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    QCOMPARE(below->status(), NodeStatus::UpToDate);

    if (when == QLatin1String("between runs"))
        option->setValue(QStringLiteral("after"));
    else if (when == QLatin1String("on a copy"))
        static_cast<TransformNode *>(copy.get())->transform()->parameters().first()->setValue(QStringLiteral("after"));

    const NodeStatus expected = marked ? NodeStatus::NeedsUpdating : NodeStatus::UpToDate;
    QCOMPARE(node->status(), expected);
    QCOMPARE(below->status(), expected);
    QCOMPARE(source->status(), NodeStatus::UpToDate);
    QCOMPARE(changed.count(), marked ? 1 : 0);
    if (marked)
        QCOMPARE(changed.first().first().value<Node *>(), static_cast<Node *>(node));
}

void TstTransformNode::scriptEditsWaitForARun_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("startsDelay");
    QTest::newRow("text") << int(ParameterKind::Text) << true;
    QTest::newRow("script") << int(ParameterKind::Script) << false;
}

// Both kinds of option mark the item and send one signal; they differ in its second argument,
// which is true for a text and false for a script.
void TstTransformNode::scriptEditsWaitForARun()
{
    QFETCH(int, kind);
    QFETCH(bool, startsDelay);
    Graph g;
    FakeNode *source = g.source(QStringLiteral("S"), QPointF(0, 0));
    auto *stub = new StubKind;
    Parameter *option = addOption(stub, ParameterKind(kind));
    TransformNode *node = g.transform(stub, QPointF(0, 200), {source});
    g.scene.run(RunEverything, true);
    QSignalSpy changed(&g.scene, &GraphScene::optionChanged);
    option->setValue(QStringLiteral("after"));
    // Either way the item needs a run; only a script waits until one is asked for.
    QCOMPARE(node->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(1).toBool(), startsDelay);
}

// Follows an option that the kind itself changes while its inputs are being reordered. Such a
// change must not be reported as an edit by the user, though the item still needs a run.
void TstTransformNode::swappedInputsAreNoEdit()
{
    Graph g;
    FakeNode *top = g.source(QStringLiteral("T"), QPointF(0, 0));
    FakeNode *bottom = g.source(QStringLiteral("B"), QPointF(300, 0));
    auto *kind = new StubKind(2, 2);
    Parameter *option = addOption(kind, ParameterKind::Text);
    TransformNode *node = g.transform(kind, QPointF(0, 200), {top, bottom});
    g.scene.run(RunEverything, true);
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    // Set only after the first run, so up to here the stub has reported that the order does not
    // matter.
    kind->whileReordering = [option] { option->setValue(QStringLiteral("swapped")); };
    QSignalSpy changed(&g.scene, &GraphScene::optionChanged);
    g.scene.nodesMoved({top});
    // The scene marks the item itself and runs it at once with auto run on: no delay is asked for.
    QCOMPARE(node->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(changed.count(), 0);
    // An edit afterwards is one again.
    option->setValue(QStringLiteral("edited"));
    QCOMPARE(changed.count(), 1);
}

void TstTransformNode::changeMarks_data()
{
    QTest::addColumn<int>("dropRows");
    QTest::addColumn<int>("addColumns");
    QTest::addColumn<QList<int>>("marks");

    QTest::newRow("same size") << 0 << 0 << QList<int>{};
    QTest::newRow("rows removed") << 1 << 0 << QList<int>{TransformNode::RowsRemoved};
    // Dropping 2 of 3 rows leaves 1, and one column on top of 2 makes 3. The lists are compared in
    // order, so the mark for columns has to come before the one for rows.
    QTest::newRow("columns added, rows removed")
        << 2 << 1 << QList<int>{TransformNode::ColumnsAdded, TransformNode::RowsRemoved};
}

void TstTransformNode::changeMarks()
{
    QFETCH(int, dropRows);
    QFETCH(int, addColumns);
    QFETCH(QList<int>, marks);

    Settings::current()->setShowChanges(true);
    Graph g;
    FakeNode *a = g.source(QStringLiteral("A"), QPointF(0, 0));
    auto *kind = new StubKind;
    kind->dropRows = dropRows;
    kind->addColumns = addColumns;
    TransformNode *node = g.transform(kind, QPointF(300, 0), {a});
    g.scene.run(RunEverything, true);

    QList<int> actual;
    // The marks are turned into ints because the data column holds a list of ints.
    for (TransformNode::ChangeMark mark : node->changeMarks())
        actual << int(mark);
    QCOMPARE(actual, marks);

    // Without a new run the marks must vanish at once, so they depend on the setting at the time
    // of asking. This also puts the setting back for the tests that follow.
    Settings::current()->setShowChanges(false);
    QVERIFY(node->changeMarks().isEmpty());
}

// The total lives in the shared settings and already holds the rows of earlier tests, so only the
// difference counts. With 7 rows passing through one source and one transform it grows by 7, not
// 14: the source adds nothing of its own.
void TstTransformNode::countsRowsProcessed()
{
    Graph g;
    FakeNode *a = g.source(QStringLiteral("A"), QPointF(0, 0), 7);
    g.transform(new StubKind, QPointF(300, 0), {a});
    const quint64 before = Settings::current()->totalRowsProcessed();

    g.scene.run(RunEverything, true);

    QCOMPARE(Settings::current()->totalRowsProcessed(), before + 7);
}

void TstTransformNode::texts()
{
    Graph g;
    FakeNode *a = g.source(QStringLiteral("A"), QPointF(0, 0));
    auto *kind = new StubKind;
    // A label has no value to show, so of the two options added here only the second may turn up
    // in the option list.
    kind->addParameter(new Parameter(ParameterKind::Label, QStringLiteral("Heading"), QStringLiteral("Heading")));
    kind->addParameter(new Parameter(ParameterKind::Text, QStringLiteral("Value"), QStringLiteral("Value"),
                                     QStringLiteral("a<b")));
    TransformNode *node = g.transform(kind, QPointF(300, 0), {a});
    g.scene.run(RunEverything, true);

    QCOMPARE(node->defaultName(), QStringLiteral("Stub Kind"));
    QCOMPARE(node->documentName(), QStringLiteral("Stub_Kind"));
    QCOMPARE(node->alias(), QString());
    const SummaryRows options = node->optionList();
    QCOMPARE(options.size(), 1);
    QCOMPARE(options.first().first, QStringLiteral("Value"));
    // The value comes out escaped for HTML; left as it is, the < could be read as the start of a
    // tag.
    QCOMPARE(options.first().second, QStringLiteral("a&lt;b"));
    const SummaryRows info = node->infoTable(false, false);
    QStringList labels;
    for (const SummaryRow &row : info)
        labels << row.first;
    QCOMPARE(labels, QStringList({"Connections in", "Connections out", "Transform type", "Description", "Result"}));
    // Position 2 is the transform type, whose text comes from the stub's category.
    QCOMPARE(info[2].second, QStringLiteral("Row"));
}

MIROVANE_TEST_MAIN(TstTransformNode)
#include "tst_transformnode.moc"

void TstTransformNode::offeredTablesGoToTheirLastReader_data()
{
    // The list of taken tables holds one entry per execution, first, second and last in that
    // order, so its length also tells how many readers ran. The last column is 2 where the source
    // keeps its table and 0 where it has been given away.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shownAfterRun");
    QTest::addColumn<bool>("secondReader");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QList<bool>>("taken");
    QTest::addColumn<int>("sourceColumns");

    // Readers in order: first (below the source), then second (below the source too, or below
    // first), then last (below first).
    QTest::newRow("run that keeps tables") << int(RunEverything) << true << false << false
                                           << QList<bool>{false, false} << 2;
    QTest::newRow("batch") << int(RunBatch) << true << false << false << QList<bool>{true, true} << 0;
    QTest::newRow("console") << int(RunChanges) << false << false << false << QList<bool>{true, true} << 0;
    // The first of two readers never gets the table: the other still waits for it.
    QTest::newRow("batch, two readers") << int(RunBatch) << true << true << false
                                        << QList<bool>{false, true, true} << 0;
    QTest::newRow("console, two readers") << int(RunChanges) << false << true << false
                                          << QList<bool>{false, true, true} << 0;
    QTest::newRow("run that keeps tables, two readers") << int(RunEverything) << true << true << false
                                                        << QList<bool>{false, false, false} << 2;
    // A reader that fails has taken the table all the same: the source ends as a release leaves it.
    QTest::newRow("batch, failing reader") << int(RunBatch) << true << false << true << QList<bool>{true} << 0;
    QTest::newRow("console, failing reader") << int(RunChanges) << false << false << true << QList<bool>{true} << 0;
}

// The last reader of a table takes it over in runs whose tables nobody looks at afterwards; every
// table below comes out as in a run that keeps them, and the source ends as a release leaves it.
void TstTransformNode::offeredTablesGoToTheirLastReader()
{
    // The first stub adds a column and the others drop rows, so each table has its own shape and a
    // change that reached the wrong reader would show.
    QFETCH(int, mode);
    QFETCH(bool, shownAfterRun);
    QFETCH(bool, secondReader);
    QFETCH(bool, fails);
    QFETCH(QList<bool>, taken);
    QFETCH(int, sourceColumns);

    Graph g;
    // Must be set before the run, which decides from it whether tables may be given away. This is
    // what sets the console rows apart, as they use RunChanges.
    g.scene.setTablesUnseenAfterRun(!shownAfterRun);
    FakeNode *source = g.source(QStringLiteral("A"), QPointF(0, 0), 4);
    auto *first = new StubKind;
    first->takes = true;
    first->addColumns = 1;
    first->fail = fails;
    TransformNode *firstNode = g.transform(first, QPointF(300, 0), {source});
    auto *second = new StubKind;
    second->takes = true;
    second->dropRows = 1;
    TransformNode *secondNode = secondReader ? g.transform(second, QPointF(300, 200), {source}) : nullptr;
    auto *last = new StubKind;
    last->takes = true;
    last->dropRows = 2;
    TransformNode *lastNode = g.transform(last, QPointF(600, 0), {firstNode});

    g.scene.run(RunMode(mode), true);

    // Without a second reader its list stays empty and adds nothing. With a failing first reader
    // the last one does not run either, which leaves the single entry expected for those rows.
    QList<bool> took = first->tookTable + second->tookTable + last->tookTable;
    QCOMPARE(took, taken);
    QCOMPARE(source->status(), NodeStatus::UpToDate);
    QCOMPARE(source->columnCount(), sourceColumns);
    // A source that has given its table away has neither rows nor columns but still counts as up
    // to date.
    QCOMPARE(source->rowCount(), sourceColumns > 0 ? 4 : 0);
    if (fails) {
        QCOMPARE(firstNode->status(), NodeStatus::Error);
        // The failed stub returned its table all the same, with the 4 rows of the source. The
        // checks further down do not apply, since nothing below a failed item has run.
        QCOMPARE(firstNode->rowCount(), 4);
        return;
    }
    // The first item has 2 + 1 = 3 columns when tables are kept. Otherwise the last stub is its
    // only reader and takes the table, leaving 0.
    QCOMPARE(firstNode->columnCount(), sourceColumns > 0 ? 3 : 0);
    QCOMPARE(lastNode->status(), NodeStatus::UpToDate);
    QCOMPARE(lastNode->columnCount(), 3);
    // 4 rows from the source less the 2 that the last stub drops. Row 1 is the last one left, and
    // its empty third text is the column added by the first stub.
    QCOMPARE(lastNode->rowCount(), 2);
    QCOMPARE(rowTexts(lastNode->dataset(), RowIndex(1)), QStringList({"1", "x", ""}));
    if (secondNode) {
        // 4 rows less 1. Two texts in the row, not three, show that the column added by the first
        // reader did not get into the table the second one read.
        QCOMPARE(secondNode->rowCount(), 3);
        QCOMPARE(rowTexts(secondNode->dataset(), RowIndex(2)), QStringList({"2", "x"}));
    }
}
