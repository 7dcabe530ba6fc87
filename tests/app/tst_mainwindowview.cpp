/*
 * Exercises the main window both through static helpers fed from data tables and through real
 * MainWindow instances. The window tests build a fresh window each, change its selection, an
 * action, the focus or the run progress, and read back what the user would notice: status text,
 * enabled commands, pane widths, focus, window width. They share only the settings object, which
 * is installed once before the first of them runs.
 */
#include "app/AddCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "settings/Settings.h"

#include "graph/FakeNode.h"
#include "testmain.h"

#include <QAction>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>

class TstMainWindowView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Keeps settings in the temporary directory, so windows built by the tests work on a
        // throwaway file instead of the user's own settings.
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("settings.ini"))));
    }

    void selectionTexts_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("connections");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0 << 0 << "";
        QTest::newRow("one connection") << 0 << 1 << "1 conection selected";
        QTest::newRow("one item") << 1 << 0 << "1 item selected";
        // Each half picks singular or plural from its own count, so 3 and 1 mix both forms. The
        // rows above show that a zero half disappears together with its plus sign.
        QTest::newRow("items and a connection") << 3 << 1 << "3 items + 1 conection selected";
        QTest::newRow("both plural") << 2 << 4 << "2 items + 4 connections selected";
    }

    void selectionTexts()
    {
        QFETCH(int, items);
        QFETCH(int, connections);
        QFETCH(QString, text);
        QCOMPARE(MainWindow::selectionText(items, connections), text);
    }

    // What the user sees after selecting: the status bar text and the commands that apply.
    void selectingShowsTheCount()
    {
        MainWindow window;
        auto *a = new FakeNode(QStringLiteral("a"));
        auto *b = new FakeNode(QStringLiteral("b"), Node::OutputType, 1);
        window.scene()->addNode(a);
        window.scene()->addNode(b);
        auto *connection = new Connection(a, b);
        window.scene()->addItem(connection);
        connection->setSelected(true);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("1 conection selected"));
        QVERIFY(window.actions()->deleteAction()->isEnabled());
        // A connection alone is enough to delete but not to zoom to; the zoom command is expected
        // only once nodes are selected too.
        QVERIFY(!window.actions()->zoomSelectedAction()->isEnabled());
        a->setSelected(true);
        b->setSelected(true);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("2 items + 1 conection selected"));
        QVERIFY(window.actions()->zoomSelectedAction()->isEnabled());
        window.scene()->clearSelection();
        QCOMPARE(window.statusBar()->currentMessage(), QString());
    }

    void leftPaneComesBackAsWide()
    {
        MainWindow window;
        window.resize(1200, 800);
        // The right pane shows only while the canvas holds items.
        window.add()->addNote(NoteArrowType::None);
        // This window is never shown, so isVisible() would be false whatever the pane does.
        // isHidden() reports only whether the pane itself was hidden.
        QVERIFY(!window.itemPane()->isHidden());
        auto *splitter = window.findChild<QSplitter *>(QStringLiteral("m_hSplitter"));
        QVERIFY(splitter);
        splitter->setSizes({350, 550, 300});
        QTest::qWait(50);
        // The requested widths add up to 1200, but the splitter may adjust them for handles and
        // minimum sizes, so later checks compare with what it really settled on.
        const QList<int> before = splitter->sizes();
        QVERIFY(before.at(0) > 0 && before.at(2) > 0);
        window.actions()->leftPaneAction()->setChecked(false);
        QCOMPARE(splitter->sizes().at(0), 0);
        // The middle pane takes all the freed width: with 350 and 550 it would grow to 900, and
        // the right pane keeps its size.
        QCOMPARE(splitter->sizes().at(1), before.at(0) + before.at(1));
        window.actions()->leftPaneAction()->setChecked(true);
        QCOMPARE(splitter->sizes(), before);

        window.actions()->rightPaneAction()->setChecked(false);
        QCOMPARE(splitter->sizes().at(2), 0);
        window.actions()->rightPaneAction()->setChecked(true);
        QCOMPARE(splitter->sizes(), before);
    }

    // Alt+Left takes the keyboard to the canvas from anywhere in the window.
    void altLeftFocusesTheCanvas()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus must start away from the canvas, or the last check would pass without the shortcut
        // doing anything.
        window.statusBarWidget()->setFocus();
        QVERIFY(!window.graphPane()->hasFocus());
        QTest::keyClick(window.statusBarWidget(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(window.graphPane()->hasFocus());
    }

    void geometryIsFittedToTheScreen_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QRect>("fitted");
        // On a screen of 1600 x 1000 at the origin.
        QTest::newRow("inside") << QRect(100, 50, 1400, 900) << QRect(100, 50, 1400, 900);
        // The right edge is at 100 + 1516 = 1616, 16 beyond the screen, so x moves from 100 to 84
        // and the size stays. Only a rectangle larger than the screen, as in the next row, is
        // shrunk.
        QTest::newRow("past the right edge") << QRect(100, 50, 1516, 900) << QRect(84, 50, 1516, 900);
        QTest::newRow("wider than the screen") << QRect(-20, 0, 1700, 1100) << QRect(0, 0, 1600, 1000);
        QTest::newRow("above the top") << QRect(10, -40, 800, 600) << QRect(10, 0, 800, 600);
    }

    void geometryIsFittedToTheScreen()
    {
        QFETCH(QRect, geometry);
        QFETCH(QRect, fitted);
        QCOMPARE(MainWindow::fittedGeometry(geometry, QRect(0, 0, 1600, 1000)), fitted);
    }

    // A wider status bar (the progress bar of a run) must not widen the window.
    void runProgressDoesNotWidenTheWindow()
    {
        MainWindow window;
        const QRect available = window.screen()->availableGeometry();
        // Leaves 100 pixels of spare screen width, so a window that did grow would have room to
        // show it.
        window.resize(available.width() - 100, 500);
        QTest::qWait(50);
        const int width = window.width();
        window.onShowProgress(50);
        QTest::qWait(50);
        QCOMPARE(window.width(), width);
        window.onShowProgress(100);
    }
};

MIROVANE_TEST_MAIN(TstMainWindowView)
#include "tst_mainwindowview.moc"
