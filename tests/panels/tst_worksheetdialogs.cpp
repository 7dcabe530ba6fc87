/*
 * Opens the one-sheet and the several-sheets dialog without showing them, and checks what each
 * reports as chosen and how its child widgets are set up. Each test builds its own dialogs on the
 * stack, so no selection carries over to the next. Children are reached by object name, which ties
 * the tests to the names the dialogs give their widgets. User actions are played by clicking
 * buttons or changing list items in code, after which the results are read straight back.
 */
#include "testmain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "panels/ExcelWorksheetDialog.h"
#include "panels/ExcelWorksheetsDialog.h"

namespace {

// Both dialogs are expected to hand these labels back whole, with the size in brackets included.
// The valid indexes are 0 to 2, which the preselection rows rely on.
const QStringList sheets{"Data (3 cols x 10 rows)", "Totals (2 cols x 4 rows)", "Notes (1 cols x 2 rows)"};

// Select all, unselect all and OK enabled, as "101".
QString buttonStates(const ExcelWorksheetsDialog &dialog)
{
    // The enabled state can be read although the dialog is never shown; visibility would be false
    // here for every button.
    const auto bit = [](const QWidget *widget) { return widget->isEnabled() ? QLatin1Char('1') : QLatin1Char('0'); };
    // Starting from an empty QString makes each + append one character. findChild returns null
    // when no child has that name and type, and the result is dereferenced unchecked, so renaming
    // a widget in the dialog crashes the test instead of failing a comparison.
    return QString() + bit(dialog.findChild<QToolButton *>(QStringLiteral("m_selectAllButton")))
           + bit(dialog.findChild<QToolButton *>(QStringLiteral("m_unselectAllButton")))
           + bit(dialog.findChild<QDialogButtonBox *>(QStringLiteral("m_buttonBox"))->button(QDialogButtonBox::Ok));
}

} // namespace

class TstWorksheetDialogs : public QObject
{
    Q_OBJECT

private slots:
    void oneSheetPreselection_data();
    void oneSheetPreselection();
    void oneSheetLabelSuffix();
    void severalSheetsOpenAllChecked();
    void unselectingAllDisablesOk();
    void checkedSheetsInListOrder();
};

void TstWorksheetDialogs::oneSheetPreselection_data()
{
    // The int and QString column types must match those in the QFETCH calls of the test, because
    // QtTest checks them at run time.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("selected");
    // Index 1 shows that the index is honoured, since the other rows expect the first sheet and
    // would also pass if it were ignored.
    QTest::newRow("second") << 1 << sheets.at(1);
    // An index outside the list falls back to the first sheet, on either side: -1 for no
    // preselection, and 3, which is one past the last of three entries.
    QTest::newRow("none") << -1 << sheets.at(0);
    QTest::newRow("past the end") << 3 << sheets.at(0);
}

void TstWorksheetDialogs::oneSheetPreselection()
{
    QFETCH(int, index);
    QFETCH(QString, selected);
    ExcelWorksheetDialog dialog(nullptr, sheets, QString(), index);
    QCOMPARE(dialog.selectedSheet(), selected);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose Excel sheets"));
    auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("m_comboBox"));
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->toolTip(), QStringLiteral("Select an Excel sheet."));
    // StrongFocus accepts Tab and clicks but not the mouse wheel. The comparison is exact, so
    // WheelFocus, which contains StrongFocus, would fail.
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
}

void TstWorksheetDialogs::oneSheetLabelSuffix()
{
    ExcelWorksheetDialog plain(nullptr, sheets, QString(), 0);
    QCOMPARE(plain.findChild<QLabel *>(QStringLiteral("m_label"))->text(), QStringLiteral("Select Excel sheet to input"));
    // The suffix is joined to the label text unchanged, so the caller supplies the leading space.
    // The empty suffix above leaves the bare sentence.
    ExcelWorksheetDialog replaced(nullptr, sheets, QStringLiteral(" (previously 'Data')"), 0);
    QCOMPARE(replaced.findChild<QLabel *>(QStringLiteral("m_label"))->text(),
             QStringLiteral("Select Excel sheet to input (previously 'Data')"));
    // A sheet name is shown as it is.
    ExcelWorksheetDialog marked(nullptr, sheets, QStringLiteral(" (previously '<b>x</b>')"), 0);
    // With the default automatic format, QLabel could take the <b> tags for rich text and hide
    // them.
    QCOMPARE(marked.findChild<QLabel *>(QStringLiteral("m_label"))->textFormat(), Qt::PlainText);
    ExcelWorksheetsDialog several(nullptr, sheets, QStringLiteral(" <i>y</i>"));
    QCOMPARE(several.findChild<QLabel *>(QStringLiteral("m_label"))->textFormat(), Qt::PlainText);
}

void TstWorksheetDialogs::severalSheetsOpenAllChecked()
{
    ExcelWorksheetsDialog dialog(nullptr, sheets, QString());
    // "011" means that select all is disabled because everything is already checked, while
    // unselect all and OK can be used.
    QCOMPARE(buttonStates(dialog), QStringLiteral("011"));
    QCOMPARE(dialog.checkedSheets(), sheets);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_label"))->text(), QStringLiteral("Check Excel sheets to input"));
    QVERIFY(dialog.minimumSize() == QSize(400, 400));
    QVERIFY(!dialog.findChild<QToolButton *>(QStringLiteral("m_selectAllButton"))->icon().isNull());
}

void TstWorksheetDialogs::unselectingAllDisablesOk()
{
    ExcelWorksheetsDialog dialog(nullptr, sheets, QString());
    dialog.findChild<QToolButton *>(QStringLiteral("m_unselectAllButton"))->click();
    QCOMPARE(buttonStates(dialog), QStringLiteral("100"));
    QVERIFY(dialog.checkedSheets().isEmpty());
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("m_listWidget"));
    // Checking the item from code sends no mouse event, so the buttons have to follow changes in
    // the list itself. With one of three sheets checked, both selection buttons have work to do
    // and OK is allowed, which gives "111".
    list->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(buttonStates(dialog), QStringLiteral("111"));
    dialog.findChild<QToolButton *>(QStringLiteral("m_selectAllButton"))->click();
    QCOMPARE(buttonStates(dialog), QStringLiteral("011"));
}

void TstWorksheetDialogs::checkedSheetsInListOrder()
{
    ExcelWorksheetsDialog dialog(nullptr, sheets, QStringLiteral(" now"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("m_listWidget"));
    // Unchecking the first entry leaves the second and third, and the result must keep their order
    // from the list.
    list->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(dialog.checkedSheets(), (QStringList{sheets.at(1), sheets.at(2)}));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_label"))->text(),
             QStringLiteral("Check Excel sheets to input now"));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the class.
MIROVANE_TEST_MAIN(TstWorksheetDialogs)
#include "tst_worksheetdialogs.moc"
