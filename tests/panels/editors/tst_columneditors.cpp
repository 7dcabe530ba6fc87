/*
 * Drives the column list, sort, filter, reorder, row split, unique and script editors as live
 * widgets and checks what they write back to a Parameter. A typical test builds a TestNode over a
 * small table, makes a Parameter of one kind on it, stores a starting value and then constructs
 * the editor, which loads that value. The test then works the editor's own controls and compares
 * the parameter, the widget state and, where an UndoRecorder is in place, the undo snapshots.
 * Setting the node to NeedsUpdating before the editor loads gives the case of a source that has
 * not been processed. Tests share one flag in Settings, which cleanup() resets between them.
 */
#include "testmain.h"
#include "widgets/UndoRecorder.h"
#include "OptionInScene.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QKeySequence>

#include "graph/UndoScope.h"
#include "panels/editors/FilterColumnsParameterWidget.h"
#include "panels/editors/MultipleColumnsParameterWidget.h"
#include "panels/editors/ReorderColumnsParameterWidget.h"
#include "panels/editors/ScriptParameterWidget.h"
#include "panels/editors/SortColumnsParameterWidget.h"
#include "panels/editors/SplitRowsParameterWidget.h"
#include "panels/editors/UniqueParameterWidget.h"
#include "settings/Settings.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transform/RowSplitter.h"
#include "transform/SortColumn.h"
#include "transform/TestNode.h"
#include "transform/UniqueColumnOption.h"
#include "widgets/ColumnsListWidget.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/NodeColumnComboBox.h"
#include "widgets/ReorderListWidget.h"
#include "widgets/SingleColumnFilteredWidget.h"
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Name, Amount, Amount, 3, City: two columns share a name and one is named like a column number.
Dataset fixture()
{
    // Two ways of counting meet in these tests: ColumnIndex, checkedColumns() and table rows start
    // at 0, while column numbers start at 1. City is therefore index 4 but number 5, and the
    // column named "3" is itself number 4. Changing the order or count of these columns shifts
    // expectations throughout the tests that use this table.
    return makeDataset({QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Amount"),
                        QStringLiteral("3"), QStringLiteral("City")},
                       {{QStringLiteral("Bob"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("x"),
                         QStringLiteral("Oslo")}});
}

FilterTerms termsOf(const Parameter &parameter)
{
    return parameter.filterTermsValue();
}

} // namespace

// The composite option editors that edit lists of columns, filter terms, column orders and scripts.
class TstColumnEditors : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void multipleColumnsCommitsEachClick();
    void multipleColumnsWithoutProcessedSourceKeepsValue();

    void sortAddsFirstColumnAscending();
    void sortDropsMissingColumnsAndPivotHidesOrder();
    void sortWithoutProcessedSourceIsDisabled();
    void buttonTipsNameNativeKeys();

    void filterCopy();
    void filterPaste_data();
    void filterPaste();
    void filterSummary();
    void filterSecondTermOffersMatchTipOnce();
    void filterWithoutProcessedSourceDisablesRewrites();

    void reorderShowsStoredOrderFirst();
    void reorderMovesAndSorts();

    void splitRowsDefault();
    void splitRowsWording_data();
    void splitRowsWording();
    void splitRowsKeepsOperatorOutsideList();
    void splitRowsWithoutProcessedSourceIsDisabled();

    void uniqueShowsKeepFirstForUnnamedColumns();
    void uniqueApplyAllIsOneStep();
    void uniqueSelectedModeAndFilter();

    void scriptVariables_data();
    void scriptVariables();
    void scriptKeystrokeCommitsWithoutTimer();
};

// Qt Test runs this slot after each test function and each data row. The tip flag sits in the
// shared Settings object, so if it stayed set after filterSecondTermOffersMatchTipOnce(), that
// test's check that the flag starts off would depend on what ran before it.
void TstColumnEditors::cleanup()
{
    Settings::current()->setCachedValue(QStringLiteral("tip_filter_all_any"), false);
}

// A user's click on an item is committed at once as one undo step and one scene signal, whereas
// toggleColumns() changes only the check marks.
void TstColumnEditors::multipleColumnsCommitsEachClick()
{
    UndoRecorder undo;
    // Declaration order matters here and in the tests below: the parameter is given the node's
    // address and the editor the parameter's, so destruction in reverse order takes the editor
    // down first.
    TestNode node(fixture());
    Parameter parameter(ParameterKind::Columns, QStringLiteral("Columns"), QStringLiteral("Columns"), &node);
    parameter.setValue(parameter.columnNumbersToVariant({2}));
    // Places the parameter in a scene, because the change is observed through
    // GraphScene::optionChanged and not on the parameter itself.
    OptionInScene owner(parameter);
    MultipleColumnsParameterWidget editor(nullptr, &parameter);
    QSignalSpy changed(owner.scene(), &GraphScene::optionChanged);
    // Stored number 2 appears as index 1, and loading it takes no undo snapshot.
    QCOMPARE(editor.checkedColumns(), QList<int>{1});
    QVERIFY(undo.snapshots.isEmpty());
    editor.resize(300, 400);
    editor.show();
    // The click below is aimed at the item's rectangle in the viewport, so the window has to be on
    // screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    ColumnsListWidget *list = editor.listWidget();
    // Item 4 is City, so number 5 joins the stored number 2.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(4)).center());
    QCOMPARE(parameter.columnNumbers(), (QList<int>{2, 5}));
    QCOMPARE(undo.snapshots, QStringList{QStringLiteral("'Columns' change")});
    QCOMPARE(changed.count(), 1);
    // Toggling turns Name on and City off, which leaves indexes 0 and 1 checked. The parameter
    // still holds 2 and 5 and the snapshot count stays at 1, so a caller of toggleColumns() can't
    // rely on it to commit.
    editor.toggleColumns({0, 4});
    QCOMPARE(editor.checkedColumns(), (QList<int>{0, 1}));
    QCOMPARE(parameter.columnNumbers(), (QList<int>{2, 5}));
    QCOMPARE(undo.snapshots.size(), 1);
}

// With no processed source the list has no items to check. That empty list must not be taken for
// an empty selection and written over the stored columns 1 and 3.
void TstColumnEditors::multipleColumnsWithoutProcessedSourceKeepsValue()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::Columns, QStringLiteral("Columns"), QStringLiteral("Columns"), &node);
    parameter.setValue(parameter.columnNumbersToVariant({1, 3}));
    const QVariant stored = parameter.value();
    // The status changes only after the value is stored, since turning column numbers into a
    // stored value uses the node's columns.
    node.setStatus(DataNode::NeedsUpdating);
    MultipleColumnsParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.listWidget()->count(), 0);
    QVERIFY(!editor.selectAllButton()->isEnabled());
    QCOMPARE(parameter.value(), stored);
    QVERIFY(undo.snapshots.isEmpty());
}

// Walks one sort level through add, change of order and remove all. Each of the three edits must
// add exactly one undo snapshot.
void TstColumnEditors::sortAddsFirstColumnAscending()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::SortColumns, QStringLiteral("Sort"), QStringLiteral("Sort"), &node);
    parameter.setValue(sortColumnsToVariant({}));
    SortColumnsParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.table()->rowCount(), 0);
    QVERIFY(editor.addButton()->isEnabled());
    QVERIFY(!editor.removeAllButton()->isEnabled());
    editor.addButton()->click();
    // A sort key is the column number with the direction as its sign: 1 is Name ascending, and a
    // descending Name would be -1.
    QCOMPARE(editor.table()->sortKeys(), QList<int>{1});
    QCOMPARE(parameter.sortColumnsValue().size(), 1);
    QCOMPARE(parameter.columnNumberOf(parameter.sortColumnsValue().first().column), 1);
    QVERIFY(parameter.sortColumnsValue().first().ascending);
    QCOMPARE(undo.snapshots.size(), 1);
    // Column 1 of the table holds the order combo, where index 0 is ascending and index 1
    // descending.
    auto *order = qobject_cast<QComboBox *>(editor.table()->cellWidget(0, 1));
    order->setCurrentIndex(1);
    QVERIFY(!parameter.sortColumnsValue().first().ascending);
    QCOMPARE(undo.snapshots.size(), 2);
    QVERIFY(editor.removeAllButton()->isEnabled());
    editor.removeAllButton()->click();
    QVERIFY(parameter.sortColumnsValue().isEmpty());
    QCOMPARE(undo.snapshots.size(), 3);
}

// A pivot uses the same editor as a sort but hides the order column. Levels whose column is no
// longer in the input are left out of the table without being removed from the stored value.
void TstColumnEditors::sortDropsMissingColumnsAndPivotHidesOrder()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::PivotColumns, QStringLiteral("Pivot"), QStringLiteral("Pivot"), &node);
    // No column of the fixture has this id, so it plays a column that has since disappeared.
    const ColumnId gone(99, 1);
    parameter.setValue(sortColumnsToVariant({SortColumn(gone, true),
                                             SortColumn(node.dataset().columnId(ColumnIndex(4)), false)}));
    const QVariant stored = parameter.value();
    SortColumnsParameterWidget editor(nullptr, &parameter);
    // Only City is left: index 4 gives number 5, and the false ascending flag makes the key
    // negative.
    QCOMPARE(editor.table()->sortKeys(), QList<int>{-5});
    QVERIFY(editor.table()->isColumnHidden(1));
    // Showing fewer levels than are stored isn't an edit, so opening the editor must leave the
    // missing column's level in the parameter.
    QCOMPARE(parameter.value(), stored);
}

// Without a processed source there are no columns to choose from, so adding, removing and the
// table itself are all off.
void TstColumnEditors::sortWithoutProcessedSourceIsDisabled()
{
    TestNode node(fixture());
    node.setStatus(DataNode::NeedsUpdating);
    Parameter parameter(ParameterKind::SortColumns, QStringLiteral("Sort"), QStringLiteral("Sort"), &node);
    SortColumnsParameterWidget editor(nullptr, &parameter);
    QVERIFY(!editor.addButton()->isEnabled());
    QVERIFY(!editor.table()->isEnabled());
    QVERIFY(!editor.removeAllButton()->isEnabled());
}

// The parameter kind alone decides whether SortColumnsParameterWidget speaks of sort levels or
// pivot levels. The key names in the tips are built with NativeText, as the editor's must be,
// because Qt spells Insert and Delete differently from one platform to another and a fixed string
// would match on only some of them.
void TstColumnEditors::buttonTipsNameNativeKeys()
{
    TestNode node(fixture());
    Parameter sort(ParameterKind::SortColumns, QStringLiteral("Sort"), QStringLiteral("Sort"), &node);
    SortColumnsParameterWidget sortEditor(nullptr, &sort);
    const QString insert = QKeySequence(Qt::Key_Insert).toString(QKeySequence::NativeText);
    const QString remove = QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText);
    QCOMPARE(sortEditor.addButton()->toolTip(), QStringLiteral("Add a sort level. (%1)").arg(insert));
    QCOMPARE(sortEditor.removeButton()->toolTip(), QStringLiteral("Remove selected sort levels. (%1)").arg(remove));
    Parameter pivot(ParameterKind::PivotColumns, QStringLiteral("Pivot"), QStringLiteral("Pivot"), &node);
    SortColumnsParameterWidget pivotEditor(nullptr, &pivot);
    QCOMPARE(pivotEditor.addButton()->toolTip(), QStringLiteral("Add a pivot level. (%1)").arg(insert));
    QCOMPARE(pivotEditor.table()->toolTip(),
             QStringLiteral("Click the '+' to add a pivot level.\nPivots by column in level l, then column in level 2 etc."));
    Parameter terms(ParameterKind::FilterTerms, QStringLiteral("Terms"), QStringLiteral("Terms"), &node);
    FilterColumnsParameterWidget filterEditor(nullptr, &terms);
    QCOMPARE(filterEditor.addButton()->toolTip(), QStringLiteral("Add a filter. (%1)").arg(insert));
}

// Copied terms go to the clipboard as text, one line for each term, holding the column number, the
// operator code and the value. Lines are joined by a carriage return and line feed, with none
// after the last.
void TstColumnEditors::filterCopy()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::FilterTerms, QStringLiteral("Terms"), QStringLiteral("Terms"), &node);
    FilterTerms terms;
    // Index 1 is written as number 2. The default ColumnId, which names no column, is written as
    // 0, and its empty value still keeps the comma before it, giving "0,19,".
    terms.terms = {Condition(node.dataset().columnId(ColumnIndex(1)), 1, QStringLiteral("Bob")),
                   Condition(ColumnId(), 19, QString())};
    parameter.setValue(filterTermsToVariant(terms));
    FilterColumnsParameterWidget editor(nullptr, &parameter);
    QVERIFY(editor.copyButton()->isEnabled());
    editor.copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2,1,Bob\r\n0,19,"));
}

// The expected lists cover the whole filter after the paste, so the first entry of each is the
// term that was there before: column 2, operator 1, value x.
void TstColumnEditors::filterPaste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("operators");
    QTest::addColumn<QStringList>("values");
    // Lines without commas are plain values. They come out with column 2 and operator 1, the same
    // as the existing term, so three lines give four terms in all.
    QTest::newRow("one column") << QStringLiteral("Alice\nBob\nCarol") << QList<int>{2, 2, 2, 2}
                                << QList<int>{1, 1, 1, 1}
                                << QStringList{QStringLiteral("x"), QStringLiteral("Alice"), QStringLiteral("Bob"),
                                               QStringLiteral("Carol")};
    // The quotes keep the comma inside the value and are themselves removed, so the line has three
    // fields and not four.
    QTest::newRow("quoted comma") << QStringLiteral("1,0,\"a,b\"") << QList<int>{2, 1} << QList<int>{1, 0}
                                  << QStringList{QStringLiteral("x"), QStringLiteral("a,b")};
    // Operator codes 25 and -1 both fall back to 0 and the rest of the line is kept. Column 0 is
    // accepted and leaves the term without a column.
    QTest::newRow("unknown codes") << QStringLiteral("3,25,x\r\n0,-1,y") << QList<int>{2, 3, 0}
                                   << QList<int>{1, 0, 0}
                                   << QStringList{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("y")};
}

// Pasted terms are appended to the existing ones, and the whole paste is a single undo step
// however many lines it holds.
void TstColumnEditors::filterPaste()
{
    QFETCH(QString, clipboard);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, operators);
    QFETCH(QStringList, values);
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::FilterTerms, QStringLiteral("Terms"), QStringLiteral("Terms"), &node);
    FilterTerms terms;
    terms.terms = {Condition(node.dataset().columnId(ColumnIndex(1)), 1, QStringLiteral("x"))};
    parameter.setValue(filterTermsToVariant(terms));
    FilterColumnsParameterWidget editor(nullptr, &parameter);
    QApplication::clipboard()->setText(clipboard);
    editor.pasteButton()->click();
    QCOMPARE(undo.snapshots.size(), 1);
    const QList<Condition> got = termsOf(parameter).terms;
    QCOMPARE(got.size(), columns.size());
    for (int i = 0; i < got.size(); ++i) {
        // Columns are compared by number, which gives 0 for a term that names no column.
        QCOMPARE(parameter.columnNumberOf(got.at(i).column), columns.at(i));
        QCOMPARE(got.at(i).op, operators.at(i));
        QCOMPARE(got.at(i).value, values.at(i));
    }
}

// The summary spells the filter out in words, first for a short AND filter and then for an OR
// filter long enough to be cut.
void TstColumnEditors::filterSummary()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::FilterTerms, QStringLiteral("Terms"), QStringLiteral("Terms"), &node);
    FilterTerms terms;
    terms.matchAny = false;
    // Operator 1 reads as an equals sign followed by the quoted value. Operator 19 reads as the
    // empty set sign with no value after it, and a term without a column is shown as <Any>.
    terms.terms = {Condition(node.dataset().columnId(ColumnIndex(0)), 1, QStringLiteral("Bob")),
                   Condition(ColumnId(), 19, QString())};
    parameter.setValue(filterTermsToVariant(terms));
    FilterColumnsParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.summaryLabel()->text(), QStringLiteral("Keep (Name = 'Bob') AND (<Any> %1)").arg(QChar(0x2205)));
    // Plain text is needed because a QLabel that guesses its format could take "<Any>" for a tag
    // and drop it from view.
    QCOMPARE(editor.summaryLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(editor.matchCombo()->currentIndex(), 0);

    terms.matchAny = true;
    terms.terms.clear();
    // Eleven terms on City, with values 0 to 10, exceed what the summary shows.
    for (int i = 0; i < 11; ++i)
        terms.terms.append(Condition(node.dataset().columnId(ColumnIndex(4)), 0, QString::number(i)));
    // A term on a column the input no longer has is left out.
    terms.terms.prepend(Condition(ColumnId(99, 1), 0, QStringLiteral("gone")));
    parameter.setValue(filterTermsToVariant(terms));
    // The value was replaced after the editor was built, so the editor is told to load it again.
    editor.updateFromParameter();
    const QString summary = editor.summaryLabel()->text();
    // Values 0 to 8 are shown. Nine terms have eight separators between them, and one more stands
    // before the ellipsis, which makes nine. The missing column's term doesn't use up one of the
    // nine places.
    QCOMPARE(summary.count(QStringLiteral(" OR ")), 9);
    QVERIFY(summary.startsWith(QStringLiteral("Keep (City c '0') OR ")));
    QVERIFY(summary.endsWith(QStringLiteral("(City c '8') OR ") + QChar(0x2026)));
}

// The choice between all and any has no effect on a single term, so the combo becomes usable, and
// the tip flag is set, only when a second term is added.
void TstColumnEditors::filterSecondTermOffersMatchTipOnce()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::FilterTerms, QStringLiteral("Terms"), QStringLiteral("Terms"), &node);
    FilterColumnsParameterWidget editor(nullptr, &parameter);
    editor.resize(500, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // No terms were stored, yet the editor starts with one row ready to fill in. One click on Add
    // is therefore enough to reach two.
    QCOMPARE(editor.table()->rowCount(), 1);
    QVERIFY(!editor.matchCombo()->isEnabled());
    QVERIFY(!Settings::current()->flag(QStringLiteral("tip_filter_all_any")));
    editor.addButton()->click();
    QVERIFY(editor.matchCombo()->isEnabled());
    QVERIFY(Settings::current()->flag(QStringLiteral("tip_filter_all_any")));
}

// An editor that can't resolve its columns must not rewrite the terms, so each control checked
// here, Paste included, is off.
void TstColumnEditors::filterWithoutProcessedSourceDisablesRewrites()
{
    TestNode node(fixture());
    node.setStatus(DataNode::NeedsUpdating);
    Parameter parameter(ParameterKind::FilterTerms, QStringLiteral("Terms"), QStringLiteral("Terms"), &node);
    FilterColumnsParameterWidget editor(nullptr, &parameter);
    QVERIFY(!editor.keepCombo()->isEnabled());
    QVERIFY(!editor.matchCombo()->isEnabled());
    QVERIFY(!editor.table()->isEnabled());
    QVERIFY(!editor.addButton()->isEnabled());
    QVERIFY(!editor.pasteButton()->isEnabled());
}

// The list shows the stored columns first, in their stored order, and then the remaining input
// columns in source order. Stored ids that the input lacks are skipped.
void TstColumnEditors::reorderShowsStoredOrderFirst()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::ColumnOrder, QStringLiteral("Order"), QStringLiteral("Order"), &node);
    const Dataset &data = node.dataset();
    parameter.setValue(ColumnId::listToVariant({data.columnId(ColumnIndex(4)), ColumnId(99, 1),
                                                data.columnId(ColumnIndex(1))}));
    const QVariant stored = parameter.value();
    ReorderColumnsParameterWidget editor(nullptr, &parameter);
    QStringList shown;
    for (int row = 0; row < editor.listWidget()->count(); ++row)
        shown.append(editor.listWidget()->item(row)->text());
    // The stored order is City, a missing column, then the first Amount. The missing one is
    // skipped, and Name, the second Amount and 3 follow because they were never placed.
    QCOMPARE(shown, (QStringList{QStringLiteral("City"), QStringLiteral("Amount"), QStringLiteral("Name"),
                                 QStringLiteral("Amount"), QStringLiteral("3")}));
    // The parameter keeps its three stored ids, missing one included: filling up the list is for
    // display and isn't committed by loading.
    QCOMPARE(parameter.value(), stored);
    // Nothing has been moved or selected yet, so Reset and Top are both off, even though the order
    // shown already differs from the source's.
    QVERIFY(!editor.resetButton()->isEnabled());
    QVERIFY(!editor.topButton()->isEnabled());
    QVERIFY(undo.snapshots.isEmpty());
}

// Moves a split selection, sorts and resets, with each button press committed as one undo step.
void TstColumnEditors::reorderMovesAndSorts()
{
    UndoRecorder undo;
    // The names mix numbers and words so that the sort can show that 2 comes before 10, which a
    // plain text comparison would reverse.
    TestNode node(makeDataset({QStringLiteral("10"), QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("a")},
                              {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}}));
    Parameter parameter(ParameterKind::ColumnOrder, QStringLiteral("Order"), QStringLiteral("Order"), &node);
    ReorderColumnsParameterWidget editor(nullptr, &parameter);
    // Reads the list afresh on each call, so that it can be compared after every button press.
    auto names = [&editor] {
        QStringList list;
        for (int row = 0; row < editor.listWidget()->count(); ++row)
            list.append(editor.listWidget()->item(row)->text());
        return list;
    };
    editor.listWidget()->item(1)->setSelected(true);
    editor.listWidget()->item(3)->setSelected(true);
    QVERIFY(editor.topButton()->isEnabled());
    // The selected rows are 1 and 3. Row 3 is already the last, so Down is off, while Top still
    // has somewhere to move them.
    QVERIFY(!editor.downButton()->isEnabled());
    editor.topButton()->click();
    // The selected items keep their order among themselves, b before a, and the others close up
    // behind them.
    QCOMPARE(names(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("10"), QStringLiteral("2")}));
    QCOMPARE(undo.snapshots.size(), 1);
    QVERIFY(editor.resetButton()->isEnabled());
    editor.sortAscendingButton()->click();
    // The sort covers the whole list and not just the two items that were selected, and puts
    // numbers ahead of words.
    QCOMPARE(names(), (QStringList{QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("a"), QStringLiteral("b")}));
    // The list is now in ascending order, so sorting it that way again is not offered.
    QVERIFY(!editor.sortAscendingButton()->isEnabled());
    editor.resetButton()->click();
    QCOMPARE(names(), (QStringList{QStringLiteral("10"), QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("a")}));
    QCOMPARE(undo.snapshots.size(), 3);
    // After a reset the parameter holds the full list of ids in source order, not an empty value.
    QCOMPARE(ColumnId::listFromVariant(parameter.value()), node.dataset().columnIds());
}

// Gives column names and the script variable expected for each. A repeated name belongs to its
// first column, and a later one falls back on its column number.
void TstColumnEditors::scriptVariables_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("variables");
    // The second Amount is column 3, and since no column is named 3, $(3) can only mean that
    // number.
    QTest::newRow("repeated name") << QStringList{QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Amount")}
                                   << QStringList{QStringLiteral("$(Name)"), QStringLiteral("$(Amount)"),
                                                  QStringLiteral("$(3)")};
    // Here $(3) is taken by the column of that name, so the second Amount has no variable that
    // would identify it and gets the ambiguous marker instead.
    QTest::newRow("a column named 3") << QStringList{QStringLiteral("Name"), QStringLiteral("Amount"),
                                                     QStringLiteral("Amount"), QStringLiteral("3")}
                                      << QStringList{QStringLiteral("$(Name)"), QStringLiteral("$(Amount)"),
                                                     QStringLiteral("$(<ambiguous column name>)"), QStringLiteral("$(3)")};
    // Spaces around a name aren't part of its variable.
    QTest::newRow("trimmed") << QStringList{QStringLiteral(" x ")} << QStringList{QStringLiteral("$(x)")};
}

// columnVariables() is static and works from names alone, so neither a node nor an editor is
// needed.
void TstColumnEditors::scriptVariables()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, variables);
    QCOMPARE(ScriptParameterWidget::columnVariables(names), variables);
}

// Typing stores the script at once but leaves processing pending. Hiding the editor is what then
// asks for processing, so an edit isn't left waiting when the panel goes away.
void TstColumnEditors::scriptKeystrokeCommitsWithoutTimer()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::Script, QStringLiteral("Script"), QStringLiteral("Script"),
                        QVariant(QStringLiteral("return 1;")));
    // This parameter is built from a plain text value and not from a node, so the node that
    // supplies the column variables is attached separately.
    parameter.setColumnSource(&node, false);
    OptionInScene owner(parameter);
    QWidget window;
    // The window owns the editor. Being declared after the parameter, the window is destroyed
    // first and takes the editor with it.
    auto *editor = new ScriptParameterWidget(&window, &parameter);
    // Five columns plus a leading entry that stands for no choice make six, so item 3 is the third
    // column, the second Amount.
    QCOMPARE(editor->columnChooser()->count(), 6);
    QCOMPARE(editor->columnChooser()->itemText(3), QStringLiteral("$(<ambiguous column name>)"));
    QCOMPARE(editor->scriptEdit()->toPlainText(), QStringLiteral("return 1;"));
    QSignalSpy changed(owner.scene(), &GraphScene::optionChanged);
    QSignalSpy processNow(editor->parameterSignals(), &ParameterSignals::processNow);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Without this the cursor would be at the start and the typed x would land before "return".
    editor->scriptEdit()->moveCursor(QTextCursor::End);
    QTest::keyClick(editor->scriptEdit(), Qt::Key_X);
    // The value is compared straight after the key press, with no wait for a timer.
    QCOMPARE(parameter.stringValue(), QStringLiteral("return 1;x"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).toBool(), false);
    QVERIFY(editor->isPending());
    QVERIFY(editor->evalButton()->styleSheet().contains(QStringLiteral("#fc3300")));
    // Choosing entry 1 inserts its variable at the cursor. The chooser then returns to entry 0, so
    // the same variable can be picked again.
    editor->columnChooser()->setCurrentIndexOrFirst(1);
    QCOMPARE(parameter.stringValue(), QStringLiteral("return 1;x$(Name)"));
    QCOMPARE(editor->columnChooser()->currentIndex(), 0);
    // The key press and the inserted variable count as separate undo steps.
    QCOMPARE(undo.snapshots.size(), 2);
    // Hiding the window hides the editor inside it, which sends the pending request exactly once
    // and clears the button's highlight.
    window.hide();
    QCOMPARE(processNow.count(), 1);
    QVERIFY(!editor->isPending());
    QVERIFY(editor->evalButton()->styleSheet().isEmpty());
}

// A default RowSplitter opens in matching name mode with that mode's controls live and the others
// off. Switching mode moves the prompt for missing input from the value field to the start column.
void TstColumnEditors::splitRowsDefault()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::RowSplitter, QStringLiteral("Split"), QStringLiteral("Split"), &node);
    parameter.setValue(rowSplitterToVariant(RowSplitter()));
    SplitRowsParameterWidget editor(nullptr, &parameter);
    QVERIFY(editor.matchingNameButton()->isChecked());
    QCOMPARE(editor.operatorCombo()->currentText(), QStringLiteral("="));
    QVERIFY(editor.valueEdit()->highlightEmpty());
    QVERIFY(!editor.timesSpinBox()->isEnabled());
    QVERIFY(!editor.startColumnCombo()->isEnabled());
    QVERIFY(!editor.everySpinBox()->isEnabled());
    // Five columns plus a first entry for no column, which is why combo index 5 below equals
    // column number 5.
    QCOMPARE(editor.startColumnCombo()->count(), 6);
    QVERIFY(undo.snapshots.isEmpty());

    // Checking the button is enough to commit the new mode. No start column is chosen yet, so that
    // combo now carries the highlight.
    editor.everyNButton()->setChecked(true);
    QVERIFY(!editor.valueEdit()->highlightEmpty());
    QVERIFY(editor.startColumnCombo()->highlightNoneSelected());
    QCOMPARE(parameter.rowSplitterValue().mode, int(RowSplitter::EveryNColumns));
    editor.startColumnCombo()->setCurrentIndex(5);
    QCOMPARE(parameter.columnNumberOf(parameter.rowSplitterValue().startColumn), 5);
}

// A single split needs no interval, so for one the wording is singular and the interval box is
// off. From two on, the label names a starting point and the interval matters.
void TstColumnEditors::splitRowsWording_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("everyEnabled");
    QTest::newRow("1") << 1 << QStringLiteral("before") << QStringLiteral(" time") << false;
    QTest::newRow("2") << 2 << QStringLiteral("starting before") << QStringLiteral(" times") << true;
}

void TstColumnEditors::splitRowsWording()
{
    QFETCH(int, times);
    QFETCH(QString, label);
    QFETCH(QString, suffix);
    QFETCH(bool, everyEnabled);
    TestNode node(fixture());
    Parameter parameter(ParameterKind::RowSplitter, QStringLiteral("Split"), QStringLiteral("Split"), &node);
    RowSplitter splitter;
    // The mode has to be set as well, because in the default mode the interval box is off whatever
    // the number of times.
    splitter.mode = RowSplitter::EveryNColumns;
    splitter.times = times;
    parameter.setValue(rowSplitterToVariant(splitter));
    SplitRowsParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.startingLabel()->text(), label);
    QCOMPARE(editor.timesSpinBox()->suffix(), suffix);
    QCOMPARE(editor.everySpinBox()->isEnabled(), everyEnabled);
}

// An operator code without an entry of its own in the combo leaves the current choice alone
// instead of clearing it.
void TstColumnEditors::splitRowsKeepsOperatorOutsideList()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::RowSplitter, QStringLiteral("Split"), QStringLiteral("Split"), &node);
    RowSplitter splitter;
    splitter.matchOperator = 3;
    parameter.setValue(rowSplitterToVariant(splitter));
    SplitRowsParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.operatorCombo()->currentIndex(), 3);
    splitter.matchOperator = 19;
    parameter.setValue(rowSplitterToVariant(splitter));
    // Code 19 is loaded over code 3, and the combo stays at index 3.
    editor.updateFromParameter();
    QCOMPARE(editor.operatorCombo()->currentIndex(), 3);
}

// With no processed source the start column combo has only its entry for no column, and the mode
// buttons are off.
void TstColumnEditors::splitRowsWithoutProcessedSourceIsDisabled()
{
    TestNode node(fixture());
    node.setStatus(DataNode::NeedsUpdating);
    Parameter parameter(ParameterKind::RowSplitter, QStringLiteral("Split"), QStringLiteral("Split"), &node);
    SplitRowsParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.startColumnCombo()->count(), 1);
    QVERIFY(!editor.everyNButton()->isEnabled());
    QVERIFY(!editor.automaticButton()->isEnabled());
    // Enabling a parent widget in Qt also enables its children, except those disabled explicitly.
    // The editor must therefore keep its buttons off in their own right, or a panel that enables
    // the whole editor would bring them back.
    editor.setEnabled(true);
    QVERIFY(!editor.automaticButton()->isEnabled());
}

// Columns that the stored options don't mention are shown with option 1, and showing that default
// takes no undo snapshot.
void TstColumnEditors::uniqueShowsKeepFirstForUnnamedColumns()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::UniqueOptions, QStringLiteral("Unique"), QStringLiteral("Unique"), &node);
    parameter.setValue(uniqueOptionsToVariant(UniqueColumnOptions()));
    UniqueParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.table()->rowCount(), 5);
    QCOMPARE(editor.table()->options(), (QList<int>{1, 1, 1, 1, 1}));
    QCOMPARE(editor.summaryLabel()->text(), QStringLiteral("'Keep unique' for 0 of 5 columns"));
    QVERIFY(undo.snapshots.isEmpty());
    // Row 2 is the second Amount, and table column 1 holds its option combo, where index 0 is
    // 'Keep unique'.
    auto *combo = qobject_cast<QComboBox *>(editor.table()->cellWidget(2, 1));
    combo->setCurrentIndex(0);
    QCOMPARE(undo.snapshots, QStringList{QStringLiteral("'Unique' change")});
    // Options are tied to column ids, so this column is told apart from the first Amount although
    // both have the same name.
    QCOMPARE(UniqueColumnOptions::columnsWithOption(parameter.uniqueOptionsValue(), 0),
             QList<ColumnId>{node.dataset().columnId(ColumnIndex(2))});
    QCOMPARE(editor.summaryLabel()->text(), QStringLiteral("'Keep unique' for 1 of 5 columns"));
}

// In the mode the editor starts in, Apply reaches every column, including rows the filter hides,
// and the whole change is one undo step.
void TstColumnEditors::uniqueApplyAllIsOneStep()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::UniqueOptions, QStringLiteral("Unique"), QStringLiteral("Unique"), &node);
    UniqueParameterWidget editor(nullptr, &parameter);
    editor.filterEdit()->setText(QStringLiteral("AMOUNT"));
    // The filter acts after a delay, so its effect is polled for. Name is hidden while Amount
    // stays, which also shows that case is ignored.
    QTRY_VERIFY(editor.table()->isRowHidden(0));
    QVERIFY(!editor.table()->isRowHidden(1));
    editor.optionCombo()->setCurrentIndex(0);
    editor.applyButton()->click();
    QCOMPARE(undo.snapshots.size(), 1);
    // The filter leaves only two rows in view, yet all five columns receive the option.
    QCOMPARE(UniqueColumnOptions::countOption(parameter.uniqueOptionsValue(), 0), 5);
}

// In mode 1 Apply works on the selected rows, so it is available only while a visible row is
// selected.
void TstColumnEditors::uniqueSelectedModeAndFilter()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::UniqueOptions, QStringLiteral("Unique"), QStringLiteral("Unique"), &node);
    UniqueParameterWidget editor(nullptr, &parameter);
    editor.modeCombo()->setCurrentIndex(1);
    QVERIFY(!editor.applyButton()->isEnabled());
    editor.table()->selectRow(0);
    QVERIFY(editor.applyButton()->isEnabled());
    editor.filterEdit()->setText(QStringLiteral("city"));
    QTRY_VERIFY(editor.table()->isRowHidden(0));
    // A row the filter hides leaves the selection.
    QVERIFY(!editor.applyButton()->isEnabled());
    // Once the source needs updating, a reload empties the table and hides the summary.
    node.setStatus(DataNode::NeedsUpdating);
    editor.updateFromParameter();
    QCOMPARE(editor.table()->rowCount(), 0);
    // The editor was never shown, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the label itself was hidden.
    QVERIFY(!editor.summaryLabel()->isVisibleTo(&editor));
}

// The class with Q_OBJECT is declared in this source file, so the generated .moc has to be
// included here for its meta-object code to be built.
MIROVANE_TEST_MAIN(TstColumnEditors)
#include "tst_columneditors.moc"
