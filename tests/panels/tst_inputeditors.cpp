/*
 * Drives the editors with which an input is set up (delimiter, fixed widths, schema and meta
 * information) and checks what they report back. Each test builds its own widget or dialog, acts
 * on it by clicks, keys or direct calls, and reads the result from the same object. The tests
 * share the settings store installed in initTestCase and the application clipboard, which the copy
 * and paste test overwrites. Where a widget opens a modal dialog itself, a ModalDriver is set up
 * first and answers the dialog from inside the call that opens it.
 */
#include "testmain.h"

#include "BoxCatcher.h"
#include "ModalDriver.h"

#include "io/InputNode.h"
#include "panels/FixedWidthEditors.h"
#include "panels/SchemaEditors.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "widgets/DelimWidget.h"
#include "widgets/HelpRequest.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/MetaInfoWidget.h"
#include "widgets/TableWidget.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Gathers the entries in index order, so one comparison checks wording, order and number of
// entries together.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// A cell without an item gives an empty string instead of being skipped, so the list index stays
// equal to the row.
QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// Goes through the selection model with Select, which adds to the selection, so several rows can
// be chosen one after the other. The Rows flag widens each index in column 0 to its whole row, and
// clearing first makes the result independent of what was selected before.
void selectTableRows(QTableWidget *table, const QList<int> &rows)
{
    table->clearSelection();
    for (int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

class TstInputEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void delimiterEntries_data();
    void delimiterEntries();
    void customDelimiterField();

    void fixedWidthOperations_data();
    void fixedWidthOperations();
    void fixedWidthStartsEndsAndCount();
    void fixedWidthModeButton();
    void rulerLines_data();
    void rulerLines();
    void previewClicksSelectColumns();
    void previewFallsBackToMonospace();

    void schemaEmptyAcceptTurnsItOff();
    void schemaBlankNameKeepsDialogOpen();
    void schemaCopyAndPaste();
    void schemaSortKeepsValues();
    void schemaPoliciesAndMissingValueColumn();
    void schemaFirstUseStartsFromColumns();

    void metaInfoTurnedOnAsksForText();
    void metaInfoColumnNameOnlyForEveryRow();
    void metaInfoVariables();

    void helpTopics();

private:
    // Holds the settings file of this test class. The directory is removed with the object, so
    // nothing stays behind on disk.
    QTemporaryDir m_dir;
};

// Qt Test calls this once before the other slots. The settings must point into the temporary
// directory before the first editor is built, or the tests would work on whatever store is current
// then.
void TstInputEditors::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("editors.ini"))));
}

// ---- delimiter chooser

void TstInputEditors::delimiterEntries_data()
{
    // The flag tells whether the chooser offers "Automatic", the number is the stored delimiter
    // value and the text is the entry that must be current afterwards.
    QTest::addColumn<bool>("withAutomatic");
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("shown");
    QTest::newRow("input automatic") << true << 0 << "Automatic";
    // The stored value 0 has no entry of its own when "Automatic" is not offered, so the chooser
    // must settle on Comma instead of showing nothing.
    QTest::newRow("output automatic shows comma") << false << 0 << "Comma (,)";
    QTest::newRow("input tab") << true << 4 << "Tab (\\t)";
    QTest::newRow("output unit separator") << false << 9 << "Unit separator (0x1F)";
}

// Checks that the same stored number leads to the right entry with and without "Automatic". That
// entry goes to the front and moves the others down by one, so an index alone does not identify a
// delimiter.
void TstInputEditors::delimiterEntries()
{
    QFETCH(bool, withAutomatic);
    QFETCH(int, given);
    QFETCH(QString, shown);
    DelimWidget widget(nullptr, delimiterFromInt(given), QChar(), withAutomatic);
    QStringList expected{"Comma (,)", "Semi-colon (;)", "Colon (:)", "Pipe (|)", "Caret (^)", "Tab (\\t)",
                         "Unit separator (0x1F)", "Space ( )", "Custom"};
    if (withAutomatic)
        expected.prepend("Automatic");
    QCOMPARE(comboTexts(widget.combo()), expected);
    QCOMPARE(widget.combo()->currentText(), shown);
    // Just the end of the tool tip differs between the two forms, so just the end is compared.
    QVERIFY(widget.combo()->toolTip().endsWith(withAutomatic ? "\n'Automatic' makes an intelligent guess."
                                                             : "\nIf in doubt, choose Comma."));
}

// Follows the custom character field through showing, typing, setting by code and hiding, and
// counts delimChanged along the way to tell user edits from programmatic ones.
void TstInputEditors::customDelimiterField()
{
    DelimWidget widget(nullptr, Delimiter::Comma, QLatin1Char('#'), true);
    widget.show();
    // isVisible() is false for a child until its window is shown, so without this wait the later
    // visibility checks would fail for the wrong reason.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy spy(&widget, &DelimWidget::delimChanged);
    QVERIFY(!widget.customEdit()->isVisible());

    // Custom is the last entry with or without "Automatic", so counting from the end finds it in
    // both forms.
    widget.combo()->setCurrentIndex(widget.combo()->count() - 1);
    QCOMPARE(widget.delimiter(), Delimiter::Custom);
    QVERIFY(widget.customEdit()->isVisible());
    QCOMPARE(widget.customDelimiterChar(), QLatin1Char('#'));
    QCOMPARE(spy.count(), 1);

    // Each keystroke counts, without a change of the combo.
    widget.customEdit()->setFocus();
    // Emptying the field is a change too: the character becomes a null QChar and the signal is
    // sent.
    QTest::keyClick(widget.customEdit(), Qt::Key_Backspace);
    QCOMPARE(widget.customDelimiterChar(), QChar());
    QTest::keyClick(widget.customEdit(), '|');
    QCOMPARE(widget.customDelimiterChar(), QLatin1Char('|'));
    // One signal came from the combo, one from Backspace and one from the typed pipe, which makes
    // 3.
    QCOMPARE(spy.count(), 3);
    // Text set by code is not a user edit.
    widget.customEdit()->setText(QStringLiteral(";"));
    QCOMPARE(spy.count(), 3);

    // Another entry hides the field and keeps its text.
    widget.combo()->setCurrentIndex(1);
    QVERIFY(!widget.customEdit()->isVisible());
    QCOMPARE(widget.customEdit()->text(), QStringLiteral(";"));
}

// ---- fixed widths

void TstInputEditors::fixedWidthOperations_data()
{
    // Each row gives the starting widths, the selected columns, the button to press, and the
    // widths and selection that must result. Columns are counted from 0. A row whose expected
    // widths equal the starting ones says that the operation must be refused.
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QList<int>>("selectedAfter");
    // The width 5 splits into 3 and 2, the larger half first, so the total stays 8. Both halves,
    // at 1 and 2, are selected afterwards.
    QTest::newRow("split odd") << QList<int>{2, 5, 1} << QList<int>{1} << "split" << QList<int>{2, 3, 2, 1}
                               << QList<int>{1, 2};
    QTest::newRow("split of 1 is refused") << QList<int>{1, 4} << QList<int>{0} << "split" << QList<int>{1, 4}
                                           << QList<int>{0};
    // The widths 3, 4 and 5 add up to 12. The merged column takes the place of the first one,
    // index 1, and is the one left selected.
    QTest::newRow("merge three") << QList<int>{1, 3, 4, 5, 2} << QList<int>{1, 2, 3} << "merge"
                                 << QList<int>{1, 12, 2} << QList<int>{1};
    // The new column has width 1 and takes index 1, which pushes the column of width 4 to index 2.
    // The new column is selected, not the one the user started from.
    QTest::newRow("insert left") << QList<int>{3, 4} << QList<int>{1} << "left" << QList<int>{3, 1, 4}
                                 << QList<int>{1};
    // With columns 0 and 1 selected, the new column goes behind the last of them, to index 2.
    QTest::newRow("insert right") << QList<int>{3, 4, 5} << QList<int>{0, 1} << "right" << QList<int>{3, 4, 1, 5}
                                  << QList<int>{2};
    // After column 1 is gone, the column of width 5 moves up into index 1 and is selected, so
    // pressing delete again would take the next column.
    QTest::newRow("delete middle") << QList<int>{3, 4, 5} << QList<int>{1} << "delete" << QList<int>{3, 5}
                                   << QList<int>{1};
    // Nothing moves into the place of the last column, so the selection ends up empty.
    QTest::newRow("delete last") << QList<int>{3, 4, 5} << QList<int>{2} << "delete" << QList<int>{3, 4}
                                 << QList<int>{};
    QTest::newRow("delete every column") << QList<int>{3, 4, 5} << QList<int>{0, 1, 2} << "delete" << QList<int>{}
                                         << QList<int>{};
}

// Runs one operation on a fresh dialog and compares both widths and selection. The untouched
// dialog must not count as modified, otherwise the check after the click would prove nothing.
void TstInputEditors::fixedWidthOperations()
{
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, selected);
    QFETCH(QString, operation);
    QFETCH(QList<int>, expected);
    QFETCH(QList<int>, selectedAfter);
    FixedWidthManualDialog dialog(nullptr, widths, {QStringLiteral("abcdefghijkl")});
    QVERIFY(!dialog.isWindowModified());
    selectTableRows(dialog.table(), selected);
    QCOMPARE(dialog.selectedColumns(), selected);
    // The word from the data row picks the button. Any word other than the four tested here leads
    // to the delete button, so a misspelt operation would press delete.
    QPushButton *button = operation == "split"    ? dialog.splitButton()
                          : operation == "merge"  ? dialog.mergeButton()
                          : operation == "left"   ? dialog.insertLeftButton()
                          : operation == "right"  ? dialog.insertRightButton()
                                                  : dialog.deleteButton();
    // A refused operation shows as a disabled button, and there is nothing to click, so the row
    // ends here.
    if (widths == expected) {
        QVERIFY(!button->isEnabled());
        return;
    }
    QVERIFY(button->isEnabled());
    button->click();
    QCOMPARE(dialog.widths(), expected);
    QCOMPARE(dialog.selectedColumns(), selectedAfter);
    QVERIFY(dialog.isWindowModified());
    // Delete stays possible while more than one column is left.
    QCOMPARE(dialog.deleteButton()->isEnabled(), !selectedAfter.isEmpty() && expected.size() > 1);
}

// Checks the values derived from the widths. Start and end of a column depend on all widths before
// it, so changing the first width must also refresh the rows below.
void TstInputEditors::fixedWidthStartsEndsAndCount()
{
    FixedWidthManualDialog dialog(nullptr, {3, 4}, {});
    // Positions count from 1 and the end is included: widths 3 and 4 cover 1 to 3 and 4 to 7.
    QCOMPARE(columnTexts(dialog.table(), 1), (QStringList{"1", "4"}));
    QCOMPARE(columnTexts(dialog.table(), 2), (QStringList{"3", "7"}));
    QCOMPARE(dialog.countLabel()->text(), QStringLiteral("Columns: 2"));
    QCOMPARE(dialog.table()->verticalHeaderItem(1)->text(), QStringLiteral("Column 2"));
    // The "[*]" is Qt's placeholder for the modified mark. Without it in the title,
    // setWindowModified() would have no place to show that mark.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Fixed Column Widths[*]"));
    // The width sits in a spin box used as cell widget, not in a table item, so it has to be
    // fetched through cellWidget().
    auto *spin = qobject_cast<QSpinBox *>(dialog.table()->cellWidget(0, 0));
    QVERIFY(spin);
    QCOMPARE(spin->maximum(), 9999);
    // With 10 in the first row the second column, still 4 wide, covers 11 to 14.
    spin->setValue(10);
    QCOMPARE(columnTexts(dialog.table(), 1), (QStringList{"1", "11"}));
    QCOMPARE(columnTexts(dialog.table(), 2), (QStringList{"10", "14"}));
    // Index 7 lies past the two columns, and the answer is 1 instead of an access outside the
    // list.
    QCOMPARE(dialog.columnWidth(7), 1);
    // Nothing selected: only the operations that need no selection are open.
    QVERIFY(!dialog.mergeButton()->isEnabled());
    QVERIFY(!dialog.insertLeftButton()->isEnabled());
    QVERIFY(!dialog.deleteButton()->isEnabled());
}

// The edit button exists in both modes and is merely hidden in Automatic, so the test follows its
// visibility while switching forth and back.
void TstInputEditors::fixedWidthModeButton()
{
    FixedWidthAutoManualWidget widget(nullptr, true);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy changed(&widget, &FixedWidthAutoManualWidget::comboChanged);
    QSignalSpy edit(&widget, &FixedWidthAutoManualWidget::manualEditClicked);
    QCOMPARE(comboTexts(widget.combo()), (QStringList{"Automatic", "Manual"}));
    QVERIFY(!widget.editButton()->isVisible());
    widget.combo()->setCurrentIndex(1);
    QCOMPARE(widget.mode(), int(FixedWidthColumnsMode::Manual));
    QVERIFY(widget.editButton()->isVisible());
    widget.editButton()->click();
    QCOMPARE(edit.count(), 1);
    widget.combo()->setCurrentIndex(0);
    QVERIFY(!widget.editButton()->isVisible());
    // One signal for the change to Manual and one for the change back; the click on the edit
    // button adds none.
    QCOMPARE(changed.count(), 2);
}

// A ruler line is needed for each digit of the longest position: 9 needs units alone, 10 adds tens
// and 120 adds hundreds. The length -1 stands for an empty list of lines, which gets no ruler.
void TstInputEditors::rulerLines_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("rulers");
    QTest::newRow("no lines") << -1 << 0;
    QTest::newRow("9 characters") << 9 << 1;
    QTest::newRow("10 characters") << 10 << 2;
    QTest::newRow("120 characters") << 120 << 3;
}

void TstInputEditors::rulerLines()
{
    QFETCH(int, length);
    QFETCH(int, rulers);
    FixedWidthPreviewWidget preview;
    // The second line has a single character, so a ruler 120 characters long cannot have taken its
    // length from the last line.
    const QStringList lines = length < 0 ? QStringList() : QStringList{QString(length, QLatin1Char('x')), "y"};
    preview.setLines(lines);
    QCOMPARE(preview.rulerLineCount(), rulers);
    const QStringList shown = preview.toPlainText().split(QLatin1Char('\n'));
    // Offset 98 is position 99, so the three characters belong to 99, 100 and 101. Read downwards
    // they are 0-9-9, 1-0-0 and 1-0-1, which also shows that a missing hundred is written as 0.
    if (rulers == 3) {
        // Hundreds, tens and units of each position, counted from 1.
        QCOMPARE(shown.at(0).mid(98, 3), QStringLiteral("011"));
        QCOMPARE(shown.at(1).mid(98, 3), QStringLiteral("900"));
        QCOMPARE(shown.at(2).mid(98, 3), QStringLiteral("901"));
        QCOMPARE(shown.at(2).size(), 120);
    }
    // Splitting an empty text gives a list with one empty string, which would not equal the empty
    // list of lines, hence the condition. Otherwise the text follows the rulers unchanged.
    if (rulers > 0)
        QCOMPARE(shown.mid(rulers), lines);
}

// Widths 2, 3, 4 and 5 put the boundaries at 2, 5, 9 and 14 characters. The test first checks the
// mapping from pixels to columns, then the selection slot, then both together through real mouse
// events.
void TstInputEditors::previewClicksSelectColumns()
{
    FixedWidthManualDialog dialog(nullptr, {2, 3, 4, 5}, {QStringLiteral("aabbbccccddddd")});
    FixedWidthPreviewWidget *preview = dialog.preview();
    // Pixel positions are built from the measured character width, so the checks hold with
    // whatever font the preview found.
    const qreal cw = preview->charWidth();
    // Up to and on the boundary between the first two columns: the left one.
    QCOMPARE(preview->columnAt(qFloor(2 * cw)), 0);
    // One pixel past the boundary already belongs to the second column.
    QCOMPARE(preview->columnAt(qFloor(2 * cw) + 1), 1);
    // The text ends at 14 characters, so 15 lies behind the last column and gives -1.
    QCOMPARE(preview->columnAt(int(15 * cw)), -1);

    dialog.onPreviewColClicked(3, false);
    QCOMPARE(dialog.selectedColumns(), QList<int>{3});
    // Shift extends to a contiguous span, never a set with a hole.
    dialog.onPreviewColClicked(1, true);
    // Extending from column 3 to column 1 must fill in column 2 as well.
    QCOMPARE(dialog.selectedColumns(), (QList<int>{1, 2, 3}));
    dialog.onPreviewColClicked(0, false);
    QCOMPARE(dialog.selectedColumns(), QList<int>{0});

    // A real click in the middle of the third column.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int y = preview->viewport()->height() / 2;
    // 6.5 characters lies between the boundaries 5 and 9, so the click must pick index 2.
    QTest::mouseClick(preview->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(int(6.5 * cw), y));
    QCOMPARE(dialog.selectedColumns(), QList<int>{2});
    // 12 characters lies between 9 and 14, which is index 3. With Shift held the span grows from 2
    // to 2 and 3.
    QTest::mouseClick(preview->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(int(12 * cw), y));
    QCOMPARE(dialog.selectedColumns(), (QList<int>{2, 3}));
}

void TstInputEditors::previewFallsBackToMonospace()
{
    FixedWidthPreviewWidget preview;
    QCOMPARE(preview.font().styleHint(), QFont::Monospace);
    QVERIFY(preview.font().fixedPitch());
    // Whatever face was found, the ruler and the boundaries agree only when all characters are as wide.
    const QFontMetricsF metrics(preview.font());
    // In a proportional face "i" is far narrower than "M", so equal advances of the two strings
    // show that the face really is fixed pitch, beyond what the font merely asks for.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiiii")), metrics.horizontalAdvance(QStringLiteral("MMMMM")));
    QVERIFY(preview.isReadOnly());
    // A wrapped line would continue below at the left edge and no longer stand under its ruler
    // positions.
    QCOMPARE(preview.lineWrapMode(), QPlainTextEdit::NoWrap);
}

// ---- schema

void TstInputEditors::schemaEmptyAcceptTurnsItOff()
{
    // The node is never run, so it knows no columns that the dialog could offer.
    InputNode node(0, QStringLiteral("/nowhere/data.csv"), QString(), QString());
    InputSchema schema;
    // The policy is set although the schema has no names, so that the end of the test can tell a
    // schema that was kept from one that was reset.
    schema.extraColumnsPolicy = InputSchema::IgnoreExtra;
    node.setSchema(schema);
    SchemaWidget widget(nullptr, &node);
    QSignalSpy changed(&widget, &SchemaWidget::changed);
    int seen = 0;
    // The driver has to exist before the combo changes, because the dialog opens inside
    // setCurrentIndex() and that call does not return until the dialog is closed.
    ModalDriver<SchemaDialog> driver([&seen](SchemaDialog *dialog) {
        ++seen;
        // The input was never read: nothing to import, an empty table.
        QCOMPARE(dialog->table()->rowCount(), 0);
        QVERIFY(!dialog->importButton()->isEnabled());
        dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    widget.combo()->setCurrentIndex(1);
    QCOMPARE(seen, 1);
    // Accepting a schema without columns puts the combo back to "No", since there would be nothing
    // to apply.
    QCOMPARE(widget.combo()->currentText(), QStringLiteral("No"));
    QVERIFY(!widget.schema().inUse);
    QCOMPARE(widget.schema().extraColumnsPolicy, int(InputSchema::IgnoreExtra));
    QVERIFY(changed.count() >= 1);
}

// Accepting must be refused while a name is blank: a message appears, the dialog stays open and
// the offending row is selected. Once that row has a name, the same button closes the dialog.
void TstInputEditors::schemaBlankNameKeepsDialogOpen()
{
    InputSchema schema;
    schema.inUse = true;
    schema.columnNames = QStringList{"id", "", "name"};
    SchemaDialog dialog(nullptr, schema, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    BoxCatcher boxes;
    dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(boxes.texts, QStringList{"Column names in the schema cannot be blank."});
    QVERIFY(dialog.isVisible());
    // Rejected is also the value a dialog has before it is finished. Together with the visible
    // dialog this shows that OK did not close it.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.table()->selectedRows(), QList<int>{1});
    // Nothing was lost: the names stand as they were.
    QCOMPARE(dialog.schema().columnNames, schema.columnNames);

    dialog.table()->item(1, 0)->setText(QStringLiteral("when"));
    dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Still the one message from the first attempt, so the second OK raised no other.
    QCOMPARE(boxes.texts.size(), 1);
}

// Names travel over the clipboard as one CSV line. The names hold a comma and quotes, so copying
// and pasting must agree on quoting or the round trip would break them apart.
void TstInputEditors::schemaCopyAndPaste()
{
    InputSchema schema;
    schema.inUse = true;
    schema.columnNames = QStringList{"id", "last, first", "say \"hi\""};
    schema.missingValues = QStringList{"0", "", "-"};
    SchemaDialog dialog(nullptr, schema, {});
    dialog.copyButton()->click();
    // The plain name stays bare, the one with a comma is put in quotes, and in the last one each
    // inner quote is doubled as well.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("id,\"last, first\",\"say \"\"hi\"\"\""));
    // Copying reads the table and must not mark the dialog as changed.
    QVERIFY(!dialog.isWindowModified());

    // Into an empty table the copy gives back the same names.
    SchemaDialog empty(nullptr, InputSchema(), {});
    empty.pasteButton()->click();
    QCOMPARE(empty.schema().columnNames, schema.columnNames);

    // Below the selected row, the pasted rows selected; only the first line counts.
    QApplication::clipboard()->setText(QStringLiteral("x,y\nnot,this"));
    selectTableRows(dialog.table(), {0});
    dialog.pasteButton()->click();
    // The two names go in behind row 0, and the second clipboard line, "not,this", leaves no
    // trace.
    QCOMPARE(dialog.schema().columnNames, (QStringList{"id", "x", "y", "last, first", "say \"hi\""}));
    // Pasted rows start with an empty missing value and the old values move along with their
    // names, so "-" goes from index 2 to index 4.
    QCOMPARE(dialog.schema().missingValues, (QStringList{"0", "", "", "", "-"}));
    QCOMPARE(dialog.table()->selectedRows(), (QList<int>{1, 2}));
    QVERIFY(dialog.isWindowModified());

    // Text without rows adds nothing.
    QApplication::clipboard()->setText(QString());
    dialog.pasteButton()->click();
    QCOMPARE(dialog.table()->rowCount(), 5);
}

// Sorting must move whole rows. Each missing value is the first letter of its name, so a value
// left behind would show up at once.
void TstInputEditors::schemaSortKeepsValues()
{
    InputSchema schema;
    schema.inUse = true;
    schema.columnNames = QStringList{"beta", "Alpha", "alpha", "Beta"};
    schema.missingValues = QStringList{"b", "A", "a", "B"};
    SchemaDialog dialog(nullptr, schema, {});
    dialog.sortAscendingButton()->click();
    // The order is case sensitive, with capitals first: "Beta" comes before "alpha".
    QCOMPARE(dialog.schema().columnNames, (QStringList{"Alpha", "Beta", "alpha", "beta"}));
    QCOMPARE(dialog.schema().missingValues, (QStringList{"A", "B", "a", "b"}));
    dialog.sortDescendingButton()->click();
    QCOMPARE(dialog.schema().columnNames, (QStringList{"beta", "alpha", "Beta", "Alpha"}));
    QCOMPARE(dialog.schema().missingValues, (QStringList{"b", "a", "B", "A"}));
}

// Follows one dialog through a change of policy, the enabling of its buttons, adding, clearing and
// importing. The steps build on one another, so their order matters.
void TstInputEditors::schemaPoliciesAndMissingValueColumn()
{
    InputSchema schema;
    schema.inUse = true;
    schema.columnNames = QStringList{"a", "b"};
    schema.missingValues = QStringList{"1", "2"};
    schema.missingColumnsPolicy = InputSchema::MissingIsError;
    schema.extraColumnsPolicy = InputSchema::ExtraIsError;
    SchemaDialog dialog(nullptr, schema, {"x"});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Schema[*]"));
    // Missing values have no use while a missing column is an error, so their column is hidden
    // until that policy changes.
    QVERIFY(dialog.table()->isColumnHidden(1));
    QCOMPARE(comboTexts(dialog.extraColsCombo()), (QStringList{"Add to end", "Ignore", "Treat as an error"}));
    // Hidden values stay in the schema.
    QCOMPARE(dialog.schema().missingValues, schema.missingValues);
    // The whole schema must come back equal, so opening the dialog alone alters nothing, hidden
    // parts included.
    QCOMPARE(dialog.schema(), schema);
    dialog.missingColsCombo()->setCurrentIndex(0);
    QVERIFY(!dialog.table()->isColumnHidden(1));
    QVERIFY(dialog.isWindowModified());

    // Buttons follow the rows and the selection.
    QVERIFY(!dialog.deleteButton()->isEnabled());
    QVERIFY(!dialog.upButton()->isEnabled());
    selectTableRows(dialog.table(), {1});
    QVERIFY(dialog.deleteButton()->isEnabled());
    QVERIFY(dialog.upButton()->isEnabled());
    // Row 1 is the last of two, so it can move up but not down.
    QVERIFY(!dialog.downButton()->isEnabled());
    dialog.addButton()->click();
    QCOMPARE(dialog.table()->rowCount(), 3);
    // The new row goes behind the selected row 1 and becomes the selection itself, ready for its
    // name.
    QCOMPARE(dialog.table()->selectedRows(), QList<int>{2});
    dialog.clearButton()->click();
    QCOMPARE(dialog.table()->rowCount(), 0);
    QVERIFY(!dialog.sortAscendingButton()->isEnabled());
    QVERIFY(!dialog.copyButton()->isEnabled());
    // Import replaces everything with the input's columns.
    dialog.importButton()->click();
    QCOMPARE(dialog.schema().columnNames, QStringList{"x"});
}

// Tells two kinds of unused schema apart: one without names is filled from the input's columns,
// while one that already has names keeps them.
void TstInputEditors::schemaFirstUseStartsFromColumns()
{
    SchemaDialog fresh(nullptr, InputSchema(), {"id", "name"});
    QCOMPARE(fresh.schema().columnNames, (QStringList{"id", "name"}));
    QVERIFY(fresh.importButton()->isEnabled());
    // A schema switched off keeps its own names: those come back, not the input's.
    InputSchema off;
    off.columnNames = QStringList{"kept"};
    SchemaDialog again(nullptr, off, {"id", "name"});
    QCOMPARE(again.schema().columnNames, QStringList{"kept"});
}

// ---- meta information

void TstInputEditors::metaInfoTurnedOnAsksForText()
{
    // Starts at index 0, where no information is added, which is why the edit button is hidden at
    // first.
    MetaInfoWidget widget(nullptr, 0, QStringLiteral("old $(FileName)"), QStringLiteral("Meta Info"), true);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy changed(&widget, &MetaInfoWidget::changed);
    QVERIFY(!widget.editButton()->isVisible());
    ModalDriver<MetaInfoTextDialog> cancel([](MetaInfoTextDialog *dialog) {
        dialog->textEdit()->setText(QStringLiteral("thrown away"));
        dialog->reject();
    });
    // Cancelling the text dialog discards the typed text but keeps the new placement, so the
    // change is still announced once.
    widget.combo()->setCurrentIndex(2);
    QCOMPARE(cancel.count, 1);
    QCOMPARE(widget.placement(), int(MetaInfoPlacement::AtEnd));
    QCOMPARE(widget.text(), QStringLiteral("old $(FileName)"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(widget.editButton()->isVisible());

    // Between two placements that add information, no dialog.
    widget.combo()->setCurrentIndex(1);
    QCOMPARE(cancel.count, 1);
    QCOMPARE(changed.count(), 2);
}

// The same dialog is opened for placement 1 and then for placement 3, and its column name field
// may appear just for the latter.
void TstInputEditors::metaInfoColumnNameOnlyForEveryRow()
{
    MetaInfoWidget widget(nullptr, 1, QStringLiteral("t"), QStringLiteral("Meta Info"), true);
    QSignalSpy changed(&widget, &MetaInfoWidget::changed);
    // Records for each opening whether the field was offered; the expected list is false, then
    // true.
    QList<bool> shown;
    ModalDriver<MetaInfoTextDialog> driver([&shown](MetaInfoTextDialog *dialog) {
        shown << !dialog->columnNameEdit()->isHidden();
        dialog->columnNameEdit()->setText(QStringLiteral("Source"));
        dialog->textEdit()->setText(QStringLiteral("$(DataRows) rows"));
        dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    widget.editButton()->click();
    widget.combo()->setCurrentIndex(3);
    // The placement went from 1 to 3, both of which add information, so the combo opened no dialog
    // and the count is still 1.
    QCOMPARE(driver.count, 1);
    widget.editButton()->click();
    QCOMPARE(shown, (QList<bool>{false, true}));
    QCOMPARE(widget.text(), QStringLiteral("$(DataRows) rows"));
    QCOMPARE(widget.columnName(), QStringLiteral("Source"));
    // Two accepted edits and one change of placement make 3.
    QCOMPARE(changed.count(), 3);
}

// Compares the variables offered with and without a file, then inserts one of them twice by way of
// the combo.
void TstInputEditors::metaInfoVariables()
{
    MetaInfoTextDialog clipboard(nullptr, QString(), QString(), false, false);
    QCOMPARE(comboTexts(clipboard.variableCombo()),
             (QStringList{"<select>", "$(ComputerName)", "$(CurrentDate)", "$(CurrentDateTime)", "$(DataColumns)",
                          "$(DataRows)", "$(DataValues)", "$(UserName)"}));
    MetaInfoTextDialog file(nullptr, QStringLiteral("at "), QString(), true, false);
    QCOMPARE(file.variableCombo()->count(), 16);
    QCOMPARE(file.windowTitle(), QStringLiteral("Meta Information"));
    const int date = file.variableCombo()->findText(QStringLiteral("$(CurrentDate)"));
    // The cursor goes to the end without selecting, so the variable lands behind "at " instead of
    // replacing it.
    file.textEdit()->end(false);
    file.variableCombo()->setCurrentIndex(date);
    // The combo falls back to its first entry after each insertion. If it stayed on the variable,
    // choosing the same one again would be no change and insert nothing.
    QCOMPARE(file.variableCombo()->currentIndex(), 0);
    file.variableCombo()->setCurrentIndex(date);
    QCOMPARE(file.textEdit()->text(), QStringLiteral("at $(CurrentDate)$(CurrentDate)"));
    QCOMPARE(file.variableCombo()->currentIndex(), 0);
    file.clearButton()->click();
    QVERIFY(file.textEdit()->text().isEmpty());
    // Empty fields are marked but accepted.
    QVERIFY(file.textEdit()->highlightEmpty());
    file.buttonBox()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(file.result(), int(QDialog::Accepted));
}

void TstInputEditors::helpTopics()
{
    QStringList topics;
    // The viewer is global and the lambda refers to a local list, so it must be taken out again
    // before this function returns. While it is set, topics are collected in the order of the
    // clicks.
    setHelpTopicViewer([&topics](QWidget *, const QString &topic) { topics << topic; });
    MetaInfoTextDialog meta(nullptr, QString(), QString(), true, true);
    meta.buttonBox()->button(QDialogButtonBox::Help)->click();
    FixedWidthManualDialog widths(nullptr, {1}, {});
    widths.buttonBox()->button(QDialogButtonBox::Help)->click();
    SchemaDialog schema(nullptr, InputSchema(), {});
    schema.buttonBox()->button(QDialogButtonBox::Help)->click();
    setHelpTopicViewer(nullptr);
    QCOMPARE(topics, (QStringList{"Meta_info", "Fixed_width_format", "Schemas"}));
}

// The moc output has to be included after this line because a class with Q_OBJECT is declared in a
// source file and not in a header.
MIROVANE_TEST_MAIN(TstInputEditors)
#include "tst_inputeditors.moc"
