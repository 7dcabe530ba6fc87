/*
 * Drives an If editor widget as a user would, through selections, button clicks, key presses and
 * combo changes, and checks both the rows it shows and the table it writes back. A test stores an
 * IfTable in a Parameter as a variant and then constructs the editor on it, so what the editor
 * shows at first comes from the parameter. Edits are read back through the parameter's
 * ifTableValue(). Row numbers in the tests count lines of the editor, not branches: one line per
 * condition, one THEN line per branch and a closing ELSE line. Where undo matters, an UndoRecorder
 * is created first and collects the hint of each snapshot.
 */
#include "testmain.h"
#include "widgets/UndoRecorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "graph/UndoScope.h"
#include "panels/editors/IfParameterWidget.h"
#include "transform/IfTable.h"
#include "transform/Parameter.h"
#include "transform/TestNode.h"

namespace {

// Column order matters: threeBranches() picks columns by index, so 0, 1 and 2 must stay Name,
// Amount and City.
Dataset fixture()
{
    return makeDataset({"Name", "Amount", "City"}, {{"Bob", "1", "Oslo"}});
}

// Three branches: IF Name = a (AND City c b) THEN 1; ELSE IF Amount > 2 THEN 2; ELSE IF <Any> is empty THEN 3.
IfTable threeBranches(const Dataset &data)
{
    IfTable table;
    IfBranch first;
    first.tests = {Condition(data.columnId(ColumnIndex(0)), 1, "a"), Condition(data.columnId(ColumnIndex(2)), 0, "b")};
    first.result = "1";
    IfBranch second;
    second.tests = {Condition(data.columnId(ColumnIndex(1)), 4, "2")};
    second.result = "2";
    IfBranch third;
    // A null column id stands for <Any>, and operator 19 is the emptiness test, which takes no
    // value, hence the null string.
    third.tests = {Condition(ColumnId(), 19, QString())};
    third.result = "3";
    table.branches = {first, second, third};
    table.elseValue = "none";
    return table;
}

QStringList labels(const IfTableWidget *table)
{
    QStringList list;
    for (int row = 0; row < table->rowCount(); ++row)
        list.append(table->item(row, 0)->text());
    return list;
}

// Selects through the selection model instead of by mouse. The Select flag adds to what is
// selected, so the old selection is cleared first and the result is exactly the given rows; the
// Rows flag widens each index to its whole row.
void selectRows(IfTableWidget *table, const QList<int> &rows)
{
    table->clearSelection();
    for (int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// The If editor: branch rows, their moves and removal, and the enabled buttons.
class TstIfEditor : public QObject
{
    Q_OBJECT

private slots:
    void emptyValueShowsOnlyElse();
    void valueRoundTrips();
    void deletingThenRemovesBranch();
    void elseRowDisablesEditing();
    void elseIfGoesAfterSelectedBranch();
    void andRowsGetTheFilledOperatorCombo();
    void downMovesTheSelectedBranches_data();
    void downMovesTheSelectedBranches();
    void emptinessOperatorDisablesValue();
    void unprocessedSourceDisablesTable();
};

// With no branches the table still has its ELSE row, and building it takes no undo snapshot. The
// first click on the else-if button must then give a branch labelled IF, since nothing precedes
// it, and must write it to the parameter as one undo step.
void TstIfEditor::emptyValueShowsOnlyElse()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::IfTable, "If", "If", &node);
    parameter.setValue(ifTableToVariant(IfTable()));
    IfParameterWidget editor(nullptr, &parameter);
    QCOMPARE(labels(editor.table()), QStringList{"  ELSE="});
    QVERIFY(undo.snapshots.isEmpty());
    editor.elseIfButton()->click();
    QCOMPARE(labels(editor.table()), (QStringList{"IF", "  THEN=", "  ELSE="}));
    QCOMPARE(parameter.ifTableValue().branches.size(), 1);
    QCOMPARE(undo.snapshots, QStringList{"'If' change"});
}

// Five conditions and results make eight labels here, and the value is checked twice: as an
// IfTable from the table widget and as a variant from the editor.
void TstIfEditor::valueRoundTrips()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::IfTable, "If", "If", &node);
    const IfTable table = threeBranches(node.dataset());
    parameter.setValue(ifTableToVariant(table));
    IfParameterWidget editor(nullptr, &parameter);
    QCOMPARE(labels(editor.table()),
             (QStringList{"IF", "AND", "  THEN=", "ELSE IF", "  THEN=", "ELSE IF", "  THEN=", "  ELSE="}));
    QVERIFY(editor.table()->value() == table);
    QCOMPARE(editor.value(), ifTableToVariant(table));
}

void TstIfEditor::deletingThenRemovesBranch()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::IfTable, "If", "If", &node);
    parameter.setValue(ifTableToVariant(threeBranches(node.dataset())));
    IfParameterWidget editor(nullptr, &parameter);
    // Row 2 is the THEN row of the first branch. Deleting it takes the whole branch, so rows 0 to
    // 2 go and the former ELSE IF in row 3 becomes the new IF, whose result is "2".
    selectRows(editor.table(), {2});
    QVERIFY(editor.deleteButton()->isEnabled());
    editor.deleteButton()->click();
    QCOMPARE(labels(editor.table()), (QStringList{"IF", "  THEN=", "ELSE IF", "  THEN=", "  ELSE="}));
    QCOMPARE(parameter.ifTableValue().branches.first().result, QStringLiteral("2"));
    selectRows(editor.table(), {0});
    // The second key press works without a new selection, so the editor has to leave a deletable
    // row selected after the first. Together with the button click this makes three deletions and
    // three snapshots, and the ELSE value outlives the last branch.
    QTest::keyClick(editor.table(), Qt::Key_Delete);
    QTest::keyClick(editor.table(), Qt::Key_Delete);
    QCOMPARE(labels(editor.table()), QStringList{"  ELSE="});
    QCOMPARE(parameter.ifTableValue().elseValue, QStringLiteral("none"));
    QCOMPARE(undo.snapshots.size(), 3);
}

void TstIfEditor::elseRowDisablesEditing()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::IfTable, "If", "If", &node);
    parameter.setValue(ifTableToVariant(threeBranches(node.dataset())));
    IfParameterWidget editor(nullptr, &parameter);
    // Row 3 alone could be edited, but the ELSE row 7 in the same selection blocks all four
    // buttons. The Delete key has to obey the same rule, so the row count stays at 8.
    selectRows(editor.table(), {3, 7});
    QVERIFY(!editor.deleteButton()->isEnabled());
    QVERIFY(!editor.andButton()->isEnabled());
    QVERIFY(!editor.upButton()->isEnabled());
    QVERIFY(!editor.downButton()->isEnabled());
    QTest::keyClick(editor.table(), Qt::Key_Delete);
    QCOMPARE(editor.table()->rowCount(), 8);
    selectRows(editor.table(), {3});
    QVERIFY(editor.upButton()->isEnabled());
    QVERIFY(editor.andButton()->isEnabled());
    // Row 1 is the AND row of the first branch. Moving works on whole branches, and the first one
    // has nowhere to go up.
    selectRows(editor.table(), {1});
    QVERIFY(!editor.upButton()->isEnabled());
}

void TstIfEditor::elseIfGoesAfterSelectedBranch()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::IfTable, "If", "If", &node);
    IfTable table = threeBranches(node.dataset());
    // The extra condition gives branch 2 the rows 3 ELSE IF, 4 AND and 5 THEN. The new branch must
    // come after row 5, not directly after the selected row 4, so it lands on rows 6 and 7 with an
    // empty result and the old third branch moves to index 3.
    table.branches[1].tests.append(Condition());
    parameter.setValue(ifTableToVariant(table));
    IfParameterWidget editor(nullptr, &parameter);
    // Branch 2's AND row.
    selectRows(editor.table(), {4});
    editor.elseIfButton()->click();
    QCOMPARE(labels(editor.table()), (QStringList{"IF", "AND", "  THEN=", "ELSE IF", "AND", "  THEN=", "ELSE IF",
                                                  "  THEN=", "ELSE IF", "  THEN=", "  ELSE="}));
    QCOMPARE(parameter.ifTableValue().branches.at(2).result, QString());
    QCOMPARE(parameter.ifTableValue().branches.at(3).result, QStringLiteral("3"));
}

void TstIfEditor::andRowsGetTheFilledOperatorCombo()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::IfTable, "If", "If", &node);
    parameter.setValue(ifTableToVariant(threeBranches(node.dataset())));
    IfParameterWidget editor(nullptr, &parameter);
    // Row 4 is the THEN row of branch 2. The new AND row goes in above it, taking row 4 and
    // pushing THEN to row 5.
    selectRows(editor.table(), {4});
    editor.andButton()->click();
    QCOMPARE(editor.table()->rowKind(4), int(IfTableWidget::AndRow));
    QCOMPARE(editor.table()->rowKind(5), int(IfTableWidget::ThenRow));
    // Column 2 holds the operator combo and column 3 the value field. A combo in a row added later
    // must get the same tooltip and item delegate class as one built with the table.
    auto *filled = qobject_cast<QComboBox *>(editor.table()->cellWidget(0, 2));
    auto *added = qobject_cast<QComboBox *>(editor.table()->cellWidget(4, 2));
    QCOMPARE(added->toolTip(), filled->toolTip());
    QCOMPARE(added->itemDelegate()->metaObject()->className(), filled->itemDelegate()->metaObject()->className());
    added->setCurrentIndex(19);
    QVERIFY(!editor.table()->cellWidget(4, 3)->isEnabled());
    QCOMPARE(parameter.ifTableValue().branches.at(1).tests.size(), 2);
}

void TstIfEditor::downMovesTheSelectedBranches_data()
{
    // Rows: branch 1 is 0-2 (IF, AND, THEN), branch 2 is 3-4, branch 3 is 5-6, ELSE is 7.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QList<int>>("selectedAfter");
    // The expected orders fit moving the lowest selected branch first. For rows 3 and 5, branch 3
    // is already last and stays, then branch 2 passes it, giving 1, 3, 2. The last column lists
    // the first rows of the moved selection: in the order 2, 1, 3 branch 1 starts at row 2,
    // because branch 2 takes up only two rows.
    QTest::newRow("first and last: the last stays") << QList<int>{0, 5} << QStringList{"2", "1", "3"} << QList<int>{2, 5};
    QTest::newRow("first two") << QList<int>{0, 3} << QStringList{"3", "1", "2"} << QList<int>{2, 5};
    QTest::newRow("last two swap") << QList<int>{3, 5} << QStringList{"1", "3", "2"} << QList<int>{3, 5};
}

void TstIfEditor::downMovesTheSelectedBranches()
{
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, results);
    QFETCH(QList<int>, selectedAfter);
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::IfTable, "If", "If", &node);
    parameter.setValue(ifTableToVariant(threeBranches(node.dataset())));
    IfParameterWidget editor(nullptr, &parameter);
    selectRows(editor.table(), selected);
    QVERIFY(editor.downButton()->isEnabled());
    editor.downButton()->click();
    QStringList moved;
    for (const IfBranch &branch : parameter.ifTableValue().branches)
        moved.append(branch.result);
    QCOMPARE(moved, results);
    // Two branches may move in one click, yet it is a single undo step.
    QCOMPARE(undo.snapshots.size(), 1);
    QCOMPARE(labels(editor.table()).first(), QStringLiteral("IF"));
    QList<int> selectedIfRows;
    for (int row : editor.table()->selectedRows()) {
        // The text "IF" occurs in both "IF" and "ELSE IF" but not in the AND, THEN or ELSE labels,
        // so this keeps one row per selected branch. The list is sorted afterwards so that the
        // order of selectedRows() does not matter.
        if (editor.table()->item(row, 0)->text().contains(QLatin1String("IF")))
            selectedIfRows.append(row);
    }
    std::sort(selectedIfRows.begin(), selectedIfRows.end());
    QCOMPARE(selectedIfRows, selectedAfter);
}

void TstIfEditor::emptinessOperatorDisablesValue()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::IfTable, "If", "If", &node);
    parameter.setValue(ifTableToVariant(threeBranches(node.dataset())));
    IfParameterWidget editor(nullptr, &parameter);
    // Row 5 is the third branch, stored with operator 19, so its value field must be disabled from
    // the start. Row 0 then reaches the same state through a change of its combo to 20.
    QVERIFY(!editor.table()->cellWidget(5, 3)->isEnabled());
    auto *combo = qobject_cast<QComboBox *>(editor.table()->cellWidget(0, 2));
    combo->setCurrentIndex(20);
    QVERIFY(!editor.table()->cellWidget(0, 3)->isEnabled());
    // The value "a" stays stored although its field is disabled, so switching the operator does
    // not lose what was typed.
    QCOMPARE(parameter.ifTableValue().branches.first().tests.first().value, QStringLiteral("a"));
}

void TstIfEditor::unprocessedSourceDisablesTable()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::IfTable, "If", "If", &node);
    parameter.setValue(ifTableToVariant(threeBranches(node.dataset())));
    // The status has to change before the editor is built, because the test does not refresh the
    // editor afterwards.
    node.setStatus(DataNode::NeedsUpdating);
    IfParameterWidget editor(nullptr, &parameter);
    QVERIFY(!editor.table()->isEnabled());
    QVERIFY(!editor.elseIfButton()->isEnabled());
    QVERIFY(!editor.deleteButton()->isEnabled());
}

MIROVANE_TEST_MAIN(TstIfEditor)
#include "tst_ifeditor.moc"
