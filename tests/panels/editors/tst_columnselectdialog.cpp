/*
 * Checks the dialog that selects columns by rule, both as opened from the column editor's wand
 * button and built directly on a table. In the wand tests a zero-delay timer fires inside the
 * dialog's modal loop, works its controls and closes it, and the test then looks at what the
 * editor committed. The direct tests choose a rule and read matchingColumns() or the results text
 * without applying anything. Rules are chosen by their position in ruleCombo(), so these tests
 * depend on the order of its entries.
 */
#include "testmain.h"
#include "widgets/UndoRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "graph/UndoScope.h"
#include "panels/editors/MultipleColumnsParameterWidget.h"
#include "panels/editors/MultipleColumnsSelectDialog.h"
#include "transform/Parameter.h"
#include "transform/TestNode.h"
#include "widgets/DelayedEditLineEdit.h"

namespace {

// Names the columns col1, col2 and so on. With ten or more of them, "col1" is also contained in
// "col10", which the wand test makes use of.
Dataset wide(int columns, const QList<QStringList> &rows)
{
    QStringList header;
    for (int c = 1; c <= columns; ++c)
        header.append(QStringLiteral("col%1").arg(c));
    return makeDataset(header, rows);
}

// Types the text as real key presses and then calls the field's timeout handler directly, so the
// rule sees the new text at once and the test needn't wait for the typing delay.
void typeRuleText(MultipleColumnsSelectDialog &dialog, const QString &text)
{
    dialog.matchEdit()->setFocus();
    dialog.matchEdit()->clear();
    QTest::keyClicks(dialog.matchEdit(), text);
    dialog.matchEdit()->onTimeOut();
}

} // namespace

// The column selection rules dialog behind the column editor's wand.
class TstColumnSelectDialog : public QObject
{
    Q_OBJECT

private slots:
    void wandOpensInCheckingModeAndCommitsOnce();
    void closeWithoutApplyCommitsNothing();
    void rules_data();
    void rules();
    void longListsAreCut();
    void datasetWithoutRowsOffersNameRules();
    void dialogKeepsItsOwnTable();
};

// Changes applied in the dialog gather there and reach the parameter as one undo step after it
// closes, even when Apply is pressed twice.
void TstColumnSelectDialog::wandOpensInCheckingModeAndCommitsOnce()
{
    UndoRecorder undo;
    TestNode node(wide(10, {{"a", "", "", "", "", "", "", "", "", ""}}));
    Parameter parameter(ParameterKind::Columns, "Columns", "Columns", &node);
    // Four of ten columns are checked, so the dialog opens set to check more (action 0). With five
    // checked, as in the next test, it opens set to uncheck (action 1).
    parameter.setValue(parameter.columnNumbersToVariant({1, 2, 3, 4}));
    MultipleColumnsParameterWidget editor(nullptr, &parameter);
    QVERIFY(editor.wandButton()->isEnabled());
    // A failed QVERIFY inside the lambda leaves only the lambda. The mode then stays at -1, so the
    // comparison after the click fails too.
    int mode = -1;
    // The timer has to be set before the click, because the click doesn't return until the dialog
    // closes. That also keeps the locals captured by reference alive while the lambda runs.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<MultipleColumnsSelectDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        mode = dialog->actionCombo()->currentIndex();
        // Rule 10 matches the columns whose values are all empty, here 2 to 10. Together with the
        // stored 1 to 4, every column is then checked.
        dialog->ruleCombo()->setCurrentIndex(10);
        dialog->buttonBox()->button(QDialogButtonBox::Apply)->click();
        dialog->actionCombo()->setCurrentIndex(1);
        dialog->ruleCombo()->setCurrentIndex(0);
        typeRuleText(*dialog, QStringLiteral("col1"));
        dialog->buttonBox()->button(QDialogButtonBox::Apply)->click();
        dialog->buttonBox()->button(QDialogButtonBox::Close)->click();
    });
    editor.wandButton()->click();
    QCOMPARE(mode, 0);
    // Empty columns 2 to 10 checked, then col1 and col10 unchecked.
    QCOMPARE(parameter.columnNumbers(), (QList<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(undo.snapshots, QStringList{QStringLiteral("'Columns' change")});
}

// Opening and closing the dialog without Apply must not take an undo snapshot.
void TstColumnSelectDialog::closeWithoutApplyCommitsNothing()
{
    UndoRecorder undo;
    TestNode node(wide(10, {{"a", "", "", "", "", "", "", "", "", ""}}));
    Parameter parameter(ParameterKind::Columns, "Columns", "Columns", &node);
    parameter.setValue(parameter.columnNumbersToVariant({1, 2, 3, 4, 5}));
    MultipleColumnsParameterWidget editor(nullptr, &parameter);
    int mode = -1;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<MultipleColumnsSelectDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        mode = dialog->actionCombo()->currentIndex();
        dialog->buttonBox()->button(QDialogButtonBox::Close)->click();
    });
    editor.wandButton()->click();
    QCOMPARE(mode, 1);
    QVERIFY(undo.snapshots.isEmpty());
}

// Expected matches are indexes from 0, so Name is 0 and Note is 3.
void TstColumnSelectDialog::rules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QList<int>>("matching");
    // Columns Name, ID, Code, Note; rows (x, A, 1, ""), (y, a, 1, ""), (x, B, 2, "z").
    QTest::newRow("name contains") << 0 << "o" << true << QList<int>{2, 3};
    QTest::newRow("name regex as typed") << 2 << "^N" << true << QList<int>{0, 3};
    // ID contains a capital D and is excluded. Code has only a small d, so with case on it counts
    // as not matching.
    QTest::newRow("name doesn't match regex as typed") << 3 << "D" << true << QList<int>{0, 2, 3};
    QTest::newRow("no values equal, as typed") << 6 << "A" << true << QList<int>{0, 2, 3};
    QTest::newRow("any value equal, in order met") << 5 << "x" << true << QList<int>{0};
    // A pattern that can't be parsed leaves all four columns matching under this rule.
    QTest::newRow("invalid regex") << 9 << "(" << true << QList<int>{0, 1, 2, 3};
    QTest::newRow("any value empty") << 11 << "" << true << QList<int>{3};
    // The ID values are A, a and B. With case off the first two are equal, so no column has all
    // its values different; with case on, ID does.
    QTest::newRow("all values different, case off") << 14 << "" << false << QList<int>{};
    QTest::newRow("all values different, case on") << 14 << "" << true << QList<int>{1};
    QTest::newRow("all values the same") << 13 << "" << true << QList<int>{};
}

void TstColumnSelectDialog::rules()
{
    QFETCH(int, rule);
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(QList<int>, matching);
    TestNode node(makeDataset({"Name", "ID", "Code", "Note"},
                              {{"x", "A", "1", ""}, {"y", "a", "1", ""}, {"x", "B", "2", "z"}}));
    Parameter parameter(ParameterKind::Columns, "Columns", "Columns", &node);
    MultipleColumnsParameterWidget editor(nullptr, &parameter);
    // The dialog is built but not run modally, so its controls can be set and read directly.
    MultipleColumnsSelectDialog dialog(&editor, node.dataset(), {}, true);
    dialog.ruleCombo()->setCurrentIndex(rule);
    dialog.caseBox()->setChecked(caseSensitive);
    if (!text.isEmpty())
        typeRuleText(dialog, text);
    QCOMPARE(dialog.matchingColumns(), matching);
}

// The results text names at most 20 columns and gives the rest as a count: 25 matches show col1 to
// col20 and then "5 more".
void TstColumnSelectDialog::longListsAreCut()
{
    // Starts with one row that has no cells, which the loop fills with 25 empty ones so that rule
    // 10 matches every column.
    QList<QStringList> rows{QStringList()};
    for (int c = 0; c < 25; ++c)
        rows.first().append(QString());
    TestNode node(wide(25, rows));
    Parameter parameter(ParameterKind::Columns, "Columns", "Columns", &node);
    MultipleColumnsParameterWidget editor(nullptr, &parameter);
    MultipleColumnsSelectDialog dialog(&editor, node.dataset(), {}, true);
    dialog.ruleCombo()->setCurrentIndex(10);
    const QStringList lines = dialog.resultsEdit()->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("25 columns match"));
    QVERIFY(lines.contains(QStringLiteral("25 columns will be checked :")));
    QVERIFY(lines.contains(QStringLiteral("col20")));
    QVERIFY(!lines.contains(QStringLiteral("col21")));
    QVERIFY(lines.contains(QStringLiteral("%1 + 5 more").arg(QChar(0x2026))));
    QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Apply)->isEnabled());
}

// Without rows there are no values to test, so only the four rules about column names, 0 to 3, are
// offered. The results stay blank while no rule text has been entered.
void TstColumnSelectDialog::datasetWithoutRowsOffersNameRules()
{
    TestNode node(makeDataset({"a", "b"}, {}));
    Parameter parameter(ParameterKind::Columns, "Columns", "Columns", &node);
    MultipleColumnsParameterWidget editor(nullptr, &parameter);
    MultipleColumnsSelectDialog dialog(&editor, node.dataset(), {}, true);
    QCOMPARE(dialog.ruleCombo()->count(), 4);
    QCOMPARE(dialog.ruleCombo()->itemText(3), QStringLiteral("Column name doesn't match regex"));
    QCOMPARE(dialog.resultsEdit()->toPlainText(), QString());
}

// The dialog must work on the table it was opened with, even if the node's data is replaced in the
// meantime.
void TstColumnSelectDialog::dialogKeepsItsOwnTable()
{
    TestNode node(wide(3, {{"", "x", ""}}));
    Parameter parameter(ParameterKind::Columns, "Columns", "Columns", &node);
    MultipleColumnsParameterWidget editor(nullptr, &parameter);
    MultipleColumnsSelectDialog dialog(&editor, node.dataset(), {}, true);
    // A run replaces the source's table while the dialog is open.
    node.data() = wide(1, {{"q"}});
    // In the original table col1 and col3 are empty, giving indexes 0 and 2. The replacement has
    // one column that holds "q", so reading it would give no match.
    dialog.ruleCombo()->setCurrentIndex(10);
    QCOMPARE(dialog.matchingColumns(), (QList<int>{0, 2}));
}

MIROVANE_TEST_MAIN(TstColumnSelectDialog)
#include "tst_columnselectdialog.moc"
