/*
 * Checks what a GraphScene and its items do around a run: choosing positions and aliases, making
 * and refusing connections, finding items, stepping to neighbours, and taking items away again.
 * Graphs are built with addCentredAt or addNode and then addConnection, and results are compared
 * by default name or by pointer. Where a status matters, scene.run() comes first, because an item
 * is not up to date before it has been processed. Two probe item types add up, in globals that the
 * tests reset, what the scene still has pending or indexed while items are destroyed, which checks
 * the cost of closing a large graph without measuring time.
 */
#include "document/DocumentReader.h"
#include "graph/ConnectFromNodeOverlayItem.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/NoteNode.h"
#include "io/InputNode.h"
#include "settings/Settings.h"

#include "FakeNode.h"
#include "testmain.h"

#include <QGraphicsView>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Keeps the order of the list, so a comparison checks order as well as content, and a failed one
// shows names instead of addresses.
QStringList names(const QList<Node *> &nodes)
{
    QStringList result;
    for (Node *node : nodes)
        result << node->defaultName();
    return result;
}

// Counts the items that go while they still wait for the scene to polish them: the scene looks
// each of those up among all the waiting items, so that removing many fresh items at once (a
// document of many items closed before the event loop ran) costs the square of their number.
int unpolishedAtDeletion = 0;

// Tells at its destruction whether the scene had polished it, which it learns from the change
// notice that polishing sends.
class PolishProbe : public FakeNode
{
public:
    PolishProbe() : FakeNode(QStringLiteral("probe")) {}
    // Once this destructor has run, the itemChange override is out of reach. A polish that came
    // any later could not be noticed, so the scene must have done it before the deletion begins.
    ~PolishProbe() override
    {
        if (!m_polished)
            ++unpolishedAtDeletion;
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        // The scene's polish tells every item it is shown.
        if (change == ItemVisibleHasChanged)
            m_polished = true;
        return FakeNode::itemChange(change, value);
    }

private:
    bool m_polished = false;
};

// Adds up how many items the scene's index still lists each time one of these goes: an index
// that keeps everything while the items go one by one searches itself for each of them, which
// costs the square of their number when a large document closes.
qint64 indexedAtDeletion = 0;

// Asks its scene at the very start of its destruction, before the base classes take the item out.
// An item that has already left its scene has none to ask and adds nothing.
class IndexProbe : public FakeNode
{
public:
    // One input is enough to link the probes into a chain.
    explicit IndexProbe(int kind) : FakeNode(QStringLiteral("probe"), kind, 1) {}
    ~IndexProbe() override
    {
        // -1 is neither of the two sort orders, so no sorting is asked for where only the size
        // counts.
        if (QGraphicsScene *graph = QGraphicsItem::scene())
            indexedAtDeletion += graph->items(Qt::SortOrder(-1)).size();
    }
};

} // namespace

// Tests that need a scene make their own, but the settings and the id counter of Node are shared.
// A test may therefore count on certain ids only if it resets the counter or sets the ids itself.
class TstGraphScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ids();
    void newItemPosition();
    void newInputPosition_data();
    void newInputPosition();
    void sceneRectAroundItems();
    void uniqueAlias_data();
    void uniqueAlias();
    void placeWithoutOverlap();
    void connectionsNeverCloseCycles();
    void connectByDrag();
    void neighboursAndAncestors();
    void queries();
    void findNodes_data();
    void findNodes();
    void keyboardNeighbours();
    void disconnectAndDelete();
    void freshItemsPolishedBeforeTheyGo_data();
    void freshItemsPolishedBeforeTheyGo();
    void closingLeavesNothingIndexed_data();
    void closingLeavesNothingIndexed();
    void itemHeardOnlyByItsLivingScene();
    void inputQueries();
    void sourceChanged();
    void connectFromOverlayAfterHover();

private:
    // Holds the settings file and serves as the folder for the paths in inputQueries.
    QTemporaryDir m_dir;
};

void TstGraphScene::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Signal spies can keep a Node pointer among the recorded arguments only if its type is
    // registered.
    qRegisterMetaType<Node *>("Node*");
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("scene.ini"))));
}

// After the reset the two items take 0 and 1, which leaves the counter at 2. An id set by hand,
// here 5, does not move it, while -1 means to take the next free one, here 2, and so leaves it at
// 3.
void TstGraphScene::ids()
{
    Node::resetIdCounter(0);
    FakeNode first(QStringLiteral("a"));
    FakeNode second(QStringLiteral("b"));
    QCOMPARE(first.id(), 0);
    QCOMPARE(second.id(), 1);
    second.setId(5);
    QCOMPARE(second.id(), 5);
    QCOMPARE(Node::idCounter(), 2);
    second.setId(-1);
    QCOMPARE(second.id(), 2);
    // Reading a document whose largest id is 7 makes the next new item 8.
    Node::raiseIdCounterAbove(7);
    FakeNode third(QStringLiteral("c"));
    QCOMPARE(third.id(), 8);
    // Raising never lowers. The item with id 8 left the counter at 9, and a document whose largest
    // id is 3 must not take it back, or ids would be given out twice.
    Node::raiseIdCounterAbove(3);
    QCOMPARE(Node::idCounter(), 9);
}

// A new item goes 239.4 to the right of the selection, at the mean height of the selected items. A
// stays selected when B joins it, so the second check averages 0 and 239.4 to 119.7.
void TstGraphScene::newItemPosition()
{
    GraphScene scene;
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    a->setSelected(true);
    QCOMPARE(scene.newItemPosition(), QPointF(239.4, 0));

    FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(0, 239.4));
    b->setSelected(true);
    QCOMPARE(scene.newItemPosition(), QPointF(239.4, 119.7));

    // Only a connection selected: right of its start node, not of its end node.
    scene.clearSelection();
    // Placed far off at (600, 500), so a result taken from the end of the connection could not
    // pass for the expected place beside B.
    FakeNode *c = addCentredAt(scene, QStringLiteral("C"), QPointF(600, 500), 1);
    Connection *connection = scene.addConnection(b, c);
    QVERIFY(connection);
    connection->setSelected(true);
    QCOMPARE(scene.newItemPosition(), QPointF(239.4, 239.4));
}

// A new input goes below everything at the left edge: it takes x from the leftmost item and y from
// 239.4 below the lowest, even if these are different items. In the last row x = -50 comes from
// one item and 500 + 239.4 = 739.4 from the other.
void TstGraphScene::newInputPosition_data()
{
    QTest::addColumn<QList<QPointF>>("centers");
    QTest::addColumn<QPointF>("expected");

    QTest::newRow("empty scene") << QList<QPointF>{} << QPointF(0, 0);
    QTest::newRow("two items") << QList<QPointF>{QPointF(100, 50), QPointF(300, 170)} << QPointF(100, 409.4);
    QTest::newRow("leftmost, lowest") << QList<QPointF>{QPointF(300, 500), QPointF(-50, 0)} << QPointF(-50, 739.4);
}

void TstGraphScene::newInputPosition()
{
    QFETCH(QList<QPointF>, centers);
    QFETCH(QPointF, expected);
    GraphScene scene;
    for (const QPointF &center : centers)
        addCentredAt(scene, QStringLiteral("N"), center);
    const QPointF actual = scene.newInputPosition();
    // qFuzzyCompare judges by relative difference, which does not work against 0, and the first
    // row expects 0. Adding 1 to both sides avoids this.
    QVERIFY2(qFuzzyCompare(actual.x() + 1, expected.x() + 1) && qFuzzyCompare(actual.y() + 1, expected.y() + 1),
             qPrintable(QStringLiteral("%1,%2").arg(actual.x()).arg(actual.y())));
}

// One item gives a rectangle of 270 x 180 around its centre, so it takes 135 to either side and 90
// up and down. With B and C added, x runs from -100 - 135 = -235 to 300 + 135 = 435 and y from
// -200 - 90 = -290 to 400 + 90 = 490, which makes 670 x 780.
void TstGraphScene::sceneRectAroundItems()
{
    GraphScene scene;
    QVERIFY(scene.nodesBoundingRect().isNull());
    addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    scene.updateSceneRect();
    QCOMPARE(scene.sceneRect(), QRectF(-135, -90, 270, 180));
    // Extent of every item, whichever of them lies on top.
    addCentredAt(scene, QStringLiteral("B"), QPointF(300, -200));
    addCentredAt(scene, QStringLiteral("C"), QPointF(-100, 400));
    scene.updateSceneRect();
    QCOMPARE(scene.sceneRect(), QRectF(-235, -290, 670, 780));
}

// The alias is the file name without its folder, cut at the first dot, so sales.2020.csv gives
// sales. If that is taken, a number counting from 1 is added. It is added after the cut to 30
// characters, so the second long name ends up with 31.
void TstGraphScene::uniqueAlias_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("aliases");

    QTest::newRow("charts") << QStringList{"chart", "chart", "chart"} << QStringList{"chart", "chart1", "chart2"};
    QTest::newRow("file names") << QStringList{"/data/sales.2020.csv", "/other/sales.csv"}
                                << QStringList{"sales", "sales1"};
    const QString longName = QStringLiteral("abcdefghij").repeated(4);
    QTest::newRow("cut to 30") << QStringList{"/d/" + longName + ".csv", longName}
                               << QStringList{longName.left(30), longName.left(30) + "1"};
    QTest::newRow("empty") << QStringList{"", ""} << QStringList{"", "1"};
    // Names that differ only in case count as different, so no number is needed.
    QTest::newRow("case counts") << QStringList{"Sales", "sales"} << QStringList{"Sales", "sales"};
    // The number follows the name as it is: a name holding "%2" once had the number put in there.
    QTest::newRow("percent signs") << QStringList{"/d/a%2b.csv", "a%2b", "%1"} << QStringList{"a%2b", "a%2b1", "%1"};
}

// Each alias must sit on an item of the scene before the next one is asked for, because uniqueness
// is judged against the items present.
void TstGraphScene::uniqueAlias()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, aliases);
    GraphScene scene;
    QStringList actual;
    for (const QString &text : texts) {
        const QString alias = scene.uniqueAlias(text);
        actual << alias;
        auto *node = new FakeNode(QStringLiteral("N"));
        node->setAlias(alias);
        scene.addNode(node);
    }
    QCOMPARE(actual, aliases);
}

// An item that overlaps nothing stays where it is. One that does is moved by half of 239.4, down
// if that place is free and otherwise up, so First ends at 119.7 and Second, finding that place
// taken, at -119.7.
void TstGraphScene::placeWithoutOverlap()
{
    GraphScene scene;
    addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    addCentredAt(scene, QStringLiteral("Taken"), QPointF(239.4, 0));

    FakeNode *free = addCentredAt(scene, QStringLiteral("Free"), QPointF(0, 400));
    scene.placeWithoutOverlap(free);
    QCOMPARE(free->center(), QPointF(0, 400));

    FakeNode *first = addCentredAt(scene, QStringLiteral("First"), QPointF(239.4, 0));
    scene.placeWithoutOverlap(first);
    QCOMPARE(first->center(), QPointF(239.4, 119.7));

    FakeNode *second = addCentredAt(scene, QStringLiteral("Second"), QPointF(239.4, 0));
    scene.placeWithoutOverlap(second);
    QCOMPARE(second->center(), QPointF(239.4, -119.7));
    QVERIFY(!scene.overlapsOtherNode(second));
}

// addConnection returns null when it refuses. Three connections are accepted, A to B, B to C and A
// to D, and the five refused attempts must not add to them.
void TstGraphScene::connectionsNeverCloseCycles()
{
    GraphScene scene;
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(240, 0), 2);
    FakeNode *c = addCentredAt(scene, QStringLiteral("C"), QPointF(480, 0), 2);
    FakeNode *d = addCentredAt(scene, QStringLiteral("D"), QPointF(480, 200), 1);
    QVERIFY(scene.addConnection(a, b));
    QVERIFY(scene.addConnection(b, c));

    // Back into an ancestor, into itself, a repeat, and beyond an item's inputs: all refused.
    QCOMPARE(scene.addConnection(c, b), nullptr);
    QCOMPARE(scene.addConnection(c, a), nullptr);
    QCOMPARE(scene.addConnection(c, c), nullptr);
    QCOMPARE(scene.addConnection(a, b), nullptr);
    // D has a single input. Once A holds it, B is refused although no cycle would arise.
    QVERIFY(scene.addConnection(a, d));
    QCOMPARE(scene.addConnection(b, d), nullptr);
    QCOMPARE(scene.connections().size(), 3);

    // C has no possible target: A takes no inputs, B lies above it, and D is full. For A only C is
    // left, which still has one of its two inputs free. That A already reaches C through B does
    // not stand in the way.
    QCOMPARE(names(scene.connectableNodes(c)), QStringList());
    QCOMPARE(names(scene.connectableNodes(a)), QStringList{"C"});
    QVERIFY(a->canAddOutputConnection());
    QVERIFY(!c->canAddOutputConnection());
}

// B starts with a free input and C is up to date below it, so the test can show that a new
// connection makes both stale: B because its inputs changed, C because it depends on B.
void TstGraphScene::connectByDrag()
{
    GraphScene scene;
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(240, 0), 1);
    FakeNode *c = addCentredAt(scene, QStringLiteral("C"), QPointF(480, 0), 1);
    QVERIFY(scene.addConnection(b, c));
    scene.run(RunEverything, true);
    QCOMPARE(c->status(), NodeStatus::UpToDate);

    // While a connection is being drawn its start item cannot be moved, since otherwise the same
    // drag would carry the item along. Items that can take the connection are marked with an
    // overlay, here B but not the start itself.
    scene.startConnection(a);
    QVERIFY(scene.isConnecting());
    QVERIFY(!a->flags().testFlag(QGraphicsItem::ItemIsMovable));
    QVERIFY(b->connectToOverlay());
    QVERIFY(!a->connectToOverlay());
    // Makes the connection and undoes the temporary state, that is the overlays and the lock on
    // moving.
    scene.connectTo(b);

    QVERIFY(!scene.isConnecting());
    QVERIFY(a->flags().testFlag(QGraphicsItem::ItemIsMovable));
    QVERIFY(!b->connectToOverlay());
    QVERIFY(hasInputFrom(b, a));
    QCOMPARE(b->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(c->status(), NodeStatus::NeedsUpdating);

    // Escape ends a drag without a connection.
    scene.startConnection(c);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Goes straight to the scene, as there is no view here that would pass key presses on.
    QCoreApplication::sendEvent(&scene, &escape);
    QVERIFY(!scene.isConnecting());
    QCOMPARE(scene.connections().size(), 2);
}

// Lower is connected before Upper but lies beneath it, so that the order of connecting and the
// order from top to bottom differ. With its flag set outputsOf sorts by height, and without it the
// order of connecting is kept.
void TstGraphScene::neighboursAndAncestors()
{
    GraphScene scene;
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *lower = addCentredAt(scene, QStringLiteral("Lower"), QPointF(240, 200), 1);
    FakeNode *upper = addCentredAt(scene, QStringLiteral("Upper"), QPointF(240, -200), 1);
    FakeNode *end = addCentredAt(scene, QStringLiteral("End"), QPointF(480, 0), 2);
    scene.addConnection(a, lower);
    scene.addConnection(a, upper);
    scene.addConnection(lower, end);
    scene.addConnection(upper, end);

    QCOMPARE(names(outputsOf(a, true)), QStringList({"Upper", "Lower"}));
    QCOMPARE(names(outputsOf(a, false)), QStringList({"Lower", "Upper"}));
    QCOMPARE(names(inputsOf(end, true)), QStringList({"Upper", "Lower"}));
    // Siblings are items fed by the same input, ordered by height. Upper has none above it, and A
    // has no input to share with anyone.
    QCOMPARE(siblingAbove(lower), upper);
    QCOMPARE(siblingBelow(upper), lower);
    QCOMPARE(siblingAbove(upper), nullptr);
    QCOMPARE(siblingAbove(a), nullptr);
    // The flag decides whether the item itself belongs to the set: End is left out of the first
    // set, while A is part of the second.
    QCOMPARE(upstreamOf(end, false), QSet<Node *>({a, lower, upper}));
    QCOMPARE(downstreamOf(a, true), QSet<Node *>({a, lower, upper, end}));
    QVERIFY(isAncestor(a, end));
    QVERIFY(!isAncestor(end, a));
    QVERIFY(!isAncestor(a, a));
    // An item without inputs counts as having all of them up to date, while End waits for inputs
    // that were not processed yet.
    QVERIFY(a->inputsUpToDate());
    QVERIFY(!end->inputsUpToDate());
    // Null because End has two inputs and so no single one.
    QCOMPARE(singleInputOf(end), nullptr);
    QCOMPARE(singleInputOf(lower), a);
}

void TstGraphScene::queries()
{
    GraphScene scene;
    QVERIFY(scene.nodes().isEmpty());
    QCOMPARE(scene.nodeById(3), nullptr);
    QCOMPARE(scene.graphView(), nullptr);
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(240, 0), 1);
    auto *note = new NoteNode();
    scene.addNode(note);
    scene.addConnection(a, b);
    a->setSelected(true);
    // A is selected but was not processed yet, so it does not count as up to date.
    QVERIFY(!scene.hasUpToDateSelection());
    QVERIFY(!scene.hasTwoUpToDateSelected());
    scene.run(RunEverything, true);
    b->setSelected(true);
    QVERIFY(scene.hasTwoUpToDateSelected());
    QVERIFY(scene.hasUpToDateSelection());
    note->setSelected(true);
    // The selection must hold exactly two items. The note is up to date as well, as the count of
    // three below shows, so it is the number that rules this selection out.
    QVERIFY(!scene.hasTwoUpToDateSelected());

    QCOMPARE(scene.nodeById(b->id()), b);
    // The same nodes as the ordered listing, and no connection among them.
    const QList<Node *> ordered = scene.nodes();
    const QList<Node *> any = scene.nodesInAnyOrder();
    QCOMPARE(any.size(), 3);
    QCOMPARE(QSet<Node *>(any.begin(), any.end()), QSet<Node *>(ordered.begin(), ordered.end()));
    QCOMPARE(scene.noteNodes().size(), 1);
    QCOMPARE(scene.nodesWithStatus(NodeStatus::UpToDate).size(), 3);
    // The note has no inputs either and is therefore listed among the sources.
    const QList<Node *> sources = scene.sourceNodes();
    QCOMPARE(QSet<Node *>(sources.begin(), sources.end()), QSet<Node *>({a, note}));

    // Declared after the scene, so it is destroyed before it. A plain QGraphicsView is enough for
    // graphView() to find.
    QGraphicsView plain(&scene);
    QCOMPARE(scene.graphView(), &plain);
}

// Expected names are listed from top to bottom. Words match as parts and regardless of case: "1"
// occurs in the ids 1, 10 and 21, but not in the note's 3, and "pri" finds the column Price.
void TstGraphScene::findNodes_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("matchAll");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("expected");

    // Items, top to bottom: Alpha (id 1, comment "red"), Beta (id 10), Gamma (id 21, column
    // "Price"), a note (id 3, comment "red note").
    QTest::newRow("ids contain 1") << QStringList{"1"} << true << "ids" << QStringList{"Alpha", "Beta", "Gamma"};
    QTest::newRow("names, any") << QStringList{"lph", "amm"} << false << "names" << QStringList{"Alpha", "Gamma"};
    QTest::newRow("names, all") << QStringList{"lph", "amm"} << true << "names" << QStringList{};
    QTest::newRow("comments") << QStringList{"red"} << true << "comments" << QStringList{"Alpha", "Note"};
    QTest::newRow("notes only") << QStringList{"red"} << true << "comments,notes" << QStringList{"Note"};
    QTest::newRow("column names") << QStringList{"pri"} << true << "columns" << QStringList{"Gamma"};
    QTest::newRow("cells") << QStringList{"x"} << true << "data" << QStringList{"Alpha", "Beta", "Gamma"};
    // Without words, matching all of them holds for each item, and matching any of them holds for
    // none.
    QTest::newRow("no words, all") << QStringList{} << true << "names" << QStringList{"Alpha", "Beta", "Gamma", "Note"};
    QTest::newRow("no words, any") << QStringList{} << false << "names" << QStringList{};
}

void TstGraphScene::findNodes()
{
    QFETCH(QStringList, words);
    QFETCH(bool, matchAll);
    QFETCH(QString, where);
    QFETCH(QStringList, expected);

    GraphScene scene;
    auto add = [&](const QString &name, int id, double y) {
        auto *node = new FakeNode(name);
        node->setId(id);
        scene.addNode(node);
        node->setPos(0, y);
        return node;
    };
    FakeNode *alpha = add(QStringLiteral("Alpha"), 1, 0);
    alpha->setComment(QStringLiteral("red"));
    add(QStringLiteral("Beta"), 10, 100);
    FakeNode *gamma = add(QStringLiteral("Gamma"), 21, 200);
    auto *note = new NoteNode(3, QStringLiteral("red note"), 0, Qt::white);
    scene.addNode(note);
    note->setPos(0, 300);
    // The run fills the tables, so the header can be replaced only after it. Set earlier, it would
    // be overwritten by the run.
    scene.run(RunEverything, true);
    gamma->dataset().setHeader({QStringLiteral("Price"), QStringLiteral("Other")});

    // "notes" does not name a place to search. It switches off the other kinds of items, so that
    // in the row "notes only" Alpha is left out although its comment matches.
    const bool notesOnly = where.contains(QStringLiteral("notes"));
    const QList<Node *> found = scene.findNodes(
        words, matchAll, where.contains(QStringLiteral("names")), where.contains(QStringLiteral("comments")), false,
        where.contains(QStringLiteral("ids")), where.contains(QStringLiteral("columns")),
        where.contains(QStringLiteral("data")), !notesOnly, !notesOnly, !notesOnly, !notesOnly, true,
        Qt::CaseInsensitive);
    QCOMPARE(names(found), expected);
}

// Up and down stay among items that belong together, either sources or items fed by the same
// input. Top leads to Bottom at 300 and not to Y at 100, and Y has nothing below it although
// Bottom lies lower.
void TstGraphScene::keyboardNeighbours()
{
    GraphScene scene;
    FakeNode *top = addCentredAt(scene, QStringLiteral("Top"), QPointF(0, 0));
    FakeNode *bottom = addCentredAt(scene, QStringLiteral("Bottom"), QPointF(0, 300));
    FakeNode *x = addCentredAt(scene, QStringLiteral("X"), QPointF(240, -100), 1);
    FakeNode *y = addCentredAt(scene, QStringLiteral("Y"), QPointF(240, 100), 1);
    scene.addConnection(top, x);
    scene.addConnection(top, y);

    QCOMPARE(scene.nodeBelow(top), bottom);
    QCOMPARE(scene.nodeAbove(bottom), top);
    QCOMPARE(scene.nodeAbove(top), nullptr);
    QCOMPARE(scene.nodeBelow(x), y);
    QCOMPARE(scene.nodeAbove(y), x);
    QCOMPARE(scene.nodeBelow(y), nullptr);
}

// Deleting T takes its two connections along and leaves the one from Out to After. Out has lost
// its input, so Out and what lies below it need updating, while In, which lies above, is not
// affected.
void TstGraphScene::disconnectAndDelete()
{
    GraphScene scene;
    FakeNode *input = addCentredAt(scene, QStringLiteral("In"), QPointF(0, 0));
    FakeNode *middle = addCentredAt(scene, QStringLiteral("T"), QPointF(240, 0), 1);
    FakeNode *output = addCentredAt(scene, QStringLiteral("Out"), QPointF(480, 0), 1);
    FakeNode *after = addCentredAt(scene, QStringLiteral("After"), QPointF(720, 0), 1);
    scene.addConnection(input, middle);
    scene.addConnection(middle, output);
    scene.addConnection(output, after);
    scene.run(RunEverything, true);

    // The item is gone after this call, so middle must not be used again.
    middle->disconnectAndDelete();

    QCOMPARE(output->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(after->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(input->status(), NodeStatus::UpToDate);
    QVERIFY(input->connections().isEmpty());
    QCOMPARE(output->connections().size(), 1);
    QCOMPARE(scene.connections().size(), 1);
    QCOMPARE(scene.nodes().size(), 3);
}

void TstGraphScene::freshItemsPolishedBeforeTheyGo_data()
{
    QTest::addColumn<bool>("deleteScene");
    QTest::newRow("graph cleared") << false;
    QTest::newRow("scene deleted") << true;
}

// The event loop does not turn between adding and removing, so all 2000 items still wait for their
// polish when the graph goes. Both ways of closing have to see to it before the first item is
// destroyed.
void TstGraphScene::freshItemsPolishedBeforeTheyGo()
{
    QFETCH(bool, deleteScene);
    unpolishedAtDeletion = 0;
    auto *scene = new GraphScene;
    for (int i = 0; i < 2000; ++i)
        scene->addNode(new PolishProbe);
    if (deleteScene) {
        delete scene;
        scene = nullptr;
    } else {
        DocumentReader::clearGraph(scene);
        QVERIFY(scene->nodes().isEmpty());
        // The scene lives on after being cleared, so it must be back on its tree index whatever it
        // used in the meantime.
        QCOMPARE(scene->itemIndexMethod(), QGraphicsScene::BspTreeIndex);
    }
    QCOMPARE(unpolishedAtDeletion, 0);
    // Null if the scene was already deleted above, which delete ignores.
    delete scene;
}

// QGraphicsScene puts off sorting new items into its index until it is needed, so closing is tried
// both before and after that has happened.
void TstGraphScene::closingLeavesNothingIndexed_data()
{
    QTest::addColumn<bool>("deleteScene");
    QTest::addColumn<bool>("indexBuilt");
    QTest::newRow("all items removed") << false << false;
    QTest::newRow("all items removed, index built") << false << true;
    QTest::newRow("scene deleted") << true << false;
    QTest::newRow("scene deleted, index built") << true << true;
}

// A sum of 0 means that each item, as it went, had either no scene any more or one whose index
// listed nothing. With 3000 items that each still found all the remaining ones, the sum would come
// to about 4.5 million.
void TstGraphScene::closingLeavesNothingIndexed()
{
    QFETCH(bool, deleteScene);
    QFETCH(bool, indexBuilt);
    const int count = 3000;
    auto *scene = new GraphScene;
    // A QPointer turns null when its item is destroyed, which shows at the end that each one
    // really went.
    QList<QPointer<Node>> nodes;
    for (int i = 0; i < count; ++i) {
        // Only the first item is a source. Each of the others is fed by the one before it, which
        // makes a single chain.
        auto *node = new IndexProbe(i == 0 ? Node::InputType : Node::TransformType);
        scene->addNode(node);
        // Rows of 50, by integer division: item 51 lies at (250, 150). Only item 0 lies at the
        // origin, which the query below counts on.
        node->setPos(i % 50 * 250, i / 50 * 150);
        if (!nodes.isEmpty())
            scene->addConnection(nodes.last(), node);
        nodes << node;
    }
    // A selected item and a selected connection in the middle of the chain go as the rest do.
    nodes.at(count / 2)->setSelected(true);
    nodes.at(count / 3)->connections(Node::Outgoing).first()->setSelected(true);
    // Asking for the items in an area makes the scene build its index.
    if (indexBuilt)
        QCOMPARE(scene->items(QRectF(0, 0, 1, 1)).size(), 1);
    // Set to 0 only when the graph is complete, so that nothing but the closing is counted.
    indexedAtDeletion = 0;
    if (deleteScene) {
        delete scene;
        scene = nullptr;
    } else {
        scene->removeAllItems();
        QVERIFY(scene->items().isEmpty());
    }
    for (const QPointer<Node> &node : qAsConst(nodes))
        QVERIFY(node.isNull());
    // Listing every item still indexed for each that goes would add up to count * count / 2.
    QCOMPARE(indexedAtDeletion, qint64(0));
    if (scene) {
        // The scene takes new items afterwards.
        scene->addNode(new FakeNode(QStringLiteral("next")));
        QCOMPARE(scene->nodes().size(), 1);
        QCOMPARE(scene->items(QRectF(-1000, -1000, 3000, 3000)).size(), 1);
    }
    delete scene;
}

// Processing is started on the item itself and not by a run, so the scene hears of it only through
// its connection to the item's signals. That connection must not outlast the scene.
void TstGraphScene::itemHeardOnlyByItsLivingScene()
{
    auto *scene = new GraphScene;
    auto *node = new FakeNode(QStringLiteral("A"));
    scene->addNode(node);
    QSignalSpy heard(scene, &GraphScene::nodeProcessed);
    QSignalSpy ended(node, &Node::processingEnd);
    node->process(false, false);
    QCOMPARE(heard.count(), 1);
    QCOMPARE(ended.count(), 1);
    // Taken out of the scene, the item lives on after it: it still processes and says so, and
    // nothing reaches the deleted scene.
    scene->removeItem(node);
    // removeItem handed the item back to the caller, so it survives here and the test deletes it
    // at the end. The spy on the scene is not read again after this.
    delete scene;
    // Made stale first, so that there is work to do and the final status shows that it was done.
    node->setStatus(NodeStatus::NeedsUpdating, false);
    node->process(false, false);
    QCOMPARE(ended.count(), 2);
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    delete node;
}

// The files need not exist, since nothing is run and only their paths are asked for. The pasted
// item carries its text itself, so it counts as an input but adds no path.
void TstGraphScene::inputQueries()
{
    GraphScene scene;
    QVERIFY(scene.filePaths().isEmpty());
    auto *sales = new InputNode(0, m_dir.filePath(QStringLiteral("sales.csv")), QString(), QStringLiteral("A"));
    auto *lower = new InputNode(0, m_dir.filePath(QStringLiteral("other.csv")), QString(), QStringLiteral("a"));
    auto *pasted = new InputNode(0, QStringLiteral("x,y\n1,2"));
    for (Node *node : QList<Node *>{sales, lower, pasted})
        scene.addNode(node);
    sales->setPos(0, 0);
    lower->setPos(0, 200);
    pasted->setPos(0, 400);

    QCOMPARE(InputNode::inScene(&scene).size(), 3);
    // The aliases A and a differ only in case and must not be mixed up.
    QCOMPARE(InputNode::withAlias(&scene, QStringLiteral("A")), QList<InputNode *>{sales});
    // Sorted first, because the order of the paths is not what is checked here. They come back
    // with the separators of the platform.
    QStringList paths = scene.filePaths();
    paths.sort();
    QCOMPARE(paths, QStringList({QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("other.csv"))),
                                 QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("sales.csv")))}));
    QVERIFY(scene.isInputPath(m_dir.filePath(QStringLiteral("sales.csv"))));
    QVERIFY(!scene.isInputPath(m_dir.filePath(QStringLiteral("new.csv"))));
    QVERIFY(!scene.isInputPath(QString()));
}

void TstGraphScene::sourceChanged()
{
    GraphScene scene;
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(240, 0), 1);
    scene.addConnection(a, b);
    scene.run(RunEverything, true);

    // Without auto run the input and everything below it just show that they need updating.
    scene.onSourceChanged(a);
    QCOMPARE(a->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(b->status(), NodeStatus::NeedsUpdating);
    // Still 1 from the run above: the report marked the item and did not process it again.
    QCOMPARE(a->processCount, 1);

    // During a run a change report is left for later.
    scene.run(RunEverything, true);
    a->whileWorking = [&](FakeNode *) { scene.onSourceChanged(b); };
    // Only A is marked, so B is up to date as the run begins. The report about B comes from inside
    // the processing of A and must not leave B stale once the run is over.
    a->setStatus(NodeStatus::NeedsUpdating, false);
    scene.run(RunChanges, true);
    QCOMPARE(b->status(), NodeStatus::UpToDate);
    // A null item must simply be accepted. There is nothing to compare, so returning from the call
    // is the check.
    scene.onSourceChanged(nullptr);
}

// The single input of B is already taken by A, so at first there is no target. C brings a free
// input.
void TstGraphScene::connectFromOverlayAfterHover()
{
    GraphScene scene;
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(240, 0), 1);
    scene.addConnection(a, b);

    // With nowhere to connect to, no button; once an item can take a connection, the button
    // shows on the right edge.
    QMetaObject::invokeMethod(a, "onUpdateConnectionGuide");
    QVERIFY(!a->connectFromOverlay());
    addCentredAt(scene, QStringLiteral("C"), QPointF(240, 300), 1);
    // Called by name through the meta-object system, so the slot need not be accessible from here.
    // Everything happens in one thread, so the call has finished when this returns.
    QMetaObject::invokeMethod(a, "onUpdateConnectionGuide");
    QVERIFY(a->connectFromOverlay());
    QCOMPARE(a->connectFromOverlay()->parentItem(), a);
    // The position of a child item is given in the coordinates of its parent, so the middle of the
    // button lies at x = 180 of A itself, wherever A is in the scene.
    QCOMPARE(a->connectFromOverlay()->pos().x() + a->connectFromOverlay()->boundingRect().width() / 2, 180.0);
    a->hideConnectFromOverlay();
    QVERIFY(!a->connectFromOverlay());
}

// Qt Test finds the test slots through the code that moc generates, which is included after the
// class because the class is not declared in a header.
MIROVANE_TEST_MAIN(TstGraphScene)
#include "tst_graphscene.moc"
