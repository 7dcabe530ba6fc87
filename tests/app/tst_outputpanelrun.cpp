/*
 * Drives an output node's panel inside a real main window and checks the files written, the node's
 * state and whether the panel widget survives. Tests get their node from addOutput, which reads
 * the CSV written by initTestCase, so that has to run first. Selecting the node brings up its
 * panel, which is then clicked, edited or typed into.
 */
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/ItemPane.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "panels/OutputItemWidget.h"
#include "settings/Settings.h"
#include "widgets/BrowseFileWidget.h"
#include "widgets/DelayedEditLineEdit.h"
#include "widgets/HighlightEmptyLineEdit.h"

#include "testmain.h"

#include <QAction>
#include <QPointer>
#include <QToolButton>

// The output panel in the main window: a run it starts ends while the panel is still in the handler
// that started it, so the window must leave that panel in place.
class TstOutputPanelRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Connects the shared input to a new output node, runs everything once and leaves that node as
    // the sole selection, so callers can fetch its panel from the item pane right after the call.
    OutputNode *addOutput(MainWindow &window, const QString &file)
    {
        GraphScene *scene = window.scene();
        scene->addInputFiles({path(QStringLiteral("in.csv"))}, QPointF(0, 0));
        auto *output = new OutputNode(FileType::DelimitedText, file, QString(), QStringLiteral("out"));
        scene->addNode(output);
        output->setPos(0, 300);
        // Taking the first input node is unambiguous only because callers pass a new window, whose
        // scene holds just the input added above.
        scene->addConnection(InputNode::inScene(scene).first(), output);
        scene->run(RunEverything, true);
        scene->clearSelection();
        output->setSelected(true);
        return output;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setCurrent(new Settings(path(QStringLiteral("run.ini"))));
        Settings::current()->setFlag(QStringLiteral("tip_auto_output"));
        QFile in(path(QStringLiteral("in.csv")));
        QVERIFY(in.open(QIODevice::WriteOnly));
        // The file is flushed and closed when the local QFile goes out of scope, before a test
        // reads it.
        in.write("name\nb\na\n");
    }

    void runButtonKeepsThePanel()
    {
        MainWindow window;
        // With auto run off, the button is what has to start the second run.
        window.actions()->autoRunAction()->setChecked(false);
        OutputNode *output = addOutput(window, path(QStringLiteral("first.csv")));
        QPointer<OutputItemWidget> panel = qobject_cast<OutputItemWidget *>(window.itemPane()->panelWidget());
        QVERIFY(panel);
        // Removes any output of the run in addOutput, so the file can exist below only if the
        // click wrote it.
        QFile::remove(path(QStringLiteral("first.csv")));
        panel->runButton()->click();
        QVERIFY(QFile::exists(path(QStringLiteral("first.csv"))));
        QCOMPARE(output->status(), NodeStatus::UpToDate);
        QCOMPARE(window.itemPane()->panelWidget(), panel.data());
    }

    void autoRunWritesANewPathAtOnce()
    {
        MainWindow window;
        QVERIFY(window.isAutoRun());
        OutputNode *output = addOutput(window, path(QStringLiteral("auto.csv")));
        QPointer<OutputItemWidget> panel = qobject_cast<OutputItemWidget *>(window.itemPane()->panelWidget());
        QVERIFY(panel);
        QLineEdit *edit = panel->fileWidget()->lineEdit();
        edit->setText(path(QStringLiteral("moved.csv")));
        // setText() clears the line edit's modified flag, so it is set again to make the change
        // look typed before the handler is called directly.
        edit->setModified(true);
        panel->fileWidget()->onPathEdited();
        QVERIFY(QFile::exists(path(QStringLiteral("moved.csv"))));
        QCOMPARE(output->path(), path(QStringLiteral("moved.csv")));
        QCOMPARE(window.itemPane()->panelWidget(), panel.data());
        // Selecting another item still replaces the panel.
        window.scene()->clearSelection();
        InputNode::inScene(window.scene()).first()->setSelected(true);
        // The guarded pointer turns null only when the widget is destroyed, so the old panel must
        // be gone by the time the selection change returns.
        QVERIFY(!panel);
    }

    // An alias typed and not yet delivered when the user selects another item is kept.
    void pendingAliasSurvivesLeavingThePanel()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OutputNode *output = addOutput(window, path(QStringLiteral("alias.csv")));
        auto *panel = qobject_cast<OutputItemWidget *>(window.itemPane()->panelWidget());
        QVERIFY(panel);
        panel->aliasEdit()->setFocus();
        panel->aliasEdit()->selectAll();
        QTest::keyClicks(panel->aliasEdit(), QStringLiteral("result"));
        // The node still has its old alias here, which proves the typed text is pending. Without
        // this check, a delivery during typing would let the last comparison pass too.
        QCOMPARE(output->alias(), QStringLiteral("out"));
        window.scene()->clearSelection();
        InputNode::inScene(window.scene()).first()->setSelected(true);
        // There is no wait before this check, so leaving the panel must itself deliver the pending
        // text.
        QCOMPARE(output->alias(), QStringLiteral("result"));
    }
};

MIROVANE_TEST_MAIN(TstOutputPanelRun)
#include "tst_outputpanelrun.moc"
