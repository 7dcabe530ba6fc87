/*
 * Checks the summary of one column: counts of kinds of value, extremes and lengths, the most
 * frequent values, duplicates, dates and statistics, with the rows behind the figures. Tests build
 * a Dataset of one column from a list of texts, and the summarise helper fills in the options and
 * calls columnSummary over the given rows. Parts such as the date check and the statistics are
 * asked for through options. Expected numbers and texts rely on the default locale set before the
 * first test.
 */
#include "data/Dataset.h"
#include "data/StaticTexts.h"

#include "ThreadLimit.h"

#include "TableRows.h"
#include "testmain.h"

using Pairs = QList<QPair<QString, QString>>;

namespace {

// Row numbers follow the list, so the rows expected in the tests are positions in the values
// passed.
Dataset column(const QStringList &values)
{
    Dataset d;
    d.setColumnCount(1);
    for (const QString &value : values)
        d.appendRow({value});
    return d;
}

// The defaults leave the optional parts off. A perMetric of -1 puts no cap on the rows kept for a
// figure, while 0 keeps none.
ColumnSummary summarise(const Dataset &d, int top = 0, bool mostFirst = true, bool text = false,
                        bool dates = false, bool statistics = false, int perMetric = -1,
                        QList<RowIndex> rows = {})
{
    // An empty list stands for every row, so this helper cannot ask for a summary of no rows;
    // emptyRowsGiveInitialValues calls columnSummary itself for that.
    if (rows.isEmpty())
        rows = everyRowIndex(d);
    ColumnSummaryOptions options;
    options.topCount = top;
    options.mostFrequentFirst = mostFirst;
    options.makeMostFrequentText = text;
    options.checkDates = dates;
    options.dateFormats = QStringList{"d/M/yyyy", "yyyy-MM-dd"};
    options.computeStatistics = statistics;
    options.maxRowsPerMetric = perMetric;
    ColumnSummary summary;
    d.columnSummary(summary, 0, rows, options);
    return summary;
}

} // namespace

class TstColumnSummary : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the locale so that group separators, as in "1,200", do not depend on the machine's
    // settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void kinds()
    {
        // The eight non-empty cells split into five numbers, one boolean and two texts. "$5" is
        // read as the number 5, and the single space is a text, not an empty cell.
        const Dataset d = column({"1", "1.5", "-2", "0", "x", "true", "", " ", "$5"});
        const ColumnSummary s = summarise(d);
        QCOMPARE(s.emptyCount, 1);
        QCOMPARE(s.nonEmptyCount, 8);
        QCOMPARE(s.numericCount, 5);
        QCOMPARE(s.integerCount, 4);
        QCOMPARE(s.realCount, 1);
        QCOMPARE(s.positiveCount, 3);
        QCOMPARE(s.negativeCount, 1);
        QCOMPARE(s.zeroCount, 1);
        QCOMPARE(s.booleanCount, 1);
        QCOMPARE(s.textCount, 2);
        QCOMPARE(s.minNumber, -2.0);
        QCOMPARE(s.maxNumber, 5.0);
        // The plain difference, 5 - (-2) = 7; unlike dateRange it does not count both ends.
        QCOMPARE(s.numberRange, 7.0);
        QCOMPARE(s.minLengthIncludingEmpty, 0);
        QCOMPARE(s.minLengthExcludingEmpty, 1);
        QCOMPARE(s.maxLength, 4);
        QVERIFY(!s.sampled);
        // Rows behind the figures.
        QCOMPARE(s.metricRows.value(SummaryEmpty), QList<RowIndex>{6});
        QCOMPARE(s.metricRows.value(SummaryText), (QList<RowIndex>{4, 7}));
        QCOMPARE(s.metricRows.value(SummaryMaxLength), (QList<RowIndex>{5}));
        QCOMPARE(s.metricRows.value(SummaryMinNumber), QList<RowIndex>{2});
        // The four cells of one character: "1", "0", "x" and the space.
        QCOMPARE(s.metricRows.value(SummaryMinLengthExcludingEmpty), (QList<RowIndex>{0, 3, 4, 7}));
        // The lengths add up to 1 + 3 + 2 + 1 + 1 + 4 + 0 + 1 + 2 = 15, divided by eight cells
        // without the empty one and by nine with it.
        QCOMPARE(s.averageLengthExcludingEmpty, 15.0 / 8);
        QCOMPARE(s.averageLengthIncludingEmpty, 15.0 / 9);
    }

    void metricRowsCapped()
    {
        const Dataset d = column({"a", "b", "c", "d"});
        QCOMPARE(summarise(d, 0, true, false, false, false, 2).metricRows.value(SummaryText),
                 (QList<RowIndex>{0, 1}));
        // A cap of 0 must be told apart from -1: no rows are kept at all.
        QVERIFY(summarise(d, 0, true, false, false, false, 0).metricRows.value(SummaryText).isEmpty());
    }

    void topValues_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("mostFirst");
        QTest::addColumn<Pairs>("expected");
        // Three values are asked for and four exist. When a single value would be left over it is
        // listed itself, in place of a line that sums up the others.
        QTest::newRow("one more lists all") << QStringList{"a", "a", "b", "c", "d"} << 3 << true
                                            << Pairs{{"a", "2"}, {"b", "1"}, {"c", "1"}, {"d", "1"}};
        // Two values, c and d, are left after the first three. The closing line names how many
        // values were left out, and its second part is the sum of their rows, 1 + 1 = 2.
        QTest::newRow("others line") << QStringList{"a", "a", "b", "c", "d", "e", "e", "e"} << 3 << true
                                     << Pairs{{"e", "3"}, {"a", "2"}, {"b", "1"}, {"(2 other values)", "2"}};
        QTest::newRow("group cut at the limit")
            << QStringList{"a", "b", "c", "d", "e", "f"} << 4 << true
            << Pairs{{"a", "1"}, {"b", "1"}, {"c", "1"}, {"d", "1"}, {"(2 other values)", "2"}};
        QTest::newRow("ties by text") << QStringList{"b", "a"} << 1 << true << Pairs{{"a", "1"}, {"b", "1"}};
        // With the least frequent first, the empty value leads with 1 and is shown as "(empty)"; x
        // and y remain with 2 + 3 = 5 rows.
        QTest::newRow("least first with empty") << QStringList{"x", "x", "", "y", "y", "y"} << 1 << false
                                                << Pairs{{"(empty)", "1"}, {"(2 other values)", "5"}};
        QTest::newRow("none asked") << QStringList{"x"} << 0 << true << Pairs{};
    }

    void topValues()
    {
        QFETCH(QStringList, values);
        QFETCH(int, top);
        QFETCH(bool, mostFirst);
        QFETCH(Pairs, expected);
        QCOMPARE(summarise(column(values), top, mostFirst).topValues, expected);
    }

    void groupSeparatorsInCounts()
    {
        QStringList values;
        for (int i = 0; i < 1200; ++i)
            values.append("v");
        QCOMPARE(summarise(column(values), 1).topValues, (Pairs{{"v", "1,200"}}));
    }

    // The empty value is left out of the most frequent text only; distinct, unique and
    // duplicated count every value.
    void mostFrequentAndUniques_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("unique");
        QTest::addColumn<int>("duplicated");
        // The distinct values are 1, 2, x and the empty one. All but 2 occur once, so three are
        // unique and one is duplicated.
        QTest::newRow("mixed") << QStringList{"1", "2", "x", "", "2"} << "2 X 2" << 4 << 3 << 1;
        QTest::newRow("empty counted") << QStringList{"x", "x", ""} << "x X 2" << 2 << 1 << 1;
        // A text that occurs only once is not reported as most frequent, so without a repeat the
        // result is "N/A".
        QTest::newRow("all different") << QStringList{"a", "b"} << "N/A" << 2 << 2 << 0;
        QTest::newRow("only empties") << QStringList{"", ""} << "N/A" << 1 << 0 << 1;
        // Four values tie at two rows each; three are named and the rest are only counted. Only e
        // is unique.
        QTest::newRow("more than three") << QStringList{"a", "a", "b", "b", "c", "c", "d", "d", "e"}
                                         << "a,b,c + 1 more X 2" << 5 << 1 << 4;
        // Values of 26 letters are cut to the first 15 and an ellipsis.
        QTest::newRow("long value elided")
            << QStringList{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz"}
            << "abcdefghijklmno\u2026 X 2" << 1 << 0 << 1;
    }

    void mostFrequentAndUniques()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, text);
        QFETCH(int, distinct);
        QFETCH(int, unique);
        QFETCH(int, duplicated);
        const ColumnSummary s = summarise(column(values), 0, true, true);
        QCOMPARE(s.mostFrequentText, text);
        QCOMPARE(s.distinctCount, distinct);
        QCOMPARE(s.uniqueCount, unique);
        QCOMPARE(s.duplicatedCount, duplicated);
    }

    // Each way of numbering a column's values (texts of few values, mostly distinct texts on the
    // cores, the reader's shared numbers, whole numbers past them), over rows given out of order
    // and with gaps: the values listed, the most frequent and the duplicates are the texts of the
    // rows given, as a table of just those rows in that order gives them.
    void valuesOfTheGivenRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("few values") << 0;
        QTest::newRow("mostly distinct texts") << 1;
        QTest::newRow("shared numbers") << 2;
        QTest::newRow("whole numbers past the shared ones") << 3;
    }

    void valuesOfTheGivenRows()
    {
        QFETCH(int, kind);
        const ThreadLimit ranges(0, 2048);
        const int count = 30000;
        // Texts of few values share their storage, as the reader keeps them.
        QStringList words;
        for (int w = 0; w < 40; ++w)
            words.append(QStringLiteral("v%1").arg(w));
        QStringList values;
        for (int r = 0; r < count; ++r) {
            // Row r's value repeats at about one row in five, ties among the most frequent.
            const int v = r % 5 == 0 ? r % 7 : r;
            // Row numbers divisible by five take one of the values 0 to 6, about 857 rows each,
            // and other rows keep their own number: row 10 gets 3, row 11 gets 11. The first kind
            // folds these once more into 40 words.
            switch (kind) {
            case 0:
                values.append(words.at(v % 40));
                break;
            case 1:
                values.append(QStringLiteral("t%1").arg(v));
                break;
            case 2:
                values.append(StaticTexts::number(v));
                break;
            default:
                values.append(QString::number(2000000 + v));
                break;
            }
        }
        QList<RowIndex> given;
        QStringList givenValues;
        // Walks downwards and leaves out each row whose remainder by 3 is 1, so 29999 is given,
        // 29998 is not, and 20000 rows remain.
        for (int r = count - 1; r >= 0; --r) {
            if (r % 3 != 1) {
                given.append(RowIndex(r));
                givenValues.append(values.at(r));
            }
        }
        const Dataset table = column(values);
        // This table holds just the given rows in the given order. Summed up as a whole it
        // provides the expected result, with no selection of rows involved.
        const Dataset alone = column(givenValues);
        for (const bool mostFirst : {true, false}) {
            // No metric rows are kept, because row numbers differ between the two tables: row
            // 29999 of the one is row 0 of the other.
            const ColumnSummary s = summarise(table, 4, mostFirst, true, false, false, 0, given);
            const ColumnSummary expected = summarise(alone, 4, mostFirst, true, false, false, 0);
            QCOMPARE(s.topValues, expected.topValues);
            QCOMPARE(s.topRawValues, expected.topRawValues);
            QCOMPARE(s.mostFrequentText, expected.mostFrequentText);
            QCOMPARE(s.distinctCount, expected.distinctCount);
            QCOMPARE(s.uniqueCount, expected.uniqueCount);
            // Only the duplicated values are compared; the lists of rows behind them differ for
            // the same reason.
            QCOMPARE(s.duplicates.keys(), expected.duplicates.keys());
            QCOMPARE(s.minNumber, expected.minNumber);
            QCOMPARE(s.maxLength, expected.maxLength);
        }
    }

    void duplicatesAndUniqueRows()
    {
        const ColumnSummary s = summarise(column({"b", "a", "b", "c", "b"}));
        QCOMPARE(s.duplicates.value("b"), (QList<RowIndex>{0, 2, 4}));
        // Values that occur once have no entry in duplicates; their rows are found under
        // SummaryUnique.
        QCOMPARE(s.duplicates.size(), 1);
        QCOMPARE(s.metricRows.value(SummaryUnique), (QList<RowIndex>{1, 3}));
        // Rows given out of order are still reported ascending.
        const Dataset d = column({"b", "a", "b"});
        const ColumnSummary reversed = summarise(d, 0, true, false, false, false, -1, {2, 1, 0});
        QCOMPARE(reversed.duplicates.value("b"), (QList<RowIndex>{0, 2}));
    }

    void dates()
    {
        // With the day first these are the 1st, 2nd and 5th of March; the x matches no format and
        // stays a text.
        const Dataset d = column({"1/3/2024", "2/3/2024", "5/3/2024", "x"});
        const ColumnSummary s = summarise(d, 0, true, false, true);
        QCOMPARE(s.dateFormat, QString("d/M/yyyy"));
        QCOMPARE(s.dateCount, 3);
        QCOMPARE(s.textCount, 1);
        QCOMPARE(s.firstDate, QDate(2024, 3, 1));
        QCOMPARE(s.lastDate, QDate(2024, 3, 5));
        // Both ends count, so the 1st to the 5th is five days, of which three are present and two
        // missing.
        QCOMPARE(s.dateRange, 5);
        QCOMPARE(s.distinctDates, 3);
        QCOMPARE(s.missingDates, 2);
        QCOMPARE(s.missingDateExamples, (QStringList{"3/3/2024", "4/3/2024"}));
        QCOMPARE(s.metricRows.value(SummaryLastDate), QList<RowIndex>{2});

        // Only rows 0 and 2 are given, which marks the summary as sampled. Missing dates are then
        // not reported, since a gap may be filled by a row left out, as row 1 holds the 2nd of
        // March.
        const ColumnSummary sampled = summarise(d, 0, true, false, true, false, -1, {0, 2});
        QVERIFY(sampled.sampled);
        QCOMPARE(sampled.dateRange, 5);
        QCOMPARE(sampled.missingDates, 0);
        QVERIFY(sampled.missingDateExamples.isEmpty());

        // Without the date check the same cells all count as texts.
        const ColumnSummary off = summarise(d);
        QCOMPARE(off.dateCount, 0);
        QCOMPARE(off.textCount, 4);
        QVERIFY(off.dateFormat.isEmpty());
    }

    void statistics()
    {
        // The x is left out, leaving 1, 2, 2, 3 and 7. The squared distances from the mean 3 are 4
        // + 1 + 1 + 0 + 16 = 22, and dividing by n - 1 = 4 gives the variance 5.5.
        const ColumnSummary s =
            summarise(column({"1", "2", "2", "3", "x", "7"}), 0, true, false, false, true);
        QCOMPARE(s.sum, 15.0);
        QVERIFY(s.meanValid);
        QCOMPARE(s.mean, 3.0);
        QCOMPARE(s.median, 2.0);
        QCOMPARE(s.modes, QList<double>{2});
        QVERIFY(s.stdDevValid);
        QCOMPARE(s.variance, 5.5);
        QVERIFY(s.quartilesValid);
        // The quartiles are the medians of the halves without the middle value: 1 and 2 give 1.5,
        // 3 and 7 give 5.
        QCOMPARE(s.firstQuartile, 1.5);
        QCOMPARE(s.thirdQuartile, 5.0);
        QCOMPARE(s.interquartileRange, 3.5);
        QVERIFY(s.skewValid);
        // Skew is three times the distance between mean and median, divided by the standard
        // deviation.
        QCOMPARE(s.skew, 3 * (3.0 - 2.0) / std::sqrt(5.5));

        // One number has a mean and a median, but n - 1 is 0, so there is no deviation and no
        // skew, which divides by it.
        const ColumnSummary single = summarise(column({"4"}), 0, true, false, false, true);
        QVERIFY(single.meanValid);
        QVERIFY(single.medianValid);
        QVERIFY(!single.stdDevValid);
        QVERIFY(!single.skewValid);
    }

    void emptyRowsGiveInitialValues()
    {
        const Dataset d = column({"a"});
        ColumnSummaryOptions options;
        options.topCount = 3;
        options.makeMostFrequentText = true;
        options.checkDates = true;
        options.computeStatistics = true;
        options.maxRowsPerMetric = -1;
        ColumnSummary s;
        // Options are all on while no row is given, so each optional part has to cope with nothing
        // to work on, the averages without dividing by zero.
        d.columnSummary(s, 0, {}, options);
        QVERIFY(s.sampled);
        QCOMPARE(s.mostFrequentText, QString("N/A"));
        QCOMPARE(s.averageLengthIncludingEmpty, 0.0);
        // The smallest length keeps its starting value when no cell was seen, so it is a length
        // only if rows were counted.
        QCOMPARE(s.minLengthIncludingEmpty, std::numeric_limits<int>::max());
        QVERIFY(s.topValues.isEmpty());
        QCOMPARE(s.numberRange, 0.0);
    }

    void wholeNumbersBeyondThirtyTwoBits()
    {
        const ColumnSummary s = summarise(column({"3000000000.5", "-5000000000"}));
        QCOMPARE(s.integerCount, 2);
        QCOMPARE(s.realCount, 0);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstColumnSummary)
#include "tst_columnsummary.moc"
