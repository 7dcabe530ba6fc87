/*
 * Drives a ValueDialog, which shows one table cell as text, through its buttons and its model, and
 * checks the title, the shown text, the clipboard and the button states. Each test builds a model
 * with makeModel, opens the dialog on one index without showing it, and finds child widgets by
 * object name, so those names are part of what is tested. The model is deleted while a dialog on
 * it still exists, so the dialog has to cope with losing it. Settings and the clipboard are shared
 * by the whole process, which is why init resets them.
 */
#include "testmain.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QToolButton>

#include "settings/Settings.h"
#include "widgets/ValueDialog.h"

namespace {

// The order fixes the meaning of each digit in enabledStates, so reordering the names means
// rewriting the expected strings. Inside TstValueDialog the same name refers to the test slot,
// which hides this array.
const char *const navigationButtons[] = {"m_scrollXLeftButton", "m_scrollLeftButton",  "m_scrollRightButton",
                                         "m_scrollXRightButton", "m_scrollTopButton",  "m_scrollUpButton",
                                         "m_scrollDownButton",   "m_scrollBottomButton"};

// A table of rows x columns whose cells read "r<row>c<column>", headed Name, Age, City, ...
QStandardItemModel *makeModel(int rows, int columns, QObject *parent)
{
    // The parent frees the model if a failed check returns from a test before its delete.
    auto *model = new QStandardItemModel(rows, columns, parent);
    const QStringList names{"Name", "Age", "City", "Zip"};
    // Past the fourth column the heading falls back to the 1-based number, so column 4 would be
    // headed 5.
    for (int column = 0; column < columns; ++column)
        model->setHeaderData(column, Qt::Horizontal, names.value(column, QString::number(column + 1)));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            model->setData(model->index(row, column), QStringLiteral("r%1c%2").arg(row).arg(column));
    }
    return model;
}

// Returns null when no child has that object name, and callers use the result at once, so a button
// renamed in the dialog has to be renamed here too.
QToolButton *button(const ValueDialog &dialog, const char *name)
{
    return dialog.findChild<QToolButton *>(QLatin1String(name));
}

// The eight navigation buttons' enabled states as a string of 0 and 1, in form order.
QString enabledStates(const ValueDialog &dialog)
{
    QString states;
    for (const char *name : navigationButtons)
        states += button(dialog, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

QString shownText(const ValueDialog &dialog)
{
    return dialog.findChild<QPlainTextEdit *>(QStringLiteral("m_textEdit"))->toPlainText();
}

} // namespace

// Qt Test calls the test slots in the order declared, with init before each test and again before
// each data row. A slot ending in _data fills the table for the slot of the same name.
class TstValueDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void titleCountsUtf16Units_data();
    void titleCountsUtf16Units();
    void whitespaceSymbolsNeverReachTheCopy();
    void storedTextWinsOverTheDisplay();
    void navigationButtons_data();
    void navigationButtons();
    void navigationMoves_data();
    void navigationMoves();
    void shrinkingTableMovesToARemainingCell();
    void emptiedTableShowsNothing();
    void whitespaceChoiceIsRemembered();
};

void TstValueDialog::init()
{
    // whitespaceChoiceIsRemembered leaves this setting on, and a new dialog starts from it; a
    // leftover true would turn the plain text expected elsewhere into symbols.
    Settings::current()->setShowWhitespaceValueWindow(false);
    QApplication::clipboard()->clear();
}

void TstValueDialog::titleCountsUtf16Units_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty cell") << "" << "City" << "Value Row 2, Column 'City', 0 character(s)";
    QTest::newRow("plain") << "Bonn" << "City" << "Value Row 2, Column 'City', 4 character(s)";
    // The four UTF-8 bytes are one character that QString stores as a surrogate pair, so the count
    // is 1 + 2 = 3.
    QTest::newRow("outside the BMP counts 2") << QString::fromUtf8("a\xF0\x9F\x98\x80") << "City"
                                              << "Value Row 2, Column 'City', 3 character(s)";
    QTest::newRow("line breaks count") << "a\r\nb" << "City" << "Value Row 2, Column 'City', 4 character(s)";
    // The %1 must come through as it is: filling the title with chained arg() calls could put the
    // count into the heading instead.
    QTest::newRow("header with a placeholder") << "x" << "Col %1" << "Value Row 2, Column 'Col %1', 1 character(s)";
    // An empty heading stays empty; the column number does not stand in for it.
    QTest::newRow("no header name") << "x" << "" << "Value Row 2, Column '', 1 character(s)";
}

void TstValueDialog::titleCountsUtf16Units()
{
    QFETCH(QString, value);
    QFETCH(QString, header);
    QStandardItemModel *model = makeModel(3, 3, this);
    model->setData(model->index(1, 2), value);
    model->setHeaderData(2, Qt::Horizontal, header);
    // Model indexes start at 0 and the title's rows at 1, so row 1 is expected as Row 2.
    ValueDialog dialog(nullptr, model, model->index(1, 2));
    QTEST(dialog.windowTitle(), "title");
    // The text box shows CR LF as one line break; the title counts what is stored.
    QCOMPARE(shownText(dialog), QString(value).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QCOMPARE(dialog.value(), value);
    delete model;
}

void TstValueDialog::whitespaceSymbolsNeverReachTheCopy()
{
    QStandardItemModel *model = makeModel(2, 2, this);
    const QString value = QStringLiteral("a b\tc\nd");
    model->setData(model->index(0, 0), value);
    ValueDialog dialog(nullptr, model, model->index(0, 0));
    const QString title = dialog.windowTitle();

    button(dialog, "m_showWhitespaceButton")->click();
    // Space, tab and line feed become U+00B7, U+2192 and U+21B5, one symbol each, and the line
    // break itself is gone. The literal is split after each symbol because b, c and d are hex
    // digits and would be read as part of the escape before them.
    QCOMPARE(shownText(dialog), QString::fromUtf8("a\xC2\xB7""b\xE2\x86\x92""c\xE2\x86\xB5""d"));
    QCOMPARE(dialog.windowTitle(), title);
    // Copied while the symbols are still on display, so the text box's content cannot simply be
    // passed on.
    button(dialog, "m_copyButton")->click();
    QCOMPARE(QApplication::clipboard()->text(), value);

    button(dialog, "m_showWhitespaceButton")->click();
    QCOMPARE(shownText(dialog), value);
    delete model;
}

// A data view that shows whitespace as symbols keeps the stored text in Qt::UserRole.
void TstValueDialog::storedTextWinsOverTheDisplay()
{
    QStandardItemModel *model = makeModel(1, 1, this);
    model->setData(model->index(0, 0), QString::fromUtf8("a\xC2\xB7""b"), Qt::DisplayRole);
    model->setData(model->index(0, 0), QStringLiteral("a b"), Qt::UserRole);
    model->setHeaderData(0, Qt::Horizontal, QString::fromUtf8("my\xC2\xB7""col"), Qt::DisplayRole);
    model->setHeaderData(0, Qt::Horizontal, QStringLiteral("my col"), Qt::UserRole);
    ValueDialog dialog(nullptr, model, model->index(0, 0));
    // Display and stored text are both three characters long, so the count in the title cannot
    // tell them apart; the value and the column name do.
    QCOMPARE(dialog.value(), QStringLiteral("a b"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Value Row 1, Column 'my col', 3 character(s)"));
    delete model;
}

void TstValueDialog::navigationButtons_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("enabled"); // first col, left, right, last col, first row, up, down, last row
    QTest::newRow("one cell") << 1 << 1 << 0 << 0 << "00000000";
    // Nothing lies left of or above row 0, column 0, so first column, left, first row and up are
    // off, and the two buttons after each of those pairs are on.
    QTest::newRow("top left") << 3 << 3 << 0 << 0 << "00110011";
    QTest::newRow("bottom right") << 3 << 3 << 2 << 2 << "11001100";
    QTest::newRow("middle") << 3 << 3 << 1 << 1 << "11111111";
    QTest::newRow("one row") << 1 << 3 << 0 << 1 << "11110000";
    QTest::newRow("one column") << 3 << 1 << 1 << 0 << "00001111";
}

void TstValueDialog::navigationButtons()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, row);
    QFETCH(int, column);
    QStandardItemModel *model = makeModel(rows, columns, this);
    ValueDialog dialog(nullptr, model, model->index(row, column));
    QTEST(enabledStates(dialog), "enabled");
    delete model;
}

void TstValueDialog::navigationMoves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Each move starts at row 2, column 2 of a table with 5 rows and 4 columns. Down gives row 3
    // and last row gives 4, while right and last column both end at column 3.
    QTest::newRow("first column") << "m_scrollXLeftButton" << 2 << 0;
    QTest::newRow("left") << "m_scrollLeftButton" << 2 << 1;
    QTest::newRow("right") << "m_scrollRightButton" << 2 << 3;
    QTest::newRow("last column") << "m_scrollXRightButton" << 2 << 3;
    QTest::newRow("first row") << "m_scrollTopButton" << 0 << 2;
    QTest::newRow("up") << "m_scrollUpButton" << 1 << 2;
    QTest::newRow("down") << "m_scrollDownButton" << 3 << 2;
    QTest::newRow("last row") << "m_scrollBottomButton" << 4 << 2;
}

void TstValueDialog::navigationMoves()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    QStandardItemModel *model = makeModel(5, 4, this);
    ValueDialog dialog(nullptr, model, model->index(2, 2));
    // The temporary byte array lives until the end of the statement, so the pointer stays valid
    // during the lookup.
    button(dialog, name.toLatin1().constData())->click();
    QCOMPARE(dialog.row(), row);
    QCOMPARE(dialog.column(), column);
    QCOMPARE(dialog.value(), QStringLiteral("r%1c%2").arg(row).arg(column));
    QVERIFY(dialog.windowTitle().startsWith(QStringLiteral("Value Row %1,").arg(row + 1)));
    delete model;
}

// Timers and file watching go on under a modal dialog: a re-run may shrink the table it shows.
void TstValueDialog::shrinkingTableMovesToARemainingCell()
{
    QStandardItemModel *model = makeModel(5, 4, this);
    ValueDialog dialog(nullptr, model, model->index(4, 3));
    QCOMPARE(dialog.value(), QStringLiteral("r4c3"));

    // Rows 2 to 4 go, so the dialog falls back from row 4 to row 1, now the last, and keeps column
    // 3. No event loop runs before the checks: the dialog has to follow within the removal itself.
    model->removeRows(2, 3);
    QCOMPARE(dialog.row(), 1);
    QCOMPARE(dialog.value(), QStringLiteral("r1c3"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Value Row 2, Column 'Zip', 4 character(s)"));
    QCOMPARE(enabledStates(dialog), QStringLiteral("11001100"));

    // Columns 1 to 3 go. With one column left the four sideways buttons are off, and on the last
    // of two rows only first row and up stay on.
    model->removeColumns(1, 3);
    QCOMPARE(dialog.column(), 0);
    QCOMPARE(dialog.value(), QStringLiteral("r1c0"));
    QCOMPARE(enabledStates(dialog), QStringLiteral("00001100"));

    // Navigation asks the model, not what the dialog saw last.
    button(dialog, "m_scrollTopButton")->click();
    QCOMPARE(dialog.value(), QStringLiteral("r0c0"));

    // A value changed by the re-run shows at once.
    model->setData(model->index(0, 0), QStringLiteral("new"));
    QCOMPARE(shownText(dialog), QStringLiteral("new"));
    delete model;
}

void TstValueDialog::emptiedTableShowsNothing()
{
    QStandardItemModel *model = makeModel(3, 2, this);
    ValueDialog dialog(nullptr, model, model->index(1, 1));
    // The two columns remain, so having no rows must be enough for the empty state, in which the
    // title names neither row nor column.
    model->removeRows(0, 3);
    QCOMPARE(dialog.value(), QString());
    QCOMPARE(shownText(dialog), QString());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Value"));
    QCOMPARE(enabledStates(dialog), QStringLiteral("00000000"));
    button(dialog, "m_copyButton")->click();
    QCOMPARE(QApplication::clipboard()->text(), QString());

    // The model going away leaves the dialog empty, not dangling.
    delete model;
    // Filling the dialog again after the deletion must notice that the model is gone instead of
    // reading through an old pointer.
    dialog.onPopulateText();
    QCOMPARE(enabledStates(dialog), QStringLiteral("00000000"));
}

void TstValueDialog::whitespaceChoiceIsRemembered()
{
    QStandardItemModel *model = makeModel(1, 1, this);
    {
        // The block destroys the first dialog before the second one opens, so its whitespace
        // choice and its size must both have been stored by then.
        ValueDialog dialog(nullptr, model, model->index(0, 0));
        QVERIFY(!button(dialog, "m_showWhitespaceButton")->isChecked());
        QVERIFY(button(dialog, "m_showWhitespaceButton")->toolTip().contains(QStringLiteral("invisible")));
        button(dialog, "m_showWhitespaceButton")->click();
        dialog.resize(520, 300);
    }
    QVERIFY(Settings::current()->showWhitespaceValueWindow());
    ValueDialog again(nullptr, model, model->index(0, 0));
    QVERIFY(button(again, "m_showWhitespaceButton")->isChecked());
    QCOMPARE(again.size(), QSize(520, 300));
    delete model;
}

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file; the
// included name has to follow the name of the source.
MIROVANE_TEST_MAIN(TstValueDialog)
#include "tst_valuedialog.moc"
