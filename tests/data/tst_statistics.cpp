/*
 * Checks list statistics and angle wrapping against small results that can be worked out by hand,
 * and checks the median and quartiles a second time against a full sort. Qt Test runs a slot once
 * per row of the slot named like it with _data added, and QFETCH reads that row's columns. Success
 * is reported through a bool pointer apart from the result, so a 0.0 returned for an empty list
 * can be told from a real zero.
 */
#include "data/Statistics.h"

#include "testmain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Values = QList<double>;

class TstStatistics : public QObject
{
    Q_OBJECT

private slots:
    void centre()
    {
        bool ok = false;
        QCOMPARE(listMedian({3, 1, 2}, &ok), 2.0);
        QVERIFY(ok);
        QCOMPARE(listMedian({4, 1, 3, 2}, &ok), 2.5);
        QCOMPARE(listMedian({}, &ok), 0.0);
        QVERIFY(!ok);
        QCOMPARE(listMean({1, 2, 6}, &ok), 3.0);
        QCOMPARE(listMean({}, &ok), 0.0);
        QVERIFY(!ok);
        // The sum takes no flag: an empty list has a valid sum, zero.
        QCOMPARE(listSum({}), 0.0);
        QCOMPARE(listMin({3, -1, 2}, &ok), -1.0);
        QCOMPARE(listMax({3, -1, 2}, &ok), 3.0);
        QCOMPARE(listMax({}, &ok), 0.0);
        QVERIFY(!ok);
    }

    // Values tied for the highest count are all returned, in ascending order, so a list without
    // repeats comes back whole: {5, 1} gives {1, 5}.
    void modes()
    {
        bool ok = false;
        QCOMPARE(listModes({1, 2, 2, 3, 3}, &ok), (Values{2, 3}));
        QCOMPARE(listModes({5, 1}, &ok), (Values{1, 5}));
        QCOMPARE(listModes({7}, &ok), Values{7});
        QVERIFY(listModes({}, &ok).isEmpty());
        QVERIFY(!ok);
    }

    void percentiles_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("percentile");
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("ok");
        // The expected values fit interpolation between sorted neighbours. Inclusive: position
        // 0.25 * (4 - 1) = 0.75 past the first value, giving 1.75. Exclusive: rank 0.25 * (4 + 1)
        // = 1.25 counted from one, giving 1.25. At 0 and 100 the exclusive ranks are 0 and 5,
        // outside the four values, so those rows expect failure.
        QTest::newRow("25 inclusive") << Values{4, 2, 3, 1} << 25 << true << 1.75 << true;
        QTest::newRow("25 exclusive") << Values{1, 2, 3, 4} << 25 << false << 1.25 << true;
        QTest::newRow("100 inclusive") << Values{1, 2, 3, 4} << 100 << true << 4.0 << true;
        QTest::newRow("100 exclusive") << Values{1, 2, 3, 4} << 100 << false << 0.0 << false;
        QTest::newRow("0 exclusive") << Values{1, 2, 3, 4} << 0 << false << 0.0 << false;
        QTest::newRow("empty") << Values{} << 50 << true << 0.0 << false;
    }

    void percentiles()
    {
        QFETCH(Values, values);
        QFETCH(int, percentile);
        QFETCH(bool, inclusive);
        QFETCH(double, expected);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected flag, so a call that never writes it fails the
        // row.
        bool success = !ok;
        QCOMPARE(listPercentile(values, percentile, inclusive, &success), expected);
        QCOMPARE(success, ok);
    }

    void quartilesAndSpread()
    {
        bool ok = false;
        QCOMPARE(listQuartiles({5}, &ok), qMakePair(5.0, 5.0));
        QVERIFY(ok);
        QCOMPARE(listQuartiles({2, 1}, &ok), qMakePair(1.0, 2.0));
        // With an odd count the middle value belongs to neither half: 4 is left out, and 1 2 3 and
        // 5 6 7 have the medians 2 and 6.
        QCOMPARE(listQuartiles({1, 2, 3, 4, 5, 6, 7}, &ok), qMakePair(2.0, 6.0));
        QCOMPARE(listQuartiles({1, 2, 3, 4}, &ok), qMakePair(1.5, 3.5));
        listQuartiles({}, &ok);
        QVERIFY(!ok);

        // The first argument selects the divisor: 0 divides by n - 1, which is zero for a single
        // value, and 1 divides by n. For the eight values below, the squared deviations add up to
        // 32, and the root of 32 / 8 is 2.
        QCOMPARE(listStdDev(0, {3}, &ok), 0.0);
        QVERIFY(!ok);
        QCOMPARE(listStdDev(1, {3}, &ok), 0.0);
        QVERIFY(ok);
        QCOMPARE(listStdDev(1, {2, 4, 4, 4, 5, 5, 7, 9}, &ok), 2.0);
        QCOMPARE(listStdDev(0, {1, 3}, &ok), std::sqrt(2.0));
        listStdDev(2, {1, 2, 3}, &ok);
        QVERIFY(!ok);

        QCOMPARE(pearsonSkewness(1, 2, 0, &ok), 0.0);
        QVERIFY(!ok);
        // Three times mean less median, over the deviation: 3 * (3 - 2) / 1.5 = 2. A zero
        // deviation therefore has to fail.
        QCOMPARE(pearsonSkewness(3, 2, 1.5, &ok), 2.0);
        QVERIFY(ok);
    }

    void mediansAndQuartilesOfTheSortedValues_data()
    {
        QTest::addColumn<Values>("values");
        // Lists of every size up to nine, then longer ones, shuffled, with repeated values.
        quint32 seed = 7;
        // The fixed seed and wrapping unsigned arithmetic give the same lists on every run. The
        // lowest bits of such a generator repeat after short periods, so eight are dropped.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int size = 1; size <= 9; ++size) {
            Values values;
            for (int i = 0; i < size; ++i)
                values.append(double(next() % 5) - 2.5);
            QTest::newRow(qPrintable(QStringLiteral("%1 values").arg(size))) << values;
        }
        // Four consecutive sizes cover odd and even lists whose halves are themselves odd and
        // even: 500, 500, 501 and 501 values.
        for (const int size : {1000, 1001, 1002, 1003}) {
            Values values;
            for (int i = 0; i < size; ++i)
                values.append(double(next() % 300) / 7.0 - 20);
            QTest::newRow(qPrintable(QStringLiteral("%1 values").arg(size))) << values;
        }
        // Negative zero sorts equal with zero but prints apart; NaN orders with nothing.
        QTest::newRow("zeros of both signs") << Values{0.0, -0.0, 1, -0.0, 0.0, -1, 0.0, -0.0};
        QTest::newRow("NaN") << Values{3, std::nan(""), 1, 2, 5, 4};
    }

    void mediansAndQuartilesOfTheSortedValues()
    {
        // The median and quartiles are found by selection where that gives the value of each
        // rank exactly: bit for bit they must be those of the whole list sorted.
        QFETCH(Values, values);
        Values sorted = values;
        std::sort(sorted.begin(), sorted.end());
        auto medianOf = [&sorted](int begin, int end) {
            const int n = end - begin;
            return n % 2 == 1 ? sorted.at(begin + n / 2) : (sorted.at(begin + n / 2 - 1) + sorted.at(begin + n / 2)) * 0.5;
        };
        // Comparing the raw words tells 0.0 from -0.0 and lets a NaN match itself, which comparing
        // doubles with == does not.
        auto bits = [](double value) {
            quint64 word = 0;
            std::memcpy(&word, &value, sizeof word);
            return word;
        };
        const int n = sorted.size();
        bool ok = false;
        QCOMPARE(bits(listMedian(values, &ok)), bits(medianOf(0, n)));
        QVERIFY(ok);
        const QPair<double, double> quartiles = listQuartiles(values, &ok);
        QVERIFY(ok);
        // A single value leaves both halves empty, and medianOf would then read index -1.
        if (n > 1) {
            QCOMPARE(bits(quartiles.first), bits(medianOf(0, n / 2)));
            QCOMPARE(bits(quartiles.second), bits(medianOf(n % 2 == 1 ? n / 2 + 1 : n / 2, n)));
        }
    }

    void angles()
    {
        // These results imply a period of 6.2824: -0.5 + 6.2824 = 5.7824, and 6.283 - 6.2824 =
        // 0.0006.
        QVERIFY(qAbs(wrapAngle(-0.5) - 5.7824) < 1e-9);
        QVERIFY(qAbs(wrapAngle(6.2824)) < 1e-9);
        QVERIFY(qAbs(wrapAngle(6.283) - 0.0006) < 1e-9);
        // Only the range is checked: doubles near 1e12 lie about 0.0001 apart, much coarser than
        // the 1e-9 tolerance above.
        const double far = wrapAngle(1e12);
        QVERIFY(far >= 0 && far < 6.2824);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstStatistics)
#include "tst_statistics.moc"
