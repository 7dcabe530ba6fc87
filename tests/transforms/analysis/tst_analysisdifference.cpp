/*
 * Checks TransformDiff, which compares two tables and reports their differences as the rows of a
 * third. A test builds a Pair with makePair, sets options on its transform, executes it and
 * compares the report with expected lines of comma-joined cells, then often the result message and
 * warnings. The cells stand in the order Change, Column, Top row, Bottom row, Top value, Bottom
 * value, with Key added when rows are paired by key columns. The later tests execute the same pair
 * on one thread and on many, or build the same keys in two ways, and require equal outcomes.
 */
#include "transforms/analysis/TransformDiff.h"

#include "data/StaticTexts.h"
#include "data/ReadTable.h"
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

namespace {

// An input placed on the canvas at a height.
using PlacedNode = TableNode;

// Ends the text that stands for a whole row in "Row in top only" and "Row in bottom only" lines:
// the row's first cell followed by this sign, so the row 3,z,r is shown as 3 and the ellipsis.
const QString ellipsis = QStringLiteral("\u2026");

} // namespace

// Qt Test runs the private slots in the order they are declared, after initTestCase. A slot whose
// name ends in _data fills a table of cases, and the slot of the same name without that ending
// runs once per case, reading its values with QFETCH by column name.
class TstAnalysisDifference : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Keeps two nodes and the transform that is given pointers to them in one heap object, so the
    // node addresses stay valid while the pair is handed around. Members are destroyed in reverse
    // order, so the transform goes before the nodes it was set up with; keep it declared last.
    struct Pair
    {
        PlacedNode top;
        PlacedNode bottom;
        std::unique_ptr<TransformDiff> kind;
    };

    // Builds a pair with its options at their defaults. The heights 0 and 100 put the first table
    // above the second, the order in which the nodes are then passed on.
    static std::unique_ptr<Pair> makePair(const Dataset &top, const Dataset &bottom)
    {
        // Pair is an aggregate, so it needs braces: std::make_unique would build it with
        // parentheses, which aggregates accept only from C++20 on.
        auto pair = std::unique_ptr<Pair>(new Pair{PlacedNode(top, 7, 0), PlacedNode(bottom, 8, 100), nullptr});
        pair->kind = std::make_unique<TransformDiff>();
        // Must come after the pair is on the heap, since it takes the addresses of the nodes
        // inside it, and before setValue or setColumn, which need the options to exist.
        pair->kind->createParameters({&pair->top, &pair->bottom}, false);
        return pair;
    }

    // Executes the pair once the way most tests need it. Messages of an earlier run are cleared
    // first, so a test that runs one pair several times, such as keysIgnoringCaseAndSorted, reads
    // only those of the last run. The top node must come first in the inputs, as the report names
    // the sides by that order.
    static Dataset run(Pair &pair)
    {
        pair.kind->clearMessages();
        Dataset out = pair.kind->execute({&pair.top, &pair.bottom});
        pair.kind->checkUnsetOptions();
        return out;
    }

    // Switches the pairing from row numbers to keys and chooses the key column of each side by
    // name. Each name is looked up in its own node's table, because the key may stand at different
    // positions, as in byKeyColumns, where Id is the first column above and the second below.
    static void useKeys(Pair &pair, const QString &topKey, const QString &bottomKey)
    {
        setValue(*pair.kind, "By", "Key columns");
        setColumn(*pair.kind, "Top_Key_Column", pair.top, topKey);
        setColumn(*pair.kind, "Bottom_Key_Column", pair.bottom, bottomKey);
    }

private slots:
    void initTestCase()
    {
        // Pins the default locale before other tests run, so number texts that follow it come out
        // the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    // Compares a table with itself under both pairings. The report then has no rows but keeps its
    // full header, and the Key column appears only when pairing by keys.
    void identicalInputs()
    {
        const Dataset table = makeTable({"A,B", "1,x", "2,y"});
        for (const QString &by : {QStringLiteral("Row numbers"), QStringLiteral("Key columns")}) {
            auto pair = makePair(table, table);
            if (by == "Key columns")
                useKeys(*pair, "A", "A");
            const Dataset out = run(*pair);
            QCOMPARE(out.rowCount(), 0);
            QStringList header{"Change", "Column", "Top row", "Bottom row", "Top value", "Bottom value"};
            if (by == "Key columns")
                header.append("Key");
            QCOMPARE(out.header(), header);
            QCOMPARE(pair->kind->resultMessage(), QStringLiteral("No differences"));
            QVERIFY(pair->kind->warnings().isEmpty());
        }
    }

    // Column differences come first, then those of the rows from top to bottom. The top table has
    // a third column C and a third row without partners, its second column is B against D, and row
    // 2 holds y against Y, which differ because case counts. The cells of column C are not
    // reported one by one as value changes.
    void byRowNumbers()
    {
        auto pair = makePair(makeTable({"A,B,C", "1,x,p", "2,y,q", "3,z,r"}), makeTable({"A,D", "1,x", "2,Y"}));
        const Dataset out = run(*pair);
        // By row numbers the value of the missing side is left empty, hence the closing comma; by
        // keys the same place holds N/A.
        QCOMPARE(rowTexts(out), QStringList({"Column in top only,3,N/A,N/A,C,N/A",
                                             "Column renamed,2,N/A,N/A,B,D",
                                             "Value change,2,2,2,y,Y",
                                             "Row in top only,N/A,3,N/A,3" + ellipsis + ","}));
        QCOMPARE(pair->kind->resultMessage(), QStringLiteral("4 differences"));

        // The other way round, the bottom has one column and one row more. The cell b of the extra
        // column in row 1 gives no line of its own, since the column is already reported as a
        // whole.
        auto reversed = makePair(makeTable({"A", "1"}), makeTable({"A,B", "1,b", "2,c"}));
        QCOMPARE(rowTexts(run(*reversed)), QStringList({"Column in bottom only,2,N/A,N/A,N/A,B",
                                                        "Row in bottom only,N/A,N/A,2,,2" + ellipsis}));
    }

    void headerlessAgainstHeaded()
    {
        // Shared columns are named by number on the headerless side.
        auto pair = makePair(makeTable({"a,b", "c,d"}, false), makeTable({"1,B", "a,b"}));
        // The first column is called 1 on both sides, so it is no rename; the second is 2 against
        // B. Without a header the line a,b is data row 1 above and equals row 1 below, which
        // leaves c,d as row 2 in the top only.
        const Dataset out = run(*pair);
        QCOMPARE(rowTexts(out), QStringList({"Column renamed,2,N/A,N/A,2,B", "Row in top only,N/A,2,N/A,c" + ellipsis + ","}));
    }

    // Gives the maximum, the expected number of report rows and the message. The rows include the
    // closing "Stopped after" line, while the message counts differences alone: a maximum of 1
    // gives 2 rows but "1 differences".
    void stopsAtTheMaximum_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        // Three differences in all.
        QTest::newRow("one") << 1 << 2 << "1 differences";
        // Reaching the maximum counts as stopping even when nothing is left to report, so three
        // differences with a maximum of 3 give 3 + 1 = 4 rows.
        QTest::newRow("exactly all") << 3 << 4 << "3 differences";
        QTest::newRow("more than all") << 4 << 3 << "3 differences";
    }

    void stopsAtTheMaximum()
    {
        QFETCH(int, maximum);
        QFETCH(int, rows);
        QFETCH(QString, message);
        // The three differences are 2 against 0 in row 1, and 3 against 0 and 4 against 0 in row
        // 2.
        auto pair = makePair(makeTable({"A,B", "1,2", "3,4"}), makeTable({"A,B", "1,0", "0,0"}));
        setValue(*pair->kind, "Max_Diffs", maximum);
        const Dataset out = run(*pair);
        QCOMPARE(out.rowCount(), rows);
        // A maximum of 4 is not reached, so its report has no closing line to check. Where there
        // is one, its text fills the first cell and the other five stay empty.
        if (maximum <= 3) {
            QCOMPARE(rowTexts(out, out.lastRowIndex()),
                     QStringList({QStringLiteral("Stopped after %1 difference(s)").arg(maximum), "", "", "", "",
                                  ""}));
        }
        QCOMPARE(pair->kind->resultMessage(), message);
    }

    void byKeyColumns()
    {
        // Key k on two top rows and three bottom rows; key m in the top only, n in the bottom only.
        auto pair = makePair(makeTable({"Id,V", "k,1", "m,2", "k,3"}),
                             makeTable({"V,Id", "1,k", "9,k", "5,n", "7,k"}));
        // The key column has the same name on both sides but not the same position. Cells are
        // still compared by position, so Id is set against V, and both columns are reported as
        // renamed.
        useKeys(*pair, "Id", "Id");
        const Dataset out = run(*pair);
        // Rows of one key are paired in order of appearance: top rows 1 and 3 with bottom rows 1
        // and 2, which leaves bottom row 4 over. Keys come in the order the top table first holds
        // them, k then m, and keys of the bottom alone follow, here n. That makes 2 renames, 4
        // value changes and 3 single rows.
        QCOMPARE(rowTexts(out), QStringList({"Column renamed,1,N/A,N/A,Id,V,N/A",
                                             "Column renamed,2,N/A,N/A,V,Id,N/A",
                                             "Value change,1,1,1,k,1,k",
                                             "Value change,2,1,1,1,k,k",
                                             "Value change,1,3,2,k,9,k",
                                             "Value change,2,3,2,3,k,k",
                                             "Row in bottom only,N/A,N/A,4,N/A,7" + ellipsis + ",k",
                                             "Row in top only,N/A,2,N/A,m" + ellipsis + ",N/A,m",
                                             "Row in bottom only,N/A,N/A,3,N/A,5" + ellipsis + ",n"}));
        QCOMPARE(pair->kind->resultMessage(), QStringLiteral("9 differences"));
    }

    // Rows paired by key where each table's rows hold their keys in the order of the rows (two
    // versions of a table of unique ids) and where they do not: a key repeated, keys in another
    // order, a table longer than the other or empty. The same report on one thread and on many.
    void rowsPairedByKey_data()
    {
        QTest::addColumn<QStringList>("top");
        QTest::addColumn<QStringList>("bottom");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("report");

        const QString e = ellipsis;
        QTest::newRow("unique keys in the same order")
            << QStringList{"1,a", "2,b", "3,c"} << QStringList{"1,a", "2,B", "3,c"} << true
            << QStringList{"Value change,2,2,2,b,B,2"};
        QTest::newRow("unique text keys in the same order")
            << QStringList{"k1,a", "k2,b"} << QStringList{"k1,a", "k2,c"} << true
            << QStringList{"Value change,2,2,2,b,c,k2"};
        QTest::newRow("more rows in the bottom") << QStringList{"1,a", "2,b"} << QStringList{"1,a", "2,b", "3,c"} << true
                                                 << QStringList{"Row in bottom only,N/A,N/A,3,N/A,3" + e + ",3"};
        QTest::newRow("more rows in the top") << QStringList{"1,a", "2,b", "3,c"} << QStringList{"1,a", "2,b"} << true
                                              << QStringList{"Row in top only,N/A,3,N/A,3" + e + ",N/A,3"};
        // Key 1 stands once above and twice below. The first bottom row is its partner, the second
        // is left over, and key 2 still pairs top row 2 with bottom row 3.
        QTest::newRow("a key repeated in the bottom")
            << QStringList{"1,a", "2,b"} << QStringList{"1,a", "1,x", "2,b"} << true
            << QStringList{"Row in bottom only,N/A,N/A,2,N/A,1" + e + ",1"};
        // The leftover top row 2 is reported with its key 1, before the change found under key 2,
        // where top row 3 meets bottom row 2.
        QTest::newRow("a key repeated in the top")
            << QStringList{"1,a", "1,x", "2,b"} << QStringList{"1,a", "2,c"} << true
            << QStringList{"Row in top only,N/A,2,N/A,1" + e + ",N/A,1", "Value change,2,3,2,b,c,2"};
        // The order of the top table leads: key 2 pairs top row 2 with bottom row 3, and keys 1
        // and 3 have equal rows and give no line.
        QTest::newRow("the bottom in another order")
            << QStringList{"1,a", "2,b", "3,c"} << QStringList{"3,c", "1,a", "2,x"} << true
            << QStringList{"Value change,2,2,3,b,x,2"};
        // Key 2 stands between the shared keys below but is reported after them, because keys
        // missing from the top come last.
        QTest::newRow("a bottom key between shared ones")
            << QStringList{"1,a", "3,c"} << QStringList{"1,a", "2,b", "3,d"} << true
            << QStringList{"Value change,2,2,3,c,d,3", "Row in bottom only,N/A,N/A,2,N/A,2" + e + ",2"};
        // Ignoring case applies to finding partners, not to comparing cells. A and a are paired,
        // and then their own cells are reported as a change in column 1.
        QTest::newRow("keys in another case, without case")
            << QStringList{"A,a", "B,b"} << QStringList{"a,a", "b,x"} << false
            << QStringList{"Value change,1,1,1,A,a,a", "Value change,1,2,2,B,b,b", "Value change,2,2,2,b,x,b"};
        // An empty side still has its header Id,V, so no column difference is expected, just the
        // unpaired row.
        QTest::newRow("an empty top") << QStringList{} << QStringList{"1,a"} << true
                                      << QStringList{"Row in bottom only,N/A,N/A,1,N/A,1" + e + ",1"};
        QTest::newRow("an empty bottom") << QStringList{"1,a"} << QStringList{} << true
                                         << QStringList{"Row in top only,N/A,1,N/A,1" + e + ",N/A,1"};
        QTest::newRow("both empty") << QStringList{} << QStringList{} << true << QStringList{};
    }

    void rowsPairedByKey()
    {
        QFETCH(QStringList, top);
        QFETCH(QStringList, bottom);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, report);
        // The header line is put in front here, so the cases above list data rows alone and row 1
        // is the first of them.
        auto pair = makePair(makeTable(QStringList{"Id,V"} + top), makeTable(QStringList{"Id,V"} + bottom));
        useKeys(*pair, "Id", "Id");
        setValue(*pair->kind, "Case_Sensitive", caseSensitive);
        // The pair is run twice with the same options, first on one thread and then with 0, which
        // leaves the number of threads open. Both runs must give the literal report, not merely
        // agree with each other.
        for (const int threads : {1, 0}) {
            const RunOutcome outcome = runOnThreads(*pair->kind, {&pair->top, &pair->bottom}, threads, 1);
            QCOMPARE(outcome.rows, report);
            QCOMPARE(outcome.result, report.isEmpty() ? QStringLiteral("No differences")
                                                      : QStringLiteral("%1 differences").arg(report.size()));
        }
    }

    void keysIgnoringCaseAndSorted()
    {
        // The rows of keys 10 and 9 are equal but stand in another order on the two sides, so they
        // take part in pairing and sorting without giving a line. The differences left are those
        // of B against b and of the empty key.
        auto pair = makePair(makeTable({"Id,V", "B,1", "10,2", "9,3", ",y"}),
                             makeTable({"Id,V", "b,1", "9,3", "10,2", ",x"}));
        useKeys(*pair, "Id", "Id");
        setValue(*pair->kind, "Case_Sensitive", false);
        setValue(*pair->kind, "Sort_by_Key", true);
        QVERIFY(pair->kind->usesDateFormats());
        const Dataset out = run(*pair);
        // The empty key first, numbers as numbers and before texts; the empty key is a key like any other; key cells
        // that differ in case are reported because the key columns share their position.
        QCOMPARE(rowTexts(out), QStringList({"Value change,2,4,4,y,x,", "Value change,1,1,1,B,b,b"}));

        // Without sorting the order of the top table returns, B before the empty key. The date
        // formats matter to this transform only while keys are sorted, which is why the answer
        // changes with this option.
        setValue(*pair->kind, "Sort_by_Key", false);
        QVERIFY(!pair->kind->usesDateFormats());
        QCOMPARE(rowTexts(run(*pair)), QStringList({"Value change,1,1,1,B,b,b", "Value change,2,4,4,y,x,"}));

        // With case, B and b are two keys. What was one value change becomes a single row on each
        // side, the bottom's at the end.
        setValue(*pair->kind, "Case_Sensitive", true);
        QCOMPARE(rowTexts(run(*pair)), QStringList({"Row in top only,N/A,1,N/A,B" + ellipsis + ",N/A,B",
                                                    "Value change,2,4,4,y,x,",
                                                    "Row in bottom only,N/A,N/A,1,N/A,b" + ellipsis + ",b"}));
    }

    // Pairing by keys is switched on but no key column is chosen. Although the tables differ in
    // header and cells, nothing is compared: the report is its seven-column header, and the first
    // warning names both missing options.
    void keyColumnsNotChosen()
    {
        auto pair = makePair(makeTable({"A,B", "1,2"}), makeTable({"C", "3"}));
        setValue(*pair->kind, "By", "Key columns");
        const Dataset out = run(*pair);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.columnCount(), 7);
        QCOMPARE(pair->kind->resultMessage(), QStringLiteral("No differences"));
        QVERIFY(pair->kind->warnings().first().contains("'Top key column'"));
        QVERIFY(pair->kind->warnings().first().contains("'Bottom key column'"));

        // A second input missing: the report's header only.
        pair->kind->clearMessages();
        // Executed directly because run always passes both nodes. The pairing is still by keys, so
        // the header keeps its seventh column.
        const Dataset alone = pair->kind->execute({&pair->top});
        QCOMPARE(alone.rowCount(), 0);
        QCOMPARE(alone.columnCount(), 7);
        QCOMPARE(pair->kind->resultMessage(), QStringLiteral("No differences"));
    }

    // Checks that swapping the two nodes on the canvas also swaps the key options, so each node
    // keeps its own key column.
    void keysFollowCanvasPositions()
    {
        auto pair = makePair(makeTable({"A,B", "1,2"}), makeTable({"C,D", "3,4"}));
        useKeys(*pair, "B", "C");
        // The return value says whether something was swapped. Inputs already in the order of the
        // options, or no inputs, change nothing and give false.
        QVERIFY(!pair->kind->orderInputsByPosition({&pair->top, &pair->bottom}));
        QVERIFY(!pair->kind->orderInputsByPosition({}));

        // The bottom node is moved above the top one: the key options follow their nodes.
        PlacedNode raised(pair->bottom.dataset(), 8, -50);
        // The moved node is a new object with the same table at height -50, so the bottom key
        // option is first pointed at it; the order check then finds that node first among the
        // inputs.
        pair->kind->parameter("Bottom_Key_Column")->setColumnSource(&raised, false);
        QVERIFY(pair->kind->orderInputsByPosition({&raised, &pair->top}));
        const Parameter *topKey = pair->kind->parameter("Top_Key_Column");
        const Parameter *bottomKey = pair->kind->parameter("Bottom_Key_Column");
        // Column C, the first of the moved node, is now the top key, and B, the second of the
        // former top node, is the bottom key. Column numbers count from 1.
        QCOMPARE(topKey->columnSource(), static_cast<DataNode *>(&raised));
        QCOMPARE(topKey->columnNumber(), 1);
        QCOMPARE(bottomKey->columnSource(), static_cast<DataNode *>(&pair->top));
        QCOMPARE(bottomKey->columnNumber(), 2);

        const QList<EnabledOption> states = pair->kind->parameterEnabledStates();
        QCOMPARE(states.size(), 4);
        QCOMPARE(states.first().enabled, 1);
    }

    // The maximum 9999999 lies far above what 2,500 and 2,400 rows of three columns can give, so
    // those cases report everything. With 150 the run stops midway, and many threads must still
    // agree on which differences come first.
    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<int>("maximum");

        QTest::newRow("row numbers") << false << true << false << 9999999;
        QTest::newRow("row numbers, stopped") << false << true << false << 150;
        QTest::newRow("keys in order of coming") << true << true << false << 9999999;
        QTest::newRow("keys without case, sorted") << true << false << true << 9999999;
        QTest::newRow("keys, stopped") << true << true << false << 150;
    }

    void parallelMatchesOneThread()
    {
        QFETCH(bool, keyed);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, sorted);
        QFETCH(int, maximum);
        // 2,500 and 2,400 rows over many ranges: repeated keys, keys in one table only or in
        // another case, and changed values throughout.
        QStringList topLines{"k,a,b"};
        QStringList bottomLines{"k,a,b"};
        // Top keys run from k0 to k899 and then repeat. Bottom keys step by 7 through 0 to 999, so
        // 900 to 999 have no partner above, and every third one begins with a capital K. For r = 3
        // the lines are k3,3,x3 and K21,3,x3. The last column depends on r alone, so it is equal
        // when rows are paired by number.
        for (int r = 0; r < 2500; ++r) {
            topLines << QStringLiteral("k%1,%2,x%3").arg(r % 900).arg(r % 13).arg(r % 5);
            if (r < 2400)
                bottomLines << QStringLiteral("%1%2,%3,x%4")
                                   .arg(r % 3 == 0 ? "K" : "k")
                                   .arg((r * 7) % 1000)
                                   .arg(r % 11)
                                   .arg(r % 5);
        }
        auto pair = makePair(makeTable(topLines), makeTable(bottomLines));
        if (keyed)
            useKeys(*pair, "k", "k");
        setValue(*pair->kind, "Case_Sensitive", caseSensitive);
        setValue(*pair->kind, "Sort_by_Key", sorted);
        setValue(*pair->kind, "Max_Diffs", maximum);
        const RunOutcome single = runOnThreads(*pair->kind, {&pair->top, &pair->bottom}, 1);
        const RunOutcome parallel = runOnThreads(*pair->kind, {&pair->top, &pair->bottom}, 0);
        // Guards against two empty or tiny reports that would agree without proving much; the
        // stopped cases pass it too, with 150 differences.
        QVERIFY(single.rows.size() > 100);
        compareOutcomes(parallel, single);
    }

    void numberKeysAsOtherTexts_data()
    {
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wordAmongNumbers");
        QTest::addColumn<int>("threads");
        // The keys count from here: 0 for the reader's shared numbers, else plain digits of
        // their own.
        QTest::addColumn<int>("base");
        QTest::newRow("numbers") << true << false << 0 << 0;
        QTest::newRow("numbers, without case") << false << false << 0 << 0;
        QTest::newRow("numbers, one thread") << true << false << 1 << 0;
        QTest::newRow("a word among the numbers") << true << true << 0 << 0;
        // The keys run from 999500 to at most 1000499, so they also cross from six digits to
        // seven.
        QTest::newRow("numbers past the shared ones") << true << false << 0 << 999500;
        QTest::newRow("numbers past the shared ones, one thread") << true << false << 1 << 999500;
        QTest::newRow("numbers of nine digits") << true << false << 0 << 999998000;
    }

    // Keys of whole numbers (ids), repeated, in one table only, some of their digits stored
    // apart, are linked and reported as keys of other texts that are equal where the numbers are:
    // the same differences in the same order, the keys first met in the top table first.
    void numberKeysAsOtherTexts()
    {
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wordAmongNumbers);
        QFETCH(int, threads);
        QFETCH(int, base);
        auto key = [base](int n) { return base == 0 ? StaticTexts::number(n) : QString::number(base + n); };
        // Builds the same two tables whatever the suffix, which is added to the keys alone. With z
        // the key 17 becomes 17z and no longer reads as a number, while two keys are equal exactly
        // where they were before.
        auto tables = [&](const QString &suffix) {
            Dataset top;
            Dataset bottom;
            top.setColumnCount(3);
            bottom.setColumnCount(3);
            // The key is the middle column on purpose: single rows are shown by their first cell,
            // so the suffix does not reach that text and stays in the report's last column.
            top.setHeader({"a", "k", "b"});
            bottom.setHeader({"a", "k", "b"});
            ReadTable::Rows topRows;
            ReadTable::Rows bottomRows;
            for (int r = 0; r < 2500; ++r) {
                const QString topKey = key(r % 900);
                topRows.append({QString::number(r % 13), topKey + suffix, QStringLiteral("x%1").arg(r % 5)});
                if (r >= 2400)
                    continue;
                QString bottomKey = key((r * 7) % 1000);
                // Building a QString from characters and a length copies them, so every fifth
                // bottom key is equal to its number text but does not share its storage.
                if (r % 5 == 0)
                    bottomKey = QString(bottomKey.constData(), bottomKey.size());
                // Placed after the copy above, since row 1500 is also a fifth row. One word in a
                // single cell is enough to make the column no longer purely numeric.
                if (wordAmongNumbers && r == 1500)
                    bottomKey = QStringLiteral("n/a");
                bottomRows.append({QString::number(r % 11), bottomKey + suffix, QStringLiteral("x%1").arg(r % 5)});
            }
            // The row lists are handed over with std::move and must not be used afterwards.
            ReadTable::takeRows(top, top.columnCount(), std::move(topRows));
            ReadTable::takeRows(bottom, bottom.columnCount(), std::move(bottomRows));
            auto pair = makePair(top, bottom);
            useKeys(*pair, "k", "k");
            setValue(*pair->kind, "Case_Sensitive", caseSensitive);
            return pair;
        };
        auto numbers = tables(QString());
        auto words = tables(QStringLiteral("z"));
        const RunOutcome numbered = runOnThreads(*numbers->kind, {&numbers->top, &numbers->bottom}, threads, 100);
        RunOutcome expected = runOnThreads(*words->kind, {&words->top, &words->bottom}, threads, 100);
        // The key, the report's last column, without its letter.
        for (QString &row : expected.rows)
            row.chop(row.endsWith(QLatin1Char('z')) ? 1 : 0);
        QVERIFY(numbered.rows.size() > 1000);
        compareOutcomes(numbered, expected);
    }
};

// Q_OBJECT is used in a source file here, so the moc output has to be included after the class.
MIROVANE_TEST_GUILESS_MAIN(TstAnalysisDifference)
#include "tst_analysisdifference.moc"
