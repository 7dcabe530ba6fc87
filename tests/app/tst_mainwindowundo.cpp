#include "app/EditCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/ViewCommands.h"
#include "canvas/GraphPane.h"
#include "document/DocumentSession.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "settings/Prompter.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include "document/DocumentTestSupport.h"
#include "graph/FakeNode.h"
#include "testmain.h"

#include <QAction>

namespace {

// One column option bound to its input, so that disconnecting it puts an option at risk.
class ColumnStub : public Transform
{
public:
    ColumnStub()
    {
        addParameter(new Parameter(ParameterKind::Column, QStringLiteral("column"), QStringLiteral("Column"), nullptr));
    }
    int typeId() const override { return 992; }
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    std::unique_ptr<Transform> clone() const override { return cloneAs<ColumnStub>(); }
    QString displayName() const override { return QStringLiteral("Column Stub"); }
    QString typeName() const override { return QStringLiteral("Column_Stub"); }
    QString description() const override { return QString(); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    Dataset execute(const QList<DataNode *> &inputs) override
    {
        return inputs.isEmpty() ? Dataset() : inputs.first()->dataset();
    }
};

// Answers the disconnect question as told and remembers it.
class AnsweringPrompter : public Prompter
{
public:
    bool askRaiseMemoryLimit(QWidget *, double, double, double *) override { return false; }
    bool confirmMultipleFiles(QWidget *, const QString &) override { return false; }
    bool askFileType(QWidget *, const QString &, const QList<FileType> &, FileType *) override { return false; }
    QStringList chooseWorksheets(QWidget *, const QStringList &, const QString &, bool, int) override { return {}; }
    bool confirmDisconnect(QWidget *, const QString &text) override
    {
        questions << text;
        return answer;
    }
    bool answer = false;
    QStringList questions;
};

QStringList commandTexts(MainWindow &window)
{
    QStringList texts;
    for (QAction *action : {window.actions()->undoAction(), window.actions()->redoAction()})
        texts << action->text() + (action->isEnabled() ? "" : " (off)");
    return texts;
}

} // namespace

class TstMainWindowUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void undoAndRedoSwapScenes();
    void deleteIsOneStep();
    void snapToggleSteps();
    void disconnectAsksWhenOptionsAtRisk_data();
    void disconnectAsksWhenOptionsAtRisk();
    void ctrlNumberSelectsInputs();
    void undoWaitsForRuns();
};

void TstMainWindowUndo::init()
{
    Prompter::setCurrent(nullptr);
}

void TstMainWindowUndo::undoAndRedoSwapScenes()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    QCOMPARE(commandTexts(window), (QStringList{"&Undo (off)", "&Redo (off)"}));
    NoteNode *note = addNoteStep(window.scene(), "a", {0, 0});
    QCOMPARE(commandTexts(window), (QStringList{"&Undo add note", "&Redo (off)"}));
    moveNoteStep(note, {100, 0});
    QCOMPARE(commandTexts(window), (QStringList{"&Undo move item(s)", "&Redo (off)"}));
    GraphScene *edited = window.scene();

    window.actions()->undoAction()->trigger();
    QVERIFY(window.scene() != edited);
    QCOMPARE(notePlaces(window.scene()), QStringList{"a@0,0"});
    QCOMPARE(commandTexts(window), (QStringList{"&Undo add note", "&Redo move item(s)"}));
    QCOMPARE(window.graphPane()->scene(), window.scene());

    window.actions()->undoAction()->trigger();
    QCOMPARE(notePlaces(window.scene()), QStringList{});
    QCOMPARE(commandTexts(window), (QStringList{"&Undo (off)", "&Redo add note"}));

    window.actions()->redoAction()->trigger();
    QCOMPARE(notePlaces(window.scene()), QStringList{"a@0,0"});
    window.actions()->redoAction()->trigger();
    QCOMPARE(notePlaces(window.scene()), QStringList{"a@100,0"});
    QCOMPARE(commandTexts(window), (QStringList{"&Undo move item(s)", "&Redo (off)"}));
    // The swapped-in scene is wired to the window like the first one.
    QVERIFY(window.isUndoTimerActive());
    // Selection changes wait for the re-run, which starts with no selection.
    window.scene()->nodes().first()->setSelected(true);
    QVERIFY(!window.actions()->deleteAction()->isEnabled());
    QTRY_VERIFY(!window.isUndoTimerActive());
    QVERIFY(window.scene()->nodes(true).isEmpty());
    window.scene()->nodes().first()->setSelected(true);
    QVERIFY(window.actions()->deleteAction()->isEnabled());
}




void TstMainWindowUndo::deleteIsOneStep()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    NoteNode *a = addNoteStep(window.scene(), "a", {0, 0});
    addNoteStep(window.scene(), "b", {0, 300});
    a->setSelected(true);
    window.actions()->deleteAction()->trigger();
    QCOMPARE(notePlaces(window.scene()), QStringList{"b@0,300"});
    QCOMPARE(window.actions()->undoAction()->text(), QStringLiteral("&Undo delete"));
    window.actions()->undoAction()->trigger();
    QCOMPARE(notePlaces(window.scene()), (QStringList{"a@0,0", "b@0,300"}));
}

void TstMainWindowUndo::snapToggleSteps()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    QVERIFY(window.actions()->snapToGridAction()->isChecked());
    addNoteStep(window.scene(), "a", {10, 10});
    // Switching off moves nothing, so its step is dropped as an edit that changed nothing.
    window.actions()->snapToGridAction()->setChecked(false);
    QVERIFY(!window.scene()->isSnapToGrid());
    QCOMPARE(window.actions()->undoAction()->text(), QStringLiteral("&Undo add note"));
    window.setWindowModified(false);
    window.actions()->snapToGridAction()->setChecked(true);
    QCOMPARE(window.actions()->undoAction()->text(), QStringLiteral("&Undo snap on"));
    QVERIFY(window.isWindowModified());
    const QPointF snapped = window.scene()->nodes().first()->center();
    QVERIFY(std::abs(snapped.x() / GraphScene::GridWidth - qRound(snapped.x() / GraphScene::GridWidth)) < 1e-9);
    QVERIFY(std::abs(snapped.y() / GraphScene::GridHeight - qRound(snapped.y() / GraphScene::GridHeight)) < 1e-9);
    window.actions()->undoAction()->trigger();
    QVERIFY(!window.scene()->isSnapToGrid());
    QVERIFY(!window.actions()->snapToGridAction()->isChecked());
    QCOMPARE(notePlaces(window.scene()), QStringList{"a@10,10"});
}

void TstMainWindowUndo::disconnectAsksWhenOptionsAtRisk_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("connectionsLeft");

    // N feeds transform T, whose one column option names N's columns; N is selected.
    QTest::newRow("downstream, cancelled") << 0 << false << 1 << 1;
    QTest::newRow("downstream, ok") << 0 << true << 1 << 0;
    QTest::newRow("upstream of the input, ok: nothing to remove") << 1 << true << 1 << 1;
}

void TstMainWindowUndo::disconnectAsksWhenOptionsAtRisk()
{
    QFETCH(int, mode);
    QFETCH(bool, answer);
    QFETCH(int, asked);
    QFETCH(int, connectionsLeft);
    AnsweringPrompter prompter;
    prompter.answer = answer;
    Prompter::setCurrent(&prompter);
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    GraphScene *scene = window.scene();
    auto *source = new NoteNode(-1, "n", 0, Qt::yellow);
    scene->addNode(source);
    auto *transform = new TransformNode(new ColumnStub);
    scene->addNode(transform);
    transform->setPos(300, 0);
    scene->addItem(new Connection(source, transform));
    source->setSelected(true);
    const int stepsBefore = window.session()->undoScenes().size();

    window.edit()->disconnectSelection(mode);
    Prompter::setCurrent(nullptr);

    QCOMPARE(prompter.questions.size(), asked);
    QCOMPARE(prompter.questions.first(),
             QStringLiteral("This disconnection may reset 1 column related option(s) downstream. Are you sure you want to "
                            "do that?\n\nNote that you can insert a transform by selecting an exiting connection then "
                            "adding a transform."));
    QCOMPARE(scene->connections().size(), connectionsLeft);
    // A cancelled or empty disconnection leaves no undo step.
    QCOMPARE(window.session()->undoScenes().size(), stepsBefore + (connectionsLeft == 0 ? 1 : 0));
    if (connectionsLeft == 0)
        QCOMPARE(window.actions()->undoAction()->text(), QStringLiteral("&Undo disconnect"));
}

void TstMainWindowUndo::ctrlNumberSelectsInputs()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    GraphScene *scene = window.scene();
    QList<FakeNode *> inputs;
    for (double y : {200.0, 0.0, 100.0}) {
        auto *input = new FakeNode(QStringLiteral("y%1").arg(y));
        scene->addNode(input);
        input->setPos(0, y);
        inputs << input;
    }
    window.view()->onSelectByNumber(0, false);
    QCOMPARE(scene->nodes(true), QList<Node *>{inputs[1]});
    window.view()->onSelectByNumber(2, false);
    QCOMPARE(scene->nodes(true), QList<Node *>{inputs[0]});
    // A fourth input does not exist; outputs there are none: the selection stays.
    window.view()->onSelectByNumber(3, false);
    window.view()->onSelectByNumber(0, true);
    QCOMPARE(scene->nodes(true), QList<Node *>{inputs[0]});
}

void TstMainWindowUndo::undoWaitsForRuns()
{
    MainWindow window;
    QVERIFY(window.isAutoRun());
    auto add = [&window](const QString &name) {
        UndoScope undo(QStringLiteral("add '%1'").arg(name));
        auto *node = new FakeNode(name);
        window.scene()->addNode(node);
        return node;
    };
    FakeNode *a = add("a");
    add("b");
    // A run in progress ignores Undo.
    GraphScene *during = nullptr;
    a->whileWorking = [&window, &during](Node *) {
        window.onEditUndo();
        during = window.scene();
    };
    window.actions()->runEverythingAction()->trigger();
    QCOMPARE(during, window.scene());
    a->whileWorking = nullptr;

    // After Undo the restored items wait for the processing delay before they run.
    window.actions()->undoAction()->trigger();
    QCOMPARE(window.scene()->nodes().size(), 1);
    Node *restored = window.scene()->nodes().first();
    QCOMPARE(restored->status(), NodeStatus::NeedsUpdating);
    QVERIFY(window.isUndoTimerActive());
    window.onProcessUndoRedoChanges();
    QVERIFY(!window.isUndoTimerActive());
    QCOMPARE(restored->status(), NodeStatus::UpToDate);
}

MIROVANE_TEST_MAIN(TstMainWindowUndo)
#include "tst_mainwindowundo.moc"
