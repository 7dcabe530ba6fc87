/*
 * Drives the duplicate-search dialog through its public methods and child widgets and checks what
 * it reports. Small tables come from people(), a dialog is built on them with its options as
 * constructor arguments, onRun() searches, and the summaries, labels and result view are read
 * back. onRun() returns only when the search has finished or been stopped, so results can be
 * checked on the next line. Columns are numbered from 1 in the constructor but from 0 in the
 * result view and the models. Stopping is tested with zero timers that fire while onRun() is still
 * working.
 */
#include "explore/ExploreDuplicatesDialog.h"
#include "panels/DataTableView.h"
#include "settings/Settings.h"
#include "transforms/row/TransformDedupe.h"
#include "widgets/ValuesTableWidget.h"

#include "TableRows.h"
#include "testmain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>

namespace {

// Builds a two-column table with the header first, last. The rows keep the order given, so a row's
// position in the list is its index in the checks that follow.
Dataset people(const QList<QStringList> &rows)
{
    Dataset dataset;
    dataset.setColumnCount(2);
    dataset.setHeader({QStringLiteral("first"), QStringLiteral("last")});
    for (const QStringList &row : rows)
        dataset.appendRow(row);
    return dataset;
}

// Reads one column of a summary table from top to bottom, so a whole column can be compared in one
// check. Each row must have an item in that column, because item() returns null for a cell that
// was never filled.
QStringList tableColumn(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

} // namespace

class TestExploreDuplicates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openingOptions();
    void exactSearchSummaries();
    void fuzzyClosenessRows();
    void noDuplicates();
    void texts_data();
    void texts();
    void stopClearsTheFlag();
    void closingStopsTheSearch();
    void hidingRowsAndColumns();
    void resultViewIsTheDataView();

private:
    QTemporaryDir m_dir;
};

void TestExploreDuplicates::initTestCase()
{
    // The settings live in a temporary directory, so a run neither reads nor changes the user's
    // own. The directory is a member and therefore outlasts the test methods.
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("dupes.ini"))));
}

void TestExploreDuplicates::openingOptions()
{
    // One row is enough here, since no search is run and only the opening state of the controls is
    // checked.
    const Dataset input = people({{"a", "b"}});
    {
        // A closeness of 100 opens the dialog on the exact match type, index 0. The spin box then
        // holds 80 instead of 100 and stays hidden.
        ExploreDuplicatesDialog dialog(nullptr, input, {2}, 100, true, false, true);
        dialog.show();
        QCOMPARE(dialog.matchTypeIndex(), 0);
        QCOMPARE(dialog.fuzziness(), 80);
        // isVisible() is true only for a widget inside a shown window, hence the show() above.
        // Without it this check would pass whatever the dialog did.
        QVERIFY(!dialog.findChild<QSpinBox *>()->isVisible());
        QCOMPARE(dialog.checkedColumns(), QList<int>{2});
        QVERIFY(dialog.caseSensitive() && !dialog.ignoreSpaces() && dialog.ignorePunctuation());
        // With a column checked the search can run, but there is nothing to step through before a
        // search has found duplicates.
        QVERIFY(dialog.findChild<QToolButton *>(QStringLiteral("m_runToolButton"))->isEnabled());
        QVERIFY(!dialog.findChild<QToolButton *>(QStringLiteral("m_nextToolButton"))->isEnabled());
    }
    // A closeness below 100 selects the fuzzy type, index 1, and is kept as the spin box value. No
    // column is checked this time, which leaves the run button disabled.
    ExploreDuplicatesDialog fuzzy(nullptr, input, {}, 85, false, false, false);
    fuzzy.show();
    QCOMPARE(fuzzy.matchTypeIndex(), 1);
    QCOMPARE(fuzzy.fuzziness(), 85);
    QVERIFY(fuzzy.findChild<QSpinBox *>()->isVisible());
    QVERIFY(!fuzzy.findChild<QToolButton *>(QStringLiteral("m_runToolButton"))->isEnabled());
}

void TestExploreDuplicates::exactSearchSummaries()
{
    // Column 1 holds ann three times, bob once and cy once. The second column differs in each row,
    // so the duplicates appear only because the search is limited to column 1.
    const Dataset input = people({{"ann", "x"}, {"bob", "y"}, {"ann", "z"}, {"ann", "w"}, {"cy", "v"}});
    ExploreDuplicatesDialog dialog(nullptr, input, {1}, 100, true, false, false);
    dialog.onRun();
    QCOMPARE(dialog.result().rowCount(), 5);
    // One ann row counts as the non-duplicate and the other two as its duplicates: 5 rows = 3
    // non-duplicates + 2 duplicates.
    QCOMPARE(dialog.duplicateRows().size(), 2);
    // An exact search has a single closeness line, 100%, which carries both duplicates.
    QCOMPARE(tableColumn(dialog.closenessTable(), 0), QStringList{"100%"});
    QCOMPARE(tableColumn(dialog.closenessTable(), 1), QStringList{"2"});
    // The first column is a number of duplicates, the second how many non-duplicate rows have that
    // many. Here one row (ann) has 2, none has 1 and two (bob and cy) have 0. The line for 1 is
    // listed although its count is 0.
    QCOMPARE(tableColumn(dialog.matchesTable(), 0), (QStringList{"2", "1", "0"}));
    QCOMPARE(tableColumn(dialog.matchesTable(), 1), (QStringList{"1", "0", "2"}));
    QCOMPARE(dialog.matchesTable()->item(2, 1)->toolTip(), QStringLiteral("2 non-duplicate rows with 0 duplicates."));
    // Which of the duplicate rows comes first does not matter, as each must have the same
    // background colour.
    const int duplicate = *dialog.duplicateRows().cbegin();
    QCOMPARE(dialog.resultView()->model()->index(duplicate, 0).data(Qt::BackgroundRole).value<QColor>(),
             QColor(0xFF, 0xC6, 0xC6));
    QVERIFY(dialog.infoLabel()->text().startsWith(QStringLiteral("Found 3 non-duplicates and 2 duplicates in ")));

    // Next walks the duplicate rows and stops at the last; Previous walks back and selects the row.
    dialog.show();
    // The clicks and the focus check below need a window that is really on screen, so wait until
    // it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *next = dialog.findChild<QToolButton *>(QStringLiteral("m_nextToolButton"));
    auto *previous = dialog.findChild<QToolButton *>(QStringLiteral("m_prevToolButton"));
    QVERIFY(next->isEnabled() && previous->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    // The row reached is checked for membership and order, not for a fixed number, so the test
    // does not depend on where the result places the duplicates.
    const int first = dialog.resultView()->currentIndex().row();
    QVERIFY(dialog.duplicateRows().contains(first));
    QTest::mouseClick(next, Qt::LeftButton);
    const int second = dialog.resultView()->currentIndex().row();
    QVERIFY(second > first && dialog.duplicateRows().contains(second));
    // There are two duplicates, so a third click has nowhere to go and must leave the current row
    // alone instead of wrapping to the first.
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(dialog.resultView()->currentIndex().row(), second);
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(dialog.resultView()->currentIndex().row(), first);
    // Stepping must replace the selection, not extend it: after four clicks exactly one row is
    // selected, and it is the current one.
    QCOMPARE(dialog.resultView()->selectionModel()->selectedRows().size(), 1);
    QVERIFY(dialog.resultView()->selectionModel()->isRowSelected(first, QModelIndex()));
    QVERIFY(dialog.resultView()->hasFocus());
}

void TestExploreDuplicates::fuzzyClosenessRows()
{
    // The first two rows differ in one letter, while zed shares almost nothing with them, so at
    // least one match is expected at a closeness of 40.
    const Dataset input = people({{"jonathan", "smith"}, {"jonathon", "smith"}, {"zed", "q"}});
    ExploreDuplicatesDialog dialog(nullptr, input, {1, 2}, 40, false, false, false);
    dialog.onRun();
    QCOMPARE(dialog.closenessTable()->rowCount(), 61);
    QCOMPARE(dialog.closenessTable()->item(0, 0)->text(), QStringLiteral("100%"));
    QCOMPARE(dialog.closenessTable()->item(60, 0)->text(), QStringLiteral("40%"));
    int matched = 0;
    for (const QString &text : tableColumn(dialog.closenessTable(), 1))
        matched += text.toInt();
    // Each duplicate is counted under exactly one percentage, so the column adds up to the number
    // of duplicate rows. The exact percentage of the jonathan match is left open.
    QCOMPARE(matched, dialog.duplicateRows().size());
    QVERIFY(matched >= 1);
}

void TestExploreDuplicates::noDuplicates()
{
    const Dataset input = people({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    ExploreDuplicatesDialog dialog(nullptr, input, {1}, 100, true, false, false);
    dialog.onRun();
    QVERIFY(dialog.duplicateRows().isEmpty());
    // With nothing matched the table shrinks to the single line for 0 duplicates, and all three
    // rows are counted there.
    QCOMPARE(tableColumn(dialog.matchesTable(), 1), QStringList{"3"});
    // A closeness line without matches carries no value in this role, so the role must be tested
    // with isValid() before it is used.
    QVERIFY(!dialog.closenessTable()->item(0, 1)->data(Qt::UserRole + 1).isValid());
    QVERIFY(dialog.matchesTable()->item(0, 1)->toolTip().endsWith(QStringLiteral("non-duplicate rows with 0 duplicates.")));
}

void TestExploreDuplicates::texts_data()
{
    QTest::addColumn<int>("nonDupes");
    QTest::addColumn<int>("dupes");
    // The column type must match the values streamed in below exactly, which is why the times are
    // written as qint64(50) and not as plain 50.
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("text");
    // Covers the singular forms, used only for a count of exactly 1, and the wording for times
    // under a tenth of a second.
    QTest::newRow("singular, quick") << 1 << 1 << qint64(50) << false
                                     << "Found 1 non-duplicate and 1 duplicate in <0.1 seconds";
    // Times are shown with at most two decimals and no trailing zeros: 1234 ms reads 1.23 and 2000
    // ms reads 2. Counts get a thousands separator, and 0 takes the plural.
    QTest::newRow("1234 ms") << 2 << 3 << qint64(1234) << false << "Found 2 non-duplicates and 3 duplicates in 1.23 seconds";
    QTest::newRow("2000 ms") << 1000 << 0 << qint64(2000) << false
                             << "Found 1,000 non-duplicates and 0 duplicates in 2 seconds";
    QTest::newRow("stopped") << 1 << 0 << qint64(0) << true
                             << "<span style=\"color: #aa0000;\">stopped by user</span> -Found 1 non-duplicate and 0 "
                                "duplicates in <0.1 seconds";
}

void TestExploreDuplicates::texts()
{
    QFETCH(int, nonDupes);
    QFETCH(int, dupes);
    QFETCH(qint64, ms);
    QFETCH(bool, stopped);
    QFETCH(QString, text);
    QCOMPARE(ExploreDuplicatesDialog::infoText(nonDupes, dupes, ms, stopped), text);
    // The label is rich text: what it shows must read the same.
    QTextDocument document;
    // A bare <0.1 in rich text could be taken for the start of a tag and swallow the rest of the
    // line. Rendering the HTML and reading it back as plain text shows what the user would see.
    document.setHtml(ExploreDuplicatesDialog::infoHtml(nonDupes, dupes, ms, stopped));
    QTextDocument expected;
    // Text holding the span must keep that tag, so only its <0.1 is escaped. Text without markup
    // is escaped as a whole. The replace changes text in place, which is fine because the
    // comparison with infoText() is already done.
    expected.setHtml(text.contains(QLatin1String("<span")) ? text.replace(QLatin1String("<0.1"), QLatin1String("&lt;0.1"))
                                                           : text.toHtmlEscaped());
    QCOMPARE(document.toPlainText(), expected.toPlainText());
    QVERIFY(document.toPlainText().contains(QLatin1String(" seconds")));
    if (ms < 100)
        QVERIFY(document.toPlainText().contains(QLatin1String("<0.1 seconds")));
}

void TestExploreDuplicates::stopClearsTheFlag()
{
    // 3000 rows with 700 different names make the search long enough to handle events, and so the
    // timer below, before it ends.
    QList<QStringList> rows;
    for (int i = 0; i < 3000; ++i)
        rows << QStringList{QStringLiteral("name%1").arg(i % 700), QStringLiteral("x")};
    const Dataset input = people(rows);
    ExploreDuplicatesDialog dialog(nullptr, input, {1}, 100, true, false, false);
    // Stop from inside the first progress report, as a click would arrive.
    bool asked = false;
    QTimer::singleShot(0, &dialog, [&] {
        asked = true;
        dialog.onStop();
    });
    // The timer can fire only when onRun() itself processes events, since nothing else does so
    // before the check on asked.
    dialog.onRun();
    QVERIFY(asked);
    QVERIFY(dialog.infoLabel()->text().startsWith(
        QStringLiteral("<span style=\"color: #aa0000;\">stopped by user</span> -Found ")));
    QVERIFY(dialog.result().rowCount() < 3000);
    // A stop request that outlived its search would cut the next one short, so the second run must
    // cover all 3000 rows and drop the stopped prefix.
    QVERIFY(!dialog.isStopPending());
    dialog.onRun();
    QVERIFY(dialog.infoLabel()->text().startsWith(QStringLiteral("Found ")));
    QCOMPARE(dialog.result().rowCount(), 3000);
}

void TestExploreDuplicates::closingStopsTheSearch()
{
    QList<QStringList> rows;
    for (int i = 0; i < 3000; ++i)
        rows << QStringList{QStringLiteral("name%1").arg(i % 700), QStringLiteral("x")};
    const Dataset input = people(rows);
    ExploreDuplicatesDialog dialog(nullptr, input, {1}, 100, true, false, false);
    dialog.show();
    // Closing the dialog in the middle of a search must end that search too. onRun() is still on
    // the stack at this point, so the dialog has to survive until it returns.
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    dialog.onRun();
    // Fewer rows than the input proves that the search was cut short, and both state flags must be
    // back to idle afterwards.
    QVERIFY(dialog.result().rowCount() < 3000);
    QVERIFY(!dialog.isStopPending());
    QVERIFY(!dialog.isSearching());
}

void TestExploreDuplicates::hidingRowsAndColumns()
{
    const Dataset input = people({{"ann", "x"}, {"bob", "y"}, {"ann", "z"}});
    ExploreDuplicatesDialog dialog(nullptr, input, {1}, 100, true, false, false);
    auto *hideRows = dialog.findChild<QCheckBox *>(QStringLiteral("m_hideNonDupeRowsCheckBox"));
    auto *hideColumns = dialog.findChild<QCheckBox *>(QStringLiteral("m_hideUncheckedColsCheckBox"));
    // The box is ticked before the first search, so the hiding has to be applied when the result
    // arrives and not only when the box changes.
    hideRows->setChecked(true);
    dialog.onRun();
    int hidden = 0;
    // Both ann rows stay visible, the one counted as non-duplicate included, because it has a
    // duplicate. Only a row without any is hidden.
    for (int row = 0; row < dialog.result().rowCount(); ++row)
        hidden += dialog.resultView()->isRowHidden(row) ? 1 : 0;
    QCOMPARE(hidden, 1); // bob, re-applied to the new result
    hideColumns->setChecked(true);
    // The view counts from 0: index 0 is checked column 1, and index 1 is the unchecked column
    // last.
    QVERIFY(!dialog.resultView()->isColumnHidden(0));
    QVERIFY(dialog.resultView()->isColumnHidden(1));
    QVERIFY(!dialog.resultView()->isColumnHidden(2)); // an added column
}

// The result shows in the panels' data view: its placeholder until the first search, then its copy.
void TestExploreDuplicates::resultViewIsTheDataView()
{
    const Dataset input = people({{"ann", "x"}, {"bob", "y"}, {"ann", "z"}});
    ExploreDuplicatesDialog dialog(nullptr, input, {1}, 100, true, false, false);
    QCOMPARE(dialog.resultView()->placeholderText(), QStringLiteral("Press the 'Run' button"));
    QCOMPARE(dialog.resultView()->model()->rowCount(), 0);
    dialog.onRun();
    QCOMPARE(dialog.resultView()->model()->rowCount(), 3);
    // The copy is compared with the dialog's own result at the same row and column, so the check
    // holds whatever order the result rows are in. Trimming drops white space around the copied
    // text.
    dialog.resultView()->setCurrentIndex(dialog.resultView()->model()->index(1, 0));
    dialog.resultView()->copySelectionToClipboard(false, true);
    QCOMPARE(QApplication::clipboard()->text().trimmed(), cellCopy(dialog.result(), RowIndex(1), ColumnIndex(0)));
}

MIROVANE_TEST_MAIN(TestExploreDuplicates)
#include "tst_exploreduplicates.moc"
