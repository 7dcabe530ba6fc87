/*
 * Drives a GraphScene through connection drags and double-clicks and checks the state they leave
 * behind. A drag starts with startConnection or onConnectFromSelected, puts an overlay on the
 * nodes that may take the connection, and ends through connectTo, a press, the escape key or
 * endConnectionDrag. The tests read the offers through offeredTargets and send input straight to
 * the scene, so no view is needed. UndoRecorder shows whether an action opened an undo step. Each
 * test builds its own scene, while the settings are installed once, before the first test.
 */
#include "graph/ConnectToNodeOverlayItem.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"

#include "FakeNode.h"
#include "testmain.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// typeName must be one the registry knows, because the result of find is dereferenced at once. The
// node gets a clone, handed over as a raw pointer by release(), and not the registry's own entry.
TransformNode *addTransformAt(GraphScene &scene, const QString &typeName, QPointF center)
{
    auto *node = new TransformNode(transformRegistry().find(typeName)->clone().release());
    scene.addNode(node);
    node->setCenter(center);
    return node;
}

// Only the scene position and the buttons are filled in. buttons() tells what is held after the
// event, hence NoButton for a release, while button() still names the left one. sendEvent delivers
// at once, so the effect can be checked on the next line.
void sendMouse(GraphScene &scene, QEvent::Type type, QPointF at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(&scene, &event);
}

// Valid only while a drag offers this node, since the overlay is null otherwise. The result is in
// scene coordinates, as sendMouse expects.
QPointF overlayPoint(Node *node)
{
    return node->connectToOverlay()->sceneBoundingRect().center();
}

// An offer is recognised by the overlay alone, so an empty set means either that no drag is
// running or that no node can take the connection.
QSet<Node *> offeredTargets(GraphScene &scene)
{
    QSet<Node *> offered;
    for (Node *node : scene.nodes()) {
        if (node->connectToOverlay())
            offered.insert(node);
    }
    return offered;
}

// Records the hints of the undo steps opened while it lives.
class UndoRecorder
{
public:
    UndoRecorder()
    {
        // The handler captures this, so the destructor has to take it out again before hints is
        // gone.
        UndoScope::setHandlers([this](const QString &hint) { hints.append(hint); }, [] {});
    }
    ~UndoRecorder() { UndoScope::setHandlers(nullptr, nullptr); }
    QStringList hints;
};

} // namespace

class TstSceneConnect : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The settings live in a temporary directory, so the tests neither read nor change those
        // of the user.
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("connect.ini"))));
    }

    // A -> B -> C, D (two inputs, fed by A), E (one input, taken by A).
    void offeredTargetsKeepTheGraphAcyclic()
    {
        GraphScene scene;
        FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
        FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(240, 0), 2);
        FakeNode *c = addCentredAt(scene, QStringLiteral("C"), QPointF(480, 0), 2);
        FakeNode *d = addCentredAt(scene, QStringLiteral("D"), QPointF(480, 240), 2);
        FakeNode *e = addCentredAt(scene, QStringLiteral("E"), QPointF(480, 480), 1);
        FakeNode *f = addCentredAt(scene, QStringLiteral("F"), QPointF(0, 480));
        QVERIFY(scene.addConnection(a, b));
        QVERIFY(scene.addConnection(b, c));
        QVERIFY(scene.addConnection(a, d));
        QVERIFY(scene.addConnection(a, e));

        // From C: its ancestors A and B are never offered, nor inputs; D still has a free input.
        scene.startConnection(c);
        // D has one of its two inputs taken, E its only one, and F has none to offer.
        QCOMPARE(offeredTargets(scene), QSet<Node *>{d});
        scene.endConnectionDrag();
        QVERIFY(offeredTargets(scene).isEmpty());

        // From A: B, D and E already take from A (E is full too); C is a descendant with room.
        scene.startConnection(a);
        QCOMPARE(offeredTargets(scene), QSet<Node *>{c});
        scene.endConnectionDrag();

        // From F (unconnected): everything with a free input.
        scene.startConnection(f);
        QCOMPARE(offeredTargets(scene), (QSet<Node *>{b, c, d}));
        scene.endConnectionDrag();

        // connectTo refuses what the drag would not offer, without an undo step.
        UndoRecorder undo;
        // B already feeds C, so C to B would close a cycle. The refused connectTo also ends the
        // drag, which is why the next attempt starts a new one.
        scene.startConnection(c);
        scene.connectTo(b);
        QVERIFY(!scene.isConnecting());
        scene.startConnection(f);
        scene.connectTo(e);
        QCOMPARE(scene.connections().size(), 4);
        QVERIFY(undo.hints.isEmpty());
        QVERIFY(!hasInputFrom(b, c));
    }

    void pressOnTargetButtonConnects()
    {
        GraphScene scene;
        FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
        TransformNode *sort = addTransformAt(scene, QStringLiteral("Sort"), QPointF(400, 0));
        FakeNode *out = addCentredAt(scene, QStringLiteral("out"), QPointF(800, 0), 1);
        QVERIFY(scene.addConnection(sort, out));
        // Set after the connection to out is made, so that the stale statuses checked at the end
        // come from the drag.
        sort->setStatus(NodeStatus::UpToDate, false);
        out->setStatus(NodeStatus::UpToDate, false);
        QList<TransformNode *> parametersChanged;
        connect(&scene, &GraphScene::nodeParametersChanged, this,
                [&parametersChanged](TransformNode *node) { parametersChanged.append(node); });
        // Created after the setup, so that only steps opened by the drag are recorded.
        UndoRecorder undo;

        scene.startConnection(a);
        QVERIFY(scene.isConnecting());
        QVERIFY(scene.nodes(true).isEmpty());
        sendMouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(300, 40));
        // Read while the drag is running, because the overlay exists only then.
        const QPointF button = overlayPoint(sort);
        sendMouse(scene, QEvent::GraphicsSceneMousePress, button);
        sendMouse(scene, QEvent::GraphicsSceneMouseRelease, button);

        QVERIFY(!scene.isConnecting());
        QVERIFY(hasInputFrom(sort, a));
        QVERIFY(a->flags().testFlag(QGraphicsItem::ItemIsMovable));
        QVERIFY(offeredTargets(scene).isEmpty());
        QCOMPARE(undo.hints, QStringList{"add connection"});
        QCOMPARE(parametersChanged, QList<TransformNode *>{sort});
        // The new input makes Sort stale, and the staleness passes on to out, which Sort feeds.
        QCOMPARE(sort->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(out->status(), NodeStatus::NeedsUpdating);
    }

    void dragEndsWithoutConnection_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("press on empty canvas") << false;
        QTest::newRow("escape key") << true;
    }

    void dragEndsWithoutConnection()
    {
        QFETCH(bool, byEscape);
        GraphScene scene;
        FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
        FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(400, 0), 1);
        UndoRecorder undo;
        scene.startConnection(a);
        QVERIFY(!a->flags().testFlag(QGraphicsItem::ItemIsMovable));
        QVERIFY(b->connectToOverlay());
        if (byEscape) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&scene, &escape);
        } else {
            // The point lies 600 below the row of nodes, away from the overlay of B.
            sendMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(200, 600));
        }
        QVERIFY(!scene.isConnecting());
        QCOMPARE(scene.connectFrom(), nullptr);
        QVERIFY(a->flags().testFlag(QGraphicsItem::ItemIsMovable));
        QVERIFY(offeredTargets(scene).isEmpty());
        QVERIFY(scene.connections().isEmpty());
        QVERIFY(undo.hints.isEmpty());
    }

    void connectFromSelectedNeedsOneNode()
    {
        GraphScene scene;
        FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
        FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(400, 0), 1);
        a->setSelected(true);
        b->setSelected(true);
        scene.onConnectFromSelected();
        QVERIFY(!scene.isConnecting());
        // With two nodes selected there is no single start, so nothing began; with only A left the
        // same call starts from A.
        b->setSelected(false);
        scene.onConnectFromSelected();
        QVERIFY(scene.isConnecting());
        QCOMPARE(scene.connectFrom(), a);
        scene.endConnectionDrag();
    }

    void doubleClickOnNodeOnly()
    {
        GraphScene scene;
        FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
        // QGraphicsItem ignores setSelected(true) on an item without this flag.
        a->setFlag(QGraphicsItem::ItemIsSelectable, true);
        QSignalSpy doubleClicks(&scene, &GraphScene::doubleClickNode);

        sendMouse(scene, QEvent::GraphicsSceneMouseDoubleClick, QPointF(500, 500));
        sendMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(500, 500));
        QCOMPARE(doubleClicks.size(), 0);

        a->setSelected(true);
        // The signal is counted after the release, which completes the double-click; the selection
        // made before must survive both events.
        sendMouse(scene, QEvent::GraphicsSceneMouseDoubleClick, a->center());
        sendMouse(scene, QEvent::GraphicsSceneMouseRelease, a->center());
        QCOMPARE(doubleClicks.size(), 1);
        QVERIFY(a->isSelected());
        // The flag is spent by the release.
        sendMouse(scene, QEvent::GraphicsSceneMouseRelease, a->center());
        QCOMPARE(doubleClicks.size(), 1);
    }
};

MIROVANE_TEST_MAIN(TstSceneConnect)
#include "tst_sceneconnect.moc"
