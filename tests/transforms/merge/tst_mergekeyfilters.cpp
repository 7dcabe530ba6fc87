/*
 * Checks three merge kinds: one keeps the top rows whose key is in the bottom table, one removes
 * some or all of those, and one combines every row of an input with every row of the others. The
 * tests build tables from short comma-separated lines, choose both key columns before a keyed run,
 * and compare rows and messages. The key tests cover case, spaces, empty keys and repeats. The
 * threaded tests run one larger case on a single thread and again in parallel, check that the
 * single run has a plausible size, and then compare the two outcomes.
 */
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/merge/TransformCross.h"
#include "transforms/merge/TransformIntersect.h"
#include "transforms/merge/TransformSubtract.h"
#include "transforms/row/ThreadComparison.h"

// Intersect, Subtract and Cross: the kinds that filter or multiply whole rows.
class TstMergeKeyFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useScratchSettings(m_folder); }
    void intersect();
    void subtract_data();
    void subtract();
    void subtractListsFiveRemovals();
    void caseInsensitiveSubtractShowsStoredKey();
    void keysCompareByCharacters_data();
    void keysCompareByCharacters();
    void oneInput();
    void crossOrderAndHeader();
    void crossTooManyRows();
    void crossOrderChange();
    void crossParallelMatchesOneThread();
    void intersectParallelMatchesOneThread_data();
    void intersectParallelMatchesOneThread();

private:
    QTemporaryDir m_folder;
};

void TstMergeKeyFilters::intersect()
{
    TableNode top(makeTable({"k,v", "a,1", "a,2", "b,3"}), 1);
    TableNode bottom(makeTable({"k", "a"}), 2, 10);
    auto kind = makeKind<TransformIntersect>({&top, &bottom});
    setColumn(*kind, "Column_1", "k");
    setColumn(*kind, "Column_2", "k");
    const Dataset out = runKind(*kind, {&top, &bottom});
    QCOMPARE(rowTexts(out), QStringList({"a,1", "a,2"}));
    QCOMPARE(out.columnNames(), QStringList({"k", "v"}));
    // The message counts top rows, so the key shared by "a,1" and "a,2" counts twice; the second
    // information line counts distinct keys and gives 1.
    QCOMPARE(kind->resultMessage(), QStringLiteral("2 rows with keys in both, 1 top only, 0 bottom only"));
    QCOMPARE(kind->infoMessages().mid(0, 2),
             QStringList({"2 rows have keys in both datasets", "1 unique keys appear in both datasets"}));
}

void TstMergeKeyFilters::subtract_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("bottomKeys");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("result");

    const QStringList one{"k", "a"};
    const QStringList two{"k", "a", "a"};
    QTest::newRow("all") << "All matches" << one << QStringList{"b,3"} << "2 row(s) removed";
    // Each bottom row removes one match here: the first in top order, which is "a,1". "Last match"
    // takes "a,2" instead.
    QTest::newRow("first") << "First match" << one << QStringList({"a,2", "b,3"}) << "1 row(s) removed";
    QTest::newRow("last") << "Last match" << one << QStringList({"a,1", "b,3"}) << "1 row(s) removed";
    // The second "a" in the bottom table takes the next match still left, so both top rows go.
    QTest::newRow("first twice") << "First match" << two << QStringList{"b,3"} << "2 row(s) removed";
    QTest::newRow("nothing") << "All matches" << QStringList{"k", "z"} << QStringList({"a,1", "a,2", "b,3"})
                             << "No changes";
}

void TstMergeKeyFilters::subtract()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, bottomKeys);
    QFETCH(QStringList, rows);
    QFETCH(QString, result);

    TableNode top(makeTable({"k,v", "a,1", "a,2", "b,3"}), 1);
    TableNode bottom(makeTable(bottomKeys), 2, 10);
    auto kind = makeKind<TransformSubtract>({&top, &bottom});
    setColumn(*kind, "Column_1", "k");
    setColumn(*kind, "Column_2", "k");
    setValue(*kind, "Match", mode);
    const Dataset out = runKind(*kind, {&top, &bottom});
    QCOMPARE(rowTexts(out), rows);
    QCOMPARE(kind->resultMessage(), result);
}

void TstMergeKeyFilters::subtractListsFiveRemovals()
{
    QStringList topLines{"k"};
    for (int i = 0; i < 7; ++i)
        topLines << "x";
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable({"k", "x"}), 2, 10);
    auto kind = makeKind<TransformSubtract>({&top, &bottom});
    setColumn(*kind, "Column_1", "k");
    setColumn(*kind, "Column_2", "k");
    runKind(*kind, {&top, &bottom});
    const QStringList info = kind->infoMessages();
    // Seven rows are removed: five have a line each and the sixth line covers the other two. Row
    // numbers start at 1 and leave out the header.
    QCOMPARE(info.size(), 6);
    QCOMPARE(info.first(), QStringLiteral("Subtracted row 1 with key 'x'"));
    QCOMPARE(info.last(), QStringLiteral("+ 2 others"));
}

void TstMergeKeyFilters::caseInsensitiveSubtractShowsStoredKey()
{
    TableNode top(makeTable({"k", "ABC", "abd"}, true), 1);
    TableNode bottom(makeTable({"k", "abc"}), 2, 10);
    auto kind = makeKind<TransformSubtract>({&top, &bottom});
    setColumn(*kind, "Column_1", "k");
    setColumn(*kind, "Column_2", "k");
    setValue(*kind, "Case_Sensitive", false);
    const Dataset out = runKind(*kind, {&top, &bottom});
    QCOMPARE(rowTexts(out), QStringList{"abd"});
    QCOMPARE(kind->infoMessages().first(), QStringLiteral("Subtracted row 1 with key 'ABC'"));
}

void TstMergeKeyFilters::keysCompareByCharacters_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("result");

    // Top: an empty key, keys that differ in case or by a trailing space, a key longer than eight
    // characters; bottom: an empty key, "abc" twice and the long key in capitals.
    QTest::newRow("intersect, case") << "Intersect" << QString() << true
                                     << QStringList({",1", "abc,2", "KEYOFNINE,7"})
                                     << "3 rows with keys in both, 4 top only, 0 bottom only";
    // Ignoring case adds "ABC" and "keyOfNine". "abc " still differs by its space and "abd" by a
    // letter, which leaves 2 top only.
    QTest::newRow("intersect, no case") << "Intersect" << QString() << false
                                        << QStringList({",1", "abc,2", "ABC,3", "keyOfNine,6", "KEYOFNINE,7"})
                                        << "5 rows with keys in both, 2 top only, 0 bottom only";
    // Removes exactly what the case-sensitive intersect row keeps. An empty key matches an empty
    // key, so ",1" goes too, and 4 of the 7 rows stay.
    QTest::newRow("subtract all, case") << "Subtract" << "All matches" << true
                                        << QStringList({"ABC,3", "abc ,4", "abd,5", "keyOfNine,6"})
                                        << "3 row(s) removed";
    // The two "abc" bottom rows remove "abc,2" and then "ABC,3", the long key removes the earlier
    // "keyOfNine,6", and the empty key removes ",1": four rows.
    QTest::newRow("subtract first, no case") << "Subtract" << "First match" << false
                                             << QStringList({"abc ,4", "abd,5", "KEYOFNINE,7"})
                                             << "4 row(s) removed";
    // Only one top row is "abc" when case counts, so the second "abc" of the bottom table finds
    // nothing and 3 rows go, not 4.
    QTest::newRow("subtract last, case") << "Subtract" << "Last match" << true
                                         << QStringList({"ABC,3", "abc ,4", "abd,5", "keyOfNine,6"})
                                         << "3 row(s) removed";
}

void TstMergeKeyFilters::keysCompareByCharacters()
{
    QFETCH(QString, kind);
    QFETCH(QString, mode);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, rows);
    QFETCH(QString, result);

    TableNode top(makeTable({"k,v", ",1", "abc,2", "ABC,3", "abc ,4", "abd,5", "keyOfNine,6", "KEYOFNINE,7"}), 1);
    TableNode bottom(makeTable({"k,w", ",x", "abc,y", "abc,z", "KEYOFNINE,q"}), 2, 10);
    std::unique_ptr<Transform> filter;
    if (kind == QLatin1String("Intersect"))
        filter = makeKind<TransformIntersect>({&top, &bottom});
    else
        filter = makeKind<TransformSubtract>({&top, &bottom});
    setColumn(*filter, "Column_1", "k");
    setColumn(*filter, "Column_2", "k");
    setValue(*filter, "Case_Sensitive", caseSensitive);
    if (!mode.isEmpty())
        setValue(*filter, "Match", mode);
    const Dataset out = runKind(*filter, {&top, &bottom});
    QCOMPARE(rowTexts(out), rows);
    QCOMPARE(filter->resultMessage(), result);
}

void TstMergeKeyFilters::oneInput()
{
    TableNode top(makeTable({"k,v", "a,1"}), 1);
    auto intersect = makeKind<TransformIntersect>({&top});
    // Without a second table no key can be shared, so Intersect returns the header and no rows.
    // Subtract, having nothing to remove, keeps its row.
    Dataset out = runKind(*intersect, {&top});
    QCOMPARE(intersect->resultMessage(), QStringLiteral("Connect a second dataset"));
    QCOMPARE(out.columnNames(), QStringList({"k", "v"}));
    QCOMPARE(out.rowCount(), 0);

    auto subtract = makeKind<TransformSubtract>({&top});
    out = runKind(*subtract, {&top});
    QCOMPARE(subtract->resultMessage(), QStringLiteral("Connect a second dataset"));
    QCOMPARE(out.rowCount(), 1);
}

void TstMergeKeyFilters::crossOrderAndHeader()
{
    TableNode a(makeTable({"a0", "a1"}, false), 1);
    TableNode b(makeTable({"x", "b0", "b1", "b2"}), 2, 10);
    TransformCross cross;
    const Dataset out = runKind(cross, {&a, &b});
    // The last input changes fastest, as in nested loops with the first input outermost.
    QCOMPARE(rowTexts(out), QStringList({"a0,b0", "a0,b1", "a0,b2", "a1,b0", "a1,b1", "a1,b2"}));
    QCOMPARE(out.columnNames(), QStringList({"1", "x"}));
    QCOMPARE(cross.resultMessage(), QStringLiteral("Crossed 2 inputs"));

    TableNode c(makeTable({"1", "2", "3", "4"}, false), 3, 20);
    const Dataset three = runKind(cross, {&a, &b, &c});
    QCOMPARE(three.rowCount(), 24);
    // Row index 17, counted from 0, is 1 x 12 + 1 x 4 + 1: the second row of a, the second of b
    // and the second of c, out of 2 x 3 x 4 = 24 rows.
    QCOMPARE(rowTexts(three, RowIndex(17)).join(','), QStringLiteral("a1,b1,2"));
}

void TstMergeKeyFilters::crossTooManyRows()
{
    Dataset big;
    big.setColumnCount(1);
    // 65536 x 65536 is 4,294,967,296, past the largest 32-bit int. Kept in 32 bits it would wrap
    // to 0 and look like an empty product.
    big.setRowCount(65536);
    TableNode a(big, 1);
    TableNode b(big, 2, 10);
    TransformCross cross;
    const Dataset out = runKind(cross, {&a, &b});
    QCOMPARE(out.rowCount(), 0);
    QCOMPARE(cross.resultMessage(), QStringLiteral("Too many rows"));
    QCOMPARE(cross.warnings(), QStringList{"Too many rows"});

    // An input without rows makes the product empty, not too large.
    TableNode none(makeTable({"z"}), 3, 20);
    // The first two inputs alone are over the limit, so the empty third one has to count before
    // the product is judged too large. The columns of all three are still there.
    const Dataset empty = runKind(cross, {&a, &b, &none});
    QCOMPARE(empty.rowCount(), 0);
    QCOMPARE(empty.columnCount(), 3);
    QCOMPARE(cross.resultMessage(), QStringLiteral("Crossed 3 inputs"));
}

void TstMergeKeyFilters::crossOrderChange()
{
    TableNode a(makeTable({"x", "1"}), 1);
    TableNode b(makeTable({"y", "2"}), 2, 10);
    TransformCross cross;
    // After a run in the order a, b, that order counts as unchanged and b, a as changed. Once a
    // run has used b, a, that order is the unchanged one.
    runKind(cross, {&a, &b});
    QVERIFY(!cross.orderInputsByPosition({&a, &b}));
    QVERIFY(cross.orderInputsByPosition({&b, &a}));
    runKind(cross, {&b, &a});
    QVERIFY(!cross.orderInputsByPosition({&b, &a}));
    // The same source twice: the repeated column id is cleared for renumbering.
    const Dataset twice = runKind(cross, {&a, &a});
    QVERIFY(twice.columnId(ColumnIndex(1)).isNull());
}

void TstMergeKeyFilters::crossParallelMatchesOneThread()
{
    // 50 x 3 x 20 rows over many ranges: every input's row changes at another pace.
    QStringList first{"a"};
    for (int r = 0; r < 50; ++r)
        first << QStringLiteral("a%1").arg(r);
    TableNode a(makeTable(first), 1);
    TableNode b(makeTable({"b,c", "b0,c0", "b1,c1", "b2,c2"}), 2, 10);
    QStringList third;
    for (int r = 0; r < 20; ++r)
        third << QStringLiteral("z%1").arg(r);
    TableNode c(makeTable(third, false), 3, 20);
    TransformCross cross;
    // With the last input fastest, the row of c changes at each result row, that of b every 20
    // rows and that of a every 60.
    const RunOutcome single = runOnThreads(cross, {&a, &b, &c}, 1);
    const RunOutcome parallel = runOnThreads(cross, {&a, &b, &c}, 0);
    // The fixed sizes guard against both runs being wrong in the same way, which the comparison
    // can't show.
    QCOMPARE(single.rows.size(), 3000);
    QCOMPARE(single.progress.size(), 3);
    compareOutcomes(parallel, single);
}

void TstMergeKeyFilters::intersectParallelMatchesOneThread_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::newRow("case sensitive") << true;
    QTest::newRow("case insensitive") << false;
}

void TstMergeKeyFilters::intersectParallelMatchesOneThread()
{
    // 2,500 top rows over many ranges: keys in both, keys of the top alone (more than the
    // examples shown), keys that differ in case, padded keys and repeated keys on both sides.
    QFETCH(bool, caseSensitive);
    QStringList topLines{"k,v"};
    for (int r = 0; r < 2500; ++r) {
        // Top keys run from k0 to k36 and bottom keys from k0 to k30, so k31 to k36 are in the top
        // table alone.
        QString key = QStringLiteral("k%1").arg(r % 37);
        if (r % 11 == 0)
            key = key.toUpper();
        if (r % 97 == 0)
            key = QStringLiteral(" ") + key;
        topLines << key + QStringLiteral(",%1").arg(r);
    }
    QStringList bottomLines{"k"};
    // Five of the 60 rows get a trailing space, at 0, 13, 26, 39 and 52. Each of those keys also
    // appears without it, as k0 does at row 31.
    for (int r = 0; r < 60; ++r)
        bottomLines << (r % 13 == 0 ? QStringLiteral("k%1 ").arg(r % 31) : QStringLiteral("k%1").arg(r % 31));
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable(bottomLines), 2, 10);
    auto kind = makeKind<TransformIntersect>({&top, &bottom});
    setColumn(*kind, "Column_1", "k");
    setColumn(*kind, "Column_2", "k");
    setValue(*kind, "Case_Sensitive", caseSensitive);
    const RunOutcome single = runOnThreads(*kind, {&top, &bottom}, 1);
    const RunOutcome parallel = runOnThreads(*kind, {&top, &bottom}, 0);
    // The bounds prove that rows were both kept and dropped. The checks after them prove that the
    // shortened list, the whitespace note and a warning all occur, so the comparison of the two
    // runs covers them.
    QVERIFY(single.rows.size() > 1000 && single.rows.size() < 2500);
    QVERIFY(single.information.join('\n').contains(QLatin1String("+ ")));
    QVERIFY(single.information.join('\n').contains(QLatin1String("whitespace")));
    QVERIFY(!single.warnings.isEmpty());
    compareOutcomes(parallel, single);
}

MIROVANE_TEST_GUILESS_MAIN(TstMergeKeyFilters)
#include "tst_mergekeyfilters.moc"
