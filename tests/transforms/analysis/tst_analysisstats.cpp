/*
 * Drives TransformStats through its statistics, output layouts, warnings and threading, and checks
 * the registry entries of five analysis transforms. Most tests follow one path: build a small
 * table, wrap it in a TableNode, configure a transform with makeStats, run it, then compare cells,
 * result message and warnings as exact text. Those texts depend on the default locale, which
 * initTestCase fixes before the first test runs. The tests share no table or transform, so each
 * one can be read and changed alone.
 */
#include "transforms/analysis/TransformStats.h"

#include "data/Conversion.h"
#include "TableRows.h"
#include "testmain.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

// Qt Test runs the private slots as tests and calls a slot once for each row that its namesake
// ending in _data adds. A column name and type given to addColumn must match the QFETCH that reads
// it.
class TstAnalysisStats : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // A table whose first column labels the rows and whose second column "A" holds the values.
    static Dataset valuesTable(const QStringList &values)
    {
        // Only the header comes from comma-separated text. Values go in through appendRow as whole
        // cells, and an empty list gives a table with a header and no data rows.
        Dataset data = makeTable({"label,A"});
        for (const QString &value : values)
            data.appendRow({QStringLiteral("x"), value});
        return data;
    }

    // Builds a configured transform that the caller owns. Columns are given by header name and
    // turned into the parameter's id list through the node, so the node must already hold the
    // table. Each test declares the node before the transform, which keeps it alive longer.
    static std::unique_ptr<TransformStats> makeStats(TableNode &node, const QString &calculation,
                                                     const QStringList &columns, const QString &on)
    {
        auto kind = makeKind<TransformStats>(node);
        setValue(*kind, "Calculation", calculation);
        setValue(*kind, "Columns", columnIdList(node, columns));
        setValue(*kind, "On", on);
        return kind;
    }

private slots:
    void initTestCase()
    {
        // Expected texts such as "2.5" need a point as the decimal separator, whatever locale the
        // machine uses.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The temporary folder is a member, so it lasts for all the tests and is removed along
        // with the test object.
        useScratchSettings(m_folder);
    }

    void statisticOfOneColumn_data()
    {
        // The percentile column matters only to the two Percentile calculations; the other rows
        // carry 90 as filler.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("calculation");
        QTest::addColumn<int>("percentile");
        QTest::addColumn<QString>("expected");

        const QStringList oneToTen = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        const QStringList spread = {"2", "4", "4", "4", "5", "5", "7", "9"};
        QTest::newRow("sum") << QStringList{"1", "2", "3", "4"} << "Sum" << 90 << "10";
        // In binary floating point 0.1 + 0.2 is slightly more than 0.3, so this row pins the
        // rounding of the result text.
        QTest::newRow("sum of reals") << QStringList{"0.1", "0.2"} << "Sum" << 90 << "0.3";
        // The minimum is negative zero, yet the cell must show no sign.
        QTest::newRow("minimum negative zero") << QStringList{"-0", "3"} << "Minimum" << 90 << "0";
        QTest::newRow("maximum whole") << QStringList{"3.0", "-2"} << "Maximum" << 90 << "3";
        QTest::newRow("average") << spread << "Average" << 90 << "5";
        QTest::newRow("median even") << spread << "Median" << 90 << "4.5";
        // Tied modes share one cell, joined by commas in ascending order. When no value repeats,
        // all of them are modes, so 3, 1, 2 gives "1,2,3".
        QTest::newRow("two modes") << QStringList{"1", "2", "2", "3", "3"} << "Mode" << 90 << "2,3";
        QTest::newRow("all modes") << QStringList{"3", "1", "2"} << "Mode" << 90 << "1,2,3";
        // Deviation and variance divide by n - 1. The mean of spread is 5 and the squared
        // distances add up to 32, so the variance is 32 / 7 = 4.571428571 and its root is
        // 2.138089935. A single value would divide by zero, hence N/A below.
        QTest::newRow("standard deviation") << spread << "Standard deviation" << 90 << "2.138089935";
        QTest::newRow("variance") << spread << "Variance" << 90 << "4.571428571";
        QTest::newRow("deviation of one") << QStringList{"4"} << "Standard deviation" << 90 << "N/A";
        QTest::newRow("variance of one") << QStringList{"4"} << "Variance" << 90 << "N/A";
        QTest::newRow("skew of one") << QStringList{"4"} << "Skew" << 90 << "N/A";
        QTest::newRow("skew of constant") << QStringList{"4", "4"} << "Skew" << 90 << "N/A";
        // The expected figure is 3 * (mean - median) / deviation. For 1, 2, 9 the mean is 4, the
        // median 2 and the sample deviation the root of 19, so 6 / 4.3589 = 1.37649. Equal values
        // have a deviation of zero, hence N/A in the row above.
        QTest::newRow("skew") << QStringList{"1", "2", "9"} << "Skew" << 90 << "1.3764944032";
        // Quartiles are medians of the lower and upper halves, and an odd count leaves the middle
        // value out of both: 1 to 5 gives {1, 2} and {4, 5}, so 1.5 and 4.5. The unsorted input
        // shows that order does not matter.
        QTest::newRow("q1 odd") << QStringList{"5", "4", "3", "2", "1"} << "Q1" << 90 << "1.5";
        QTest::newRow("q3 odd") << QStringList{"1", "2", "3", "4", "5"} << "Q3" << 90 << "4.5";
        QTest::newRow("q1 even") << QStringList{"1", "2", "3", "4"} << "Q1" << 90 << "1.5";
        QTest::newRow("q3 even") << QStringList{"1", "2", "3", "4"} << "Q3" << 90 << "3.5";
        QTest::newRow("quartile of one") << QStringList{"7"} << "Q3" << 90 << "7";
        // The halves of spread are 2, 4, 4, 4 and 5, 5, 7, 9, with medians 4 and 6, so the range
        // is 2.
        QTest::newRow("iqr") << spread << "IQR" << 90 << "2";
        // Inclusive places the percentile at 0.9 * (10 - 1) = 8.1 steps past the first value,
        // giving 9.1. Exclusive uses rank 0.9 * (10 + 1) = 9.9, counted from 1, giving 9.9.
        QTest::newRow("inclusive 90") << oneToTen << "Percentile (inclusive)" << 90 << "9.1";
        QTest::newRow("exclusive 90") << oneToTen << "Percentile (exclusive)" << 90 << "9.9";
        QTest::newRow("inclusive of one") << QStringList{"6"} << "Percentile (inclusive)" << 90 << "6";
        QTest::newRow("exclusive of one") << QStringList{"6"} << "Percentile (exclusive)" << 90 << "N/A";
        // Rank 0.95 * 10 = 9.5 lies beyond the ninth value, so there is nothing to interpolate
        // towards. At 50 the rank is exactly 5.
        QTest::newRow("exclusive 95 of nine") << QStringList(oneToTen.mid(0, 9)) << "Percentile (exclusive)" << 95
                                              << "N/A";
        QTest::newRow("exclusive 50 of nine") << QStringList(oneToTen.mid(0, 9)) << "Percentile (exclusive)" << 50
                                              << "5";
        QTest::newRow("currency symbols dropped") << QStringList{"$5", "€2.5"} << "Sum" << 90 << "7.5";
        // An unknown name falls back to Sum, which also shows in the row label and result message
        // checked by statisticOfOneColumn.
        QTest::newRow("unknown statistic is sum") << QStringList{"1", "2"} << "Product" << 90 << "3";
        QTest::newRow("whole sum below a million") << QStringList{"999998", "1"} << "Sum" << 90 << "999999";
        QTest::newRow("whole sum of a million") << QStringList{"999999", "1"} << "Sum" << 90 << "1000000";
        QTest::newRow("whole sum of reals") << QStringList{"0.25", "0.75"} << "Sum" << 90 << "1";
        QTest::newRow("sum of numbers written apart") << QStringList{"007", "3"} << "Sum" << 90 << "10";
    }

    // Whole results are written as the locale writes numbers, whether or not they are shared texts.
    void wholeResultsInTheLocalesDigits_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::newRow("English") << "en_US";
        QTest::newRow("German") << "de_DE";
        QTest::newRow("Arabic digits") << "ar_EG";
        QTest::newRow("Bengali digits") << "bn_BD";
    }

    void wholeResultsInTheLocalesDigits()
    {
        QFETCH(QString, localeName);
        const QLocale locale(localeName);
        // The statistic at index 0 of a single value must read exactly like that value formatted
        // directly. The list covers both zeros, both sides of a million, a fraction and a negative
        // number.
        for (const double value : {0.0, -0.0, 7.0, 1234.0, 123456.0, 999999.0, 1000000.0, 2.5, -3.0, 1e15}) {
            QCOMPARE(TransformStats::statisticText(0, {value}, 90, locale),
                     formatDoubleWithLocale(locale, value, false, -1, true));
        }
    }

    void statisticOfOneColumn()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, calculation);
        QFETCH(int, percentile);
        QFETCH(QString, expected);

        TableNode node(valuesTable(values));
        auto kind = makeStats(node, calculation, {"A"}, "Columns");
        setValue(*kind, "Percentile", percentile);
        const Dataset out = runKind(*kind, node);
        // The statistic arrives as one extra row after the data.
        QCOMPARE(out.rowCount(), values.size() + 1);
        const QString cell = cellCopy(out, out.lastRowIndex(), ColumnIndex(1));
        // Only expected texts longer than eight characters are compared with a tolerance.
        // "1000000" has seven and stays an exact match, so a longer whole number added to the
        // table would lose its check on formatting.
        if (expected.size() > 8 && expected != "N/A") {
            // Long fractions: compare as numbers, the text holds every significant digit.
            QVERIFY2(qAbs(cell.toDouble() - expected.toDouble()) < 1e-8, qPrintable(cell));
        } else {
            QCOMPARE(cell, expected);
        }
        const QString name = TransformStats::statisticNames().contains(calculation) ? calculation : "Sum";
        QCOMPARE(cellCopy(out, out.lastRowIndex(), ColumnIndex(0)), name);
        QCOMPARE(kind->resultMessage(), QStringLiteral("%1 row added").arg(name));
        // Checked both ways: the warning must appear with N/A and must be absent otherwise.
        QCOMPARE(kind->warnings().contains("Invalid results for 1 column"), expected == "N/A");
    }

    void layoutPerOnChoice()
    {
        // Columns A and B chosen, C left out; one non-numeric cell in B.
        const Dataset in = makeTable({"A,B,C", "1,2,9", "3,x,9", "5,6,9"});

        {
            TableNode node(in);
            auto kind = makeStats(node, "Sum", {"A", "B"}, "Rows");
            const Dataset out = runKind(*kind, node);
            QCOMPARE(out.header(), QStringList({"A", "B", "C", "Sum"}));
            // The non-numeric cell is skipped, so the second row sums to 3. Column C holds 9
            // throughout, so reading it by mistake would change every sum.
            QCOMPARE(columnTexts(out, 3), QStringList({"3", "3", "11"}));
            QCOMPARE(kind->resultMessage(), QStringLiteral("Sum col added"));
            QCOMPARE(kind->warnings(), QStringList({"'x' is not a numerical value in column 'B' row 2"}));
        }
        {
            TableNode node(in);
            auto kind = makeStats(node, "Maximum", {"A", "B"}, "Columns and rows");
            const Dataset out = runKind(*kind, node);
            // The added row leaves the unchosen column C empty, and the new column gets a value in
            // that row too.
            QCOMPARE(rowTexts(out), QStringList({"1,2,9,2", "3,x,9,3", "5,6,9,6", "5,6,,6"}));
            QCOMPARE(kind->resultMessage(), QStringLiteral("Maximum col and row added"));
            // Read once by each pass.
            QCOMPARE(kind->warnings(), QStringList({"'x' is not a numerical value in column 'B' row 2",
                                                    "'x' is not a numerical value in column 'B' row 2"}));
        }
        {
            // The label goes into the first column only when that column holds no statistic.
            TableNode node(in);
            auto kind = makeStats(node, "Minimum", {"A"}, "Columns");
            const Dataset out = runKind(*kind, node);
            QCOMPARE(rowTexts(out, out.lastRowIndex()), QStringList({"1", "", ""}));
            QCOMPARE(out.header(), in.header());
        }
        {
            TableNode node(in);
            auto kind = makeStats(node, "Sum", {}, "Columns and rows");
            const Dataset out = runKind(*kind, node);
            QCOMPARE(out, in);
            QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
            QCOMPARE(kind->warnings().size(), 1); // the unset "Columns"
        }
    }

    void invalidAndNonNumericWarnings()
    {
        // Six non-numeric cells (one of them empty) and one number.
        TableNode node(valuesTable({"a", "", "c", "d", "e", "f", "2"}));
        auto kind = makeStats(node, "Standard deviation", {"A"}, "Columns and rows");
        const Dataset out = runKind(*kind, node);
        // One number per row and one in the column: nothing can be computed anywhere.
        QCOMPARE(cellCopy(out, out.lastRowIndex(), ColumnIndex(1)), QStringLiteral("N/A"));
        QCOMPARE(cellCopy(out, out.lastRowIndex(), ColumnIndex(2)), QStringLiteral("N/A"));
        // Both passes read the six bad cells, which makes 12 messages: four are written out and
        // the rest are counted as "+ 8 others". The invalid-result summaries come first and are
        // not part of that count.
        QCOMPARE(kind->warnings(),
                 QStringList({"Invalid results for 1 column", "Invalid results for 7 rows",
                              "'a' is not a numerical value in column 'A' row 1",
                              "'' is not a numerical value in column 'A' row 2",
                              "'c' is not a numerical value in column 'A' row 3",
                              "'d' is not a numerical value in column 'A' row 4", "+ 8 others"}));
    }

    void columnWithoutNumbers()
    {
        for (const QString &calculation : {QStringLiteral("Sum"), QStringLiteral("Median")}) {
            TableNode node(valuesTable({}));
            auto kind = makeStats(node, calculation, {"A"}, "Columns");
            const Dataset out = runKind(*kind, node);
            QCOMPARE(out.rowCount(), 1);
            // A sum over no numbers is a valid 0 without a warning, whereas a median has no value
            // to return. The result row is row 0, as the table has no data rows.
            QCOMPARE(cellCopy(out, 0, 1), calculation == "Sum" ? QStringLiteral("0") : QStringLiteral("N/A"));
            QCOMPARE(kind->warnings(), calculation == "Sum" ? QStringList()
                                                            : QStringList({"Invalid results for 1 column"}));
        }
    }

    void registryHoldsTheKinds_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<bool>("drilldown");
        QTest::addColumn<int>("inputs");
        QTest::newRow("Stats") << "Stats" << 63 << true << false << 1;
        QTest::newRow("Summary") << "Summary" << 66 << false << false << 1;
        QTest::newRow("Ngram") << "Ngram" << 34 << true << true << 1;
        QTest::newRow("Cluster") << "Cluster" << 5 << true << false << 1;
        QTest::newRow("Difference") << "Difference" << 16 << true << false << 2;
    }

    void registryHoldsTheKinds()
    {
        QFETCH(QString, typeName);
        QFETCH(int, typeId);
        QFETCH(bool, advanced);
        QFETCH(bool, drilldown);
        QFETCH(int, inputs);
        // The registry stays in a local variable so that it outlives the pointer taken from it.
        const TransformRegistry registry = allTransformKinds();
        const Transform *kind = registry.find(typeName);
        QVERIFY(kind);
        QCOMPARE(kind->displayName(), typeName);
        QCOMPARE(kind->typeId(), typeId);
        QCOMPARE(kind->category(), TransformCategory::Analysis);
        QCOMPARE(kind->isAdvanced(), advanced);
        QCOMPARE(kind->keepsDrilldown(), drilldown);
        QVERIFY(!kind->changesValuesInPlace());
        // One expected number serves as both minimum and maximum, so each kind takes exactly that
        // many inputs.
        QCOMPARE(kind->minInputs(), inputs);
        QCOMPARE(kind->maxInputs(), inputs);
        QVERIFY(!kind->description().isEmpty());
        QVERIFY(kind->keywords().size() > 4);
    }

    void percentileShownOnlyForPercentiles()
    {
        TableNode node(valuesTable({"1"}));
        auto kind = makeKind<TransformStats>(node);
        // The first entry describes the Percentile parameter. It starts disabled and must follow
        // the chosen calculation.
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 0);
        setValue(*kind, "Calculation", "Percentile (exclusive)");
        QCOMPARE(kind->parameterEnabledStates().first().key, QStringLiteral("Percentile"));
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 1);
        // A single-column input has its only column chosen by default.
        Dataset single = makeTable({"A", "1"});
        TableNode singleNode(single);
        auto defaulted = makeKind<TransformStats>(singleNode);
        // Column numbers count from 1 here, unlike the zero-based ColumnIndex used to read cells.
        QCOMPARE(defaulted->parameter("Columns")->columnNumbers(), QList<int>({1}));
    }

    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<QString>("calculation");
        QTest::addColumn<QString>("on");

        QTest::newRow("sum of rows") << "Sum" << "Rows";
        QTest::newRow("standard deviation of columns and rows") << "Standard deviation" << "Columns and rows";
        QTest::newRow("mode of rows") << "Mode" << "Rows";
        QTest::newRow("median of columns") << "Median" << "Columns";
    }

    void parallelMatchesOneThread()
    {
        QFETCH(QString, calculation);
        QFETCH(QString, on);
        // 2,500 rows over many ranges: words, empty cells and rows without a number throughout.
        QStringList a;
        QStringList b;
        QStringList c;
        // Every 7th row has a word in the first list and every 11th an empty cell in the second,
        // so rows such as 0 and 77 keep only the number from the third. Multiples of 0.25 are
        // exact in binary, so their sums do not depend on the order of addition.
        for (int r = 0; r < 2500; ++r) {
            a.append(r % 7 == 0 ? QStringLiteral("w%1").arg(r) : QString::number(r % 37 * 0.25));
            b.append(r % 11 == 0 ? QString() : QString::number(r % 5 - 2));
            c.append(QString::number(r % 3));
        }
        TableNode node(makeColumns({a, b, c}));
        auto kind = makeStats(node, calculation, {"A", "B", "C"}, on);
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // Guards the comparison below: without warnings in the single-thread run, matching
        // outcomes would say nothing about how warnings from separate ranges are merged.
        QVERIFY(single.warnings.size() > 4);
        compareOutcomes(parallel, single);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source
// file, not a header.
MIROVANE_TEST_GUILESS_MAIN(TstAnalysisStats)
#include "tst_analysisstats.moc"
