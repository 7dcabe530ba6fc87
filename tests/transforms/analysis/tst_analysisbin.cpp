/*
 * Tests a transform that sorts the numbers of one column into bins of equal width and counts the
 * rows in each. The label functions are called directly with single values, while the other tests
 * build a small table, set the options through makeBin and setThresholds, run the kind and compare
 * its rows, header, warnings and result message. Integer and real binning have separate size and
 * threshold options, so the helpers take a flag that picks the matching ones. initTestCase sets
 * the locale and the settings before the tests run.
 */
#include "transforms/analysis/TransformBin.h"

#include "data/StaticTexts.h"
#include "data/ReadTable.h"
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

#include <limits>

class TstAnalysisBin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // The values go through makeTable, which splits each line at commas, so a value with a comma
    // would turn into two cells.
    static Dataset valuesTable(const QStringList &values)
    {
        QStringList lines{"v"};
        lines.append(values);
        return makeTable(lines);
    }

    // Sets just the size option of the chosen type. No column is set here: the tests on
    // valuesTable rely on its single column being chosen by default.
    static std::unique_ptr<TransformBin> makeBin(TableNode &node, bool integer, double size)
    {
        auto kind = makeKind<TransformBin>(node);
        setValue(*kind, "Type", integer ? QStringLiteral("Integer") : QStringLiteral("Real"));
        if (integer)
            setValue(*kind, "Bin_Size_Int", int(size));
        else
            setValue(*kind, "Bin_Size_Real", size);
        return kind;
    }

    // An invalid QVariant means that the threshold is off, so 0 remains usable as a real limit.
    // The value option of an unused threshold keeps its default.
    static void setThresholds(TransformBin &kind, bool integer, const QVariant &lower, const QVariant &upper)
    {
        const char *lowerKey = integer ? "Lower_Threshold_Int" : "Lower_Threshold_Real";
        const char *upperKey = integer ? "Upper_Threshold_Int" : "Upper_Threshold_Real";
        setValue(kind, "Use_Lower_Threshold", lower.isValid());
        setValue(kind, "Use_Upper_Threshold", upper.isValid());
        if (lower.isValid())
            setValue(kind, lowerKey, lower);
        if (upper.isValid())
            setValue(kind, upperKey, upper);
    }

private slots:
    void initTestCase()
    {
        // The warnings in binLimit are expected with thousands separators, as in 10,001, which
        // would differ under another locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    // Bins start at the origin and are found by rounding down, also below zero: -1 with size 10
    // falls into -10 to -1, where a plain C++ division would give bin 0. An upper threshold of 95
    // cuts 90-99 to 90-94, because 95 itself belongs to the last row.
    void integerLabels_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QVariant>("lower");
        QTest::addColumn<QVariant>("upper");
        QTest::addColumn<QString>("label");

        const QVariant off;
        QTest::newRow("start of a bin") << qint64(10) << qint64(10) << off << off << "10-19";
        QTest::newRow("end of a bin") << qint64(9) << qint64(10) << off << off << "0-9";
        QTest::newRow("negative") << qint64(-1) << qint64(10) << off << off << "-10--1";
        QTest::newRow("negative start") << qint64(-10) << qint64(10) << off << off << "-10--1";
        QTest::newRow("size one") << qint64(7) << qint64(1) << off << off << "7";
        QTest::newRow("clipped by upper") << qint64(93) << qint64(10) << off << QVariant(95) << "90-94";
        QTest::newRow("clipped to one value") << qint64(90) << qint64(10) << off << QVariant(91) << "90";
        QTest::newRow("at upper") << qint64(95) << qint64(10) << off << QVariant(95) << QString::fromUtf8("≥95");
        QTest::newRow("below lower") << qint64(4) << qint64(10) << QVariant(5) << off << "<5";
        QTest::newRow("at lower") << qint64(5) << qint64(10) << QVariant(5) << off << "5-14";
        QTest::newRow("aligned to lower") << qint64(15) << qint64(10) << QVariant(5) << off << "15-24";
        // The distance from the lowest to the highest int is 4294967295, which does not fit in 32
        // bits.
        QTest::newRow("extremes in 64 bits")
            << qint64(std::numeric_limits<int>::max()) << qint64(1)
            << QVariant(std::numeric_limits<int>::min()) << off << "2147483647";
    }

    void integerLabels()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, size);
        QFETCH(QVariant, lower);
        QFETCH(QVariant, upper);
        QFETCH(QString, label);

        // The lower threshold, when used, is also where the bins start: with 5 and size 10 they
        // are 5-14 and 15-24, not 0-9 and 10-19.
        const qint64 origin = lower.isValid() ? lower.toLongLong() : 0;
        QCOMPARE(TransformBin::integerBinLabel(value, origin, size, lower.isValid(), lower.toLongLong(),
                                               upper.isValid(), upper.toLongLong(), QStringLiteral("-")),
                 label);
    }

    // Real bins exclude their upper end, hence the < in the label. With an upper threshold of 95.5
    // the value 95 is still below it, so its bin 90 to 100 is cut to 90-<95.5. Ends print with six
    // significant digits, so 1500010 reads 1.50001e+06.
    void realLabels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("size");
        QTest::addColumn<QVariant>("upper");
        QTest::addColumn<QString>("label");

        QTest::newRow("plain") << 93.0 << 10.0 << QVariant() << "90-<100";
        QTest::newRow("clipped by upper") << 93.0 << 10.0 << QVariant(95.0) << "90-<95";
        QTest::newRow("at upper") << 95.0 << 10.0 << QVariant(95.5) << "90-<95.5";
        QTest::newRow("negative") << -0.5 << 0.25 << QVariant() << "-0.5-<-0.25";
        QTest::newRow("six digits") << 1500000.0 << 10.0 << QVariant() << "1.5e+06-<1.50001e+06";
        QTest::newRow("small") << 0.00001 << 0.01 << QVariant() << "0-<0.01";
    }

    void realLabels()
    {
        QFETCH(double, value);
        QFETCH(double, size);
        QFETCH(QVariant, upper);
        QFETCH(QString, label);

        QCOMPARE(TransformBin::realBinLabel(value, 0.0, size, false, 0.0, upper.isValid(), upper.toDouble(),
                                            QStringLiteral("-")),
                 label);
    }

    void binsWithThresholds_data()
    {
        QTest::addColumn<bool>("integer");
        QTest::addColumn<double>("size");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QVariant>("lower");
        QTest::addColumn<QVariant>("upper");
        QTest::addColumn<QStringList>("rows");

        // With thresholds 5 and 30, the 1 goes to <5, 14 and 5 to the first bin, 29 to the cut bin
        // 25-29, and 30 and 31 to the last row. The empty bin 15-24 is listed because it lies
        // between filled ones.
        const QStringList values{"14", "1", "30", "5", "29", "31"};
        const QVariant off;
        QTest::newRow("integer, empty bins listed")
            << true << 10.0 << QStringList{"3", "25", "-1", "9"} << off << off
            << QStringList{"-10--1,1", "0-9,2", "10-19,0", "20-29,1"};
        QTest::newRow("integer, both thresholds")
            << true << 10.0 << values << QVariant(5) << QVariant(30)
            << QStringList{"<5,1", "5-14,2", "15-24,0", "25-29,1", QString::fromUtf8("≥30,2")};
        QTest::newRow("real, both thresholds")
            << false << 10.0 << values << QVariant(5.0) << QVariant(30.0)
            << QStringList{"<5,1", "5-<15,2", "15-<25,0", "25-<30,1", QString::fromUtf8("≥30,2")};
        // Bins are listed from the lowest to the highest filled one and not out to the thresholds,
        // so nothing follows 5-14 here.
        QTest::newRow("threshold rows only when used")
            << true << 10.0 << QStringList{"7", "12"} << QVariant(5) << QVariant(30) << QStringList{"5-14,2"};
        QTest::newRow("only threshold values")
            << true << 10.0 << QStringList{"1", "40"} << QVariant(5) << QVariant(30)
            << QStringList{"<5,1", QString::fromUtf8("≥30,1")};
        QTest::newRow("real bins")
            << false << 1.0 << QStringList{"0.5", "2.5", "$3"} << off << off << QStringList{"0-<1,1", "1-<2,0", "2-<3,1"};
        // The two values lie in neighbouring bins, but both labels print as 1e+06-<1e+06, so their
        // counts are added into one row.
        QTest::newRow("real labels that print alike share a row")
            << false << 0.01 << QStringList{"1000000", "1000000.011"} << off << off << QStringList{"1e+06-<1e+06,2"};
    }

    void binsWithThresholds()
    {
        QFETCH(bool, integer);
        QFETCH(double, size);
        QFETCH(QStringList, values);
        QFETCH(QVariant, lower);
        QFETCH(QVariant, upper);
        QFETCH(QStringList, rows);

        TableNode node(valuesTable(values));
        auto kind = makeBin(node, integer, size);
        setThresholds(*kind, integer, lower, upper);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), rows);
        QCOMPARE(out.header(), (QStringList{"v", "Count v"}));
        // The message counts the rows that were binned, so the unreadable $3 is taken off.
        // Threshold rows count as bins.
        const int valid = values.contains(QStringLiteral("$3")) ? values.size() - 1 : values.size();
        QCOMPARE(kind->resultMessage(), QStringLiteral("%1 bins from %2 rows").arg(rows.size()).arg(valid));
    }

    // A number the reader shares and the same digits stored apart fall into one bin; text around
    // the digits is read as before.
    void sharedAndSeparateNumbersBinnedAlike()
    {
        // Rows set whole, so that no pool gives the separate texts a shared storage.
        ReadTable::Rows rows;
        // Both forms of 12 and the padded 15 make three in 10-19; 007 and 7 make two in 0-9.
        for (const QString &value : {StaticTexts::number(12), QString::fromLatin1("12"), QString::fromLatin1(" 15 "),
                                     QString::fromLatin1("007"), StaticTexts::number(7)})
            rows.append(QStringList{value});
        Dataset table;
        table.setColumnCount(1);
        ReadTable::takeRows(table, table.columnCount(), std::move(rows));
        table.setHeader({"v"});
        table.setHasHeader(true);
        TableNode node(table);
        auto kind = makeBin(node, true, 10.0);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), (QStringList{"0-9,2", "10-19,3"}));
    }

    // The limit applies to the span, not to the filled bins: two values are enough to exceed it. 0
    // to 9999 at size 1 is exactly 10,000 and allowed. The full int range gives 4,294,967,296, one
    // more than 32 bits can hold.
    void binLimit_data()
    {
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("warning");

        QTest::newRow("10000 bins") << true << QStringList{"0", "9999"} << "";
        QTest::newRow("10001 bins") << true << QStringList{"0", "10000"}
                                    << "Too many bins (10,001), maximum allowed is 10,000";
        QTest::newRow("full integer range") << true << QStringList{"-2147483648", "2147483647"}
                                            << "Too many bins (4,294,967,296), maximum allowed is 10,000";
        QTest::newRow("huge reals") << false << QStringList{"-1e300", "1e300"} << "Too many bins (";
    }

    void binLimit()
    {
        QFETCH(bool, integer);
        QFETCH(QStringList, values);
        QFETCH(QString, warning);

        TableNode node(valuesTable(values));
        auto kind = makeBin(node, integer, integer ? 1 : 0.01);
        const Dataset out = runKind(*kind, node);
        if (warning.isEmpty()) {
            QCOMPARE(out.rowCount(), 10000);
            QCOMPARE(cellCopy(out, 9999, 0), QStringLiteral("9999"));
            QVERIFY(kind->warnings().isEmpty());
            return;
        }
        // Going over the limit drops all rows but keeps the header, and the two values still count
        // as read.
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.header(), (QStringList{"v", "Count v"}));
        QCOMPARE(kind->warnings().size(), 1);
        QVERIFY2(kind->warnings().first().startsWith(warning), qPrintable(kind->warnings().first()));
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 bins from 2 rows"));
    }

    // Four bad values are spelled out at most and the rest are summed up: 6 leave 2 others, 5
    // leave 1 other, and 4 need no closing line.
    void invalidValues_data()
    {
        QTest::addColumn<bool>("integer");
        QTest::addColumn<int>("bad");
        QTest::addColumn<QString>("tail");

        QTest::newRow("six integers") << true << 6 << "+ 2 others";
        QTest::newRow("five reals") << false << 5 << "+ 1 other";
        QTest::newRow("four") << true << 4 << "";
    }

    void invalidValues()
    {
        QFETCH(bool, integer);
        QFETCH(int, bad);
        QFETCH(QString, tail);

        // The third value depends on the type, because 1.5 is a proper real. In the row with five
        // reals the nan must be refused as well, or the count of others would be missing.
        const QStringList badValues{" x ", "", integer ? "1.5" : "1.5.2", "abc", "nan", "$4"};
        QStringList values{"1"};
        values.append(badValues.mid(0, bad));
        TableNode node(valuesTable(values));
        auto kind = makeBin(node, integer, 10);
        runKind(*kind, node);
        QStringList expected;
        for (int i = 0; i < qMin(bad, 4); ++i) {
            expected.append(QStringLiteral("'%1' is not a %2 value in row %3")
                                .arg(badValues.at(i), QLatin1String(integer ? "integer" : "real"))
                                .arg(i + 2));
        }
        if (!tail.isEmpty())
            expected.append(tail);
        QCOMPARE(kind->warnings(), expected);
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 bins from 1 rows"));
    }

    // Equal thresholds are refused just like crossed ones, since no value could lie between 10 and
    // 10. Unlike at the bin limit, the message reports 0 rows.
    void crossedThresholds()
    {
        TableNode node(valuesTable({"1", "2"}));
        auto kind = makeBin(node, true, 10);
        setThresholds(*kind, true, 10, 10);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.header(), (QStringList{"v", "Count v"}));
        QCOMPARE(kind->warnings(), QStringList{"Lower threshold >= upper threshold"});
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 bins from 0 rows"));
    }

    // With three columns and none chosen, the run gives placeholder names and no bins. The table
    // has no header, so the third column goes by the name 3 and both lines count as data. New_Name
    // takes effect once Auto_New_Name is off.
    void namesAndNoColumn()
    {
        TableNode plain(makeTable({"a,b,5", "c,d,15"}, false));
        auto kind = makeBin(plain, true, 10);
        QCOMPARE(runKind(*kind, plain).header(), (QStringList{"<None selected>", "Count"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 bins from 0 rows"));
        setColumn(*kind, "Column", plain, "3");
        const Dataset out = runKind(*kind, plain);
        QCOMPARE(out.header(), (QStringList{"3", "Count 3"}));
        QCOMPARE(rowTexts(out), (QStringList{"0-9,1", "10-19,1"}));
        setValue(*kind, "Auto_New_Name", false);
        setValue(*kind, "New_Name", QStringLiteral("Hits"));
        setValue(*kind, "Range_Delimiter", QStringLiteral(" to "));
        const Dataset named = runKind(*kind, plain);
        QCOMPARE(named.header(), (QStringList{"3", "Hits"}));
        QCOMPARE(cellCopy(named, 0, 0), QStringLiteral("0 to 9"));
    }

    void drilldownRows()
    {
        TableNode node(valuesTable({"12", "3", "x", "15", "40"}));
        auto kind = makeBin(node, true, 10);
        setValue(*kind, "Drilldown", true);
        QVERIFY(kind->keepsDrilldown());
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), (QStringList{"0-9,1", "10-19,2", "20-29,0", "30-39,0", "40-49,1"}));
        // Drilldown gives 0-based rows of the input table: 12 and 15 stand in rows 0 and 3, and
        // the unreadable x in row 2 still keeps its place in the numbering. An empty bin has no
        // rows.
        QCOMPARE(out.drilldownRows(1, 0), (QList<RowIndex>{0, 3}));
        QCOMPARE(out.drilldownRows(0, 1), QList<RowIndex>{1});
        QVERIFY(out.drilldownRows(2, 1).isEmpty());
    }

    // A size below the editor's minimum can only come from an edited document; it must not
    // divide by zero.
    void sizeBelowMinimumIsReadAsMinimum()
    {
        TableNode node(valuesTable({"3", "4"}));
        auto integer = makeBin(node, true, 0);
        QCOMPARE(rowTexts(runKind(*integer, node)), (QStringList{"3,1", "4,1"}));
        auto real = makeBin(node, false, 0.0);
        const Dataset out = runKind(*real, node);
        // From 3 to 4 in steps of 0.01 makes 101 bins; the range allows one more or less for
        // rounding in the division.
        QVERIFY(out.rowCount() >= 100 && out.rowCount() <= 102);
        QCOMPARE(real->resultMessage(), QStringLiteral("%1 bins from 2 rows").arg(out.rowCount()));
    }

    void enabledStates()
    {
        TableNode node(valuesTable({"1"}));
        auto kind = makeBin(node, true, 10);
        // The lower threshold 0 is a valid QVariant and so switches that option on. An option is
        // enabled when both its type and its switch fit, which leaves the integer size and the
        // integer lower threshold.
        setThresholds(*kind, true, 0, QVariant());
        QStringList texts;
        for (const EnabledOption &state : kind->parameterEnabledStates())
            texts.append(QStringLiteral("%1=%2").arg(state.key).arg(state.enabled));
        QCOMPARE(texts, (QStringList{"New_Name=0", "Bin_Size_Int=1", "Bin_Size_Real=0", "Lower_Threshold_Int=1",
                                     "Upper_Threshold_Int=0", "Lower_Threshold_Real=0",
                                     "Upper_Threshold_Real=0"}));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstAnalysisBin)
#include "tst_analysisbin.moc"
