/*
 * Sorts in-memory tables and checks the row order, the added Rank column and the messages the sort
 * reports. The tests give their keys as signed column numbers, which sortBy turns into the Columns
 * parameter; other options are set by key before the run. The small tables are compared with rows
 * written out by hand. The tests named for every core use generated tables instead and take the
 * outcome on one thread as the reference for the outcome on all cores. Messages are read from the
 * transform after the run, so it has to outlive the checks.
 */
#include "transforms/row/TransformSort.h"

#include "testmain.h"
#include "transform/SortColumn.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

// The static helpers get the transform, node or lines they work on as arguments and keep nothing
// between calls. The tests share only m_folder and the process-wide locale and settings, so they
// do not depend on the order they run in.
class TstRowSort : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // A key is a column number counted from 1, and its sign is the direction: {-1, 2} means the
    // first column descending, then the second ascending. The list order is the order of
    // precedence. A key of 0 has no meaning here, as it would ask for the column at index -1.
    static void sortBy(Transform &sort, const TableNode &node, const QList<int> &keys)
    {
        QList<SortColumn> columns;
        for (int key : keys)
            columns.append(SortColumn(node.dataset().columnId(qAbs(key) - 1), key > 0));
        setValue(sort, "Columns", sortColumnsToVariant(columns));
    }

    // Sorts the table of lines by key (ranked when rankType is set, option set to value) on one
    // thread with ranges of at least singleMinimum rows, and on every core with small ranges.
    static void compareOnThreads(const QStringList &lines, int key, const QString &rankType, const char *option,
                                 bool value, qint64 singleMinimum)
    {
        // The first line is the header. The same transform serves both runs, so its settings are
        // bound to be equal and only the thread count and range size differ.
        TableNode node(makeTable(lines));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {key});
        setValue(*sort, option, value);
        if (!rankType.isEmpty()) {
            setValue(*sort, "Rank_Add", true);
            setValue(*sort, "Rank_Types", rankType);
        }
        const RunOutcome single = runOnThreads(*sort, node, 1, singleMinimum);
        const RunOutcome parallel = runOnThreads(*sort, node, 0, 4096);
        compareOutcomes(parallel, single);
        // Equal outcomes alone would also hold if both runs lost the same rows, so the row count
        // is checked against the input, less the header line. A failed check returns only from
        // this helper, which is why the tests call it as their last step.
        QCOMPARE(single.rows.size(), lines.size() - 1);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void typesKeys_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("intelligent");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("sorted");
        QTest::addColumn<QString>("message");

        // As numbers 9 comes before 10. The next case turns typing off, and the same values are
        // then compared character by character, which puts "100" before "9".
        QTest::newRow("numeric") << QStringList{"10", "9", "100"} << true << true << true
                                 << QStringList{"9", "10", "100"}
                                 << "Column 'n' sorted ascending as Numeric";
        QTest::newRow("text when not intelligent") << QStringList{"10", "9", "100"} << false << true
                                                   << true << QStringList{"10", "100", "9"}
                                                   << "Column 'n' sorted ascending as Text";
        // An empty cell counts as lower than any value, so it comes last when descending and does
        // not stop the column from being typed as Numeric.
        QTest::newRow("numeric descending, empty last") << QStringList{"10", "", "9", "100"} << true
                                                        << false << true
                                                        << QStringList{"100", "10", "9", ""}
                                                        << "Column 'n' sorted descending as Numeric";
        // Compared by character code, the capital C (67) comes before a (97) and b (98). The next
        // case folds the letters and moves C to the end.
        QTest::newRow("case sensitive code order") << QStringList{"b", "C", "a"} << true << true
                                                   << true << QStringList{"C", "a", "b"}
                                                   << "Column 'n' sorted ascending as Text";
        QTest::newRow("case insensitive") << QStringList{"b", "C", "a"} << true << true << false
                                          << QStringList{"a", "b", "C"}
                                          << "Column 'n' sorted ascending as Text";
    }

    void typesKeys()
    {
        QFETCH(QStringList, values);
        QFETCH(bool, intelligent);
        QFETCH(bool, ascending);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, sorted);
        QFETCH(QString, message);

        TableNode node(makeTable(QStringList{"n"} + values));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {ascending ? 1 : -1});
        setValue(*sort, "Intelligent_Sort", intelligent);
        setValue(*sort, "Case_Sensitive", caseSensitive);
        const Dataset out = runKind(*sort, node);
        QCOMPARE(columnTexts(out, 0), sorted);
        // The run reports one info message for all its keys together, so the list holds a single
        // string.
        QCOMPARE(sort->infoMessages(), QStringList{message});
        QCOMPARE(sort->resultMessage(), QStringLiteral("Sorted"));
    }

    // The descending first key puts the b rows on top; within each letter the second key still
    // runs upwards, which gives b,1 and b,3 and then a,1 and a,2.
    void secondKeyOrdersTiesOfFirst()
    {
        TableNode node(makeTable({"g,v", "a,2", "b,1", "a,1", "b,3"}));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {-1, 2});
        QCOMPARE(rowTexts(runKind(*sort, node)), (QStringList{"b,1", "b,3", "a,1", "a,2"}));
        // One message again, with a line for each key in order of precedence. Each column gets a
        // type of its own: g is Text, v is Numeric.
        QCOMPARE(sort->infoMessages(),
                 QStringList{"Column 'g' sorted descending as Text\n"
                             "Column 'v' sorted ascending as Numeric"});
    }

    void rowsNearlyInOrder_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("sorted");
        QTest::addColumn<QString>("message");

        // The first two rows tie on both keys. A tie counts as being in order, so nothing moves
        // and the result is "No changes".
        QTest::newRow("in order with ties stays") << QStringList{"a,1,x", "a,1,y", "b,0,z"} << QList<int>{1, 2}
                                                  << QStringList{"a,1,x", "a,1,y", "b,0,z"} << "No changes";
        QTest::newRow("second key out of order")
            << QStringList{"a,2,x", "a,1,y", "b,0,z"} << QList<int>{1, 2}
            << QStringList{"a,1,y", "a,2,x", "b,0,z"} << "Sorted";
        // The first four rows are in order, so only a check that reaches the last pair notices the
        // misplaced row. It ties with b,2,w on the key and goes below it, as it came later in the
        // input.
        QTest::newRow("only the last row out of place")
            << QStringList{"a,1,v", "b,2,w", "c,3,x", "d,4,y", "b,5,z"} << QList<int>{1}
            << QStringList{"a,1,v", "b,2,w", "b,5,z", "c,3,x", "d,4,y"} << "Sorted";
        QTest::newRow("descending asked of ascending rows")
            << QStringList{"a,1,x", "a,2,y", "a,10,z"} << QList<int>{-2}
            << QStringList{"a,10,z", "a,2,y", "a,1,x"} << "Sorted";
        // The empty cell is the lowest value and already on top, so an ascending sort has nothing
        // to do. In the descending case that follows it has to move to the bottom.
        QTest::newRow("empty first ascending") << QStringList{"a,,x", "a,3,y", "a,10,z"} << QList<int>{2}
                                               << QStringList{"a,,x", "a,3,y", "a,10,z"} << "No changes";
        QTest::newRow("empty last descending")
            << QStringList{"a,,x", "a,10,y", "a,3,z"} << QList<int>{-2}
            << QStringList{"a,10,y", "a,3,z", "a,,x"} << "Sorted";
    }

    // Rows already in order are left where they are; any pair out of order, under any key, sorts.
    void rowsNearlyInOrder()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, sorted);
        QFETCH(QString, message);

        // The id column is never a key in these cases, so it shows which of two tied rows came
        // first.
        TableNode node(makeTable(QStringList{"g,v,id"} + rows));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, keys);
        QCOMPARE(rowTexts(runKind(*sort, node)), sorted);
        QCOMPARE(sort->resultMessage(), message);
    }

    void ranks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("ranks");

        // The two b rows hold places 2 and 3 of 4. Minimum gives both 2, Maximum 3 and Average (2
        // + 3) / 2 = 2.5. After a tie c still gets its place, 4, except with Dense, which goes on
        // with 3.
        const QStringList abbc = {"a", "b", "b", "c"};
        QTest::newRow("minimum") << "Minimum" << abbc << QStringList{"1", "2", "2", "4"};
        QTest::newRow("average") << "Average" << abbc << QStringList{"1", "2.5", "2.5", "4"};
        QTest::newRow("maximum") << "Maximum" << abbc << QStringList{"1", "3", "3", "4"};
        QTest::newRow("dense") << "Dense" << abbc << QStringList{"1", "2", "2", "3"};
        // Cumulative divides the number of rows up to and including the tied ones by the row
        // count: 1/4, then 3/4 for both b rows, then 4/4.
        QTest::newRow("cumulative") << "Cumulative" << abbc
                                    << QStringList{"0.25", "0.75", "0.75", "1"};
        // Thirds do not end, so this case fixes how the quotient is written: rounded to 15
        // significant digits, with 2/3 ending in 7.
        QTest::newRow("cumulative third") << "Cumulative" << QStringList{"a", "b", "c"}
                                          << QStringList{"0.333333333333333", "0.666666666666667",
                                                         "1"};
        QTest::newRow("unknown type is minimum") << "Weird" << abbc
                                                 << QStringList{"1", "2", "2", "4"};
    }

    void ranks()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, values);
        QFETCH(QStringList, ranks);

        QStringList shuffled = values;
        // The values are listed in sorted order, so they are reversed to give the sort rows to
        // move. Rank must come after the ordering, as the ranks are expected against the sorted
        // values.
        std::reverse(shuffled.begin(), shuffled.end());
        TableNode node(makeTable(QStringList{"v"} + shuffled));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {1});
        setValue(*sort, "Rank_Add", true);
        setValue(*sort, "Rank_Types", type);
        const Dataset out = runKind(*sort, node);
        QCOMPARE(out.header(), (QStringList{"v", "Rank"}));
        QCOMPARE(columnTexts(out, 0), values);
        QCOMPARE(columnTexts(out, 1), ranks);
    }

    void ranksWithinGroups()
    {
        TableNode node(makeTable({"g,v", "x,3", "y,1", "x,1", "y,2", "x,2"}));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {2});
        setValue(*sort, "Rank_Add", true);
        setColumn(*sort, "Rank_By", node, "g");
        const Dataset out = runKind(*sort, node);
        // Equal values keep their input order, so y,1 stays above x,1. Each group counts for
        // itself: x gets 1, 2 and 3 and y gets 1 and 2, although their rows alternate.
        QCOMPARE(rowTexts(out), (QStringList{"y,1,1", "x,1,1", "y,2,2", "x,2,2", "x,3,3"}));
    }

    void rankTiesWithinGroupIgnoreOtherGroups()
    {
        // Each row must be compared with the previous row of its own group, not the row above.
        TableNode node(makeTable({"g,v", "x,1", "y,1", "x,1"}));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {2});
        setValue(*sort, "Rank_Add", true);
        setColumn(*sort, "Rank_By", node, "g");
        const Dataset out = runKind(*sort, node);
        // All three rows tie, so they keep the order x, y, x. The third row equals the first one
        // of its group and shares rank 1, although a row of y lies between them.
        QCOMPARE(columnTexts(out, 2), (QStringList{"1", "1", "1"}));
    }

    // Folded, "a" and "A" are equal and keep their input order. The rank compares the exact texts,
    // sees two different values and gives 1 and 2 instead of a shared 1.
    void caseInsensitiveOrderStillRanksExactly()
    {
        TableNode node(makeTable({"v", "a", "A"}));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {1});
        setValue(*sort, "Case_Sensitive", false);
        setValue(*sort, "Rank_Add", true);
        const Dataset out = runKind(*sort, node);
        QCOMPARE(columnTexts(out, 1), (QStringList{"1", "2"}));
    }

    void rankOnUnheadedTableNamesColumns()
    {
        // With false the first line is data and not a header, so both lines are rows and the
        // column goes by its number, "1", in the output header and in the message.
        TableNode node(makeTable({"b", "a"}, false));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {1});
        setValue(*sort, "Rank_Add", true);
        const Dataset out = runKind(*sort, node);
        QCOMPARE(out.header(), (QStringList{"1", "Rank"}));
        QCOMPARE(rowTexts(out), (QStringList{"a,1", "b,2"}));
        QCOMPARE(sort->infoMessages(), QStringList{"Column '1' sorted ascending as Text"});
    }

    // A key whose column is not in the table is left out without an error. With a rank asked for,
    // the table still gains a column, so the result reads "Sorted" although no row moves.
    void missingKeysLeaveOrder_data()
    {
        QTest::addColumn<bool>("addRank");
        QTest::addColumn<QString>("summary");
        QTest::newRow("no rank") << false << "No changes";
        QTest::newRow("rank column added") << true << "Sorted";
    }

    void missingKeysLeaveOrder()
    {
        QFETCH(bool, addRank);
        QFETCH(QString, summary);
        TableNode node(makeTable({"v", "b", "a"}));
        auto sort = makeKind<TransformSort>(node);
        // The id is made by hand because sortBy can only name columns the node has.
        setValue(*sort, "Columns", sortColumnsToVariant({SortColumn(ColumnId(99, 1), true)}));
        setValue(*sort, "Rank_Add", addRank);
        const Dataset out = runKind(*sort, node);
        QCOMPARE(columnTexts(out, 0), (QStringList{"b", "a"}));
        QCOMPARE(out.columnCount(), addRank ? 2 : 1);
        QCOMPARE(sort->resultMessage(), summary);
        // Info messages describe the keys that were used, and here none is left.
        QVERIFY(sort->infoMessages().isEmpty());
    }

    // With no rows there are no values to type, so both keys are reported as Text. The Rank column
    // is added all the same, which keeps the output header independent of the row count.
    void emptyTableStillReportsKeys()
    {
        TableNode node(makeTable({"n,m"}));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {1, -2});
        setValue(*sort, "Rank_Add", true);
        const Dataset out = runKind(*sort, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.header(), (QStringList{"n", "m", "Rank"}));
        QCOMPARE(sort->infoMessages(), QStringList{"Column 'n' sorted ascending as Text\n"
                                                   "Column 'm' sorted descending as Text"});
    }

    void mixedNumbersAndTextPastSampleDoNotCrash()
    {
        QStringList lines{"v"};
        // The first 150 values are the numbers 0 to 6, and the first "1a" comes at i = 152. A type
        // judged from the top rows alone would therefore be Numeric, and the sort must then cope
        // with text it cannot parse.
        for (int i = 0; i < 3000; ++i)
            lines << (i < 150 ? QString::number(i % 7) : QStringList{"2", "10", "1a"}.at(i % 3));
        TableNode node(makeTable(lines));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {1});
        const Dataset out = runKind(*sort, node);
        QCOMPARE(out.rowCount(), 3000);
        // Sorting copies of both columns as plain texts takes the order out of the comparison: it
        // checks only that each value comes out as often as it went in.
        QStringList sorted = columnTexts(out, 0);
        QStringList expected = columnTexts(node.dataset(), 0);
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(sorted, expected);
        // Values that parse come before those that do not.
        QCOMPARE(columnTexts(out, 0).last(), QStringLiteral("1a"));
        QCOMPARE(columnTexts(out, 0).first(), QStringLiteral("0"));
    }

    void documentFormOfSortColumns()
    {
        TableNode node(makeTable({"a,b,c", "1,2,3"}));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, {3, -1});
        Parameter *columns = sort->parameter(QStringLiteral("Columns"));
        // Saved keys use the same signed numbers as sortBy, joined by the unit separator,
        // character 0x1F. Precedence is kept, so column 3 stands before column 1.
        QCOMPARE(columns->toString(), QStringLiteral("3\x1F-1"));
        // The old keys are cleared first, so what is read below can only come from the string.
        columns->setValue(QVariant());
        // The literal is split because a hex escape takes in every hex digit that follows: "\x1F"
        // directly before 0 or 9 would become one longer escape. In a table of three columns the
        // entries 0, 9 and x name no column and are dropped, which leaves -2 and 1.
        columns->fromString(QStringLiteral("-2\x1F" "0\x1F" "9\x1F" "x\x1F" "1"), 90);
        // The text is taken in first and applied here, before the keys are read back as column
        // ids.
        columns->applyPending();
        const QList<SortColumn> read = columns->sortColumnsValue();
        QCOMPARE(read.size(), 2);
        // The saved -2 becomes the column at index 1, descending; column ids are looked up from 0
        // while saved numbers count from 1.
        QCOMPARE(read.at(0), SortColumn(node.dataset().columnId(1), false));
        QCOMPARE(read.at(1), SortColumn(node.dataset().columnId(0), true));
    }

    void identityAndOptions()
    {
        TableNode node(makeTable({"a", "1"}));
        auto sort = makeKind<TransformSort>(node);
        QCOMPARE(sort->parameters().size(), 7);
        QVERIFY(sort->hideDisabledOptions());
        // Nothing has been set on this sort, so the states are those of a new one, with no rank
        // asked for.
        const QList<EnabledOption> states = sort->parameterEnabledStates();
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(0).enabled, 0);
        QVERIFY(sort->parameter(QStringLiteral("Rank_Types"))
                    ->toolTip()
                    .startsWith(QStringLiteral("Rank type:\nMinimum: Minimum rank of each group.\n")));
        QVERIFY(sort->parameter(QStringLiteral("Rank_Types"))
                    ->toolTip()
                    .endsWith(QStringLiteral("Cumulative: Proportion of rows with the same or lower "
                                             "numbered rank.\nClick the ? button for details.")));
    }
    // The rank types' tooltip is shared between sorts: each shows the whole text, the first made
    // as much as any later one.
    void rankTypesToolTipInFull_data()
    {
        QTest::addColumn<int>("sorts");
        QTest::newRow("one sort") << 1;
        QTest::newRow("several sorts") << 3;
    }
    void rankTypesToolTipInFull()
    {
        QFETCH(int, sorts);
        const QString expected = QStringLiteral(
            "Rank type:\n"
            "Minimum: Minimum rank of each group.\n"
            "Average: Average rank of each group.\n"
            "Maximum: Maximum rank of each group\n"
            "Dense: No gaps between groups.\n"
            "Cumulative: Proportion of rows with the same or lower numbered rank.\n"
            "Click the ? button for details.");
        TableNode node(makeTable({"a", "1"}));
        // All the sorts are made before any tooltip is read, and the vector keeps them alive. A
        // later one that changed or added to the shared text would show in the first one too.
        std::vector<std::unique_ptr<TransformSort>> made;
        for (int i = 0; i < sorts; ++i)
            made.push_back(makeKind<TransformSort>(node));
        for (const auto &sort : made)
            QCOMPARE(sort->parameter(QStringLiteral("Rank_Types"))->toolTip(), expected);
        QCOMPARE(TransformSort::rankTypesToolTip(), expected);
    }

    void everyCoreGivesTheResultOfOne_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("intelligent");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("rankType"); // empty: no rank
        QTest::addColumn<QString>("rankBy");
        QTest::addColumn<bool>("localeAware");

        // Columns: name, amount, day, code.
        QTest::newRow("number ascending") << QList<int>{2} << true << true << "" << "" << false;
        QTest::newRow("number descending, ranked") << QList<int>{-2} << true << true << "Average"
                                                   << "" << false;
        // The names repeat often, so the second key decides many places, and it runs against the
        // direction of the first.
        QTest::newRow("text ascending, number descending")
            << QList<int>{1, -2} << true << true << "Minimum" << "" << false;
        // Folding makes "Bob" and "bob" one value for the order, while the descending names and
        // the Dense rank by name are worked out on the same run.
        QTest::newRow("text folded descending, number, ranked by group")
            << QList<int>{-1, 2} << true << false << "Dense" << "name" << false;
        QTest::newRow("date, then code") << QList<int>{3, 4} << true << true << "Cumulative" << "" << false;
        QTest::newRow("everything as text") << QList<int>{2, -4} << false << true << "Maximum"
                                            << "" << false;
        QTest::newRow("code number, then date descending") << QList<int>{4, -3} << true << false
                                                            << "" << "" << false;
        // Collation keys made on every core, each thread with a collator of its own.
        QTest::newRow("text by the locale, folded, ranked") << QList<int>{1, 2} << true << false << "Minimum"
                                                            << "" << true;
        QTest::newRow("text by the locale descending, then code") << QList<int>{-1, 4} << false << true << ""
                                                                  << "" << true;
    }

    // Rows are typed, sorted and merged in ranges on every core; the order (stable: ties keep
    // the input order), the ranks and the messages must not depend on the number of threads.
    void everyCoreGivesTheResultOfOne()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, intelligent);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, rankType);
        QFETCH(QString, rankBy);
        QFETCH(bool, localeAware);

        // The values are chosen to be awkward: names that differ only in case or accent, empty
        // cells, "10" and "10.0" as one number written twice, "-0" beside "0", and words among the
        // numbers and dates.
        const QStringList names = {"ann", "Bob", "bob", "", "Ann", "cid", "\u00e9lan", "Elan", "zo\u00eb"};
        const QStringList amounts = {"10", "9.5", "", "-0", "0", "x", "X", "1e2", "$7", " 3", "10.0", "abc"};
        const QStringList days = {"2001-02-03", "2012-12-31", "", "1999-01-01", "never"};
        QStringList lines = {"name,amount,day,code"};
        // The index steps differ between columns, so the values meet in changing combinations and
        // ties are common. For r = 10 the name is at (70 + 2) % 9 = 0, the amount at (50 + 3) % 12
        // = 5 and the day at 5 % 5 = 0, which gives "ann,x,2001-02-03,10". No value holds a comma,
        // so the joined line has exactly four fields.
        for (int r = 0; r < 300; ++r)
            lines.append(QStringList{names.at((r * 7 + r / 5) % names.size()),
                                     amounts.at((r * 5 + r / 3) % amounts.size()),
                                     days.at((r / 2) % days.size()), QString::number(r % 13)}
                             .join(QLatin1Char(',')));
        TableNode node(makeTable(lines));
        auto sort = makeKind<TransformSort>(node);
        sortBy(*sort, node, keys);
        setValue(*sort, "Intelligent_Sort", intelligent);
        setValue(*sort, "Case_Sensitive", caseSensitive);
        setValue(*sort, "Locale_Aware_Sort", localeAware);
        // An empty rank type leaves all rank settings at their defaults. An empty rankBy ranks the
        // table as a whole instead of by group.
        if (!rankType.isEmpty()) {
            setValue(*sort, "Rank_Add", true);
            setValue(*sort, "Rank_Types", rankType);
            if (!rankBy.isEmpty())
                setColumn(*sort, "Rank_By", node, rankBy);
        }

        const RunOutcome single = runOnThreads(*sort, node, 1);
        const RunOutcome parallel = runOnThreads(*sort, node, 0);
        compareOutcomes(parallel, single);
        // Guards against both runs dropping the same rows, which a comparison between them would
        // not notice.
        QCOMPARE(single.rows.size(), 300);
    }


    void mostlyDistinctTextsOnEveryCore_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("rankType");

        QTest::newRow("ascending") << 1 << true << "";
        QTest::newRow("folded descending, ranked") << -1 << false << "Dense";
    }

    // A text column of mostly distinct texts, too many for one look at their storage, is grouped
    // on every core: the order and ranks are those of one thread.
    void mostlyDistinctTextsOnEveryCore()
    {
        QFETCH(int, key);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, rankType);
        QStringList lines = {"text,n"};
        // One row in ten repeats a text: with 37 endings and two spellings of the s there are 74
        // of them, or 37 once folded. The other 18000 are all distinct, because 7919 and 20011
        // share no factor and r stays below 20011. The largest product, about 158 million, fits an
        // int.
        for (int r = 0; r < 20000; ++r) {
            const QString text = r % 10 == 0 ? QStringLiteral("%1same%2").arg(r % 3 ? "s" : "S").arg(r % 37)
                                             : QStringLiteral("u%1x").arg((r * 7919) % 20011);
            // The second column is the input row number. It makes each row unique, so tied texts
            // that come out in another order show up as a difference.
            lines.append(text + QLatin1Char(',') + QString::number(r));
        }
        compareOnThreads(lines, key, rankType, "Case_Sensitive", caseSensitive, 4096);
    }

    void hardlyRepeatedNumbersOnEveryCore_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("rankType");
        QTest::addColumn<bool>("intelligent");

        QTest::newRow("ascending") << 1 << "" << true;
        QTest::newRow("descending, ranked") << -1 << "Average" << true;
        // With typing off the same cells are compared as texts, so "0.00" and "-0" are different
        // values here and not one number.
        QTest::newRow("as texts, descending, ranked") << -1 << "Minimum" << false;
    }

    // A column whose texts hardly repeat is typed row by row on every core: equal numbers written
    // apart, words, empty cells and both zeros fall as on one thread, which groups the texts
    // first.
    void hardlyRepeatedNumbersOnEveryCore()
    {
        QFETCH(int, key);
        QFETCH(QString, rankType);
        QFETCH(bool, intelligent);
        QStringList lines = {"value,n"};
        QString previous;
        for (int r = 0; r < 20000; ++r) {
            // The numbers run from -5000 to 15010 without repeating; the branches below then
            // replace or extend a few of them.
            QString text = QString::number((r * 7919) % 20011 - 5000);
            // The order of the branches matters, as the first that fits wins. At r = 211 the row
            // above holds "-2923", so this row becomes "-2923.0", an equal number with another
            // text. Requiring r >= 100 keeps words and empty cells out of the first hundred rows.
            if (r >= 100 && r % 211 == 0)
                text = previous + QStringLiteral(".0");
            else if (r >= 100 && r % 307 == 0)
                text = r % 2 ? QStringLiteral("n/a") : QStringLiteral("N/A %1").arg(r % 5);
            else if (r >= 100 && r % 401 == 0)
                text = QString();
            else if (r % 1009 == 0)
                text = r % 2 ? QStringLiteral("-0") : QStringLiteral("0.00");
            else if (r % 13 == 0)
                text += QStringLiteral(".25");
            // previous is set after the line is added, so the next row sees the text as it was
            // written, with any change made above.
            lines.append(text + QLatin1Char(',') + QString::number(r));
            previous = text;
        }
        // One thread, with no smaller ranges asked for, groups the texts of the key first.
        compareOnThreads(lines, key, rankType, "Intelligent_Sort", intelligent, 0);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstRowSort)
#include "tst_rowsort.moc"
