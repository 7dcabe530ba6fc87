#include "app/Application.h"
#include "app/DocumentCommands.h"
#include "app/HelpCommands.h"
#include "app/LogPane.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "document/AutoRecovery.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "settings/Settings.h"
#include "settings/UiOptions.h"

#include "BoxCatcher.h"
#include "ExampleWindow.h"
#include "e2e/CliRun.h"
#include "testmain.h"

#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>

using Parameters = QList<QPair<QString, QString>>;

namespace {

QString logText(MainWindow &window)
{
    return window.logPane()->findChild<QPlainTextEdit *>()->toPlainText();
}

} // namespace

Q_DECLARE_METATYPE(Parameters)

// Runs in the window that would make a table or a value larger than the program can hold: the run
// ends with a message box that says so, and the window answers after it with the document as it
// was and nothing written. A Stop ends a value's long growth.
class TstMainWindowMemory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Shows the window with inputs of input (as many as inputs) -> the kind -> out.csv, Auto Run
    // off and nothing run yet.
    bool openDocument(MainWindow &window, const QString &typeName, const Parameters &parameters, int inputs,
                      const QString &input)
    {
        DocumentBuilder doc;
        doc.inputsThroughKind(inputs, input, typeName, parameters, QStringLiteral("out.csv"));
        QByteArray text = doc.text();
        text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
        const QString document = path(QStringLiteral("limit.transform"));
        if (!writeFile(document, text))
            return false;
        window.resize(1400, 900);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window) && window.documents()->openDocument(document);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        HelpCommands::setShowsGuidance(false);
        QByteArray numbers("n\n");
        for (int i = 0; i < 20000; ++i)
            numbers += QByteArray::number(i) + '\n';
        QVERIFY(writeFile(path(QStringLiteral("numbers.csv")), numbers));
        QVERIFY(writeFile(path(QStringLiteral("one.csv")), "x\na\n"));
    }

    void init()
    {
        Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
        QFile::remove(autoRecoveryPath());
        QFile::remove(path(QStringLiteral("out.csv")));
    }

    void runEndsWithTheBox_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QString>("input");

        QTest::newRow("a cross join past the largest table") << "Cross" << Parameters() << 2 << "numbers.csv";
        const QString many = QString(100000, QLatin1Char('a'));
        QTest::newRow("a value past the longest text")
            << "Replace_Multi"
            << Parameters{{"Columns", "1"}, {"Replace", storedList({"0", "a", many, "0", "a", many})}} << 1
            << "one.csv";
    }

    void runEndsWithTheBox()
    {
        QFETCH(QString, typeName);
        QFETCH(Parameters, parameters);
        QFETCH(int, inputs);
        QFETCH(QString, input);
        MainWindow window(QStringList{QStringLiteral("-new_window")});
        QVERIFY(openDocument(window, typeName, parameters, inputs, input));
        GraphScene *scene = window.scene();
        TransformNode *kind = onlyTransform(window);
        QVERIFY(kind);
        const int items = scene->nodes().size();
        const int connections = scene->connections().size();
        QVERIFY(!window.session()->isModified());

        BoxCatcher boxes;
        QTest::keyClick(&window, Qt::Key_F5);
        QTRY_VERIFY(!scene->isRunning());
        QTRY_COMPARE(boxes.texts.size(), 1);
        const QString told = QStringLiteral("Maximum memory exceeded: '%1'").arg(kind->displayName());
        QVERIFY2(boxes.texts.first().startsWith(told), qPrintable(boxes.texts.first()));

        // The item that met the limit says so; every table went, nothing was written.
        QCOMPARE(kind->status(), NodeStatus::Error);
        QVERIFY2(kind->warningsText(true, QString()).startsWith(QStringLiteral("Maximum memory exceeded")),
                 qPrintable(kind->warningsText(true, QString())));
        for (Node *node : scene->nodes()) {
            if (node != kind)
                QCOMPARE(node->status(), NodeStatus::NeedsUpdating);
            QCOMPARE(node->rowCount(), 0);
        }
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out.csv"))));
        const QString log = logText(window);
        QCOMPARE(log.count(QStringLiteral("  Maximum memory exceeded")), 1);
        QVERIFY(!log.contains(QStringLiteral("Stopped by user")));
        QCOMPARE(scene->nodes().size(), items);
        QCOMPARE(scene->connections().size(), connections);
        QVERIFY(!window.session()->isModified());

        // The window answers: its menus and runs are back, a click shows the item's panel, Edit >
        // Select All selects every item, and F5 runs again to the same end.
        for (QAction *menu : window.menuBar()->actions())
            QVERIFY2(menu->isEnabled(), qPrintable(menu->text()));
        QTRY_VERIFY(window.actions()->runEverythingAction()->isEnabled());
        clickItemOnCanvas(window, kind);
        QTRY_COMPARE(window.itemPane()->shownNode(), static_cast<Node *>(kind));
        QMenuBar *bar = window.menuBar();
        QAction *edit = nullptr;
        for (QAction *menu : bar->actions()) {
            if (menu->menu() && menu->menu()->actions().contains(window.actions()->selectAllAction()))
                edit = menu;
        }
        QVERIFY(edit);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(edit).center());
        QTRY_VERIFY(edit->menu()->isVisible());
        QTest::mouseClick(edit->menu(), Qt::LeftButton, Qt::NoModifier,
                          edit->menu()->actionGeometry(window.actions()->selectAllAction()).center());
        QTRY_COMPARE(scene->nodes(true).size(), items);
        // The keys go to the window once it is active again, as after a click into it.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F5);
        QTRY_COMPARE(boxes.texts.size(), 2);
        QTRY_VERIFY(!scene->isRunning());
        QCOMPARE(logText(window).count(QStringLiteral("  Maximum memory exceeded")), 2);
        QCOMPARE(kind->status(), NodeStatus::Error);
    }

    // Stop, pressed while the terms double one value over and over, ends the run: the item is as
    // the run found it, and the log says it was stopped.
    void stopEndsAValueGrowing()
    {
        QStringList doubling;
        for (int i = 0; i < 40; ++i)
            doubling << "0" << "a" << "aa";
        MainWindow window(QStringList{QStringLiteral("-new_window")});
        QVERIFY(openDocument(window, QStringLiteral("Replace_Multi"),
                             {{"Columns", "1"}, {"Replace", storedList(doubling)}}, 1, QStringLiteral("one.csv")));
        GraphScene *scene = window.scene();
        TransformNode *kind = onlyTransform(window);
        QVERIFY(kind);
        QAction *stop = window.actions()->runStopAction();
        QWidget *stopButton = window.actions()->mainToolBar()->widgetForAction(stop);
        QVERIFY(stopButton);
        bool pressedWhileRunning = false;
        connect(kind, &Node::processingStart, this, [&] {
            QTimer::singleShot(300, this, [&] {
                pressedWhileRunning = scene->isRunning() && stop->isEnabled();
                QTest::mouseClick(stopButton, Qt::LeftButton);
            });
        });
        BoxCatcher boxes;
        QTest::keyClick(&window, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!scene->isRunning(), 60000);
        QVERIFY(pressedWhileRunning);
        QCOMPARE(kind->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(logText(window).count(QStringLiteral("  Stopped by user")), 1);
        QVERIFY(!logText(window).contains(QStringLiteral("Maximum memory exceeded")));
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out.csv"))));
    }
};

MIROVANE_PROGRAM_TEST_MAIN(TstMainWindowMemory)
#include "tst_mainwindowmemory.moc"
