/*
 * Checks how the duplicate search groups rows by the chosen columns, exactly or by closeness, and
 * what its three modes make of the groups: the first row of each, the other rows, or all rows with
 * group information. Most tests build a node, get a configured kind from a shared helper and run
 * it once; a few call the static search directly to reach its counts, its closeness limit and its
 * progress object. Expected values are written by hand or, for large tables, built by a simple
 * hash-based search in the test. The last group of cases demands the same outcome from one thread
 * and from all cores.
 */
#include "transforms/row/TransformDedupe.h"

#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/DedupeProgress.h"
#include "transforms/row/ExpectedGroups.h"
#include "transforms/row/ThreadComparison.h"

#include <QHash>
#include <QLocale>

// Qt Test runs private slots as tests, so the two helpers stand in a plain private section, where
// they are not taken for tests.
class TstRowDedupe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // Column n numbers the rows, so the n values left in a result tell which rows were kept. Rows
    // 2, 3 and 4 differ from row 1 in case, space or punctuation, row 6 equals row 1, and rows 7
    // and 8 have empty names, which count as equal keys.
    static Dataset names()
    {
        return makeTable({"name,n", "Ann Lee,1", "ann lee,2", "AnnLee,3", "Ann-Lee,4",
                          "Bob,5", "Ann Lee,6", ",7", ",8"});
    }

    // Makes a kind ready to run. The mode is used as an index into modeNames(), so the enumerators
    // must stay in the order of that list. Other options keep their defaults until the test sets
    // them.
    static std::unique_ptr<TransformDedupe> dedupe(TableNode &node, const QStringList &columns,
                                                   int mode)
    {
        auto kind = makeKind<TransformDedupe>(node);
        setValue(*kind, "Columns", columnIdList(node, columns));
        setValue(*kind, "Dedupe_Mode", TransformDedupe::modeNames().at(mode));
        return kind;
    }

private slots:
    // Runs before the other tests. The locale and the settings are global state that the kinds may
    // read, so both are fixed here and do not come from the user's machine.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void exactKeys_data()
    {
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("ignoreSpaces");
        QTest::addColumn<bool>("ignorePunctuation");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("summary");

        // Row 6 repeats row 1 and row 8 repeats row 7, so two rows go in the strictest case. Each
        // option then removes further rows.
        QTest::newRow("exact") << true << false << false
                               << QStringList{"1", "2", "3", "4", "5", "7"} << "2 rows removed";
        QTest::newRow("case insensitive") << false << false << false
                                          << QStringList{"1", "3", "4", "5", "7"}
                                          << "3 rows removed";
        QTest::newRow("ignore whitespace") << true << true << false
                                           << QStringList{"1", "2", "4", "5", "7"}
                                           << "3 rows removed";
        // Without its hyphen Ann-Lee equals AnnLee, so row 4 falls to row 3 and not to row 1,
        // whose space still counts.
        QTest::newRow("ignore punctuation") << true << false << true
                                            << QStringList{"1", "2", "3", "5", "7"}
                                            << "3 rows removed";
        // All five spellings of Ann Lee become one key, which leaves rows 1, 5 and 7 and removes 5
        // of 8.
        QTest::newRow("everything folded") << false << true << true
                                           << QStringList{"1", "5", "7"} << "5 rows removed";
    }

    void exactKeys()
    {
        QFETCH(bool, caseSensitive);
        QFETCH(bool, ignoreSpaces);
        QFETCH(bool, ignorePunctuation);
        QFETCH(QStringList, kept);
        QFETCH(QString, summary);

        TableNode node(names());
        auto kind = dedupe(node, {"name"}, TransformDedupe::RemoveDuplicates);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        setValue(*kind, "Ignore_Spaces", ignoreSpaces);
        setValue(*kind, "Ignore_Punctuation", ignorePunctuation);
        const Dataset out = runKind(*kind, node);
        // Column 1 is n, so this compares the numbers of the rows kept, in input order.
        QCOMPARE(columnTexts(out, 1), kept);
        QCOMPARE(kind->resultMessage(), summary);
        // Folding applies to the comparison only, and removing rows must leave the header and the
        // column ids as they were.
        QCOMPARE(out.header(), node.dataset().header());
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
    }

    void removeAndKeepOnlyTogetherHoldEveryRowOnce_data()
    {
        QTest::addColumn<QString>("matchType");
        QTest::newRow("exact") << "Exact";
        QTest::newRow("fuzzy") << "Fuzzy";
    }

    // The two modes must split the table: a row missing from both results, or present in both,
    // changes the combined list.
    void removeAndKeepOnlyTogetherHoldEveryRowOnce()
    {
        QFETCH(QString, matchType);
        TableNode node(names());
        auto remove = dedupe(node, {"name"}, TransformDedupe::RemoveDuplicates);
        auto keepOnly = dedupe(node, {"name"}, TransformDedupe::KeepOnlyDuplicates);
        setValue(*remove, "Match_Type", matchType);
        setValue(*keepOnly, "Match_Type", matchType);
        QStringList all = columnTexts(runKind(*remove, node), 1)
                          + columnTexts(runKind(*keepOnly, node), 1);
        // Sorting as text works because n has one digit here; with ten rows or more, 10 would sort
        // before 2 and no longer match the input order.
        std::sort(all.begin(), all.end());
        QCOMPARE(all, columnTexts(node.dataset(), 1));
    }

    void fuzzyCloseness_data()
    {
        QTest::addColumn<int>("closeness");
        QTest::addColumn<int>("kept");
        // The two words differ in one letter of five and are 80 % alike. The limit itself counts
        // as a match, so one row is left at 80 and both stay at 85.
        QTest::newRow("80 matches one in five") << 80 << 1;
        QTest::newRow("85 does not") << 85 << 2;
    }

    void fuzzyCloseness()
    {
        QFETCH(int, closeness);
        QFETCH(int, kept);
        TableNode node(makeTable({"v", "abcde", "abcdx"}));
        auto kind = dedupe(node, {"v"}, TransformDedupe::RemoveDuplicates);
        setValue(*kind, "Match_Type", QStringLiteral("Fuzzy"));
        setValue(*kind, "Fuzziness", closeness);
        QCOMPARE(runKind(*kind, node).rowCount(), kept);
    }

    void fuzzyMatchingIsNotTransitive()
    {
        // B is within 80 % of A and becomes its duplicate; C is close to B but not to A.
        TableNode node(makeTable({"v", "aaaaa", "aaaab", "aaabb"}));
        // Each row is compared with the first row of a group, not with its later members: aaabb is
        // 80 % like aaaab but only 60 % like aaaaa, so it starts a group of its own.
        auto kind = dedupe(node, {"v"}, TransformDedupe::RemoveDuplicates);
        setValue(*kind, "Match_Type", QStringLiteral("Fuzzy"));
        QCOMPARE(columnTexts(runKind(*kind, node), 0), (QStringList{"aaaaa", "aaabb"}));
    }

    void informationColumns()
    {
        TableNode node(makeTable({"v,n", "abcde,1", "xyz,2", "abcdx,3", "abcde,4", "xyz,5"}));
        auto kind = dedupe(node, {"v"}, TransformDedupe::AddDuplicateInformation);
        setValue(*kind, "Match_Type", QStringLiteral("Fuzzy"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(),
                 (QStringList{"v", "n", "Group", "Row", "Closeness", "Duplicate", "Duplicates"}));
        // Rows are ordered by group, then the first row of the group, then falling closeness,
        // which puts abcde from row 4 before abcdx from row 3. Row numbers start at 1. The first
        // row has no closeness and is the one that holds the number of duplicates.
        QCOMPARE(rowTexts(out), (QStringList{"abcde,1,1,1,,false,2", "abcde,4,1,4,100,true,",
                                             "abcdx,3,1,3,80,true,", "xyz,2,2,2,,false,1",
                                             "xyz,5,2,5,100,true,"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("Duplicate information added"));
    }

    // The exact search orders its groups itself; the order must be the general sort's, which the
    // fuzzy search still uses. Keys at most 67 % alike make a 99 % fuzzy search group exactly, and
    // more than nine groups tell numeric from text order.
    void exactInformationOrderMatchesTheSort()
    {
        QStringList lines{"k,n"};
        // Sixty rows share 13 keys, because 7 and 13 have no common factor. The numbers 0 to 12
        // are all reached in a scattered order, so groups are not numbered in the order of their
        // keys.
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("k%1,%2").arg((i * 7) % 13).arg(i);
        TableNode node(makeTable(lines));
        int exactGroups = 0;
        int exactDuplicates = 0;
        // Columns are numbered from 1 in this call, so {1} is k. A closeness of 100 selects the
        // exact search, while the 99 used below takes the fuzzy one.
        const Dataset exact = TransformDedupe::findDuplicates(nullptr, node.dataset(), {1}, true, false, false, 100,
                                                              2, false, &exactGroups, &exactDuplicates);
        int fuzzyGroups = 0;
        int fuzzyDuplicates = 0;
        const Dataset sorted = TransformDedupe::findDuplicates(nullptr, node.dataset(), {1}, true, false, false, 99,
                                                               2, false, &fuzzyGroups, &fuzzyDuplicates);
        QCOMPARE(rowTexts(exact), rowTexts(sorted));
        // Sixty rows less 13 first rows leave 47 duplicates.
        QCOMPARE(exactGroups, 13);
        QCOMPARE(exactDuplicates, 47);
        // Key k0 is found at i = 0, 13, 26, 39 and 52, which makes 4 duplicates. The second of
        // them is i = 13 and so row 14.
        QCOMPARE(rowTexts(exact).mid(0, 2), (QStringList{"k0,0,1,1,,false,4", "k0,13,1,14,100,true,"}));
    }

    void fuzzyGroupPrefersHighestThenEarliest()
    {
        // At 85 % the two first keys form two groups. The third is 90 % close to both, so the
        // earlier group takes it; the fourth is 85 % close to the first and 95 % to the second.
        const QString a20(20, QLatin1Char('a'));
        // This differs from the first key in 4 letters of 20, which is 80 % and too little to join
        // its group.
        const QString a16b4 = QString(16, QLatin1Char('a')) + QString(4, QLatin1Char('b'));
        const QString a18b2 = QString(18, QLatin1Char('a')) + QString(2, QLatin1Char('b'));
        const QString a17b3 = QString(17, QLatin1Char('a')) + QString(3, QLatin1Char('b'));
        TableNode node(makeTable({"v", a20, a16b4, a18b2, a17b3}));
        int groups = 0;
        int duplicates = 0;
        const Dataset out = TransformDedupe::findDuplicates(
            nullptr, node.dataset(), {1}, true, false, false, 85, 2, false, &groups, &duplicates);
        // The fourth key would also pass the limit with the first group at exactly 85 %, so its
        // place in group 2 shows that the closest group wins. An earlier group is preferred only
        // when the closeness is equal, as for the third key.
        QCOMPARE(rowTexts(out), (QStringList{a20 + ",1,1,,false,1", a18b2 + ",1,3,90,true,",
                                             a16b4 + ",2,2,,false,1", a17b3 + ",2,4,95,true,"}));
        QCOMPARE(groups, 2);
        QCOMPARE(duplicates, 2);
    }

    void noColumnsCopiesInput_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("summary");
        // The information mode adds its five columns to the two of the input even when no column
        // is chosen; the remove mode leaves the width alone.
        QTest::newRow("remove") << 0 << 2 << "No changes";
        QTest::newRow("information") << 2 << 7 << "Duplicate information added";
    }

    // An empty choice of columns must not mean that all rows share one empty key, which would
    // leave a single row. All eight rows stay and a warning names the unset option.
    void noColumnsCopiesInput()
    {
        QFETCH(int, mode);
        QFETCH(int, columns);
        QFETCH(QString, summary);
        TableNode node(names());
        auto kind = dedupe(node, {}, mode);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), node.dataset().rowCount());
        QCOMPARE(out.columnCount(), columns);
        QCOMPARE(kind->resultMessage(), summary);
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('Columns')"});
    }

    void drilldownRecordsSourceRows()
    {
        TableNode node(makeTable({"v", "a", "b", "a", "a"}));
        auto kind = dedupe(node, {"v"}, TransformDedupe::RemoveDuplicates);
        setValue(*kind, "Drilldown", true);
        const Dataset out = runKind(*kind, node);
        // Drill-down rows count from 0 and include the kept row itself: the row kept for a stands
        // for input rows 0, 2 and 3.
        QCOMPARE(out.drilldownRows(0, -1), (QList<RowIndex>{0, 2, 3}));
        QCOMPARE(out.drilldownRows(1, -1), (QList<RowIndex>{1}));
        // The same kind runs again with the option off, so nothing recorded by the first run may
        // remain.
        setValue(*kind, "Drilldown", false);
        QVERIFY(runKind(*kind, node).drilldown().isEmpty());
    }

    // Thousands of keys (the search's table grows several times), by whole row and by one
    // column: the first row of each key is kept in input order, the drill-down of a kept row
    // names every row with its key, and keep-only gives exactly the others.
    void someColumnsAsTheyAre_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("kept");
        // Rows 1 to 6: a and c repeat apart, and together only in rows 1 and 4; row 6 has no
        // cell c at all, which counts as an empty one (row 5).
        QTest::newRow("first and last") << QStringList{"a", "c"} << QStringList{"1", "2", "3", "5"};
        QTest::newRow("last") << QStringList{"c"} << QStringList{"1", "2", "5"};
        // The chosen columns alone decide: rows 3 to 6 repeat an x or a y, although their other
        // cells differ.
        QTest::newRow("first") << QStringList{"a"} << QStringList{"1", "2"};
    }

    void someColumnsAsTheyAre()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, kept);
        // The table is built cell by cell because its last row must have two cells where the
        // others have three.
        Dataset table;
        table.setColumnCount(3);
        table.setHeader({"a", "b", "c"});
        const QList<QStringList> rows{{"x", "1", "p"}, {"y", "2", "q"}, {"y", "3", "p"},
                                      {"x", "4", "p"}, {"x", "5", ""},  {"x", "6"}};
        for (const QStringList &row : rows)
            table.appendRow(row);
        TableNode node(table);
        auto kind = dedupe(node, columns, TransformDedupe::RemoveDuplicates);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 1), kept);
    }

    void manyKeysKeepFirstOfEach_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("keyCount");
        // The column a alone has 2500 keys in 6000 rows. Whole rows have more, since row i and row
        // i + 2500 share a but may differ in b.
        QTest::newRow("whole rows") << QStringList{"a", "b"} << 6000 << 2500;
        QTest::newRow("one column") << QStringList{"a"} << 6000 << 2500;
        // Tables large enough for the groups to be judged from a sample and room taken for them
        // at once: keys mostly distinct, and keys of some columns read in place.
        QTest::newRow("whole rows, mostly distinct") << QStringList{"a", "b"} << 70000 << 60000;
        QTest::newRow("one column, mostly distinct") << QStringList{"a"} << 70000 << 60000;
        QTest::newRow("two of three columns, mostly distinct") << QStringList{"a", "b"} << 70000 << 60000;
    }

    void manyKeysKeepFirstOfEach()
    {
        QFETCH(QStringList, columns);
        QFETCH(int, rows);
        QFETCH(int, keyCount);
        // The third column depends on the name of the data row, so renaming that row would drop
        // the column.
        const bool third = QByteArray(QTest::currentDataTag()).startsWith("two of three");
        QStringList lines{third ? "a,b,c" : "a,b"};
        QStringList keys;
        for (int i = 0; i < rows; ++i) {
            // 7919 is prime and divides neither key count, so all keys are used once before one
            // repeats, in a scattered order. The product is an int: at 70000 rows it reaches about
            // 554 million, and it would overflow beyond roughly 271000 rows.
            const QString a = QStringLiteral("k%1").arg((i * 7919) % keyCount);
            const QString b = QString::number(i % 7 == 0 ? 1 : 0);
            // Column c is the row number and so different in each row. A search that wrongly read
            // it as part of the key would find no duplicates.
            lines << a + QLatin1Char(',') + b + (third ? QStringLiteral(",%1").arg(i) : QString());
            keys << (columns.size() == 2 ? a + QLatin1Char(',') + b : a);
        }
        // A plain search gives the expected result: the first row of each key in input order, and
        // for each of these all the rows with its key.
        QList<RowIndex> firstRows;
        QHash<QString, int> keptIndexOfKey;
        QList<QList<RowIndex>> sources;
        for (int r = 0; r < keys.size(); ++r) {
            auto found = keptIndexOfKey.constFind(keys.at(r));
            if (found == keptIndexOfKey.constEnd()) {
                // The size is read before the row is appended, so it is the index the new entry
                // will have in both firstRows and sources.
                keptIndexOfKey.insert(keys.at(r), firstRows.size());
                firstRows << RowIndex(r);
                sources.append({RowIndex(r)});
            } else {
                sources[found.value()].append(RowIndex(r));
            }
        }
        TableNode node(makeTable(lines));
        auto remove = dedupe(node, columns, TransformDedupe::RemoveDuplicates);
        setValue(*remove, "Drilldown", true);
        const Dataset out = runKind(*remove, node);
        QCOMPARE(out.rowCount(), firstRows.size());
        for (int k = 0; k < firstRows.size(); ++k) {
            QCOMPARE(rowTexts(out, k), rowTexts(node.dataset(), firstRows.at(k)));
            QCOMPARE(out.drilldownRows(k, -1), sources.at(k));
        }
        // Keep-only must hold the rest: for one column with 2500 keys in 6000 rows, 3500 rows.
        auto keepOnly = dedupe(node, columns, TransformDedupe::KeepOnlyDuplicates);
        QCOMPARE(runKind(*keepOnly, node).rowCount(), keys.size() - firstRows.size());
    }

    void groupsJudgedFromASample_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        // keys: row r has key r * 7919 % groups (7919 is prime), or r / 2 for pairs.
        QTest::newRow("every key distinct") << 1000000 << 1000000 << 1000000 << 1000000;
        QTest::newRow("twenty thousand keys") << 1000000 << 20000 << 15000 << 27000;
        QTest::newRow("two hundred keys") << 1000000 << 200 << 200 << 240;
        QTest::newRow("one key") << 100000 << 1 << 1 << 2;
        // A negative group count stands for keys in pairs. These are 500000 groups, and
        // neighbouring equal keys are hard to see in a sample, so the judgement may be half or
        // double that.
        QTest::newRow("every key twice, in pairs") << 1000000 << -2 << 250000 << 1000000;
        // Below the fewest rows worth judging the answer is 0.
        QTest::newRow("too few rows to judge") << 60000 << 60000 << 0 << 0;
    }

    // How many groups a table's keys are judged to make from a sample only sizes the memory the
    // grouping takes at once; a judgement far above the groups would take memory for nothing
    // (a column of few values judged as distinct), far below would leave the index to grow.
    void groupsJudgedFromASample()
    {
        QFETCH(int, rowCount);
        QFETCH(int, groups);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        int calls = 0;
        // The callback stands in for reading a row's key and counts how often the judge asks for
        // one.
        const int judged = ExpectedGroups::judge(rowCount, [&](int row) {
            ++calls;
            // The product needs 64 bits: the last of a million rows gives about 7.9 billion, past
            // the range of an int.
            const qint64 key = groups < 0 ? row / 2 : qint64(row) * 7919 % groups;
            return KeyHash::of(QString::number(key));
        });
        QVERIFY2(judged >= lowest && judged <= highest, qPrintable(QString::number(judged)));
        // The cost must not grow with the table: a judged table is read a fixed number of times
        // and a small one not at all.
        QCOMPARE(calls, rowCount < ExpectedGroups::fewestRows ? 0 : ExpectedGroups::sampleRows);
    }

    void stopRequestGivesPartialResult()
    {
        Dataset data = makeTable({"v"});
        for (int i = 0; i < 100; ++i)
            data.appendRow({QString::number(i % 10)});
        DedupeProgress progress;
        int calls = 0;
        // The search runs on this thread, so the slot is called directly during the second report
        // and the request is in place before the search goes on.
        connect(&progress, qOverload<double>(&DedupeProgress::processed), this, [&](double) {
            if (++calls == 2)
                progress.requestStop();
        });
        int nonDupes = -1;
        int dupes = -1;
        // A closeness of 90 makes this a fuzzy search, and mode 0 removes duplicates.
        const Dataset out = TransformDedupe::findDuplicates(&progress, data, {1}, true, false,
                                                            false, 90, 0, false, &nonDupes, &dupes);
        // Stopped before row 25 (the second report of a fuzzy search): 10 distinct values.
        QCOMPARE(out.rowCount(), 10);
        // The values 0 to 9 all occur in the first ten rows, so stopping early loses none of them.
        // The duplicates are the 100 rows less the 10 kept, which counts the rows the search did
        // not reach.
        QCOMPARE(nonDupes, 10);
        QCOMPARE(dupes, 90);
    }

    // A table with only a header still gets the five information columns, 2 + 5 = 7, so that later
    // steps find the same columns with or without rows.
    void emptyInput()
    {
        TableNode node(makeTable({"v,w"}));
        auto kind = dedupe(node, {"v"}, TransformDedupe::AddDuplicateInformation);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.columnCount(), 7);
        auto remove = dedupe(node, {"v"}, TransformDedupe::RemoveDuplicates);
        QCOMPARE(runKind(*remove, node).columnCount(), 2);
        QCOMPARE(remove->resultMessage(), QStringLiteral("No changes"));
    }

    // A single removed row needs the singular form of the message.
    void oneRemovedRowSummary()
    {
        TableNode node(makeTable({"v", "a", "a"}));
        auto kind = dedupe(node, {"v"}, TransformDedupe::RemoveDuplicates);
        runKind(*kind, node);
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 row removed"));
    }

    void everyCoreGivesTheResultOfOne_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("ignoreSpaces");
        QTest::addColumn<bool>("ignorePunctuation");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("drilldown");

        const QStringList all = {"name", "city", "n"};
        // The modes are cast to int because Qt Test requires the type of each value to match the
        // one given to addColumn.
        QTest::newRow("whole rows, remove, drill-down")
            << all << true << false << false << int(TransformDedupe::RemoveDuplicates) << true;
        QTest::newRow("whole rows, keep only")
            << all << true << false << false << int(TransformDedupe::KeepOnlyDuplicates) << false;
        QTest::newRow("whole rows, information")
            << all << true << false << false << int(TransformDedupe::AddDuplicateInformation)
            << false;
        // Folded keys have to be built as new texts, unlike the keys that are taken as they are in
        // the later cases.
        QTest::newRow("one column folded, remove, drill-down")
            << QStringList{"name"} << false << true << true
            << int(TransformDedupe::RemoveDuplicates) << true;
        // The columns are named in another order than in the table, so the key order and the table
        // order differ.
        QTest::newRow("two columns reordered, information")
            << QStringList{"city", "name"} << false << false << false
            << int(TransformDedupe::AddDuplicateInformation) << false;
        QTest::newRow("two columns, keep only")
            << QStringList{"n", "city"} << true << true << false
            << int(TransformDedupe::KeepOnlyDuplicates) << false;
        // Columns taken as they are: their cells are read in place, not copied into a key.
        QTest::newRow("two columns as they are, remove, drill-down")
            << QStringList{"city", "name"} << true << false << false << int(TransformDedupe::RemoveDuplicates)
            << true;
        QTest::newRow("every column reordered as it is, keep only, drill-down")
            << QStringList{"n", "city", "name"} << true << false << false << int(TransformDedupe::KeepOnlyDuplicates)
            << true;
        QTest::newRow("one column as it is, information")
            << QStringList{"name"} << true << false << false << int(TransformDedupe::AddDuplicateInformation)
            << false;
    }

    // Equal keys lie in different ranges and blocks of rows; the kept rows, their order, the
    // counts, the drill-down and the progress must not depend on the number of threads.
    void everyCoreGivesTheResultOfOne()
    {
        QFETCH(QStringList, columns);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, ignoreSpaces);
        QFETCH(bool, ignorePunctuation);
        QFETCH(int, mode);
        QFETCH(bool, drilldown);

        const QStringList names = {"Ann Lee", "ann lee", "AnnLee", "Ann-Lee", "Bob", "", "\u00c9mile"};
        const QStringList cities = {"Sola", "sola", "Oslo", ""};
        QStringList lines = {"name,city,n"};
        // The name changes every 5 rows and the whole pattern repeats after 140, so row 140 equals
        // row 0. Even whole rows therefore have duplicates, and these lie far enough apart to fall
        // into different ranges.
        for (int r = 0; r < 300; ++r)
            lines.append(QStringList{names.at((r * 7 + r / 5) % names.size()),
                                     cities.at((r * 3 + r / 7) % cities.size()),
                                     QString::number(r % 5)}
                             .join(QLatin1Char(',')));
        TableNode node(makeTable(lines));
        auto kind = dedupe(node, columns, mode);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        setValue(*kind, "Ignore_Spaces", ignoreSpaces);
        setValue(*kind, "Ignore_Punctuation", ignorePunctuation);
        setValue(*kind, "Drilldown", drilldown);

        // The run on one thread is the reference; the same kind then runs on every core, so its
        // options are the same in both.
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        compareOutcomes(parallel, single);
        // Makes sure that the comparison had something to find: some rows went and several stayed.
        // The information mode keeps all 300 rows, so the bound does not apply to it.
        if (mode != TransformDedupe::AddDuplicateInformation)
            QVERIFY(single.rows.size() > 1 && single.rows.size() < 300);
        // Two empty progress lists would also compare as equal, so at least one report is
        // required.
        QVERIFY(!single.progress.isEmpty());
    }
};

// The include below brings in the meta-object code of the class declared above, which is why it
// stands at the end.
MIROVANE_TEST_GUILESS_MAIN(TstRowDedupe)
#include "tst_rowdedupe.moc"
