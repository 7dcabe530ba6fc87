#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/NodeGeometry.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "settings/Colors.h"
#include "settings/Settings.h"

#include "FakeNode.h"
#include "testmain.h"

#include <QGraphicsEffect>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

namespace {

FakeNode *addAt(GraphScene &scene, const QString &name, QPointF pos, int maxInputs = 0)
{
    auto *node = new FakeNode(name, maxInputs > 0 ? Node::OutputType : Node::InputType, maxInputs);
    scene.addNode(node);
    node->setPos(pos);
    return node;
}

// The scene drawn offscreen at scale 1, its top-left corner at the scene rectangle's.
QImage render(GraphScene &scene, const QRectF &area)
{
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    return image;
}

int countCurves(const QPainterPath &path)
{
    int curves = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        curves += path.elementAt(i).type == QPainterPath::CurveToElement ? 1 : 0;
    return curves;
}

} // namespace

class TstGraphDraw : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layoutRectangles();
    void sixArrowsSpreadOnOneSide();
    void oneArrowBetweenLevelBoxes();
    void endLeftOfStartTakesTwoCurves();
    void closeBoxesKeepShortStubs();
    void statusIcons_data();
    void statusIcons();
    void itemsFitTheHeapsSizes_data();
    void itemsFitTheHeapsSizes();
    void itemTellsOnlyAWholeScene();
    void gradientStops_data();
    void gradientStops();
    void noteText_data();
    void noteText();
    void noteFitting();
    void movingRespreadsNeighbours();
    void notesFollowMovedItem_data();
    void notesFollowMovedItem();
    void selectionRaisesItem();
    void timingBarAndIconPixmap();
    void shadowsAreMadeForWhatIsPainted();
    void deletedItemIsNotFoundWhereItsShadowWas_data();
    void deletedItemIsNotFoundWhereItsShadowWas();

private:
    QTemporaryDir m_dir;
};

void TstGraphDraw::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qRegisterMetaType<Node *>("Node*");
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("draw.ini"))));
}

void TstGraphDraw::layoutRectangles()
{
    FakeNode node(QStringLiteral("N"));
    QCOMPARE(node.boundingRect(), QRectF(0, 0, 180, 90));
    const auto near = [](const QRectF &a, const QRectF &b) {
        return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9 && std::abs(a.width() - b.width()) < 1e-9
               && std::abs(a.height() - b.height()) < 1e-9;
    };
    const NodeGeometry &boxes = Node::geometry();
    QCOMPARE(boxes.box, node.boundingRect());
    QVERIFY(near(boxes.statusIcon, QRectF(4.86, 36.9, 16.2, 16.2)));
    QVERIFY(near(boxes.content, QRectF(22.2, 6, 135.6, 78)));
    QVERIFY(near(boxes.title, QRectF(22.2, 6, 135.6, 46.8)));
    QVERIFY(near(boxes.comment, QRectF(22.2, 52.8, 135.6, 15.6)));
    QVERIFY(near(boxes.size, QRectF(22.2, 52.8, 135.6, 31.2)));
    QVERIFY(near(boxes.sizeBelowComment, QRectF(22.2, 68.4, 135.6, 15.6)));
    QVERIFY(near(boxes.progress, QRectF(35.76, 65.28, 108.48, 6.24)));
    QVERIFY(near(boxes.edgeMarkAbove, QRectF(160.848, 27.72, 14.4, 14.4)));
    QVERIFY(near(boxes.edgeMarkBelow, QRectF(160.848, 47.88, 14.4, 14.4)));
    QCOMPARE(node.connectionPoint(Node::Outgoing, 5, 10), QPointF(190, 50));
    QCOMPARE(node.connectionPoint(Node::Incoming, -5, 10), QPointF(-10, 40));
}

void TstGraphDraw::sixArrowsSpreadOnOneSide()
{
    GraphScene scene;
    FakeNode *start = addAt(scene, QStringLiteral("S"), QPointF(0, 0));
    QList<Connection *> arrows;
    for (int i = 0; i < 6; ++i)
        arrows << scene.addConnection(start, addAt(scene, QStringLiteral("T%1").arg(i), QPointF(400, 200.0 * (i - 2.5)), 1));

    // The arrow heading most upwards attaches highest, with the longest stub.
    std::sort(arrows.begin(), arrows.end(), [](Connection *a, Connection *b) { return a->startOffset() < b->startOffset(); });
    for (int j = 0; j < 6; ++j) {
        QVERIFY(qFuzzyCompare(arrows[j]->startOffset() + 100, (j - 2.5) * 13.5 + 100));
        QCOMPARE(arrows[j]->startStub(), 75.0 + 50 * (5 - j));
        QCOMPARE(arrows[j]->endOffset(), 0.0);
        QCOMPARE(arrows[j]->endStub(), 75.0);
    }
    QVERIFY(arrows.first()->endNode()->pos().y() < arrows.last()->endNode()->pos().y());
    QVERIFY(qFuzzyCompare(arrows.first()->startOffset(), -33.75));
}

void TstGraphDraw::oneArrowBetweenLevelBoxes()
{
    GraphScene scene;
    FakeNode *a = addAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addAt(scene, QStringLiteral("B"), QPointF(400, 0), 1);
    Connection *arrow = scene.addConnection(a, b);

    QCOMPARE(arrow->startOffset(), 0.0);
    QCOMPARE(arrow->startStub(), 75.0);
    QCOMPARE(countCurves(arrow->path()), 1);
    const QPointF tip = arrow->arrowHead().first();
    QCOMPARE(tip, QPointF(400 - scene.connectionThickness(), 45));
    QCOMPARE(arrow->arrowHead().size(), 4);
    QCOMPARE(arrow->arrowHead().last(), tip);
}

void TstGraphDraw::endLeftOfStartTakesTwoCurves()
{
    GraphScene scene;
    FakeNode *a = addAt(scene, QStringLiteral("A"), QPointF(400, 0));
    FakeNode *b = addAt(scene, QStringLiteral("B"), QPointF(0, 300), 1);
    Connection *arrow = scene.addConnection(a, b);
    QCOMPARE(countCurves(arrow->path()), 2);
}

void TstGraphDraw::closeBoxesKeepShortStubs()
{
    GraphScene scene;
    FakeNode *a = addAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addAt(scene, QStringLiteral("B"), QPointF(200, 10), 1);
    Connection *arrow = scene.addConnection(a, b);
    // c = min(|dx|, |dy|) / 2.5 is small, so the stubs shrink but never below 24: the first
    // control point lies 24 right of the start.
    const QPainterPath path = arrow->path();
    QCOMPARE(path.elementAt(0).x, 180.0);
    QCOMPARE(path.elementAt(1).x, 204.0);
}

void TstGraphDraw::statusIcons_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("warn");
    QTest::addColumn<QColor>("disc");

    QTest::newRow("up to date") << int(NodeStatus::UpToDate) << false << QColor(0x00, 0xAA, 0x00);
    QTest::newRow("error") << int(NodeStatus::Error) << false << QColor(0xAA, 0x00, 0x00);
    QTest::newRow("needs updating") << int(NodeStatus::NeedsUpdating) << false << QColor(0xC0, 0xC0, 0xC0);
    QTest::newRow("warnings") << int(NodeStatus::UpToDate) << true << QColor(0xFD, 0x9A, 0x00);
}

void TstGraphDraw::statusIcons()
{
    QFETCH(int, status);
    QFETCH(bool, warn);
    QFETCH(QColor, disc);

    GraphScene scene;
    FakeNode *node = addAt(scene, QStringLiteral("N"), QPointF(0, 0));
    if (warn)
        node->warningToAdd = QStringLiteral("careful");
    scene.run(RunEverything, true);
    node->setStatus(NodeStatus(status), false);

    const QImage image = render(scene, QRectF(-10, -10, 200, 110));
    const QRectF icon = Node::geometry().statusIcon;
    // Inside the disc, left of the white strokes.
    const QPoint probe = QPointF(icon.x() + 0.15 * icon.width() + 10, icon.center().y() + 10).toPoint();
    QCOMPARE(image.pixelColor(probe), disc);

    Settings::current()->setShowWarnings(false);
    if (warn)
        QCOMPARE(int(node->statusIcon()), int(StatusIconUpToDate));
    Settings::current()->setShowWarnings(true);
}

void TstGraphDraw::gradientStops_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<int>>("stops");

    QTest::newRow("value 200, level 10") << 200 << 10 << QList<int>{255, 255, 160, 120};
    QTest::newRow("value 100, level 5") << 100 << 5 << QList<int>{150, 120, 95, 80};
    QTest::newRow("black stays black below") << 0 << 10 << QList<int>{0, 0, 0, 0};
}

void TstGraphDraw::gradientStops()
{
    QFETCH(int, value);
    QFETCH(int, level);
    QFETCH(QList<int>, stops);
    QCOMPARE(gradientStopValues(value, level), stops);
}

void TstGraphDraw::noteText_data()
{
    QTest::addColumn<int>("arrow");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shown");

    QTest::newRow("long, no pointer") << 0 << 200 << 127;
    QTest::newRow("long, with pointer") << 3 << 200 << 99;
    QTest::newRow("short") << 0 << 20 << 20;
}

void TstGraphDraw::noteText()
{
    QFETCH(int, arrow);
    QFETCH(int, length);
    QFETCH(int, shown);

    NoteNode note;
    note.setArrow(arrow);
    note.setComment(QString(length, QLatin1Char('n')));
    const QString text = note.shownText();
    QCOMPARE(text.count(QLatin1Char('n')), shown);
    QCOMPARE(text.endsWith(QStringLiteral("…")), shown < length);
    QCOMPARE(note.toolTip(false).count(QLatin1Char('n')), length);
    QCOMPARE(note.status(), NodeStatus::UpToDate);
}

void TstGraphDraw::noteFitting()
{
    GraphScene scene;
    // The grid's dot at (0, 0) would fall on the box's corner checked below.
    scene.setSnapToGrid(false);
    auto *note = new NoteNode();
    scene.addNode(note);
    note->setComment(QStringLiteral("hi"));
    render(scene, QRectF(-10, -10, 200, 110));
    QCOMPARE(note->fittedPixelSize().value_or(-1), 39);

    note->setColor(QColor(0xd9, 0xd9, 0xd9));
    QVERIFY(note->fittedPixelSize().has_value());
    note->setComment(QString(120, QLatin1Char('m')) + QStringLiteral(" wide words that cannot fit at all"));
    QVERIFY(!note->fittedPixelSize().has_value());
    render(scene, QRectF(-10, -10, 200, 110));
    QVERIFY2(note->fittedPixelSize().value_or(99) <= 7, qPrintable(QString::number(note->fittedPixelSize().value_or(99))));

    // A pointer on the left is drawn inside the box: the box's own corner stays empty.
    note->setArrow(4);
    const QImage image = render(scene, QRectF(0, 0, 180, 90));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
}

void TstGraphDraw::movingRespreadsNeighbours()
{
    GraphScene scene;
    FakeNode *a = addAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addAt(scene, QStringLiteral("B"), QPointF(400, -300), 1);
    FakeNode *c = addAt(scene, QStringLiteral("C"), QPointF(400, 300), 1);
    Connection *toB = scene.addConnection(a, b);
    Connection *toC = scene.addConnection(a, c);
    QVERIFY(toB->startOffset() < toC->startOffset());

    // Moving B below C swaps the attachment order on A's right side.
    b->setPos(400, 600);
    QVERIFY(toB->startOffset() > toC->startOffset());
    QCOMPARE(toB->arrowHead().first(), QPointF(400 - scene.connectionThickness(), 645));
}

void TstGraphDraw::notesFollowMovedItem_data()
{
    QTest::addColumn<QPointF>("noteCenter");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<bool>("autoMove");
    QTest::addColumn<bool>("follows");

    QTest::newRow("left, pointing right") << QPointF(-200, 20) << 2 << true << true;
    QTest::newRow("left, pointing right, setting off") << QPointF(-200, 20) << 2 << false << false;
    QTest::newRow("left, pointing left") << QPointF(-200, 20) << 4 << true << false;
    QTest::newRow("above, pointing down") << QPointF(100, -110) << 3 << true << true;
    QTest::newRow("too far below the row") << QPointF(-200, 70) << 2 << true << false;
}

void TstGraphDraw::notesFollowMovedItem()
{
    QFETCH(QPointF, noteCenter);
    QFETCH(int, arrow);
    QFETCH(bool, autoMove);
    QFETCH(bool, follows);

    Settings::current()->setAutoMoveNotes(autoMove);
    GraphScene scene;
    FakeNode *item = addAt(scene, QStringLiteral("I"), QPointF(-90, -45));
    auto *note = new NoteNode(-1, QStringLiteral("see here"), arrow, Qt::yellow);
    scene.addNode(note);
    note->setCenter(noteCenter);
    const QPointF before = note->pos();
    item->setSelected(true);
    // Placing the items counted as moves; the main window clears the flag after each one.
    item->setMoving(false);

    item->setPos(item->pos() + QPointF(50, 30));
    item->setPos(item->pos() + QPointF(50, 0));

    QCOMPARE(note->pos(), follows ? before + QPointF(100, 30) : before);
    QVERIFY(item->isMoving());
    QVERIFY(scene.attachedNotes(note, true).isEmpty());
    Settings::current()->setAutoMoveNotes(true);
}

void TstGraphDraw::selectionRaisesItem()
{
    GraphScene scene;
    FakeNode *a = addAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addAt(scene, QStringLiteral("B"), QPointF(300, 0), 1);
    Connection *arrow = scene.addConnection(a, b);
    a->setSelected(true);
    const double first = a->zValue();
    b->setSelected(true);
    QVERIFY(first > 0);
    QVERIFY(qFuzzyCompare(b->zValue(), first + 0.001));
    QCOMPARE(arrow->zValue(), b->zValue());
}

void TstGraphDraw::timingBarAndIconPixmap()
{
    GraphScene scene;
    FakeNode *a = addAt(scene, QStringLiteral("A"), QPointF(0, 0));
    a->showTimingBar(0.25);
    QVERIFY(a->timingBar());
    a->showTimingBar(0.5);
    QCOMPARE(a->childItems().size(), 1);
    a->hideTimingBar();
    QVERIFY(!a->timingBar());
    QVERIFY(a->childItems().isEmpty());

    const QImage pixmap = statusIconPixmap(StatusIconError, 32).toImage();
    QCOMPARE(pixmap.size(), QSize(32, 32));
    QCOMPARE(pixmap.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(pixmap.pixelColor(5, 16), QColor(0xAA, 0x00, 0x00));
}

// Items get their drop shadow from the scene when a paint may show them: a scene no view shows
// holds none, an item just outside the painted area casts its shadow into it, and the first paint
// already looks as every later one.
void TstGraphDraw::shadowsAreMadeForWhatIsPainted()
{
    Settings::current()->setColorScheme(ColorScheme::Modern);
    GraphScene scene;
    FakeNode *shown = addAt(scene, QStringLiteral("S"), QPointF(0, 0));
    FakeNode *beside = addAt(scene, QStringLiteral("B"), QPointF(-220, 0));
    FakeNode *far = addAt(scene, QStringLiteral("F"), QPointF(2000, 0));
    scene.updateSceneRect();
    for (FakeNode *node : {shown, beside, far})
        QVERIFY(!node->graphicsEffect());

    const QRectF area(-10, -10, 250, 150);
    const QImage first = render(scene, area);
    QVERIFY(shown->graphicsEffect() && shown->graphicsEffect()->isEnabled());
    QVERIFY(beside->graphicsEffect());
    QVERIFY(!far->graphicsEffect());
    QCOMPARE(render(scene, area), first);
    // Below the box's lower right corner, where only the shadow falls, darker than the ground.
    const QPoint corner(190, 100);
    QVERIFY(qGray(first.pixel(corner + QPoint(4, 4))) < qGray(first.pixel(245, 5)));

    // Zoomed out, the shadow reaches further on the canvas: at a quarter, four times its 48 pixels.
    const auto renderQuarter = [&](const QRectF &part) {
        QImage image((part.size() / 4).toSize(), QImage::Format_ARGB32);
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), part.size() / 4), part);
    };
    renderQuarter(QRectF(1000, 0, 788, 92));
    QVERIFY(!far->graphicsEffect());
    renderQuarter(QRectF(1000, 0, 820, 92));
    QVERIFY(far->graphicsEffect());
}

void TstGraphDraw::deletedItemIsNotFoundWhereItsShadowWas_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("paintedWith");
    QTest::addColumn<double>("zoom");
    QTest::newRow("shadow kept") << int(ColorScheme::Modern) << int(ColorScheme::Modern) << 1.0;
    QTest::newRow("scheme without shadows") << int(ColorScheme::Candy) << int(ColorScheme::Candy) << 1.0;
    QTest::newRow("shadows switched off") << int(ColorScheme::Modern) << int(ColorScheme::Vivid) << 1.0;
    QTest::newRow("shadows switched on") << int(ColorScheme::Candy) << int(ColorScheme::Modern) << 1.0;
    // The shadow is measured in screen pixels: zooming in narrows it on the canvas.
    QTest::newRow("canvas zoomed in") << int(ColorScheme::Modern) << int(ColorScheme::Modern) << 16.0;
}

// The scene's index files each item by the area it paints, its shadow included, which changes when
// the shadow is switched on or off and with every zoom of the canvas. A deleted item must leave every
// place the index holds it: once it is moved and deleted, a paint there would otherwise read the
// freed item.
void TstGraphDraw::deletedItemIsNotFoundWhereItsShadowWas()
{
    QFETCH(int, scheme);
    QFETCH(int, paintedWith);
    QFETCH(double, zoom);
    Settings::current()->setColorScheme(ColorScheme(scheme));
    GraphScene scene;
    QGraphicsView view(&scene);
    view.scale(0.25, 0.25);
    // Many items close together: the index's cells are then smaller than the shadow's width.
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 30; ++column)
            addAt(scene, QStringLiteral("N"), QPointF(column * 20, row * 20));
    }
    FakeNode *target = addAt(scene, QStringLiteral("T"), QPointF(205, 205));
    scene.updateSceneRect();
    const QRectF reach = target->sceneBoundingRect().adjusted(-60, -60, 60, 60);
    render(scene, reach);
    QVERIFY(!scene.items(reach).isEmpty());

    view.scale(zoom, zoom);
    Settings::current()->setColorScheme(ColorScheme(paintedWith));
    target->update();
    render(scene, reach);
    QCOMPARE(target->graphicsEffect()->isEnabled(), paintedWith == int(ColorScheme::Modern));
    QVERIFY(!scene.items(reach).isEmpty());

    target->setPos(target->pos() + QPointF(150, 150));
    target->setSelected(true);
    const QGraphicsItem *gone = target;
    scene.deleteSelected();
    QVERIFY(!scene.items(reach).contains(const_cast<QGraphicsItem *>(gone)));
    render(scene, reach);
    Settings::current()->setColorScheme(ColorScheme::Modern);
}

MIROVANE_TEST_MAIN(TstGraphDraw)
// A document may hold a hundred thousand notes, or transforms with their arrows, read and never
// run nor shown: each item's own object is made to the size the heap hands out (its sizes go 128,
// 160, 192, 224 bytes), where a few bytes more would take the next.
void TstGraphDraw::itemsFitTheHeapsSizes_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("most");
    QTest::newRow("note") << int(sizeof(NoteNode)) << 128;
    QTest::newRow("transform") << int(sizeof(TransformNode)) << 128;
    QTest::newRow("arrow") << int(sizeof(Connection)) << 192;
}

void TstGraphDraw::itemsFitTheHeapsSizes()
{
    QFETCH(int, bytes);
    QFETCH(int, most);
    QVERIFY2(bytes <= most, qPrintable(QStringLiteral("%1 bytes").arg(bytes)));
}

// An item tells the scene that connected it of its processing while that scene lives, also once
// taken off it (an edit's undo keeps such items), and nobody after the scene is gone.
void TstGraphDraw::itemTellsOnlyAWholeScene()
{
    auto scene = std::make_unique<GraphScene>();
    FakeNode *node = addAt(*scene, QStringLiteral("N"), QPointF(0, 0));
    QSignalSpy changed(scene.get(), &GraphScene::nodeDataChanged);
    node->process(false, false);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).value<Node *>(), node);

    scene->removeItem(node);
    std::unique_ptr<FakeNode> kept(node);
    node->setStatus(NodeStatus::NeedsUpdating, false);
    node->process(false, false);
    QCOMPARE(node->processCount, 2);
    QCOMPARE(changed.count(), 4);

    GraphScene other;
    scene.reset();
    node->setStatus(NodeStatus::NeedsUpdating, false);
    node->process(false, false);
    QCOMPARE(node->processCount, 3);
    QCOMPARE(node->status(), NodeStatus::UpToDate);

    other.addNode(kept.release());
    QSignalSpy otherChanged(&other, &GraphScene::nodeDataChanged);
    node->setStatus(NodeStatus::NeedsUpdating, false);
    node->process(false, false);
    QCOMPARE(otherChanged.count(), 2);
}

#include "tst_graphdraw.moc"
