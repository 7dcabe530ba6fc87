/*
 * Compares the tree of verify rules, its labels, check marks and colours, with the VerifyRules
 * value held by the parameter. The dataset node and the columns carry rules of their own, and
 * ruleItem() finds one by its kind number below either. A column's type decides which of its rules
 * apply, and its child items are made only on expansion, so tests that reach into a column expand
 * it first. The parameter is bound to a node with a three-column dataset, whose status decides
 * whether columns are listed at all.
 */
#include "testmain.h"
#include "widgets/UndoRecorder.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include "graph/UndoScope.h"
#include "panels/editors/VerifyRulesParameterWidget.h"
#include "transform/Parameter.h"
#include "transform/TestNode.h"
#include "transform/VerifyRules.h"

namespace {

// The second name contains square brackets like those of the rule counter the tree appends, so a
// label test covers both in one text. The single data row supplies the value shown in a column's
// label.
Dataset fixture()
{
    return makeDataset({"Name", "Amount [EUR]", "City"}, {{"Bob", "1", "Oslo"}});
}

// A kind offered for text columns but not for real numbers.
int textOnlyKind()
{
    // Looking the kind up in the rule tables keeps the tests valid when the lists of kinds change.
    const QList<int> real = VerifyRules::ruleKindsForType(2);
    for (int kind : VerifyRules::ruleKindsForType(0)) {
        if (!real.contains(kind))
            return kind;
    }
    // No kind is text-only. typeChangeWritesHiddenRulesOff() checks for this before using the
    // result.
    return -1;
}

// Makes the column a text column and stores every default rule for it with its default value and
// severity, switching on only the one whose kind equals enabledKind. A kind that is not among the
// defaults leaves them all off.
VerifyRules withColumnRule(const ColumnId &id, int enabledKind)
{
    VerifyRules rules;
    rules.setColumnType(id, 0);
    for (const VerifyRule &rule : VerifyRules::defaultColumnRules())
        rules.setColumnRule(id, rule.kind, rule.value, rule.severity, rule.kind == enabledKind);
    return rules;
}

} // namespace

// The Verify rules tree and its editor: ranges, types, counts and unchecking everything.
class TstVerifyEditor : public QObject
{
    Q_OBJECT

private slots:
    void defaultRulesShowNothingActive();
    void contradictoryRangeIsMarked();
    void countLabelFollowsChecks();
    void typeChangeWritesHiddenRulesOff();
    void uncheckAllIsOneStep();
    void uncheckAllWithNothingCheckedTakesNoStep();
    void expandAllMakesEveryEditor();
    void unprocessedSourceDisablesTree();
};

void TstVerifyEditor::defaultRulesShowNothingActive()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::VerifyRules, "Rules", "Rules", &node);
    parameter.setValue(verifyRulesToVariant(VerifyRules()));
    VerifyRulesParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("0 rules checked"));
    QVERIFY(editor.tree()->noRuleActive());
    // The number in brackets counts columns here, not active rules.
    QCOMPARE(editor.tree()->columnsNode()->text(0), QStringLiteral("Columns [3]"));
    QCOMPARE(editor.tree()->columnsNode()->childCount(), 3);
}

void TstVerifyEditor::contradictoryRangeIsMarked()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::VerifyRules, "Rules", "Rules", &node);
    VerifyRules rules;
    // A minimum of 10 against a maximum of 5 contradict each other. Both start switched off, so
    // each check below is a change of its own and gives one of the two snapshots.
    rules.setDatasetRule(3, 10, 1, false);
    rules.setDatasetRule(4, 5, 1, false);
    parameter.setValue(verifyRulesToVariant(rules));
    VerifyRulesParameterWidget editor(nullptr, &parameter);
    QTreeWidgetItem *minimum = editor.tree()->ruleItem(editor.tree()->datasetNode(), 3);
    QTreeWidgetItem *maximum = editor.tree()->ruleItem(editor.tree()->datasetNode(), 4);
    minimum->setCheckState(0, Qt::Checked);
    maximum->setCheckState(0, Qt::Checked);
    const QColor red(0xFC, 0x33, 0x00);
    QCOMPARE(minimum->foreground(0).color(), red);
    QCOMPARE(maximum->foreground(0).color(), red);
    QCOMPARE(undo.snapshots.size(), 2);
    maximum->setCheckState(0, Qt::Unchecked);
    // Only checked rules are compared, so unchecking one clears both marks. NoBrush means that the
    // item's own colour is removed and the default applies again.
    QCOMPARE(minimum->foreground(0).style(), Qt::NoBrush);
    QCOMPARE(maximum->foreground(0).style(), Qt::NoBrush);
}

void TstVerifyEditor::countLabelFollowsChecks()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::VerifyRules, "Rules", "Rules", &node);
    VerifyRulesParameterWidget editor(nullptr, &parameter);
    QTreeWidgetItem *dataset = editor.tree()->datasetNode();
    editor.tree()->ruleItem(dataset, 0)->setCheckState(0, Qt::Checked);
    // One rule takes the singular; zero and two take the plural.
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("1 rule checked"));
    editor.tree()->ruleItem(dataset, 5)->setCheckState(0, Qt::Checked);
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("2 rules checked"));
    // Only the end is compared, as the text before the counter does not matter here.
    QVERIFY(dataset->text(0).endsWith(QStringLiteral(" [2 rules active]")));
    QVERIFY(dataset->font(0).bold());
    QVERIFY(parameter.verifyRulesValue().enabledDatasetRules().size() == 2);
}

void TstVerifyEditor::typeChangeWritesHiddenRulesOff()
{
    const int kind = textOnlyKind();
    QVERIFY(kind >= 0);
    TestNode node(fixture());
    const ColumnId amount = node.dataset().columnId(ColumnIndex(1));
    Parameter parameter(ParameterKind::VerifyRules, "Rules", "Rules", &node);
    parameter.setValue(verifyRulesToVariant(withColumnRule(amount, kind)));
    VerifyRulesParameterWidget editor(nullptr, &parameter);
    QTreeWidgetItem *column = editor.tree()->columnsNode()->child(1);
    // The label holds the position counted from one, the name, the value from the data row and the
    // counter. Index 1 therefore reads "Column 2".
    QCOMPARE(column->text(0), QStringLiteral("Column 2: Amount [EUR] ( 1 ) [1 rule active]"));
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("1 rule checked"));
    // The type combo does not exist until the column is expanded, so asking for it earlier gives
    // null.
    QVERIFY(!editor.tree()->columnTypeCombo(column));
    column->setExpanded(true);
    // The combo index equals the type number, and 2 is the real-number type for which this rule is
    // not offered.
    editor.tree()->columnTypeCombo(column)->setCurrentIndex(2);
    QTreeWidgetItem *rule = editor.tree()->ruleItem(column, kind);
    QVERIFY(rule->isHidden());
    // The hidden item keeps its check mark while the parameter stores the rule as off. Counting
    // check marks alone would therefore give a wrong number of active rules.
    QCOMPARE(rule->checkState(0), Qt::Checked);
    QVERIFY(parameter.verifyRulesValue().enabledColumnRules(amount).isEmpty());
    QCOMPARE(parameter.verifyRulesValue().columnType(amount), 2);
    QCOMPARE(column->text(0), QStringLiteral("Column 2: Amount [EUR] ( 1 ) [0 rules active]"));
}

void TstVerifyEditor::uncheckAllIsOneStep()
{
    UndoRecorder undo;
    const int kind = textOnlyKind();
    TestNode node(fixture());
    const ColumnId city = node.dataset().columnId(ColumnIndex(2));
    Parameter parameter(ParameterKind::VerifyRules, "Rules", "Rules", &node);
    // The city column is never expanded in this test, so unchecking everything has to reach a
    // stored rule whose editor widgets have not been made.
    VerifyRules rules = withColumnRule(city, kind);
    rules.setDatasetRule(0, QVariant(), 1, true);
    parameter.setValue(verifyRulesToVariant(rules));
    VerifyRulesParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("2 rules checked"));
    editor.uncheckButton()->click();
    // Two rules are cleared, yet the list must hold exactly one step, named after the parameter.
    QCOMPARE(undo.snapshots, QStringList{QStringLiteral("'Rules' change")});
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("0 rules checked"));
    const VerifyRules written = parameter.verifyRulesValue();
    QVERIFY(written.enabledDatasetRules().isEmpty());
    QVERIFY(written.enabledColumnRules(city).isEmpty());
}

void TstVerifyEditor::uncheckAllWithNothingCheckedTakesNoStep()
{
    UndoRecorder undo;
    TestNode node(fixture());
    Parameter parameter(ParameterKind::VerifyRules, "Rules", "Rules", &node);
    VerifyRulesParameterWidget editor(nullptr, &parameter);
    editor.uncheckButton()->click();
    QVERIFY(undo.snapshots.isEmpty());
}

void TstVerifyEditor::expandAllMakesEveryEditor()
{
    TestNode node(fixture());
    Parameter parameter(ParameterKind::VerifyRules, "Rules", "Rules", &node);
    VerifyRulesParameterWidget editor(nullptr, &parameter);
    QTreeWidgetItem *column = editor.tree()->columnsNode()->child(2);
    // Confirms that the items are missing before the button is clicked, so those found in the loop
    // come from expanding.
    QCOMPARE(column->childCount(), 0);
    editor.expandButton()->click();
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem *item = editor.tree()->columnsNode()->child(i);
        QVERIFY(item->isExpanded());
        QVERIFY(!item->child(1)->text(0).isEmpty());
        // The second child of each column must have its text and also its widget in tree column 2,
        // not merely an empty item.
        QVERIFY(editor.tree()->itemWidget(item->child(1), 2));
    }
    // Minimum and maximum characters of a column, made at the expansion, are compared too.
    QTreeWidgetItem *minimum = editor.tree()->ruleItem(column, 15);
    QTreeWidgetItem *maximum = editor.tree()->ruleItem(column, 16);
    QVERIFY(minimum && maximum);
    // The minimum becomes 8 before the rules are checked and the maximum 3 afterwards, so a value
    // edited on a checked rule has to take part in the comparison: 8 is above 3.
    qobject_cast<QSpinBox *>(editor.tree()->itemWidget(minimum, 1))->setValue(8);
    minimum->setCheckState(0, Qt::Checked);
    maximum->setCheckState(0, Qt::Checked);
    qobject_cast<QSpinBox *>(editor.tree()->itemWidget(maximum, 1))->setValue(3);
    QCOMPARE(maximum->foreground(0).color(), QColor(0xFC, 0x33, 0x00));
}

void TstVerifyEditor::unprocessedSourceDisablesTree()
{
    TestNode node(fixture());
    // Set before the editor is built, because the tree is filled at construction. The dataset
    // still has three columns, but those of a source awaiting an update are not listed.
    node.setStatus(DataNode::NeedsUpdating);
    Parameter parameter(ParameterKind::VerifyRules, "Rules", "Rules", &node);
    VerifyRulesParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.tree()->columnsNode()->text(0), QStringLiteral("Columns [0]"));
    QVERIFY(!editor.tree()->isEnabled());
    QVERIFY(!editor.uncheckButton()->isEnabled());
}

MIROVANE_TEST_MAIN(TstVerifyEditor)
#include "tst_verifyeditor.moc"
