/*
 * Tests which rows TransformSample keeps for each spread and how it reports them. The input is a
 * single column that holds each row's own index, so the picked texts are the picked row numbers,
 * and order or repeats can be read straight from them. The random spreads depend on a seed: the
 * same seed has to give the same rows, in input order, which is held by fixed lists, by repeated
 * runs and by a second way of picking built in the test. The remaining tests cover the summary
 * text, the disabled state and when the seed option is on.
 */
#include "transforms/row/TransformSample.h"

#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

class TstRowSample : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    static Dataset numbered(int count)
    {
        Dataset data = makeTable({"i"});
        for (int i = 0; i < count; ++i)
            data.appendRow({QString::number(i)});
        return data;
    }

    // Goes through the options and a whole run rather than pickRows, so the picks include how the
    // spread's text is read.
    static QStringList sample(int count, int rows, const QString &spread, int seed)
    {
        TableNode node(numbered(count));
        auto kind = makeKind<TransformSample>(node);
        setValue(*kind, "Rows", rows);
        setValue(*kind, "Spread", spread);
        setValue(*kind, "Seed", seed);
        return columnTexts(runKind(*kind, node), 0);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void picks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("spread");
        QTest::addColumn<QStringList>("picked");

        // The picks lie inside the table and match k * 10 / 4 rounded down for k = 1 to 3: 2.5, 5
        // and 7.5 become 2, 5 and 7.
        QTest::newRow("evenly 3 of 10") << 10 << 3 << "Evenly" << QStringList{"2", "5", "7"};
        QTest::newRow("top 5 of 8") << 8 << 5 << "Top" << QStringList{"0", "1", "2", "3", "4"};
        // The last 5 of 8 start at index 8 - 5 = 3 and stay in input order.
        QTest::newRow("bottom 5 of 8") << 8 << 5 << "Bottom"
                                       << QStringList{"3", "4", "5", "6", "7"};
        QTest::newRow("unknown spread is evenly") << 10 << 3 << "Sideways"
                                                  << QStringList{"2", "5", "7"};
        // Pinned picks: a saved document must keep sampling the same rows for its seed.
        QTest::newRow("random quality seed 42") << 20 << 5 << "Randomly (for quality)"
                                                << QStringList{"9", "10", "11", "12", "15"};
        QTest::newRow("random speed seed 42") << 20 << 5 << "Randomly (for speed)"
                                              << QStringList{"6", "8", "13", "14", "15"};
    }

    void picks()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(QString, spread);
        QFETCH(QStringList, picked);
        QCOMPARE(sample(count, rows, spread, 42), picked);
    }

    void randomPicksRepeatPerSeedInInputOrder_data()
    {
        QTest::addColumn<QString>("spread");
        QTest::newRow("quality") << "Randomly (for quality)";
        QTest::newRow("speed") << "Randomly (for speed)";
    }

    void randomPicksRepeatPerSeedInInputOrder()
    {
        QFETCH(QString, spread);
        const QStringList first = sample(5000, 1200, spread, 7);
        QCOMPARE(first.size(), 1200);
        QCOMPARE(sample(5000, 1200, spread, 7), first);
        QVERIFY(sample(5000, 1200, spread, 8) != first);
        // Starts below index 0 so that row 0 may be picked; the strict comparison rules out
        // repeats as well as disorder.
        int previous = -1;
        for (const QString &text : first) {
            QVERIFY(text.toInt() > previous);
            previous = text.toInt();
        }
    }

    void qualityPicksMatchListRemoval()
    {
        // The candidates are removed from a plain list here, as the picks are defined.
        const quint32 seeds[] = {12345};
        QRandomGenerator generator(seeds, seeds + 1);
        QList<int> candidates;
        for (int i = 0; i < 3000; ++i)
            candidates.append(i);
        QList<int> expected;
        // takeAt shortens the list with each pick, so the bound falls from 3000 to 2301 and no row
        // can come twice; the draws have to be made in this order to match the generator's
        // sequence.
        for (int i = 0; i < 700; ++i)
            expected.append(candidates.takeAt(int(generator.bounded(quint32(candidates.size())))));
        // The draws come in random order while pickRows returns ascending rows.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(TransformSample::pickRows(TransformSample::RandomQuality, 3000, 700, 12345),
                 expected);
    }

    // Asks for 9 of 10 and 1 of 10 and expects exactly that many: a random pick must not come out
    // short when few rows may be left out.
    void speedTakesEveryRemainingRowWhenNeeded()
    {
        QCOMPARE(sample(10, 9, QStringLiteral("Randomly (for speed)"), 3).size(), 9);
        QCOMPARE(sample(10, 1, QStringLiteral("Randomly (for speed)"), 3).size(), 1);
    }

    void summaries_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("summary");
        // Zero is a valid request that empties the table; asking for the row count or more keeps
        // the input as it is.
        QTest::newRow("none") << 10 << 0 << 0 << "0 sampled, 10 unsampled";
        QTest::newRow("all") << 10 << 10 << 10 << "No changes";
        QTest::newRow("more than all") << 10 << 50 << 10 << "No changes";
        QTest::newRow("empty input") << 0 << 5 << 0 << "No changes";
        QTest::newRow("separators") << 2500 << 1 << 1 << "1 sampled, 2,499 unsampled";
    }

    void summaries()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(int, kept);
        QFETCH(QString, summary);
        TableNode node(numbered(count));
        auto kind = makeKind<TransformSample>(node);
        setValue(*kind, "Rows", rows);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), kept);
        QCOMPARE(out.header(), QStringList{"i"});
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
        QCOMPARE(kind->resultMessage(), summary);
    }

    void disabledPassesInput()
    {
        TableNode node(numbered(10));
        auto kind = makeKind<TransformSample>(node);
        setValue(*kind, "Rows", 2);
        setValue(*kind, "Disable", true);
        QCOMPARE(runKind(*kind, node).rowCount(), 10);
        QCOMPARE(kind->warnings(), QStringList{"Sampling is disabled"});
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        // Disabling turns off the reported options too, not only the sampling.
        for (const EnabledOption &state : kind->parameterEnabledStates())
            QCOMPARE(state.enabled, 0);
    }

    void seedEnabledOnlyWhenRandom()
    {
        TableNode node(numbered(1));
        auto kind = makeKind<TransformSample>(node);
        auto seedEnabled = [&]() {
            for (const EnabledOption &state : kind->parameterEnabledStates()) {
                if (state.key == QLatin1String("Seed"))
                    return state.enabled != 0;
            }
            // A missing seed entry counts as enabled, so the first check below passes only if the
            // seed is reported as off.
            return true;
        };
        QVERIFY(!seedEnabled());
        setValue(*kind, "Spread", QStringLiteral("Randomly (for speed)"));
        QVERIFY(seedEnabled());
        // The test sets no seed, so the one found is the default; it is held to a range and not to
        // a number.
        const int seed = kind->parameter(QStringLiteral("Seed"))->intValue();
        QVERIFY(seed >= 0 && seed <= 999999);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstRowSample)
#include "tst_rowsample.moc"
