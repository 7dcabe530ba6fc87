/*
 * Exercises the graph view by sending it key, wheel, mouse and drop events or calling its
 * commands, then reading back scale, selection, signals, painted pixels, menus and the clipboard.
 * PaneFixture wires a scene, a pane and a recording host together; what the pane asks of its
 * window ends up in that host. Questions to the user and the automatic run state come from two
 * objects shared by all tests, installed once by initTestCase() and reset by init(). Popups and
 * dialogs run their own event loops, so the code that inspects them is prepared before they open.
 */
#include "canvas/GraphPane.h"
#include "canvas/GraphPaneToolTip.h"
#include "canvas/SelectionCounts.h"
#include "graph/Connection.h"
#include "graph/ConnectFromNodeOverlayItem.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"
#include "widgets/PlainToolTip.h"
#include "widgets/TypeableMenu.h"

#include "CanvasTestSupport.h"
#include "testmain.h"

#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QAbstractItemView>
#include <QDialog>

#include <cmath>

namespace {

// A pane of a known viewport size over a scene, shown offscreen.
struct PaneFixture {
    GraphScene scene;
    GraphPane pane;
    RecordingHost host;

    explicit PaneFixture(QSize viewport = QSize(800, 600))
    {
        // A frame would take its border from the viewport, and the tests calculate with viewport
        // pixels.
        pane.setFrameShape(QFrame::NoFrame);
        pane.setScene(&scene);
        pane.setHost(&host);
        pane.resize(viewport);
        pane.show();
        // Once the window is exposed, the viewport has its final size and can be grabbed or
        // measured straight away.
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
    }
};

// Lists the names in the order of the registry. Tests compare whole lists with it, so the menus
// have to keep that order as well.
QStringList allKindsAllowed(const SelectionCounts &counts)
{
    QStringList names;
    for (const auto &prototype : transformRegistry().prototypes()) {
        if (!prototype->isHidden() && counts.canAdd(prototype.get()))
            names.append(prototype->displayName());
    }
    return names;
}

// The title is compared as written, including the "&" of the mnemonic. Only direct entries of the
// menu are looked at, and null means that there is no such submenu.
QMenu *subMenu(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Null is a useful answer here: contextMenuRunEntriesFollowAutoRun() uses it to show that an entry
// is absent.
QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Sends only the press, never the release. The text is empty unless given, so a character reported
// by the pane has to come from the key code and the modifiers.
void sendKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
}

} // namespace

class TstGraphPane : public QObject
{
    Q_OBJECT

    AnsweringPrompter m_prompter;
    // This object and the prompter are handed out by address in initTestCase(). As members they
    // live as long as the test object, which covers every test.
    AutoRunContext m_context;

private slots:
    void initTestCase();
    void init();
    void fitKeepsSmallGraphsSmall_data();
    void fitKeepsSmallGraphsSmall();
    void zoomStepsAndLimits();
    void wheel_data();
    void wheel();
    void pinchSteps_data();
    void pinchSteps();
    void zoomToSelection();
    void lensSizeAndArea_data();
    void lensSizeAndArea();
    void lensMagnifies();
    void emptyCanvasHint();
    void keysIntoNoteAndTypedMenu();
    void modifierKeysTypeNothingIntoANote_data();
    void modifierKeysTypeNothingIntoANote();
    void typedMenuNeedsASource();
    void shiftScrollsByHand();
    void drops();
    void keyboardNavigation();
    void toolTips();
    void toolTipsShowDataLiterally();
    void contextMenuClickSelects();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void contextMenuRunEntriesFollowAutoRun();
    void contextMenuCommandsCarryThePoint();
    void copyDataAsksForLargeTables_data();
    void copyDataAsksForLargeTables();
    void copyDataPutsThreeFormats();
    void previewShowsUpToDateItems();
    void copyConfirmationCountsIn64Bits_data();
    void copyConfirmationCountsIn64Bits();
};

void TstGraphPane::initTestCase()
{
    Prompter::setCurrent(&m_prompter);
    AppContext::setCurrent(&m_context);
}

void TstGraphPane::init()
{
    // Assigning a fresh value drops the recorded questions and the prepared answer but keeps the
    // address that Prompter::setCurrent() was given.
    m_prompter = AnsweringPrompter();
    m_context.autoRun = false;
    Settings::current()->setMouseWheelBehaviour(0);
    // Sensitivity 5 means a step factor of 1.25, as zoomStepsAndLimits() checks. The scales
    // expected by the wheel and pinch tests rest on it.
    Settings::current()->setMouseWheelSensitivity(5);
    Settings::current()->setShowCenterPaneTips(2);
}

// "fitted" is the size the view is fitted to: each side of the scene rectangle is raised
// separately to at least 658.8 x 329.4. A rectangle of 1000 x 50 thus keeps its width and becomes
// 1000 x 329.4, while 2000 x 1000 stays as it is.
void TstGraphPane::fitKeepsSmallGraphsSmall_data()
{
    QTest::addColumn<QRectF>("sceneRect");
    QTest::addColumn<QSizeF>("fitted");
    QTest::newRow("small graph") << QRectF(0, 0, 100, 50) << QSizeF(658.8, 329.4);
    QTest::newRow("wide, low graph") << QRectF(-500, 0, 1000, 50) << QSizeF(1000, 329.4);
    QTest::newRow("large graph") << QRectF(0, 0, 2000, 1000) << QSizeF(2000, 1000);
}

void TstGraphPane::fitKeepsSmallGraphsSmall()
{
    QFETCH(QRectF, sceneRect);
    QFETCH(QSizeF, fitted);
    PaneFixture f;
    f.scene.setSceneRect(sceneRect);
    QSignalSpy zoomed(&f.pane, &GraphPane::zoomButtonClicked);
    f.pane.onZoomToFit();
    QVERIFY(f.pane.isAutoZoom());
    QCOMPARE(zoomed.count(), 1);
    // QGraphicsView::fitInView() leaves a margin of 2 pixels on each side. For a viewport of 800 x
    // 600 and the small graph this gives min(796 / 658.8, 596 / 329.4), about 1.208, so the width
    // decides.
    const QSizeF view = QSizeF(f.pane.viewport()->size()) - QSizeF(4, 4);
    const double expected = std::min(view.width() / fitted.width(), view.height() / fitted.height());
    QVERIFY2(std::abs(f.pane.currentScale() - expected) < 1e-9,
             qPrintable(QStringLiteral("%1 != %2").arg(f.pane.currentScale()).arg(expected)));
    const QPointF centre = f.pane.visibleSceneRect().center();
    // The view scrolls in whole pixels, so its centre can only come close to that of the scene
    // rectangle.
    QVERIFY(std::abs(centre.x() - sceneRect.center().x()) < 1);
    QVERIFY(std::abs(centre.y() - sceneRect.center().y()) < 1);
}

void TstGraphPane::zoomStepsAndLimits()
{
    QCOMPARE(zoomStepFactor(5), 1.25);
    PaneFixture f;
    f.scene.setSceneRect(0, 0, 2000, 1000);
    // A new pane starts with automatic zoom, before any command was given.
    QVERIFY(f.pane.isAutoZoom());

    // The commands themselves know no limit: the window disables them at the limits.
    f.pane.setTransform(QTransform::fromScale(3, 3));
    // The limit itself already counts as reached: at exactly 3 there is no further step in, and
    // below at exactly 0.1 no further step out.
    QVERIFY(!f.pane.canZoomIn());
    f.pane.onZoomIn();
    // One step multiplies by 1.25, so 3 becomes 3.75. The step out divides by it, and 0.1 becomes
    // 0.08.
    QCOMPARE(f.pane.currentScale(), 3.75);
    QVERIFY(!f.pane.isAutoZoom());
    f.pane.setTransform(QTransform::fromScale(0.1, 0.1));
    QVERIFY(!f.pane.canZoomOut());
    f.pane.onZoomOut();
    QCOMPARE(f.pane.currentScale(), 0.08);

    // Resizing fits again only while zooming automatically.
    f.pane.resize(700, 500);
    QCOMPARE(f.pane.currentScale(), 0.08);
    // Switching automatic zoom on fits at once, without waiting for the next resize.
    f.pane.setAutoZoom(true);
    QVERIFY(f.pane.currentScale() > 0.08);
}

// Mode 0 zooms only with Ctrl, mode 1 zooms without it, and mode 2 is mode 1 with the direction
// reversed. In modes 1 and 2 Ctrl turns the wheel back to scrolling.
void TstGraphPane::wheel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("startScale");
    QTest::addColumn<double>("endScale"); // 0: the view scrolls; -1: nothing happens
    QTest::newRow("mode 0 scrolls") << 0 << false << -120 << 1.0 << 0.0;
    QTest::newRow("mode 0, Ctrl + forward zooms in") << 0 << true << 120 << 1.0 << 1.25;
    QTest::newRow("mode 0, Ctrl + back zooms out") << 0 << true << -120 << 1.0 << 0.8;
    QTest::newRow("mode 1, forward zooms in") << 1 << false << 120 << 1.0 << 1.25;
    QTest::newRow("mode 1, Ctrl scrolls") << 1 << true << -120 << 1.0 << 0.0;
    QTest::newRow("mode 2, forward zooms out") << 2 << false << 120 << 1.0 << 0.8;
    QTest::newRow("mode 2, back zooms in") << 2 << false << -120 << 1.0 << 1.25;
    QTest::newRow("mode 2, Ctrl scrolls") << 2 << true << -120 << 1.0 << 0.0;
    QTest::newRow("unknown mode does nothing") << 7 << false << -120 << 1.0 << -1.0;
    // Unlike the commands onZoomIn() and onZoomOut(), the wheel respects the limits itself.
    QTest::newRow("no step in at 3") << 1 << false << 120 << 3.0 << -1.0;
    QTest::newRow("no step out at 0.1") << 1 << false << -120 << 0.1 << -1.0;
    // A delta of 0 makes the test send a movement of 120 along the x axis instead, which must not
    // be taken for a zoom step.
    QTest::newRow("horizontal wheel") << 1 << false << 0 << 1.0 << -1.0;
}

void TstGraphPane::wheel()
{
    QFETCH(int, mode);
    QFETCH(bool, ctrl);
    QFETCH(int, delta);
    QFETCH(double, startScale);
    QFETCH(double, endScale);
    Settings::current()->setMouseWheelBehaviour(mode);
    PaneFixture f;
    // The scene is larger than the viewport even at scale 0.1, where it measures 2000 pixels.
    // Starting from its middle, the bar is free to move both ways, so an unchanged value really
    // means that nothing was scrolled.
    f.scene.setSceneRect(0, 0, 20000, 20000);
    f.pane.setTransform(QTransform::fromScale(startScale, startScale));
    f.pane.centerOn(10000, 10000);
    const int scrolled = f.pane.verticalScrollBar()->value();
    QSignalSpy zoomed(&f.pane, &GraphPane::zoomButtonClicked);
    const QPoint at(400, 300);
    // The pixel delta stays empty and only the angle delta is filled, as with an ordinary mouse
    // wheel, where 120 is one notch.
    QWheelEvent event(at, f.pane.viewport()->mapToGlobal(at), QPoint(), QPoint(delta == 0 ? 120 : 0, delta),
                      Qt::NoButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.pane.viewport(), &event);
    if (endScale > 0) {
        QVERIFY(std::abs(f.pane.currentScale() - endScale) < 1e-9);
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(!f.pane.isAutoZoom());
        // Whatever anchor the step itself uses, the view centre has to be the anchor again
        // afterwards, or later zoom commands would follow the pointer.
        QCOMPARE(f.pane.transformationAnchor(), QGraphicsView::AnchorViewCenter);
    } else {
        QCOMPARE(f.pane.currentScale(), startScale);
        QCOMPARE(zoomed.count(), 0);
        // One comparison serves both cases: the bar must have moved when endScale is 0 and must
        // not have moved when it is -1.
        QCOMPARE(f.pane.verticalScrollBar()->value() != scrolled, endScale == 0);
    }
}

// The factor only decides the direction: above 1 is a step in, anything else a step out. The size
// of the step is fixed, so a factor of 1.7 gives 1.25 and 0.2 gives 0.8.
void TstGraphPane::pinchSteps_data()
{
    QTest::addColumn<double>("startScale");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("endScale");
    QTest::newRow("spread") << 1.0 << 1.7 << 1.25;
    QTest::newRow("a factor of 1 zooms out") << 1.0 << 1.0 << 0.8;
    QTest::newRow("pinch") << 1.0 << 0.2 << 0.8;
    QTest::newRow("no step in at 3") << 3.0 << 1.5 << 3.0;
    QTest::newRow("no step out at 0.1") << 0.1 << 0.5 << 0.1;
    // The limit is compared with the scale before the step. 2.9 is still below 3, so a full step
    // is made and ends at 2.9 x 1.25 = 3.625.
    QTest::newRow("one step past the limit") << 2.9 << 1.01 << 3.625;
}

void TstGraphPane::pinchSteps()
{
    QFETCH(double, startScale);
    QFETCH(double, factor);
    QFETCH(double, endScale);
    PaneFixture f;
    f.pane.setTransform(QTransform::fromScale(startScale, startScale));
    const bool stepped = f.pane.pinchStep(factor);
    // The return value tells whether a step was made; it has to be false in the two rows where a
    // limit holds the scale.
    QCOMPARE(stepped, startScale != endScale);
    QVERIFY(std::abs(f.pane.currentScale() - endScale) < 1e-9);
}

void TstGraphPane::zoomToSelection()
{
    PaneFixture f;
    FakeNode *a = addNodeOfType(f.scene, QStringLiteral("a"), Node::InputType, QPointF(0, 0));
    // The second node is far enough away that a view fitted to the first cannot show it, which is
    // checked below.
    FakeNode *b = addNodeOfType(f.scene, QStringLiteral("b"), Node::InputType, QPointF(3000, 2000));
    f.scene.setSceneRect(-1000, -1000, 5000, 4000);
    QSignalSpy zoomed(&f.pane, &GraphPane::zoomButtonClicked);

    // Nothing selected: nothing changes.
    f.pane.zoomToSelection();
    f.pane.zoomToSelectionWide();
    QCOMPARE(zoomed.count(), 0);
    QVERIFY(f.pane.isAutoZoom());

    selectOnly(f.scene, {a});
    f.pane.zoomToSelection();
    QCOMPARE(zoomed.count(), 1);
    QVERIFY(!f.pane.isAutoZoom());
    // The selection gets a margin of 90 units left and right and 45 above and below. The wide
    // variant doubles both to 180 and 90.
    QRectF expected = a->sceneBoundingRect().adjusted(-90, -45, 90, 45);
    QRectF visible = f.pane.visibleSceneRect();
    // Taking 1 unit off each side leaves room for the rounding to whole pixels.
    QVERIFY(visible.contains(expected.adjusted(1, 1, -1, -1)));
    QVERIFY(!visible.contains(b->sceneBoundingRect()));
    // The fitted side touches the view's edges.
    QVERIFY(std::abs(visible.width() - expected.width()) < 20 || std::abs(visible.height() - expected.height()) < 20);

    f.pane.zoomToSelectionWide();
    expected = a->sceneBoundingRect().adjusted(-180, -90, 180, 90);
    visible = f.pane.visibleSceneRect();
    QVERIFY(visible.contains(expected.adjusted(1, 1, -1, -1)));
    QCOMPARE(zoomed.count(), 2);
}

// The lens measures 450 x 225 where there is room. A viewport of width 300 sets the width and half
// of it as the height, so the lens is 150 high even in a viewport of height 100. A wide but low
// viewport keeps 450 and cuts only the height.
void TstGraphPane::lensSizeAndArea_data()
{
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<QSize>("lens");
    QTest::newRow("large") << QSize(1000, 800) << QSize(450, 225);
    QTest::newRow("narrow and low") << QSize(300, 100) << QSize(300, 150);
    QTest::newRow("low") << QSize(1000, 100) << QSize(450, 100);
}

void TstGraphPane::lensSizeAndArea()
{
    QFETCH(QSize, viewport);
    QFETCH(QSize, lens);
    QCOMPARE(GraphPane::lensSize(viewport), lens);
    const QRect area = GraphPane::lensArea(QPoint(500, 300));
    // A QRect built from two corners includes both of them. From 274 to 725 are 452 pixels and
    // from 187 to 413 are 227, so the area is one pixel larger than a lens of 450 x 225 on each
    // side.
    QCOMPARE(area, QRect(QPoint(274, 187), QPoint(725, 413)));
    QCOMPARE(area.size(), QSize(452, 227));
}

void TstGraphPane::lensMagnifies()
{
    PaneFixture f;
    FakeNode *node = addNodeOfType(f.scene, QStringLiteral("lens"), Node::InputType, QPointF(0, 0));
    f.scene.setSceneRect(-400, -300, 800, 600);
    // At scale 1 a scene unit is a pixel, which the distances in the next comment depend on.
    f.pane.setTransform(QTransform());
    f.pane.centerOn(0, 0);
    // The pointer 40 pixels right of the box: 100 pixels further left lies the box; three times
    // larger, that spot of the lens shows the empty canvas 33 pixels left of the pointer.
    const QPoint pointer = f.pane.mapFromScene(node->sceneBoundingRect().right() + 40, node->center().y());
    // The event tells the pane where the pointer is; the lens is placed from that and not from a
    // real mouse.
    QMouseEvent move(QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.pane.viewport(), &move);
    const QPoint probe = pointer - QPoint(100, 0);
    const QColor plain = f.pane.viewport()->grab().toImage().pixelColor(probe);
    f.pane.onMagnifyUnderCursor(true);
    QVERIFY(f.pane.isMagnifying());
    const QColor magnified = f.pane.viewport()->grab().toImage().pixelColor(probe);
    QVERIFY(plain != magnified);
    f.pane.onMagnifyUnderCursor(false);
    // Switching the lens off has to repaint the spot as it was, with nothing of the lens left.
    QCOMPARE(f.pane.viewport()->grab().toImage().pixelColor(probe), plain);
}

void TstGraphPane::emptyCanvasHint()
{
    QCOMPARE(GraphPane::emptyCanvasText(),
             QStringLiteral("ADD YOUR DATA\ndrag files here; or\nclick [From File] or [From Clipboard] buttons"));
    PaneFixture f;
    f.scene.setSceneRect(0, 0, 100, 50);
    // Without the grid's dots, whatever is painted besides the background is the hint.
    f.scene.setSnapToGrid(false);
    // Counts pixels that differ from the one at (1, 1), which stands for the background and so
    // must not be covered by the hint. Looking at every second pixel in both directions is enough,
    // because the tests only need "many" or "none".
    const auto paintedPixels = [&] {
        const QImage image = f.pane.viewport()->grab().toImage();
        const QColor background = image.pixelColor(1, 1);
        int differing = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2)
                differing += image.pixelColor(x, y) != background ? 1 : 0;
        }
        return differing;
    };
    QVERIFY(paintedPixels() > 50);
    // A note far outside the view counts: the canvas is no longer empty and the hint goes.
    f.pane.setAutoZoom(false);
    addNote(f.scene, QStringLiteral("far away"), QPointF(50000, 50000));
    f.pane.setSceneRect(0, 0, 100, 50);
    QCOMPARE(paintedPixels(), 0);
}

void TstGraphPane::keysIntoNoteAndTypedMenu()
{
    PaneFixture f;
    FakeNode *input = addNodeOfType(f.scene, QStringLiteral("in"), Node::InputType, QPointF(0, 0));
    NoteNode *note = addNote(f.scene, QStringLiteral("n"), QPointF(0, 300));
    QSignalSpy typed(&f.pane, &GraphPane::typedCharInNote);

    // With a single note in the selection the keys go to the note, although the input beside it
    // could take a transform.
    selectOnly(f.scene, {input, note});
    // whilePopupOpen() reports whether a popup appeared. The letter sent here is also the first of
    // the four characters counted below.
    const bool opened = whilePopupOpen([&] { sendKey(&f.pane, Qt::Key_A); }, [](QMenu *) {});
    QVERIFY(!opened);
    sendKey(&f.pane, Qt::Key_A, Qt::ShiftModifier);
    sendKey(&f.pane, Qt::Key_Space);
    sendKey(&f.pane, Qt::Key_7);
    QCOMPARE(typed.count(), 4);
    // The key code is the same for both letters; only the Shift modifier makes the difference
    // between "a" and "A".
    QCOMPARE(typed.at(0).at(0).value<QChar>(), QChar('a'));
    QCOMPARE(typed.at(1).at(0).value<QChar>(), QChar('A'));
    QCOMPARE(typed.at(2).at(0).value<QChar>(), QChar(' '));
    QCOMPARE(typed.at(3).at(0).value<QChar>(), QChar('7'));

    // Only the input: the letter opens the menu of the kinds the input can take, filtered by it.
    selectOnly(f.scene, {input});
    const QStringList allowed = allKindsAllowed(SelectionCounts::ofScene(&f.scene));
    QStringList listed;
    QString filter;
    const bool menuOpened = whilePopupOpen([&] { sendKey(&f.pane, Qt::Key_A); },
                                           [&](QMenu *menu) {
                                               auto *typeable = qobject_cast<TypeableMenu *>(menu);
                                               QVERIFY(typeable);
                                               filter = typeable->typedText();
                                               // actions() also returns the entries hidden by the
                                               // filter, so the list is complete here even though
                                               // "A" was typed. visibleEntries() is what shows the
                                               // effect of the filter.
                                               for (QAction *action : menu->actions())
                                                   listed.append(action->text());
                                           });
    QVERIFY(menuOpened);
    // The filter receives the capital letter, although the same key without Shift gave the note a
    // small one.
    QCOMPARE(filter, QStringLiteral("A"));
    QCOMPARE(listed, allowed);
    QVERIFY(!listed.isEmpty());
    // The count is still 4, so the letter that opened the menu was not reported as text for a note
    // as well.
    QCOMPARE(typed.count(), 4);
    QVERIFY(Settings::current()->flag(QStringLiteral("tip_transform_shortcut")));

    // Ctrl+A is the view's own.
    const bool ctrlOpened = whilePopupOpen([&] { sendKey(&f.pane, Qt::Key_A, Qt::ControlModifier); }, [](QMenu *) {});
    QVERIFY(!ctrlOpened);
}

void TstGraphPane::modifierKeysTypeNothingIntoANote_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The low 16 bits of these key codes read as " ", "!", "\"" and "#".
    QTest::newRow("Shift") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << Qt::KeyboardModifiers();
    QTest::newRow("left arrow") << int(Qt::Key_Left) << Qt::KeyboardModifiers();
    QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers();
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
}

// A lone note is selected, the very state in which a letter would be reported, so an empty spy can
// only be due to the key.
void TstGraphPane::modifierKeysTypeNothingIntoANote()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    PaneFixture f;
    NoteNode *note = addNote(f.scene, QStringLiteral("n"), QPointF(0, 0));
    selectOnly(f.scene, {note});
    QSignalSpy typed(&f.pane, &GraphPane::typedCharInNote);
    sendKey(&f.pane, key, modifiers);
    QCOMPARE(typed.count(), 0);
}

void TstGraphPane::typedMenuNeedsASource()
{
    PaneFixture f;
    FakeNode *input = addNodeOfType(f.scene, QStringLiteral("in"), Node::InputType, QPointF(0, 0));
    FakeNode *output = addNodeOfType(f.scene, QStringLiteral("out"), Node::OutputType, QPointF(300, 0), 1);
    Connection *arrow = f.scene.addConnection(input, output);
    QVERIFY(arrow);

    // An output in the selection, or nothing to feed a transform: no menu.
    selectOnly(f.scene, {input, output});
    // The output cannot feed a transform, so its presence rules the menu out even though the input
    // alone would allow one.
    QVERIFY(!f.pane.createTypedTransformMenu(QStringLiteral("J"), QPoint()));
    f.scene.clearSelection();
    QVERIFY(!whilePopupOpen([&] { sendKey(&f.pane, Qt::Key_J); }, [](QMenu *) {}));

    // A lone connection takes the kinds that can be inserted into it; Space opens the menu unfiltered.
    selectOnly(f.scene, {arrow});
    // The caller owns the returned menu, hence the unique_ptr. The menu is only built here and not
    // opened, so its entries can be read without an event loop.
    std::unique_ptr<TypeableMenu> menu(f.pane.createTypedTransformMenu(QStringLiteral(" "), QPoint()));
    QVERIFY(menu);
    QCOMPARE(menu->typedText(), QString());
    QCOMPARE(visibleEntries(menu.get()), allKindsAllowed(SelectionCounts::ofScene(&f.scene)));

    // Typed letters narrow the list; what the menu offers all fit the selection.
    selectOnly(f.scene, {input});
    menu.reset(f.pane.createTypedTransformMenu(QStringLiteral("J"), QPoint()));
    const QStringList shown = visibleEntries(menu.get());
    // Whether an input alone can take "Join" is decided by the scene's rules. The name is demanded
    // only if they allow it.
    QVERIFY(shown.contains(QStringLiteral("Join")) || !allKindsAllowed(SelectionCounts::ofScene(&f.scene)).contains("Join"));
    // The filter ignores case and spaces and matches anywhere in the name, not only at its start.
    // The names are reduced in the same way before looking for the letter.
    for (const QString &name : shown)
        QVERIFY2(name.toLower().remove(QLatin1Char(' ')).contains(QLatin1Char('j')), qPrintable(name));
}

void TstGraphPane::shiftScrollsByHand()
{
    PaneFixture f;
    f.scene.setSceneRect(0, 0, 100, 50);
    f.pane.onZoomToFit();
    // Nothing to scroll: Shift changes nothing.
    sendKey(&f.pane, Qt::Key_Shift, Qt::ShiftModifier);
    QVERIFY(f.pane.isInteractive());

    f.scene.setSceneRect(0, 0, 20000, 20000);
    // Back at scale 1 the scene of 20000 units is far larger than the viewport, so now there is
    // something to scroll.
    f.pane.setTransform(QTransform());
    sendKey(&f.pane, Qt::Key_Shift, Qt::ShiftModifier);
    // While Shift is held the pane is not interactive, so dragging scrolls the view even when it
    // starts on an item.
    QVERIFY(!f.pane.isInteractive());
    QCOMPARE(f.pane.dragMode(), QGraphicsView::ScrollHandDrag);
    // The release is built by hand because sendKey() only sends presses. Shift is no longer among
    // its modifiers, and the pane has to return to selecting with the rubber band.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(&f.pane, &release);
    QVERIFY(f.pane.isInteractive());
    QCOMPARE(f.pane.dragMode(), QGraphicsView::RubberBandDrag);
}

void TstGraphPane::drops()
{
    PaneFixture f;
    f.scene.setSceneRect(0, 0, 1000, 1000);
    const QPoint at(120, 80);
    // Taken before the first drop, while the view has not moved; the host must receive this scene
    // position and not the viewport one.
    const QPointF scenePoint = f.pane.mapToScene(at);

    // A drop reaches the widget that accepted the drag's entry.
    const auto drop = [&](const QMimeData *data) {
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.pane.viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.pane.viewport(), &dropped);
        // Only the answer to the entering drag is returned. What became of the drop is read from
        // the host.
        return enter.isAccepted();
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.csv"))});
    // The data carries both files and text. The files win, and the text must not be added as a
    // second item.
    files.setText(QStringLiteral("ignored with files"));
    QVERIFY(drop(&files));
    QCOMPARE(f.host.droppedUrls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.csv"))});
    QVERIFY(f.host.droppedTexts.isEmpty());

    QMimeData text;
    text.setText(QStringLiteral("a,b\n1,2"));
    QVERIFY(drop(&text));
    QCOMPARE(f.host.droppedTexts, QStringList{"a,b\n1,2"});
    QCOMPARE(f.host.dropPositions, (QList<QPointF>{scenePoint, scenePoint}));

    // During a run the view is not interactive: nothing is added.
    f.pane.setInteractive(false);
    drop(&files);
    // Still the one file from the first drop.
    QCOMPARE(f.host.droppedUrls.size(), 1);

    // Neither files nor text: the drag is refused.
    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("png"));
    // The pane is made interactive again first, so that the refusal is due to the kind of data and
    // not to the state left from the step before.
    f.pane.setInteractive(true);
    QVERIFY(!drop(&image));
}

void TstGraphPane::keyboardNavigation()
{
    PaneFixture f;
    FakeNode *top = addNodeOfType(f.scene, QStringLiteral("top"), Node::InputType, QPointF(0, 0));
    // The lower input stands further left; "first" means topmost.
    FakeNode *low = addNodeOfType(f.scene, QStringLiteral("low"), Node::InputType, QPointF(-200, 300));
    FakeNode *join = addNodeOfType(f.scene, QStringLiteral("join"), Node::TransformType, QPointF(300, 150), 2);
    // The lower input is connected first, so picking the first connection would give the wrong
    // node.
    f.scene.addConnection(low, join);
    f.scene.addConnection(top, join);

    selectOnly(f.scene, {join});
    f.pane.selectFirstInputNode();
    QCOMPARE(f.scene.nodes(true), QList<Node *>{top});
    // The way down leads from y 0 to the other input at y 300, although the join at y 150 is
    // nearer in height.
    f.pane.selectNodeBelow();
    QCOMPARE(f.scene.nodes(true), QList<Node *>{low});
    f.pane.selectFirstInputNode(); // no inputs: the selection stays
    QCOMPARE(f.scene.nodes(true), QList<Node *>{low});
    f.pane.selectFirstOutputNode();
    QCOMPARE(f.scene.nodes(true), QList<Node *>{join});
    f.scene.clearSelection();
    // Without a selected node there is no place to start from, and none is selected for want of
    // one.
    f.pane.selectNodeAbove();
    QVERIFY(f.scene.nodes(true).isEmpty());

    // During a run nothing moves.
    selectOnly(f.scene, {join});
    // The callback runs while the node is being processed, so the command arrives in the middle of
    // a run.
    top->whileWorking = [&](FakeNode *) { f.pane.selectFirstInputNode(); };
    f.scene.run(RunEverything, true);
    QCOMPARE(f.scene.nodes(true), QList<Node *>{join});
}

void TstGraphPane::toolTips()
{
    PaneFixture f;
    FakeNode *input = addNodeOfType(f.scene, QStringLiteral("input"), Node::InputType, QPointF(0, 0));
    FakeNode *output = addNodeOfType(f.scene, QStringLiteral("output"), Node::OutputType, QPointF(400, 0), 1);
    Connection *arrow = f.scene.addConnection(input, output);
    NoteNode *note = addNote(f.scene, QStringLiteral("remember"), QPointF(0, 300));
    f.scene.setSceneRect(-300, -300, 1000, 800);
    f.pane.setTransform(QTransform());
    f.pane.centerOn(200, 100);
    GraphPaneToolTip *tip = f.pane.graphToolTip();
    const QString hint = QStringLiteral("<br>Press the '#' key to preview the data.");
    const auto at = [&](QPointF scenePoint) { return f.pane.mapFromScene(scenePoint); };

    // An input that needs updating: no hint.
    tip->showAt(at(input->center()), QPoint(), true);
    // item() is what the tooltip currently describes; it also decides whether a repeated call
    // counts as the same item.
    QCOMPARE(tip->item(), input);
    QVERIFY(!tip->text().isEmpty());
    QVERIFY(!tip->text().endsWith(hint));

    // The same item again without a reset keeps the first text.
    f.scene.run(RunEverything, true);
    // The run has brought the input up to date, which would earn it the hint, but the text is only
    // built again after a change of item or a reset().
    tip->showAt(at(input->center()), QPoint(), true);
    QVERIFY(!tip->text().endsWith(hint));
    tip->reset();
    tip->showAt(at(input->center()), QPoint(), true);
    QVERIFY(tip->text().endsWith(hint));
    QCOMPARE(tip->text(), input->toolTip(true) + hint);

    // A different item needs no reset(): the text is built anew at once.
    tip->showAt(at(note->center()), QPoint(), true);
    QCOMPARE(tip->item(), note);
    QCOMPARE(tip->text(), QStringLiteral("remember"));

    // A connection passes the pointer on to what lies below; empty canvas hides the tooltip.
    const QPointF onArrow = arrow->path().pointAtPercent(0.5);
    tip->reset();
    tip->showAt(at(arrow->mapToScene(onArrow)), QPoint(), true);
    QVERIFY(!tip->item());
    // QToolTip hides with a delay, so both hiding and showing are polled.
    QTRY_VERIFY(!QToolTip::isVisible());
    tip->showAt(at(input->center()), QPoint(), true);
    QTRY_VERIFY(QToolTip::isVisible());
    tip->showAt(at(QPointF(-280, -280)), QPoint(), true);
    QTRY_VERIFY(!QToolTip::isVisible());

    // The connect button explains itself.
    addNodeOfType(f.scene, QStringLiteral("free"), Node::OutputType, QPointF(400, 300), 1);
    // Calling the slot by name brings the button up at once, without a mouse event.
    QMetaObject::invokeMethod(input, "onUpdateConnectionGuide");
    QVERIFY(input->connectFromOverlay());
    tip->showAt(at(input->connectFromOverlay()->sceneBoundingRect().center()), QPoint(), false);
    QCOMPARE(tip->text(), QStringLiteral("Click to connect from this item to an existing transform."));
    // A new button where the old one was does not inherit a text it did not earn.
    input->hideConnectFromOverlay();
    // The tooltip has to let go of the button when it disappears, or a new item at the same
    // address would pass for the one already described.
    QVERIFY(!tip->item());
}

// Names and notes are the user's text, while tooltips are shown as rich text. The markup
// characters have to arrive escaped, so "<b>" becomes "&lt;b&gt;" and is displayed as typed.
void TstGraphPane::toolTipsShowDataLiterally()
{
    PaneFixture f;
    FakeNode *input = addNodeOfType(f.scene, QStringLiteral("<b>bold</b>"), Node::InputType, QPointF(0, 0));
    NoteNode *note = addNote(f.scene, QStringLiteral("<i>x</i> & <img src=a>"), QPointF(0, 300));
    f.scene.setSceneRect(-300, -300, 1000, 800);
    f.pane.setTransform(QTransform());
    f.pane.centerOn(0, 150);
    GraphPaneToolTip *tip = f.pane.graphToolTip();
    tip->showAt(f.pane.mapFromScene(input->center()), QPoint(), true);
    QVERIFY(tip->text().contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")));
    QVERIFY(!tip->text().contains(QStringLiteral("<b>bold")));
    tip->showAt(f.pane.mapFromScene(note->center()), QPoint(), true);
    // The expected text comes from the same helper, and the line after it makes sure that no image
    // tag is left in its result.
    QCOMPARE(tip->text(), plainToolTip(QStringLiteral("<i>x</i> & <img src=a>")));
    QVERIFY(!tip->text().contains(QStringLiteral("<img")));
}

void TstGraphPane::contextMenuClickSelects()
{
    PaneFixture f;
    FakeNode *a = addNodeOfType(f.scene, QStringLiteral("a"), Node::InputType, QPointF(0, 0));
    FakeNode *b = addNodeOfType(f.scene, QStringLiteral("b"), Node::InputType, QPointF(0, 300));
    FakeNode *c = addNodeOfType(f.scene, QStringLiteral("c"), Node::InputType, QPointF(0, 600));
    f.scene.setSceneRect(-300, -300, 800, 1200);
    f.pane.onZoomToFit();

    selectOnly(f.scene, {a, b});
    // Building the menu already adjusts the selection to the item under the point, as a right
    // click would. The menu belongs to the caller.
    std::unique_ptr<QMenu> menu(f.pane.createContextMenu(f.pane.mapFromScene(b->center())));
    QCOMPARE(f.scene.nodes(true).size(), 2); // a selected item keeps the selection
    menu.reset(f.pane.createContextMenu(f.pane.mapFromScene(c->center())));
    QCOMPARE(f.scene.nodes(true), QList<Node *>{c});
    // The point lies beside all three nodes, so the menu is for the empty canvas and the selection
    // is dropped.
    menu.reset(f.pane.createContextMenu(f.pane.mapFromScene(QPointF(300, 450))));
    QVERIFY(f.scene.selectedItems().isEmpty());

    // A right click runs the menu at once.
    const QPoint onA = f.pane.mapFromScene(a->center());
    // The menu runs its own event loop inside sendEvent(), so the check of its entries is passed
    // in beforehand and is made while the menu is open.
    bool shown = whilePopupOpen(
        [&] {
            QMouseEvent release(QEvent::MouseButtonRelease, onA, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(f.pane.viewport(), &release);
        },
        [&](QMenu *popup) { QVERIFY(entry(popup, QStringLiteral("Cop&y Data"))); });
    QVERIFY(shown);
    // Nothing was selected before the click, so the node under the pointer was selected by it.
    QCOMPARE(f.scene.nodes(true), QList<Node *>{a});
}

void TstGraphPane::contextMenuEntries_data()
{
    // The entries besides "&Transform", "Duplicate &Branch" and "&Connect...", whose states are
    // checked against the scene's own rules below. A note does not count against a single source.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("enabled");
    // These entries are enabled in every row, even with nothing selected. Each row adds only what
    // its selection makes possible.
    const QStringList always = {"Help", "&Input", "&Note", "Run &Unprocessed", "Run &Selected", "&Zoom Selected",
                                "Compare &Headers...", "Compare &Data...", "&Delete"};
    QTest::newRow("empty canvas") << "none" << always;
    QTest::newRow("note and input") << "note+input"
                                    << always + QStringList{"&Output", "Di&sconnect", "Disconnect Do&wnstream"};
    QTest::newRow("one connection") << "connection" << always;
    // The first input feeds the chart, and one connected node is enough to enable the disconnect
    // entries for both. &Output is missing because it needs a single source.
    QTest::newRow("two inputs") << "input+input" << always + QStringList{"Di&sconnect", "Disconnect Do&wnstream"};
    QTest::newRow("input and chart") << "input+chart"
                                     << always + QStringList{"Di&sconnect", "Disconnect &Upstream",
                                                             "Disconnect Do&wnstream"};
    // The data entries need an item that is up to date. The second input is used because it has no
    // connections, so none of the disconnect entries may appear.
    QTest::newRow("one processed input") << "processed input"
                                         << always + QStringList{"Show fullscreen", "&Output", "Cop&y Data"};
}

void TstGraphPane::contextMenuEntries()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, enabled);
    PaneFixture f;
    FakeNode *input = addNodeOfType(f.scene, QStringLiteral("input"), Node::InputType, QPointF(0, 0));
    FakeNode *second = addNodeOfType(f.scene, QStringLiteral("second"), Node::InputType, QPointF(0, 300));
    FakeNode *chart = addNodeOfType(f.scene, QStringLiteral("chart"), Node::ChartType, QPointF(400, 0), 1);
    NoteNode *note = addNote(f.scene, QStringLiteral("n"), QPointF(0, 600));
    Connection *arrow = f.scene.addConnection(input, chart);
    QVERIFY(arrow);
    f.scene.setSceneRect(-300, -300, 1000, 1200);
    f.pane.onZoomToFit();

    // The click has to hit the selected items, or the empty canvas for "none", since
    // createContextMenu() would otherwise replace the selection the row is about.
    QPointF click(650, 850); // empty canvas
    if (selection == QLatin1String("note+input")) {
        selectOnly(f.scene, {note, input});
        click = input->center();
    } else if (selection == QLatin1String("connection")) {
        selectOnly(f.scene, {arrow});
        click = arrow->mapToScene(arrow->path().pointAtPercent(0.5));
    } else if (selection == QLatin1String("input+input")) {
        selectOnly(f.scene, {input, second});
        click = second->center();
    } else if (selection == QLatin1String("input+chart")) {
        selectOnly(f.scene, {input, chart});
        click = chart->center();
    } else if (selection == QLatin1String("processed input")) {
        f.scene.run(RunEverything, true);
        selectOnly(f.scene, {second});
        click = second->center();
    }
    std::unique_ptr<QMenu> menu(f.pane.createContextMenu(f.pane.mapFromScene(click)));
    QVERIFY(menu);
    QStringList shownEnabled;
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts.append(action->text());
        // These three are left out of the list and compared with the scene's rules instead, so the
        // rows need not be changed when those rules are.
        if (action->isEnabled() && action->text() != QLatin1String("&Transform")
            && action->text() != QLatin1String("Duplicate &Branch") && action->text() != QLatin1String("&Connect..."))
            shownEnabled.append(action->text());
    }
    const QList<Node *> selectedNodes = f.scene.nodes(true);
    QCOMPARE(entry(menu.get(), QStringLiteral("&Connect..."))->isEnabled(),
             selectedNodes.size() == 1 && selectedNodes.first()->canAddOutputConnection());
    QCOMPARE(entry(menu.get(), QStringLiteral("Duplicate &Branch"))->isEnabled(), f.scene.selectedBranch() != nullptr);
    // Checks the texts and their order for all rows alike: an entry that does not apply is
    // disabled, not removed.
    QCOMPARE(texts, (QStringList{"Show fullscreen", "Help", "&Input", "&Transform", "&Output", "&Note",
                                 "Run &Unprocessed", "Run &Selected", "Cop&y Data", "Duplicate &Branch",
                                 "&Zoom Selected", "Compare &Headers...", "Compare &Data...", "&Connect...",
                                 "Di&sconnect", "Disconnect &Upstream", "Disconnect Do&wnstream", "&Delete"}));
    // Which entries are enabled matters here, not their order, which was checked just before. The
    // rows put their additions after the common entries, so both lists are sorted.
    std::sort(shownEnabled.begin(), shownEnabled.end());
    std::sort(enabled.begin(), enabled.end());
    QCOMPARE(shownEnabled, enabled);

    // Transform entries: every kind under "All", each under its category, enabled exactly when the
    // selection can take it; a category is enabled when one of its kinds is.
    const SelectionCounts counts = SelectionCounts::ofScene(&f.scene);
    QMenu *transforms = subMenu(menu.get(), QStringLiteral("&Transform"));
    QVERIFY(transforms);
    QStringList categories;
    for (QAction *action : transforms->actions())
        categories.append(action->text());
    QCOMPARE(categories, (QStringList{"&All transforms", "&Merge transforms", "&Column transforms",
                                      "&Row transforms", "&Format transforms", "Anal&ysis transforms",
                                      "&Other transforms"}));
    QMenu *all = subMenu(transforms, QStringLiteral("&All transforms"));
    QStringList allowed;
    for (QAction *action : all->actions()) {
        // Each entry carries its prototype as an untyped pointer. The cast has to name the type
        // that was stored, because nothing checks it at run time.
        const auto *prototype = static_cast<const Transform *>(action->data().value<void *>());
        QVERIFY(prototype);
        QCOMPARE(action->isEnabled(), counts.canAdd(prototype));
        QCOMPARE(action->statusTip(), prototype->description());
        if (action->isEnabled())
            allowed.append(action->text());
    }
    QCOMPARE(allowed, allKindsAllowed(counts));
    QCOMPARE(transforms->menuAction()->isEnabled(), !allowed.isEmpty());
    // A note counts against transforms, although it does not count against &Output in the same
    // selection. A chart rules them out as well.
    if (selection == QLatin1String("note+input") || selection == QLatin1String("input+chart"))
        QVERIFY(allowed.isEmpty());
    // On the empty canvas there is nothing to feed a transform, so just the kinds that need no
    // input remain.
    if (selection == QLatin1String("none")) {
        for (const auto &prototype : transformRegistry().prototypes())
            QCOMPARE(allowed.contains(prototype->displayName()), !prototype->isHidden() && prototype->minInputs() == 0);
    }
    if (selection == QLatin1String("connection")) {
        // Every kind that can be inserted into the connection.
        for (const auto &prototype : transformRegistry().prototypes())
            QCOMPARE(allowed.contains(prototype->displayName()),
                     !prototype->isHidden() && GraphScene::canAddTransform(prototype.get(), 0, 0, 0, 0, 0, 1));
        // Without this the comparison above would also hold if no kind could be inserted at all.
        QVERIFY(!allowed.isEmpty());
    }
    for (QAction *action : transforms->actions()) {
        bool any = false;
        for (QAction *kind : action->menu()->actions())
            any = any || kind->isEnabled();
        QCOMPARE(action->isEnabled(), any);
    }
}

void TstGraphPane::contextMenuRunEntriesFollowAutoRun()
{
    PaneFixture f;
    // Has to be set before the menu is built, as the entries are chosen at that time. init()
    // switches it off again for the next test.
    m_context.autoRun = true;
    std::unique_ptr<QMenu> menu(f.pane.createContextMenu(QPoint(10, 10)));
    QVERIFY(!entry(menu.get(), QStringLiteral("Run &Unprocessed")));
    QVERIFY(!entry(menu.get(), QStringLiteral("Run &Selected")));
    // The window's own actions are shown as they are, not copied.
    QCOMPARE(entry(menu.get(), QStringLiteral("&Delete")), f.host.actions.last());
}

void TstGraphPane::contextMenuCommandsCarryThePoint()
{
    PaneFixture f;
    f.scene.setSceneRect(0, 0, 1000, 1000);
    const QPoint at(200, 150);
    // The commands carry the point in scene coordinates, so it is mapped here before any item is
    // added.
    const QPointF q = f.pane.mapToScene(at);
    std::unique_ptr<QMenu> menu(f.pane.createContextMenu(at));
    QMenu *inputs = subMenu(menu.get(), QStringLiteral("&Input"));
    QMenu *notes = subMenu(menu.get(), QStringLiteral("&Note"));
    QCOMPARE(visibleEntries(inputs), (QStringList{"From File", "From Clipboard"}));
    QCOMPARE(visibleEntries(notes), (QStringList{"Aut&o", "&Above", "&Right", "&Below", "&Left"}));
    // The shortcut is written the way the platform shows it, so the expected text is built with
    // NativeText and not spelled out.
    QCOMPARE(entry(inputs, QStringLiteral("From File"))->statusTip(),
             QStringLiteral("Input a dataset from a file. (%1)\n\nCSV/Excel/fixed width/JSON/plain text/TSV/vCard/XML "
                            "formats are supported.")
                 .arg(QKeySequence(QStringLiteral("Alt+I")).toString(QKeySequence::NativeText)));
    QCOMPARE(entry(inputs, QStringLiteral("From Clipboard"))->shortcut(), QKeySequence(QStringLiteral("Alt+Shift+I")));
    // Triggering an action directly stands for choosing it in the open menu. The host records the
    // commands in this order, each with its data.
    entry(inputs, QStringLiteral("From File"))->trigger();
    entry(notes, QStringLiteral("&Below"))->trigger();
    entry(menu.get(), QStringLiteral("Help"))->trigger();
    QCOMPARE(f.host.commands, (QList<int>{int(CanvasHost::Command::InputFromFile), int(CanvasHost::Command::NoteBelow),
                                          int(CanvasHost::Command::Help)}));
    // Both additions get the point of the right click, so the new item appears there and not at a
    // default place.
    QCOMPARE(f.host.commandData.at(0).toPointF(), q);
    QCOMPARE(f.host.commandData.at(1).toPointF(), q);
}

void TstGraphPane::copyDataAsksForLargeTables_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("answerOk");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("copied");
    // 999 x 1000 are 999,000 cells, below the limit of a million, so nothing is asked. The
    // prepared answer is "no", and the copy still happens because nobody asks for it.
    QTest::newRow("999 x 1000 at once") << 999 << 1000 << false << false << true;
    // Exactly 1,000,000 cells already need a confirmation.
    QTest::newRow("1000 x 1000 confirmed") << 1000 << 1000 << true << true << true;
    QTest::newRow("1000 x 1000 cancelled") << 1000 << 1000 << false << true << false;
}

void TstGraphPane::copyDataAsksForLargeTables()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, answerOk);
    QFETCH(bool, asked);
    QFETCH(bool, copied);
    PaneFixture f;
    FakeNode *input = addNodeOfType(f.scene, QStringLiteral("big"), Node::InputType, QPointF(0, 0));
    input->dataset().resize(rows, columns);
    input->dataset().setCell(0, 0, QStringLiteral("first"));
    // The node was never processed. Its data was written by hand, so its state has to be set by
    // hand too before it counts as ready to copy.
    input->setStatus(NodeStatus::UpToDate, false);
    selectOnly(f.scene, {input});
    // A known text on the clipboard shows whether it was replaced; otherwise the contents left by
    // an earlier row could pass for a copy.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    m_prompter.answerOk = answerOk;
    f.pane.onCopyDataSelected();
    QCOMPARE(m_prompter.asked, asked ? QStringList{QStringLiteral("Are you sure you want to copy %1 rows x %2 cols into "
                                                                  "the clipboard?").arg(rows).arg(columns)}
                                     : QStringList());
    // Only the start is compared, with the text of the first cell. The rest of the table is empty
    // cells and separators.
    QCOMPARE(QApplication::clipboard()->text().startsWith(QStringLiteral("first")), copied);

    // Nothing or two items selected: nothing is copied.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    f.scene.clearSelection();
    f.pane.onCopyDataSelected();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

void TstGraphPane::copyDataPutsThreeFormats()
{
    // The setting applies to the plain text. The CSV format further down must keep its commas
    // regardless.
    Settings::current()->setCopyDataAs(CopyDataFormat::TabSeparated);
    PaneFixture f;
    FakeNode *input = addNodeOfType(f.scene, QStringLiteral("small"), Node::InputType, QPointF(0, 0));
    input->dataset().resize(1, 2);
    input->dataset().setHeader({QStringLiteral("name"), QStringLiteral("note")});
    input->dataset().setCell(0, 0, QStringLiteral("a,b"));
    input->dataset().setCell(0, 1, QStringLiteral("<x>"));
    input->setStatus(NodeStatus::UpToDate, false);
    selectOnly(f.scene, {input});
    f.pane.onCopyDataSelected();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasFormat(QStringLiteral("text/plain")));
    QVERIFY(data->hasFormat(QStringLiteral("text/html")));
    QVERIFY(data->hasFormat(QStringLiteral("text/csv")));
    QVERIFY(data->text().startsWith(QStringLiteral("name\tnote")));
    // The cell text is escaped for HTML, so it arrives as text and not as a tag.
    QVERIFY(data->html().contains(QStringLiteral("&lt;x&gt;")));
    // A cell that contains the separator is put in quotes, which keeps it in one column.
    QVERIFY(QString::fromUtf8(data->data(QStringLiteral("text/csv"))).contains(QStringLiteral("\"a,b\"")));
    // init() does not reset this setting, so it is put back here for the tests that follow.
    Settings::current()->setCopyDataAs(CopyDataFormat::CommaSeparated);
}

void TstGraphPane::previewShowsUpToDateItems()
{
    PaneFixture f;
    FakeNode *ready = addNodeOfType(f.scene, QStringLiteral("ready"), Node::InputType, QPointF(0, 0));
    FakeNode *waiting = addNodeOfType(f.scene, QStringLiteral("waiting"), Node::InputType, QPointF(0, 300));
    NoteNode *note = addNote(f.scene, QStringLiteral("n"), QPointF(300, 0));
    f.scene.setSceneRect(-300, -300, 1000, 900);
    f.pane.setTransform(QTransform());
    f.pane.centerOn(100, 150);
    ready->rowsToMake = 4;
    // Processes this node alone, so that the other input stays out of date.
    ready->process(false, false);
    // Opens the preview at a scene point and returns the title and row count of the dialog, or -1
    // rows if none appeared. The dialog is modal and blocks the call, so a timer started
    // beforehand reads and closes it from inside its event loop.
    const auto previewAt = [&](QPointF scenePoint) {
        QString title;
        int rows = -1;
        // Declared after the two results, so it is destroyed before them and cannot fire later
        // into variables that are gone. Without a dialog it ends unused.
        QTimer closer;
        closer.setSingleShot(true);
        connect(&closer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            rows = dialog->findChild<QAbstractItemView *>()->model()->rowCount();
            dialog->close();
        });
        closer.start(50);
        // previewDataAt() expects a global position, as the mouse cursor would give it.
        f.pane.previewDataAt(f.pane.viewport()->mapToGlobal(f.pane.mapFromScene(scenePoint)));
        QApplication::processEvents();
        return qMakePair(title, rows);
    };
    const auto shown = previewAt(ready->center());
    QCOMPARE(shown.first, QStringLiteral("ready (%1) - Data Preview").arg(ready->sizeText()));
    QCOMPARE(shown.second, 4);
    // An input that is not up to date, a note and the empty canvas all have no data to show, so no
    // dialog may open for them.
    QCOMPARE(previewAt(waiting->center()).second, -1);
    QCOMPARE(previewAt(note->center()).second, -1);
    QCOMPARE(previewAt(QPointF(600, 500)).second, -1);
}

void TstGraphPane::copyConfirmationCountsIn64Bits_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("asks");
    QTest::newRow("999 x 1000") << 999 << 1000 << false;
    QTest::newRow("1000 x 1000") << 1000 << 1000 << true;
    // 65536 x 65536 is 2^32 cells: 0 in 32 bits.
    QTest::newRow("2^32 cells") << 65536 << 65536 << true;
    // 100000 x 30000 are 3,000,000,000 cells, more than the 2,147,483,647 an int can hold. A
    // product in 32 bits would turn negative and look small.
    QTest::newRow("past int") << 100000 << 30000 << true;
    // However many columns there are, no rows means no cells, so nothing is asked.
    QTest::newRow("empty") << 0 << 5000000 << false;
}

void TstGraphPane::copyConfirmationCountsIn64Bits()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, asks);
    // The rule is a static function of the two numbers, so it can be tried with sizes for which no
    // table could reasonably be built.
    QCOMPARE(GraphPane::copyNeedsConfirmation(rows, columns), asks);
}

MIROVANE_TEST_MAIN(TstGraphPane)
#include "tst_graphpane.moc"
