/*
 * Tests what editing a GraphScene does to its nodes, connections, column options and notes, from
 * deleting and duplicating to snapping and drawing the grid. A typical test builds a named Graph,
 * selects items by name, calls a scene method and compares the names, positions or statuses that
 * result. EditStub is the transform inside the graph's transform nodes and lets option sources and
 * input order be watched. RecordingCompare notes the calls that reach the compare service.
 * Settings and the compare service are installed through static calls, so the tests that install
 * them also set them back to null.
 */
#include "charts/ChartNode.h"
#include "document/DocumentItemFactory.h"
#include "graph/CompareService.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "io/OutputNode.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include "FakeNode.h"
#include "testmain.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// A kind with one column option, any number of inputs, and inputs taken top to bottom: it
// reports a reorder whenever the inputs' order differs from the one it saw last.
class EditStub : public Transform
{
public:
    explicit EditStub(int typeId = 991, int maxInputs = 1)
        : m_typeId(typeId)
        , m_maxInputs(maxInputs)
    {
        // The only parameter, which is why Graph can reach the column option as
        // parameters().first().
        addParameter(new Parameter(ParameterKind::Column, QStringLiteral("column"), QStringLiteral("Column"), nullptr));
    }

    int typeId() const override { return m_typeId; }
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    // The type id, the input limit and the parameters carry over, but m_order does not: a clone
    // has seen no order yet, so its first orderInputsByPosition reports no change.
    std::unique_ptr<Transform> clone() const override
    {
        auto copy = std::make_unique<EditStub>(m_typeId, m_maxInputs);
        copyParametersTo(*copy);
        return copy;
    }
    QString displayName() const override { return QStringLiteral("Edit Stub"); }
    QString typeName() const override { return QStringLiteral("Edit_Stub"); }
    QString description() const override { return QString(); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return m_maxInputs; }
    bool usesDateFormats() const override { return false; }
    // Passes the first input's data through unchanged, and gives an empty dataset when there is no
    // input.
    Dataset execute(const QList<DataNode *> &inputs) override
    {
        return inputs.isEmpty() ? Dataset() : inputs.first()->dataset();
    }
    // The first call only remembers the order, since there is nothing to compare it with. Given
    // A,B then A,B then B,A, the calls return false, false and true.
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override
    {
        const bool changed = !m_order.isEmpty() && m_order != inputs;
        m_order = inputs;
        return changed;
    }

private:
    int m_typeId;
    int m_maxInputs;
    QList<DataNode *> m_order;
};

// Turns each call into one line such as "data A,B", so a test can check both which comparison ran
// and on which nodes.
class RecordingCompare : public CompareService
{
public:
    void compareDatasets(QWidget *, const QList<Node *> &nodes) override { calls << "data" + names(nodes); }
    void compareHeaders(QWidget *, const QList<Node *> &nodes) override { calls << "headers" + names(nodes); }
    // Sorted, so that the text does not depend on the order in which the scene lists the selected
    // nodes. The leading space separates the names from the kind of call.
    static QString names(const QList<Node *> &nodes)
    {
        QStringList list;
        for (Node *node : nodes)
            list << node->alias();
        list.sort();
        return " " + list.join(',');
    }
    QStringList calls;
};

// A small graph built by name: "A" sources, "T" transforms (with the column option bound to
// their first input), "O" outputs; connections read "A>T".
struct Graph
{
    GraphScene scene;
    // Holds plain pointers and is not updated when the scene deletes a node. After a deletion,
    // look up only names of nodes that are still there; nameOf merely compares addresses.
    QHash<QString, Node *> byName;

    Graph()
    {
        // Snapping is off so that nodes stay exactly where a test puts them; tests of snapping
        // switch it on or call snapToGrid themselves.
        scene.setSnapToGrid(false);
        DocumentItemFactory::installOn(&scene);
    }

    FakeNode *source(const QString &name, QPointF center)
    {
        auto *node = new FakeNode(name);
        add(name, node, center);
        return node;
    }
    // Mind the order of the last two arguments: here the input limit comes before the type id,
    // while the EditStub constructor takes them the other way round.
    TransformNode *transform(const QString &name, QPointF center, int maxInputs = 1, int typeId = 991)
    {
        auto *node = new TransformNode(new EditStub(typeId, maxInputs));
        node->setAlias(name);
        add(name, node, center);
        return node;
    }
    // Names should be unique within a graph: adding a second node under the same name replaces the
    // entry, and the first node stays in the scene without a name.
    void add(const QString &name, Node *node, QPointF center)
    {
        scene.addNode(node);
        node->setCenter(center);
        byName.insert(name, node);
    }
    // Both names must have been added before. The Connection goes into the scene directly, without
    // addConnection. The option is bound only when it has no source yet, so after A>J and B>J the
    // option of J still names A.
    void connect(const QString &from, const QString &to)
    {
        Node *start = byName.value(from);
        Node *end = byName.value(to);
        scene.addItem(new Connection(start, end));
        if (end->type() == Node::TransformType) {
            Parameter *column = static_cast<TransformNode *>(end)->transform()->parameters().first();
            if (!column->columnSource())
                column->setColumnSource(start, false);
        }
    }
    // The cast is unchecked, so name must belong to a node made by transform().
    Parameter *column(const QString &name) const
    {
        return static_cast<TransformNode *>(byName.value(name))->transform()->parameters().first();
    }
    // Searches the hash by value. A null node or one that was not added gives an empty string,
    // which selectedBranch relies on to express "no branch". The const_cast is needed only because
    // the hash stores non-const pointers.
    QString nameOf(const Node *node) const { return byName.key(const_cast<Node *>(node)); }
    // The scene's connections as "A>B", sorted.
    QStringList arrows() const
    {
        QStringList list;
        for (Connection *connection : scene.connections())
            list << nameOf(connection->startNode()) + ">" + nameOf(connection->endNode());
        list.sort();
        return list;
    }
    // Adds to the current selection and does not clear it. A name containing '>' selects the
    // connection between those two nodes, and does nothing if there is none; a plain name must
    // exist in byName.
    void select(const QStringList &names)
    {
        for (const QString &name : names) {
            if (name.contains('>')) {
                const QStringList ends = name.split('>');
                for (Connection *connection : scene.connections()) {
                    if (nameOf(connection->startNode()) == ends[0] && nameOf(connection->endNode()) == ends[1])
                        connection->setSelected(true);
                }
            } else {
                byName.value(name)->setSelected(true);
            }
        }
    }
    // Call this once the connections and options are in place, so that a stale node found later
    // was made stale by the action under test.
    void setAllUpToDate()
    {
        for (Node *node : scene.nodes())
            node->setStatus(NodeStatus::UpToDate, false);
    }
};

// Compares with a small tolerance, because multiples of 239.4 and 119.7 have no exact binary form.
// The tolerance is far below the 0.1 that separates a snapped case from an unsnapped one.
bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

} // namespace

class TstSceneEdit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row that the slot of the same name with _data adds; a slot
    // without such a partner runs once.
    void deleteBridges_data();
    void deleteBridges();
    void selectionIsReportedWhileItemsAreWhole_data();
    void selectionIsReportedWhileItemsAreWhole();
    void disconnect_data();
    void disconnect();
    void columnOptionsAtRisk_data();
    void columnOptionsAtRisk();
    void selectedBranch_data();
    void selectedBranch();
    void duplicateBranchPlacement_data();
    void duplicateBranchPlacement();
    void duplicateMultiFileOutput();
    void duplicateChartWritesNothing();
    void snapping_data();
    void snapping();
    void snappingSeparatesStackedNodes();
    void switchingSnapOnMovesEverything();
    void onlyNotesStillThereTravel_data();
    void onlyNotesStillThereTravel();
    void movedInputsReorderJoin();
    void notePlacement_data();
    void notePlacement();
    void selectByIndex_data();
    void selectByIndex();
    void highlightTransformsOfOneKind();
    void compareNeedsTwoUpToDateItems_data();
    void compareNeedsTwoUpToDateItems();
    void gridDotsOnlyWithNodesAndSnapping_data();
    void gridDotsOnlyWithNodesAndSnapping();
};

// An empty sourceOfB means that the option of B is not checked, as in the rows where B ends up
// without an input.
void TstSceneEdit::deleteBridges_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<bool>("extraArrow"); // A>B exists besides A>T>B
    QTest::addColumn<bool>("secondInput"); // C>T exists
    QTest::addColumn<QStringList>("arrowsAfter");
    QTest::addColumn<QString>("sourceOfB");

    // Deleting T joins its input A to B, which T used to feed. The rows below show when no bridge
    // is made: A goes too, A>B already exists, T has more than one input, or A>T is itself
    // selected.
    QTest::newRow("middle transform") << QStringList{"T"} << false << false << QStringList{"A>B"} << "A";
    QTest::newRow("upstream selected too") << QStringList{"A", "T"} << false << false << QStringList{} << "";
    QTest::newRow("bridge would repeat a connection") << QStringList{"T"} << true << false << QStringList{"A>B"} << "A";
    QTest::newRow("two inputs are not bridged") << QStringList{"T"} << false << true << QStringList{} << "";
    QTest::newRow("incoming connection selected too") << QStringList{"T", "A>T"} << false << false << QStringList{} << "";
    QTest::newRow("only a connection") << QStringList{"T>B"} << false << false << QStringList{"A>T"} << "";
}

void TstSceneEdit::deleteBridges()
{
    QFETCH(QStringList, selection);
    QFETCH(bool, extraArrow);
    QFETCH(bool, secondInput);
    QFETCH(QStringList, arrowsAfter);
    QFETCH(QString, sourceOfB);

    Graph g;
    g.source("A", {0, 0});
    g.source("C", {0, 240});
    // T and B take two inputs each, so that the rows with C>T and with A>B stay within the limit.
    g.transform("T", {240, 0}, 2);
    g.transform("B", {480, 0}, 2);
    g.connect("A", "T");
    if (secondInput)
        g.connect("C", "T");
    g.connect("T", "B");
    if (extraArrow)
        g.connect("A", "B");
    // B's option names T's columns.
    g.column("B")->setColumnSource(g.byName.value("T"), false);
    g.setAllUpToDate();
    Node *b = g.byName.value("B");
    g.select(selection);
    QSignalSpy deleted(&g.scene, &GraphScene::nodesDeleted);

    g.scene.deleteSelected();

    QCOMPARE(g.arrows(), arrowsAfter);
    // One deletion gives one signal, however many items go, and also when only a connection was
    // selected.
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(b->status(), NodeStatus::NeedsUpdating);
    // The option that named T's columns must now name those of A, the node that took T's place as
    // input.
    if (!sourceOfB.isEmpty())
        QCOMPARE(g.column("B")->columnSource(), static_cast<DataNode *>(g.byName.value(sourceOfB)));
    // contains() matches whole entries, so "T>B" does not count as T. Of the four nodes, selecting
    // A and T leaves 4 - 1 - 1 = 2.
    const bool transformGone = selection.contains("T");
    QCOMPARE(g.scene.nodes().size(), 4 - (transformGone ? 1 : 0) - (selection.contains("A") ? 1 : 0));
}

void TstSceneEdit::selectionIsReportedWhileItemsAreWhole_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("delete") << "delete";
    QTest::newRow("every item removed") << "remove all";
    QTest::newRow("scene torn down") << "tear down";
}

// Whoever follows the selection (the main window, its panes) reaches the items through it: a report
// made while a selected item is half destroyed would hand them an object that is no longer an item.
void TstSceneEdit::selectionIsReportedWhileItemsAreWhole()
{
    QFETCH(QString, how);
    // Held by a pointer so that the last case can destroy the whole graph in the middle of the
    // test.
    auto g = std::make_unique<Graph>();
    g->source("A", {0, 0});
    g->transform("T", {240, 0});
    g->transform("U", {480, 0});
    g->connect("A", "T");
    g->connect("T", "U");
    g->select({"A", "T", "U", "A>T"});
    // A QPointer becomes null only when the QObject part of a node is destroyed. A node that is
    // still going through its destruction is therefore reached by the check below, and can be
    // counted.
    QList<QPointer<Node>> items;
    for (Node *node : g->scene.nodes())
        items << node;
    int reports = 0;
    int unreachable = 0;
    // Kept as a plain address for comparison, so that the check does not go through g while
    // reset() is tearing the graph down.
    const QGraphicsScene *scene = &g->scene;
    QObject::connect(&g->scene, &QGraphicsScene::selectionChanged, [&] {
        ++reports;
        for (const QPointer<Node> &item : qAsConst(items)) {
            if (Node *node = item.data()) {
                // A whole node still belongs to this scene and has its alias. Either one missing
                // means the report came too late.
                if (node->scene() != scene || node->alias().isEmpty())
                    ++unreachable;
            }
        }
    });

    if (how == "delete") {
        g->scene.deleteSelected();
        QVERIFY(g->scene.nodes().isEmpty());
        // Only the deletion is required to report a change. The other two ways may do so or not,
        // as long as no report finds a broken item.
        QVERIFY(reports > 0);
    } else if (how == "remove all") {
        g->scene.removeAllItems();
        QVERIFY(g->scene.nodes().isEmpty());
    } else {
        g.reset();
    }
    QCOMPARE(unreachable, 0);
    // Each of the three ways has to destroy the nodes, not just take them out of the scene.
    for (const QPointer<Node> &item : qAsConst(items))
        QVERIFY(item.isNull());
}

void TstSceneEdit::disconnect_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("arrowsAfter");
    QTest::addColumn<QStringList>("stale");

    // I feeds T1 and T2, T1 feeds T3; I is selected.
    QTest::newRow("downstream") << int(Node::Outgoing) << QStringList{"T1>T3"} << QStringList{"T1", "T2", "T3"};
    QTest::newRow("upstream of an input changes nothing")
        << int(Node::Incoming) << QStringList{"I>T1", "I>T2", "T1>T3"} << QStringList{};
    QTest::newRow("all") << int(Node::AllConnections) << QStringList{"T1>T3"} << QStringList{"T1", "T2", "T3"};
}

void TstSceneEdit::disconnect()
{
    QFETCH(int, which);
    QFETCH(QStringList, arrowsAfter);
    QFETCH(QStringList, stale);
    Graph g;
    g.source("I", {0, 0});
    g.transform("T1", {240, 0});
    g.transform("T2", {240, 120});
    g.transform("T3", {480, 0});
    g.connect("I", "T1");
    g.connect("I", "T2");
    g.connect("T1", "T3");
    g.setAllUpToDate();
    g.select({"I"});

    // Acts on the connections of the selected node I; the nodes themselves all stay.
    g.scene.disconnectSelected(which);

    QCOMPARE(g.arrows(), arrowsAfter);
    QStringList staleNow;
    for (Node *node : g.scene.nodes()) {
        if (node->status() == NodeStatus::NeedsUpdating)
            staleNow << g.nameOf(node);
    }
    staleNow.sort();
    QCOMPARE(staleNow, stale);
}

void TstSceneEdit::columnOptionsAtRisk_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<bool>("includeSelected");
    QTest::addColumn<int>("count");

    // I feeds T1 and T2, T1 feeds T3 and T2 feeds T3 too: each transform has one column option.
    QTest::newRow("input: everything below, once each") << QStringList{"I"} << true << 3;
    QTest::newRow("two selected above one transform") << QStringList{"I", "T1"} << true << 3;
    // T1 is selected and therefore not counted, which leaves T2 and T3.
    QTest::newRow("selected transforms left out") << QStringList{"I", "T1"} << false << 2;
    // The connection stands for its end T1, so T1 and T3 count, while T2 hangs on the other
    // connection.
    QTest::newRow("a connection: its end and below") << QStringList{"I>T1"} << true << 2;
    QTest::newRow("the last transform itself") << QStringList{"T3"} << true << 1;
    QTest::newRow("the last transform, itself left out") << QStringList{"T3"} << false << 0;
}

void TstSceneEdit::columnOptionsAtRisk()
{
    QFETCH(QStringList, selection);
    QFETCH(bool, includeSelected);
    QFETCH(int, count);
    Graph g;
    g.source("I", {0, 0});
    g.transform("T1", {240, 0});
    g.transform("T2", {240, 120});
    // T3 needs two inputs here, but it still has a single column option, bound to T1 by the first
    // connect.
    g.transform("T3", {480, 0}, 2);
    g.connect("I", "T1");
    g.connect("I", "T2");
    g.connect("T1", "T3");
    g.connect("T2", "T3");
    g.select(selection);
    QCOMPARE(g.scene.columnOptionsAtRisk(includeSelected), count);
}

void TstSceneEdit::selectedBranch_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("root");

    QTest::newRow("nothing") << QStringList{} << "";
    // The root is the selected node that has the rest of the selection below it. T>U leaves from
    // T, so it adds nothing to the choice.
    QTest::newRow("node and a connection below it") << QStringList{"T", "T>U"} << "T";
    QTest::newRow("lower node listed first") << QStringList{"U", "A"} << "A";
    QTest::newRow("a connection alone: its end") << QStringList{"A>T"} << "T";
    // Neither node lies below the other, so there is no single root and the result is null, read
    // as an empty name.
    QTest::newRow("two unrelated nodes") << QStringList{"A", "C"} << "";
}

void TstSceneEdit::selectedBranch()
{
    QFETCH(QStringList, selection);
    QFETCH(QString, root);
    Graph g;
    g.source("A", {0, 0});
    g.source("C", {0, 240});
    g.transform("T", {240, 0});
    g.transform("U", {480, 0});
    g.connect("A", "T");
    g.connect("T", "U");
    // Items are selected in the order listed, so the row with U before A checks that the root does
    // not depend on the order of selection.
    g.select(selection);
    QCOMPARE(g.nameOf(g.scene.selectedBranch()), root);
}

void TstSceneEdit::duplicateBranchPlacement_data()
{
    QTest::addColumn<double>("rootY");
    QTest::addColumn<bool>("above");
    QTest::newRow("root at the top: above the graph") << 0.0 << true;
    QTest::newRow("root at the bottom: below the graph") << 600.0 << false;
}

void TstSceneEdit::duplicateBranchPlacement()
{
    QFETCH(double, rootY);
    QFETCH(bool, above);
    Graph g;
    g.source("A", {0, 300});
    // Placed at the opposite end from T: with rootY 0 it stands at 600, with rootY 600 at 0. That
    // puts the root nearer the top in one row and nearer the bottom in the other.
    g.source("Other", {0, 600 - rootY});
    g.transform("T", {240, rootY});
    g.transform("U", {480, rootY + 120});
    g.connect("A", "T");
    g.connect("T", "U");
    g.column("U")->setColumnSource(g.byName.value("T"), false);
    // Measured before duplicating, because the copies would enlarge the rectangle that they are
    // compared with.
    const QRectF bounds = g.scene.nodesBoundingRect();
    // Copies must take ids from this value upwards, and not repeat those of T and U.
    const int idBefore = Node::idCounter();
    g.select({"T"});

    g.scene.onDuplicateBranch();

    // Only T is selected, but U below it is copied as well, so the 4 nodes become 6. The copies
    // are left selected, which is how nodes(true) finds them.
    QCOMPARE(g.scene.nodes().size(), 6);
    QList<Node *> copies = g.scene.nodes(true);
    QCOMPARE(copies.size(), 2);
    // U stands 120 below T and the copies keep that distance, so the copy of T comes first.
    sortNodesTopToBottom(copies);
    Node *tCopy = copies[0];
    Node *uCopy = copies[1];
    QVERIFY(tCopy->id() >= idBefore && uCopy->id() >= idBefore && tCopy->id() != uCopy->id());
    // The copy of the root is fed by the root's own input; the copies are joined as the originals.
    QCOMPARE(inputsOf(tCopy), QList<Node *>{g.byName.value("A")});
    QCOMPARE(inputsOf(uCopy), QList<Node *>{tCopy});
    // Options naming a copied node's columns name its copy's; options on outside inputs stay.
    auto columnOf = [](Node *node) { return static_cast<TransformNode *>(node)->transform()->parameters().first(); };
    QCOMPARE(columnOf(uCopy)->columnSource(), static_cast<DataNode *>(tCopy));
    QCOMPARE(columnOf(tCopy)->columnSource(), static_cast<DataNode *>(g.byName.value("A")));
    // x stays; the copies clear the graph by one grid row.
    QCOMPARE(tCopy->center().x(), 240.0);
    // Above the graph, the lowest copy U sits one row over the old top edge; below it, the highest
    // copy T sits one row under the old bottom edge. In both cases the other copy follows at the
    // original distance of 120.
    if (above)
        QVERIFY(qFuzzyCompare(uCopy->center().y(), bounds.top() - GraphScene::GridHeight));
    else
        QVERIFY(qFuzzyCompare(tCopy->center().y(), bounds.bottom() + GraphScene::GridHeight));
    QVERIFY(qFuzzyCompare(uCopy->center().y() - tCopy->center().y(), 120.0));
}

// A copy of an output starts without a path and with writing disabled, so it cannot write to the
// files of the original.
void TstSceneEdit::duplicateMultiFileOutput()
{
    Graph g;
    auto *output = new OutputNode(FileType::DelimitedText, QStringLiteral("/tmp/out.csv"), QString(), "out");
    output->setSingleOrMulti(OutputFilesMode::MultipleFiles);
    g.add("O", output, {0, 0});
    QStringList aliases;
    for (int i = 0; i < 2; ++i) {
        // The previous pass left its copy selected; without clearing, the second pass would start
        // with two nodes selected.
        g.scene.clearSelection();
        output->setSelected(true);
        g.scene.onDuplicateBranch();
        const QList<Node *> copies = g.scene.nodes(true);
        QCOMPARE(copies.size(), 1);
        auto *copy = qobject_cast<OutputNode *>(copies.first());
        QVERIFY(copy);
        QVERIFY(copy->path().isEmpty());
        QCOMPARE(copy->writeMode(), WriteMode::Disabled);
        aliases << copy->alias();
    }
    // The second copy gets a number because the first one already holds the plain name.
    QCOMPARE(aliases, (QStringList{"multifile", "multifile1"}));
    QCOMPARE(output->path(), QStringLiteral("/tmp/out.csv"));
}

// The copy must not share the image file of the original: its path is empty and writing is off,
// while the original keeps writing. The alias gets a 1 because "sales" is taken.
void TstSceneEdit::duplicateChartWritesNothing()
{
    Graph g;
    auto *chart = new ChartNode(QStringLiteral("sales"));
    chart->setPath(QStringLiteral("/tmp/sales.png"));
    chart->setWriteToFile(true);
    g.add("C", chart, {0, 0});
    chart->setSelected(true);
    g.scene.onDuplicateBranch();
    const QList<Node *> copies = g.scene.nodes(true);
    QCOMPARE(copies.size(), 1);
    auto *copy = qobject_cast<ChartNode *>(copies.first());
    QVERIFY(copy && copy != chart);
    QCOMPARE(copy->alias(), QStringLiteral("sales1"));
    QVERIFY(copy->path().isEmpty());
    QVERIFY(!copy->writeToFile());
    QVERIFY(chart->writeToFile());
}

// The grid is 239.4 wide and 119.7 high, with a point at (0, 0). An offset of 0.2 counts as on the
// grid already, one of 0.3 does not.
void TstSceneEdit::snapping_data()
{
    QTest::addColumn<QPointF>("center");
    QTest::addColumn<QPointF>("expected");

    QTest::newRow("0.2 off in x stays") << QPointF(239.4 + 0.2, 0) << QPointF(239.4 + 0.2, 0);
    QTest::newRow("0.3 off in x snaps") << QPointF(239.4 + 0.3, 0) << QPointF(239.4, 0);
    QTest::newRow("0.2 off in y stays") << QPointF(0, 119.7 - 0.2) << QPointF(0, 119.7 - 0.2);
    QTest::newRow("0.3 off in y snaps") << QPointF(0, 119.7 - 0.3) << QPointF(0, 119.7);
    // Halves round towards larger values on both sides of zero: -359.1 is -1.5 cells and goes to
    // -1, or -239.4, while 359.1 is 1.5 cells and goes to 2, or 478.8.
    QTest::newRow("half a cell left goes up") << QPointF(-359.1, 0) << QPointF(-239.4, 0);
    QTest::newRow("half a cell right goes up") << QPointF(359.1, 0) << QPointF(478.8, 0);
    // 1000 / 239.4 is about 4.18, so column 4 at 957.6; -400 / 119.7 is about -3.34, so row -3 at
    // -359.1.
    QTest::newRow("nearest point") << QPointF(1000, -400) << QPointF(957.6, -359.1);
}

void TstSceneEdit::snapping()
{
    QFETCH(QPointF, center);
    QFETCH(QPointF, expected);
    Graph g;
    FakeNode *node = g.source("A", center);
    // The explicit call works although the graph has snapping switched off. It returns the nodes
    // that it moved, so a node within the tolerance must not be in the list.
    const QList<Node *> moved = g.scene.snapToGrid({node});
    QVERIFY2(near(node->center(), expected),
             qPrintable(QStringLiteral("%1,%2").arg(node->center().x()).arg(node->center().y())));
    QCOMPARE(moved.size(), near(center, expected) ? 0 : 1);
}

void TstSceneEdit::snappingSeparatesStackedNodes()
{
    Graph g;
    FakeNode *first = g.source("A", {239.4, 119.7});
    // 0.5 off the grid point on which A already stands, so snapping puts B right on top of A.
    FakeNode *second = g.source("B", {239.9, 119.7});
    const QList<Node *> moved = g.scene.snapToGrid({first, second});
    // The first in the list makes way, once: then it is 11.97 away, beyond 11.8503.
    QVERIFY(near(first->center(), QPointF(239.4 + 11.97, 119.7 + 11.97)));
    QVERIFY(near(second->center(), QPointF(239.4, 119.7)));
    // A needed no snapping, so B is the first node to move; A joins the list when it makes way.
    QCOMPARE(moved, (QList<Node *>{second, first}));
}

void TstSceneEdit::switchingSnapOnMovesEverything()
{
    Graph g;
    FakeNode *a = g.source("A", {10, 10});
    FakeNode *b = g.source("B", {250, 130});
    // Switching on snaps the nodes already there: (10, 10) is nearest to the origin, (250, 130) to
    // column 1, row 1.
    g.scene.setSnapToGrid(true);
    QVERIFY(near(a->center(), QPointF(0, 0)));
    QVERIFY(near(b->center(), QPointF(239.4, 119.7)));
    // setCenter alone does not snap, even with snapping on, and switching it off leaves the node
    // where it is.
    a->setCenter({20, 20});
    g.scene.setSnapToGrid(false);
    QVERIFY(near(a->center(), QPointF(20, 20)));
    // With snapping on, a move snaps every item.
    g.scene.setSnapToGrid(true);
    b->setCenter({300, 300});
    g.scene.nodesMoved({b});
    // 300 / 239.4 is about 1.25, so column 1; 300 / 119.7 is about 2.51, so row 3 at 359.1.
    QVERIFY(near(b->center(), QPointF(239.4, 359.1)));
}

void TstSceneEdit::onlyNotesStillThereTravel_data()
{
    // What becomes of the note: "kept", "deleted" or "taken off" the canvas (still alive).
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("insertBefore");
    // Three fates of the note, each with two ways of moving the item, give six rows.
    for (const char *note : {"kept", "deleted", "taken off"}) {
        QTest::addRow("note %s, transform inserted before the item", note) << QString::fromLatin1(note) << true;
        QTest::addRow("note %s, item moved", note) << QString::fromLatin1(note) << false;
    }
}

void TstSceneEdit::onlyNotesStillThereTravel()
{
    QFETCH(QString, note);
    QFETCH(bool, insertBefore);
    // Notes travel only where the program's settings say so.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Settings::setCurrent(new Settings(dir.filePath(QStringLiteral("notes.ini"))));
    // Runs on each way out of the test, a failed check included. Being declared after dir and
    // before the graph, it drops the settings once the graph is gone but while the directory still
    // exists.
    struct Reset
    {
        ~Reset() { Settings::setCurrent(nullptr); }
    } reset;
    // The rest depends on this being on in settings that start from a new file.
    QVERIFY(Settings::current()->autoMoveNotes());

    Graph g;
    g.source("S", {0, 0});
    auto *item = new FakeNode("A", Node::OutputType, 1);
    // 5 off the grid, so that the snapping below has something to move.
    g.add("A", item, {239.4 + 5, 0});
    g.connect("S", "A");
    // Above the item, pointing down at it.
    auto *attached = new NoteNode(-1, "n", int(NoteArrowType::Down), Qt::yellow);
    g.add("N", attached, {239.4, -119.7});
    // Snapping moves the item and makes the note travel with it from then on.
    QCOMPARE(g.scene.snapToGrid({item}), QList<Node *>{item});
    QVERIFY(near(item->center(), QPointF(239.4, 0)));

    NoteNode *watched = attached;
    std::unique_ptr<NoteNode> takenOff;
    if (note == "deleted") {
        attached->setSelected(true);
        g.scene.deleteSelected();
        QCOMPARE(g.scene.noteNodes().size(), 0);
        // A note made afterwards, elsewhere, may take the deleted one's memory.
        watched = new NoteNode(-1, "m", int(NoteArrowType::None), Qt::yellow);
        g.add("M", watched, {-2394, -1197});
    } else if (note == "taken off") {
        // removeItem gives the ownership back to the caller, so takenOff has to delete the note.
        g.scene.removeItem(attached);
        takenOff.reset(attached);
    }
    const QPointF noteBefore = watched->center();

    if (insertBefore) {
        EditStub stub;
        g.scene.clearSelection();
        // Selects S>A, the only connection into the item, so that the new transform goes between S
        // and A. The item then has to move one column to the right to make room.
        item->connections(Node::Incoming).first()->setSelected(true);
        g.scene.addTransform(&stub);
        QCOMPARE(g.scene.transformNodes().size(), 1);
    } else {
        // Moves the item by the same one column, so both ways end at 239.4 + 239.4 = 478.8.
        item->setCenter(item->center() + QPointF(239.4, 0));
    }

    QVERIFY(near(item->center(), QPointF(478.8, 0)));
    // Only a note still on the canvas moves along. The new note made after the deletion and the
    // one taken off must stay at noteBefore, although a pointer to the old note may have been
    // remembered.
    QVERIFY(near(watched->center(), note == "kept" ? noteBefore + QPointF(239.4, 0) : noteBefore));
}

void TstSceneEdit::movedInputsReorderJoin()
{
    Graph g;
    FakeNode *top = g.source("A", {0, 0});
    g.source("B", {0, 240});
    TransformNode *join = g.transform("J", {240, 120}, 2);
    TransformNode *below = g.transform("K", {480, 120});
    g.connect("A", "J");
    g.connect("B", "J");
    g.connect("J", "K");
    // Lets the stub remember the order A, B, so that the first move already has something to be
    // compared with. The statuses are set afterwards.
    join->orderInputsByPosition();
    g.setAllUpToDate();
    // QSignalSpy can only record arguments whose type is known to the meta-type system.
    qRegisterMetaType<TransformNode *>();
    QSignalSpy changed(&g.scene, &GraphScene::nodeParametersChanged);
    QSignalSpy moved(&g.scene, &GraphScene::nodesPosChanged);

    top->setCenter({0, 100}); // still above B
    g.scene.nodesMoved({top});
    QCOMPARE(join->status(), NodeStatus::UpToDate);
    QCOMPARE(changed.count(), 0);

    // From 400 A stands below B at 240, so the order becomes B, A. The join goes stale and K below
    // it too, and the parameter change is reported once, while both moves report new positions.
    top->setCenter({0, 400}); // now below B
    g.scene.nodesMoved({top});
    QCOMPARE(join->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(below->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(moved.count(), 2);
}

// The offset is one grid cell from the item to the note, and the arrow points from the note back
// at the item. An input prefers the left side and falls back to the place above when a node stands
// there.
void TstSceneEdit::notePlacement_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("leftTaken");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<int>("arrow");

    QTest::newRow("input: left, pointing right") << int(Node::InputType) << false << QPointF(-239.4, 0) << 2;
    QTest::newRow("input, left taken: above, pointing down") << int(Node::InputType) << true << QPointF(0, -119.7) << 3;
    QTest::newRow("output: right, pointing left") << int(Node::OutputType) << false << QPointF(239.4, 0) << 4;
    QTest::newRow("transform: above, pointing down") << int(Node::TransformType) << false << QPointF(0, -119.7) << 3;
}

void TstSceneEdit::notePlacement()
{
    QFETCH(int, kind);
    QFETCH(bool, leftTaken);
    QFETCH(QPointF, offset);
    QFETCH(int, arrow);
    Graph g;
    auto *target = new FakeNode("P", kind, 1);
    g.add("P", target, {1000, 1000});
    if (leftTaken)
        g.source("L", {1000 - 239.4, 1000});
    auto *note = new NoteNode(-1, "n", 0, Qt::yellow);
    // Starts on the item's own centre, so that this item is the one the note gets placed beside.
    g.add("N", note, {1000, 1000});
    g.scene.placeNoteBeside(note);
    QVERIFY(near(note->center(), QPointF(1000, 1000) + offset));
    QCOMPARE(note->arrow(), arrow);

    // Alone on the canvas the note stays where it is.
    auto *lonely = new NoteNode(-1, "m", 0, Qt::yellow);
    g.add("M", lonely, {-5000, -5000});
    g.scene.placeNoteBeside(lonely);
    QVERIFY(near(lonely->center(), QPointF(-5000, -5000)));
    QCOMPARE(lonely->arrow(), 0);
}

void TstSceneEdit::selectByIndex_data()
{
    QTest::addColumn<bool>("outputs");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("selected");

    // The index starts at 0 and counts from the top, so Ctrl+1 is index 0. An index outside the
    // range leaves the earlier selection, X, as it was.
    QTest::newRow("Ctrl+1: topmost input") << false << 0 << "I0";
    QTest::newRow("Ctrl+3: lowest of three") << false << 2 << "I2";
    QTest::newRow("Ctrl+4 with three inputs") << false << 3 << "X";
    QTest::newRow("negative") << false << -1 << "X";
    QTest::newRow("Shift+Ctrl+1: the output") << true << 0 << "O0";
    QTest::newRow("Shift+Ctrl+2 with one output") << true << 1 << "X";
}

void TstSceneEdit::selectByIndex()
{
    QFETCH(bool, outputs);
    QFETCH(int, index);
    QFETCH(QString, selected);
    Graph g;
    // Added out of order on purpose for the check: the index has to follow the height on the
    // canvas, not the order of insertion.
    g.source("I2", {0, 400});
    g.source("I0", {0, 0});
    g.source("I1", {0, 200});
    g.add("O0", new FakeNode("O0", Node::OutputType, 1), {480, 0});
    // A note counts neither as input nor as output, so no index can reach it. If it is selected at
    // the end, the call changed nothing.
    auto *previous = new FakeNode("X", Node::NoteType);
    g.add("X", previous, {240, 600});
    previous->setSelected(true);
    if (outputs)
        g.scene.selectOutputByIndex(index);
    else
        g.scene.selectInputByIndex(index);
    const QList<Node *> now = g.scene.nodes(true);
    QCOMPARE(now.size(), 1);
    QCOMPARE(g.nameOf(now.first()), selected);
}

void TstSceneEdit::highlightTransformsOfOneKind()
{
    Graph g;
    // The two transforms are stubs of the same class and differ in type id, 5 and 7, so only the
    // id can tell them apart.
    TransformNode *a = g.transform("A", {0, 0}, 1, 5);
    TransformNode *b = g.transform("B", {0, 200}, 1, 7);
    g.scene.onHighlightTransformNodes(true, 7);
    QVERIFY(!a->isHighlighted());
    QVERIFY(b->isHighlighted());
    g.scene.onHighlightTransformNodes(false, 7);
    QVERIFY(!b->isHighlighted());
}

void TstSceneEdit::compareNeedsTwoUpToDateItems_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<bool>("allUpToDate");
    QTest::addColumn<QStringList>("calls");

    // Each row calls both comparisons, so two lines are recorded or none.
    QTest::newRow("two up to date") << QStringList{"A", "B"} << true << QStringList{"data A,B", "headers A,B"};
    QTest::newRow("one selected") << QStringList{"A"} << true << QStringList{};
    QTest::newRow("one needs updating") << QStringList{"A", "B"} << false << QStringList{};
}

void TstSceneEdit::compareNeedsTwoUpToDateItems()
{
    QFETCH(QStringList, selection);
    QFETCH(bool, allUpToDate);
    QFETCH(QStringList, calls);
    RecordingCompare recorder;
    CompareService::setCurrent(&recorder);
    Graph g;
    g.source("A", {0, 0});
    g.source("B", {0, 200});
    g.setAllUpToDate();
    // Done after setAllUpToDate, which would otherwise overwrite it.
    if (!allUpToDate)
        g.byName.value("B")->setStatus(NodeStatus::NeedsUpdating, false);
    g.select(selection);
    g.scene.onCompareDatasets();
    g.scene.onCompareHeaders();
    // Taken out before the check, because a failed QCOMPARE returns at once and would leave the
    // service pointing at a recorder that no longer exists.
    CompareService::setCurrent(nullptr);
    QCOMPARE(recorder.calls, calls);
}

void TstSceneEdit::gridDotsOnlyWithNodesAndSnapping_data()
{
    QTest::addColumn<bool>("withNode");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<bool>("dot");
    QTest::newRow("node and snapping") << true << true << true;
    QTest::newRow("empty scene") << false << true << false;
    QTest::newRow("snapping off") << true << false << false;
}

void TstSceneEdit::gridDotsOnlyWithNodesAndSnapping()
{
    QFETCH(bool, withNode);
    QFETCH(bool, snap);
    QFETCH(bool, dot);
    GraphScene scene;
    scene.setBackgroundBrush(Qt::white);
    if (withNode) {
        auto *node = new FakeNode("far");
        scene.addNode(node);
        // Ten cells from the origin in both directions: the node makes the scene non-empty, stays
        // put when snapping is switched on, and lies outside the part drawn below.
        node->setCenter({2394, 1197});
    }
    scene.setSnapToGrid(snap);
    // Around the grid point (0, 0), one pixel per unit.
    QImage image(20, 20, QImage::Format_RGB32);
    // Red is neither the background nor the dot colour, so a pixel left unpainted would fail the
    // last check.
    image.fill(Qt::red);
    QPainter painter(&image);
    // Maps the scene from -10 to 10 onto pixels 0 to 20, so the grid point (0, 0) falls on pixel
    // (10, 10).
    scene.render(&painter, QRectF(0, 0, 20, 20), QRectF(-10, -10, 20, 20));
    painter.end();
    const QColor atPoint = image.pixelColor(10, 10);
    QCOMPARE(atPoint == QColor(Qt::lightGray), dot);
    // This pixel shows scene point (-8, -8), away from the dot, and must be plain background in
    // each row.
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
}

MIROVANE_TEST_MAIN(TstSceneEdit)
#include "tst_sceneedit.moc"
