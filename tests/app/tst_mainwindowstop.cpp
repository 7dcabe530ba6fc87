#include "app/LogPane.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"

#include "testmain.h"

#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTimer>
#include <QToolBar>

namespace {

// rows lines of made-up words, nine letters each, with their numbers: the words are too unlike
// for a fuzzy search to group, so that it compares every row with every group before it.
bool writeWords(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text("word,n\n");
    text.reserve(rows * 18);
    QRandomGenerator generator(7);
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < 9; ++i)
            text += char('a' + generator.bounded(26));
        text += ',' + QByteArray::number(r) + '\n';
    }
    return file.write(text) == text.size();
}

void setOption(Transform *kind, const char *key, const QVariant &value)
{
    Parameter *option = kind->parameter(QLatin1String(key));
    QVERIFY2(option, key);
    option->setValue(value);
}

} // namespace

// The Stop of the main window ends a long transform as a person sees it: the window answers, the
// item being worked on shows "Needs updating" with the table it had, the log says so once and
// the menus come back.
class TstMainWindowStop : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("stop.ini"))));
    }

    void stopEndsFuzzyDedupe()
    {
        const QString path = m_dir.filePath(QStringLiteral("words.csv"));
        QVERIFY(writeWords(path, 300000));
        MainWindow window;
        window.resize(1400, 900);
        window.show();
        window.actions()->autoRunAction()->setChecked(false);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        GraphScene *scene = window.scene();
        scene->addInputFiles({path}, QPointF(200, 150));
        QCOMPARE(scene->nodes(true).size(), 1);
        Node *input = scene->nodes(true).first();
        scene->addTransform(transformRegistry().find(QStringLiteral("Dedupe")));
        QCOMPARE(scene->transformNodes(false).size(), 1);
        TransformNode *dedupe = scene->transformNodes(false).first();
        Transform *kind = dedupe->transform();

        // A first run gives the item its table.
        QTest::keyClick(&window, Qt::Key_F5);
        QTRY_VERIFY(!scene->isRunning());
        QCOMPARE(input->status(), NodeStatus::UpToDate);
        QCOMPARE(dedupe->status(), NodeStatus::UpToDate);
        const Dataset before = dedupe->dataset();
        QCOMPARE(before.rowCount(), 300000);

        setOption(kind, "Columns", ColumnId::listToVariant({input->dataset().columnId(0)}));
        setOption(kind, "Match_Type", QStringLiteral("Fuzzy"));
        setOption(kind, "Fuzziness", 80);
        QCOMPARE(dedupe->status(), NodeStatus::NeedsUpdating);

        // Stop, pressed on the tool bar while the fuzzy search works, as the window takes its
        // events during the run.
        QAction *stop = window.actions()->runStopAction();
        QWidget *stopButton = window.actions()->mainToolBar()->widgetForAction(stop);
        QVERIFY(stopButton);
        bool pressedWhileRunning = false;
        connect(dedupe, &Node::processingStart, this, [&] {
            QTimer::singleShot(300, this, [&] {
                pressedWhileRunning = scene->isRunning() && stop->isEnabled();
                QTest::mouseClick(stopButton, Qt::LeftButton);
            });
        });
        QTest::keyClick(&window, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!scene->isRunning(), 60000);
        QVERIFY(pressedWhileRunning);

        QCOMPARE(input->status(), NodeStatus::UpToDate);
        QCOMPARE(dedupe->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(dedupe->dataset().rowCount(), before.rowCount());
        QVERIFY(dedupe->dataset() == before);
        const QString log = window.logPane()->findChild<QPlainTextEdit *>()->toPlainText();
        QCOMPARE(log.count(QStringLiteral("  Stopped by user")), 1);
        QVERIFY(log.lastIndexOf(QStringLiteral("Ended run at: ")) > log.indexOf(QStringLiteral("  Stopped by user")));
        // The menus and the run commands are back; Stop waits for the next run.
        for (QAction *menu : window.menuBar()->actions())
            QVERIFY2(menu->isEnabled(), qPrintable(menu->text()));
        QTRY_VERIFY(window.actions()->runEverythingAction()->isEnabled());
        QVERIFY(window.actions()->runChangesAction()->isEnabled());
        QVERIFY(!stop->isEnabled());
    }
};

MIROVANE_TEST_MAIN(TstMainWindowStop)
#include "tst_mainwindowstop.moc"
