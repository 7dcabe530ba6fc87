#include "app/DocumentCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/ItemPane.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "panels/DataTableView.h"
#include "panels/ItemWidget.h"
#include "settings/Settings.h"

#include "ExampleWindow.h"
#include "TwoScreenDisplay.h"
#include "e2e/CliRun.h"
#include "testmain.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

namespace {

// A value far wider than the right pane: the table shows it cut there, and whole on a screen of its own.
const QString longValue = QStringLiteral(
    "a remark long enough that the pane beside the canvas shows it cut while a screen has room");

// An entry of the View menu, chosen in the window's menu.
void chooseViewEntry(MainWindow &window, const QString &text)
{
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() != QLatin1String("&View"))
            continue;
        for (QAction *entry : menu->menu()->actions()) {
            if (entry->text() == text)
                entry->trigger();
        }
    }
}

// View > Two Screen Mode.
void chooseTwoScreenMode(MainWindow &window)
{
    chooseViewEntry(window, QStringLiteral("Two &Screen Mode"));
}

// The status bar's button of an action.
QToolButton *statusBarButton(MainWindow &window, QAction *action)
{
    for (QToolButton *button : window.statusBar()->findChildren<QToolButton *>()) {
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

bool inWindow(MainWindow &window)
{
    ItemPane *pane = window.itemPane();
    return qobject_cast<QSplitter *>(pane->parentWidget()) && pane->window() == &window && pane->isVisible();
}

} // namespace

// View > Two Screen Mode on a desktop of two screens: the right pane leaves the window for a
// maximised window of its own on the other screen, with its table's columns fitted to the room
// there, and comes back when the mode is switched off or its window is closed.
class TstTwoScreenMode : public QObject
{
    Q_OBJECT

public:
    explicit TstTwoScreenMode(bool hasDisplay) : m_hasDisplay(hasDisplay) {}

private:
    const bool m_hasDisplay;
    QTemporaryDir m_dir;

    // Shows the window on the screen, with a document whose input holds the long value, and the
    // input's panel in the right pane.
    bool showInputPanel(MainWindow &window, QScreen *screen)
    {
        const QDir dir(m_dir.path());
        const QByteArray csv = "id,remark\n1,short\n2," + longValue.toUtf8() + "\n3,short again\n";
        if (!writeFile(dir.filePath(QStringLiteral("remarks.csv")), csv))
            return false;
        DocumentBuilder doc;
        doc.input(QStringLiteral("remarks"), QStringLiteral("remarks.csv"));
        const QString path = dir.filePath(QStringLiteral("remarks.transform"));
        if (!doc.save(path))
            return false;
        window.createWinId();
        window.windowHandle()->setScreen(screen);
        window.setGeometry(screen->availableGeometry().adjusted(20, 20, -20, -20));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || !window.documents()->openDocument(path))
            return false;
        const QList<Node *> inputs = window.scene()->nodesOfType(Node::InputType);
        if (inputs.size() != 1 || inputs.first()->status() != NodeStatus::UpToDate)
            return false;
        clickItemOnCanvas(window, inputs.first());
        return window.itemPane()->shownNode() == inputs.first() && table(window);
    }

    static DataTableView *table(MainWindow &window)
    {
        auto *panel = qobject_cast<ItemWidget *>(window.itemPane()->panelWidget());
        return panel ? panel->dataTableView() : nullptr;
    }

    // The width of the remark column, and the width its long value needs to be read whole.
    static int remarkWidth(MainWindow &window) { return table(window)->columnWidth(1); }
    // The columns share out the width of the table between them when the long value cannot have its own.
    static bool columnsFillTheTable(MainWindow &window)
    {
        DataTableView *view = table(window);
        return view->columnWidth(0) + view->columnWidth(1) == view->viewport()->width();
    }
    static int longValueWidth(MainWindow &window)
    {
        return QFontMetrics(table(window)->font()).horizontalAdvance(longValue);
    }

private slots:
    void initTestCase()
    {
        if (!m_hasDisplay)
            QSKIP("Xvfb is needed for a desktop of two screens");
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    // Each test starts from the widths and geometry a first start gives, not those the last window kept.
    void init()
    {
        static int settingsFiles = 0;
        Settings::setCurrent(
            new Settings(m_dir.filePath(QStringLiteral("settings%1.ini").arg(++settingsFiles))));
        Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
    }

    void paneMovesToTheOtherScreenAndBack_data()
    {
        QTest::addColumn<int>("windowScreen");
        QTest::addColumn<int>("paneScreen");
        QTest::newRow("window on the first screen") << 0 << 1;
        QTest::newRow("window on the second screen") << 1 << 0;
    }

    void paneMovesToTheOtherScreenAndBack()
    {
        QFETCH(int, windowScreen);
        QFETCH(int, paneScreen);
        const QList<QScreen *> screens = QGuiApplication::screens();
        MainWindow window;
        QVERIFY(showInputPanel(window, screens.at(windowScreen)));
        QCOMPARE(window.windowHandle()->screen(), screens.at(windowScreen));
        ItemPane *pane = window.itemPane();
        QVERIFY(window.actions()->twoScreensAction()->isEnabled());
        QVERIFY(inWindow(window));
        // Once the table has settled in the pane, the long value is cut.
        QTRY_VERIFY(columnsFillTheTable(window));
        QVERIFY(remarkWidth(window) < longValueWidth(window));

        auto *splitter = qobject_cast<QSplitter *>(pane->parentWidget());
        const QList<int> widths = splitter->sizes();
        chooseTwoScreenMode(window);
        QVERIFY(window.actions()->twoScreensAction()->isChecked());
        QVERIFY(pane->isWindow());
        QVERIFY(pane->isVisible());
        QVERIFY(pane->isMaximized());
        QCOMPARE(pane->windowHandle()->screen(), screens.at(paneScreen));
        QCOMPARE(pane->geometry(), screens.at(paneScreen)->geometry());
        QVERIFY(!window.actions()->rightPaneAction()->isChecked());
        QVERIFY(!window.actions()->rightPaneAction()->isEnabled());
        // Fitted by the command itself, before the table's own refit after a resize comes due.
        QVERIFY2(remarkWidth(window) >= longValueWidth(window),
                 qPrintable(QStringLiteral("%1 < %2").arg(remarkWidth(window)).arg(longValueWidth(window))));
        QVERIFY(QTest::qWaitForWindowExposed(pane));
        QCOMPARE(pane->windowHandle()->screen(), screens.at(paneScreen));

        chooseTwoScreenMode(window);
        QVERIFY(!window.actions()->twoScreensAction()->isChecked());
        QVERIFY(inWindow(window));
        QCOMPARE(pane->parentWidget(), static_cast<QWidget *>(splitter));
        // The pane comes back as wide as it left; the canvas keeps its room.
        QCOMPARE(splitter->sizes(), widths);
        QVERIFY(window.actions()->rightPaneAction()->isChecked());
        QVERIFY(window.actions()->rightPaneAction()->isEnabled());
        QVERIFY(columnsFillTheTable(window));
        QVERIFY(remarkWidth(window) < longValueWidth(window));
    }

    void fullScreenPanelKeepsThePaneInTheWindow_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("View menu") << false;
        QTest::newRow("status bar button") << true;
    }

    // A panel shown full screen keeps the pane in the window: the mode moves nothing and stays off,
    // in the menu and on the status bar, so that the next switch once the panel is back moves it.
    void fullScreenPanelKeepsThePaneInTheWindow()
    {
        QFETCH(bool, byButton);
        MainWindow window;
        QVERIFY(showInputPanel(window, QGuiApplication::screens().at(0)));
        QAction *mode = window.actions()->twoScreensAction();
        QToolButton *button = statusBarButton(window, mode);
        QVERIFY(button && button->isVisible());
        auto *panel = qobject_cast<ItemWidget *>(window.itemPane()->panelWidget());
        QTest::mouseClick(panel->fullScreenButton(), Qt::LeftButton);
        QVERIFY(panel->isFullScreenShown());
        QSignalSpy toggled(mode, &QAction::toggled);

        if (byButton)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            chooseTwoScreenMode(window);
        QCOMPARE(toggled.count(), 1);
        QVERIFY(!mode->isChecked());
        QVERIFY(!button->isChecked());
        QVERIFY(panel->isFullScreenShown());
        QVERIFY(panel->isFullScreen());
        QVERIFY(qobject_cast<QSplitter *>(window.itemPane()->parentWidget()));
        QVERIFY(!window.itemPane()->isWindow());
        QVERIFY(window.actions()->rightPaneAction()->isChecked());
        QVERIFY(window.actions()->rightPaneAction()->isEnabled());

        QTest::keyClick(panel, Qt::Key_Escape);
        QVERIFY(!panel->isFullScreenShown());
        QCOMPARE(panel->parentWidget(), static_cast<QWidget *>(window.itemPane()));
        QVERIFY(inWindow(window));

        if (byButton)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            chooseTwoScreenMode(window);
        QVERIFY(mode->isChecked());
        QVERIFY(button->isChecked());
        QVERIFY(window.itemPane()->isWindow());
        chooseTwoScreenMode(window);
        QVERIFY(inWindow(window));
    }

    // View > Right Pane off, then the mode on and off: the pane comes back collapsed and the canvas
    // keeps its room; View > Right Pane gives the pane the width it had before.
    void collapsedPaneComesBackCollapsed()
    {
        MainWindow window;
        QVERIFY(showInputPanel(window, QGuiApplication::screens().at(0)));
        ItemPane *pane = window.itemPane();
        auto *splitter = qobject_cast<QSplitter *>(pane->parentWidget());
        QVERIFY(splitter);
        const QList<int> shown = splitter->sizes();
        QVERIFY(shown.value(2) > 0);
        chooseViewEntry(window, QStringLiteral("Ri&ght Pane"));
        const QList<int> collapsed = splitter->sizes();
        QCOMPARE(collapsed.value(2), 0);
        QVERIFY(!window.actions()->rightPaneAction()->isChecked());

        chooseTwoScreenMode(window);
        QVERIFY(pane->isWindow());
        QVERIFY(pane->isVisible());
        chooseTwoScreenMode(window);
        QCOMPARE(pane->parentWidget(), static_cast<QWidget *>(splitter));
        QCOMPARE(splitter->sizes(), collapsed);
        QVERIFY(!window.actions()->rightPaneAction()->isChecked());
        QVERIFY(window.actions()->rightPaneAction()->isEnabled());

        chooseViewEntry(window, QStringLiteral("Ri&ght Pane"));
        QCOMPARE(splitter->sizes(), shown);
        QVERIFY(window.actions()->rightPaneAction()->isChecked());
    }

    // Closing the pane's own window, as with the close button of its title bar, ends the mode.
    void closingThePanesWindowBringsItBack()
    {
        MainWindow window;
        QVERIFY(showInputPanel(window, QGuiApplication::screens().at(0)));
        QTRY_VERIFY(columnsFillTheTable(window));
        ItemPane *pane = window.itemPane();
        chooseTwoScreenMode(window);
        QVERIFY(pane->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(pane));

        QVERIFY(requestCloseLikeWindowManager(pane));
        QTRY_VERIFY(!pane->isWindow());
        QVERIFY(inWindow(window));
        QVERIFY(!window.actions()->twoScreensAction()->isChecked());
        QVERIFY(window.actions()->rightPaneAction()->isChecked());
        QVERIFY(window.actions()->rightPaneAction()->isEnabled());
        QVERIFY(columnsFillTheTable(window));
        QVERIFY(remarkWidth(window) < longValueWidth(window));
    }
};

int main(int argc, char *argv[])
{
    qSetGlobalQHashSeed(0);
    TestHome home;
    // Before the application object, which connects to the display it names.
    TwoScreenDisplay display;
    QApplication app(argc, argv);
    TstTwoScreenMode test(display.isRunning());
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twoscreenmode.moc"
