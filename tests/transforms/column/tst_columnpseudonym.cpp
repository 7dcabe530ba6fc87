/*
 * Checks TransformPseudonym both as a whole, by running it on small tables, and through its static
 * shuffledOrder and numberWidth. The distinct values are sorted by code units, the seed gives a
 * shuffled order of their ranks, and the value whose rank stands at place k gets the k-th number,
 * with the prefix and zero padding. Several tests rebuild that result independently: the shuffle
 * with a plain generator and an OrderStatisticTree, the numbering with std::sort. Others compare
 * runs on one thread with runs on more, or pin exact texts, since a stored seed has to keep giving
 * the same pseudonyms.
 */
#include "transforms/column/TransformPseudonym.h"

#include "data/Parallel.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/column/OrderStatisticTree.h"
#include "transforms/column/RemainingRanks.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>

namespace {

Dataset valuesTable(const QStringList &values)
{
    Dataset table;
    table.setColumnCount(1);
    table.setHeader({"V"});
    for (const QString &value : values)
        table.appendRow({value});
    return table;
}

// Builds a new table and a new transform on each call, so no setting carries over between calls.
// The result has one pseudonym per row, in row order.
QStringList pseudonymsOf(const QStringList &values, int seed, int start = 1,
                         const QString &prefix = QStringLiteral("ID-"))
{
    TableNode node(valuesTable(values));
    auto kind = makeKind<TransformPseudonym>(node);
    setValue(*kind, "Seed", seed);
    setValue(*kind, "Start_At", start);
    setValue(*kind, "Prefix", prefix);
    return columnTexts(runKind(*kind, node), 1);
}

} // namespace

class TstColumnPseudonym : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void equalValuesShareAPseudonym()
    {
        TableNode node(valuesTable({"b", "a", "b", "c", "a"}));
        auto kind = makeKind<TransformPseudonym>(node);
        setValue(*kind, "Seed", 42);
        const Dataset out = runKind(*kind, node);
        const QStringList ids = columnTexts(out, 1);
        QCOMPARE(ids.at(0), ids.at(2));
        QCOMPARE(ids.at(1), ids.at(4));
        // Which value gets which number depends on the shuffle, so the set of pseudonyms is
        // checked after removing repeats and sorting.
        QStringList distinct = ids;
        distinct.removeDuplicates();
        std::sort(distinct.begin(), distinct.end());
        QCOMPARE(distinct, (QStringList{"ID-1", "ID-2", "ID-3"}));
        QCOMPARE(kind->infoMessages(), (QStringList{"5 rows pseudonymized with 3 pseudonyms "}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("5 rows pseudonymized"));
        QCOMPARE(out.header(), (QStringList{"V", "V-Pseudonym"}));
        QVERIFY(kind->warnings().isEmpty());

        // The same seed and data give the same pseudonyms, in a clone too.
        const std::unique_ptr<Transform> copy = kind->clone();
        QCOMPARE(columnTexts(copy->execute({&node}), 1), ids);
        // Pinned so that a change of the numbering shows: documents keep their seeds.
        QCOMPARE(ids, (QStringList{"ID-1", "ID-3", "ID-1", "ID-2", "ID-3"}));
    }

    // Values sorted and numbered by ranges on the cores, among shared prefixes, lengths and
    // repeats, get the pseudonyms of one thread.
    void parallelMatchesOneThread()
    {
        QStringList values;
        // 7919 and 2000 share no factor, so a value of the second form comes back after 2000 rows:
        // rows 2 and 2002 both hold "abcd1838x". The first form has only 17 different values.
        for (int r = 0; r < 2500; ++r)
            values << (r % 3 == 0 ? QStringLiteral("same%1").arg(r % 17)
                                  : QStringLiteral("abcd%1x").arg((r * 7919) % 2000));
        TableNode node(valuesTable(values));
        auto kind = makeKind<TransformPseudonym>(node);
        setValue(*kind, "Seed", 7);
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // Makes sure the single run recorded several progress entries, so that the comparison has
        // something to compare.
        QVERIFY(single.progress.size() > 3);
        compareOutcomes(parallel, single);
    }

    // Every value can take every number: the value that sorts last is not kept for the highest.
    void numberingRevealsNoOrder()
    {
        // A uniform shuffle of three gives the last rank the highest number in about a third of
        // the 600 seeds, near 200. The accepted span of 121 to 299 is wide, yet rules out a
        // shuffle that avoids this outcome or favours it strongly. The seeds are fixed, so the
        // count is the same on each run.
        int lastGetsHighest = 0;
        const int seeds = 600;
        for (int seed = 0; seed < seeds; ++seed) {
            // The result must be a permutation of the ranks 0 to 2: a missing or doubled rank
            // would leave a value without a number or give it two.
            const std::vector<int> order = TransformPseudonym::shuffledOrder(3, quint32(seed));
            QCOMPARE(int(order.size()), 3);
            std::vector<int> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, (std::vector<int>{0, 1, 2}));
            if (order.back() == 2)
                ++lastGetsHighest;
        }
        QVERIFY2(lastGetsHighest > seeds / 5 && lastGetsHighest < seeds / 2,
                 qPrintable(QString::number(lastGetsHighest)));
        // No values and a single value are the smallest inputs, and neither leaves anything to
        // shuffle.
        QVERIFY(TransformPseudonym::shuffledOrder(0, 1).empty());
        QCOMPARE(TransformPseudonym::shuffledOrder(1, 1), std::vector<int>{0});
    }

    void takingRanksMatchesFindingAndRemovingThem_data()
    {
        QTest::addColumn<int>("size");
        // Several sizes sit just below, at and just above 64 and 512, where a structure built on
        // powers of two would change shape.
        for (int size : {1, 2, 3, 63, 64, 65, 511, 512, 513, 1000, 4097, 9000})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    // The shuffle's draws take the rank at a place among those left; every draw, from the first
    // to the last, must be the one finding the place in a tree over every rank, then removing
    // it, gives.
    void takingRanksMatchesFindingAndRemovingThem()
    {
        QFETCH(int, size);
        RemainingRanks taken(size);
        OrderStatisticTree found(size);
        found.fill();
        QCOMPARE(taken.total(), found.total());
        quint32 state = 12345;
        while (found.total() > 0) {
            // Unsigned arithmetic wraps at 32 bits, which makes this a repeatable number sequence.
            // Multiplying by the remaining count and keeping the high half maps it to a place from
            // 0 to total - 1: the first state is 87628868, which for 1000 ranks gives place 20.
            state = state * 1664525u + 1013904223u;
            const int k = int((quint64(state) * quint64(found.total())) >> 32);
            // The place must be looked up before the rank is removed, as removal moves all later
            // ranks one place down. Both structures drop one rank per pass, so the totals stay
            // equal and the loop ends.
            const int expected = found.kth(k);
            found.add(expected, -1);
            QCOMPARE(taken.take(k), expected);
            QCOMPARE(taken.total(), found.total());
        }
    }

    void shuffleIsTheGeneratorsDrawsInTurn_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("two") << 2 << quint32(3);
        // 999999 here and 0 in the next row are the ends of the seed range that the Seed parameter
        // states in its tool tip.
        QTest::newRow("fewer than a block of numbers") << 200 << quint32(999999);
        QTest::newRow("several blocks of numbers and of ranks") << 5000 << quint32(0);
        QTest::newRow("another seed") << 5000 << quint32(123456);
        QTest::newRow("blocks larger than the smallest, the last short") << 40001 << quint32(31);
        QTest::newRow("many blocks") << 200000 << quint32(77);
    }

    // Documents keep their seeds, so the shuffle must stay the one that draws the generator's
    // numbers one at a time: each a uniform place among the ranks left (multiply and shift, the
    // biased low draws rejected), the rank there taken out. The ranks are found by blocks on the
    // cores: on one thread and on all, the same.
    void shuffleIsTheGeneratorsDrawsInTurn()
    {
        QFETCH(int, count);
        QFETCH(quint32, seed);
        QRandomGenerator generator(&seed, 1);
        OrderStatisticTree left(count);
        left.fill();
        std::vector<int> expected;
        while (left.total() > 0) {
            // The bound is the number of ranks left, so it shrinks by one with each rank taken.
            const quint32 bound = quint32(left.total());
            quint64 product = quint64(generator.generate()) * bound;
            // quint32(-bound) % bound equals 2^32 mod bound, the number of draws that would make
            // some places likelier. For a bound of 3 it is 1, so only a low half of 0 is drawn
            // again; for a power of two it is 0 and nothing is rejected. A rejected draw still
            // uses up a generator number, which shifts all later ones, so this step is part of the
            // fixed sequence.
            while (quint32(product) < quint32(-bound) % bound)
                product = quint64(generator.generate()) * bound;
            const int rank = left.kth(int(product >> 32));
            left.add(rank, -1);
            expected.push_back(rank);
        }
        Parallel::setThreadLimit(1);
        const std::vector<int> oneThread = TransformPseudonym::shuffledOrder(count, seed);
        // The limit is lifted before the first QCOMPARE because a failed QCOMPARE returns from the
        // slot at once and would leave later tests on one thread.
        Parallel::setThreadLimit(0);
        QCOMPARE(oneThread, expected);
        QCOMPARE(TransformPseudonym::shuffledOrder(count, seed), expected);
    }

    // Values take their places in code-unit order before the shuffle hands out the numbers:
    // values that differ only past the sort's packed start (24 bytes), units of one, two and
    // three bytes in it, surrogates (which sort below the units after them), lone ones too,
    // repeats and empty cells; and enough rows that the sort and the numbering split them.
    void valuesAreOrderedByCodeUnits_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::newRow("short, case, accents")
            << QStringList{"abd", "b", "\u00e9", "abcdf", "ab", "", "aB", "a", "abcde", "A"};
        // Exactly 24 ASCII characters, so at one byte each they fill the packed start and whatever
        // is appended lies beyond it. The left(23) variants end one byte short of it or differ in
        // its last byte.
        const QString start = QStringLiteral("valentina.campbell862@ma");
        QTest::newRow("past the packed start")
            << QStringList{start + "il.test", start + "il.tesu", start, start + "il", start + "il.test",
                           start.left(23), start.left(23) + "b", start + "\u00e9", start + "\U0001F600"};
        // Outside the 16-bit range, so it is stored as the units D83D DE00. By code units it sorts
        // below U+FF01, although its code point is higher.
        const QString emoji = QStringLiteral("\U0001F600");
        // U+007F, U+0080, U+07FF and U+0800 are the edges between one, two and three bytes. Twelve
        // two-byte letters or eight three-byte ones fill the 24 bytes exactly, so the pairs ending
        // in x and y, or in a and b, differ only after them.
        QTest::newRow("wide units in the packed start")
            << QStringList{"s\u00f8ren.patel", "s\u00f6ren", "s\u20acx", "s\uff01", "s" + emoji, "s" + emoji + "a",
                           "s\u07ff", "s\u0800", "s\u007f", "s\u0080", "ab\u00e9", "abc\u00e9", "abcd\u00e9",
                           "abcdefg\u0080", "abcdefgh\u007f", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                           "\u00e9\u00e9\u00e9\u00e9\u00e9x",
                           "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9y",
                           "\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587a", "\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587b",
                           "s\u00f8ren.patel"};
        // In code-unit order these go D800, D800 with "a", DC00, DFFF and then E000, whether or
        // not a surrogate has its partner.
        QTest::newRow("lone surrogates")
            << QStringList{QString(QChar(0xD800)), QString(QChar(0xDC00)), QString(QChar(0xD800)) + "a",
                           QString(QChar(0xDFFF)), "\uE000", "a" + QString(QChar(0xDBFF)), "a" + emoji, ""};
        QStringList many;
        for (int r = 0; r < 3000; ++r) {
            // 7919 and 2200 share no factor, so the first 2200 rows take each k once and the last
            // 800 repeat some. A fifth of the k give an empty cell, which leaves 1760 different
            // addresses and the empty value.
            const int k = (r * 7919) % 2200;
            many << (k % 5 == 0 ? QString() : QStringLiteral("%1.person%2@mail.example").arg(k % 7 ? "anna" : "\u00e5sa").arg(k));
        }
        QTest::newRow("split over the cores") << many;
    }

    void valuesAreOrderedByCodeUnits()
    {
        QFETCH(QStringList, values);
        QStringList sorted = values;
        // QString's operator< compares code units without regard to the locale, which is the order
        // wanted here. Sorting also has to come before std::unique, which drops only neighbouring
        // repeats.
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (int seed : {1, 77}) {
            // The shuffle runs over the distinct values, while the width below comes from the row
            // count with repeats included: the 3000-row case has 1761 numbers padded to four
            // digits, starting at ID-0001.
            const std::vector<int> order = TransformPseudonym::shuffledOrder(sorted.size(), seed);
            QHash<QString, QString> expected;
            const int width = TransformPseudonym::numberWidth(values.size());
            for (int k = 0; k < int(order.size()); ++k)
                expected.insert(sorted.at(order[size_t(k)]), QStringLiteral("ID-%1").arg(k + 1, width, 10, QLatin1Char('0')));
            const QStringList ids = pseudonymsOf(values, seed);
            for (int i = 0; i < values.size(); ++i)
                QCOMPARE(ids.at(i), expected.value(values.at(i)));
        }
    }

    void widths_data()
    {
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<int>("width");
        // These cases fit the smallest width w for which 10^w reaches the row count: 10 rows need
        // 1 digit, 11 need 2 and 1001 need 4. With one row or none the width is 0, so nothing is
        // padded.
        QTest::newRow("none") << qint64(0) << 0;
        QTest::newRow("one") << qint64(1) << 0;
        QTest::newRow("ten") << qint64(10) << 1;
        QTest::newRow("eleven") << qint64(11) << 2;
        QTest::newRow("hundred") << qint64(100) << 2;
        QTest::newRow("thousand and one") << qint64(1001) << 4;
    }

    void widths()
    {
        QFETCH(qint64, rows);
        QFETCH(int, width);
        QCOMPARE(TransformPseudonym::numberWidth(rows), width);
    }

    void numbersAndPadding()
    {
        QStringList hundred;
        for (int i = 0; i < 100; ++i)
            hundred.append(QStringLiteral("v%1").arg(i));
        QStringList ids = pseudonymsOf(hundred, 5);
        std::sort(ids.begin(), ids.end());
        QStringList expected;
        // A hundred rows give a width of 2, so 1 to 99 are padded to two digits. The hundredth
        // number needs three and is written in full, not cut.
        for (int i = 1; i <= 99; ++i)
            expected.append(QStringLiteral("ID-%1").arg(i, 2, 10, QLatin1Char('0')));
        expected.append("ID-100");
        std::sort(expected.begin(), expected.end());
        QCOMPARE(ids, expected);

        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten.append(QString::number(i));
        // Counting from 0, ten rows use 0 to 9, and with a width of 1 no zero is added.
        ids = pseudonymsOf(ten, 9, 0, QString());
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    }

    // Every rank's text: the prefix, zeros to the width of the row count's digits, and the
    // number counted from the start, which may pass that width.
    void numberTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("expected");

        // The expected lists are in text order, as the test sorts the pseudonyms before comparing;
        // this is why "P1000" stands before "P998" further down.
        QTest::newRow("padded") << 12 << 1 << QStringLiteral("ID-")
                                << QStringList{"ID-01", "ID-02", "ID-03", "ID-04", "ID-05", "ID-06",
                                               "ID-07", "ID-08", "ID-09", "ID-10", "ID-11", "ID-12"};
        QTest::newRow("from zero") << 3 << 0 << QStringLiteral("x") << QStringList{"x0", "x1", "x2"};
        // The width follows the number of rows, not the size of the start: three rows ask for one
        // digit, and 998 to 1000 are simply longer than that.
        QTest::newRow("past the width") << 3 << 998 << QStringLiteral("P")
                                        << QStringList{"P1000", "P998", "P999"};
        QTest::newRow("largest start") << 2 << 999999999 << QString()
                                       << QStringList{"1000000000", "999999999"};
        QTest::newRow("long prefix") << 11 << 7 << QStringLiteral("customer-")
                                     << QStringList{"customer-07", "customer-08", "customer-09", "customer-10",
                                                    "customer-11", "customer-12", "customer-13", "customer-14",
                                                    "customer-15", "customer-16", "customer-17"};
    }

    void numberTexts()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QString, prefix);
        QFETCH(QStringList, expected);

        QStringList values;
        for (int i = 0; i < count; ++i)
            values.append(QStringLiteral("v%1").arg(i));
        QStringList ids = pseudonymsOf(values, 11, start, prefix);
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, expected);
    }

    // Case and a trailing space make values different, and no trimming or folding merges them.
    // Empty cells count as a value of their own and share one pseudonym, so the six rows have
    // four.
    void valuesCompareExactly()
    {
        const QStringList ids = pseudonymsOf({"Abc", "abc", "abc ", "", "", "abc"}, 3);
        QCOMPARE(ids.at(3), ids.at(4));
        QCOMPARE(ids.at(1), ids.at(5));
        QStringList distinct = ids;
        distinct.removeDuplicates();
        QCOMPARE(distinct.size(), 4);
    }

    void emptyPrefixHeaderlessAndUnset()
    {
        TableNode bare(makeTable({"a,b,x", "c,d,y"}, false));
        auto kind = makeKind<TransformPseudonym>(bare);
        setValue(*kind, "Column", bare.dataset().columnId(2).toVariant());
        // An empty prefix is reported as an option not set, yet the run goes on and yields bare
        // numbers.
        setValue(*kind, "Prefix", QString());
        Dataset out = runKind(*kind, bare);
        QCOMPARE(out.header(), (QStringList{"1", "2", "3", "3-Pseudonym"}));
        // No seed is set here, so which row gets 1 is left open and the texts are sorted first.
        QStringList ids = columnTexts(out, 3);
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QStringList{"1", "2"}));
        QCOMPARE(kind->warnings(), (QStringList{"1 option not set ('Prefix')"}));

        // Without a source column the new column is still added, under the plain name and with
        // empty cells, and there is no info message. The empty table below does have a column set,
        // and there the message appears with zero counts.
        setValue(*kind, "Column", QVariant());
        out = runKind(*kind, bare);
        QCOMPARE(out.header().last(), QStringLiteral("Pseudonym"));
        QCOMPARE(columnTexts(out, 3), (QStringList{"", ""}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 rows pseudonymized"));
        QVERIFY(kind->infoMessages().isEmpty());

        TableNode empty(valuesTable({}));
        auto other = makeKind<TransformPseudonym>(empty);
        setValue(*other, "Column", empty.dataset().columnId(0).toVariant());
        out = runKind(*other, empty);
        QCOMPARE(out.header(), (QStringList{"V", "V-Pseudonym"}));
        QCOMPARE(other->resultMessage(), QStringLiteral("0 rows pseudonymized"));
        QCOMPARE(other->infoMessages(), (QStringList{"0 rows pseudonymized with 0 pseudonyms "}));
    }

    void seedDefaults()
    {
        TableNode node(valuesTable({"a"}));
        auto kind = makeKind<TransformPseudonym>(node);
        const Parameter *seed = kind->parameter("Seed");
        // Only the range of the default is checked, not a value, so a test that expects particular
        // pseudonyms for particular rows has to set Seed itself.
        QVERIFY(seed->intValue() >= 0 && seed->intValue() <= 999999);
        QCOMPARE(seed->toolTip(),
                 QStringLiteral("The seed for the pseudo-random number generator.\nSet between 0 "
                                "and 999999.\nUsed for randomizing the order pseudonyms are assigned."));
        QCOMPARE(kind->parameter("Column")->columnNumber(), 1);
        QCOMPARE(kind->parameter("Prefix")->stringValue(), QStringLiteral("ID-"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstColumnPseudonym)
#include "tst_columnpseudonym.moc"
