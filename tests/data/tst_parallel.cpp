#include "data/Parallel.h"
#include "data/ParallelSort.h"
#include "data/ParallelWatch.h"
#include "data/RowCopies.h"
#include "data/UninitialisedAllocator.h"
#include "data/TableStorage.h"
#include "data/TableAccess.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>
#include "TableRows.h"
#include "testmain.h"

class TestParallel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Parallel::setThreadLimit(0);
        Parallel::setMinimumRangeOverride(0);
        Parallel::Pool::setIdleMilliseconds(0);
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

    // Several ranges fail at once: the caller sees the error of the first range that failed, in
    // the order of the ranges, once every range has stopped; the next call runs as any.
    void firstRangesErrorReachesCallerWhenSeveralFail_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("every core") << 0;
    }

    void firstRangesErrorReachesCallerWhenSeveralFail()
    {
        QFETCH(int, threads);
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(1);
        const int parts = Parallel::rangeCount(64, 1);
        std::atomic<int> finished{0};
        QString caught;
        try {
            Parallel::forRanges(64, 1, [&](qint64, qint64, int part) {
                if (part % 2 == 1 || parts == 1)
                    throw std::runtime_error(std::to_string(part));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ++finished;
            });
        } catch (const std::runtime_error &error) {
            caught = QString::fromStdString(error.what());
        }
        QCOMPARE(caught, parts == 1 ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(finished.load(), parts == 1 ? 0 : (parts + 1) / 2);
        std::atomic<qint64> sum{0};
        Parallel::forRanges(1000, 1, [&](qint64 begin, qint64 end, int) {
            for (qint64 i = begin; i < end; ++i)
                sum += i;
        });
        QCOMPARE(sum.load(), qint64(999 * 1000 / 2));
    }

    // Ranges that share out work of their own (a sort inside a range, a column in a column's
    // range) finish with every item covered once, whether the pool's threads are free for the
    // inner work or busy with the outer, and on one thread as on every core.
    void callsFromWithinRangesFinish_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("depth");
        QTest::newRow("one thread") << 1 << 2;
        QTest::newRow("every core, two levels") << 0 << 2;
        QTest::newRow("every core, three levels") << 0 << 3;
    }

    void callsFromWithinRangesFinish()
    {
        QFETCH(int, threads);
        QFETCH(int, depth);
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(1);
        const qint64 width = 3 * Parallel::threadCount() + 1;
        qint64 cells = 1;
        for (int level = 0; level < depth; ++level)
            cells *= width;
        std::vector<std::atomic<int>> seen(static_cast<size_t>(cells));
        std::function<void(int, qint64)> cover = [&](int level, qint64 base) {
            Parallel::forRanges(width, 1, [&, level, base](qint64 begin, qint64 end, int) {
                for (qint64 i = begin; i < end; ++i) {
                    if (level + 1 == depth)
                        ++seen[size_t(base * width + i)];
                    else
                        cover(level + 1, base * width + i);
                }
            });
        };
        for (int run = 0; run < 20; ++run)
            cover(0, 0);
        for (const std::atomic<int> &times : seen)
            QCOMPARE(times.load(), 20);
    }

    // Call after call, with the thread limit changed between them: the same threads take the
    // ranges (never more than the cores besides the caller), a call never runs on more threads
    // than the limit, and a limit of one keeps every range on the caller.
    void threadsLastFromCallToCall_data()
    {
        QTest::addColumn<QVector<int>>("limits");
        QTest::newRow("every core") << QVector<int>{0};
        QTest::newRow("one, then every core") << QVector<int>{1, 0};
        QTest::newRow("two, every core, one, two") << QVector<int>{2, 0, 1, 2};
    }

    void threadsLastFromCallToCall()
    {
        QFETCH(QVector<int>, limits);
        Parallel::setMinimumRangeOverride(1);
        const std::thread::id caller = std::this_thread::get_id();
        std::mutex mutex;
        std::set<std::thread::id> helpers;
        for (int limit : qAsConst(limits)) {
            Parallel::setThreadLimit(limit);
            for (int call = 0; call < 300; ++call) {
                const qint64 count = 1 + call % 53;
                std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
                std::set<std::thread::id> used;
                Parallel::forRanges(count, 1, [&](qint64 begin, qint64 end, int) {
                    for (qint64 i = begin; i < end; ++i)
                        ++seen[size_t(i)];
                    const std::lock_guard<std::mutex> lock(mutex);
                    used.insert(std::this_thread::get_id());
                });
                for (const std::atomic<int> &times : seen)
                    QCOMPARE(times.load(), 1);
                QVERIFY(int(used.size()) <= Parallel::threadCount());
                if (limit == 1)
                    QCOMPARE(used, std::set<std::thread::id>{caller});
                used.erase(caller);
                helpers.insert(used.begin(), used.end());
            }
        }
        Parallel::setThreadLimit(0);
        QVERIFY(int(helpers.size()) <= Parallel::threadCount());
        QVERIFY(Parallel::Pool::threads() <= Parallel::threadCount());
    }

    // Two threads share work out at once, again and again (a run beside the window's work): each
    // gets its own ranges, each covered once, and the pool stays within its threads.
    void callsFromTwoThreadsAtOnce()
    {
        Parallel::setMinimumRangeOverride(1);
        std::atomic<int> wrong{0};
        auto calls = [&wrong](qint64 count) {
            for (int call = 0; call < 200; ++call) {
                std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
                Parallel::forRanges(count, 1, [&](qint64 begin, qint64 end, int) {
                    for (qint64 i = begin; i < end; ++i)
                        ++seen[size_t(i)];
                });
                for (const std::atomic<int> &times : seen)
                    wrong += times.load() == 1 ? 0 : 1;
            }
        };
        std::thread other(calls, qint64(97));
        calls(101);
        other.join();
        QCOMPARE(wrong.load(), 0);
        QVERIFY(Parallel::Pool::threads() <= Parallel::threadCount());
    }

    // A task beside ranges: both done when the call returns, an error of either reaching the
    // caller after both stopped.
    void taskBesideRangesFinishesWithThem_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("taskFails");
        QTest::addColumn<bool>("rangeFails");
        QTest::newRow("one thread") << 1 << false << false;
        QTest::newRow("every core") << 0 << false << false;
        QTest::newRow("task fails") << 0 << true << false;
        QTest::newRow("a range fails") << 0 << false << true;
        QTest::newRow("one thread, task fails") << 1 << true << false;
    }

    void taskBesideRangesFinishesWithThem()
    {
        QFETCH(int, threads);
        QFETCH(bool, taskFails);
        QFETCH(bool, rangeFails);
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(1);
        std::atomic<bool> taskDone{false};
        std::atomic<qint64> covered{0};
        QString caught;
        try {
            Parallel::alongside(
                [&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    taskDone = true;
                    if (taskFails)
                        throw std::runtime_error("task");
                },
                1000, 1,
                [&](qint64 begin, qint64 end, int part) {
                    if (rangeFails && part == 0)
                        throw std::runtime_error("range");
                    covered += end - begin;
                });
        } catch (const std::runtime_error &error) {
            caught = QString::fromStdString(error.what());
        }
        QVERIFY(taskDone.load());
        QCOMPARE(caught, taskFails ? QStringLiteral("task") : rangeFails ? QStringLiteral("range") : QString());
        if (!rangeFails && !taskFails)
            QCOMPARE(covered.load(), qint64(1000));
    }

    // Threads left without work end after their idle time, and the next call starts them again.
    void idleThreadsEndAndStartAgain()
    {
        if (Parallel::threadCount() < 2)
            QSKIP("one core");
        Parallel::Pool::setIdleMilliseconds(20);
        Parallel::setMinimumRangeOverride(1);
        std::atomic<qint64> sum{0};
        auto add = [&](qint64 begin, qint64 end, int) {
            for (qint64 i = begin; i < end; ++i)
                sum += i;
        };
        Parallel::forRanges(1000, 1, add);
        QTRY_COMPARE(Parallel::Pool::threads(), 0);
        Parallel::Pool::setIdleMilliseconds(0);
        Parallel::forRanges(1000, 1, add);
        QCOMPARE(sum.load(), qint64(2 * 999 * 1000 / 2));
    }

    // Under a watch the caller leaves every range to the pool's threads and reports while they
    // work, and a stop that a report lets in ends every range (and the calls within ranges) at
    // its next look, reaching the caller as Cancelled once all have ended. The ranges here end
    // only when stopped: a caller that did not report, or a range that did not see the stop,
    // would never return. On one thread the caller runs the range and reports from its looks.
    void watchReportsWhileRangesWorkAndItsStopEndsThem_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("nested");
        QTest::newRow("every core") << 0 << false;
        QTest::newRow("every core, calls within ranges") << 0 << true;
        QTest::newRow("one thread") << 1 << false;
    }

    void watchReportsWhileRangesWorkAndItsStopEndsThem()
    {
        QFETCH(int, threads);
        QFETCH(bool, nested);
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(1);
        const std::thread::id caller = std::this_thread::get_id();
        CancelToken stop;
        int reports = 0;
        bool reportedElsewhere = false;
        std::mutex mutex;
        std::set<std::thread::id> used;
        std::atomic<int> started{0};
        std::atomic<int> ended{0};
        auto untilStopped = [&](qint64, qint64, int) {
            ++started;
            struct Ends
            {
                std::atomic<int> &ended;
                ~Ends() { ++ended; }
            } ends{ended};
            {
                const std::lock_guard<std::mutex> lock(mutex);
                used.insert(std::this_thread::get_id());
            }
            for (;;) {
                Parallel::lookAtStop();
                std::this_thread::yield();
            }
        };
        bool cancelled = false;
        {
            const Parallel::Watch watch(stop, [&] {
                reportedElsewhere = reportedElsewhere || std::this_thread::get_id() != caller;
                if (++reports == 3)
                    stop.cancel();
            });
            try {
                Parallel::forRanges(16, 1, [&](qint64 begin, qint64 end, int part) {
                    if (nested)
                        Parallel::forRanges(16, 1, untilStopped);
                    else
                        untilStopped(begin, end, part);
                });
            } catch (const Cancelled &) {
                cancelled = true;
            }
        }
        QVERIFY(cancelled);
        QCOMPARE(reports, 3);
        QVERIFY(!reportedElsewhere);
        QCOMPARE(ended.load(), started.load());
        if (Parallel::threadCount() > 1)
            QVERIFY(!used.count(caller));

        // Without the watch nothing looks at that stop: the same calls run to their end.
        std::atomic<qint64> covered{0};
        Parallel::forRanges(1000, 1, [&](qint64 begin, qint64 end, int) {
            Parallel::lookAtStop();
            Parallel::forRanges(end - begin, 1, [&](qint64 from, qint64 to, int) {
                Parallel::lookAtStop();
                covered += to - from;
            });
        });
        QCOMPARE(covered.load(), qint64(1000));
    }

    // A step that stays on one thread runs on a thread of the pool while the caller, under a
    // watch, reports: the step here ends only when stopped, so a caller that waited without
    // reporting would never return. On one thread the step runs here and reports from its looks.
    void stepOnPoolThreadLetsTheCallerReport_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("every core") << 0;
        QTest::newRow("one thread") << 1;
    }

    void stepOnPoolThreadLetsTheCallerReport()
    {
        QFETCH(int, threads);
        Parallel::setThreadLimit(threads);
        const std::thread::id caller = std::this_thread::get_id();
        CancelToken stop;
        int reports = 0;
        std::thread::id ranOn;
        bool cancelled = false;
        {
            const Parallel::Watch watch(stop, [&] {
                if (++reports == 2)
                    stop.cancel();
            });
            try {
                Parallel::onPoolThread([&] {
                    ranOn = std::this_thread::get_id();
                    for (;;) {
                        Parallel::lookAtStop();
                        std::this_thread::yield();
                    }
                });
            } catch (const Cancelled &) {
                cancelled = true;
            }
        }
        QVERIFY(cancelled);
        QCOMPARE(reports, 2);
        QCOMPARE(ranOn != caller, Parallel::threadCount() > 1);

        // What the step makes is the caller's once it returns.
        std::vector<int> made;
        Parallel::onPoolThread([&] { made.assign(1000, 7); });
        QCOMPARE(int(made.size()), 1000);
        QCOMPARE(made.back(), 7);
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

    void sortByTextOrdersAsCompareDoes_data()
    {
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("threads");
        // Whether the texts are read through views of cells rather than as texts.
        QTest::addColumn<bool>("views");
        QTest::newRow("ascending") << true << false << 0 << false;
        QTest::newRow("descending") << true << true << 0 << false;
        QTest::newRow("case folded") << false << false << 0 << false;
        QTest::newRow("case folded, descending") << false << true << 0 << false;
        QTest::newRow("one thread") << true << false << 1 << false;
        QTest::newRow("views") << true << false << 0 << true;
        QTest::newRow("views, case folded, descending") << false << true << 0 << true;
    }

    // Texts ordered by their packed first units where those differ, else by the texts: the
    // order of QString::compare, items of equal texts in their own order in either direction,
    // among texts whose first differing units take one, two and three bytes, surrogates, a zero
    // unit beside the end of a text, texts that differ only past the packed start, case pairs
    // and repeats.
    void sortByTextOrdersAsCompareDoes()
    {
        QFETCH(bool, caseSensitive);
        QFETCH(bool, descending);
        QFETCH(int, threads);
        QFETCH(bool, views);
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const QStringList pieces{QString(),
                                 QStringLiteral("a"),
                                 QStringLiteral("A"),
                                 QStringLiteral("\u00e9"),
                                 QStringLiteral("\u00c9"),
                                 QStringLiteral("\u07ff"),
                                 QStringLiteral("\u0800"),
                                 QStringLiteral("\u4e2d"),
                                 QStringLiteral("\uffff"),
                                 QString::fromUtf16(u"\U0001F600"),
                                 QString(QChar(0)),
                                 QStringLiteral("z"),
                                 QStringLiteral("~")};
        const QString longStart = QStringLiteral("a.rather.long.shared.start.of.text.");
        QStringList texts;
        quint32 state = 5;
        for (int i = 0; i < 3000; ++i) {
            state = state * 1664525u + 1013904223u;
            QString text;
            if (i % 7 == 0)
                text = longStart;
            for (int k = 0; k < int(state >> 29); ++k)
                text += pieces.at(int((state >> (4 * k)) % quint32(pieces.size())));
            if (i % 11 == 0)
                text += QString::number(state % 50);
            texts.append(text);
        }
        std::vector<int> expected(size_t(texts.size()));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int result = QString::compare(texts.at(a), texts.at(b), cs);
            return descending ? result > 0 : result < 0;
        });
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(37);
        std::vector<int> order;
        std::vector<unsigned char> differs;
        if (views)
            Parallel::sortByText(
                texts.size(), [&](int i) { return CellView::of(texts.at(i)); }, cs, order, differs, descending);
        else
            Parallel::sortByText(
                texts.size(), [&](int i) -> const QString & { return texts.at(i); }, cs, order, differs,
                descending);
        QCOMPARE(order, expected);
        for (int i = 1; i < texts.size(); ++i) {
            const bool differ =
                QString::compare(texts.at(order[size_t(i) - 1]), texts.at(order[size_t(i)]), cs) != 0;
            QCOMPARE(bool(differs[size_t(i)]), differ);
        }
        QCOMPARE(differs.front(), static_cast<unsigned char>(0));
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
        QVERIFY(!rowsShared(copy));
        QCOMPARE(allRows(copy), allRows(kept));
        for (int r = 0; r < kept.rowCount(); ++r)
            QCOMPARE(TableStorage::compactRows(copy).at(r).blockKey(), TableStorage::compactRows(kept).at(r).blockKey());
        editRow(copy, RowIndex(50)).setText(ColumnIndex(1), QStringLiteral("changed"));
        QCOMPARE(cellCopy(kept, RowIndex(50), ColumnIndex(1)), QStringLiteral("x0"));
        QCOMPARE(cellCopy(copy, RowIndex(50), ColumnIndex(1)), QStringLiteral("changed"));
        // A list of its own already stays where it is.
        const CompactRow *first = TableStorage::compactRows(copy).constData();
        RowCopies::makeOwn(copy);
        QCOMPARE(TableStorage::compactRows(copy).constData(), first);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
