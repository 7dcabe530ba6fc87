#include "data/Parallel.h"
#include "data/ParallelSort.h"
#include "data/RowCopies.h"
#include "data/UninitialisedAllocator.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

class TestParallel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Parallel::setThreadLimit(0);
        Parallel::setMinimumRangeOverride(0);
    }

    void rangesCoverEveryItemOnceInOrder_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<int>("limit");
        QTest::newRow("empty") << qint64(0) << qint64(1) << 0;
        QTest::newRow("too small to split") << qint64(99) << qint64(100) << 0;
        QTest::newRow("split") << qint64(10007) << qint64(10) << 0;
        QTest::newRow("one thread") << qint64(10007) << qint64(10) << 1;
        QTest::newRow("fewer items than cores") << qint64(3) << qint64(1) << 0;
    }
    void rangesCoverEveryItemOnceInOrder()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, minimum);
        QFETCH(int, limit);
        Parallel::setThreadLimit(limit);
        const int parts = Parallel::rangeCount(count, minimum);
        QVERIFY(parts >= 1 && parts <= Parallel::threadCount());
        if (limit == 1 || count < 2 * minimum)
            QCOMPARE(parts, 1);
        std::vector<qint64> begins(static_cast<size_t>(parts), -1);
        std::vector<qint64> ends(static_cast<size_t>(parts), -1);
        std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
        Parallel::forRanges(count, minimum, [&](qint64 begin, qint64 end, int part) {
            begins[size_t(part)] = begin;
            ends[size_t(part)] = end;
            for (qint64 i = begin; i < end; ++i)
                ++seen[size_t(i)];
        });
        for (int part = 0; part < parts; ++part)
            QCOMPARE(begins[size_t(part)], part == 0 ? qint64(0) : ends[size_t(part - 1)]);
        QCOMPARE(ends.back(), count);
        for (const std::atomic<int> &times : seen)
            QCOMPARE(times.load(), 1);
    }

    // An error in one range reaches the caller only after every other range has finished: no
    // thread still works on the caller's data once the exception is seen.
    void errorReachesCallerAfterEveryRangeEnds()
    {
        if (Parallel::threadCount() < 2)
            QSKIP("one core");
        std::atomic<int> finished{0};
        bool thrown = false;
        try {
            Parallel::forRanges(Parallel::threadCount(), 1, [&](qint64, qint64, int part) {
                if (part == 1)
                    throw std::runtime_error("no memory");
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                ++finished;
            });
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(finished.load(), Parallel::threadCount() - 1);
    }

    void sortIsStableOnEveryCore_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("minimumRange");

        QTest::newRow("many ties, many runs") << 1000 << 7 << 9;
        QTest::newRow("uneven runs, one key") << 1001 << 1 << 13;
        QTest::newRow("distinct keys") << 997 << 100000 << 11;
        QTest::newRow("few items per run") << 37 << 3 << 2;
        QTest::newRow("two runs") << 500 << 5 << 250;
    }

    // Ranges sorted apart and merged in pieces must give the order of one stable sort: equal
    // keys keep the order they came in, across every run and every piece of a merge.
    void sortIsStableOnEveryCore()
    {
        QFETCH(int, count);
        QFETCH(int, keys);
        QFETCH(int, minimumRange);
        std::vector<std::pair<int, int>> items;
        quint32 state = 7;
        for (int i = 0; i < count; ++i) {
            state = state * 1664525u + 1013904223u;
            // Runs of rising keys here and there, so that whole runs go before others.
            const int key = i % 97 < 40 ? i / 97 : int((state >> 8) % quint32(keys));
            items.emplace_back(key, i);
        }
        std::vector<std::pair<int, int>> expected = items;
        auto byKey = [](const std::pair<int, int> &a, const std::pair<int, int> &b) { return a.first < b.first; };
        std::stable_sort(expected.begin(), expected.end(), byKey);
        Parallel::setMinimumRangeOverride(minimumRange);
        Parallel::sort(items, byKey, true);
        QCOMPARE(items, expected);
    }

    void sortByBitsIsStableOnEveryCore_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lowBit");
        QTest::addColumn<int>("highBit");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("minimumRange");
        QTest::addColumn<quint64>("keyLimit"); // 0: keys of any value

        // Key bits above a position in the low bits, as the sort of rows packs them.
        QTest::newRow("one digit, many ties") << 1000 << 10 << 13 << 0 << 9 << quint64(0);
        QTest::newRow("two digits") << 3001 << 12 << 40 << 0 << 13 << quint64(0);
        QTest::newRow("three digits, uneven") << 2999 << 12 << 53 << 0 << 7 << quint64(0);
        QTest::newRow("every bit of the number") << 1500 << 0 << 64 << 0 << 11 << quint64(0);
        QTest::newRow("one thread, two digits") << 3001 << 12 << 40 << 1 << 0 << quint64(0);
        QTest::newRow("few items per range") << 37 << 6 << 30 << 0 << 2 << quint64(0);
        QTest::newRow("top digit the same in all") << 2000 << 12 << 40 << 0 << 9 << quint64(1000);
        QTest::newRow("no key bits") << 100 << 7 << 7 << 0 << 5 << quint64(0);
    }

    // Items sorted by some of their bits, digit by digit with ranges counted and written apart,
    // come in the order of one stable sort by those bits: items of equal bits keep their order,
    // whatever the bits outside the key hold. Keys drawn from few values give ties across every
    // range; a digit every item shares is passed over.
    void sortByBitsIsStableOnEveryCore()
    {
        QFETCH(int, count);
        QFETCH(int, lowBit);
        QFETCH(int, highBit);
        QFETCH(int, threads);
        QFETCH(int, minimumRange);
        QFETCH(quint64, keyLimit);
        const quint64 keyMask = highBit - lowBit >= 64 ? ~quint64(0) : ((quint64(1) << (highBit - lowBit)) - 1) << lowBit;
        FilledVector<quint64> items;
        quint64 state = 7;
        for (int i = 0; i < count; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // Few distinct keys in some stretches, any key in others; the same high bits in all.
            quint64 key = i % 5 < 3 ? (state >> 20) % 5 : state >> 1;
            if (keyLimit > 0)
                key %= keyLimit;
            key = (key << lowBit) & keyMask;
            items.push_back(key | (state & ~keyMask));
        }
        std::vector<quint64> expected(items.begin(), items.end());
        std::stable_sort(expected.begin(), expected.end(),
                         [keyMask](quint64 a, quint64 b) { return (a & keyMask) < (b & keyMask); });
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(minimumRange);
        FilledVector<quint64> spare;
        Parallel::sortByBits(items, spare, lowBit, highBit);
        QCOMPARE(std::vector<quint64>(items.begin(), items.end()), expected);
    }

    void overrideSplitsSmallWork()
    {
        if (Parallel::threadCount() < 2)
            QSKIP("one core");
        QCOMPARE(Parallel::rangeCount(20, 100000), 1);
        Parallel::setMinimumRangeOverride(5);
        QCOMPARE(Parallel::rangeCount(20, 100000), std::min(4, Parallel::threadCount()));
    }

    // A copy of a kept table made its own on the cores: every row still shared with the table
    // until written, and a row written in the copy leaves the table as it was. One thread and
    // many small ranges give the same rows.
    void rowListMadeOwnSharesEachRowUntilWritten_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("every core") << 0;
    }

    void rowListMadeOwnSharesEachRowUntilWritten()
    {
        QFETCH(int, threads);
        Dataset kept;
        kept.setColumnCount(2);
        for (int r = 0; r < 103; ++r)
            kept.appendRow({QString::number(r), r % 4 == 0 ? QString() : QStringLiteral("x%1").arg(r % 5)});
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(7);
        Dataset copy = kept;
        RowCopies::makeOwn(copy);
        QVERIFY(copy.rows().isDetached());
        QCOMPARE(copy.rows(), kept.rows());
        for (int r = 0; r < kept.rowCount(); ++r)
            QCOMPARE(&copy.rows().at(r).at(0), &kept.rows().at(r).at(0));
        copy.rowRef(RowIndex(50))[1] = QStringLiteral("changed");
        QCOMPARE(kept.cell(RowIndex(50), ColumnIndex(1)), QStringLiteral("x0"));
        QCOMPARE(copy.cell(RowIndex(50), ColumnIndex(1)), QStringLiteral("changed"));
        // A list of its own already stays where it is.
        const QStringList *first = &copy.rows().at(0);
        RowCopies::makeOwn(copy);
        QCOMPARE(&copy.rows().at(0), first);
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
