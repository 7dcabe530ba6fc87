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
    void repeatedBottomCellsOfEitherForm_data();
    void repeatedBottomCellsOfEitherForm();

private:
    QTemporaryDir m_folder;
};

void TstMergeJoin::keyMode_data()
{
    QTest::addColumn<bool>("includeTop");
    QTest::addColumn<bool>("includeBottom");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("result");

    const QStringList pairs = {"A,t1,b1", "A,t1,b2", "A,t3,b1", "A,t3,b2"};
    QTest::newRow("inner") << false << false << pairs << "4 rows joined";
    QTest::newRow("left") << true << false << (pairs + QStringList{"B,t2,"}) << "5 rows joined";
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
    join->parameter("Column_2")->setValue(join->parameter("Column_2")->columnVariantForNumber(1));

    const Dataset out = runKind(*join, {&top, &bottom});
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
    for (int i = 0; i < 230; ++i)
        topLines.append(QStringLiteral("%1,t%2").arg(i % 10 == 9 ? QStringLiteral("K3") : QStringLiteral("k%1").arg(i * 7 % 13)).arg(i));
    QStringList bottomLines{"Id,Bottom,More"};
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

    // The reference counts of the bottom's texts before any join.
    QHash<const QStringData *, int> countBefore;
    for (const QStringList &row : allRows(bottom.dataset())) {
        for (const QString &cell : row)
            countBefore.insert(const_cast<QString &>(cell).data_ptr(), const_cast<QString &>(cell).data_ptr()->ref.atomic.loadRelaxed());
    }

    const Dataset single = [&] {
        const ThreadLimit limit(1, 3);
        return runKind(*join, {&top, &bottom});
    }();
    const QStringList singleInfo = join->infoMessages();
    const QStringList singleWarnings = join->warnings();
    const QString singleResult = join->resultMessage();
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

    // Once the joins are done, each bottom text copied into the rows is counted once more per
    // result cell that holds it (rows shared between results count once): freed with the last,
    // and not before. A compact bottom holds no QStrings to count (repeatedBottomCellsOfEitherForm
    // checks that its results outlive it).
    if (bottom.dataset().isCompact())
        return;
    QHash<const QStringData *, int> cellsOf;
    QSet<const void *> lists;
    for (const Dataset *table : {&single, &parallel}) {
        for (const QStringList &row : allRows(*table)) {
            const void *list = *reinterpret_cast<const void *const *>(&row);
            if (lists.contains(list))
                continue;
            lists.insert(list);
            for (const QString &cell : row)
                ++cellsOf[const_cast<QString &>(cell).data_ptr()];
        }
    }
    for (const QStringList &row : allRows(bottom.dataset())) {
        for (int c = 1; c < row.size(); ++c) {
            QStringData *data = const_cast<QString &>(row.at(c)).data_ptr();
            QCOMPARE(data->ref.atomic.loadRelaxed(), countBefore.value(data) + cellsOf.value(data));
        }
    }
}

void TstMergeJoin::repeatedBottomCellsOfEitherForm_data()
{
    QTest::addColumn<bool>("compactBottom");
    QTest::addColumn<bool>("compactTop");
    QTest::addColumn<int>("threads");

    QTest::newRow("lists, one thread") << false << false << 1;
    QTest::newRow("lists, every core") << false << false << 0;
    QTest::newRow("compact bottom, one thread") << true << false << 1;
    QTest::newRow("compact bottom, every core") << true << false << 0;
    QTest::newRow("both compact, every core") << true << true << 0;
}

// Each bottom cell goes into far more result rows than one batch of counted copies covers, and
// the results must keep their texts once the inputs and the join are gone, whatever form the
// inputs hold their rows in.
void TstMergeJoin::repeatedBottomCellsOfEitherForm()
{
    QFETCH(bool, compactBottom);
    QFETCH(bool, compactTop);
    QFETCH(int, threads);

    constexpr int keys = 4;
    constexpr int topRows = 1200; // 300 partners for each bottom row
    QStringList topLines{"Id,Top"};
    QStringList expected;
    for (int i = 0; i < topRows; ++i) {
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
        if (compactTop)
            const_cast<Dataset &>(top->dataset()).toCompact();
        if (compactBottom)
            const_cast<Dataset &>(bottom->dataset()).toCompact();
        QCOMPARE(bottom->dataset().isCompact(), compactBottom);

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

MIROVANE_TEST_GUILESS_MAIN(TstMergeJoin)
#include "tst_mergejoin.moc"
