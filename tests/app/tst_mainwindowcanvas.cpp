/*
 * Drives a whole main window and checks how zooming, searching, menus, shortcuts, status icons,
 * drops and the left pane act on its scene. Tests put FakeNode items in place with addItem(),
 * trigger the window's own actions or send it events, then read the outcome from the scene, the
 * view or the widgets. Where the outcome depends on window state that follows the graph, they
 * first call refreshAfterGraphChange() or updateItemStatusCounts(). One Settings object, set in
 * initTestCase(), serves all windows of the run.
 */
#include "app/AddCommands.h"
#include "app/DocumentCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "app/ViewCommands.h"
#include "canvas/ActionPane.h"
#include "canvas/FindItemsDialog.h"
#include "canvas/GraphPane.h"
#include "canvas/NodeStatusWidget.h"
#include "canvas/NodeSummaryDialog.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"
#include "graph/TimingBar.h"
#include "io/InputNode.h"
#include "settings/Settings.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/HeaderLabel.h"
#include "widgets/HoverButton.h"

#include "graph/FakeNode.h"
#include "testmain.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Adds the node to the scene first and then places it by its centre, not its corner. With
// maxInputs at 0 the item is a mere source; the output in ctrlArrowsNavigate() passes 1 so that it
// can be connected.
FakeNode *addItem(MainWindow &window, const QString &name, int type, QPointF center, int maxInputs = 0)
{
    auto *node = new FakeNode(name, type, maxInputs);
    window.scene()->addNode(node);
    node->setCenter(center);
    return node;
}

// Searches depth first, comparing an entry before going into its submenu. The text must match
// exactly, including the "&" of the shortcut letter. Returns null when nothing matches, so callers
// that trigger the result at once rely on the entry being there.
QAction *menuEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction *inner = menuEntry(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

// Emits the signal instead of sending a key, so it needs neither focus nor a visible window. A key
// that no shortcut has does nothing here, and just the checks after the call can reveal it.
void pressShortcut(MainWindow &window, const char *key)
{
    for (QShortcut *shortcut : window.findChildren<QShortcut *>()) {
        if (shortcut->key() == QKeySequence(QLatin1String(key)))
            emit shortcut->activated();
    }
}

} // namespace

class TstMainWindowCanvas : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase();
    void zoomCommandsFollowTheView();
    void findWindowFollowsItsAction();
    void findWindowSearchesTheSceneShown();
    void itemSummaryOpensModally();
    void timingProfile_data();
    void timingProfile();
    void statusIconsSelectAndZoom();
    void ctrlArrowsNavigate();
    void contextMenuRunsWindowCommands();
    void dropsAddInputsWherePointed();
    void newDocumentClearsTheCounts();
    void previewKeys_data();
    void previewKeys();
    void leftPaneFollowsTheGraph();
};

void TstMainWindowCanvas::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Keeps the run away from the user's own settings; it has to come before the first window is
    // built.
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("canvas.ini"))));
}

void TstMainWindowCanvas::zoomCommandsFollowTheView()
{
    MainWindow window;
    GraphPane *pane = window.graphPane();
    QVERIFY(window.actions()->zoomFitAction()->isChecked());
    // A scale of exactly 1 makes the steps easy to check: zooming in gives 1.25, zooming out again
    // gives 1.
    pane->setTransform(QTransform::fromScale(1, 1));
    // trigger() does nothing on a disabled action, so it is enabled first, whatever state the
    // fitted view left it in.
    window.actions()->zoomInAction()->setEnabled(true);
    window.actions()->zoomInAction()->trigger();
    QCOMPARE(pane->currentScale(), 1.25);
    QVERIFY(!pane->isAutoZoom());
    QVERIFY(!window.actions()->zoomFitAction()->isChecked());
    window.actions()->zoomOutAction()->trigger();
    QCOMPARE(pane->currentScale(), 1.0);

    // At the limits the commands are disabled; one step may pass them.
    pane->setTransform(QTransform::fromScale(2.9, 2.9));
    // One step from 2.9 gives 2.9 x 1.25 = 3.625. That passes the limit of 3, after which zooming
    // in is disabled but zooming out is not.
    window.actions()->zoomInAction()->trigger();
    QVERIFY(pane->currentScale() > 3);
    QVERIFY(!window.actions()->zoomInAction()->isEnabled());
    QVERIFY(window.actions()->zoomOutAction()->isEnabled());

    window.actions()->zoomFitAction()->trigger();
    QVERIFY(pane->isAutoZoom());
    QVERIFY(window.actions()->zoomFitAction()->isChecked());

    window.actions()->magnifyAction()->trigger();
    QVERIFY(pane->isMagnifying());
    window.actions()->magnifyAction()->trigger();
    QVERIFY(!pane->isMagnifying());
}

void TstMainWindowCanvas::findWindowFollowsItsAction()
{
    MainWindow window;
    QVERIFY(!window.view()->findItemsDialog());
    window.actions()->findAction()->trigger();
    // Held in a QPointer, which turns null when the dialog is deleted; the last part of the test
    // depends on that.
    QPointer<FindItemsDialog> dialog = window.view()->findItemsDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), &window);
    // The action hides the dialog without deleting it, so the next trigger must show the same
    // object again.
    window.actions()->findAction()->trigger();
    QVERIFY(window.view()->findItemsDialog());
    QVERIFY(!dialog->isVisible());
    window.actions()->findAction()->trigger();
    QCOMPARE(window.view()->findItemsDialog(), dialog.data());
    QVERIFY(dialog->isVisible());

    // Closing the window unchecks the action.
    dialog->close();
    // Unlike unchecking the action, closing the dialog deletes it. The check is retried so that
    // the event loop has time to carry out the deletion.
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!window.actions()->findAction()->isChecked());
    QVERIFY(!window.view()->findItemsDialog());
}

void TstMainWindowCanvas::findWindowSearchesTheSceneShown()
{
    MainWindow window;
    window.actions()->findAction()->trigger();
    FindItemsDialog *dialog = window.view()->findItemsDialog();
    QCOMPARE(dialog->scene(), window.scene());
    // Undo swaps in another scene.
    window.add()->addNote(NoteArrowType::None);
    // Adding the note has created the step to undo.
    QVERIFY(window.actions()->undoAction()->isEnabled());
    window.actions()->undoAction()->trigger();
    // window.scene() is read afresh, so a dialog still holding the scene from before the undo
    // would fail here.
    QCOMPARE(dialog->scene(), window.scene());
}

void TstMainWindowCanvas::itemSummaryOpensModally()
{
    MainWindow window;
    addItem(window, QStringLiteral("one"), Node::InputType, QPointF(0, 0));
    window.refreshAfterGraphChange();
    QVERIFY(window.actions()->itemSummaryAction()->isEnabled());
    // Stays at -1 if the timer finds no summary dialog, so the comparison at the end fails instead
    // of passing by chance.
    int rows = -1;
    QTimer closer;
    closer.setSingleShot(true);
    // Runs inside the modal dialog's event loop. trigger() doesn't return until the dialog is
    // closed, so the timer has to be started before it, and reading the row count and closing must
    // both happen in here.
    connect(&closer, &QTimer::timeout, [&rows] {
        auto *dialog = qobject_cast<NodeSummaryDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        rows = dialog->table()->rowCount();
        dialog->close();
    });
    closer.start(50);
    window.actions()->itemSummaryAction()->trigger();
    QCOMPARE(rows, 1);
}

void TstMainWindowCanvas::timingProfile_data()
{
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QList<double>>("fractions"); // -1: no bar
    // A bar shows an item's share of the total time. 30 and 10 ms give 30/40 = 0.75 and 10/40 =
    // 0.25; 5 and 0 ms give 1 and 0, where the zero share still has a bar. A total of 0 gives no
    // bars at all.
    QTest::newRow("under 1 ms in all") << QList<int>{0, 0} << QList<double>{-1, -1};
    QTest::newRow("shares") << QList<int>{30, 10} << QList<double>{0.75, 0.25};
    QTest::newRow("one took it all") << QList<int>{5, 0} << QList<double>{1, 0};
}

void TstMainWindowCanvas::timingProfile()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<double>, fractions);
    MainWindow window;
    FakeNode *first = addItem(window, QStringLiteral("first"), Node::InputType, QPointF(0, 0));
    FakeNode *second = addItem(window, QStringLiteral("second"), Node::InputType, QPointF(0, 300));
    NoteNode *note = new NoteNode(-1, QStringLiteral("n"), 0, QColor(Qt::yellow));
    window.scene()->addNode(note);
    window.scene()->run(RunEverything, true);
    // Set after the run, so that the run can't replace the times under test.
    first->setProcessingTime(times[0], QDateTime::currentDateTime());
    second->setProcessingTime(times[1], QDateTime::currentDateTime());
    window.actions()->timingProfileAction()->trigger();
    const QList<FakeNode *> nodes = {first, second};
    for (int i = 0; i < nodes.size(); ++i) {
        TimingBar *bar = nodes[i]->timingBar();
        // Compares with >= 0 because a fraction of 0 expects a bar and just -1 means none.
        QCOMPARE(bar != nullptr, fractions[i] >= 0);
        if (bar)
            QCOMPARE(bar->fraction(), fractions[i]);
    }
    // Notes take no part in the run's timing, so they get no bar even when the items do.
    QVERIFY(!note->timingBar());
    window.actions()->timingProfileAction()->trigger();
    QVERIFY(!first->timingBar());
    QVERIFY(!second->timingBar());
}

void TstMainWindowCanvas::statusIconsSelectAndZoom()
{
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FakeNode *done = addItem(window, QStringLiteral("done"), Node::InputType, QPointF(0, 0));
    // The items lie 3000 apart, so a view zoomed to one of them leaves the others outside.
    FakeNode *later = addItem(window, QStringLiteral("later"), Node::InputType, QPointF(0, 3000));
    FakeNode *failing = addItem(window, QStringLiteral("failing"), Node::InputType, QPointF(3000, 0));
    failing->fail = true;
    window.scene()->run(RunEverything, true);
    // The run has brought this item up to date, so its status is set back afterwards; before the
    // run it would be lost.
    later->setStatus(NodeStatus::NeedsUpdating, false);
    window.updateItemStatusCounts();
    NodeStatusWidget *counts = window.statusBarWidget()->itemStatusWidget();
    // The position in the list is also the number of the button: 0 counts the finished item, 1 the
    // one needing an update, 3 the failed one.
    QCOMPARE(counts->counts(), (QList<int>{1, 1, 0, 1, 0}));

    // With a selection already in place, the click has to replace it and not add to it.
    window.scene()->nodes().first()->setSelected(true);
    counts->groupButton(1)->click();
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{later});
    QVERIFY(!window.graphPane()->isAutoZoom());
    QVERIFY(window.graphPane()->visibleSceneRect().contains(later->sceneBoundingRect()));
    QVERIFY(!window.graphPane()->visibleSceneRect().intersects(done->sceneBoundingRect()));
    counts->groupButton(3)->click();
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{failing});
}

void TstMainWindowCanvas::ctrlArrowsNavigate()
{
    MainWindow window;
    FakeNode *input = addItem(window, QStringLiteral("in"), Node::InputType, QPointF(0, 0));
    FakeNode *output = addItem(window, QStringLiteral("out"), Node::OutputType, QPointF(300, 0), 1);
    // Has no connection to the input, so Ctrl+Down must reach it without one, while the output is
    // both connected and to the right.
    FakeNode *below = addItem(window, QStringLiteral("below"), Node::InputType, QPointF(0, 300));
    window.scene()->addConnection(input, output);
    input->setSelected(true);
    pressShortcut(window, "Ctrl+Right");
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{output});
    pressShortcut(window, "Ctrl+Left");
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{input});
    pressShortcut(window, "Ctrl+Down");
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{below});
    pressShortcut(window, "Ctrl+Up");
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{input});
}

void TstMainWindowCanvas::contextMenuRunsWindowCommands()
{
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    GraphPane *pane = window.graphPane();
    FakeNode *input = addItem(window, QStringLiteral("in"), Node::InputType, QPointF(0, 0));
    // Fixes the view at scale 1 around the origin, so that (0, 200) is an empty spot still within
    // the view, clear of the input at the centre.
    pane->setAutoZoom(false);
    pane->setTransform(QTransform());
    pane->centerOn(0, 0);
    const QPoint empty = pane->mapFromScene(QPointF(0, 200));
    // Mapped back from the view because view positions are whole pixels, so the clicked point may
    // differ slightly from (0, 200).
    const QPointF point = pane->mapToScene(empty);

    // The caller owns the menu that createContextMenu() returns.
    std::unique_ptr<QMenu> menu(pane->createContextMenu(empty));
    // Auto run is on in a new window: the run commands stay off the menu.
    QVERIFY(window.isAutoRun());
    QVERIFY(!menuEntry(menu.get(), QStringLiteral("Run &Unprocessed")));
    QCOMPARE(menuEntry(menu.get(), QStringLiteral("&Delete")), window.actions()->deleteAction());
    // The note's centre lies above the clicked point, not on it, so the check below asks for a
    // distance under 200 instead of equality.
    menuEntry(menu.get(), QStringLiteral("&Above"))->trigger();
    const QList<NoteNode *> notes = window.scene()->noteNodes();
    QCOMPARE(notes.size(), 1);
    // The note is placed at the clicked point (above it, pointing down at it).
    QVERIFY(QLineF(notes.first()->center(), point).length() < 200);

    window.actions()->autoRunAction()->setChecked(false);
    // Opened over the input this time, and with auto run off, which brings the run commands into
    // the menu.
    menu.reset(pane->createContextMenu(pane->mapFromScene(input->center())));
    QCOMPARE(menuEntry(menu.get(), QStringLiteral("Run &Selected")), window.actions()->runSelectedAction());
    menuEntry(menu.get(), QStringLiteral("Di&sconnect"))->trigger();
    // The test never selected the input itself, so this shows that the menu worked on the item it
    // was opened over.
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{input});
}

void TstMainWindowCanvas::dropsAddInputsWherePointed()
{
    const QString csv = m_dir.filePath(QStringLiteral("dropped.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a,b\n1,2\n");
    // Closed before the drop, so the contents are on disk when the window reads the file.
    file.close();
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GraphPane *pane = window.graphPane();
    // Without auto zoom the view stays put, and the scene point worked out here still matches the
    // drop position afterwards.
    pane->setAutoZoom(false);
    const QPoint at(150, 120);
    const QPointF point = pane->mapToScene(at);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(csv)});
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &drop);
    const QList<InputNode *> inputs = InputNode::inScene(window.scene());
    QCOMPARE(inputs.size(), 1);
    QVERIFY(QLineF(inputs.first()->center(), point).length() < 150);

    // Plain text dropped on the canvas becomes an input as well, taking the count from 1 to 2.
    QMimeData text;
    text.setText(QStringLiteral("x,y\n3,4"));
    QDragEnterEvent enterText(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &enterText);
    QDropEvent dropText(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &dropText);
    QCOMPARE(InputNode::inScene(window.scene()).size(), 2);
}

void TstMainWindowCanvas::newDocumentClearsTheCounts()
{
    MainWindow window;
    addItem(window, QStringLiteral("a"), Node::InputType, QPointF(0, 0));
    window.updateItemStatusCounts();
    // Makes sure there is something to clear, as the check after the reset would otherwise pass on
    // counts that were zero all along.
    QVERIFY(window.statusBarWidget()->itemStatusWidget()->counts() != (QList<int>{0, 0, 0, 0, 0}));
    window.documents()->resetForNewDocument();
    QCOMPARE(window.statusBarWidget()->itemStatusWidget()->counts(), (QList<int>{0, 0, 0, 0, 0}));
}

void TstMainWindowCanvas::previewKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("previews");
    QTest::newRow("#") << "#" << true;
    QTest::newRow("=") << "=" << true;
    QTest::newRow("other key") << "p" << false;
}

void TstMainWindowCanvas::previewKeys()
{
    QFETCH(QString, text);
    QFETCH(bool, previews);
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FakeNode *input = addItem(window, QStringLiteral("in"), Node::InputType, QPointF(0, 0));
    window.scene()->run(RunEverything, true);
    GraphPane *pane = window.graphPane();
    pane->setAutoZoom(false);
    pane->setTransform(QTransform());
    pane->centerOn(input);
    // The key event carries no position, so the pointer itself is moved over the input that is to
    // be previewed.
    QCursor::setPos(pane->viewport()->mapToGlobal(pane->mapFromScene(input->center())));
    QString title;
    QTimer closer;
    closer.setSingleShot(true);
    // Closes the preview, which would otherwise block sendEvent(), and keeps its title. For the
    // "p" row no modal window opens and title stays empty. The timer is declared after title and
    // so destroyed before it, which keeps the lambda from writing to a dead string.
    connect(&closer, &QTimer::timeout, [&title] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            modal->close();
        }
    });
    closer.start(50);
    // The key code is 0, so the window can recognise the key by its text alone.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&window, &key);
    QCOMPARE(title.startsWith(QStringLiteral("in (")), previews);
}

void TstMainWindowCanvas::leftPaneFollowsTheGraph()
{
    MainWindow window;
    ActionPaneWidgets *left = window.actionPane()->widgets();
    // isVisibleTo() tells whether the header would show if the window did, so the window need not
    // be shown yet.
    QVERIFY(!left->transformHeader()->isVisibleTo(&window));
    FakeNode *input = addItem(window, QStringLiteral("in"), Node::InputType, QPointF(0, 0));
    window.refreshAfterGraphChange();
    QVERIFY(left->transformHeader()->isVisibleTo(&window));

    // With greying on, the buttons follow the selection.
    Settings::current()->setValue(QStringLiteral("gray_left_pane_buttons"), true);
    input->setSelected(true);
    QVERIFY(left->toFileButton()->mainButton()->isEnabled());
    window.scene()->clearSelection();
    QVERIFY(!left->toFileButton()->mainButton()->isEnabled());
    // Put back because the settings outlive this window and are shared with those built later.
    Settings::current()->setValue(QStringLiteral("gray_left_pane_buttons"), false);

    // A new document puts the category back and empties the pane.
    left->categoryCombo()->setCurrentIndex(3);
    // The combo box was moved to 3 first, so that index 0 afterwards can only come from the reset.
    window.documents()->resetForNewDocument();
    QCOMPARE(left->categoryCombo()->currentIndex(), 0);
    QVERIFY(!left->transformHeader()->isVisibleTo(&window));

    // Ctrl+K puts the focus into the keyword filter, shown again once the graph holds an input.
    addItem(window, QStringLiteral("again"), Node::InputType, QPointF(0, 0));
    window.refreshAfterGraphChange();
    // A widget can hold the focus only in a shown, active window. Activation may arrive late,
    // hence the retried check below.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    pressShortcut(window, "Ctrl+K");
    QTRY_VERIFY(left->keywordFilter()->hasFocus());
}

MIROVANE_TEST_MAIN(TstMainWindowCanvas)
#include "tst_mainwindowcanvas.moc"
