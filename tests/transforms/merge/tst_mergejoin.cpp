/*
 * Joins pairs of small tables and checks the rows, their order, the column names and the messages.
 * The tests by key and by row number run the same tables through the four settings of the two
 * include options. Others cover a missing input or key, a headerless table and inputs that trade
 * places. The last three groups repeat joins under thread limits, to show that splitting the work
 * changes neither the result nor the messages, that result texts outlive the inputs and that a
 * bottom text is not stored again for every thread.
 */
#include "HeapBytes.h"
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "ThreadLimit.h"
#include "transforms/merge/TransformJoin.h"

class TstMergeJoin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useScratchSettings(m_folder); }
    void keyMode_data();
    void keyMode();
    void caseInsensitiveKeysAndReport();
    void rowNumberMode_data();
    void rowNumberMode();
    void oneInputAndMissingKey();
    void headerlessInputTakesNumbers();
    void swapByCanvasPosition();
    void parallelMatchesOneThread_data();
    void parallelMatchesOneThread();
    void repeatedBottomCells_data();
    void repeatedBottomCells();
    void bottomTextsStoredOnce();

private:
    QTemporaryDir m_folder;
};

void TstMergeJoin::keyMode_data()
{
    QTest::addColumn<bool>("includeTop");
    QTest::addColumn<bool>("includeBottom");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("result");

    // Two top rows and two bottom rows share key A, which gives 2 x 2 = 4 pairs, in top row order
    // and, within one top row, in bottom row order.
    const QStringList pairs = {"A,t1,b1", "A,t1,b2", "A,t3,b1", "A,t3,b2"};
    QTest::newRow("inner") << false << false << pairs << "4 rows joined";
    // Row B stands second in the top table yet comes after all pairs: rows without a partner are
    // appended at the end, with an empty cell for the missing side.
    QTest::newRow("left") << true << false << (pairs + QStringList{"B,t2,"}) << "5 rows joined";
    // The key of a bottom-only row goes into the top table's key column, as that is the one key
    // column in the result.
    QTest::newRow("right") << false << true << (pairs + QStringList{"C,,b3"}) << "5 rows joined";
    QTest::newRow("outer") << true << true << (pairs + QStringList{"B,t2,", "C,,b3"}) << "6 rows joined";
}

void TstMergeJoin::keyMode()
{
    QFETCH(bool, includeTop);
    QFETCH(bool, includeBottom);
    QFETCH(QStringList, rows);
    QFETCH(QString, result);

    TableNode top(makeTable({"Id,Top", "A,t1", "B,t2", "A,t3"}), 1);
    TableNode bottom(makeTable({"Id,Bottom", "A,b1", "A,b2", "C,b3"}), 2, 50);
    auto join = makeKind<TransformJoin>({&top, &bottom});
    setColumn(*join, "Column_1", "Id");
    setColumn(*join, "Column_2", "Id");
    setValue(*join, "Include_Non_Matching_1", includeTop);
    setValue(*join, "Include_Non_Matching_2", includeBottom);

    const Dataset out = runKind(*join, {&top, &bottom});
    QCOMPARE(out.columnNames(), QStringList({"Id", "Top", "Bottom"}));
    QCOMPARE(rowTexts(out), rows);
    QCOMPARE(join->resultMessage(), result);
    QCOMPARE(join->infoMessages(), QStringList{"4 rows have keys in both datasets"});
    QVERIFY(!join->hasError());
}

void TstMergeJoin::caseInsensitiveKeysAndReport()
{
    // " a" and "a" don't match, because ignoring case doesn't ignore spaces; "abc" and "ABC" do.
    // One key is therefore shared and one is left over on each side.
    TableNode top(makeTable({"Id,Name", "abc,x", " a,y"}), 1);
    TableNode bottom(makeTable({"Id,Name,City", "ABC,p,Rome", "a,q,Oslo"}), 2, 10);
    auto join = makeKind<TransformJoin>({&top, &bottom});
    setColumn(*join, "Column_1", "Id");
    setColumn(*join, "Column_2", "Id");
    setValue(*join, "Case_Sensitive", false);
    setValue(*join, "Detailed_Report", true);

    const Dataset out = runKind(*join, {&top, &bottom});
    // The bottom key column is dropped; names may repeat.
    QCOMPARE(out.columnNames(), QStringList({"Id", "Name", "Name", "City"}));
    // The joined row keeps the top table's spelling of the key.
    QCOMPARE(rowTexts(out), QStringList{"abc,x,p,Rome"});
    QCOMPARE(join->resultMessage(), QStringLiteral("1 row joined"));
    const QStringList info = join->infoMessages();
    QVERIFY(info.contains("1 unique keys appear in both datasets"));
    QVERIFY(info.contains("1 top only"));
    QVERIFY(info.contains("1 bottom only"));
    // Repeated column ids after the join are numbered afresh.
    QCOMPARE(distinctIds(out), out.columnCount());
}

void TstMergeJoin::rowNumberMode_data()
{
    QTest::addColumn<bool>("includeTop");
    QTest::addColumn<bool>("includeBottom");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("info");
    // Whether the top table is offered to the join, which then grows its rows in place.
    QTest::addColumn<bool>("taken");

    for (const bool taken : {false, true}) {
        const char *const how = taken ? ", top table taken" : "";
        QTest::newRow(qPrintable(QStringLiteral("neither%1").arg(how))) << false << false << 3
            << QStringList{"3 rows used from 3 in top dataset", "3 rows used from 5 in bottom dataset"} << taken;
        QTest::newRow(qPrintable(QStringLiteral("bottom%1").arg(how))) << false << true << 5
            << QStringList{"3 rows used from 3 in top dataset", "5 rows used from 5 in bottom dataset"} << taken;
        QTest::newRow(qPrintable(QStringLiteral("both%1").arg(how))) << true << true << 5
            << QStringList{"3 rows used from 3 in top dataset", "5 rows used from 5 in bottom dataset"} << taken;
        // Every top row has a partner here, so including unmatched top rows adds nothing and the
        // count stays at 3.
        QTest::newRow(qPrintable(QStringLiteral("top%1").arg(how))) << true << false << 3
            << QStringList{"3 rows used from 3 in top dataset", "3 rows used from 5 in bottom dataset"} << taken;
    }
}

void TstMergeJoin::rowNumberMode()
{
    QFETCH(bool, includeTop);
    QFETCH(bool, includeBottom);
    QFETCH(int, rows);
    QFETCH(QStringList, info);
    QFETCH(bool, taken);

    TableNode top(makeTable({"a", "1", "2", "3"}), 1);
    TableNode bottom(makeTable({"b", "x", "y", "z", "v", "w"}), 2, 10);
    auto join = makeKind<TransformJoin>({&top, &bottom});
    setValue(*join, "By", QStringLiteral("Row number"));
    setValue(*join, "Include_Non_Matching_1", includeTop);
    setValue(*join, "Include_Non_Matching_2", includeBottom);
    // Has to precede the run: a table offered to the join gives up its rows, which the first check
    // after the run confirms.
    top.setDatasetOffered(taken, true);

    const Dataset out = runKind(*join, {&top, &bottom});
    QCOMPARE(top.dataset().hasRows(), !taken);
    QCOMPARE(out.rowCount(), rows);
    QCOMPARE(out.columnNames(), QStringList({"a", "b"}));
    const QStringList paired{"1,x", "2,y", "3,z"};
    QCOMPARE(rowTexts(out), (rows == 5 ? paired + QStringList{",v", ",w"} : paired));
    QCOMPARE(join->resultMessage(), QStringLiteral("%1 rows joined").arg(rows));
    QCOMPARE(join->infoMessages(), info);
}

void TstMergeJoin::oneInputAndMissingKey()
{
    TableNode top(makeTable({"Id", "A"}), 1);
    TableNode bottom(makeTable({"Id", "A"}), 2, 10);
    auto join = makeKind<TransformJoin>({&top, &bottom});

    Dataset out = runKind(*join, {&top});
    QCOMPARE(join->resultMessage(), QStringLiteral("Connect a second dataset"));
    QCOMPARE(rowTexts(out), QStringList{"A"});

    // Both inputs are there now, but no key column was chosen. The single column in the result
    // shows that nothing was added from the bottom table, and a warning tells the user why.
    out = runKind(*join, {&top, &bottom});
    QCOMPARE(join->resultMessage(), QStringLiteral("No changes"));
    QCOMPARE(out.columnCount(), 1);
    QVERIFY(!join->warnings().isEmpty());
}

void TstMergeJoin::headerlessInputTakesNumbers()
{
    TableNode top(makeTable({"Id,Name", "1,x"}), 1);
    TableNode bottom(makeTable({"1,p,q"}, false), 2, 10);
    auto join = makeKind<TransformJoin>({&top, &bottom});
    setColumn(*join, "Column_1", "Id");
    // Columns are counted from 1 here, so this picks the column holding "1", which equals the top
    // row's Id.
    join->parameter("Column_2")->setValue(join->parameter("Column_2")->columnVariantForNumber(1));

    const Dataset out = runKind(*join, {&top, &bottom});
    // The dropped key column leaves a gap: the remaining headerless columns keep their numbers 2
    // and 3 instead of starting at 1.
    QCOMPARE(out.columnNames(), QStringList({"Id", "Name", "2", "3"}));
    QCOMPARE(rowTexts(out), QStringList{"1,x,p,q"});
}

void TstMergeJoin::swapByCanvasPosition()
{
    TableNode upper(makeTable({"Id,U", "A,u"}), 1, 0);
    TableNode lower(makeTable({"Key,L", "A,l"}), 2, 100);
    auto join = makeKind<TransformJoin>({&upper, &lower});
    setColumn(*join, "Column_1", "Id");
    setColumn(*join, "Column_2", "Key");
    QVERIFY(!join->orderInputsByPosition({&upper, &lower}));

    // The upper item moves below the other: the keys follow their inputs.
    upper.setCanvasY(200);
    QVERIFY(join->orderInputsByPosition({&lower, &upper}));
    QCOMPARE(join->parameter("Column_1")->columnSource(), static_cast<DataNode *>(&lower));
    QCOMPARE(join->parameter("Column_1")->columnNumber(), 1);
    QCOMPARE(join->parameter("Column_2")->columnSource(), static_cast<DataNode *>(&upper));

    // The inputs are passed in the new order too, as each key parameter now belongs to the input
    // at its position. "Key" leads, and the key column of the other table is dropped.
    const Dataset out = runKind(*join, {&lower, &upper});
    QCOMPARE(out.columnNames(), QStringList({"Key", "L", "U"}));
    QVERIFY(!join->orderInputsByPosition({&lower, &upper}));
}

void TstMergeJoin::parallelMatchesOneThread_data()
{
    QTest::addColumn<bool>("includeTop");
    QTest::addColumn<bool>("includeBottom");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<int>("rows");

    // 230 top rows: 145 have partners (some two or three), 85 have none; 3 bottom rows have none.
    QTest::newRow("inner") << false << false << true << false << 195;
    QTest::newRow("left") << true << false << true << false << 280;
    QTest::newRow("right") << false << true << true << false << 198;
    QTest::newRow("outer, report") << true << true << true << true << 283;
    // The 23 "K3" rows now match the bottom "k3" once each, so they move from the rows without a
    // partner to the pairs and the total stays 283: 218 pairs, 62 top rows and 3 bottom rows.
    QTest::newRow("outer, any case, report") << true << true << false << true << 283;
}

// Ranges of a few rows each, in blocks of several ranges: duplicate keys, partners and rows
// without one fall on every side of the range and block borders, and the result, its order and
// every message stay those of one thread.
void TstMergeJoin::parallelMatchesOneThread()
{
    QFETCH(bool, includeTop);
    QFETCH(bool, includeBottom);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, detailed);
    QFETCH(int, rows);

    QStringList topLines{"Id,Top"};
    // Every tenth row gets "K3". The rest spread over k0 to k12, since 7 and 13 share no factor,
    // so equal keys lie apart.
    for (int i = 0; i < 230; ++i)
        topLines.append(QStringLiteral("%1,t%2").arg(i % 10 == 9 ? QStringLiteral("K3") : QStringLiteral("k%1").arg(i * 7 % 13)).arg(i));
    QStringList bottomLines{"Id,Bottom,More"};
    // k1 appears three times and k2 twice, to give several partners. k20, k21 and " k8" have none;
    // the space keeps the last one from matching k8.
    for (const QString key : {"k1", "k0", "k1", "k2", "k3", "k4", "k2", "k20", "k5", "k1", "k6",
                              "k7", "k21", " k8", "k9"})
        bottomLines.append(QStringLiteral("%1,b%2,m%2").arg(key).arg(bottomLines.size()));
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable(bottomLines), 2, 50);
    auto join = makeKind<TransformJoin>({&top, &bottom});
    setColumn(*join, "Column_1", "Id");
    setColumn(*join, "Column_2", "Id");
    setValue(*join, "Include_Non_Matching_1", includeTop);
    setValue(*join, "Include_Non_Matching_2", includeBottom);
    setValue(*join, "Case_Sensitive", caseSensitive);
    setValue(*join, "Detailed_Report", detailed);

    // The limit is destroyed when the lambda returns, before the parallel run makes its own.
    const Dataset single = [&] {
        const ThreadLimit limit(1, 3);
        return runKind(*join, {&top, &bottom});
    }();
    // Saved now because the second run uses the same join, whose messages are then those of that
    // run.
    const QStringList singleInfo = join->infoMessages();
    const QStringList singleWarnings = join->warnings();
    const QString singleResult = join->resultMessage();
    // Checked against a fixed number, because comparing the two runs alone would miss a mistake
    // that both make.
    QCOMPARE(single.rowCount(), rows);

    const Dataset parallel = [&] {
        const ThreadLimit limit(0, 3);
        return runKind(*join, {&top, &bottom});
    }();
    QCOMPARE(rowTexts(parallel), rowTexts(single));
    QCOMPARE(parallel.columnNames(), single.columnNames());
    QCOMPARE(join->resultMessage(), singleResult);
    QCOMPARE(join->infoMessages(), singleInfo);
    QCOMPARE(join->warnings(), singleWarnings);
}

void TstMergeJoin::repeatedBottomCells_data()
{
    QTest::addColumn<int>("threads");

    QTest::newRow("one thread") << 1;
    QTest::newRow("every core") << 0;
}

// Each bottom cell goes into hundreds of result rows, made by every range, and the results must
// keep their texts once the inputs and the join are gone.
void TstMergeJoin::repeatedBottomCells()
{
    QFETCH(int, threads);

    constexpr int keys = 4;
    constexpr int topRows = 1200; // 300 partners for each bottom row
    QStringList topLines{"Id,Top"};
    QStringList expected;
    for (int i = 0; i < topRows; ++i) {
        // As 3 and 4 share no factor, the keys run 0, 3, 2, 1 and repeat, which gives each 1200 /
        // 4 = 300 rows. Row 1 becomes "k3,t1" and is expected as "k3,t1,bottom text 3,more 3".
        const int k = i * 3 % keys;
        topLines.append(QStringLiteral("k%1,t%2").arg(k).arg(i));
        expected.append(QStringLiteral("k%1,t%2,bottom text %1,more %1").arg(k).arg(i));
    }
    QStringList bottomLines{"Id,Bottom,More"};
    for (int k = 0; k < keys; ++k)
        bottomLines.append(QStringLiteral("k%1,bottom text %1,more %1").arg(k));

    Dataset result;
    {
        auto top = std::make_unique<TableNode>(makeTable(topLines), 1);
        auto bottom = std::make_unique<TableNode>(makeTable(bottomLines), 2, 50);
        auto join = makeKind<TransformJoin>({top.get(), bottom.get()});
        setColumn(*join, "Column_1", "Id");
        setColumn(*join, "Column_2", "Id");

        const ThreadLimit limit(threads, 16);
        for (int run = 0; run < 2; ++run) {
            result = runKind(*join, {top.get(), bottom.get()});
            QCOMPARE(join->resultMessage(), QStringLiteral("1,200 rows joined"));
            QVERIFY(!join->hasError());
            QCOMPARE(rowTexts(result), expected);
        }
        QCOMPARE(rowTexts(bottom->dataset()), bottomLines.mid(1));
    }
    QCOMPARE(rowTexts(result), expected);
}

// Every range meets nearly every bottom row: the result's store takes each bottom text once, not
// once for each thread that meets it. The bottom texts are long, so that a second copy of them is
// more than everything else the result holds.
void TstMergeJoin::bottomTextsStoredOnce()
{
    constexpr int keys = 1000;
    QStringList bottomLines{"Id,Text"};
    qint64 textBytes = 0;
    for (int k = 0; k < keys; ++k) {
        const QString text = QString(2000, QChar(ushort('a' + k % 26))) + QString::number(k);
        // A QChar takes 2 bytes, so the thousand texts come to 4,005,780 bytes.
        textBytes += 2 * text.size();
        bottomLines.append(QStringLiteral("k%1,%2").arg(k).arg(text));
    }
    QStringList topLines{"Id,Top"};
    // The unsigned product wraps at 32 bits and its upper bits pick a key, which scatters the keys
    // over the rows: i = 1 gives 648055 % 1000, or k55, and i = 0 gives k0.
    for (quint32 i = 0; i < 20000; ++i)
        topLines.append(QStringLiteral("k%1,t%2").arg((i * 2654435761u >> 12) % keys).arg(i));
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable(bottomLines), 2, 50);
    auto join = makeKind<TransformJoin>({&top, &bottom});
    setColumn(*join, "Column_1", "Id");
    setColumn(*join, "Column_2", "Id");

    const ThreadLimit limit(4, 500);
    // Measured after the tables and the join are built, so that only what the run adds is counted,
    // and read again while the result is still alive.
    const qint64 before = heapBytesInUse();
    const Dataset result = runKind(*join, {&top, &bottom});
    const qint64 held = heapBytesInUse() - before;
    QCOMPARE(join->resultMessage(), QStringLiteral("20,000 rows joined"));
    // Row 0 has key k0, whose line is the first after the header; the section is everything past
    // its first comma.
    QCOMPARE(cellCopy(result, RowIndex(0), ColumnIndex(2)), bottomLines.at(1 + 0).section(QLatin1Char(','), 1));
    // Two copies of the texts alone would reach 8,011,560 bytes and fail; one copy leaves about 4
    // million bytes for the rest.
    QVERIFY2(held < 2 * textBytes,
             qPrintable(QStringLiteral("%1 bytes held by the result, %2 of bottom texts").arg(held).arg(textBytes)));
}

MIROVANE_TEST_GUILESS_MAIN(TstMergeJoin)
#include "tst_mergejoin.moc"
