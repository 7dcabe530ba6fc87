#include "data/Parallel.h"

#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <thread>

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

    void overrideSplitsSmallWork()
    {
        if (Parallel::threadCount() < 2)
            QSKIP("one core");
        QCOMPARE(Parallel::rangeCount(20, 100000), 1);
        Parallel::setMinimumRangeOverride(5);
        QCOMPARE(Parallel::rangeCount(20, 100000), std::min(4, Parallel::threadCount()));
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
