/*
 * Tests the item panel of a transform by building a small graph, opening a TransformItemWidget on
 * its node and acting on the panel's editors, buttons and shortcuts. OneTransform sets up the
 * usual case of one source and one stub transform; tests needing other inputs or a registered
 * transform build a PanelGraph themselves. Effects are read back from option values, node
 * statuses, undo steps and signals, while helper objects record message boxes, dialogs and opened
 * URLs. Settings and the application context are installed once and shared by the tests; init()
 * resets just the auto run flag and the caught URLs.
 */
#include "TableRows.h"
#include "testmain.h"

#include "BoxCatcher.h"
#include "UrlCatcher.h"
#include "PanelTestSupport.h"

#include "data/FileLocations.h"
#include "data/ProcessMemory.h"
#include "graph/RunMode.h"
#include "panels/DataTableView.h"
#include "panels/TransformItemWidget.h"
#include "panels/editors/ParameterWidget.h"
#include "panels/editors/ScalarParameterWidgets.h"
#include "panels/editors/SingleColumnFilteredParameterWidget.h"
#include "settings/Settings.h"
#include "transform/ExploredOptions.h"
#include "transform/TransformSettings.h"
#include "transforms/AllTransforms.h"
#include "widgets/HelpRequest.h"
#include "widgets/ThemedIcons.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

namespace {

// A transform below a three-row source, with the options the declare function gives; the source is
// processed unless told otherwise.
struct OneTransform
{
    // Options are created once the node is in the graph, and the run comes last so that it sees
    // them. With process left true the kind has executed once when the constructor returns, which
    // tests counting executions rely on. A null declare gives a transform without declared
    // options.
    explicit OneTransform(PanelStubKind::Declare declare, bool process = true)
    {
        source = graph.source(QStringLiteral("src"), QPointF(0, 0));
        kind = new PanelStubKind(std::move(declare));
        node = graph.transform(kind, QPointF(0, 200), {source});
        kind->createParameters({source}, false);
        if (process)
            graph.scene.run(RunEverything, true);
    }
    // The graph is the first member, so it exists before the constructor body fills it; the raw
    // pointers below it are handles for the tests and nothing here deletes them.
    PanelGraph graph;
    FakeNode *source = nullptr;
    PanelStubKind *kind = nullptr;
    TransformNode *node = nullptr;
};

QFormLayout *formOf(ItemWidget *panel)
{
    return panel->optionsForm();
}

} // namespace

namespace {

// Given by the dialog answer, then expected in the option, in the reopened dialog's start values
// and as its closeness.
const int fuzzinessChoice = 85;

} // namespace

class TstTransformItemWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void editorAndPlacementForEachKind_data();
    void editorAndPlacementForEachKind();
    void changeTextsAndRowLayout();
    void enabledStatesHideAndRestoreRows();
    void parameterChangeMarksItemAndBelow();
    void editedOptionThatRemembersBecomesTheDefault();
    void processingWaitsForBusyEditor();
    void processingRunsAndClearsStop_data();
    void processingRunsAndClearsStop();
    void columnChooserRefillsAfterRun();
    void tabsCommentAndFilterKind();
    void displayModesAndFullScreen();
    void exploreKeys();
    void temporaryCopyIsPrivate();
    void openWrittenFileMessages();
    void exportSaysWhyItFailed();
    void realKinds_data();
    void realKinds();
    void everyIconResolvesInBothThemes();
    void helpGoesToTheHelpService();
    void exploreDuplicates_data();
    void exploreDuplicates();
    void exploreDuplicatesWritesTheChoice();
    void clipboardAsksForLargeTables_data();
    void clipboardAsksForLargeTables();
    void filterRowsAndFromTheContextMenu();

private:
    // First member, thus destroyed last: the folder with the settings file and the exports is
    // removed after the members below are gone.
    QTemporaryDir m_dir;
    PanelTestContext m_context;
    // Takes the file URLs that the panel opens, so a test can compare them and no outside program
    // starts.
    UrlCatcher m_urls{{QStringLiteral("file")}};
};

void TstTransformItemWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QSignalSpy stores signal arguments as QVariant, which needs the pointer type registered
    // under this name.
    qRegisterMetaType<Node *>("Node*");
    // The settings file lies in the temporary folder, so the user's own settings are neither read
    // nor changed. Values written by one test remain for those that follow.
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("panels.ini"))));
    setProcessMemoryProvider([] { return 0.5; });
    AppContext::setCurrent(&m_context);
}

void TstTransformItemWidget::init()
{
    // Tests that want auto run switch it on themselves; without this reset it would stay on for
    // the next test or data row.
    m_context.autoRun = false;
    m_urls.urls.clear();
}

void TstTransformItemWidget::editorAndPlacementForEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("rowText"); // "" full width, else the label column's text
    // The third value tells where the editor goes. An empty text means it spans both columns, a
    // single blank is the empty-looking label beside a check box, and "Label:" is the option's
    // label with a colon added.
    const QList<std::tuple<ParameterKind, const char *, const char *>> table{
        {ParameterKind::Column, "SingleColumnFilteredParameterWidget", "Label:"},
        {ParameterKind::Columns, "MultipleColumnsParameterWidget", ""},
        {ParameterKind::SortColumns, "SortColumnsParameterWidget", ""},
        {ParameterKind::FilterTerms, "FilterColumnsParameterWidget", ""},
        {ParameterKind::ColumnOrder, "ReorderColumnsParameterWidget", ""},
        {ParameterKind::Bool, "BoolParameterWidget", " "},
        {ParameterKind::Selection, "SelectionParameterWidget", "Label:"},
        {ParameterKind::Text, "TextParameterWidget", "Label:"},
        {ParameterKind::Int, "IntParameterWidget", "Label:"},
        {ParameterKind::Char, "CharParameterWidget", "Label:"},
        {ParameterKind::IfTable, "IfParameterWidget", ""},
        {ParameterKind::ColumnsToKeep, "MultipleColumnsParameterWidget", ""},
        {ParameterKind::Script, "ScriptParameterWidget", ""},
        {ParameterKind::RenameColumns, "RenameColumnsParameterWidget", ""},
        {ParameterKind::RowSplitter, "SplitRowsParameterWidget", ""},
        {ParameterKind::UniqueOptions, "UniqueParameterWidget", ""},
        {ParameterKind::ReplaceTerms, "ReplaceTermsParameterWidget", ""},
        {ParameterKind::Real, "RealParameterWidget", "Label:"},
        {ParameterKind::LongText, "LongTextParameterWidget", "Label:"},
        {ParameterKind::VerifyRules, "VerifyRulesParameterWidget", ""},
        {ParameterKind::Label, "LabelParameterWidget", "Label:"},
        {ParameterKind::Date, "DateParameterWidget", "Label:"},
        {ParameterKind::PivotColumns, "SortColumnsParameterWidget", "Label:"},
        {ParameterKind::Locale, "LocaleParameterWidget", "Label:"},
    };
    for (const auto &row : table)
        QTest::newRow(qPrintable(QString::number(int(std::get<0>(row)))))
            << int(std::get<0>(row)) << QString::fromLatin1(std::get<1>(row)) << QString::fromLatin1(std::get<2>(row));
}

void TstTransformItemWidget::editorAndPlacementForEachKind()
{
    QFETCH(int, kind);
    QFETCH(QString, className);
    QFETCH(QString, rowText);
    // The options are declared inside the constructor, where the inputs are known. inputs.value(0)
    // gives null rather than asserting if the list is empty.
    OneTransform t([kind](PanelStubKind *stub, const QList<DataNode *> &inputs) {
        const ParameterKind k = ParameterKind(kind);
        if (isColumnParameterKind(k))
            stub->add(new Parameter(k, QStringLiteral("key"), QStringLiteral("Label"), inputs.value(0)));
        else
            stub->add(new Parameter(k, QStringLiteral("key"), QStringLiteral("Label")));
    });
    TransformItemWidget panel(nullptr, t.node);
    QCOMPARE(panel.editors().size(), 1);
    QWidget *editor = panel.editors().first();
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), className);
    QCOMPARE(panel.parameterWidget(QStringLiteral("key")), dynamic_cast<ParameterWidget *>(editor));
    QVERIFY(!panel.parameterWidget(QStringLiteral("other")));

    // getWidgetPosition sets row to -1 for a widget outside the form and leaves role untouched, so
    // row is checked before role is read.
    int row = -1;
    QFormLayout::ItemRole role;
    formOf(&panel)->getWidgetPosition(editor, &row, &role);
    QVERIFY(row >= 0);
    if (rowText.isEmpty()) {
        QCOMPARE(role, QFormLayout::SpanningRole);
    } else {
        QCOMPARE(role, QFormLayout::FieldRole);
        auto *label = qobject_cast<QLabel *>(formOf(&panel)->labelForField(editor));
        QVERIFY(label);
        QCOMPARE(label->text(), rowText);
    }
    // A check box shows the option's label itself, which is why its label column is blank.
    if (auto *check = qobject_cast<QCheckBox *>(editor))
        QCOMPARE(check->text(), QStringLiteral("Label"));
}

void TstTransformItemWidget::changeTextsAndRowLayout()
{
    OneTransform t(nullptr);
    TransformItemWidget panel(nullptr, t.node);
    // The four widgets cover the cases of changeText: a row label is trimmed and loses its colon,
    // a blank row label gives way to the check box's own text, an empty label yields no text, and
    // a widget that was not added as a row yields none either.
    auto *arrow = new QComboBox(&panel);
    auto *check = new QCheckBox(QStringLiteral(" Check me "), &panel);
    auto *plain = new QLabel(&panel);
    auto *stranger = new QLabel(&panel);
    panel.addOptionRow(QStringLiteral(" Arrow: "), arrow);
    panel.addOptionRow(QStringLiteral(" "), check);
    panel.addOptionRow(QString(), plain);
    // A row without a widget must leave no trace in the form: three widgets were added, and the
    // full layout below has three rows.
    panel.addOptionRow(QStringLiteral("Nothing:"), nullptr);
    QCOMPARE(panel.changeText(arrow), QStringLiteral("'Arrow' change"));
    QCOMPARE(panel.changeText(check), QStringLiteral("'Check me' change"));
    QCOMPARE(panel.changeText(plain), QString());
    QCOMPARE(panel.changeText(stranger), QString());

    check->setEnabled(false);
    // True leaves out rows whose widget is disabled, so the check box's row goes and two of the
    // three rows remain. The box is hidden rather than deleted, ready to be put back.
    panel.layoutOptions(true);
    QCOMPARE(formOf(&panel)->rowCount(), 2);
    QCOMPARE(formOf(&panel)->itemAt(0, QFormLayout::FieldRole)->widget(), arrow);
    QCOMPARE(formOf(&panel)->itemAt(1, QFormLayout::SpanningRole)->widget(), plain);
    QVERIFY(check->isHidden());

    panel.layoutOptions(false);
    QCOMPARE(formOf(&panel)->rowCount(), 3);
    QCOMPARE(formOf(&panel)->itemAt(1, QFormLayout::FieldRole)->widget(), check);
}

void TstTransformItemWidget::enabledStatesHideAndRestoreRows()
{
    OneTransform t([](PanelStubKind *stub, const QList<DataNode *> &) {
        stub->add(new Parameter(ParameterKind::Bool, QStringLiteral("on"), QStringLiteral("Switch"), false));
        stub->add(new Parameter(ParameterKind::Text, QStringLiteral("text"), QStringLiteral("Text"), QString()));
        stub->add(new Parameter(ParameterKind::Int, QStringLiteral("count"), QStringLiteral("Count"), 3));
    });
    // State 0 disables the option's editor and 1 enables it; hideDisabled then drops the row of a
    // disabled one. Both are set before the panel is built, because the first checks look at its
    // initial layout: three options, one disabled, two rows.
    t.kind->enabledStates = {{QStringLiteral("text"), 0}, {QStringLiteral("count"), 1}};
    t.kind->hideDisabled = true;
    TransformItemWidget panel(nullptr, t.node);
    QWidget *text = dynamic_cast<QWidget *>(panel.parameterWidget(QStringLiteral("text")));
    QVERIFY(!text->isEnabled());
    QVERIFY(panel.parameterWidget(QStringLiteral("count")) &&
            dynamic_cast<QWidget *>(panel.parameterWidget(QStringLiteral("count")))->isEnabled());
    QCOMPARE(formOf(&panel)->rowCount(), 2);

    // The switch turns the text on: its row comes back between the other two.
    t.kind->enabledStates = {{QStringLiteral("text"), 1}};
    auto *check = dynamic_cast<QCheckBox *>(panel.parameterWidget(QStringLiteral("on")));
    // Checking the box makes the panel ask the kind for its states again, so the new map has to be
    // in place by now. It no longer mentions count, whose row stays all the same.
    check->setChecked(true);
    QVERIFY(text->isEnabled());
    QCOMPARE(formOf(&panel)->rowCount(), 3);
    QCOMPARE(formOf(&panel)->itemAt(1, QFormLayout::FieldRole)->widget(), text);
}

void TstTransformItemWidget::parameterChangeMarksItemAndBelow()
{
    OneTransform t([](PanelStubKind *stub, const QList<DataNode *> &) {
        stub->add(new Parameter(ParameterKind::Int, QStringLiteral("count"), QStringLiteral("Count"), 3));
    });
    auto *below = t.graph.transform(new PanelStubKind, QPointF(0, 400), {t.node});
    // The lower transform was added after the constructor's run, so another run is needed to have
    // both up to date before the edit.
    t.graph.scene.run(RunEverything, true);
    QCOMPARE(below->status(), NodeStatus::UpToDate);
    m_context.autoRun = true;

    UndoRecorder undo;
    TransformItemWidget panel(nullptr, t.node);
    QSignalSpy status(&panel, &ItemWidget::nodeStatusChanged);
    QSignalSpy save(&panel, &ItemWidget::changeNeedsSave);
    auto *spin = dynamic_cast<QSpinBox *>(panel.parameterWidget(QStringLiteral("count")));
    // setValue emits valueChanged as typing would, which takes the change from 3 to 5 through the
    // editor into the option. From there it must give one undo step, mark this node and the one
    // below it, and start the auto run delay.
    spin->setValue(5);
    QCOMPARE(undo.steps, QStringList{QStringLiteral("'Count' change")});
    QCOMPARE(t.kind->parameter(QStringLiteral("count"))->value().toInt(), 5);
    QCOMPARE(t.node->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(below->status(), NodeStatus::NeedsUpdating);
    // The option itself started auto run's delay.
    QVERIFY(panel.scheduler()->isActive());
    panel.scheduler()->stop();
    QCOMPARE(status.count(), 1);
    QCOMPARE(save.count(), 1);
}

// An option that remembers its value keeps what the user chose in its editor for the next item of
// the kind; another option leaves no default behind.
void TstTransformItemWidget::editedOptionThatRemembersBecomesTheDefault()
{
    OneTransform t([](PanelStubKind *stub, const QList<DataNode *> &) {
        auto *remembered = new Parameter(ParameterKind::Int, QStringLiteral("kept"), QStringLiteral("Kept"), 3);
        remembered->setRemembersValue(true);
        stub->add(remembered);
        stub->add(new Parameter(ParameterKind::Int, QStringLiteral("once"), QStringLiteral("Once"), 3));
    });
    TransformItemWidget panel(nullptr, t.node);
    // Focus and key presses need a window on screen, so this panel is shown, unlike those of tests
    // that just set values.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    for (const QString &key : {QStringLiteral("kept"), QStringLiteral("once")}) {
        auto *spin = dynamic_cast<QSpinBox *>(panel.parameterWidget(key));
        QVERIFY(spin);
        spin->setFocus(Qt::OtherFocusReason);
        // The Up key raises the focused spin box by one step, 3 to 4, as a user would; setValue()
        // would leave out the key and focus handling.
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(t.kind->parameter(key)->intValue(), 4);
    }
    // Defaults are looked up by the kind's type name together with the option's key. Both options
    // were edited alike, so setRemembersValue alone decides which of them has one.
    QCOMPARE(TransformSettings::optionDefault(t.kind->typeName(), QStringLiteral("kept")).toInt(), 4);
    QVERIFY(!TransformSettings::hasOptionDefault(t.kind->typeName(), QStringLiteral("once")));
}

void TstTransformItemWidget::processingWaitsForBusyEditor()
{
    OneTransform t([](PanelStubKind *stub, const QList<DataNode *> &) {
        stub->add(new Parameter(ParameterKind::Selection, QStringLiteral("pick"), QStringLiteral("Pick"), 0,
                                QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    });
    // The constructor has already run the node; marking it out of date gives the later processing
    // something to do.
    t.node->setStatus(NodeStatus::NeedsUpdating, true);
    m_context.autoRun = true;
    TransformItemWidget panel(nullptr, t.node);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *combo = dynamic_cast<QComboBox *>(panel.parameterWidget(QStringLiteral("pick")));
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QVERIFY(panel.isEditorBusy());

    panel.onProcessChanges();
    // Held back: the delay starts again instead.
    QVERIFY(panel.scheduler()->isActive());
    // Still the one execution from the constructor: the call while the popup was open ran nothing.
    QCOMPARE(t.kind->executions, 1);

    combo->hidePopup();
    QTRY_VERIFY(!combo->view()->isVisible());
    panel.onProcessChanges();
    QVERIFY(!panel.scheduler()->isActive());
    QCOMPARE(t.node->status(), NodeStatus::UpToDate);
}

void TstTransformItemWidget::processingRunsAndClearsStop_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::newRow("auto run: changes") << true;
    QTest::newRow("manual: selected") << false;
}

void TstTransformItemWidget::processingRunsAndClearsStop()
{
    QFETCH(bool, autoRun);
    OneTransform t(nullptr);
    m_context.autoRun = autoRun;
    TransformItemWidget panel(nullptr, t.node);
    t.node->setSelected(true);
    // A delay running when the item is run ends with auto run on; without, the run leaves it alone.
    panel.scheduler()->restart();
    // A stop asked for earlier must not block a run the user starts, so running clears the
    // request.
    t.graph.scene.requestStop();
    panel.onProcessSelected();
    QVERIFY(!t.graph.scene.isStopRequested());
    QCOMPARE(t.node->status(), NodeStatus::UpToDate);
    // One execution came from the constructor and one from this call, so a selected node is run
    // again though it was up to date.
    QCOMPARE(t.kind->executions, 2);
    QCOMPARE(panel.scheduler()->isActive(), !autoRun);
    panel.scheduler()->stop();
    auto *run = panel.findChild<QToolButton *>(QStringLiteral("runButton"));
    // The panel is not shown, so isVisible() would be false in both modes; isVisibleTo() tells
    // whether the button would appear if the panel did.
    QCOMPARE(run->isVisibleTo(&panel), !autoRun);
    QCOMPARE(run->toolTip(), autoRun ? QStringLiteral("Transform data.") : QStringLiteral("Transform this data."));
}

void TstTransformItemWidget::columnChooserRefillsAfterRun()
{
    // Built before its input ran, the chooser has nothing to list; the run fills it without a commit.
    OneTransform t(
        [](PanelStubKind *stub, const QList<DataNode *> &inputs) {
            stub->add(new Parameter(ParameterKind::Column, QStringLiteral("column"), QStringLiteral("Column"),
                                    inputs.value(0)));
        },
        false);
    UndoRecorder undo;
    TransformItemWidget panel(nullptr, t.node);
    auto *chooser = dynamic_cast<SingleColumnFilteredParameterWidget *>(panel.parameterWidget(QStringLiteral("column")));
    QVERIFY(chooser);
    const int listedBefore = chooser->count();
    const QVariant before = t.kind->parameter(QStringLiteral("column"))->value();
    t.node->setSelected(true);
    // Running the selected transform runs its unprocessed source too, which is what gives the
    // chooser its columns. Refilling the list must not count as a choice, so the option keeps its
    // value and no undo step appears.
    panel.onProcessSelected();
    QCOMPARE(t.source->status(), NodeStatus::UpToDate);
    QVERIFY(chooser->count() > listedBefore);
    QVERIFY(chooser->count() >= t.source->dataset().columnCount());
    QCOMPARE(t.kind->parameter(QStringLiteral("column"))->value(), before);
    QVERIFY(undo.steps.isEmpty());
}

void TstTransformItemWidget::tabsCommentAndFilterKind()
{
    // With 5 stored, the panel is expected to start on "Column name". The later choice of entry 2
    // replaces it in the settings, and the next panel starts from there.
    Settings::current()->setFilterDataIndex(5);
    OneTransform t(nullptr);
    UndoRecorder undo;
    {
        TransformItemWidget panel(nullptr, t.node);
        QTabWidget *tabs = panel.tabWidget();
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        // The parentheses around the list keep the macro from taking its commas as argument
        // separators. Steps further down use tab positions from this order: 2 is Warnings and 4 is
        // Comment.
        QCOMPARE(texts, (QStringList{QStringLiteral("Data"), QStringLiteral("Characters"), QStringLiteral("Warnings"),
                                     QStringLiteral("Info"), QStringLiteral("Comment"), QStringLiteral("Details")}));
        auto *kind = panel.findChild<QComboBox *>(QStringLiteral("filterCombo"));
        QCOMPARE(kind->currentText(), QStringLiteral("Column name"));
        kind->setCurrentIndex(2);

        QSignalSpy comment(&panel, &ItemWidget::nodeCommentChanged);
        auto *edit = qobject_cast<QPlainTextEdit *>(tabs->widget(4)->findChild<QPlainTextEdit *>());
        edit->setPlainText(QStringLiteral("  "));
        // Comment edits are taken over after a pause, so each signal is awaited for up to three
        // seconds. Blanks alone are reported as a change but leave the tab without its star; "why"
        // adds it.
        QTRY_COMPARE_WITH_TIMEOUT(comment.count(), 1, 3000);
        QCOMPARE(tabs->tabText(4), QStringLiteral("Comment"));
        edit->setPlainText(QStringLiteral("why"));
        QTRY_COMPARE_WITH_TIMEOUT(comment.count(), 2, 3000);
        QCOMPARE(tabs->tabText(4), QStringLiteral("Comment*"));
        QCOMPARE(t.node->comment(), QStringLiteral("why"));
        QCOMPARE(undo.steps.count(QStringLiteral("comment changed")), 2);

        // Tabs are chosen by their visible text, star included. An unknown name falls back to the
        // Data tab.
        panel.setCurrentTab(QStringLiteral("Comment*"));
        QCOMPARE(panel.currentTabText(), QStringLiteral("Comment*"));
        panel.setCurrentTab(QStringLiteral("No such tab"));
        QCOMPARE(panel.currentTabText(), QStringLiteral("Data"));
        // A processed node without messages says so; the warnings page is plain text.
        QCOMPARE(tabs->widget(2)->findChild<QPlainTextEdit *>()->toPlainText(), QStringLiteral("No messages"));
    }
    QCOMPARE(Settings::current()->filterDataIndex(), 2);
    TransformItemWidget next(nullptr, t.node);
    QCOMPARE(next.findChild<QComboBox *>(QStringLiteral("filterCombo"))->currentIndex(), 2);
}

void TstTransformItemWidget::displayModesAndFullScreen()
{
    OneTransform t(nullptr);
    QWidget home;
    auto *layout = new QVBoxLayout(&home);
    // Owned by home through the parent link, so the test does not delete it; leaving full screen
    // has to restore that parent.
    auto *panel = new TransformItemWidget(&home, t.node);
    layout->addWidget(panel);
    home.show();
    // Shortcuts are delivered to the active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&home));
    QLayout *areaLayout = panel->optionsArea()->layout();
    // A spacer at the end of the options area takes up the spare height when the options are shown
    // alone. The key order F9, F10, F9, F8 checks that it is added, removed, added again and
    // removed again.
    auto endsInSpacer = [areaLayout] {
        return areaLayout->count() > 0 && areaLayout->itemAt(areaLayout->count() - 1)->spacerItem();
    };

    // A shortcut animates its button for 100 ms; a second press meanwhile is not reported.
    QTest::qWait(150);
    QTest::keyClick(&home, Qt::Key_F9);
    QVERIFY(panel->optionsArea()->isVisible());
    QVERIFY(!panel->tabWidget()->isVisible());
    QVERIFY(endsInSpacer());
    QTest::qWait(150);
    QTest::keyClick(&home, Qt::Key_F10);
    QVERIFY(!panel->optionsArea()->isVisible());
    QVERIFY(panel->tabWidget()->isVisible());
    QVERIFY(!endsInSpacer());
    QTest::qWait(150);
    QTest::keyClick(&home, Qt::Key_F9);
    QVERIFY(endsInSpacer());
    QTest::qWait(150);
    QTest::keyClick(&home, Qt::Key_F8);
    QVERIFY(panel->optionsArea()->isVisible() && panel->tabWidget()->isVisible());
    QVERIFY(!endsInSpacer());

    QSignalSpy released(panel, &ItemWidget::fullScreenReleased);
    panel->fullScreenButton()->click();
    QVERIFY(panel->isFullScreenShown());
    QVERIFY(panel->isWindow());
    // Closing is refused in full screen and Escape is the way back: it puts the panel under home
    // again, releases the button and sends the signal once.
    QVERIFY(!panel->close());
    QTest::keyClick(panel, Qt::Key_Escape);
    QVERIFY(!panel->isFullScreenShown());
    QCOMPARE(panel->parentWidget(), &home);
    QVERIFY(!panel->fullScreenButton()->isChecked());
    QCOMPARE(released.count(), 1);
}

void TstTransformItemWidget::exploreKeys()
{
    PanelGraph graph;
    FakeNode *top = graph.source(QStringLiteral("top"), QPointF(0, 0));
    FakeNode *bottom = graph.source(QStringLiteral("bottom"), QPointF(0, 100));
    auto *kind = new PanelStubKind(
        [](PanelStubKind *stub, const QList<DataNode *> &inputs) {
            stub->add(new Parameter(ParameterKind::Column, QStringLiteral("top"), QStringLiteral("Top"), inputs.value(0)));
            stub->add(
                new Parameter(ParameterKind::Column, QStringLiteral("bottom"), QStringLiteral("Bottom"), inputs.value(1)));
            stub->add(new Parameter(ParameterKind::Bool, QStringLiteral("case"), QStringLiteral("Case"), false));
        },
        2);
    kind->keyColumns = true;
    // Just the top input is connected although options for both are declared, which sets up the
    // message about two required inputs.
    TransformNode *node = graph.transform(kind, QPointF(0, 300), {top});
    kind->createParameters({top, bottom}, false);
    graph.scene.run(RunEverything, true);
    RecordingPanelDialogs dialogs;
    PanelDialogs::setCurrent(&dialogs);

    {
        TransformItemWidget panel(nullptr, node);
        BoxCatcher boxes;
        QVERIFY(panel.exploreKeysButton());
        panel.exploreKeysButton()->click();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("2 inputs are required to explore keys.")});
        QCOMPARE(dialogs.keysCalls, 0);
    }

    graph.scene.addConnection(bottom, node);
    graph.scene.run(RunEverything, true);
    UndoRecorder undo;
    TransformItemWidget panel(nullptr, node);
    panel.exploreKeysButton()->click();
    QCOMPARE(dialogs.keysCalls, 1);
    QVERIFY(undo.steps.isEmpty());
    // No key chosen yet: the dialog is told none, not the first column.
    QCOMPARE(dialogs.keysStart.topColumn, -1);
    QCOMPARE(dialogs.keysStart.bottomColumn, -1);

    // The choice counts columns from 0: column 1 is the bottom input's second column.
    dialogs.answerKeys = [](PanelDialogs::KeysChoice *choice) {
        choice->bottomColumn = 1;
        choice->caseSensitive = true;
    };
    // Fields left as they were are not written: topColumn stays -1 and makes no undo step, while
    // the bottom column and the case flag give one each, in that order.
    panel.exploreKeysButton()->click();
    QCOMPARE(undo.steps, (QStringList{QStringLiteral("'Bottom' change"), QStringLiteral("'Case' change")}));
    QVERIFY(kind->parameter(QStringLiteral("case"))->value().toBool());
    // Options count columns from 1 and use 0 for none; the dialog counts from 0 and uses -1. So 1
    // becomes 2 on the way in, and on reopening 2 becomes 1 and 0 becomes -1 again.
    QCOMPARE(kind->parameter(QStringLiteral("bottom"))->columnNumber(), 2);
    QCOMPARE(kind->parameter(QStringLiteral("top"))->columnNumber(), 0);

    dialogs.answerKeys = nullptr;
    panel.exploreKeysButton()->click();
    QCOMPARE(dialogs.keysStart.topColumn, -1);
    QCOMPARE(dialogs.keysStart.bottomColumn, 1);
    PanelDialogs::setCurrent(nullptr);
}

void TstTransformItemWidget::temporaryCopyIsPrivate()
{
    OneTransform t(nullptr);
    TransformItemWidget panel(nullptr, t.node);
    auto *edit = panel.findChild<QToolButton *>(QStringLiteral("editButton"));
    QVERIFY(edit->isEnabled());
    edit->click();
    QCOMPARE(m_urls.urls.size(), 1);
    const QString path = m_urls.urls.first().toLocalFile();
    QCOMPARE(QDir(QFileInfo(path).absolutePath()), QDir(privateTempFolder()));
    // The mask picks out the read and write rights of group and others; none may be set on a file
    // holding a copy of the user's data.
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().size() > 0);
}

void TstTransformItemWidget::openWrittenFileMessages()
{
    const QString missing = m_dir.filePath(QStringLiteral("nothing.csv"));
    BoxCatcher boxes;
    // The messages are compared in call order. An empty name, a missing file and a missing folder
    // each have their own; for the folder the last part of the path is cut off first, so
    // gone/x.csv asks for gone.
    ItemWidget::openWrittenFile(nullptr, QString());
    ItemWidget::openWrittenFile(nullptr, missing);
    ItemWidget::openWrittenFolder(nullptr, m_dir.filePath(QStringLiteral("gone/x.csv")));
    QCOMPARE(boxes.texts, (QStringList{QStringLiteral("File not written."),
                                       QStringLiteral("File '%1' not found.").arg(missing),
                                       QStringLiteral("Folder '%1' not found.").arg(m_dir.filePath(QStringLiteral("gone")))}));
    // The folder exists this time, so it is opened instead of reported. It is also the single URL
    // caught, which shows that the three failed calls opened nothing.
    ItemWidget::openWrittenFolder(nullptr, m_dir.filePath(QStringLiteral("panels.ini")));
    QCOMPARE(m_urls.urls, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
}

void TstTransformItemWidget::exportSaysWhyItFailed()
{
    PanelGraph graph;
    FakeNode *source = graph.source(QStringLiteral("src"), QPointF(0, 0));
    graph.scene.run(RunEverything, true);
    BoxCatcher boxes;
    const QString written = m_dir.filePath(QStringLiteral("export.csv"));
    QVERIFY(ItemWidget::exportTable(nullptr, source, written));
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(QFileInfo(written).size() > 0);

    // A file where the folder should be fails the write whoever runs the test, root too.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = m_dir.filePath(QStringLiteral("blocker/out.csv"));
    // Both modes must return false with exactly one message, whose first line names the path in
    // the platform's separators. A second line with a reason is demanded just in the ordinary
    // mode; for a private file that part is left open.
    for (const bool privateFile : {false, true}) {
        boxes.texts.clear();
        QVERIFY(!ItemWidget::exportTable(nullptr, source, path, privateFile));
        QCOMPARE(boxes.texts.size(), 1);
        const QStringList lines = boxes.texts.first().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Unable to write to '%1'.").arg(QDir::toNativeSeparators(path)));
        if (!privateFile) {
            QCOMPARE(lines.size(), 2);
            QVERIFY(!lines.last().trimmed().isEmpty());
        }
    }
    QVERIFY(!QFileInfo::exists(path));
}

void TstTransformItemWidget::realKinds_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("editorClass");
    QTest::newRow("rename") << "Rename_Cols" << "RenameColumnsParameterWidget";
    QTest::newRow("replace terms") << "Replace_Multi" << "ReplaceTermsParameterWidget";
    QTest::newRow("split rows") << "Split_Rows" << "SplitRowsParameterWidget";
}

void TstTransformItemWidget::realKinds()
{
    QFETCH(QString, typeName);
    QFETCH(QString, editorClass);
    PanelGraph graph;
    FakeNode *source = graph.source(QStringLiteral("src"), QPointF(0, 0));
    std::unique_ptr<Transform> kind = transformRegistry().create(typeName);
    QVERIFY(kind);
    // release() gives up the unique_ptr's ownership as the kind goes to the graph's node; raw
    // stays usable for declaring options and reading them later.
    Transform *raw = kind.release();
    TransformNode *node = graph.transform(raw, QPointF(0, 200), {source});
    raw->createParameters({source}, false);
    graph.scene.run(RunEverything, true);
    TransformItemWidget panel(nullptr, node);
    QStringList classes;
    for (QWidget *editor : panel.editors())
        classes << QString::fromLatin1(editor->metaObject()->className());
    QVERIFY2(classes.contains(editorClass), qPrintable(classes.join(QLatin1Char(','))));
    QCOMPARE(panel.editors().size(), raw->parameters().size());
}

void TstTransformItemWidget::everyIconResolvesInBothThemes()
{
    PanelGraph graph;
    FakeNode *source = graph.source(QStringLiteral("src"), QPointF(0, 0));
    Transform *raw = transformRegistry().create(QStringLiteral("Replace_Multi")).release();
    TransformNode *node = graph.transform(raw, QPointF(0, 200), {source});
    raw->createParameters({source}, false);
    TransformItemWidget panel(nullptr, node);
    QStringList names;
    // The names come from the panel's own buttons, so a new themed button is covered without an
    // edit here. Buttons without a themed icon are skipped.
    for (const QAbstractButton *button : panel.findChildren<QAbstractButton *>()) {
        if (!themedIconName(button).isEmpty())
            names.append(themedIconName(button));
    }
    // Guards the loop below, which would pass without checking a thing if no names were found.
    QVERIFY(names.size() >= 20);
    for (const QString &name : qAsConst(names)) {
        QVERIFY2(QFile::exists(QStringLiteral(":/icons/light/") + name), qPrintable(name));
        QVERIFY2(QFile::exists(QStringLiteral(":/icons/dark/") + name), qPrintable(name));
    }
    for (const char *tab : {"warning-button@1x.png", "info-button@1x.png"}) {
        QVERIFY(QFile::exists(QStringLiteral(":/icons/light/") + QLatin1String(tab)));
        QVERIFY(QFile::exists(QStringLiteral(":/icons/dark/") + QLatin1String(tab)));
    }
}

void TstTransformItemWidget::helpGoesToTheHelpService()
{
    OneTransform t(nullptr);
    QStringList topics;
    // The viewer captures the local list by reference, so it is taken out again before the
    // function ends.
    setHelpTopicViewer([&topics](QWidget *, const QString &topic) { topics.append(topic); });
    TransformItemWidget panel(nullptr, t.node);
    panel.showHelp();
    setHelpTopicViewer(nullptr);
    QCOMPARE(topics, QStringList{t.node->helpTopic()});
}

void TstTransformItemWidget::exploreDuplicates_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("warning");
    QTest::newRow("rows") << 3 << QString();
    QTest::newRow("no rows") << 0 << QStringLiteral("Input dataset has no rows.");
}

void TstTransformItemWidget::exploreDuplicates()
{
    QFETCH(int, rows);
    QFETCH(QString, warning);
    PanelGraph graph;
    FakeNode *source = graph.source(QStringLiteral("src"), QPointF(0, 0), rows);
    Transform *raw = transformRegistry().create(QStringLiteral("Dedupe")).release();
    TransformNode *node = graph.transform(raw, QPointF(0, 200), {source});
    raw->createParameters({source}, false);
    graph.scene.run(RunEverything, true);
    RecordingPanelDialogs dialogs;
    PanelDialogs::setCurrent(&dialogs);
    UndoRecorder undo;
    {
        TransformItemWidget panel(nullptr, node);
        QVERIFY(panel.exploreDuplicatesButton());
        auto *matchType = dynamic_cast<QComboBox *>(panel.parameterWidget(QStringLiteral("Match_Type")));
        QVERIFY(matchType);
        QCOMPARE(matchType->currentIndex(), 0);
        BoxCatcher boxes;
        panel.exploreDuplicatesButton()->click();
        if (warning.isEmpty()) {
            QVERIFY(boxes.texts.isEmpty());
            QCOMPARE(dialogs.duplicatesCalls, 1);
            // With the first match type selected the dialog is told a closeness of 100; the next
            // test sees the fuzziness value used with the second type.
            QCOMPARE(dialogs.lastCloseness, 100);
        } else {
            QCOMPARE(boxes.texts, QStringList{warning});
            QCOMPARE(dialogs.duplicatesCalls, 0);
        }
    }
    PanelDialogs::setCurrent(nullptr);
    // Looking without choosing leaves the options alone, whether the dialog or the warning came
    // up.
    QVERIFY(undo.steps.isEmpty());
}

void TstTransformItemWidget::exploreDuplicatesWritesTheChoice()
{
    PanelGraph graph;
    FakeNode *source = graph.source(QStringLiteral("src"), QPointF(0, 0), 3);
    Transform *raw = transformRegistry().create(QStringLiteral("Dedupe")).release();
    TransformNode *node = graph.transform(raw, QPointF(0, 200), {source});
    raw->createParameters({source}, false);
    graph.scene.run(RunEverything, true);
    const auto *rules = dynamic_cast<const ExploreDuplicatesOptions *>(raw);
    QVERIFY(rules);
    Parameter *columns = raw->parameter(rules->duplicateColumnsParameterName());
    Parameter *matchType = raw->parameter(rules->matchTypeParameterName());
    Parameter *fuzziness = raw->parameter(rules->fuzzinessParameterName());
    Parameter *ignoreSpaces = raw->parameter(rules->ignoreSpacesParameterName());
    // Options count columns from 1, so this is the first column, which the dialog must start from
    // as {0}. The run after it brings the node up to date again, so that NeedsUpdating further
    // down is the work of the dialog's choice.
    columns->setValue(columns->columnNumbersToVariant({1}));
    graph.scene.run(RunEverything, true);
    RecordingPanelDialogs dialogs;
    PanelDialogs::setCurrent(&dialogs);
    UndoRecorder undo;
    TransformItemWidget panel(nullptr, node);
    auto *matchCombo = dynamic_cast<QComboBox *>(panel.parameterWidget(rules->matchTypeParameterName()));
    QVERIFY(matchCombo);

    // The dialog opens on the options as they stand, columns counted from 0.
    dialogs.answerDuplicates = [](PanelDialogs::DuplicatesChoice *choice) {
        choice->keyColumns = {1, 0};
        choice->matchType = 1;
        choice->fuzziness = fuzzinessChoice;
        // Inverting the flag makes it a change whatever its default, which the count of four undo
        // steps depends on.
        choice->ignoreSpaces = !choice->ignoreSpaces;
    };
    const bool spacesBefore = ignoreSpaces->boolValue();
    panel.exploreDuplicatesButton()->click();
    QCOMPARE(dialogs.duplicatesStart.keyColumns, QList<int>{0});
    QCOMPARE(dialogs.duplicatesStart.matchType, 0);

    // The answer {1, 0} is read back as {1, 2}: one is added to each column, and the order is
    // ascending.
    QCOMPARE(columns->columnNumbers(true), (QList<int>{1, 2}));
    QCOMPARE(matchType->stringValue(), matchType->options().toStringList().at(1));
    QCOMPARE(fuzziness->intValue(), fuzzinessChoice);
    QCOMPARE(ignoreSpaces->boolValue(), !spacesBefore);
    // One step for each changed option: columns, match type, fuzziness and spaces. The count stays
    // at four after the second visit, as that one brings no answer.
    QCOMPARE(undo.steps.size(), 4);
    QCOMPARE(matchCombo->currentIndex(), 1);
    QCOMPARE(node->status(), NodeStatus::NeedsUpdating);

    // Opened again, the dialog starts from what was written.
    dialogs.answerDuplicates = nullptr;
    panel.exploreDuplicatesButton()->click();
    QCOMPARE(dialogs.duplicatesStart.keyColumns, (QList<int>{0, 1}));
    QCOMPARE(dialogs.duplicatesStart.matchType, 1);
    QCOMPARE(dialogs.duplicatesStart.fuzziness, fuzzinessChoice);
    QCOMPARE(dialogs.lastCloseness, fuzzinessChoice);
    QCOMPARE(undo.steps.size(), 4);
    PanelDialogs::setCurrent(nullptr);
}

void TstTransformItemWidget::clipboardAsksForLargeTables_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("press");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("copied");
    // 999 x 1000 makes 999,000 cells, copied at once, while 1000 x 1000 makes a million and asks
    // first. Cancel is prepared in the first row too, so a needless question there would also stop
    // the copy.
    QTest::newRow("999 x 1000") << 999 << int(QMessageBox::Cancel) << false << true;
    QTest::newRow("1000 x 1000, OK") << 1000 << int(QMessageBox::Ok) << true << true;
    QTest::newRow("1000 x 1000, Cancel") << 1000 << int(QMessageBox::Cancel) << true << false;
}

void TstTransformItemWidget::clipboardAsksForLargeTables()
{
    QFETCH(int, rows);
    QFETCH(int, press);
    QFETCH(bool, asked);
    QFETCH(bool, copied);
    OneTransform t(nullptr);
    Dataset table;
    table.setColumnCount(1000);
    QStringList row;
    for (int c = 0; c < 1000; ++c)
        row.append(QStringLiteral("v"));
    for (int r = 0; r < rows; ++r)
        table.appendRow(row, true);
    // The table replaces the node's result directly, so no transform has to produce a million
    // cells.
    t.node->dataset() = table;
    TransformItemWidget panel(nullptr, t.node);
    // A known text marks the clipboard: it is still there if the copy was refused and gone if it
    // went ahead.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    BoxCatcher boxes{QMessageBox::StandardButton(press)};
    panel.findChild<QToolButton *>(QStringLiteral("clipboardButton"))->click();
    QCOMPARE(boxes.texts.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(boxes.texts.first(),
                 QStringLiteral("Are you sure you want to copy 1000 rows x 1000 cols into the clipboard?"));
    QCOMPARE(QApplication::clipboard()->text() != QStringLiteral("before"), copied);
}

void TstTransformItemWidget::filterRowsAndFromTheContextMenu()
{
    OneTransform t(nullptr);
    TransformItemWidget panel(nullptr, t.node);
    DataTableView *view = panel.dataTableView();
    auto *toggle = panel.findChild<QToolButton *>(QStringLiteral("filterButton"));
    auto *field = panel.findChild<QLineEdit *>(QStringLiteral("filterEdit"));
    auto *kind = panel.findChild<QComboBox *>(QStringLiteral("filterCombo"));
    toggle->click();
    QVERIFY(!field->isHidden() && !kind->isHidden());
    kind->setCurrentIndex(1);
    QVERIFY(!view->rowsHidden());
    field->setText(QStringLiteral("no cell holds this"));
    // Called directly to apply the text at once instead of waiting for the pause after typing.
    panel.onDataFilterTextChanged();
    QVERIFY(view->rowsHidden());
    QCOMPARE(view->model()->rowCount(), 0);
    // Closing the filter clears it; the table shows everything again after the pause.
    toggle->click();
    QVERIFY(field->isHidden());
    QTRY_VERIFY(!view->rowsHidden());
    QCOMPARE(view->model()->rowCount(), 3);

    // The cell's text becomes the filter, so the closed filter row has to open by itself, and just
    // one of the three rows matches.
    panel.onFilterRowColContains(cellCopy(t.node->dataset(), RowIndex(1), ColumnIndex(0)), true);
    QVERIFY(toggle->isChecked());
    QCOMPARE(kind->currentIndex(), 1);
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("1"));
}

MIROVANE_TEST_MAIN(TstTransformItemWidget)
#include "tst_transformitemwidget.moc"
