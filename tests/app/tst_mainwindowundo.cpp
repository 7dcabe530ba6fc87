#include "app/AddCommands.h"
#include "app/EditCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/ViewCommands.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "charts/ChartNode.h"
#include "document/AutoRecovery.h"
#include "document/DocumentSession.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "io/InputNode.h"
#include "settings/CommandLinePrompter.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "settings/UiOptions.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "widgets/HoverButton.h"
#include "widgets/LineEditWithInsertControlChars.h"

#include "ExampleDocuments.h"
#include "ExampleWindow.h"
#include "e2e/CliRun.h"
#include "document/DocumentTestSupport.h"
#include "graph/FakeNode.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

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

// Answers the file question of From File with the files it was given.
class OpeningPrompter : public CommandLinePrompter
{
public:
    QStringList askOpenFilePaths(QWidget *, const QString &, const QString &, const QString &) override
    {
        return openPaths;
    }
    QStringList openPaths;
};

// Where the item shows on the canvas, in the viewport's coordinates.
QPoint onCanvas(MainWindow &window, const Node *node)
{
    return window.graphPane()->mapFromScene(node->sceneBoundingRect().center());
}

// A left-button drag on the canvas as a person makes it: a press, a few moves with the button held,
// a release. The events go to the window, as the system sends them, so that the view's mouse grab
// and button state are the real ones.
void dragOnCanvas(MainWindow &window, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *viewport = window.graphPane()->viewport();
    // A person lets go inside the canvas.
    const QRect inside = viewport->rect().adjusted(10, 10, -10, -10);
    to = QPoint(qBound(inside.left(), to.x(), inside.right()), qBound(inside.top(), to.y(), inside.bottom()));
    QWindow *handle = window.windowHandle();
    const auto at = [&](QPoint point) { return viewport->mapTo(&window, point); };
    QTest::mousePress(handle, Qt::LeftButton, modifiers, at(from));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(handle, at(from + (to - from) * step / 4));
    QTest::mouseRelease(handle, Qt::LeftButton, modifiers, at(to));
}

void clickOnCanvas(MainWindow &window, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, modifiers,
                      window.graphPane()->viewport()->mapTo(&window, at));
}

// Right-clicks the canvas at the point and picks Note > the entry (accelerator marks left out) from
// the menu that opens there.
void addNoteFromCanvasMenu(MainWindow &window, QPoint at, const QString &entry)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, entry] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction *item : menu->actions()) {
            if (item->menu() && item->text().remove(QLatin1Char('&')) == QLatin1String("Note")) {
                for (QAction *side : item->menu()->actions()) {
                    if (side->text().remove(QLatin1Char('&')) == entry)
                        side->trigger();
                }
            }
        }
        menu->close();
    });
    timer->start(10);
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier,
                      window.graphPane()->viewport()->mapTo(&window, at));
}

// The live item with that id (Undo and Redo put copies in place of the items).
Node *nodeWithId(MainWindow &window, int id)
{
    for (Node *node : window.scene()->nodes()) {
        if (node->id() == id)
            return node;
    }
    return nullptr;
}

// Edit > Undo or Edit > Redo chosen in the window's menu, or Ctrl+Z or Ctrl+Y pressed on the canvas.
void undoOrRedo(MainWindow &window, bool undo, bool byKeys)
{
    if (byKeys) {
        QTest::keyClick(window.graphPane()->viewport(), undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
        return;
    }
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() != QLatin1String("&Edit"))
            continue;
        for (QAction *entry : menu->menu()->actions()) {
            if (entry->text().startsWith(QLatin1String(undo ? "&Undo" : "&Redo"))) {
                entry->trigger();
                return;
            }
        }
    }
    QFAIL("no such entry in the Edit menu");
}

// The ids of the items of the scene that run from now on, in order, as the scene reports them.
std::shared_ptr<QList<int>> recordRuns(GraphScene *scene)
{
    auto ids = std::make_shared<QList<int>>();
    QObject::connect(scene, &GraphScene::nodeProcessed, scene, [ids](Node *node) { ids->append(node->id()); });
    return ids;
}

bool everyItemUpToDate(MainWindow &window)
{
    for (const Node *node : window.scene()->nodes()) {
        if (node->isProcessable() && node->status() != NodeStatus::UpToDate)
            return false;
    }
    return true;
}

bool showWindow(MainWindow &window)
{
    window.resize(1400, 900);
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
}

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

    QTemporaryDir m_dir;
    OpeningPrompter m_opener;

    // File > New, From File with the example sales table, auto run off: the input the person added.
    InputNode *newDocumentWithSales(MainWindow &window);
    // The Sort button of the left pane, clicked with the selected item: the Sort added below it.
    Node *addSortFromLeftPane(MainWindow &window);

private slots:
    void initTestCase();
    void init();
    void undoAndRedoSwapScenes();
    void dragOfAnAddedSortIsOneUndoStep();
    void dragOfSeveralSelectedItemsIsOneStep();
    void notesTravelWithTheDraggedItem_data();
    void notesTravelWithTheDraggedItem();
    void gestureThatMovesNothingMakesNoStep_data();
    void gestureThatMovesNothingMakesNoStep();
    void deleteIsOneStep();
    void snapToggleSteps();
    void disconnectAsksWhenOptionsAtRisk_data();
    void disconnectAsksWhenOptionsAtRisk();
    void ctrlNumberSelectsInputs();
    void undoWaitsForRuns();
    void undoneAndRedoneMoveRunsNothing_data();
    void undoneAndRedoneMoveRunsNothing();
    void undoneOptionChangeRerunsItsBranchOnce();
    void chartOptionChangeIsAStep();

private:
    // Opens the document with Auto Run on and waits for its first run to end.
    bool openAndRun(MainWindow &window, const QString &path);
    // in.csv (name, age) read by two Filters, each writing to a file of its own in Append mode:
    // "older" keeps ages above 30 for older.csv, "adults" ages above 17 for adults.csv.
    QString writeTwoBranchDocument();
};

void TstMainWindowUndo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(copyExamples(m_dir.path()));
}

void TstMainWindowUndo::init()
{
    Prompter::setCurrent(nullptr);
    Settings::current()->setAutoMoveNotes(true);
}

InputNode *TstMainWindowUndo::newDocumentWithSales(MainWindow &window)
{
    window.actions()->newAction()->trigger();
    window.actions()->autoRunAction()->setChecked(false);
    m_opener.openPaths = QStringList{QDir(m_dir.path()).filePath(QStringLiteral("sales.csv"))};
    Prompter::setCurrent(&m_opener);
    QTest::mouseClick(window.actionPane()->widgets()->fromFileButton()->mainButton(), Qt::LeftButton);
    Prompter::setCurrent(nullptr);
    const QList<InputNode *> inputs = InputNode::inScene(window.scene());
    return inputs.size() == 1 ? inputs.first() : nullptr;
}

Node *TstMainWindowUndo::addSortFromLeftPane(MainWindow &window)
{
    const QList<Node *> before = window.scene()->nodes();
    for (TransformButton *button : window.actionPane()->widgets()->transformButtons()) {
        if (button->transform()->typeName() == QLatin1String("Sort")) {
            QTest::mouseClick(button->mainButton(), Qt::LeftButton);
            break;
        }
    }
    for (Node *node : window.scene()->nodes()) {
        if (!before.contains(node))
            return node;
    }
    return nullptr;
}

void TstMainWindowUndo::undoAndRedoSwapScenes()
{
    MainWindow window;
    QVERIFY(showWindow(window));
    window.actions()->autoRunAction()->setChecked(false);
    QCOMPARE(commandTexts(window), (QStringList{"&Undo (off)", "&Redo (off)"}));
    addNoteFromCanvasMenu(window, window.graphPane()->viewport()->rect().center(), QStringLiteral("Auto"));
    QCOMPARE(commandTexts(window), (QStringList{"&Undo add note", "&Redo (off)"}));
    const QString added = notePlaces(window.scene()).value(0);
    Node *note = window.scene()->nodes().value(0);
    QVERIFY(note);
    dragOnCanvas(window, onCanvas(window, note), onCanvas(window, note) + QPoint(-150, 0));
    QCOMPARE(commandTexts(window), (QStringList{"&Undo move item(s)", "&Redo (off)"}));
    const QString moved = notePlaces(window.scene()).value(0);
    QVERIFY2(moved != added, qPrintable(moved));
    GraphScene *edited = window.scene();

    window.actions()->undoAction()->trigger();
    QVERIFY(window.scene() != edited);
    QCOMPARE(notePlaces(window.scene()), QStringList{added});
    QCOMPARE(commandTexts(window), (QStringList{"&Undo add note", "&Redo move item(s)"}));
    QCOMPARE(window.graphPane()->scene(), window.scene());

    window.actions()->undoAction()->trigger();
    QCOMPARE(notePlaces(window.scene()), QStringList{});
    QCOMPARE(commandTexts(window), (QStringList{"&Undo (off)", "&Redo add note"}));

    window.actions()->redoAction()->trigger();
    QCOMPARE(notePlaces(window.scene()), QStringList{added});
    window.actions()->redoAction()->trigger();
    QCOMPARE(notePlaces(window.scene()), QStringList{moved});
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




// New, From File, a Sort from the left pane, then the Sort dragged elsewhere: the drag is the step
// that Undo takes back (with Ctrl+Z), not the adding of the Sort; Redo (Ctrl+Y) moves it again. The
// recovery copy, when due, is written before the drag as before any other edit.
void TstMainWindowUndo::dragOfAnAddedSortIsOneUndoStep()
{
    MainWindow window;
    QVERIFY(showWindow(window));
    InputNode *input = newDocumentWithSales(window);
    QVERIFY(input);
    Node *sort = addSortFromLeftPane(window);
    QVERIFY(sort);
    QCOMPARE(commandTexts(window), (QStringList{"&Undo add 'Sort'", "&Redo (off)"}));
    const int id = sort->id();
    const QPointF before = sort->pos();
    // The copy was written by the first edits; it is due again a minute later.
    QVERIFY(QFile::exists(autoRecoveryPath()));
    QFile copy(autoRecoveryPath());
    QVERIFY(copy.open(QIODevice::ReadWrite));
    QVERIFY(copy.setFileTime(QDateTime::currentDateTime().addSecs(-61), QFileDevice::FileModificationTime));
    copy.close();

    dragOnCanvas(window, onCanvas(window, sort), onCanvas(window, sort) + QPoint(0, 150));
    const QPointF after = nodeWithId(window, id)->pos();
    QVERIFY(after != before);
    QCOMPARE(commandTexts(window), (QStringList{"&Undo move item(s)", "&Redo (off)"}));
    QVERIFY(secondsSinceAutoRecoverySave() < 60);

    QTest::keyClick(window.graphPane()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.scene()->nodes().size(), 2);
    QVERIFY(nodeWithId(window, id));
    QCOMPARE(nodeWithId(window, id)->pos(), before);
    QCOMPARE(commandTexts(window), (QStringList{"&Undo add 'Sort'", "&Redo move item(s)"}));

    QTest::keyClick(window.graphPane()->viewport(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(nodeWithId(window, id)->pos(), after);
    QCOMPARE(commandTexts(window), (QStringList{"&Undo move item(s)", "&Redo (off)"}));
}

// Two selected items dragged by one of them move together, and one Undo puts both back.
void TstMainWindowUndo::dragOfSeveralSelectedItemsIsOneStep()
{
    MainWindow window;
    QVERIFY(showWindow(window));
    InputNode *input = newDocumentWithSales(window);
    QVERIFY(input);
    Node *sort = addSortFromLeftPane(window);
    QVERIFY(sort);
    const int inputId = input->id();
    const int sortId = sort->id();
    const QPointF inputBefore = input->pos();
    const QPointF sortBefore = sort->pos();
    clickOnCanvas(window, onCanvas(window, input));
    clickOnCanvas(window, onCanvas(window, sort), Qt::ControlModifier);
    QCOMPARE(window.scene()->nodes(true).size(), 2);

    dragOnCanvas(window, onCanvas(window, sort), onCanvas(window, sort) + QPoint(0, 150));
    const QPointF shift = nodeWithId(window, sortId)->pos() - sortBefore;
    QVERIFY(shift.y() > 0);
    QCOMPARE(nodeWithId(window, inputId)->pos() - inputBefore, shift);
    QCOMPARE(commandTexts(window), (QStringList{"&Undo move item(s)", "&Redo (off)"}));

    window.actions()->undoAction()->trigger();
    QCOMPARE(nodeWithId(window, inputId)->pos(), inputBefore);
    QCOMPARE(nodeWithId(window, sortId)->pos(), sortBefore);
    QCOMPARE(commandTexts(window), (QStringList{"&Undo add 'Sort'", "&Redo move item(s)"}));
}

void TstMainWindowUndo::notesTravelWithTheDraggedItem_data()
{
    QTest::addColumn<bool>("autoMoveNotes");
    QTest::newRow("notes follow") << true;
    QTest::newRow("notes stay") << false;
}

// A note to the left of an input, pointing at it, goes where the input is dragged, in the same
// step; with notes set not to follow, it stays. Undo puts everything back.
void TstMainWindowUndo::notesTravelWithTheDraggedItem()
{
    QFETCH(bool, autoMoveNotes);
    Settings::current()->setAutoMoveNotes(autoMoveNotes);
    MainWindow window;
    QVERIFY(showWindow(window));
    InputNode *input = newDocumentWithSales(window);
    QVERIFY(input);
    addNoteFromCanvasMenu(window, onCanvas(window, input), QStringLiteral("Left"));
    const QList<Node *> notes = window.scene()->nodesOfType(Node::NoteType);
    QCOMPARE(notes.size(), 1);
    QVERIFY(notes.first()->center().x() < input->center().x());
    const int noteId = notes.first()->id();
    const int inputId = input->id();
    const QPointF noteBefore = notes.first()->pos();
    const QPointF inputBefore = input->pos();

    dragOnCanvas(window, onCanvas(window, input), onCanvas(window, input) + QPoint(150, 100));
    const QPointF shift = nodeWithId(window, inputId)->pos() - inputBefore;
    QVERIFY(!shift.isNull());
    QCOMPARE(nodeWithId(window, noteId)->pos() - noteBefore, autoMoveNotes ? shift : QPointF());
    QCOMPARE(commandTexts(window).first(), QStringLiteral("&Undo move item(s)"));

    window.actions()->undoAction()->trigger();
    QCOMPARE(nodeWithId(window, inputId)->pos(), inputBefore);
    QCOMPARE(nodeWithId(window, noteId)->pos(), noteBefore);
    QCOMPARE(commandTexts(window).first(), QStringLiteral("&Undo add note"));
}

// Pressing and releasing on an item without moving selects it and makes no step.
void TstMainWindowUndo::gestureThatMovesNothingMakesNoStep_data()
{
    QTest::addColumn<QList<QPoint>>("path");
    QTest::addColumn<bool>("runFirst");
    QTest::newRow("click") << QList<QPoint>{{0, 0}} << false;
    QTest::newRow("drag that the grid puts back") << QList<QPoint>{{0, 0}, {4, 3}, {7, 5}} << false;
    QTest::newRow("drag away and back") << QList<QPoint>{{0, 0}, {80, 40}, {160, 0}, {0, 0}} << false;
    // Items that ran are no different: what they made is no setting of the document.
    QTest::newRow("drag that the grid puts back, after a run") << QList<QPoint>{{0, 0}, {4, 3}, {7, 5}} << true;
}

// A press on an item, moves with the button held along the path (offsets from where it began) and a
// release where the path ends, which leaves the item where it was: no step.
void TstMainWindowUndo::gestureThatMovesNothingMakesNoStep()
{
    QFETCH(QList<QPoint>, path);
    QFETCH(bool, runFirst);
    MainWindow window;
    QVERIFY(showWindow(window));
    InputNode *input = newDocumentWithSales(window);
    QVERIFY(input);
    Node *sort = addSortFromLeftPane(window);
    QVERIFY(sort);
    if (runFirst) {
        window.actions()->runEverythingAction()->trigger();
        QCOMPARE(sort->status(), NodeStatus::UpToDate);
    }
    QVERIFY(window.scene()->isSnapToGrid());
    const int steps = window.session()->undoScenes().size();
    const QPointF before = input->pos();
    const QPoint start = window.graphPane()->viewport()->mapTo(&window, onCanvas(window, input));
    QWindow *handle = window.windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
    for (const QPoint &offset : path)
        QTest::mouseMove(handle, start + offset);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, start + path.last());
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{input});
    QCOMPARE(input->pos(), before);
    QCOMPARE(window.session()->undoScenes().size(), steps);
    QCOMPARE(commandTexts(window), (QStringList{"&Undo add 'Sort'", "&Redo (off)"}));
    QVERIFY(!UndoScope::isOpen());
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
    QTRY_VERIFY(!window.isUndoTimerActive());
    QCOMPARE(restored->status(), NodeStatus::UpToDate);
}

bool TstMainWindowUndo::openAndRun(MainWindow &window, const QString &path)
{
    Settings::current()->setProcessingDelay(0.3);
    Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
    if (!showWindow(window) || !window.documents()->openDocument(path))
        return false;
    return QTest::qWaitFor([&window] { return everyItemUpToDate(window); }) && window.isAutoRun();
}

QString TstMainWindowUndo::writeTwoBranchDocument()
{
    const QDir dir(m_dir.path());
    for (const char *name : {"older.csv", "adults.csv"})
        QFile::remove(dir.filePath(QLatin1String(name)));
    if (!writeFile(dir.filePath(QStringLiteral("in.csv")), "name,age\nada,25\nbob,40\ncy,31\ndee,12\n"))
        return QString();
    DocumentBuilder doc;
    const int in = doc.input(QStringLiteral("in"), QStringLiteral("in.csv"));
    const int older = doc.transform(QStringLiteral("Filter"),
                                    {{QStringLiteral("Columns"), storedList({"1", "0", "2", "4", "30"})}}, 1);
    const int adults = doc.transform(QStringLiteral("Filter"),
                                     {{QStringLiteral("Columns"), storedList({"1", "0", "2", "4", "17"})}}, 1);
    doc.chain({in, older, doc.output(QStringLiteral("older"), QStringLiteral("older.csv"), 2, 2)});
    doc.chain({in, adults, doc.output(QStringLiteral("adults"), QStringLiteral("adults.csv"), 2, 2)});
    const QString path = dir.filePath(QStringLiteral("branches.transform"));
    return doc.save(path) ? path : QString();
}

void TstMainWindowUndo::undoneAndRedoneMoveRunsNothing_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("Filters appending, Edit menu") << "branches" << "older.csv" << false;
    QTest::newRow("Filters appending, Ctrl+Z and Ctrl+Y") << "branches" << "older.csv" << true;
    QTest::newRow("chart writing its image, Ctrl+Z and Ctrl+Y")
        << "sales_by_region.transform" << "sales_by_region.png" << true;
}

// An item dragged elsewhere, then the drag undone and redone with Auto Run on: the items move and
// nothing runs. The file an output appends to and the image a chart writes stay as the first run
// left them, and the chart still shows its bars.
void TstMainWindowUndo::undoneAndRedoneMoveRunsNothing()
{
    QFETCH(QString, document);
    QFETCH(QString, written);
    QFETCH(bool, byKeys);
    const QString path = document == QLatin1String("branches") ? writeTwoBranchDocument()
                                                              : QDir(m_dir.path()).filePath(document);
    QVERIFY(!path.isEmpty());
    MainWindow window;
    QVERIFY(openAndRun(window, path));
    const QString file = QDir(m_dir.path()).filePath(written);
    const QByteArray bytes = readFile(file);
    QVERIFY(!bytes.isEmpty());
    // The item dragged is the one that writes the file, or the Filter above it.
    Node *dragged = nullptr;
    for (Node *node : window.scene()->nodes()) {
        if (node->type() == Node::ChartType || (node->type() == Node::TransformType && !dragged))
            dragged = node;
    }
    QVERIFY(dragged);
    const int id = dragged->id();
    const QPointF before = dragged->pos();
    dragOnCanvas(window, onCanvas(window, dragged), onCanvas(window, dragged) + QPoint(0, 150));
    const QPointF after = nodeWithId(window, id)->pos();
    QVERIFY(after != before);
    QCOMPARE(commandTexts(window).first(), QStringLiteral("&Undo move item(s)"));

    for (bool undo : {true, false}) {
        undoOrRedo(window, undo, byKeys);
        const auto ran = recordRuns(window.scene());
        QCOMPARE(nodeWithId(window, id)->pos(), undo ? before : after);
        QVERIFY(everyItemUpToDate(window));
        QTRY_VERIFY(!window.isUndoTimerActive());
        QCOMPARE(*ran, QList<int>());
        QVERIFY(everyItemUpToDate(window));
        QCOMPARE(readFile(file), bytes);
        if (auto *chart = qobject_cast<ChartNode *>(nodeWithId(window, id)))
            QVERIFY(chart->seriesCount() > 0);
    }
}

// The first Filter's value typed over, then Ctrl+Z with Auto Run on: that Filter and its output run
// once more and append the rows the value gives back; the input is not read again and the other
// branch writes nothing.
void TstMainWindowUndo::undoneOptionChangeRerunsItsBranchOnce()
{
    const QString path = writeTwoBranchDocument();
    QVERIFY(!path.isEmpty());
    MainWindow window;
    QVERIFY(openAndRun(window, path));
    const QString older = QDir(m_dir.path()).filePath(QStringLiteral("older.csv"));
    const QString adults = QDir(m_dir.path()).filePath(QStringLiteral("adults.csv"));
    QCOMPARE(readFile(older), QByteArray("name,age\nbob,40\ncy,31\n"));
    const QByteArray adultRows = readFile(adults);
    QCOMPARE(adultRows, QByteArray("name,age\nada,25\nbob,40\ncy,31\n"));

    QList<TransformNode *> filters = window.scene()->transformNodes();
    std::sort(filters.begin(), filters.end(), [](const Node *a, const Node *b) { return a->y() < b->y(); });
    QCOMPARE(filters.size(), 2);
    const int filterId = filters.first()->id();
    const int outputId = outputsOf(filters.first()).value(0)->id();
    clickItemOnCanvas(window, filters.first());
    LineEditWithInsertControlChars *field = nullptr;
    for (auto *candidate : window.itemPane()->panelWidget()->findChildren<LineEditWithInsertControlChars *>()) {
        if (candidate->isVisible() && candidate->text() == QLatin1String("30"))
            field = candidate;
    }
    QVERIFY(field);
    QTest::mouseDClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("5"));
    // The edit ends where the canvas is clicked; its run appends the rows above 5.
    QWidget *viewport = window.graphPane()->viewport();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      viewport->mapTo(&window, viewport->rect().bottomRight() - QPoint(20, 20)));
    const QByteArray edited("name,age\nbob,40\ncy,31\nada,25\nbob,40\ncy,31\ndee,12\n");
    QTRY_COMPARE(readFile(older), edited);
    QTRY_VERIFY(everyItemUpToDate(window));

    undoOrRedo(window, true, true);
    const auto ran = recordRuns(window.scene());
    QTRY_VERIFY(!window.isUndoTimerActive());
    QVERIFY(everyItemUpToDate(window));
    QCOMPARE(*ran, (QList<int>{filterId, outputId}));
    QCOMPARE(readFile(older), edited + "bob,40\ncy,31\n");
    QCOMPARE(readFile(adults), adultRows);
}

// The chart's type chosen anew in its panel is a step of its own: Ctrl+Z gives the type back,
// and the chart draws and writes its bars again.
void TstMainWindowUndo::chartOptionChangeIsAStep()
{
    MainWindow window;
    QVERIFY(openAndRun(window, QDir(m_dir.path()).filePath(QStringLiteral("sales_by_region.transform"))));
    const QString image = QDir(m_dir.path()).filePath(QStringLiteral("sales_by_region.png"));
    const QByteArray bars = readFile(image);
    QVERIFY(!bars.isEmpty());
    const QList<Node *> charts = window.scene()->nodesOfType(Node::ChartType);
    QCOMPARE(charts.size(), 1);
    const int id = charts.first()->id();
    const ChartType type = qobject_cast<ChartNode *>(charts.first())->chartType();
    clickItemOnCanvas(window, charts.first());
    auto *combo = window.itemPane()->panelWidget()->findChild<QComboBox *>(QStringLiteral("chartTypeCombo"));
    QVERIFY(combo && combo->isVisible());
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QVERIFY(qobject_cast<ChartNode *>(nodeWithId(window, id))->chartType() != type);
    QCOMPARE(commandTexts(window).first(), QStringLiteral("&Undo 'Chart type' change"));
    QTRY_VERIFY(everyItemUpToDate(window));
    QVERIFY(readFile(image) != bars);

    undoOrRedo(window, true, true);
    auto *chart = qobject_cast<ChartNode *>(nodeWithId(window, id));
    QVERIFY(chart);
    QCOMPARE(chart->chartType(), type);
    QTRY_VERIFY(!window.isUndoTimerActive());
    QVERIFY(everyItemUpToDate(window));
    QVERIFY(chart->seriesCount() > 0);
    QCOMPARE(readFile(image), bars);
}

MIROVANE_TEST_MAIN(TstMainWindowUndo)
#include "tst_mainwindowundo.moc"
