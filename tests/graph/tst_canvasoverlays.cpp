/*
 * Checks the items drawn over a graph canvas: a node's timing bar, the round connect buttons and
 * the guide line of a connection drag. Nodes are placed in a scene built inside the test, events
 * are made by hand and sent straight to an item, and painted pixels are read back from an image,
 * so no view or real pointer takes part. The cursor tests share one piece of global state, the
 * application's stack of override cursors, which is emptied after each test so that a leftover
 * cannot reach the next.
 */
#include "graph/ConnectFromNodeOverlayItem.h"
#include "graph/ConnectToNodeOverlayItem.h"
#include "graph/ConnectionGuide.h"
#include "graph/GraphScene.h"
#include "graph/TimingBar.h"
#include "widgets/WaitCursor.h"

#include "FakeNode.h"
#include "testmain.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>

namespace {

// A scene delivers an event only to an item that belongs to it, so the overlay must be in this
// scene first. The event carries no position; the item can react to its type alone.
void hover(GraphScene &scene, QGraphicsItem *item, QEvent::Type type)
{
    QGraphicsSceneHoverEvent event(type);
    scene.sendEvent(item, &event);
}

// The bar painted alone on white at four times its size.
QImage paintBar(TimingBar *bar)
{
    QImage image(int(TimingBar::Width * 4), int(TimingBar::Height * 4), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(4, 4);
    bar->paint(&painter, nullptr, nullptr);
    return image;
}

} // namespace

class TstCanvasOverlays : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void timingBarColours_data();
    void timingBarColours();
    void timingBarSitsCentredAboveItsNode();
    void overlaysAreRoundButtonsAboveTheNode();
    void overlayCursorNeverOutlivesIt();
    void overlayCursorLeavesOthersAlone();
    void overlayReportsClicks();
    void guideFollowsTheMouse();
};

void TstCanvasOverlays::cleanup()
{
    // Override cursors stack, and a failed check returns from its test at once, perhaps leaving
    // several behind, so a single restore would not be enough.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TstCanvasOverlays::timingBarColours_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("hue");
    QTest::addColumn<double>("filled"); // share of the width painted in the fill colour
    QTest::newRow("none") << 0.0 << 120 << 0.0;
    // The hue does not fall evenly from 120 to 0: half way it is already 21, not 60.
    QTest::newRow("half") << 0.5 << 21 << 0.5;
    QTest::newRow("all") << 1.0 << 0 << 1.0;
    QTest::newRow("above 1 counts as all") << 1.5 << 0 << 1.0;
}

void TstCanvasOverlays::timingBarColours()
{
    QFETCH(double, fraction);
    QFETCH(int, hue);
    QFETCH(double, filled);
    QCOMPARE(TimingBar::fillColor(fraction), QColor::fromHsv(hue, 255, 255, 255));
    GraphScene scene;
    FakeNode *node = addCentredAt(scene, QStringLiteral("timed"), QPointF(0, 0));
    node->showTimingBar(fraction);
    const QImage image = paintBar(node->timingBar());
    const QRgb fill = QColor::fromHsv(hue, 255, 255).rgba();
    const int y = image.height() / 2;
    int painted = 0;
    // Only exact matches with the fill colour count, so a blended pixel at the edge of the fill is
    // left out. The tolerance below absorbs that: in an image 684 pixels wide, a half fill expects
    // 342 and passes from 339 to 345.
    for (int x = 0; x < image.width(); ++x)
        painted += image.pixel(x, y) == fill ? 1 : 0;
    QVERIFY2(std::abs(painted - filled * image.width()) <= 3, qPrintable(QString::number(painted)));
}

void TstCanvasOverlays::timingBarSitsCentredAboveItsNode()
{
    GraphScene scene;
    FakeNode *node = addCentredAt(scene, QStringLiteral("timed"), QPointF(0, 0));
    node->showTimingBar(0.25);
    TimingBar *bar = node->timingBar();
    QCOMPARE(bar->parentItem(), node);
    // Half the difference in width centres the bar even when it is wider than the node, where x
    // turns negative. With a height of 15.3 its lower edge lies at -3.825, just clear of the
    // node's top.
    QCOMPARE(bar->pos(), QPointF((node->boundingRect().width() - 171) / 2, -19.125));
    QCOMPARE(bar->boundingRect(), QRectF(0, 0, 171, 15.3));
    QCOMPARE(bar->fraction(), 0.25);
    // A second call must update the bar already there; a new one would leave the pointer held here
    // out of date.
    node->showTimingBar(0.75);
    QCOMPARE(node->timingBar(), bar);
    QCOMPARE(bar->fraction(), 0.75);
}

void TstCanvasOverlays::overlaysAreRoundButtonsAboveTheNode()
{
    GraphScene scene;
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(300, 0), 1);
    // Declared after the scene and therefore destroyed before it, so the scene never tries to
    // delete an item that lives on the stack.
    ConnectFromNodeOverlayItem from(a);
    QVERIFY(!from.isVisible());
    QCOMPARE(from.boundingRect(), QRectF(0, 0, 40, 40));
    QCOMPARE(from.zValue(), 9999.0);
    QVERIFY(from.acceptHoverEvents());
    QCOMPARE(from.type(), int(ConnectFromNodeOverlayItem::Type));

    // The node shows its own buttons centred on its edges.
    scene.startConnection(a);
    // Starting a connection from one node is what brings up the button on the other; without the
    // call above there would be none to fetch.
    ConnectToNodeOverlayItem *to = b->connectToOverlay();
    QVERIFY(to && to->isVisible());
    QCOMPARE(to->type(), int(ConnectToNodeOverlayItem::Type));
    QVERIFY(to->type() != from.type());
    // Local x 0 at half the height is the middle of the node's left edge.
    QCOMPARE(to->sceneBoundingRect().center(), b->mapToScene(QPointF(0, b->boundingRect().height() / 2)));

    // A grey disc with a white ring and a white plus.
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    to->paint(&painter, nullptr, nullptr);
    painter.end();
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white));
    // The disc is drawn at an opacity of 0.9.
    QVERIFY(image.pixelColor(13, 8).alpha() > 200);
    // Pixel (13, 8) lies about 13.9 from the centre (20, 20), inside the disc and off the arms of
    // the plus, so it shows the grey. The corner checked next is about 28 away, beyond a radius of
    // 20, and stays transparent.
    QVERIFY(image.pixelColor(13, 8).red() < 100);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    scene.endConnectionDrag();
}

void TstCanvasOverlays::overlayCursorNeverOutlivesIt()
{
    GraphScene scene;
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    FakeNode *b = addCentredAt(scene, QStringLiteral("B"), QPointF(300, 0));
    auto *first = new ConnectFromNodeOverlayItem(a);
    auto *second = new ConnectToNodeOverlayItem(b);
    first->show();
    second->show();

    hover(scene, first, QEvent::GraphicsSceneHoverEnter);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    hover(scene, first, QEvent::GraphicsSceneHoverLeave);
    hover(scene, second, QEvent::GraphicsSceneHoverEnter);
    hover(scene, second, QEvent::GraphicsSceneHoverLeave);
    // Going back to the first button shows that an earlier enter and leave left nothing behind
    // that would upset a later pair.
    hover(scene, first, QEvent::GraphicsSceneHoverEnter);
    hover(scene, first, QEvent::GraphicsSceneHoverLeave);
    QVERIFY(!QApplication::overrideCursor());

    // Deleted while the pointer is over it (the node hides its button): the hand goes with it.
    hover(scene, second, QEvent::GraphicsSceneHoverEnter);
    QVERIFY(QApplication::overrideCursor());
    // No leave event is sent before this, so the destructor itself has to give the cursor back.
    delete second;
    QVERIFY(!QApplication::overrideCursor());
    delete first;
}

void TstCanvasOverlays::overlayCursorLeavesOthersAlone()
{
    GraphScene scene;
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    ConnectFromNodeOverlayItem overlay(a);
    overlay.show();
    WaitCursor busy;
    hover(scene, &overlay, QEvent::GraphicsSceneHoverEnter);
    // With a busy cursor already set, entering the button must not cover it with the hand.
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    hover(scene, &overlay, QEvent::GraphicsSceneHoverLeave);
    // The leave must not pop a cursor the overlay did not push; an unconditional restore would
    // remove the busy one here.
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

void TstCanvasOverlays::overlayReportsClicks()
{
    GraphScene scene;
    FakeNode *a = addCentredAt(scene, QStringLiteral("A"), QPointF(0, 0));
    ConnectFromNodeOverlayItem overlay(a);
    overlay.show();
    QList<Node *> clicked;
    connect(&overlay, &NodeOverlayItem::clicked, this, [&clicked](Node *node) { clicked.append(node); });
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    // Qt events start out accepted, so the flag is cleared first; otherwise the check below would
    // pass even if the overlay did nothing with the press.
    press.ignore();
    scene.sendEvent(&overlay, &press);
    QVERIFY(press.isAccepted());
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setButton(Qt::LeftButton);
    scene.sendEvent(&overlay, &release);
    // Comparing the whole list also rules out a second report for the same press and release.
    QCOMPARE(clicked, QList<Node *>{a});
}

void TstCanvasOverlays::guideFollowsTheMouse()
{
    ConnectionGuide guide(QLineF(QPointF(10, 20), QPointF(10, 20)), QColor(Qt::red), 4);
    QCOMPARE(guide.zValue(), 99999.0);
    QCOMPARE(guide.pen().widthF(), 4.0);
    QCOMPARE(guide.pen().capStyle(), Qt::RoundCap);
    QCOMPARE(guide.brush().color(), QColor(Qt::red));
    guide.updatePath(QLineF(QPointF(10, 20), QPointF(210, 20)));
    // The stored line stays where the drag started.
    QCOMPARE(guide.line(), QLineF(QPointF(10, 20), QPointF(10, 20)));
    const QRectF drawn = guide.path().boundingRect();
    QCOMPARE(drawn.left(), 10.0);
    QCOMPARE(drawn.right(), 210.0);
    // The arrow head: sides of 8 at an opening of a third of a half turn.
    QVERIFY(drawn.height() > 6 && drawn.height() < 9);
    // With sides of 8 and an opening of 60 degrees the head is 8 across and about 6.9 long, so it
    // reaches from roughly x 203 to the tip at 210. The point at 206 is inside it, which a bare
    // line would not contain.
    QVERIFY(guide.path().contains(QPointF(206, 20)));
}

MIROVANE_TEST_MAIN(TstCanvasOverlays)
#include "tst_canvasoverlays.moc"
