/*
 * Tests two ways of combining tables: placing inputs one under another, and adding to a top table
 * a column of values interpolated from the sample and value pairs of a bottom one. Each test
 * builds its inputs from comma-separated lines, makes the transform over those nodes, sets its
 * options and only then runs it. The run returns the dataset, while the result message, warnings
 * and information are read from the transform afterwards. Slots ending in _data supply the rows
 * that the slot of the same name fetches. Tables and transforms are local to each test; what
 * outlives one is the settings folder and, in the locale test, the default QLocale, which that
 * test has to put back.
 */
#include "data/Conversion.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/merge/TransformInterpolate.h"
#include "transforms/merge/TransformStack.h"
#include "transforms/row/ThreadComparison.h"

// Stack and Interpolate.
class TstMergeStack : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the test slots, so the folder is in use before the first
    // transform is made.
    void initTestCase() { useScratchSettings(m_folder); }
    void stackByName();
    void stackOnlyFirstColumns();
    void stackByNumber();
    void stackSeparators();
    void stackLogCap();
    void stackOrder();
    void stackOnCoresAsOnOneThread_data();
    void stackOnCoresAsOnOneThread();
    void interpolate_data();
    void interpolate();
    void interpolateReports();
    void interpolateOneInput();
    void interpolateParallelMatchesOneThread_data();
    void interpolateParallelMatchesOneThread();
    void interpolateWholeValuesInLocales_data();
    void interpolateWholeValuesInLocales();

private:
    // Removed from disk when the test object is destroyed, so it has to stay a member rather than
    // a local of initTestCase().
    QTemporaryDir m_folder;
};

// Names are matched without regard to case or surrounding spaces: 'Name' goes under 'name' and '
// ID' under 'id', though they stand in the other order. A column that one input lacks is kept and
// left empty in that input's rows, hence "1,a,p," and "2,b,,q".
void TstMergeStack::stackByName()
{
    TableNode first(makeTable({"id,name,x", "1,a,p"}), 1);
    TableNode second(makeTable({"Name, ID,y", "b,2,q"}), 2, 10);
    auto stack = makeKind<TransformStack>({&first, &second});
    const Dataset out = runKind(*stack, {&first, &second});
    QCOMPARE(out.columnNames(), QStringList({"id", "name", "x", "y"}));
    QCOMPARE(rowTexts(out), QStringList({"1,a,p,", "2,b,,q"}));
    QCOMPARE(stack->resultMessage(), QStringLiteral("2 inputs stacked"));
    const QStringList info = stack->infoMessages();
    // The first column number is the place in the second input, the other the place in the result.
    QVERIFY(info.contains("Aligned 'Name' (column 1) under 'name' (column 2)"));
    QVERIFY(info.contains("Aligned ' ID' (column 2) under 'id' (column 1)"));
    QVERIFY(info.contains("Added 'y' (column 4) from dataset 2"));
    QVERIFY(info.contains("No match for 'x' (column 3)"));
    // Each input's warning is a heading, the names it lacks and an empty line that ends the group.
    QCOMPARE(stack->warnings(),
             QStringList({"Input 1 (in1.csv, 3 cols x 1 rows) missing 1 column(s) in the final dataset:", "y", "",
                          "Input 2 (in2.csv, 3 cols x 1 rows) missing 1 column(s) in the final dataset:", "x", ""}));
    QCOMPARE(distinctIds(out), 4);
}

// With the option on, the result keeps the first input's three columns and the second's 'y' is
// dropped. That input has 'y' twice, which is warned of even though neither is used.
void TstMergeStack::stackOnlyFirstColumns()
{
    TableNode first(makeTable({"id,name,x", "1,a,p"}), 1);
    TableNode second(makeTable({"Name,ID,y,y", "b,2,q,r"}), 2, 10);
    auto stack = makeKind<TransformStack>({&first, &second});
    setValue(*stack, "Only_First_Cols", true);
    const Dataset out = runKind(*stack, {&first, &second});
    QCOMPARE(out.columnCount(), 3);
    QVERIFY(stack->infoMessages().contains("Ignored 'y' (column 3) from dataset 2"));
    QCOMPARE(stack->warnings().first(), QStringLiteral("2 column(s) named 'y' in input datatset 2"));
    // Input 1 can't lack a column here, as the result has no columns but its own.
    QVERIFY(stack->warnings().filter("Input 1").isEmpty());
}

// Columns are aligned by position alone. The second input is one short, so its row ends in an
// empty cell ("4,5,"), and the third has one too many, so its 9 is dropped ("6,7,8").
void TstMergeStack::stackByNumber()
{
    TableNode first(makeTable({"a,b,c", "1,2,3"}), 1);
    TableNode second(makeTable({"a,z", "4,5"}), 2, 10);
    TableNode third(makeTable({"a,b,c,d", "6,7,8,9"}), 3, 20);
    auto stack = makeKind<TransformStack>({&first, &second, &third});
    setValue(*stack, "Align_Cols", QStringLiteral("Column number"));
    setValue(*stack, "Only_First_Cols", true);
    const Dataset out = runKind(*stack, {&first, &second, &third});
    QCOMPARE(rowTexts(out), QStringList({"1,2,3", "4,5,", "6,7,8"}));
    const QStringList info = stack->infoMessages();
    QVERIFY(info.contains("Not enough columns for 'c' (column 3)"));
    QVERIFY(info.contains("Ignore last 1 columns in dataset 3"));
    // Names don't decide the alignment here, but a differing one is still reported: 'z' is second
    // in its input and lands under 'b'.
    QVERIFY(stack->warnings().contains("Input 2 (in2.csv, 2 cols x 1 rows) aligned 'z' under 'b' (column 2)"));
    QVERIFY(stack->warnings().contains("Input 2 (in2.csv, 2 cols x 1 rows) has 1 column(s) less than the final dataset"));
}

// Separators stand between inputs, not before the first or after the last: three inputs give two.
// Each fills the full width of the result, including column 'b', which only the third input has.
void TstMergeStack::stackSeparators()
{
    TableNode first(makeTable({"a", "1"}), 1);
    TableNode second(makeTable({"a", "2"}), 2, 10);
    TableNode third(makeTable({"a,b", "3,4"}), 3, 20);
    auto stack = makeKind<TransformStack>({&first, &second, &third});
    setValue(*stack, "Add_Separators", true);
    const Dataset out = runKind(*stack, {&first, &second, &third});
    QCOMPARE(rowTexts(out), QStringList({"1,", "---,---", "2,", "---,---", "3,4"}));
}

// With 1,200 columns there is more to report than the log takes: 1,000 messages are kept and one
// closing mark follows, which makes 1,001. The table is a header without rows, and still counts as
// a stacked input.
void TstMergeStack::stackLogCap()
{
    QStringList names;
    for (int c = 0; c < 1200; ++c)
        names << QStringLiteral("c%1").arg(c);
    TableNode first(makeTable({names.join(',')}), 1);
    auto stack = makeKind<TransformStack>({&first});
    runKind(*stack, {&first});
    QCOMPARE(stack->infoMessages().size(), 1001);
    QCOMPARE(stack->infoMessages().last(), QStringLiteral("\n...etc"));
    QCOMPARE(stack->resultMessage(), QStringLiteral("1 input stacked"));
}

// The return value says whether the order changed. Repeating {&b, &a} gives false because the
// transform remembers the order, and the clone gives false too because it takes that order with
// it.
void TstMergeStack::stackOrder()
{
    TableNode a(makeTable({"x", "1"}), 1);
    TableNode b(makeTable({"x", "2"}), 2, 10);
    auto stack = makeKind<TransformStack>({&a, &b});
    QVERIFY(!stack->orderInputsByPosition({&a, &b}));
    QVERIFY(stack->orderInputsByPosition({&b, &a}));
    QVERIFY(!stack->orderInputsByPosition({&b, &a}));
    QVERIFY(!stack->clone()->orderInputsByPosition({&b, &a}));
}

void TstMergeStack::stackOnCoresAsOnOneThread_data()
{
    QTest::addColumn<QString>("secondHeader");
    // The second input's columns are those of the first in the same order, so its rows need no
    // rearranging.
    QTest::newRow("same columns, rows taken whole") << "id,name,city";
    // Here 'extra' has no match in the first input, so the result gets a fourth column that is
    // empty in the first 700 rows.
    QTest::newRow("columns in another order, rows placed") << "city,id,extra,name";
}

// A second input of its own store has its cells stored in the result's by ranges on the cores:
// the rows, their order and the messages are those of one thread, in either form of table.
void TstMergeStack::stackOnCoresAsOnOneThread()
{
    QFETCH(QString, secondHeader);
    const QStringList second = secondHeader.split(',');
    QStringList topLines{"id,name,city"};
    QStringList bottomLines{secondHeader};
    QStringList expected;
    // Ids start at 0 in the top and at 1000 in the bottom, so a row placed in the wrong half or
    // out of order shows up.
    for (int r = 0; r < 700; ++r) {
        // Repeated texts within and across ranges, long ones stored by reference, short ones in
        // their slots, numbers and empty cells.
        const QString name = r % 5 == 0 ? QString() : QStringLiteral("name %1 of a long enough text").arg(r % 37);
        const QString city = QStringLiteral("c%1").arg(r % 3);
        topLines << QStringLiteral("%1,%2,%3").arg(r).arg(name, city);
        QStringList cells;
        // Cells are chosen by column name, so both header orders describe the same records and one
        // expected row serves for both. The "!" tells the bottom's names from the top's, and makes
        // a cell of "!" where the name is empty.
        for (const QString &column : second)
            cells << (column == "id" ? QString::number(1000 + r) : column == "name" ? name + "!" : column == "city" ? city : QStringLiteral("x%1").arg(r % 11));
        bottomLines << cells.join(',');
    }
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable(bottomLines), 2, 10);
    auto stack = makeKind<TransformStack>({&top, &bottom});
    Dataset out;
    const RunOutcome single = runOnThreads(*stack, {&top, &bottom}, 1, 3, &out);
    // A thread count of 0 runs on every core; the outcome must equal that of the single thread.
    compareOutcomes(runOnThreads(*stack, {&top, &bottom}, 0), single);
    QCOMPARE(single.rows.size(), 1400);
    // The top's row gains an empty last cell when the second input brings a fourth column.
    QCOMPARE(single.rows.at(0), topLines.at(1) + (second.size() > 3 ? "," : ""));
    // Steps of 97 check eight rows spread over the bottom half. For r = 97 the expected row is
    // "1097,name 23 of a long enough text!,c1", with ",x9" added in the four-column case.
    for (int r = 0; r < 700; r += 97) {
        const QString name = r % 5 == 0 ? QString() : QStringLiteral("name %1 of a long enough text").arg(r % 37);
        QString row = QStringLiteral("%1,%2!,c%3").arg(1000 + r).arg(name).arg(r % 3);
        if (second.size() > 3)
            row += QStringLiteral(",x%1").arg(r % 11);
        QCOMPARE(single.rows.at(700 + r), row);
    }
}

void TstMergeStack::interpolate_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QStringList>("values");

    // Listed in descending order on purpose of the case: the pairs have to be ordered by sample
    // before a lookup can work.
    const QStringList two{"3,30", "1,10"};
    const QStringList samples{"0", "1", "2", "2.5", "4"};
    // Samples outside the pairs take the nearest end's value: 0 gives 10 and 4 gives 30. Between
    // them, 2.5 gives 10 + 20 * 1.5 / 2 = 25.
    QTest::newRow("linear") << "Linear" << two << samples << QStringList({"10", "10", "20", "25", "30"});
    // Piecewise takes the value of the nearest pair, and a tie goes to the lower one: 2 lies
    // midway between 1 and 3 and gives 10, while 2.5 gives 30.
    QTest::newRow("piecewise") << "Piecewise" << two << samples << QStringList({"10", "10", "10", "30", "30"});
    // Sample 2 occurs with 25 and 20. An exact hit gives 25; 1.5 gives 15, so the stretch from 1
    // rises to 20, and 2.5 gives 27.5, so the stretch to 3 starts from 25.
    const QStringList repeated{"1,10", "2,25", "2,20", "3,30"};
    QTest::newRow("repeated sample") << "Linear" << repeated << QStringList({"2", "1.5", "2.5"})
                                     << QStringList({"25", "15", "27.5"});
    // Values of pairs far apart in the list, met in turn: each row gets its own pair's value.
    QStringList many;
    for (int i = 0; i < 130; ++i)
        many << QStringLiteral("%1,%2").arg(i).arg(i * 10);
    // The samples jump between both ends and the middle. 64.6 gives 650 piecewise, from pair 65,
    // but 646 linearly; 129.2, 200 and -5 are held to the end pairs.
    const QStringList far{"1", "65", "129.2", "0.9", "64.6", "200", "-5", "129"};
    QTest::newRow("piecewise, many pairs") << "Piecewise" << many << far
                                           << QStringList({"10", "650", "1290", "10", "650", "1290", "0", "1290"});
    QTest::newRow("linear, many pairs") << "Linear" << many << far
                                        << QStringList({"10", "650", "1290", "9", "646", "1290", "0", "1290"});
    // A currency sign and outer spaces don't stop a sample from being read: 10000 is halfway to
    // 20000 and gives 12000. An empty sample gives an empty cell.
    QTest::newRow("currency and spaces") << "Linear" << QStringList({"0,0", "20000,24000"})
                                         << QStringList({" $10000 ", ""}) << QStringList({"12000", ""});
}

void TstMergeStack::interpolate()
{
    QFETCH(QString, type);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, samples);
    QFETCH(QStringList, values);

    TableNode top(makeTable(QStringList{"s"} + samples), 1);
    TableNode bottom(makeTable(QStringList{"s,Price"} + pairs), 2, 10);
    auto kind = makeKind<TransformInterpolate>({&top, &bottom});
    setColumn(*kind, "Top_Sample_Column", "s");
    setColumn(*kind, "Bottom_Sample_Column", "s");
    setColumn(*kind, "Bottom_Value_Column", "Price");
    setValue(*kind, "Interpolation_Type", type);
    const Dataset out = runKind(*kind, {&top, &bottom});
    QCOMPARE(columnTexts(out, 1), values);
    QCOMPARE(out.columnNames().last(), QStringLiteral("Interpolate Price"));
}

// Seven words in the top exceed the five that are listed, so the rest become "+ 2 others". Row
// numbers start at 1 below the header.
void TstMergeStack::interpolateReports()
{
    TableNode top(makeTable({"s", "a", "b", "c", "d", "e", "f", "g", "0", "9"}), 1);
    TableNode bottom(makeTable({"s,v", "1,10", "x,2", "3,30"}), 2, 10);
    auto kind = makeKind<TransformInterpolate>({&top, &bottom});
    setColumn(*kind, "Top_Sample_Column", "s");
    setColumn(*kind, "Bottom_Sample_Column", "s");
    setColumn(*kind, "Bottom_Value_Column", "v");
    setValue(*kind, "Auto_New_Name", false);
    setValue(*kind, "New_Name", QStringLiteral("Est"));
    const Dataset out = runKind(*kind, {&top, &bottom});
    QCOMPARE(out.columnNames().last(), QStringLiteral("Est"));
    QCOMPARE(kind->resultMessage(), QStringLiteral("2 values interpolated"));
    QCOMPARE(kind->warnings(),
             QStringList({"7 non-numeric values in Top sample column:", "'a' at row 1", "'b' at row 2",
                          "'c' at row 3", "'d' at row 4", "'e' at row 5", "+ 2 others",
                          "1 non-numeric value in Bottom sample column:", "'x' at row 2"}));
    // 0 and 9 lie outside the pairs 1 to 3, yet they still get values and are the two counted as
    // interpolated.
    QCOMPARE(kind->infoMessages(),
             QStringList({"2 values in Top sample column outside value range in Bottom sample column:",
                          "'0' at row 8", "'9' at row 9"}));
}

// Without a bottom table the new column is still added, named plainly "Interpolate" as there is no
// value column to name it after.
void TstMergeStack::interpolateOneInput()
{
    TableNode top(makeTable({"s", "1"}), 1);
    auto kind = makeKind<TransformInterpolate>({&top});
    const Dataset out = runKind(*kind, {&top});
    QCOMPARE(kind->resultMessage(), QStringLiteral("Connect a second dataset"));
    QCOMPARE(out.columnNames(), QStringList({"s", "Interpolate"}));
}

void TstMergeStack::interpolateParallelMatchesOneThread_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("linear") << "Linear";
    QTest::newRow("piecewise") << "Piecewise";
}

void TstMergeStack::interpolateParallelMatchesOneThread()
{
    QFETCH(QString, type);
    // 2,500 samples over many ranges: words and samples outside the pairs in every range.
    QStringList topLines{"s"};
    // Every ninth row is a word. The others run from about -3 to 44.73 in each block of 130 rows,
    // passing both ends of the pairs' 0 to 40.
    for (int r = 0; r < 2500; ++r)
        topLines << (r % 9 == 0 ? QStringLiteral("w%1").arg(r) : QString::number((r % 130) * 0.37 - 3));
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable({"s,v", "0,1", "10,7", "20,-2", "40,100"}), 2, 10);
    auto kind = makeKind<TransformInterpolate>({&top, &bottom});
    setColumn(*kind, "Top_Sample_Column", "s");
    setColumn(*kind, "Bottom_Sample_Column", "s");
    setColumn(*kind, "Bottom_Value_Column", "v");
    setValue(*kind, "Interpolation_Type", type);
    const RunOutcome single = runOnThreads(*kind, {&top, &bottom}, 1);
    const RunOutcome parallel = runOnThreads(*kind, {&top, &bottom}, 0);
    // Makes sure there are messages to compare, since two empty lists would match and prove
    // nothing about their order.
    QVERIFY(single.warnings.size() > 5);
    QVERIFY(single.information.size() > 5);
    compareOutcomes(parallel, single);
}

void TstMergeStack::interpolateWholeValuesInLocales_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << "en_US";
    QTest::newRow("German") << "de_DE";
    QTest::newRow("French") << "fr_FR";
    QTest::newRow("Swedish") << "sv_SE";
    QTest::newRow("Arabic digits") << "ar_EG";
    QTest::newRow("Bengali digits") << "bn_BD";
}

// Whole values of every length up to the sixteen digits of 10^15 and beyond, each a row's value
// where its sample is a pair's, are written as the locale's own formatting writes them.
void TstMergeStack::interpolateWholeValuesInLocales()
{
    QFETCH(QString, locale);
    // Holds the default locale in force before the test, for the restore after the run.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QLocale current;
    // The first and last pairs hold the samples between them.
    const QStringList values{"5",   "1",    "7",      "10",  "16675", "100000", "123456789012345", "99999999999999",
                             "999999999999999", "1000000000000000", "1230000000000000", "0", "5"};
    QStringList pairs;
    QStringList samples;
    QStringList expected;
    for (int i = 0; i < values.size(); ++i) {
        // The samples are written in the locale's digits. They stay below 1,000, so no group
        // separator appears; a comma there would split the line into another cell.
        pairs << QStringLiteral("%1,%2").arg(current.toString(i)).arg(values.at(i));
        // The end pairs only bound the range, so 13 pairs leave 11 samples, each an exact hit on
        // its pair.
        if (i == 0 || i == values.size() - 1)
            continue;
        samples << current.toString(i);
        bool ok = false;
        // The expected text goes through the same locale's parsing and formatting. All these
        // values are below 2^53, so a double holds them exactly.
        const double value = parseDoubleWithLocale(current, values.at(i), false, true, &ok);
        expected << (ok ? formatDoubleWithLocale(current, value) : QString());
    }
    TableNode top(makeTable(QStringList{"s"} + samples), 1);
    TableNode bottom(makeTable(QStringList{"s,v"} + pairs), 2, 10);
    auto kind = makeKind<TransformInterpolate>({&top, &bottom});
    setColumn(*kind, "Top_Sample_Column", "s");
    setColumn(*kind, "Bottom_Sample_Column", "s");
    setColumn(*kind, "Bottom_Value_Column", "v");
    const Dataset out = runKind(*kind, {&top, &bottom});
    // Built while the test's locale is still the default, as it was during the run.
    const QString message = QStringLiteral("%1 values interpolated").arg(formatInteger(samples.size(), true));
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the locale set for later tests.
    QLocale::setDefault(before);
    QCOMPARE(kind->resultMessage(), message);
    QCOMPARE(columnTexts(out, 1), expected);
}

MIROVANE_TEST_GUILESS_MAIN(TstMergeStack)
#include "tst_mergestack.moc"
