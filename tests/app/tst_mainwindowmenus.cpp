/*
 * Builds real main windows, without showing them, and checks their menus, tips, icon size, start
 * geometry and the enabled state of their commands. The two helpers at the top turn a menu into a
 * list of strings, so a whole menu is compared in one step. Tests reach commands through the
 * window's actions and drive them by changing the scene, the session or the settings. The settings
 * object is shared by all tests here and there is no init() to reset it, so a test that changes
 * settings does so before it builds its window and puts values back at the end.
 */
#include "app/Application.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "document/DocumentSession.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "settings/Settings.h"

#include "graph/FakeNode.h"
#include "testmain.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// Flattens one menu level to its texts in order, with "|" for each separator, so a moved, missing
// or extra separator fails the comparison too. Submenus appear only by their title. The menu must
// not be null.
QStringList entries(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// Matches the full action text, mnemonic ampersand included: "&File" finds the menu, "File" gives
// null.
QMenu *menuTitled(MainWindow &window, const QString &title)
{
    for (QAction *action : window.menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

// Each test builds its own window, so selection, path and scene contents don't carry over from one
// test to the next; only the settings do.
class TstMainWindowMenus : public QObject
{
    Q_OBJECT

private slots:
    void menusHoldTheirEntries();
    void statusTipsShowInStatusBar();
    void toolBarTipsCarryShortcuts();
    void defaultGeometry_data();
    void defaultGeometry();
    void toolbarIconSize_data();
    void toolbarIconSize();
    void viewStatesComeFromSettings();
    void commandLineNeedsPathAndItems();
    void selectionEnablesCommands();
};

void TstMainWindowMenus::menusHoldTheirEntries()
{
    MainWindow window;
    QStringList titles;
    for (QAction *action : window.menuBar()->actions())
        titles << action->text();
    // Mnemonics are part of the expected texts, here and in the lists below, so changing an access
    // key means changing this test.
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Run", "&View", "&Help"}));
    QCOMPARE(entries(menuTitled(window, "&File")),
             (QStringList{"&New", "&Open...", "Open &Recent...", "&Recent", "|", "New &Window", "|", "No&tes...", "|",
                          "&Save", "Save &As...", "|", "&Batch Process...", "&Command Line...", "|", "E&xit"}));
    QCOMPARE(entries(menuTitled(window, "&Edit")),
             (QStringList{"&Undo", "&Redo", "|", "Snap To &Grid", "Select &All", "|", "&Delete", "|", "&Locale...", "|",
                          "&Preferences..."}));
    QCOMPARE(entries(menuTitled(window, "&View")),
             (QStringList{"Zoom &Fit", "Zoom &In", "Zoom &Out", "&Zoom Selected", "&Magnify Cursor", "Fin&d Items...", "|",
                          "Compare &Headers...", "Compare &Data...", "|", "Item &Summary...", "Timing &Profile", "|",
                          "Show &Comments", "Show &Row/Col Changes", "Show &Warnings", "Show Too&l Tips", "|",
                          "&Tool bar", "L&eft Pane", "&Log Pane", "Ri&ght Pane", "|", "Toggle &UI Theme", "|",
                          "Two &Screen Mode"}));
    QCOMPARE(entries(menuTitled(window, "&Help")),
             (QStringList{"Mirovane &Help", "Short Introduction &Video", "&Quick Start Guide", "&Expert Tips",
                          "&Keyboard shortcuts", "&FAQ Page", "Foru&m", "Technical &Support", "|", "Check For &Updates",
                          "Subscribe to &Newsletter", "&About"}));
    QCOMPARE(window.actions()->runStopAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+\\")));
    QCOMPARE(window.actions()->runEverythingAction()->shortcut(), QKeySequence(Qt::Key_F5));
    // Nothing is selected in a new window, so there is nothing to delete.
    QVERIFY(!window.actions()->deleteAction()->isEnabled());
    // Two line breaks mean the tip has three lines.
    QCOMPARE(window.actions()->localeAction()->toolTip().count(QLatin1Char('\n')), 2);

    // The tool-tip levels are one exclusive group.
    QMenu *tips = menuTitled(window, "&View")->findChild<QMenu *>(QStringLiteral("menuShowToolTips"));
    QVERIFY(tips);
    QCOMPARE(entries(tips), (QStringList{"&Off", "&Brief", "&Detailed"}));
    // Triggering the middle entry and checking both neighbours shows that the check mark belongs
    // to one entry at a time.
    tips->actions().at(1)->trigger();
    QVERIFY(tips->actions().at(1)->isChecked());
    QVERIFY(!tips->actions().at(0)->isChecked());
    QVERIFY(!tips->actions().at(2)->isChecked());
}

void TstMainWindowMenus::statusTipsShowInStatusBar()
{
    MainWindow window;
    QAction *save = nullptr;
    for (QAction *action : menuTitled(window, "&File")->actions()) {
        if (action->text() == QLatin1String("Save &As..."))
            save = action;
    }
    QVERIFY(save);
    QCOMPARE(save->statusTip(), QStringLiteral("Save the current .transform document to a different name/location."));
    // Sends the action's status tip to the window as an event, as hovering over the menu entry
    // would.
    save->showStatusText(&window);
    QCOMPARE(window.statusBar()->currentMessage(), save->statusTip());

    // A widget of a dialog shows its status tip in the main window's status bar.
    QDialog dialog;
    // The dialog has no parent, so the event can't reach the window by climbing the parent chain;
    // the message has to get to the status bar another way.
    auto *edit = new QLineEdit(&dialog);
    QStatusTipEvent tip(QStringLiteral("A tip from a dialog"));
    QCoreApplication::sendEvent(edit, &tip);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("A tip from a dialog"));
}

void TstMainWindowMenus::toolBarTipsCarryShortcuts()
{
    MainWindow window;
    // The shortcut is formatted as native text because its spelling differs between platforms; a
    // fixed string would fail on some of them.
    QCOMPARE(window.actions()->runStopAction()->toolTip(),
             QStringLiteral("Stop the current run. (%1)").arg(QKeySequence(QStringLiteral("Ctrl+\\")).toString(QKeySequence::NativeText)));
    QCOMPARE(window.actions()->runStopAction()->statusTip(), window.actions()->runStopAction()->toolTip());
    // Run Unprocessed is not on the tool bar when the window is built, so its tip stays plain.
    QCOMPARE(window.actions()->runChangesAction()->toolTip(), QStringLiteral("Run items that need processing."));
    QCOMPARE(window.actions()->commandLineAction()->toolTip(), QStringLiteral("Get text to use on the command line."));
}

// The default window is 1400 x 900, centred in the available area: for 1920 x 1040 the left edge
// is (1920 - 1400) / 2 = 260 and the top is (1040 - 900) / 2 = 70. The area must be larger than
// the window in both directions, so exactly 1400 wide or 900 high doesn't fit. At 901 high the one
// spare pixel halves to 0, which puts the top at 0. An empty rectangle stands for having no
// screen.
void TstMainWindowMenus::defaultGeometry_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << true << QRect(260, 70, 1400, 900);
    QTest::newRow("1366x728") << QRect(0, 0, 1366, 728) << false << QRect();
    QTest::newRow("1400 wide") << QRect(0, 0, 1400, 1040) << false << QRect();
    QTest::newRow("901 high") << QRect(0, 0, 1920, 901) << true << QRect(260, 0, 1400, 900);
    QTest::newRow("900 high") << QRect(0, 0, 1920, 900) << false << QRect();
    QTest::newRow("no screen") << QRect() << false << QRect();
}

void TstMainWindowMenus::defaultGeometry()
{
    QFETCH(QRect, available);
    QFETCH(bool, fits);
    QFETCH(QRect, expected);
    QRect geometry;
    QCOMPARE(MainWindow::defaultGeometry(available, &geometry), fits);
    // In rows that don't fit, the expected rectangle is only a filler, so what the call leaves in
    // geometry is not checked.
    if (fits)
        QCOMPARE(geometry, expected);
}

void TstMainWindowMenus::toolbarIconSize_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("pixels");
    QTest::newRow("small") << 0 << 16;
    QTest::newRow("medium") << 1 << 24;
    QTest::newRow("large") << 2 << 32;
}

void TstMainWindowMenus::toolbarIconSize()
{
    QFETCH(int, setting);
    QFETCH(int, pixels);
    // Set before the window exists, because the test looks at the size the tool bar has right
    // after construction.
    Settings::current()->setToolbarIconSize(static_cast<IconSize>(setting));
    MainWindow window;
    QCOMPARE(window.actions()->mainToolBar()->iconSize(), QSize(pixels, pixels));
    // Puts the shared setting back so that later windows don't inherit the size of the last row.
    Settings::current()->setToolbarIconSize(IconSize::Medium);
}

void TstMainWindowMenus::viewStatesComeFromSettings()
{
    Settings *settings = Settings::current();
    // Comments and changes get the opposite of the values restored at the end, so the check marks
    // below must come from the settings.
    settings->setShowComments(false);
    settings->setShowChanges(true);
    settings->setShowCenterPaneTips(1);
    settings->setLogPaneShown(true);
    {
        MainWindow window;
        QMenu *view = menuTitled(window, "&View");
        // Also returns false when no entry has the text, so a negative check relies on the
        // spelling being right; menusHoldTheirEntries compares the same texts.
        const auto checked = [view](const QString &text) {
            for (QAction *action : view->actions()) {
                if (action->text() == text)
                    return action->isChecked();
            }
            return false;
        };
        QVERIFY(!checked(QStringLiteral("Show &Comments")));
        QVERIFY(checked(QStringLiteral("Show &Row/Col Changes")));
        QVERIFY(checked(QStringLiteral("Show &Warnings")));
        QVERIFY(checked(QStringLiteral("&Tool bar")));
        QVERIFY(window.actions()->logPaneAction()->isChecked());
        // Only the action changes here. The block then ends and destroys the window, which must
        // happen before the stored value is read.
        window.actions()->logPaneAction()->setChecked(false);
    }
    // The window stores the log pane's check mark when it goes.
    QVERIFY(!settings->logPaneShown());
    settings->setShowComments(true);
    settings->setShowChanges(false);
    settings->setShowCenterPaneTips(2);
}

// Walks through three states: an empty document, one with an item but no path, and one with both.
// Only the last enables the command line, while Batch Process is already enabled in the second.
void TstMainWindowMenus::commandLineNeedsPathAndItems()
{
    // Declared before the window so that it is destroyed after it, and the folder exists for as
    // long as the session holds a path inside it.
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(!window.actions()->commandLineAction()->isEnabled());
    window.scene()->addNode(new FakeNode(QStringLiteral("a")));
    // The test announces the added node itself, so the enabled states checked next follow that
    // signal.
    emit window.scene()->nodesAdded();
    QVERIFY(!window.actions()->commandLineAction()->isEnabled());
    QVERIFY(window.actions()->batchProcessAction()->isEnabled());
    // Setting the path is enough; no document is written to it.
    window.session()->setPath(dir.filePath(QStringLiteral("doc.transform")));
    QVERIFY(window.actions()->commandLineAction()->isEnabled());
}

void TstMainWindowMenus::selectionEnablesCommands()
{
    MainWindow window;
    // With Auto Run on, the graph could be processed before the checks that expect the compare
    // commands to be disabled.
    window.actions()->autoRunAction()->setChecked(false);
    auto *a = new FakeNode(QStringLiteral("a"));
    auto *b = new FakeNode(QStringLiteral("b"), Node::OutputType, 1);
    window.scene()->addNode(a);
    window.scene()->addNode(b);
    b->setPos(300, 0);
    Connection *connection = window.scene()->addConnection(a, b);
    QVERIFY(connection);

    // A selected connection can be deleted, but it gives Zoom Selected nothing to zoom to.
    connection->setSelected(true);
    QVERIFY(window.actions()->deleteAction()->isEnabled());
    QVERIFY(!window.actions()->zoomSelectedAction()->isEnabled());
    // Deselected so that the next part sees exactly two selected nodes.
    connection->setSelected(false);

    a->setSelected(true);
    b->setSelected(true);
    QVERIFY(window.actions()->zoomSelectedAction()->isEnabled());
    // Selecting two items is not enough for the compare commands: they stay disabled until the
    // items have been run.
    QVERIFY(!window.actions()->compareDataAction()->isEnabled());
    QVERIFY(!window.actions()->compareHeadersAction()->isEnabled());
    // The checks follow directly without waiting, so the run must be complete and the commands
    // updated by the time trigger() returns. The selection is unchanged, which leaves the run as
    // the only cause of the difference.
    window.actions()->runEverythingAction()->trigger();
    QVERIFY(window.actions()->compareDataAction()->isEnabled());
    QVERIFY(window.actions()->compareHeadersAction()->isEnabled());
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that include its meta-object code would be missing at link time.
MIROVANE_TEST_MAIN(TstMainWindowMenus)
#include "tst_mainwindowmenus.moc"
