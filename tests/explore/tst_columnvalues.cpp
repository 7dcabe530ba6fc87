/*
 * Checks the widgets that summarise and explore the values of a table: the sampling choice, the
 * frequency and metric lists, the character counts, and the dialogs that show the rows behind a
 * figure. The tests build small tables in memory, open a widget on them without running any
 * document, and read the cells, tooltips and row lists it offers. They share one settings object,
 * created before the first test and set back to known values before each of them, because the
 * dialogs take their starting state from it and write some choices back. Row numbers are counted
 * from 0 in the code and from 1 in the texts a user sees.
 */
#include "explore/CharsWidget.h"
#include "explore/ColFrequenciesDialog.h"
#include "explore/ColumnValues.h"
#include "explore/DrilldownDialog.h"
#include "explore/RowValuesDialog.h"
#include "explore/SamplingComboBox.h"
#include "panels/DataTableView.h"
#include "settings/Settings.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/ValuesTableWidget.h"

#include "../BoxCatcher.h"
#include "graph/FakeNode.h"
#include "TableRows.h"
#include "testmain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Sets the column count before the header and the rows, so a table without rows still has its
// columns; duplicatesDrilldownSortsByCount() starts from such a table and appends to it.
Dataset table(const QStringList &header, const QList<QStringList> &rows)
{
    Dataset dataset;
    dataset.setColumnCount(header.size());
    dataset.setHeader(header);
    for (const QStringList &row : rows)
        dataset.appendRow(row);
    return dataset;
}

// A table of one column named "v", where the position of a text in the list is its row index. The
// expected row lists of the tests rely on that.
Dataset column(const QStringList &values)
{
    QList<QStringList> rows;
    for (const QString &value : values)
        rows << QStringList{value};
    return table({QStringLiteral("v")}, rows);
}

// Turns row indexes into plain numbers, so that they can be compared with a literal list.
QList<int> ints(const QList<RowIndex> &rows)
{
    QList<int> result;
    for (RowIndex row : rows)
        result << row.value();
    return result;
}

// Finds a metric by its label rather than its position, since the optional metrics change the
// number of lines. The "<missing>" text sets a line that is not there apart from one whose value
// is blank or "N/A".
QString metricValue(const ValuesTableWidget *table, const QString &label)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == label)
            return table->item(row, 1)->text();
    }
    return QStringLiteral("<missing>");
}

// The line of a metric, for checks on its font, colour or tooltip; -1 when no line has the label.
int metricRow(const ValuesTableWidget *table, const QString &label)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == label)
            return row;
    }
    return -1;
}

} // namespace

class TestColumnValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void samplingEntries_data();
    void samplingEntries();
    void sampledRows();
    void samplingPositionIsKeptAndNeverStoredByCode();
    void frequencyLinesAndCounts();
    void otherValuesAndLookalikesDrillRight();
    void onceSeenValueDrillsToWholeTable();
    void metricRowsAndFigures();
    void metricEdgeCases();
    void navigationAndSettings();
    void charactersCounts();
    void charactersFilteredCopyKeepsColumns();
    void drilldownRowsAndLabels();
    void drilldownAsksBeforeLargeCopy();
    void drilldownTableCopiesSelectedRows();
    void drilldownTableOffersItsMenus();
    void duplicatesDrilldownSortsByCount();
    void rowValuesStepThroughRows();

private:
    // Holds the settings file of the run, and is removed together with the test object.
    QTemporaryDir m_dir;
};

// Puts the settings into an ini file in the temporary folder. It has to come first: init() and the
// dialogs go through Settings::current().
void TestColumnValues::initTestCase()
{
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("columnvalues.ini"))));
}

// Qt calls this before each test function and each data row, so a test may change these settings
// without undoing it. Position 1 in the sampling list is the second entry; a table of up to 1,000
// rows offers a single entry, and the position is then clamped to 0.
void TestColumnValues::init()
{
    Settings::current()->setSampleComboIndex(1);
    Settings::current()->setNumColFrequencies(20);
    Settings::current()->setShowPercentagesInColFrequencies(true);
}

// The entries are the powers of ten from 1,000 that are smaller than the row count, followed by
// "All". At exactly 1,000 rows the first sample would equal the whole table, so one entry is left
// and the box is disabled; 1,001 is the first count that gives a choice.
void TestColumnValues::samplingEntries_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("none") << 0 << QStringList{"All 0 rows"} << false;
    QTest::newRow("1,000") << 1000 << QStringList{"All 1,000 rows"} << false;
    QTest::newRow("1,001") << 1001 << QStringList{"1,000 rows", "All 1,001 rows"} << true;
    QTest::newRow("20 million") << 20000000
                                << QStringList{"1,000 rows", "10,000 rows", "100,000 rows", "1,000,000 rows",
                                               "10,000,000 rows", "All 20,000,000 rows"}
                                << true;
}

void TestColumnValues::samplingEntries()
{
    QFETCH(int, rows);
    QFETCH(QStringList, entries);
    QFETCH(bool, enabled);
    SamplingComboBox combo;
    // The box needs a number only, so 20 million rows can be tested without building a table.
    combo.setRowCount(rows);
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    QCOMPARE(texts, entries);
    QCOMPARE(combo.isEnabled(), enabled);
}

// The expected figures fit the rounded-down value of (i + 1) * rows / (count + 1), which spreads
// the sample evenly and leaves a gap at both ends. For 2,500 rows and 1,000 samples the step is
// about 2.4975: 2.49, 4.99, 7.49 give rows 2, 4 and 7, and the last, 2497.5, gives 2497.
void TestColumnValues::sampledRows()
{
    const QList<int> rows = ints(SamplingComboBox::sampleRows(2500, 1000));
    QCOMPARE(rows.size(), 1000);
    QCOMPARE(rows.mid(0, 5), (QList<int>{2, 4, 7, 9, 12}));
    QCOMPARE(rows.mid(997), (QList<int>{2492, 2495, 2497}));
    QCOMPARE(ints(SamplingComboBox::sampleRows(10, 3)), (QList<int>{2, 5, 7}));
    // A sample as large as the table gives each row once: 0.75, 1.5 and 2.25 round down to 0, 1
    // and 2.
    QCOMPARE(ints(SamplingComboBox::sampleRows(3, 3)), (QList<int>{0, 1, 2}));
    QVERIFY(SamplingComboBox::sampleRows(10, 0).isEmpty());

    SamplingComboBox combo;
    combo.setRowCount(1001);
    // Entry 0 is the sample of 1,000, not "All". With 1,001 rows the step is exactly 1, so rows 1
    // to 1,000 are taken and row 0 is the one left out.
    combo.setCurrentIndex(0);
    const QList<int> sample = ints(combo.sampledRows());
    QCOMPARE(sample.size(), 1000);
    QCOMPARE(sample.first(), 1);
    QCOMPARE(sample.last(), 1000);
    combo.setRowCount(0);
    QVERIFY(combo.sampledRows().isEmpty());
}

// Filling the box may move its position but must not write that back, or opening a small table
// would lose the position the user chose on a large one. A change of the current entry made
// outside the filling counts as the user's choice and is stored.
void TestColumnValues::samplingPositionIsKeptAndNeverStoredByCode()
{
    Settings::current()->setSampleComboIndex(7);
    SamplingComboBox combo;
    combo.setRowCount(50000); // three entries: the stored 7 is clamped
    QCOMPARE(combo.currentIndex(), 2);
    QCOMPARE(Settings::current()->sampleComboIndex(), 7);

    // A negative stored position is clamped to the first entry, so the box does not end up with
    // nothing selected.
    Settings::current()->setSampleComboIndex(-1);
    SamplingComboBox other;
    other.setRowCount(50000);
    QCOMPARE(other.currentIndex(), 0);

    // A rebuild keeps the user's position, not the stored one.
    SamplingComboBox small;
    // Changed after the box was constructed and still used, so the stored position is taken when
    // the rows are first set.
    Settings::current()->setSampleComboIndex(1);
    small.setRowCount(5000); // 1,000 rows / All
    QCOMPARE(small.currentIndex(), 1);
    // It is the position that is kept, not what the entry says: at 5,000 rows position 1 was
    // "All", at 50,000 it is "10,000 rows".
    small.setRowCount(50000);
    QCOMPARE(small.currentIndex(), 1);
    QCOMPARE(small.currentText(), QStringLiteral("10,000 rows"));

    small.setCurrentIndex(2); // the user picks an entry
    QCOMPARE(Settings::current()->sampleComboIndex(), 2);
}

void TestColumnValues::frequencyLinesAndCounts()
{
    // 25 distinct values over 200 rows: value 0 occurs 25 times, value 24 three times.
    QStringList values;
    // The counts add up to 200, the base of the percentages below: 25 of 200 is 12.50%, 3 of 200
    // is 1.50%.
    const int counts[] = {25, 12, 11, 10, 10, 9, 9, 8, 8, 8, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6, 5, 5, 5, 5, 3};
    int total = 0;
    for (int i = 0; i < 25; ++i) {
        for (int k = 0; k < counts[i]; ++k)
            values << QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0'));
        total += counts[i];
    }
    while (total < 200) {
        values << QStringLiteral("v05");
        ++total;
    }
    const Dataset dataset = column(values);
    ColFrequenciesDialog dialog(nullptr, dataset, 0);
    const ValuesTableWidget *frequencies = dialog.frequencyTable();
    // The limit from init() is 20 lines; the other 5 of the 25 values share one closing line,
    // which makes 21.
    QCOMPARE(frequencies->rowCount(), 21);
    QCOMPARE(frequencies->item(20, 0)->text(), QStringLiteral("(5 other values)"));
    QCOMPARE(frequencies->item(0, 0)->text(), QStringLiteral("v00"));
    QCOMPARE(frequencies->item(0, 1)->text(), QStringLiteral("25 / 12.50%"));
    QCOMPARE(frequencies->item(0, 1)->toolTip(), QStringLiteral("Double click to drilldown."));
    QVERIFY(frequencies->item(20, 1)->toolTip().isEmpty());
    // The share is also kept as a number beside the shown text: 25 / 200 = 0.125.
    QCOMPARE(frequencies->item(0, 1)->data(Qt::UserRole + 1).toDouble(), 0.125);

    // Percentages below ten are padded with a space to the width of "12.50%", so the column lines
    // up. That is why the joined text further down has two spaces after the slash.
    QCOMPARE(ColumnValues::percentText(3, 200), QStringLiteral(" 1.50%"));
    // One in 100,000 is 0.001%, which would round to 0.00% and read as if the value did not occur.
    QCOMPARE(ColumnValues::percentText(1, 100000), QStringLiteral("<0.01%"));

    // Least frequent first.
    dialog.findChild<QComboBox *>(QStringLiteral("m_topBottomComboBox"))->setCurrentIndex(1);
    QCOMPARE(frequencies->item(0, 0)->text(), QStringLiteral("v24"));
    QCOMPARE(frequencies->item(0, 1)->text(), QStringLiteral("3 /  1.50%"));

    // Unchecking "%" removes the percentages, without working the values out again; the metrics stay.
    const int workedOut = dialog.summariesWorkedOut();
    // The counter stands at 2 after opening the dialog and changing the order once. It is read
    // before the "%" box is touched, so that the later comparison covers just the two toggles.
    QCOMPARE(workedOut, 2);
    const int metricLines = dialog.metricTable()->rowCount();
    dialog.findChild<QCheckBox *>(QStringLiteral("m_frequenciesPercentageCheckBox"))->setChecked(false);
    QCOMPARE(frequencies->item(0, 1)->text(), QStringLiteral("3"));
    QCOMPARE(frequencies->item(20, 0)->text(), QStringLiteral("(5 other values)"));
    dialog.findChild<QCheckBox *>(QStringLiteral("m_frequenciesPercentageCheckBox"))->setChecked(true);
    QCOMPARE(frequencies->item(0, 1)->text(), QStringLiteral("3 /  1.50%"));
    QCOMPARE(dialog.summariesWorkedOut(), workedOut);
    QCOMPARE(dialog.metricTable()->rowCount(), metricLines);
    // Without this, the comparison of the line counts would also hold for a metric table that was
    // empty all along.
    QVERIFY(metricLines > 0);
}

// A line has to be recognised by what it stands for, not by its text, as the texts for an empty
// cell and for the remaining values can also occur as real cell contents. The shown text may be
// altered for display, so the test reads the unaltered cell text from Qt::UserRole.
void TestColumnValues::otherValuesAndLookalikesDrillRight()
{
    // A real "(empty)" cell, an empty cell and a value that reads like the other-values line.
    QStringList values{"(empty)", "", "", "(2 other values)", "a b", "a b"};
    for (int i = 0; i < 30; ++i)
        values << QStringLiteral("x%1").arg(i);
    const Dataset dataset = column(values);
    // With five lines, the empty cell and "a b", which occur twice, are sure of a place; the other
    // three lines go to values seen once.
    Settings::current()->setNumColFrequencies(5);
    ColFrequenciesDialog dialog(nullptr, dataset, 0, true);
    const ValuesTableWidget *frequencies = dialog.frequencyTable();
    QList<RowIndex> rows;
    bool sawEmpty = false, sawLiteralEmpty = false, sawLookalike = false;
    // Stops before the last line, which stands for the remaining values and is checked on its own
    // at the end.
    for (int row = 0; row + 1 < frequencies->rowCount(); ++row) {
        const QString raw = frequencies->item(row, 0)->data(Qt::UserRole).toString();
        // The same list is passed for each line and compared as a whole, so the call has to
        // replace its contents, not add to them.
        QVERIFY(dialog.frequencyDrilldownRows(row, &rows));
        if (raw.isEmpty()) {
            sawEmpty = true;
            QCOMPARE(ints(rows), (QList<int>{1, 2}));
        } else if (raw == QLatin1String("(empty)")) {
            sawLiteralEmpty = true;
            QCOMPARE(ints(rows), (QList<int>{0}));
        } else if (raw == QLatin1String("(2 other values)")) {
            sawLookalike = true;
            QCOMPARE(ints(rows), (QList<int>{3}));
        } else if (raw == QLatin1String("a b")) {
            QCOMPARE(ints(rows), (QList<int>{4, 5})); // found with visible whitespace on
        }
    }
    QVERIFY(sawEmpty);
    // Values seen once compete for three places, and the test does not fix the order among equals;
    // it asks that at least one of the two lookalikes is listed.
    QVERIFY(sawLiteralEmpty || sawLookalike);
    // The real other-values line opens nothing.
    QVERIFY(frequencies->item(frequencies->rowCount() - 1, 0)->text().endsWith(QLatin1String(" other values)")));
    QVERIFY(!dialog.frequencyDrilldownRows(frequencies->rowCount() - 1, &rows));
}

// The frequency list counts the sample, but a value seen once there may be repeated in the rows
// left out. Its drilldown therefore searches the whole table, while a value seen several times in
// the sample opens its sampled rows.
void TestColumnValues::onceSeenValueDrillsToWholeTable()
{
    // 2,500 rows; the 1,000-row sample sees "rare" at row 2 only, the table holds it at 0, 2 and 2,499.
    QStringList values;
    for (int i = 0; i < 2500; ++i)
        values << QStringLiteral("common");
    values[0] = values[2] = values[2499] = QStringLiteral("rare");
    const Dataset dataset = column(values);
    // Has to be set before the dialog is built; position 1 from init() would choose "All 2,500
    // rows" here. The sample starts 2, 4, 7 and ends at 2497, so it misses rows 0 and 2,499.
    Settings::current()->setSampleComboIndex(0);
    ColFrequenciesDialog dialog(nullptr, dataset, 0);
    QCOMPARE(dialog.samplingCombo()->currentText(), QStringLiteral("1,000 rows"));
    const ValuesTableWidget *frequencies = dialog.frequencyTable();
    int rareRow = -1;
    for (int row = 0; row < frequencies->rowCount(); ++row) {
        if (frequencies->item(row, 0)->text() == QLatin1String("rare"))
            rareRow = row;
    }
    QVERIFY(rareRow >= 0);
    // The cell reads as count, slash and percentage; the part before the first space is the count.
    QCOMPARE(frequencies->item(rareRow, 1)->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("1"));
    QList<RowIndex> rows;
    QVERIFY(dialog.frequencyDrilldownRows(rareRow, &rows));
    QCOMPARE(ints(rows), (QList<int>{0, 2, 2499}));
    // A duplicated value drills to its sampled rows only.
    QVERIFY(dialog.frequencyDrilldownRows(1 - rareRow, &rows));
    QCOMPARE(rows.size(), 999);
}

// One cell for each kind of value makes the figures easy to follow. The lengths are 1, 3, 1, 0 and
// 4, together 9: 9 / 5 = 1.8 with the empty cell and 9 / 4 = 2.25 without it. The empty cell also
// counts as a distinct value, hence 5.
void TestColumnValues::metricRowsAndFigures()
{
    const Dataset dataset = column({"1", "2.5", "x", "", "TRUE"});
    ColFrequenciesDialog dialog(nullptr, dataset, 0);
    const ValuesTableWidget *metrics = dialog.metricTable();
    QCOMPARE(metrics->rowCount(), 21);
    const QList<QPair<QString, QString>> expected{
        {"Empty values", "1"},          {"Non-empty values", "4"},         {"Numeric values", "2"},
        {"Integer values", "1"},        {"Real values", "1"},              {"Boolean values", "1"},
        {"Text values", "1"},           {"Distinct values", "5"},          {"Unique values", "5"},
        {"Duplicated values", "0"},     {"Min length inc empty", "0"},     {"Min length ex empty", "1"},
        {"Max length", "4"},            {"Average length inc empty", "1.8"}, {"Average length ex empty", "2.25"},
        {"Min numeric", "1"},           {"Max numeric", "2.5"},            {"Range numeric", "1.5"},
        {"Negative numeric", "0"},      {"Zero numeric", "0"},             {"Positive numeric", "2"}};
    for (const auto &pair : expected)
        QCOMPARE(metricValue(metrics, pair.first), pair.second);
    const int empty = metricRow(metrics, QStringLiteral("Empty values"));
    // 75 is the weight of QFont::Bold on Qt's scale from 0 to 99. The font and the colour together
    // mark a figure that deserves attention.
    QCOMPARE(metrics->item(empty, 0)->font().weight(), 75);
    QCOMPARE(metrics->item(empty, 1)->foreground().color(), QColor(0xFC, 0x33, 0x00));
    QCOMPARE(metrics->item(empty, 1)->toolTip(),
             QStringLiteral("Example(s):\nrow 4: ''\nDouble click to drilldown."));
    // metricAt() tells which summary a line can drill into, or -1 for a figure such as the number
    // of distinct values, which has no row list of its own.
    QCOMPARE(dialog.metricAt(empty), int(SummaryEmpty));
    QCOMPARE(dialog.metricAt(metricRow(metrics, QStringLiteral("Distinct values"))), -1);

    // Dates and statistics add 17 rows: 38 in all.
    dialog.findChild<QCheckBox *>(QStringLiteral("m_includeDatesCheckBox"))->setChecked(true);
    dialog.findChild<QCheckBox *>(QStringLiteral("m_includeStatsCheckBox"))->setChecked(true);
    QCOMPARE(metrics->rowCount(), 38);
    QCOMPARE(metricValue(metrics, QStringLiteral("Sum numeric")), QStringLiteral("3.5"));
    // None of the cells is a date, so the date lines appear but have nothing to report; "N/A"
    // keeps that apart from a count of 0.
    QCOMPARE(metricValue(metrics, QStringLiteral("Format date")), QStringLiteral("N/A"));
}

void TestColumnValues::metricEdgeCases()
{
    {
        // Only empty values.
        const Dataset dataset = column({"", "", ""});
        // With no non-empty cell there is no shortest or longest text and no number to count by
        // sign, so those lines say "N/A". The length with empty values included is still known: 0.
        ColFrequenciesDialog dialog(nullptr, dataset, 0);
        const ValuesTableWidget *metrics = dialog.metricTable();
        QCOMPARE(metricValue(metrics, QStringLiteral("Min length inc empty")), QStringLiteral("0"));
        for (const char *label : {"Min length ex empty", "Max length", "Average length ex empty", "Min numeric",
                                  "Negative numeric", "Positive numeric"})
            QCOMPARE(metricValue(metrics, QString::fromLatin1(label)), QStringLiteral("N/A"));
    }
    {
        // Seven numbers each once: the five smallest modes and " + 2 more"; one number gives no deviation.
        const Dataset dataset = column({"7", "6", "5", "4", "3", "2", "1"});
        ColFrequenciesDialog dialog(nullptr, dataset, 0);
        dialog.findChild<QCheckBox *>(QStringLiteral("m_includeStatsCheckBox"))->setChecked(true);
        QCOMPARE(metricValue(dialog.metricTable(), QStringLiteral("Mode numeric")), QStringLiteral("1,2,3,4,5 + 2 more"));
    }
    {
        const Dataset dataset = column({"42"});
        ColFrequenciesDialog dialog(nullptr, dataset, 0);
        dialog.findChild<QCheckBox *>(QStringLiteral("m_includeStatsCheckBox"))->setChecked(true);
        const ValuesTableWidget *metrics = dialog.metricTable();
        // A single number is its own median, and its quartiles coincide, so the range between them
        // is a real 0. Deviation and skew cannot be worked out from one number and must not be
        // shown as 0.
        QCOMPARE(metricValue(metrics, QStringLiteral("Median numeric")), QStringLiteral("42"));
        QCOMPARE(metricValue(metrics, QStringLiteral("IQR numeric")), QStringLiteral("0"));
        QCOMPARE(metricValue(metrics, QStringLiteral("Stddev numeric")), QStringLiteral("N/A"));
        QCOMPARE(metricValue(metrics, QStringLiteral("Skew numeric")), QStringLiteral("N/A"));
    }
    {
        // 3 numbers in 100 are highlighted, 6 are not.
        for (int numeric : {3, 6}) {
            QStringList values;
            // The first cells are plain numbers and the rest start with a letter, so exactly 3 or
            // 6 of the 100 cells are numeric.
            for (int i = 0; i < 100; ++i)
                values << (i < numeric ? QString::number(i) : QStringLiteral("t%1").arg(i));
            const Dataset dataset = column(values);
            ColFrequenciesDialog dialog(nullptr, dataset, 0);
            const int row = metricRow(dialog.metricTable(), QStringLiteral("Numeric values"));
            // One comparison covers both rounds: bold is expected with 3 numeric cells and must be
            // absent with 6.
            QCOMPARE(dialog.metricTable()->item(row, 0)->font().weight() == 75, numeric == 3);
        }
    }
    {
        // Placeholders in cell texts are shown as they are.
        const Dataset dataset = column({"%2 and %1", ""});
        ColFrequenciesDialog dialog(nullptr, dataset, 0);
        const int row = metricRow(dialog.metricTable(), QStringLiteral("Text values"));
        // If the cell text were put in with QString::arg() and more arguments followed, its own %1
        // and %2 would be filled in as well. The tooltip has to keep them.
        QVERIFY(dialog.metricTable()->item(row, 1)->toolTip().contains(QStringLiteral("row 1: '%2 and %1'")));
    }
}

// Moves through three columns and checks which buttons can be used at either end, then which
// choices outlast the dialog: the number of lines does, the box for dates does not.
void TestColumnValues::navigationAndSettings()
{
    const Dataset dataset = table({"a", "b", "c"}, {{"1", "2", "3"}});
    Settings::current()->setNumColFrequencies(35);
    {
        // The inner block destroys the dialog before the settings are read, so the check holds
        // whether the number is stored at once or on closing.
        ColFrequenciesDialog dialog(nullptr, dataset, 0);
        auto *first = dialog.findChild<QToolButton *>(QStringLiteral("m_firstToolButton"));
        auto *next = dialog.findChild<QToolButton *>(QStringLiteral("m_nextToolButton"));
        auto *last = dialog.findChild<QToolButton *>(QStringLiteral("m_lastToolButton"));
        QVERIFY(!first->isEnabled());
        QVERIFY(next->isEnabled());
        next->click();
        QCOMPARE(dialog.shownColumn(), 1);
        last->click();
        QCOMPARE(dialog.shownColumn(), 2);
        QVERIFY(!next->isEnabled() && !last->isEnabled() && first->isEnabled());
        // Looked up by type alone, so this relies on the dialog having a single spin box, the one
        // for the number of lines.
        QCOMPARE(dialog.findChild<QSpinBox *>()->value(), 35);
        dialog.findChild<QSpinBox *>()->setValue(40);
        dialog.findChild<QCheckBox *>(QStringLiteral("m_includeDatesCheckBox"))->setChecked(true);
    }
    QCOMPARE(Settings::current()->numColFrequencies(), 40);
    ColFrequenciesDialog again(nullptr, dataset, 0);
    QVERIFY(!again.findChild<QCheckBox *>(QStringLiteral("m_includeDatesCheckBox"))->isChecked());

    // A table that is not shown: one disabled entry, no values, zeros and "N/A".
    ColFrequenciesDialog none(nullptr, Dataset(), 0);
    QVERIFY(!none.samplingCombo()->isEnabled());
    QCOMPARE(none.frequencyTable()->rowCount(), 0);
    QCOMPARE(metricValue(none.metricTable(), QStringLiteral("Empty values")), QStringLiteral("0"));
    QCOMPARE(metricValue(none.metricTable(), QStringLiteral("Max length")), QStringLiteral("N/A"));
}

// The first column holds "a a" and " a": three letters and two spaces, one of them leading. The
// second holds é, € and a tab; é counts as a lowercase letter and € as non-ASCII.
void TestColumnValues::charactersCounts()
{
    auto *node = new FakeNode(QStringLiteral("chars"));
    node->dataset() = table({"text", "other"}, {{"a a", "é"}, {" a", "€\t"}});
    // The status decides whether the widget shows anything, so it is set before the widget is
    // built on the node.
    node->setStatus(NodeStatus::UpToDate, false);
    CharsWidget widget(nullptr, node);
    widget.show();
    QVERIFY(!widget.isStale());
    // From here on, table means the widget's table and hides the helper of that name; the data had
    // to be built before this line.
    const QTableWidget *table = widget.table();
    // Returns a blank text when the class has a line but no count in that column, and "<missing>"
    // when there is no such line, so a misspelt class name cannot pass for a zero.
    auto count = [table](const QString &className, int column) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->verticalHeaderItem(row)->text() == className) {
                QTableWidgetItem *item = table->item(row, column);
                return item ? item->text() : QString();
            }
        }
        return QStringLiteral("<missing>");
    };
    QCOMPARE(count(QStringLiteral("Leading Space"), 0), QStringLiteral("1"));
    QCOMPARE(count(QStringLiteral("Space"), 0), QStringLiteral("2"));
    QCOMPARE(count(QStringLiteral("Whitespace"), 0), QStringLiteral("2"));
    QCOMPARE(count(QStringLiteral("Lowercase"), 0), QStringLiteral("3"));
    QCOMPARE(count(QStringLiteral("Trailing Space"), 0), QString());
    QCOMPARE(count(QStringLiteral("Non-ASCII"), 1), QStringLiteral("1")); // the euro, not é
    QCOMPARE(count(QStringLiteral("Tab"), 1), QStringLiteral("1"));
    QCOMPARE(count(QStringLiteral("Lowercase"), 1), QStringLiteral("1"));
    for (int row = 0; row < table->rowCount(); ++row) {
        // A class found in no column keeps its line in the table and is merely hidden.
        if (table->verticalHeaderItem(row)->text() == QLatin1String("Double Space"))
            QVERIFY(table->isRowHidden(row));
    }
    const int space = [table] {
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->verticalHeaderItem(row)->text() == QLatin1String("Leading Space"))
                return row;
        return -1;
    }();
    QVERIFY(table->item(space, 0)->toolTip().startsWith(
        QStringLiteral("1 Leading Space character(s) out of 5 character(s)\nsampled from all row(s) in column 'text'")));
    // Two spaces follow the colon: one belongs to the label, the other is the leading space of the
    // cell " a" itself.
    QVERIFY(table->item(space, 0)->toolTip().endsWith(QStringLiteral("\nExample(s):\nRow 2:  a")));

    // A node not processed shows nothing.
    node->setStatus(NodeStatus::Error, false);
    auto *idle = new FakeNode(QStringLiteral("idle"));
    // The second node gets the same data but is never set up to date, so the missing columns come
    // from its status and not from an empty table.
    idle->dataset() = node->dataset();
    CharsWidget empty(nullptr, idle);
    empty.show();
    QCOMPARE(empty.table()->columnCount(), 0);
    delete idle;
    delete node;
}

// The filter narrows the view and not the data: "name" matches "Name" and "NAMES" whatever the
// case and hides "city", yet the copy still carries all three columns.
void TestColumnValues::charactersFilteredCopyKeepsColumns()
{
    auto *node = new FakeNode(QStringLiteral("chars"));
    node->dataset() = table({"Name", "city", "NAMES"}, {{"Ann", "Rome", "x"}});
    node->setStatus(NodeStatus::UpToDate, false);
    CharsWidget widget(nullptr, node);
    // The widget must be shown, since isVisible() is false for a child of a hidden window.
    widget.show();
    widget.filterButton()->click();
    QVERIFY(widget.filterEdit()->isVisible());
    widget.filterEdit()->setText(QStringLiteral("name"));
    // The filter edit applies its text after a delay, so the check is repeated while events are
    // processed until the column is hidden or the time runs out.
    QTRY_VERIFY(widget.table()->isColumnHidden(1));
    QVERIFY(!widget.table()->isColumnHidden(0) && !widget.table()->isColumnHidden(2));
    const Dataset copy = widget.clipboardTable();
    QCOMPARE(copy.header(), (QStringList{"Characters", "Name", "city", "NAMES"}));
    // Classes that do not occur are left out of the copy. "Ann", "Rome" and "x" hold just upper
    // and lower case letters, and the blank cell below says that "x" has no uppercase one.
    QCOMPARE(copy.rowCount(), 2); // Uppercase, Lowercase
    QCOMPARE(rowTexts(copy, RowIndex(0)), (QStringList{"Uppercase", "1", "1", ""}));
    widget.filterButton()->click();
    QVERIFY(!widget.table()->isColumnHidden(1));
    delete node;
}

// The dialog takes the rows in the order given and keeps a repeated one, but drops an index beyond
// the source: of 4, 1, 4 and 9 in a table of five rows, three remain.
void TestColumnValues::drilldownRowsAndLabels()
{
    const Dataset source = table({"n"}, {{"r0"}, {"r1"}, {"r2"}, {"r3"}, {"r4"}});
    DrilldownDialog dialog(nullptr, source, {RowIndex(4), RowIndex(1), RowIndex(4), RowIndex(9)});
    QCOMPARE(dialog.table().rowCount(), 3);
    QCOMPARE(cellCopy(dialog.table(), RowIndex(1), ColumnIndex(0)), QStringLiteral("r1"));
    const QAbstractItemModel *model = dialog.tableView()->model();
    QStringList labels;
    for (int row = 0; row < model->rowCount(); ++row)
        labels << model->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
    // Labels are the row numbers of the source, counted from 1, not positions in the drilldown:
    // index 4 is shown as "5", both times.
    QCOMPARE(labels, (QStringList{"5", "2", "5"}));

    Dataset headerless;
    headerless.setColumnCount(1);
    headerless.appendRow({"x"});
    DrilldownDialog plain(nullptr, headerless, {RowIndex(0)});
    // A source without a header must not be given one on the way into the dialog.
    QVERIFY(!plain.table().hasHeader());
}

// The question depends on the number of cells: 999 rows of 1,000 columns are 999,000 cells and are
// copied at once, while 1,000 rows make a million and ask first.
void TestColumnValues::drilldownAsksBeforeLargeCopy()
{
    for (int rows : {999, 1000}) {
        Dataset source;
        source.setColumnCount(1000);
        QList<RowIndex> list;
        for (int row = 0; row < rows; ++row) {
            // An empty list still adds a row, and the table keeps its 1,000 columns, so the size
            // is reached without filling any cells.
            source.appendRow(QStringList());
            list << RowIndex(row);
        }
        // The clipboard is shared by the whole application; cleared first, it can show afterwards
        // that Cancel copied nothing.
        QApplication::clipboard()->clear();
        DrilldownDialog dialog(nullptr, source, list);
        // Created before the copy is started, so that it is in place to answer when the question
        // appears.
        BoxCatcher catcher(QMessageBox::Cancel);
        dialog.onClickedClipboard();
        if (rows == 1000) {
            QCOMPARE(catcher.texts,
                     QStringList{"Are you sure you want to copy 1000 rows x 1000 cols into the clipboard?"});
            QVERIFY(QApplication::clipboard()->text().isEmpty());
        } else {
            QVERIFY(catcher.texts.isEmpty());
        }
    }
}

// Rows selected on the drill-down table by their row headers (a click, then a shift-click) and
// Ctrl+C: the clipboard holds those rows with the header, as the item's own data table copies them.
// Ctrl+Shift+C leaves the header out.
void TestColumnValues::drilldownTableCopiesSelectedRows()
{
    const Dataset source = table({"name", "city"}, {{"r0", "Oslo"}, {"r1", "Rome"}, {"r2", "Lima"}, {"r3", "Kyiv"}});
    DrilldownDialog dialog(nullptr, source, {RowIndex(3), RowIndex(0), RowIndex(2)});
    dialog.show();
    // The clicks below go to the window's handle, which exists only once the dialog has been
    // shown, and need the window to be on screen with its final layout.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    DataTableView *view = dialog.tableView();
    QHeaderView *rows = view->verticalHeader();
    // Through the window, as the system delivers clicks: the header reads the shift key from there.
    const auto clickRowHeader = [&dialog, rows](int row, Qt::KeyboardModifiers modifiers) {
        // The middle of the row's header cell; sectionViewportPosition() already takes scrolling
        // into account.
        const QPoint at(rows->width() / 2, rows->sectionViewportPosition(row) + rows->sectionSize(row) / 2);
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, modifiers, rows->viewport()->mapTo(&dialog, at));
    };
    clickRowHeader(0, Qt::NoModifier);
    clickRowHeader(1, Qt::ShiftModifier);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 2);

    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Rows come out in the order of the drilldown, r3 before r0, not in that of the source. Lines
    // are parted by CR LF with none after the last.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("name,city\r\nr3,Kyiv\r\nr0,Oslo"));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("r3,Kyiv\r\nr0,Oslo"));
}

// A right-click on a cell of the drill-down table opens the data table's cell menu, without the
// filter entries of an item's table; a right-click on a row header opens the row menu.
void TestColumnValues::drilldownTableOffersItsMenus()
{
    const Dataset source = table({"name", "city"}, {{"r0", "Oslo"}, {"r1", "Rome"}});
    DrilldownDialog dialog(nullptr, source, {RowIndex(1), RowIndex(0)});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    DataTableView *view = dialog.tableView();
    // Opens a menu with a right-click and returns its texts. The click does not return while the
    // menu is open, so a timer reads and closes the menu from within; the list is filled by the
    // time the click comes back.
    const auto menuTexts = [&dialog](QWidget *target, QPoint at) {
        QStringList texts;
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, &texts] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // The menu may not be up at the first tick; the timer then tries again 10 ms later.
            if (!menu)
                return;
            timer->stop();
            timer->deleteLater();
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
            }
            menu->close();
        });
        timer->start(10);
        // Through the window, as the system delivers a right-click, so that menus asked for by the
        // context-menu event open too.
        const QPoint inWindow = target->mapTo(&dialog, at);
        QTest::mouseClick(dialog.windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
        return texts;
    };

    const QRect cell = view->visualRect(view->model()->index(0, 1));
    // Makes the cell current and selected first, which the copy entries need in order to be
    // enabled.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(menuTexts(view->viewport(), cell.center()),
             (QStringList{"&Copy Selected With Header", "Copy Selected &Without Header", "Show &Value..."}));
    QHeaderView *rows = view->verticalHeader();
    // Two pixels below the top of the second row, well inside its header cell.
    QCOMPARE(menuTexts(rows->viewport(), QPoint(rows->width() / 2, rows->sectionViewportPosition(1) + 2)),
             (QStringList{"Show &Row Data", "&Copy Selected With Header", "Copy Selected &Without Header",
                          "Copy Selected &Header Only"}));
}

// The counts 9, 10 and 1,000 are chosen because sorting them as texts would put "9" on top. The
// keys run the other way, so the order of the map cannot pass for the order by count either.
void TestColumnValues::duplicatesDrilldownSortsByCount()
{
    Dataset source = table({"v"}, {});
    QMap<QString, QList<RowIndex>> duplicates;
    int row = 0;
    for (const auto &entry : QList<QPair<QString, int>>{{"a", 9}, {"b", 10}, {"c", 1000}}) {
        for (int i = 0; i < entry.second; ++i) {
            source.appendRow({entry.first});
            // The index advances with each appended row, so "a" holds rows 0 to 8, "b" 9 to 18 and
            // "c" the thousand after them.
            duplicates[entry.first].append(RowIndex(row++));
        }
    }
    DrilldownDuplicatesDialog dialog(nullptr, source, duplicates);
    QTreeWidget *tree = dialog.treeWidget();
    QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("1,000"));
    QCOMPARE(tree->topLevelItem(1)->text(1), QStringLiteral("10"));
    QCOMPARE(tree->topLevelItem(2)->text(1), QStringLiteral("9"));
    QCOMPARE(dialog.table().rowCount(), 0);
    QCOMPARE(dialog.tableView()->emptyStateText(), QStringLiteral("Select a duplicate value"));
    tree->topLevelItem(1)->setSelected(true);
    QCOMPARE(dialog.table().rowCount(), 10);
    QCOMPARE(cellCopy(dialog.table(), RowIndex(0), ColumnIndex(0)), QStringLiteral("b"));
    // The first row of "b" has index 9 in the source and is therefore labelled "10".
    QCOMPARE(dialog.tableView()->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("10"));
    // Without a selection the dialog goes back to the empty table and its prompt instead of
    // keeping the last rows.
    tree->clearSelection();
    QCOMPARE(dialog.table().rowCount(), 0);
    QCOMPARE(dialog.tableView()->emptyStateText(), QStringLiteral("Select a duplicate value"));
}

// Opens on the second of two rows and steps back to the first. The list shows one line per column,
// its text prepared for reading and the raw cell text in Qt::UserRole; the same list is refilled
// on each step.
void TestColumnValues::rowValuesStepThroughRows()
{
    Dataset source;
    source.setColumnCount(3);
    source.appendRow({"x", "", "$12"});
    source.appendRow({"(empty)", "b ", "7"});
    RowValuesDialog dialog(nullptr, source, 1, true);
    const ValuesTableWidget *table = dialog.table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1")); // no header: numbered
    // This cell really contains "(empty)". After the step back the same text is shown for a cell
    // that is empty, so only the raw text tells the two apart.
    QCOMPARE(table->item(0, 1)->data(Qt::UserRole).toString(), QStringLiteral("(empty)"));
    QVERIFY(table->item(1, 1)->text() != QLatin1String("b ")); // the space made visible
    QCOMPARE(table->item(1, 1)->data(Qt::UserRole).toString(), QStringLiteral("b "));
    // Cells that read as numbers are aligned to the right.
    QVERIFY(table->item(2, 1)->textAlignment() & Qt::AlignRight);
    auto *first = dialog.findChild<QToolButton *>(QStringLiteral("m_firstToolButton"));
    auto *last = dialog.findChild<QToolButton *>(QStringLiteral("m_lastToolButton"));
    QVERIFY(first->isEnabled() && !last->isEnabled());
    first->click();
    // The spin box counts rows from 1, while the dialog was opened with an index counted from 0.
    QCOMPARE(dialog.rowSpinBox()->value(), 1);
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("(empty)"));
    QVERIFY(!(table->item(1, 1)->textAlignment() & Qt::AlignRight));
    QVERIFY(table->item(2, 1)->textAlignment() & Qt::AlignRight); // "$12" once its currency is dropped

    Dataset one;
    one.setColumnCount(1);
    one.appendRow({"a"});
    RowValuesDialog single(nullptr, one, 0);
    // With a single row there is nowhere to step to, so all buttons of the dialog are off.
    for (QToolButton *button : single.findChildren<QToolButton *>())
        QVERIFY(!button->isEnabled());
}

// Widgets and the clipboard need a QApplication, so these tests cannot use the main without a user
// interface that the console tests use.
MIROVANE_TEST_MAIN(TestColumnValues)
#include "tst_columnvalues.moc"
