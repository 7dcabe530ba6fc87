#include "app/DocumentCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/ViewCommands.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "document/AutoRunScheduler.h"
#include "document/DocumentSession.h"
#include "e2e/CliRun.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "panels/ItemWidget.h"
#include "panels/NoteItemWidget.h"
#include "panels/TransformItemWidget.h"
#include "panels/editors/ScalarParameterWidgets.h"
#include "panels/editors/SortColumnsParameterWidget.h"
#include "settings/FileType.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/SortColumn.h"
#include "transform/Transform.h"
#include "app/StatusBar.h"
#include "widgets/ColumnsListWidget.h"
#include "widgets/DelayedEditPlainTextEdit.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/HoverButton.h"
#include "widgets/MultipleColumnsWidget.h"
#include "widgets/SingleColumnFilteredWidget.h"

#include "BoxCatcher.h"
#include "ExampleWindow.h"
#include "graph/FakeNode.h"
#include "testmain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QToolBar>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QApplication>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>

namespace {

NoteNode *addNote(MainWindow &window, const QString &text, QPointF position)
{
    UndoScope undo(QStringLiteral("add note"));
    auto *note = new NoteNode(-1, text, 0, Qt::yellow);
    window.scene()->addNode(note);
    note->setPos(position);
    return note;
}

FakeNode *addInput(MainWindow &window, QPointF position)
{
    UndoScope undo(QStringLiteral("add input"));
    auto *input = new FakeNode(QStringLiteral("In"));
    window.scene()->addNode(input);
    input->setPos(position);
    return input;
}

void select(MainWindow &window, const QList<Node *> &nodes)
{
    window.scene()->clearSelection();
    for (Node *node : nodes)
        node->setSelected(true);
}

NoteItemWidget *notePanel(MainWindow &window)
{
    return qobject_cast<NoteItemWidget *>(window.itemPane()->panelWidget());
}

// Types into the note's own field, as a user does after the first letter moved the focus there.
void typeIntoNote(MainWindow &window, const QString &text)
{
    NoteItemWidget *panel = notePanel(window);
    QVERIFY(panel);
    panel->noteEdit()->setFocus(Qt::OtherFocusReason);
    panel->noteEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel->noteEdit(), text);
}

TransformNode *transformOfKind(MainWindow &window, const QString &kind)
{
    for (TransformNode *node : window.scene()->transformNodes()) {
        if (node->transform() && node->transform()->displayName() == kind)
            return node;
    }
    return nullptr;
}

// The last option field of the shown transform panel that holds text and takes typing; null for none.
QLineEdit *filledOptionField(MainWindow &window)
{
    auto *panel = qobject_cast<TransformItemWidget *>(window.itemPane()->panelWidget());
    QLineEdit *field = nullptr;
    for (QLineEdit *candidate : panel ? panel->findChildren<QLineEdit *>() : QList<QLineEdit *>()) {
        if (candidate->isVisible() && candidate->isEnabled() && !candidate->isReadOnly() && !candidate->text().isEmpty())
            field = candidate;
    }
    return field;
}

// Shows the window and opens in it a three-row input with a transform of the kind below it (its
// first column chosen where it takes columns), saved in the folder with Auto Run on or off.
bool showDocument(MainWindow &window, const QString &folder, const QString &kind, bool autoRun)
{
    const QDir dir(folder);
    if (!writeFile(dir.filePath(QStringLiteral("in.csv")), "name\nb\na\nc\n"))
        return false;
    DocumentBuilder doc;
    const int in = doc.input(QStringLiteral("in"), dir.filePath(QStringLiteral("in.csv")), 0);
    const int transform = doc.transform(kind, {{QStringLiteral("Columns"), QStringLiteral("1")}}, 1);
    doc.chain({in, transform});
    QByteArray text = doc.text();
    if (!autoRun)
        text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
    const QString path = dir.filePath(QStringLiteral("doc.transform"));
    if (!writeFile(path, text))
        return false;
    window.resize(1400, 900);
    window.show();
    return QTest::qWaitForWindowExposed(&window) && window.documents()->openDocument(path);
}

SortColumnsParameterWidget *sortEditor(MainWindow &window)
{
    QWidget *panel = window.itemPane()->panelWidget();
    return panel ? panel->findChild<SortColumnsParameterWidget *>() : nullptr;
}

// Whether the panel shows a label with the text.
bool showsLabel(QWidget *panel, const QString &text)
{
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == text)
            return true;
    }
    return false;
}

} // namespace

class TstMainWindowPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void oneSelectedItemShowsItsPanel();
    void typedLettersGoIntoTheOneNote_data();
    void typedLettersGoIntoTheOneNote();
    void pendingEditSurvivesLeavingThePanel_data();
    void pendingEditSurvivesLeavingThePanel();
    void panelOfDeletedNodeIsDropped();
    void fullScreenAndHelpReachThePanel();
    void panelOutlivesTheRunItsPendingEditStarts();
    void editsRunNoOtherWorkInTheirMiddle_data();
    void editsRunNoOtherWorkInTheirMiddle();
    void optionEditRunsAfterTheDelay();
    void editorGestureThatChangesNothingIsNoEdit();
    void optionChangeShowsInThePanel();
    void rightPaneOnItsOwnScreenFollowsTheWindow();
    void panelShowsWhatTheRunMade();
    void panelOpenedBeforeTheRunListsTheColumns_data();
    void panelOpenedBeforeTheRunListsTheColumns();
    void altRightFocusesTheFirstOption_data();
    void altRightFocusesTheFirstOption();
};

void TstMainWindowPane::init()
{
    Prompter::setCurrent(nullptr);
    // Long enough that nothing is processed by the timer while a test types.
    Settings::current()->setProcessingDelay(30.0);
}

void TstMainWindowPane::oneSelectedItemShowsItsPanel()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    ItemPane *pane = window.itemPane();
    NoteNode *first = addNote(window, "a", {0, 0});
    NoteNode *second = addNote(window, "b", {200, 0});
    FakeNode *input = addInput(window, {0, 200});
    QVERIFY(!pane->hasPanel());

    select(window, {first});
    QVERIFY(notePanel(window));
    QCOMPARE(pane->shownNode(), first);
    QPointer<QWidget> old = pane->panelWidget();

    select(window, {first, second});
    QVERIFY(!pane->hasPanel());
    // Deleted at once, not later.
    QVERIFY(old.isNull());

    select(window, {second});
    QCOMPARE(pane->shownNode(), second);

    // Inputs have no panel yet: the placeholder stays.
    select(window, {input});
    QVERIFY(!pane->hasPanel());
    QCOMPARE(ItemPane::placeholderText(), QStringLiteral("Select 1 item in the Center pane to view"));

    select(window, {});
    QVERIFY(!pane->hasPanel());
}

void TstMainWindowPane::typedLettersGoIntoTheOneNote_data()
{
    QTest::addColumn<bool>("withInput");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("newSteps");
    QTest::newRow("note alone") << false << "abc" << 1;
    QTest::newRow("note and input") << true << "" << 0;
}

void TstMainWindowPane::typedLettersGoIntoTheOneNote()
{
    QFETCH(bool, withInput);
    QFETCH(QString, expected);
    QFETCH(int, newSteps);
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    NoteNode *note = addNote(window, "", {0, 0});
    QList<Node *> chosen{note};
    if (withInput)
        chosen << addInput(window, {0, 200});
    select(window, chosen);
    const int steps = window.session()->undoScenes().size();

    window.graphPane()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window.graphPane(), Qt::Key_A);
    if (NoteItemWidget *panel = notePanel(window)) {
        // The first letter moved the focus into the note, where the rest is typed.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(panel->noteEdit()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bc"));
    }
    select(window, {});
    QCOMPARE(note->comment(), expected);
    QCOMPARE(window.session()->undoScenes().size(), steps + newSteps);
    if (newSteps > 0)
        QCOMPARE(window.actions()->undoAction()->text(), QStringLiteral("&Undo comment changed"));
}

void TstMainWindowPane::pendingEditSurvivesLeavingThePanel_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("other selection") << "select";
    QTest::newRow("delete") << "delete";
    QTest::newRow("undo") << "undo";
}

void TstMainWindowPane::pendingEditSurvivesLeavingThePanel()
{
    QFETCH(QString, how);
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    NoteNode *note = addNote(window, "a", {0, 0});
    NoteNode *other = addNote(window, "z", {200, 0});
    select(window, {note});
    typeIntoNote(window, QStringLiteral("x"));
    QCOMPARE(note->comment(), QStringLiteral("a"));

    if (how == "select") {
        select(window, {other});
        QCOMPARE(note->comment(), QStringLiteral("ax"));
        QCOMPARE(window.actions()->undoAction()->text(), QStringLiteral("&Undo comment changed"));
    } else if (how == "delete") {
        window.actions()->deleteAction()->trigger();
        QVERIFY(!window.itemPane()->hasPanel());
        QCOMPARE(window.scene()->nodes().size(), 1);
        // The edit is its own step before the delete: undoing the delete brings back the edited note.
        window.actions()->undoAction()->trigger();
        QStringList comments;
        for (Node *node : window.scene()->nodes())
            comments << node->comment();
        comments.sort();
        QCOMPARE(comments, (QStringList{"ax", "z"}));
    } else {
        // The edit lands as a step before the list moves, so Undo takes back exactly the edit.
        window.actions()->undoAction()->trigger();
        QVERIFY(!window.itemPane()->hasPanel());
        QStringList comments;
        for (Node *node : window.scene()->nodes())
            comments << node->comment();
        comments.sort();
        QCOMPARE(comments, (QStringList{"a", "z"}));
        window.actions()->redoAction()->trigger();
        comments.clear();
        for (Node *node : window.scene()->nodes())
            comments << node->comment();
        comments.sort();
        QCOMPARE(comments, (QStringList{"ax", "z"}));
    }
}

void TstMainWindowPane::panelOfDeletedNodeIsDropped()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    NoteNode *note = addNote(window, "a", {0, 0});
    select(window, {note});
    QVERIFY(window.itemPane()->hasPanel());
    QPointer<QWidget> panel = window.itemPane()->panelWidget();
    window.scene()->removeAllItems();
    QVERIFY(!window.itemPane()->hasPanel());
    QVERIFY(panel.isNull());
    // Forwarded calls find no panel and do nothing.
    window.itemPane()->resizeDataColumns();
    window.itemPane()->updateRunButton();
    QCOMPARE(window.itemPane()->selectedCellsSummary(), QString());
}

void TstMainWindowPane::fullScreenAndHelpReachThePanel()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    ItemPane *pane = window.itemPane();
    QVERIFY(!pane->showItemHelp());
    NoteNode *note = addNote(window, "a", {0, 0});
    select(window, {note});
    auto *panel = qobject_cast<ItemWidget *>(pane->panelWidget());
    QVERIFY(panel);
    window.view()->onShowNodeFullscreen();
    QVERIFY(panel->isFullScreenShown());
    pane->leaveItemFullScreen();
    QVERIFY(!panel->isFullScreenShown());
    QCOMPARE(panel->parentWidget(), static_cast<QWidget *>(pane));
}

// With Auto Run, moving the selection off a panel with a typed edit delivers the edit and runs the
// graph at once; the end of that run settles the selection again. The panel whose handler started
// the run is still inside it then: it must outlive the handler, and the selection still wins.
void TstMainWindowPane::panelOutlivesTheRunItsPendingEditStarts()
{
    QTemporaryDir dir;
    QVERIFY(copyExamples(dir.path()));
    Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(window.documents()->openDocument(dir.filePath(QStringLiteral("large_orders.transform"))));
    QVERIFY(window.isAutoRun());
    TransformNode *filter = transformOfKind(window, QStringLiteral("Filter"));
    TransformNode *dedupe = transformOfKind(window, QStringLiteral("Dedupe"));
    QVERIFY(filter && dedupe);
    QCOMPARE(filter->status(), NodeStatus::UpToDate);

    select(window, {filter});
    auto *panel = qobject_cast<TransformItemWidget *>(window.itemPane()->panelWidget());
    QVERIFY(panel);
    window.view()->onShowNodeFullscreen();
    QLineEdit *field = nullptr;
    for (QLineEdit *edit : panel->findChildren<QLineEdit *>()) {
        if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && !edit->text().isEmpty()) {
            field = edit;
            break;
        }
    }
    QVERIFY(field);
    field->setFocus(Qt::OtherFocusReason);
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("0"));
    QTest::keyClick(field, Qt::Key_Escape);
    QPointer<TransformItemWidget> watched(panel);

    select(window, {dedupe});

    // The edit was delivered and run before the panel went.
    QCOMPARE(filter->status(), NodeStatus::UpToDate);
    QCOMPARE(window.itemPane()->shownNode(), static_cast<Node *>(dedupe));
    QVERIFY(qobject_cast<TransformItemWidget *>(window.itemPane()->panelWidget()));
    QVERIFY(window.itemPane()->panelWidget() != watched.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watched.isNull());
}

void TstMainWindowPane::editsRunNoOtherWorkInTheirMiddle_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("itemsAdded");
    QTest::newRow("delete the selection") << "delete" << -1;
    QTest::newRow("add a transform") << "transform" << 1;
    QTest::newRow("add an output") << "output" << 1;
    QTest::newRow("add a chart") << "chart" << 1;
    QTest::newRow("change a transform option") << "option" << 0;
}

// Paints, timers and queued calls wait until an edit has finished: run in its middle, they meet items
// half deleted or half added, and panels that the edit is about to drop. (A run pumps events on
// purpose; Auto Run is off here.)
void TstMainWindowPane::editsRunNoOtherWorkInTheirMiddle()
{
    QFETCH(QString, edit);
    QFETCH(int, itemsAdded);
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showExampleDocument(window, dir.path(), QStringLiteral("large_orders.transform")));
    TransformNode *filter = transformOfKind(window, QStringLiteral("Filter"));
    QVERIFY(filter);
    select(window, {filter});
    QLineEdit *field = nullptr;
    if (edit == "option") {
        QVERIFY(qobject_cast<TransformItemWidget *>(window.itemPane()->panelWidget()));
        field = filledOptionField(window);
        QVERIFY(field);
        field->setFocus(Qt::OtherFocusReason);
        field->end(false);
    }
    const int itemsBefore = window.scene()->nodes().size();

    bool editing = true;
    bool ranInside = false;
    QTimer::singleShot(0, &window, [&] { ranInside = editing; });
    if (edit == "delete") {
        window.actions()->deleteAction()->trigger();
    } else if (edit == "transform") {
        TransformButton *button = window.actionPane()->findChild<TransformButton *>();
        QVERIFY(button);
        window.scene()->addTransform(button->transform());
    } else if (edit == "output") {
        window.scene()->addOutput(dir.filePath(QStringLiteral("out.csv")), FileType::DelimitedText);
    } else if (edit == "chart") {
        window.scene()->addChart();
    } else {
        QTest::keyClicks(field, QStringLiteral("0"));
        field->clearFocus();
    }
    editing = false;

    QCOMPARE(window.scene()->nodes().size(), itemsBefore + itemsAdded);
    if (edit == "option")
        QCOMPARE(filter->status(), NodeStatus::NeedsUpdating);
    QVERIFY(!ranInside);
}

void TstMainWindowPane::optionEditRunsAfterTheDelay()
{
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showExampleDocument(window, dir.path(), QStringLiteral("large_orders.transform")));
    window.actions()->autoRunAction()->setChecked(true);
    TransformNode *filter = transformOfKind(window, QStringLiteral("Filter"));
    TransformNode *sort = transformOfKind(window, QStringLiteral("Sort"));
    QVERIFY(filter && sort);
    QTRY_COMPARE(sort->status(), NodeStatus::UpToDate);
    select(window, {filter});
    QWidget *panel = window.itemPane()->panelWidget();
    QLineEdit *field = filledOptionField(window);
    QVERIFY(field);
    field->setFocus(Qt::OtherFocusReason);
    field->end(false);
    Settings::current()->setProcessingDelay(0.05);

    // The edited option starts the window's delay itself; when it ends the item and those below run,
    // and the panel stays with the item.
    QTest::keyClicks(field, QStringLiteral("0"));
    QCOMPARE(filter->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(sort->status(), NodeStatus::NeedsUpdating);
    QVERIFY(window.autoRunScheduler()->isActive());
    QTRY_COMPARE(sort->status(), NodeStatus::UpToDate);
    QCOMPARE(filter->status(), NodeStatus::UpToDate);
    QCOMPARE(window.itemPane()->shownNode(), filter);
    QCOMPARE(window.itemPane()->panelWidget(), panel);
}

// A choice in an option editor that leaves the option as it was is no edit: no undo step, no run,
// and the document stays unmodified. Pad pads with zeros; choosing "<Other>" offers the zero to
// type over, and the option is still a zero.
void TstMainWindowPane::editorGestureThatChangesNothingIsNoEdit()
{
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showDocument(window, dir.path(), QStringLiteral("Pad"), true));
    TransformNode *pad = transformOfKind(window, QStringLiteral("Pad"));
    QVERIFY(pad);
    QTRY_COMPARE(pad->status(), NodeStatus::UpToDate);
    select(window, {pad});
    auto *editor = window.itemPane()->panelWidget()->findChild<CharParameterWidget *>();
    QVERIFY(editor);
    const Parameter *with = pad->transform()->parameter(QStringLiteral("Pad_With"));
    QCOMPARE(with->charValue(), QChar(QLatin1Char('0')));
    QComboBox *choice = editor->comboBox();
    QCOMPARE(choice->currentIndex(), 0);
    const QString undoStep = window.session()->undoHint();
    QVERIFY(!window.isWindowModified());

    QTest::mouseClick(choice, Qt::LeftButton);
    QTRY_VERIFY(choice->view()->isVisible());
    // The list takes no click until a double-click's time has passed: the keys choose.
    QTest::keyClick(choice->view(), Qt::Key_End);
    QTest::keyClick(choice->view(), Qt::Key_Return);
    QTRY_VERIFY(!choice->view()->isVisible());
    QCOMPARE(choice->currentText(), QStringLiteral("<Other>"));
    QVERIFY(editor->charEdit()->isVisible());
    QCOMPARE(editor->charEdit()->text(), QStringLiteral("0"));

    QCOMPARE(with->charValue(), QChar(QLatin1Char('0')));
    QCOMPARE(window.session()->undoHint(), undoStep);
    QCOMPARE(pad->status(), NodeStatus::UpToDate);
    QVERIFY(!window.autoRunScheduler()->isActive());
    QVERIFY(!window.isWindowModified());
}

// A level added in the sort editor is one undo step, and the panel shows what it changed: the item
// waits for a run, and the document needs saving.
void TstMainWindowPane::optionChangeShowsInThePanel()
{
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showDocument(window, dir.path(), QStringLiteral("Sort"), false));
    TransformNode *sort = transformOfKind(window, QStringLiteral("Sort"));
    QVERIFY(sort);
    window.actions()->runEverythingAction()->trigger();
    QTRY_COMPARE(sort->status(), NodeStatus::UpToDate);
    select(window, {sort});
    QWidget *panel = window.itemPane()->panelWidget();
    SortColumnsParameterWidget *editor = sortEditor(window);
    QVERIFY(editor);
    QVERIFY(!window.isWindowModified());
    QVERIFY(!showsLabel(panel, QStringLiteral("Run to update")));

    QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    const Parameter *levels = sort->transform()->parameter(QStringLiteral("Columns"));
    QCOMPARE(levels->sortColumnsValue().size(), 2);
    QCOMPARE(window.session()->undoHint(), QStringLiteral("'%1' change").arg(levels->label()));
    QCOMPARE(sort->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(window.itemPane()->panelWidget(), panel);
    QVERIFY(showsLabel(panel, QStringLiteral("Run to update")));
    QVERIFY(window.isWindowModified());
}

// Counts how often a widget is raised above the windows around it.
class RaiseCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The right pane on a screen of its own (Two Screen Mode): coming back to the window from elsewhere
// raises it too, and File > Exit closes it with the window.
void TstMainWindowPane::rightPaneOnItsOwnScreenFollowsTheWindow()
{
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    ItemPane *pane = window.itemPane();
    // The mode asks for two screens, which the test's display lacks: the pane is put where the mode
    // puts it, on its own.
    pane->setParent(nullptr);
    pane->setWindowFlags(Qt::Window);
    pane->show();
    {
        const QSignalBlocker blocker(window.actions()->twoScreensAction());
        window.actions()->twoScreensAction()->setChecked(true);
    }
    QVERIFY(QTest::qWaitForWindowExposed(pane));
    RaiseCounter raises;
    pane->installEventFilter(&raises);
    pane->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pane));
    QCOMPARE(raises.count, 0);

    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(raises.count >= 1);

    BoxCatcher saveChanges(QMessageBox::Discard);
    window.actions()->exitAction()->trigger();
    QVERIFY(!window.isVisible());
    QVERIFY(!pane->isVisible());
    // Nothing of the program is left on screen (a balloon goes once it sees its target hidden).
    const auto shownWindows = [] {
        QStringList shown;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                shown << QString::fromLatin1(top->metaObject()->className());
        }
        return shown;
    };
    QTRY_COMPARE(shownWindows(), QStringList());
}

// With Auto Run off, Run Unprocessed on the tool bar runs the input above the selected Dedupe: the
// Dedupe's panel, which had no columns to offer, then lists the input's.
void TstMainWindowPane::panelShowsWhatTheRunMade()
{
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showDocument(window, dir.path(), QStringLiteral("Dedupe"), false));
    TransformNode *dedupe = transformOfKind(window, QStringLiteral("Dedupe"));
    QVERIFY(dedupe);
    clickItemOnCanvas(window, dedupe);
    QCOMPARE(window.itemPane()->shownNode(), dedupe);
    QWidget *panel = window.itemPane()->panelWidget();
    auto *columns = panel->findChild<ColumnsListWidget *>();
    QVERIFY(columns);
    QCOMPARE(columns->count(), 0);

    QTest::mouseClick(window.actions()->mainToolBar()->widgetForAction(window.actions()->runChangesAction()),
                      Qt::LeftButton);
    QCOMPARE(dedupe->status(), NodeStatus::UpToDate);
    QCOMPARE(window.itemPane()->panelWidget(), panel);
    QCOMPARE(columns->count(), 1);
    QVERIFY2(columns->item(0)->text().startsWith(QStringLiteral("name")), qPrintable(columns->item(0)->text()));
    QVERIFY(panel->isEnabled());
}

void TstMainWindowPane::panelOpenedBeforeTheRunListsTheColumns_data()
{
    QTest::addColumn<QString>("panel");
    QTest::newRow("a chart added with To Chart") << "chart";
    QTest::newRow("an output whose file the run refuses") << "output";
}

// With Auto Run off, a panel shown for an item below a Sort that has not run offers no columns;
// Run Unprocessed on the tool bar runs the Sort, and the open panel then lists its two columns,
// keeping what was chosen.
void TstMainWindowPane::panelOpenedBeforeTheRunListsTheColumns()
{
    QFETCH(QString, panel);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("in.csv")), "name,age\nb,2\na,1\nc,3\ne,5\nd,4\n"));
    DocumentBuilder doc;
    const int in = doc.input(QStringLiteral("in"), dir.filePath(QStringLiteral("in.csv")), 0);
    const int sort = doc.transform(QStringLiteral("Sort"), {{QStringLiteral("Columns"), QStringLiteral("1")}}, 1);
    doc.chain({in, sort});
    if (panel == QLatin1String("output")) {
        // A file of an extension the preferences refuse: the output ends in error, writing nothing.
        const int out = doc.output(QStringLiteral("out"), dir.filePath(QStringLiteral("out.exe")), 1, 2);
        doc.setAttribute(out, QStringLiteral("single_or_multi"), QStringLiteral("1"));
        doc.connect(sort, out);
    }
    QByteArray text = doc.text();
    text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
    const QString path = dir.filePath(QStringLiteral("doc.transform"));
    QVERIFY(writeFile(path, text));
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window) && window.documents()->openDocument(path));
    TransformNode *sortNode = transformOfKind(window, QStringLiteral("Sort"));
    QVERIFY(sortNode);
    QCOMPARE(sortNode->status(), NodeStatus::NeedsUpdating);

    std::function<QStringList()> listed;
    if (panel == QLatin1String("chart")) {
        clickItemOnCanvas(window, sortNode);
        QTest::mouseClick(window.actionPane()->widgets()->toChartButton()->mainButton(), Qt::LeftButton);
        QVERIFY(window.itemPane()->shownNode() && window.itemPane()->shownNode()->type() == Node::ChartType);
        auto *x = window.itemPane()->panelWidget()->findChild<SingleColumnFilteredWidget *>();
        auto *y = window.itemPane()->panelWidget()->findChild<MultipleColumnsWidget *>(QStringLiteral("yColumnsField"));
        QVERIFY(x && y);
        listed = [x, y] {
            QStringList items;
            for (int i = 0; i < x->count(); ++i)
                items << QStringLiteral("X: ") + x->itemText(i);
            for (int i = 0; i < y->listWidget()->count(); ++i)
                items << QStringLiteral("Y: ") + y->listWidget()->item(i)->text().section(QLatin1Char(' '), 0, 0);
            return items;
        };
        QCOMPARE(listed(), QStringList());
    } else {
        const QList<Node *> outputs = window.scene()->nodesOfType(Node::OutputType);
        QCOMPARE(outputs.size(), 1);
        clickItemOnCanvas(window, outputs.first());
        auto *files = window.itemPane()->panelWidget()->findChild<QComboBox *>(QStringLiteral("filesColumnCombo"));
        QVERIFY(files && files->isVisible());
        listed = [files] {
            QStringList items;
            for (int i = 0; i < files->count(); ++i)
                items << files->itemText(i).section(QLatin1Char(' '), 0, 0);
            return items;
        };
        QCOMPARE(listed(), QStringList{QStringLiteral("<None")});
    }
    QWidget *shown = window.itemPane()->panelWidget();

    QTest::mouseClick(window.actions()->mainToolBar()->widgetForAction(window.actions()->runChangesAction()),
                      Qt::LeftButton);
    QCOMPARE(sortNode->status(), NodeStatus::UpToDate);
    QCOMPARE(window.itemPane()->panelWidget(), shown);
    if (panel == QLatin1String("chart")) {
        QCOMPARE(listed(), (QStringList{"X: <None selected>", "X: name", "X: age", "Y: name", "Y: age"}));
    } else {
        QCOMPARE(listed(), (QStringList{"<None", "name", "age"}));
        QVERIFY(shown->findChild<QComboBox *>(QStringLiteral("filesColumnCombo"))->isEnabled());
    }
}

void TstMainWindowPane::altRightFocusesTheFirstOption_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a list of columns") << "Dedupe";
    QTest::newRow("a table of sort levels") << "Sort";
    QTest::newRow("a choice, then terms") << "Filter";
}

// Alt+Right, pressed anywhere in the window, takes the keyboard to the first enabled field of the
// shown panel's options.
void TstMainWindowPane::altRightFocusesTheFirstOption()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showDocument(window, dir.path(), kind, false));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    TransformNode *node = transformOfKind(window, kind);
    QVERIFY(node);
    window.actions()->runEverythingAction()->trigger();
    clickItemOnCanvas(window, node);
    auto *panel = qobject_cast<ItemWidget *>(window.itemPane()->panelWidget());
    QVERIFY(panel);
    QWidget *first = nullptr;
    for (int row = 0; row < panel->optionsForm()->rowCount() && !first; ++row) {
        QLayoutItem *item = panel->optionsForm()->itemAt(row, QFormLayout::FieldRole);
        if (!item)
            item = panel->optionsForm()->itemAt(row, QFormLayout::SpanningRole);
        if (item && item->widget() && item->widget()->isEnabled())
            first = item->widget();
    }
    QVERIFY(first);
    QVERIFY(window.graphPane()->viewport()->hasFocus() || window.graphPane()->hasFocus());

    QTest::keyClick(window.graphPane()->viewport(), Qt::Key_Right, Qt::AltModifier);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QVERIFY2(focus == first || first->isAncestorOf(focus), focus->metaObject()->className());
    QVERIFY(focus->isEnabled() && focus->isVisible());

    // Alt+Left takes it back to the canvas, and Alt+Right into the options again.
    QTest::keyClick(focus, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(!first->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(window.statusBarWidget(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), focus);
}

MIROVANE_TEST_MAIN(TstMainWindowPane)
#include "tst_mainwindowpane.moc"
