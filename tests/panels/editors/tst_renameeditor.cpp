/*
 * Drives the column-rename table through its buttons, the clipboard, the keyboard and its dialogs,
 * and compares the names shown with the renames stored in the parameter. The tests build the same
 * chain: a node with a small dataset, a parameter bound to that node and an editor on that
 * parameter. The declaration order matters, since C++ destroys the editor first and the node after
 * the parameter that points to it. Tests that count undo snapshots create the recorder before this
 * chain.
 */
#include "testmain.h"
#include "widgets/UndoRecorder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "graph/UndoScope.h"
#include "panels/editors/RenameColumnsParameterWidget.h"
#include "transform/ColumnRename.h"
#include "transform/Parameter.h"
#include "transform/TestNode.h"

namespace {

// Reads the line edits and not the parameter, so what is displayed can be checked apart from what
// is stored. Rows hidden by a filter are included, and a table without rows gives an empty list.
QStringList shownNames(const RenameColumnsTableWidget *table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names.append(table->nameEdit(row)->text());
    return names;
}

} // namespace

// The column-rename editor: its batch buttons, clipboard forms and the two helper dialogs.
class TstRenameEditor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the data slot by the suffix _data and runs the test once for each row it adds,
    // so the two names have to be changed together.
    void uniqueAddsNumbers_data();
    void uniqueAddsNumbers();
    void pasteAndCopy();
    void typingOldNameBackDropsEntry();
    void filterMatchesEitherName();
    void emptySourceKeepsStoredRenames();

    void prefixSuffixPreview();
    void replaceDialog_data();
    void replaceDialog();
};

void TstRenameEditor::uniqueAddsNumbers_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("unique");
    QTest::newRow("a a a") << QStringList{"a", "a", "a"} << QStringList{"a", "a-2", "a-3"};
    // Names count as duplicates only when their case matches too, so nothing changes here.
    QTest::newRow("cases differ") << QStringList{"Id", "ID", "id"} << QStringList{"Id", "ID", "id"};
    // Names are settled from top to bottom: the second "x" becomes "x-2", which then collides with
    // the third column's own name and turns that into "x-2-2".
    QTest::newRow("taken number") << QStringList{"x", "x", "x-2"} << QStringList{"x", "x-2", "x-2-2"};
}

void TstRenameEditor::uniqueAddsNumbers()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, unique);
    UndoRecorder undo;
    // The names also serve as the single data row, which keeps its width equal to the header for
    // any test row.
    TestNode node(makeDataset(names, {names}));
    Parameter parameter(ParameterKind::RenameColumns, QStringLiteral("RenameColumns"), QStringLiteral("Rename"), &node);
    RenameColumnsParameterWidget editor(nullptr, &parameter);
    editor.table()->onUnique();
    QCOMPARE(shownNames(editor.table()), unique);
    // One snapshot covers the whole batch however many names change. The "cases differ" row
    // changes none and must leave no undo step.
    QCOMPARE(undo.snapshots.size(), names == unique ? 0 : 1);
    QCOMPARE(parameter.renamedColumnNames(), unique);
}

void TstRenameEditor::pasteAndCopy()
{
    UndoRecorder undo;
    TestNode node(makeDataset({"x", "y", "z"}, {{"1", "2", "3"}}));
    Parameter parameter(ParameterKind::RenameColumns, QStringLiteral("RenameColumns"), QStringLiteral("Rename"), &node);
    RenameColumnsParameterWidget editor(nullptr, &parameter);
    // The empty middle field neither keeps "y" nor leaves the name blank: the second column
    // becomes "2".
    QApplication::clipboard()->setText(QStringLiteral("a,,c"));
    editor.table()->onPaste();
    QCOMPARE(shownNames(editor.table()), (QStringList{"a", "2", "c"}));
    QCOMPARE(undo.snapshots.size(), 1);
    // Two names for three columns replace the first two only, so "c" from the paste before stays.
    QApplication::clipboard()->setText(QStringLiteral("p,q"));
    editor.table()->onPaste();
    QCOMPARE(shownNames(editor.table()), (QStringList{"p", "q", "c"}));
    editor.table()->nameEdit(0)->setText(QStringLiteral("a"));
    editor.table()->nameEdit(1)->setText(QStringLiteral("b"));
    editor.copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a,b,c"));
    // The first paste took one snapshot, so the second paste, the two setText() calls and the copy
    // add just one more between them.
    QCOMPARE(undo.snapshots.size(), 2);
}

void TstRenameEditor::typingOldNameBackDropsEntry()
{
    TestNode node(makeDataset({"x", "y"}, {{"1", "2"}}));
    Parameter parameter(ParameterKind::RenameColumns, QStringLiteral("RenameColumns"), QStringLiteral("Rename"), &node);
    // The rename is stored against the column's id, not its position or old name.
    parameter.setValue(columnRenamesToVariant({ColumnRename(node.dataset().columnId(ColumnIndex(0)), "xx")}));
    RenameColumnsParameterWidget editor(nullptr, &parameter);
    // Keyboard focus needs a window that is really on screen, hence the wait before setFocus().
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    FocusSelectLineEdit *edit = editor.table()->nameEdit(0);
    QCOMPARE(edit->text(), QStringLiteral("xx"));
    QVERIFY(edit->font().bold());
    edit->setFocus();
    edit->selectAll();
    // Backspace empties the selected text and the next key types a lower-case "x", the original
    // name. The entry must then vanish and not be stored as a rename of x to x.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_X);
    QVERIFY(parameter.columnRenamesValue().isEmpty());
    QVERIFY(!edit->font().bold());
}

void TstRenameEditor::filterMatchesEitherName()
{
    TestNode node(makeDataset({"id", "name"}, {{"1", "2"}}));
    Parameter parameter(ParameterKind::RenameColumns, QStringLiteral("RenameColumns"), QStringLiteral("Rename"), &node);
    RenameColumnsParameterWidget editor(nullptr, &parameter);
    editor.table()->nameEdit(0)->setText(QStringLiteral("key"));
    // Row 0 shows "key" but its old name is "id", so it matches, and without regard to case.
    editor.table()->setFilter(QStringLiteral("ID"));
    QVERIFY(!editor.table()->isRowHidden(0));
    QVERIFY(editor.table()->isRowHidden(1));
    // The filter text has to occur within a name; sharing its first letters with "id" is not
    // enough.
    editor.table()->setFilter(QStringLiteral("id2"));
    QVERIFY(editor.table()->isRowHidden(0));
}

void TstRenameEditor::emptySourceKeepsStoredRenames()
{
    UndoRecorder undo;
    TestNode node(makeDataset({"x", "y"}, {{"1", "2"}}));
    Parameter parameter(ParameterKind::RenameColumns, QStringLiteral("RenameColumns"), QStringLiteral("Rename"), &node);
    parameter.setValue(columnRenamesToVariant({ColumnRename(node.dataset().columnId(ColumnIndex(0)), "xx")}));
    // Taken before the editor exists, so the later comparison proves that building the editor
    // writes nothing back. An editor that saved its empty table would lose the rename.
    const QVariant stored = parameter.value();
    node.setStatus(DataNode::NeedsUpdating);
    RenameColumnsParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.table()->rowCount(), 0);
    QVERIFY(!editor.copyButton()->isEnabled());
    const QList<QToolButton *> buttons = editor.findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        // The search goes through nested widgets as well; only buttons placed directly in the
        // editor are checked.
        if (button->parentWidget() == &editor)
            QVERIFY(!button->isEnabled());
    }
    QCOMPARE(parameter.value(), stored);
    QVERIFY(undo.snapshots.isEmpty());
}

void TstRenameEditor::prefixSuffixPreview()
{
    UndoRecorder undo;
    // "a.csv" already has the suffix added below, and the third name looks like markup, which the
    // preview has to show literally.
    TestNode node(makeDataset({"a.csv", "b", "<i>c</i>"}, {{"1", "2", "3"}}));
    Parameter parameter(ParameterKind::RenameColumns, QStringLiteral("RenameColumns"), QStringLiteral("Rename"), &node);
    RenameColumnsParameterWidget editor(nullptr, &parameter);
    PrefixSuffixDialog dialog(editor.table());
    QPushButton *apply = dialog.buttonBox()->button(QDialogButtonBox::Apply);
    QCOMPARE(dialog.previewLabel()->text(), QStringLiteral("No changes"));
    QVERIFY(!apply->isEnabled());
    QCOMPARE(dialog.previewLabel()->textFormat(), Qt::PlainText);
    dialog.typeCombo()->setCurrentIndex(1);
    dialog.skipBox()->setChecked(true);
    QTest::keyClicks(dialog.textEdit(), QStringLiteral(".csv"));
    // "a.csv" is skipped, leaving two names to change, and the first of them serves as the
    // example.
    QCOMPARE(dialog.previewLabel()->text(), QStringLiteral("'Apply' will change 2 names, E.g.: \"b\"->\"b.csv\""));
    apply->click();
    QCOMPARE(dialog.previewLabel()->text(), QStringLiteral("Changes applied"));
    QVERIFY(!apply->isEnabled());
    QCOMPARE(shownNames(editor.table()), (QStringList{"a.csv", "b.csv", "<i>c</i>.csv"}));
    QCOMPARE(undo.snapshots.size(), 1);
}

void TstRenameEditor::replaceDialog_data()
{
    QTest::addColumn<int>("matchType");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QStringList>("result");
    // A plain text search respects case: "ID" has no lower-case "d" and stays.
    QTest::newRow("text") << 0 << QStringLiteral("d") << QStringLiteral("D") << QStringList{"ID", "iD", "kiD"};
    // An exact match compares whole names but ignores case, so "ID" and "id" both change while
    // "kid" does not. The resulting duplicate is accepted.
    QTest::newRow("exact") << 1 << QStringLiteral("ID") << QStringLiteral("key") << QStringList{"key", "key", "kid"};
    // For "kid" the groups are "k" and "id", and swapping them gives "idk". The other names do not
    // start with "k".
    QTest::newRow("regex") << 2 << QStringLiteral("^(k)(.*)") << QStringLiteral("\\2\\1")
                           << QStringList{"ID", "id", "idk"};
    QTest::newRow("invalid regex") << 2 << QStringLiteral("(") << QStringLiteral("x") << QStringList{"ID", "id", "kid"};
}

void TstRenameEditor::replaceDialog()
{
    QFETCH(int, matchType);
    QFETCH(QString, find);
    QFETCH(QString, with);
    QFETCH(QStringList, result);
    TestNode node(makeDataset({"ID", "id", "kid"}, {{"1", "2", "3"}}));
    Parameter parameter(ParameterKind::RenameColumns, QStringLiteral("RenameColumns"), QStringLiteral("Rename"), &node);
    RenameColumnsParameterWidget editor(nullptr, &parameter);
    ReplaceDialog dialog(editor.table());
    dialog.matchTypeCombo()->setCurrentIndex(matchType);
    QTest::keyClicks(dialog.withEdit(), with);
    QTest::keyClicks(dialog.findEdit(), find);
    QPushButton *apply = dialog.buttonBox()->button(QDialogButtonBox::Apply);
    // Apply is expected to be enabled only if the row's result differs from the starting names,
    // which also covers the invalid pattern.
    QCOMPARE(apply->isEnabled(), result != QStringList({"ID", "id", "kid"}));
    if (apply->isEnabled())
        apply->click();
    QCOMPARE(shownNames(editor.table()), result);
}

MIROVANE_TEST_MAIN(TstRenameEditor)
#include "tst_renameeditor.moc"
