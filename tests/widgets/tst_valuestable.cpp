/*
 * Checks what a ValuesTableWidget puts on the clipboard, as comma-separated text and as an HTML
 * table, along with its size hint, and then a TextEditDlg in its editable and read-only forms. The
 * copy tests load cells through fill, select a range where one is needed, and copy by calling the
 * slot or pressing keys. Expected text and HTML are spelled out in full, so separators, quoting
 * and tags are fixed by the test. The text dialog is really shown and run modally, with its
 * buttons clicked from queued timers.
 */
#include "testmain.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "widgets/TextEditDlg.h"
#include "widgets/ValuesTableWidget.h"

namespace {

void fill(ValuesTableWidget &table, const QStringList &header, const QList<QStringList> &rows)
{
    // The counts come before the content: labels are set just for columns that exist, and an item
    // needs an existing row and column. The table owns the items, and filling it again replaces
    // those already in a cell.
    table.setColumnCount(header.size());
    table.setHorizontalHeaderLabels(header);
    table.setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            table.setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    }
}

} // namespace

// The exploration dialogs' values table (copying the selection) and the long-text dialog.
class TstValuesTable : public QObject
{
    Q_OBJECT

private slots:
    void copy_data();
    void copy();
    void ctrlCCopiesWithHeaderAndShiftWithout();
    void noSelectionCopiesNothing();
    void sizeHintFollowsRows();

    void textDialog_data();
    void textDialog();
};

// In the last case the quote inside the second value is doubled and the value is wrapped in
// quotes, which gives three quotes at its end, while %1 has to survive unreplaced. The HTML uses
// entities instead, and a,b stays unquoted there.
void TstValuesTable::copy_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<int>>("hiddenRows");
    QTest::addColumn<QList<int>>("hiddenColumns");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    const QList<QStringList> plain{{QStringLiteral("Ann"), QStringLiteral("31")},
                                   {QStringLiteral("Bob"), QStringLiteral("42")}};
    // Lines are joined by CR LF with none after the last one.
    QTest::newRow("2 x 2") << plain << QList<int>() << QList<int>()
                           << QStringLiteral("Name,Age\r\nAnn,31\r\nBob,42")
                           << QStringLiteral("<table><tr><th>Name</th><th>Age</th></tr><tr><td>Ann</td><td>31</td>"
                                             "</tr><tr><td>Bob</td><td>42</td></tr></table>");
    // Hiding row 0 and column 1 leaves only Name and Bob: a hidden column drops out of the header
    // too.
    QTest::newRow("hidden row and column") << plain << QList<int>{0} << QList<int>{1}
                                           << QStringLiteral("Name\r\nBob")
                                           << QStringLiteral("<table><tr><th>Name</th></tr><tr><td>Bob</td></tr>"
                                                             "</table>");
    // Values are quoted as in comma-separated files and escaped in the HTML.
    QTest::newRow("comma, quote, markup") << QList<QStringList>{{QStringLiteral("a,b"), QStringLiteral("<i>%1\"")}}
                                          << QList<int>() << QList<int>()
                                          << QStringLiteral("Name,Age\r\n\"a,b\",\"<i>%1\"\"\"")
                                          << QStringLiteral("<table><tr><th>Name</th><th>Age</th></tr><tr><td>a,b"
                                                            "</td><td>&lt;i&gt;%1&quot;</td></tr></table>");
}

void TstValuesTable::copy()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, hiddenRows);
    QFETCH(QList<int>, hiddenColumns);
    QFETCH(QString, text);
    QFETCH(QString, html);
    ValuesTableWidget table;
    fill(table, {QStringLiteral("Name"), QStringLiteral("Age")}, rows);
    for (int r : hiddenRows)
        table.setRowHidden(r, true);
    for (int c : hiddenColumns)
        table.setColumnHidden(c, true);
    // The range spans hidden rows and columns as well, so it is the copy that has to leave them
    // out.
    table.setRangeSelected(QTableWidgetSelectionRange(0, 0, rows.size() - 1, 1), true);
    table.onCopySelectedWithHeader();
    // The clipboard owns this object, so it is read before anything else is copied.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), text);
    QCOMPARE(data->html(), html);
}

void TstValuesTable::ctrlCCopiesWithHeaderAndShiftWithout()
{
    ValuesTableWidget table;
    fill(table, {QStringLiteral("Value")}, {{QStringLiteral("shown")}});
    // The raw value behind an altered display text is what is copied.
    table.item(0, 0)->setData(Qt::UserRole, QStringLiteral("raw"));
    // Range bounds are inclusive, so four zeros select the one cell.
    table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Value\r\nraw"));
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("raw"));
}

void TstValuesTable::noSelectionCopiesNothing()
{
    ValuesTableWidget table;
    fill(table, {QStringLiteral("Value")}, {{QStringLiteral("x")}});
    // Lets the check tell a cleared clipboard from an untouched one: copying without a selection
    // must empty it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    table.onCopySelectedWithHeader();
    QCOMPARE(QApplication::clipboard()->text(), QString());
    QMenu *menu = table.createCopyMenu();
    for (QAction *action : menu->actions())
        QVERIFY(!action->isEnabled());
    delete menu;
}

void TstValuesTable::sizeHintFollowsRows()
{
    ValuesTableWidget table;
    fill(table, {QStringLiteral("Value")}, {});
    const int row = table.verticalHeader()->defaultSectionSize();
    const int header = table.horizontalHeader()->sizeHint().height();
    // An empty table asks for the height of two rows. With rows 30 pixels high and a header of 25
    // that is 85, while five rows below give 5 * 30 + 25 + 2 = 177.
    QCOMPARE(table.sizeHint().height(), 2 * row + header);
    QList<QStringList> many;
    for (int i = 0; i < 5; ++i)
        many.append({QString::number(i)});
    fill(table, {QStringLiteral("Value")}, many);
    QCOMPARE(table.sizeHint().height(), 5 * row + header + 2);
    for (int i = 0; i < 2000; ++i)
        many.append({QString::number(i)});
    // At 2005 rows the plain sum would far exceed a usual screen, so the hint has to stop at nine
    // tenths of the available height.
    fill(table, {QStringLiteral("Value")}, many);
    QVERIFY(table.sizeHint().height() <= int(table.screen()->availableGeometry().height() * 0.9));
}

void TstValuesTable::textDialog_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("editable") << false << QStringLiteral("Edit the description.");
    QTest::newRow("read-only") << true << QStringLiteral("Description");
}

void TstValuesTable::textDialog()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, toolTip);
    TextEditDlg dialog(nullptr, QStringLiteral("Description"), QStringLiteral("old"), readOnly);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Description"));
    QCOMPARE(dialog.textEdit()->toolTip(), toolTip);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Keys are inserted at the cursor, so it has to stand behind the old text for the result to
    // read "old new".
    dialog.textEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(dialog.textEdit(), QStringLiteral(" new"));
    QCOMPARE(dialog.text(), readOnly ? QStringLiteral("old") : QStringLiteral("old new"));
    // exec() blocks until the dialog closes, so the click is queued beforehand and runs inside the
    // event loop of exec().
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.buttonBox()->button(QDialogButtonBox::Ok)->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

MIROVANE_TEST_MAIN(TstValuesTable)
#include "tst_valuestable.moc"
