#include "app/Application.h"
#include "app/DocumentCommands.h"
#include "app/HelpCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/ItemPane.h"
#include "canvas/NodeStatusWidget.h"
#include "document/AutoRecovery.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "transform/Transform.h"
#include "settings/Settings.h"
#include "settings/UiOptions.h"
#include "widgets/HoverButton.h"

#include "ExampleWindow.h"
#include "e2e/CliRun.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The status bar's item counts as a person reads them: each group shown, its name and count, then
// the first line of the tooltip; "(hidden)" while the widget is not shown.
QString shownCounts(MainWindow &window)
{
    NodeStatusWidget *counts = window.statusBarWidget()->itemStatusWidget();
    if (!counts->isVisible())
        return QStringLiteral("(hidden)");
    static const char *const names[] = {"ok", "need update", "warnings", "errors", "empty"};
    QStringList groups;
    for (int group = 0; group < 5; ++group) {
        if (counts->groupButton(group)->isVisible())
            groups << QStringLiteral("%1 %2").arg(QLatin1String(names[group]), counts->groupLabel(group)->text());
    }
    return groups.join(QStringLiteral(", ")) + QStringLiteral(" | ") + counts->toolTip().section(QLatin1Char('\n'), 0, 0);
}

// A click on a group's icon; the names of the items selected after it, in id order.
QStringList clickGroup(MainWindow &window, int group)
{
    QTest::mouseClick(window.statusBarWidget()->itemStatusWidget()->groupButton(group), Qt::LeftButton);
    QList<Node *> selected = window.scene()->nodes(true);
    std::sort(selected.begin(), selected.end(), [](const Node *a, const Node *b) { return a->id() < b->id(); });
    QStringList names;
    for (const Node *node : selected)
        names << node->caption();
    return names;
}

// The check box of the shown panel with this text.
QCheckBox *panelCheckBox(MainWindow &window, const QString &text)
{
    QWidget *panel = window.itemPane()->panelWidget();
    if (!panel)
        return nullptr;
    for (auto *box : panel->findChildren<QCheckBox *>()) {
        if (box->isVisible() && box->text() == text)
            return box;
    }
    return nullptr;
}

} // namespace

// The status bar counts the items by the status they show, whatever changed it: opening a
// document, an edit, Undo and Redo, a run; a click on an icon selects the items it counts.
class TstItemStatusCounts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // No first-start guidance in front of the window.
        HelpCommands::setShowsGuidance(false);
        QFile::remove(autoRecoveryPath());
    }

    void countsFollowEveryChangeWithAutoRunOff()
    {
        const QDir dir(m_dir.path());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("in.csv")), "name,age\nada,25\nbob,40\ncy,31\n"));
        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("in"), QStringLiteral("in.csv"));
        // Keep rows whose second column is above 30.
        const int filter = doc.transform(QStringLiteral("Filter"),
                                         {{QStringLiteral("Columns"), storedList({"1", "0", "2", "4", "30"})}});
        const int out = doc.output(QStringLiteral("out"), QStringLiteral("out.csv"));
        doc.chain({in, filter, out});
        const QString path = dir.filePath(QStringLiteral("filter.transform"));
        QVERIFY(doc.save(path));

        // The document was saved with Auto Run on; opening it asks, and the answer is to disable it.
        Settings::current()->setProcessingDelay(0.2);
        Settings::current()->setOpenAutoRun(AutoRunOnOpen::PromptToDisableAutoRun);
        MainWindow window(QStringList{QStringLiteral("-new_window")});
        window.resize(1400, 900);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QString asked;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&asked] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            for (auto *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Disable auto run")) {
                    asked = dialog->windowTitle();
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
        });
        answer.start(20);
        QVERIFY(window.documents()->openDocument(path));
        answer.stop();
        QVERIFY(!asked.isNull());
        // The window is active again once the question has gone.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(!window.isAutoRun());
        QTRY_COMPARE(shownCounts(window), QStringLiteral("need update 3 | Item status: 3 need update."));
        QCOMPARE(clickGroup(window, 1), QStringList({"in.csv", "Filter", "out.csv"}));

        QTest::keyClick(window.windowHandle(), Qt::Key_F5);
        QTRY_COMPARE(shownCounts(window), QStringLiteral("ok 3 | Item status: 3 ok."));

        // An edit of the Filter: it and the output below it need a run.
        clickItemOnCanvas(window, onlyTransform(window));
        QCheckBox *caseSensitive = panelCheckBox(window, QStringLiteral("case sensitive"));
        QVERIFY(caseSensitive);
        QTest::mouseClick(caseSensitive, Qt::LeftButton, Qt::NoModifier, QPoint(5, caseSensitive->height() / 2));
        QTRY_COMPARE(shownCounts(window),
                     QStringLiteral("ok 1, need update 2 | Item status: 1 ok, 2 need update."));
        QCOMPARE(clickGroup(window, 0), QStringList({"in.csv"}));
        QCOMPARE(clickGroup(window, 1), QStringList({"Filter", "out.csv"}));

        // Undo gives back the Filter as it was, and its branch runs again once; so does Redo's.
        pressControlKeyInWindow(window, Qt::Key_Z);
        QCOMPARE(window.actions()->undoAction()->text(), QStringLiteral("&Undo"));
        QTRY_COMPARE(shownCounts(window),
                     QStringLiteral("ok 1, need update 2 | Item status: 1 ok, 2 need update."));
        QTest::keyClick(window.windowHandle(), Qt::Key_F5);
        QTRY_COMPARE(shownCounts(window), QStringLiteral("ok 3 | Item status: 3 ok."));
        pressControlKeyInWindow(window, Qt::Key_Y);
        QCOMPARE(window.actions()->redoAction()->text(), QStringLiteral("&Redo"));
        QTRY_COMPARE(shownCounts(window),
                     QStringLiteral("ok 1, need update 2 | Item status: 1 ok, 2 need update."));
        QCOMPARE(clickGroup(window, 1), QStringList({"Filter", "out.csv"}));
        QTest::keyClick(window.windowHandle(), Qt::Key_F5);
        QTRY_COMPARE(shownCounts(window), QStringLiteral("ok 3 | Item status: 3 ok."));

        // A Filter added below the input, from the left pane, then deleted.
        QTRY_VERIFY(!window.isUndoTimerActive());
        for (const Node *node : window.scene()->nodes()) {
            if (node->type() == Node::InputType)
                clickItemOnCanvas(window, node);
        }
        for (TransformButton *button : window.actionPane()->widgets()->transformButtons()) {
            if (button->transform()->typeName() == QLatin1String("Filter"))
                QTest::mouseClick(button->mainButton(), Qt::LeftButton);
        }
        QCOMPARE(window.scene()->transformNodes().size(), 2);
        QTRY_COMPARE(shownCounts(window),
                     QStringLiteral("ok 3, need update 1 | Item status: 3 ok, 1 needs update."));
        QCOMPARE(clickGroup(window, 1), QStringList({"Filter"}));
        QCOMPARE(window.scene()->nodes(true).first()->status(), NodeStatus::NeedsUpdating);
        QTest::keyClick(window.windowHandle(), Qt::Key_Delete);
        QCOMPARE(window.scene()->transformNodes().size(), 1);
        QTRY_COMPARE(shownCounts(window), QStringLiteral("ok 3 | Item status: 3 ok."));
    }
};

MIROVANE_PROGRAM_TEST_MAIN(TstItemStatusCounts)
#include "tst_itemstatuscounts.moc"
