/*
 * Drives a real MainWindow through its own actions, with fake nodes or small documents written to
 * disk, and checks what a run does to the menus, tool bar, panes, status bar, window icon and
 * balloons. A run is over by the time the action that started it returns, so the cases check its
 * results straight after the trigger. What holds during a run is seen from whileWorking, a
 * callback that a fake node makes while it is being processed. Settings and balloons belong to the
 * whole application, so init renews them before each case.
 */
#include "app/DocumentCommands.h"
#include "app/LogPane.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "canvas/GraphPane.h"
#include "graph/GraphScene.h"
#include "graph/RunMode.h"
#include "settings/Settings.h"
#include "widgets/BalloonTip.h"

#include "ExampleDocuments.h"
#include "e2e/CliRun.h"
#include "graph/FakeNode.h"
#include "testmain.h"

#include <QAction>
#include <QDate>
#include <QApplication>
#include <QTemporaryDir>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QToolBar>

namespace {

// The Run menu as its user reads it: entry texts, "|" for a separator.
QStringList menuLayout(const QMenu *menu)
{
    // Texts keep their mnemonic ampersand, which is why the expected lists say "S&top Run".
    // Visibility is not looked at, so a hidden entry would be listed too.
    QStringList layout;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions)
        layout << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return layout;
}

// The node is handed to the scene and the cases never delete it; the returned pointer is for
// setting it up and checking it while the window lives.
FakeNode *addSource(MainWindow &window, const QString &name, QPointF position)
{
    auto *node = new FakeNode(name);
    window.scene()->addNode(node);
    node->setPos(position);
    return node;
}

// A top menu is stood for by its action on the menu bar, and that action carries the menu's text
// and enabled state.
QList<QAction *> topMenuActions(MainWindow &window)
{
    return window.menuBar()->actions();
}

// The balloons a person sees: "title: text", each with what it points at.
struct ShownBalloon
{
    QString words;
    // The balloon's parent widget, borrowed for comparison only.
    QWidget *target = nullptr;
};

// A balloon is a top-level widget even though it has a parent, so it is looked for in the whole
// application and not among the window's children. One that exists but is hidden does not count.
// The order of top-level widgets is not defined, so callers check that there is exactly one before
// they use first().
QList<ShownBalloon> shownBalloons()
{
    QList<ShownBalloon> shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *balloon = qobject_cast<BalloonTip *>(top);
        if (balloon && balloon->isVisible())
            shown.append({balloon->title() + QStringLiteral(": ") + balloon->text(), balloon->parentWidget()});
    }
    return shown;
}

// For comparing everything on screen at once: an empty list means that no balloon is showing.
QStringList shownBalloonWords()
{
    QStringList words;
    for (const ShownBalloon &balloon : shownBalloons())
        words << balloon.words;
    return words;
}

} // namespace

// Each private slot is one case, except init and the slots ending in _data, which supply the rows
// for the case of the same name. The temporary folder lives as long as the object, so files put in
// it by different cases need different names.
class TstMainWindowRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init();
    void runMenuLayoutsFollowAutoRun();
    void autoRunOnRunsWhatNeedsUpdating();
    void runUnprocessedFollowsStatus_data();
    void runUnprocessedFollowsStatus();
    void interfaceIsLockedDuringRun();
    void stopRunDuringAutoRunLeavesManualLayout();
    void progressPaintsWindowIcon();
    void logPaneFollowsSceneAndViewMenu();
    void nodeDataChangeShowsUpdatedMessage();
    void stopRunPointsAtAutoRun();
    void runUnprocessedTipShowsOnce();
    void rowsMilestoneIsAnnouncedOnce();
    void runEndRefreshesRecentDocuments_data();
    void runEndRefreshesRecentDocuments();
    void exitWaitsForTheRun();
    void helpFolderVariableExampleWrites();
};

void TstMainWindowRun::init()
{
    // A store of its own for each case: the one-time tips have not been shown yet.
    static int count = 0;
    // The counter gives run1.ini, run2.ini and so on. init also runs before each data row, so a
    // row does not see what the row before it stored either.
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("run%1.ini").arg(++count))));
    // A balloon left over from the case before would be picked up by shownBalloons.
    BalloonTip::hideCurrent();
}

void TstMainWindowRun::runMenuLayoutsFollowAutoRun()
{
    MainWindow window;
    QMenu *run = window.actions()->runMenu();
    QVERIFY(window.isAutoRun());
    // A new window has a separator above Auto Run. It is gone once the switch has been used: after
    // going off and on again, the list further down starts with Auto Run itself.
    QCOMPARE(menuLayout(run), (QStringList{"|", "&Auto Run", "|", "S&top Run"}));
    QVERIFY(!window.actions()->mainToolBar()->actions().contains(window.actions()->runChangesAction()));
    // Being absent from the menu is not enough, because an action can still be triggered in other
    // ways; the run commands must be disabled as well.
    QVERIFY(!window.actions()->runChangesAction()->isEnabled());
    QVERIFY(!window.actions()->runSelectedAction()->isEnabled());
    QVERIFY(!window.actions()->runEverythingAction()->isEnabled());
    QVERIFY(!window.actions()->runStopAction()->isEnabled());

    // Compared after the first and the second switch to manual, so that going back and forth
    // neither loses an entry nor adds one twice.
    const QStringList manual{"&Auto Run", "|", "Run &Unprocessed", "Run &Selected", "Run &All", "|", "S&top Run"};
    window.actions()->autoRunAction()->setChecked(false);
    QCOMPARE(menuLayout(run), manual);
    const QList<QAction *> bar = window.actions()->mainToolBar()->actions();
    const int stop = bar.indexOf(window.actions()->runStopAction());
    // Positions are counted back from Stop Run, so other buttons on the bar do not matter: with
    // Stop Run at 7, these two are at 5 and 6. A missing Stop Run gives -1 and would ask for
    // position -3, which indexOf cannot return, so that fails too.
    QCOMPARE(bar.indexOf(window.actions()->runChangesAction()), stop - 2);
    QCOMPARE(bar.indexOf(window.actions()->runSelectedAction()), stop - 1);
    QVERIFY(!bar.contains(window.actions()->runEverythingAction()));
    // Inserted entries show their tool tips in the status bar too.
    for (QAction *action : run->actions()) {
        if (!action->isSeparator())
            QCOMPARE(action->statusTip(), action->toolTip());
    }

    window.actions()->autoRunAction()->setChecked(true);
    QCOMPARE(menuLayout(run), (QStringList{"&Auto Run", "|", "S&top Run"}));
    QVERIFY(!window.actions()->mainToolBar()->actions().contains(window.actions()->runChangesAction()));
    QVERIFY(!window.actions()->mainToolBar()->actions().contains(window.actions()->runSelectedAction()));

    window.actions()->autoRunAction()->setChecked(false);
    QCOMPARE(menuLayout(run), manual);
    // indexOf finds only the first match; the count shows that the second switch left a single
    // button.
    QCOMPARE(window.actions()->mainToolBar()->actions().count(window.actions()->runChangesAction()), 1);
}

void TstMainWindowRun::autoRunOnRunsWhatNeedsUpdating()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    // Cleared after the switch, not before, because using the switch itself marks the document as
    // modified.
    window.setWindowModified(false);

    // Nothing needs updating: the layouts change and the document is modified, nothing runs.
    window.actions()->autoRunAction()->setChecked(true);
    QVERIFY(window.isWindowModified());

    window.actions()->autoRunAction()->setChecked(false);
    FakeNode *node = addSource(window, QStringLiteral("a"), QPointF(0, 0));
    QCOMPARE(node->status(), NodeStatus::NeedsUpdating);
    // The window may or may not have refreshed its run actions by now. If the first check is
    // false, the comma expression calls onUpdateRunStatus and checks again; if it is true, ||
    // skips the call.
    QVERIFY(window.actions()->runChangesAction()->isEnabled() || (window.onUpdateRunStatus(), window.actions()->runChangesAction()->isEnabled()));
    QCOMPARE(node->processCount, 0);

    window.scene()->requestStop(); // a leftover request must not keep the switch from running
    window.actions()->autoRunAction()->setChecked(true);
    // The switch runs the waiting node before setChecked returns, so the count has already gone
    // from 0 to 1.
    QCOMPARE(node->processCount, 1);
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    QVERIFY(!window.scene()->isStopRequested());

    window.actions()->autoRunAction()->setChecked(false);
    // Switching off must not process anything, so the count stays at 1.
    QCOMPARE(node->processCount, 1);
}

void TstMainWindowRun::runUnprocessedFollowsStatus_data()
{
    // "fail" makes the second of two nodes end in error; "expected" tells whether Run Unprocessed
    // is still enabled after the run.
    QTest::addColumn<bool>("fail");
    QTest::addColumn<bool>("expected");
    QTest::newRow("all up to date") << false << false;
    QTest::newRow("one in error") << true << true;
}

void TstMainWindowRun::runUnprocessedFollowsStatus()
{
    QFETCH(bool, fail);
    QFETCH(bool, expected);
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    addSource(window, QStringLiteral("a"), QPointF(0, 0));
    FakeNode *b = addSource(window, QStringLiteral("b"), QPointF(0, 200));
    b->fail = fail;
    // Brings the run actions up to date with the two added nodes at once, without waiting for the
    // window to do it.
    window.onUpdateRunStatus();
    QVERIFY(window.actions()->runChangesAction()->isEnabled());
    QVERIFY(window.actions()->runEverythingAction()->isEnabled());
    // There are nodes to run, but none is selected yet.
    QVERIFY(!window.actions()->runSelectedAction()->isEnabled());

    window.actions()->runChangesAction()->trigger();
    // A node in error still counts as unprocessed. With fail set, the first node is up to date and
    // the second in error, so the action stays enabled; otherwise both are up to date and it is
    // disabled.
    QCOMPARE(window.actions()->runChangesAction()->isEnabled(), expected);
    // Run All does not depend on status: it can repeat a run in which everything succeeded.
    QVERIFY(window.actions()->runEverythingAction()->isEnabled());

    // No call to onUpdateRunStatus here: the change of selection alone has to enable Run Selected.
    b->setSelected(true);
    QVERIFY(window.actions()->runSelectedAction()->isEnabled());

    // With auto run on, none of the three is usable.
    window.actions()->autoRunAction()->setChecked(true);
    QVERIFY(!window.actions()->runChangesAction()->isEnabled());
    QVERIFY(!window.actions()->runSelectedAction()->isEnabled());
    QVERIFY(!window.actions()->runEverythingAction()->isEnabled());
}

void TstMainWindowRun::interfaceIsLockedDuringRun()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    FakeNode *node = addSource(window, QStringLiteral("a"), QPointF(0, 0));

    // The callback only collects, and the comparing is done after the run, because a failed
    // QCOMPARE inside the lambda would leave the lambda and not the case. Capturing these by
    // reference works because the run ends before the function does.
    QStringList disabledMenus;
    QStringList enabledRunEntries;
    QStringList enabledToolBarEntries;
    // Starts as true so that the case fails if the callback is never made.
    bool panesEnabled = true;
    node->whileWorking = [&](FakeNode *) {
        for (QAction *menu : topMenuActions(window)) {
            if (!menu->isEnabled())
                disabledMenus << menu->text();
        }
        for (QAction *action : window.actions()->runMenu()->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                enabledRunEntries << action->text();
        }
        for (QAction *action : window.actions()->mainToolBar()->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                enabledToolBarEntries << action->text();
        }
        // True if even one of the three is enabled, so the check after the run demands that all of
        // them were disabled.
        panesEnabled = window.graphPane()->isEnabled() || window.logPane()->isEnabled()
                       || window.statusBarWidget()->isEnabled();
    };
    window.actions()->runEverythingAction()->trigger();

    // The Run menu is not in the list: it has to stay open to the user, since Stop Run is in it.
    QCOMPARE(disabledMenus, (QStringList{"&File", "&Edit", "&View", "&Help"}));
    QCOMPARE(enabledRunEntries, QStringList{"S&top Run"});
    QCOMPARE(enabledToolBarEntries, QStringList{"S&top Run"});
    QVERIFY(!panesEnabled);

    // The lock must be lifted by the end of the run, and the menu's text is given on failure to
    // tell which one stayed shut.
    for (QAction *menu : topMenuActions(window))
        QVERIFY2(menu->isEnabled(), qPrintable(menu->text()));
    QVERIFY(!window.actions()->runStopAction()->isEnabled());
    QVERIFY(window.actions()->runEverythingAction()->isEnabled());
    QVERIFY(window.graphPane()->isEnabled());
    QVERIFY(window.statusBarWidget()->isEnabled());
    QVERIFY(window.graphPane()->isInteractive());
    // Enabled states that follow the selection come back as the selection says, not wholesale.
    QVERIFY(!window.actions()->deleteAction()->isEnabled());
    QVERIFY(!window.actions()->compareDataAction()->isEnabled());
}

void TstMainWindowRun::stopRunDuringAutoRunLeavesManualLayout()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    FakeNode *first = addSource(window, QStringLiteral("a"), QPointF(0, 0));
    FakeNode *second = addSource(window, QStringLiteral("b"), QPointF(0, 300));
    // The stop comes from inside the first node's processing, so the case counts on that node
    // being processed before the second.
    first->whileWorking = [&](FakeNode *) { window.actions()->runStopAction()->trigger(); };
    window.setWindowModified(false);

    window.actions()->autoRunAction()->setChecked(true); // runs both, stopped during the first
    // Stop Run does more than end the run: it also switches Auto Run off.
    QVERIFY(!window.isAutoRun());
    // The node at work when the stop comes is still finished; the stop keeps the next one from
    // starting, so the second node's count stays 0.
    QCOMPARE(first->status(), NodeStatus::UpToDate);
    QCOMPARE(second->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(second->processCount, 0);
    // The switch made during the run takes effect at its end, so the run commands are there.
    QCOMPARE(menuLayout(window.actions()->runMenu()),
             (QStringList{"&Auto Run", "|", "Run &Unprocessed", "Run &Selected", "Run &All", "|", "S&top Run"}));
    QVERIFY(window.actions()->runChangesAction()->isEnabled());
    QVERIFY(window.isWindowModified());
    // The stop request is used up by the run it ended and does not carry over to the next.
    QVERIFY(!window.scene()->isStopRequested());
}

void TstMainWindowRun::progressPaintsWindowIcon()
{
    // 0, 100 and anything above 100 give the same icon without a bar, so neither the start nor the
    // end of a run leaves a trace on it.
    const QImage plain = MainWindow::progressIcon(0).toImage();
    QCOMPARE(MainWindow::progressIcon(100).toImage(), plain);
    QCOMPARE(MainWindow::progressIcon(150).toImage(), plain);

    const QImage half = MainWindow::progressIcon(50).toImage();
    QVERIFY(half != plain);
    const int w = half.width();
    const int h = half.height();
    // At 50 the bar covers the left half, so a quarter of the width is inside it and three
    // quarters is outside. In an icon 128 wide these are columns 32 and 96.
    const QColor left = half.pixelColor(w / 4, 2);
    const QColor right = half.pixelColor(3 * w / 4, 2);
    QVERIFY2(left.green() > left.red() && left.green() > left.blue(), qPrintable(left.name()));
    // Outside the bar some green is allowed, because the icon has colours of its own; only green
    // that exceeds red by more than 40 counts as the bar.
    QVERIFY2(!(right.green() > right.red() + 40), qPrintable(right.name()));
    // The bar ends at half the width.
    QVERIFY(half.pixelColor(w / 2 - 1, h - 2) != half.pixelColor(w / 2 + 1, h - 2));

    MainWindow window;
    window.onShowProgress(50);
    // The icon can hand back its image in another pixel format, so it is converted to the format
    // of the image it is compared with.
    QCOMPARE(QApplication::windowIcon().pixmap(128).toImage().convertToFormat(half.format()).pixelColor(w / 4, 2),
             left);
    QVERIFY(window.statusBarWidget()->progressBar()->isVisible());
    QCOMPARE(window.statusBarWidget()->progressBar()->value(), 50);
    window.onShowProgress(100);
    // QImage finds images of different formats unequal even if they look the same, so the
    // conversion is needed here too.
    QCOMPARE(QApplication::windowIcon().pixmap(128).toImage().convertToFormat(plain.format()), plain);
}

void TstMainWindowRun::logPaneFollowsSceneAndViewMenu()
{
    MainWindow window;
    window.resize(1000, 800);
    QAction *logAction = window.actions()->logPaneAction();
    logAction->setChecked(true);
    // The splitter lays out its panes when events are handled, so the height is read only after
    // that.
    QCoreApplication::processEvents();
    QCOMPARE(window.logPane()->height(), 200);

    window.actions()->autoRunAction()->setChecked(false);
    addSource(window, QStringLiteral("a"), QPointF(0, 0));
    window.actions()->runEverythingAction()->trigger();
    const QString text = window.logPane()->findChild<QPlainTextEdit *>()->toPlainText();
    QVERIFY2(text.startsWith(QLatin1String("Started run at: ")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("  Processed ")), qPrintable(text));

    const int blocks = window.logPane()->findChild<QPlainTextEdit *>()->blockCount();
    // The cast gives the null pointer the type Node *. A null node must add no line to the log.
    window.onShowLogMessage(static_cast<Node *>(nullptr));
    QCOMPARE(window.logPane()->findChild<QPlainTextEdit *>()->blockCount(), blocks);

    // A pane dragged shut counts as hidden without being hidden; checking it again gives 200.
    auto *splitter = qobject_cast<QSplitter *>(window.logPane()->parentWidget());
    QVERIFY(splitter);
    // Both sizes added together, so that the sizes set below fill the splitter exactly and are not
    // scaled to fit.
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({total, 0});
    QCoreApplication::processEvents();
    QVERIFY(!logAction->isChecked());
    QVERIFY(!window.logPane()->isHidden());
    logAction->setChecked(true);
    QCoreApplication::processEvents();
    QCOMPARE(window.logPane()->height(), 200);

    // A pane 250 high keeps its size.
    splitter->setSizes({total - 250, 250});
    QCoreApplication::processEvents();
    logAction->setChecked(false);
    QVERIFY(window.logPane()->isHidden());
    logAction->setChecked(true);
    QCoreApplication::processEvents();
    // 250 and not the 200 used for a pane dragged shut: the height from before hiding has been
    // kept.
    QCOMPARE(window.logPane()->height(), 250);
}

void TstMainWindowRun::nodeDataChangeShowsUpdatedMessage()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    FakeNode *node = addSource(window, QStringLiteral("a"), QPointF(0, 0));
    // Whatever adding the node may have put there is removed, so the next check sees only what
    // onNodeDataChanged writes.
    window.statusBarWidget()->clearMessage();
    window.onNodeDataChanged(node);
    // The node has not been run yet, so there is no updated data to report; the same call after
    // the run does give a message.
    QCOMPARE(window.statusBarWidget()->currentMessage(), QString());
    window.actions()->runEverythingAction()->trigger();
    window.onNodeDataChanged(node);
    QCOMPARE(window.statusBarWidget()->currentMessage(), QStringLiteral("%1 updated").arg(node->caption()));
    // A null node has to be accepted; nothing is checked afterwards.
    window.onNodeDataChanged(nullptr);
}

// Stop Run while auto run runs the changes: Auto Run goes off, and a balloon at its button says
// that a click there goes back to auto running, once.
void TstMainWindowRun::stopRunPointsAtAutoRun()
{
    MainWindow window;
    // No case calls show(): the window is expected to show itself. The balloons are only looked at
    // once it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // trigger() works like a click: it emits triggered as well as toggled, while setChecked()
    // emits only toggled. Auto Run is on in a new window, so this turns it off.
    window.actions()->autoRunAction()->trigger();
    QVERIFY(!window.isAutoRun());
    BalloonTip::hideCurrent();
    FakeNode *first = addSource(window, QStringLiteral("a"), QPointF(0, 0));
    addSource(window, QStringLiteral("b"), QPointF(0, 300));
    first->whileWorking = [&window](FakeNode *) { window.actions()->runStopAction()->trigger(); };

    window.actions()->autoRunAction()->trigger(); // runs both, stopped during the first
    QVERIFY(!window.isAutoRun());
    const QList<ShownBalloon> shown = shownBalloons();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().words, QStringLiteral("Auto run: Click here to go back to auto running changes."));
    // The balloon has to point at the tool button that the bar made for the action, not at the bar
    // as a whole.
    QCOMPARE(shown.first().target, window.actions()->mainToolBar()->widgetForAction(window.actions()->autoRunAction()));

    BalloonTip::hideCurrent();
    first->whileWorking = [&window](FakeNode *) { window.actions()->runStopAction()->trigger(); };
    // The first node is up to date after the stopped run. Without this only the second would run,
    // and since it has no callback, nothing would stop the run and the tip would not be put to the
    // test.
    first->setStatus(NodeStatus::NeedsUpdating, true);
    window.actions()->autoRunAction()->trigger();
    QVERIFY(!window.isAutoRun());
    // Only this tip is ruled out; a different balloon may be showing.
    QVERIFY(!shownBalloonWords().contains(QStringLiteral("Auto run: Click here to go back to auto running changes.")));
}

// Auto Run switched off while an item waits to run: the Run Unprocessed button comes onto the tool
// bar with a balloon that says what it does, the first time only.
void TstMainWindowRun::runUnprocessedTipShowsOnce()
{
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    addSource(window, QStringLiteral("a"), QPointF(0, 0));
    // The window's own first tip (at the input buttons) is closed.
    BalloonTip::hideCurrent();

    window.actions()->autoRunAction()->trigger();
    const QList<ShownBalloon> shown = shownBalloons();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().words, QStringLiteral("Run unprocessed: Click here to run unprocessed changes."));
    // The button came onto the bar with this same switch, so the balloon has to be placed after
    // the bar has been rebuilt.
    QCOMPARE(shown.first().target, window.actions()->mainToolBar()->widgetForAction(window.actions()->runChangesAction()));
    QVERIFY(shown.first().target->isVisible());

    BalloonTip::hideCurrent();
    window.actions()->autoRunAction()->trigger(); // runs the item
    // Sets up the same situation as the first time, with an item waiting as Auto Run goes off.
    window.scene()->nodes().first()->setStatus(NodeStatus::NeedsUpdating, true);
    window.actions()->autoRunAction()->trigger();
    // Shows that there really is something to run, so the missing balloon can only mean that the
    // tip is not repeated.
    QVERIFY(window.actions()->runChangesAction()->isEnabled());
    QCOMPARE(shownBalloonWords(), QStringList());
}

// The run that takes the rows transformed so far past a million says so in a balloon over the
// window; the next run, still short of ten million, says nothing.
void TstMainWindowRun::rowsMilestoneIsAnnouncedOnce()
{
    // A header line and the rows n0 to n19, so 20 rows of data.
    QString rows = QStringLiteral("name\n");
    for (int i = 0; i < 20; ++i)
        rows += QStringLiteral("n%1\n").arg(i);
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("twenty.csv")), rows.toUtf8()));
    DocumentBuilder doc;
    const int input = doc.input(QStringLiteral("in"), m_dir.filePath(QStringLiteral("twenty.csv")));
    doc.connect(input, doc.transform(QStringLiteral("Sort"), {{QStringLiteral("Columns"), QStringLiteral("1")}}));
    QByteArray text = doc.text();
    // Keeps the document from running as it is opened, which would count its rows too early.
    // replace() does nothing if the text is not found; the isAutoRun check after opening would
    // reveal that.
    text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("twenty.transform")), text));

    Settings *settings = Settings::current();
    // The expected balloon has commas between the thousands, which depends on the locale.
    settings->setLocale(QLocale(QStringLiteral("en_US")));
    // Ten short of a million: 999990 + 20 = 1000010, so the first run crosses the mark. The rows
    // are counted once for the run and not again for the second node.
    settings->setTotalRowsProcessed(999990);
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.documents()->openDocument(m_dir.filePath(QStringLiteral("twenty.transform"))));
    QVERIFY(!window.isAutoRun());
    BalloonTip::hideCurrent();

    window.actions()->runEverythingAction()->trigger();
    QCOMPARE(settings->totalRowsProcessed(), quint64(1000010));
    // The balloon may come a little after the run has returned, so this check waits for it.
    QTRY_COMPARE(shownBalloonWords(),
                 QStringList{"Achievement: You have now transformed more than 1,000,000 rows of data in Mirovane.\n"
                             "Take that, Excel!"});
    QCOMPARE(shownBalloons().first().target, static_cast<QWidget *>(&window));

    BalloonTip::hideCurrent();
    window.actions()->runEverythingAction()->trigger();
    QCOMPARE(settings->totalRowsProcessed(), quint64(1000030));
    // Gives a delayed balloon the chance to appear. A waiting comparison would be of no use here,
    // as an empty list would satisfy it at once.
    QCoreApplication::processEvents();
    QCOMPARE(shownBalloonWords(), QStringList());
}

void TstMainWindowRun::runEndRefreshesRecentDocuments_data()
{
    QTest::addColumn<bool>("anotherBefore");
    QTest::newRow("the open document is the only recent one") << false;
    QTest::newRow("another document was opened before") << true;
}

// The end of a run gives the tool bar back, but Open Recent (tool bar and File menu) only when there
// is another recent document to open, and Two Screen Mode only with a second screen.
void TstMainWindowRun::runEndRefreshesRecentDocuments()
{
    QFETCH(bool, anotherBefore);
    // init gave the window fresh settings: no document is recent yet.
    QTemporaryDir dir;
    QVERIFY(copyExamples(dir.path()));
    MainWindow window;
    // Qt matches a shortcut such as F5 only in the active window, so the window is activated and
    // waited for before the key is sent.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (anotherBefore)
        QVERIFY(window.documents()->openDocument(dir.filePath(QStringLiteral("sales_by_region.transform"))));
    // Opened last, so this is the open document in both rows, and the list of recent ones is
    // expected to leave it out.
    QVERIFY(window.documents()->openDocument(dir.filePath(QStringLiteral("large_orders.transform"))));
    window.actions()->autoRunAction()->setChecked(false);
    QAction *openRecent = window.actions()->openRecentAction();
    QMenu *recent = window.actions()->recentDocumentsMenu();
    // With another document opened before, its path and the entry that clears the list are
    // expected; with the open document alone, the menu has no entries at all.
    const QStringList entries = anotherBefore ? QStringList{dir.filePath(QStringLiteral("sales_by_region.transform")),
                                                            QStringLiteral("&Clear Menu")}
                                              : QStringList();
    // The same two checks are made before and after the run, so the run must neither enable an
    // empty list nor leave a usable one disabled.
    QCOMPARE(openRecent->isEnabled(), anotherBefore);
    QCOMPARE(recent->menuAction()->isEnabled(), anotherBefore);

    QTest::keyClick(&window, Qt::Key_F5);
    // The run must have ended with every node in order before the state of the actions is worth
    // checking.
    for (Node *node : window.scene()->nodes())
        QCOMPARE(node->status(), NodeStatus::UpToDate);
    QVERIFY(window.actions()->newAction()->isEnabled());
    QCOMPARE(openRecent->isEnabled(), anotherBefore);
    QCOMPARE(recent->menuAction()->isEnabled(), anotherBefore);
    QStringList shown;
    for (const QAction *action : recent->actions()) {
        if (!action->isSeparator())
            shown << action->text();
    }
    QCOMPARE(shown, entries);
    // Compared with the number of screens present, so the check holds on machines with one screen
    // and with several.
    QCOMPARE(window.actions()->twoScreensAction()->isEnabled(), QGuiApplication::screens().size() > 1);
}

// File > Exit during a run does nothing; once the run is over it closes the window.
void TstMainWindowRun::exitWaitsForTheRun()
{
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.actions()->autoRunAction()->setChecked(false);
    FakeNode *node = addSource(window, QStringLiteral("a"), QPointF(0, 0));
    // Nothing to save: only the run could keep the window open.
    window.setWindowModified(false);
    // Exit is triggered in the middle of processing, when closing the window would take the scene
    // away from under the run.
    node->whileWorking = [&window](FakeNode *) { window.actions()->exitAction()->trigger(); };
    window.actions()->runEverythingAction()->trigger();
    // The refused exit must not break off the run either: the node is finished as usual.
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    QVERIFY(window.isVisible());

    // Cleared once more, so that a change noted since then cannot hold up the closing.
    window.setWindowModified(false);
    window.actions()->exitAction()->trigger();
    QVERIFY(!window.isVisible());
}

// The help's example of a folder variable, from a saved document opened in the window and run with
// F5: the File takes the input's folder from the variable, not from under the document's.
void TstMainWindowRun::helpFolderVariableExampleWrites()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("sub/sales_2026.csv")), "name\nann\n"));
    DocumentBuilder doc;
    // A relative path, which is found from the folder of the document saved below. The name
    // "sales" is what the variables in the output path refer to.
    const int in = doc.input(QStringLiteral("sales"), QStringLiteral("sub/sales_2026.csv"));
    // sales.folder becomes the input's own folder, sub, and sales.fname its file name without the
    // extension, sales_2026. With the date added, the file goes to sub/sales_2026_sorted_ followed
    // by the day as yyyy_MM_dd.
    doc.connect(in, doc.output(QStringLiteral("out"), QStringLiteral("{sales.folder}/{sales.fname}_sorted_{date}.csv")));
    QByteArray text = doc.text();
    // With Auto Run off in the document, the file is written by the F5 below and not on opening.
    text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
    QVERIFY(writeFile(dir.filePath(QStringLiteral("sales.transform")), text));

    MainWindow window;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(window.documents()->openDocument(dir.filePath(QStringLiteral("sales.transform"))));
    QTest::keyClick(&window, Qt::Key_F5);
    for (Node *node : window.scene()->nodes())
        QCOMPARE(node->status(), NodeStatus::UpToDate);
    const QString written = dir.filePath(QStringLiteral("sub/sales_2026_sorted_%1.csv")
                                             .arg(QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"))));
    // The output is connected directly to the input, so the header and the row arrive unchanged.
    QCOMPARE(readFile(written), QByteArray("name\nann\n"));
}

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included after the class.
MIROVANE_TEST_MAIN(TstMainWindowRun)
#include "tst_mainwindowrun.moc"
