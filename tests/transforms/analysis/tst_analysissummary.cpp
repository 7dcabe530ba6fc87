#include "transforms/analysis/TransformSummary.h"

#include "data/Conversion.h"
#include "data/DatasetSummary.h"
#include "data/StaticTexts.h"
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QDate>
#include <QLocale>
#include <QSet>

class TstAnalysisSummary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    static Dataset columnTable(const QStringList &values)
    {
        Dataset data = makeTable({"V"});
        for (const QString &value : values)
            data.appendRow({value});
        return data;
    }

    // The metric texts of a one-column input, by metric name.
    static QHash<QString, QString> summarise(const QStringList &values, bool dates, bool statistics)
    {
        TableNode node(columnTable(values));
        auto kind = makeKind<TransformSummary>(node);
        setValue(*kind, "Check_For_Dates", dates);
        setValue(*kind, "Check_Stats", statistics);
        const Dataset out = runKind(*kind, node);
        QHash<QString, QString> metrics;
        for (int r = 0; r < out.rowCount(); ++r)
            metrics.insert(cellCopy(out, r, 0), cellCopy(out, r, 1));
        return metrics;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void mixedColumnWithDefaults()
    {
        TableNode node(columnTable({"1", "2", "x", "", "2"}));
        auto kind = makeKind<TransformSummary>(node);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), QStringList({"Metric", "V"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("Summary created"));
        QVERIFY(kind->warnings().isEmpty());
        const QStringList expected = {
            "Empty values,1", "Non-empty values,4", "Numeric values,3", "Integer values,3",
            "Real values,0", "Boolean values,0", "Text values,1", "Distinct values,4",
            "Unique values,3", "Duplicated values,1", "Min length inc empty,0",
            "Min length ex empty,1", "Max length,1", "Average length inc empty,0.8",
            "Average length ex empty,1", "Min numeric,1", "Max numeric,2", "Range numeric,1",
            "Negative numeric,0", "Zero numeric,0", "Positive numeric,3", "Most frequent,2 X 2"};
        QCOMPARE(rowTexts(out), expected);
    }

    void rowsPerOption_data()
    {
        QTest::addColumn<bool>("dates");
        QTest::addColumn<bool>("statistics");
        QTest::addColumn<int>("rows");
        QTest::newRow("neither") << false << false << 22;
        QTest::newRow("dates") << true << false << 29;
        QTest::newRow("statistics") << false << true << 32;
        QTest::newRow("both") << true << true << 39;
    }

    void rowsPerOption()
    {
        QFETCH(bool, dates);
        QFETCH(bool, statistics);
        QFETCH(int, rows);
        // Headerless, three columns, the first and third chosen out of order.
        Dataset in = makeTable({"a,b,c", "d,e,f"}, false);
        TableNode node(in);
        auto kind = makeKind<TransformSummary>(node);
        setValue(*kind, "Check_For_Dates", dates);
        setValue(*kind, "Check_Stats", statistics);
        setValue(*kind, "Columns", ColumnId::listToVariant({node.dataset().columnId(2), node.dataset().columnId(0)}));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), rows);
        QCOMPARE(out.header(), QStringList({"Metric", "1", "3"}));
        QCOMPARE(columnTexts(out, 0), TransformSummary::metricNames(dates, statistics));
        QCOMPARE(cellCopy(out, out.lastRowIndex(), 0), QStringLiteral("Most frequent"));
        QCOMPARE(cellCopy(out, out.lastRowIndex(), 1), QStringLiteral("N/A"));
    }

    void valueKinds_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("metric");
        QTest::addColumn<QString>("expected");
        QTest::newRow("booleans any case") << QStringList{"TRUE", "false", "True"} << "Boolean values" << "3";
        QTest::newRow("booleans are not numbers") << QStringList{"TRUE", "false"} << "Numeric values" << "0";
        QTest::newRow("spaces are text") << QStringList{"  "} << "Text values" << "1";
        QTest::newRow("spaces have length") << QStringList{"  "} << "Max length" << "2";
        QTest::newRow("spaces are not empty") << QStringList{"  "} << "Empty values" << "0";
        QTest::newRow("whole numbers") << QStringList{"1.0", "1e3", "1.5", "1e-3"} << "Integer values" << "2";
        QTest::newRow("reals") << QStringList{"1.0", "1e3", "1.5", "1e-3"} << "Real values" << "2";
        QTest::newRow("currency") << QStringList{"$5"} << "Numeric values" << "1";
        QTest::newRow("currencies beyond ASCII")
            << QStringList{QStringLiteral("\u20ac5"), QStringLiteral("3\u00a3"), QStringLiteral("\u00a47")}
            << "Numeric values" << "3";
        QTest::newRow("booleans within whitespace")
            << QStringList{" true", "FALSE  ", "\ttrue\n", "truee", "tru", " false x"} << "Boolean values" << "3";
        QTest::newRow("not a number") << QStringList{"nan", "inf"} << "Text values" << "2";
        QTest::newRow("signs") << QStringList{"-1", "0", "0", "4"} << "Negative numeric" << "1";
        QTest::newRow("zeros") << QStringList{"-1", "0", "0", "4"} << "Zero numeric" << "2";
        QTest::newRow("range") << QStringList{"-1", "0", "0", "4.5"} << "Range numeric" << "5.5";
        QTest::newRow("no numbers") << QStringList{"a"} << "Min numeric" << "N/A";
        QTest::newRow("only empties") << QStringList{"", ""} << "Min length ex empty" << "N/A";
        QTest::newRow("only empties average") << QStringList{"", ""} << "Average length inc empty" << "0";
        QTest::newRow("every value differs") << QStringList{"a", "b"} << "Most frequent" << "N/A";
        QTest::newRow("repeated empties left out") << QStringList{"", "", "a"} << "Most frequent" << "a X 1";
        QTest::newRow("every value differs duplicated") << QStringList{"a", "b"} << "Duplicated values" << "0";
        QTest::newRow("four twice") << QStringList{"d", "c", "b", "a", "a", "b", "c", "d"}
                                    << "Most frequent" << "d,c,b + 1 more X 2";
        QTest::newRow("long text shortened")
            << QStringList{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz"} << "Most frequent"
            << QStringLiteral("abcdefghijklmno\u2026 X 2");
        QTest::newRow("case counts") << QStringList{"a", "A"} << "Distinct values" << "2";
    }

    void valueKinds()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, metric);
        QFETCH(QString, expected);
        QCOMPARE(summarise(values, false, false).value(metric), expected);
    }

    // Texts holding characters that no locale reads in a number are told apart without the
    // locale's parse: in every locale the numbers counted are the texts the parse reads, beside
    // numbers written with that locale's own digits, signs and separators.
    void nonNumberCharactersInEveryLocale()
    {
        const QLocale before;
        const QString marks = QStringLiteral("@_:/\\#&?!\"<>=|~[]{}()*");
        int locales = 0;
        for (const QLocale &locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry)) {
            QLocale::setDefault(locale);
            const QString number = locale.toString(-1234.5, 'f', 1);
            const QString whole = locale.toString(12);
            QStringList values{number, whole, locale.toString(3.5e7, 'e', 2)};
            for (const QChar mark : marks)
                values << number + mark << mark + whole << whole.left(1) + mark + whole.mid(1) << QString(mark);
            Dataset table = columnTable(values);
            ColumnSummary summary;
            ColumnSummaryOptions options;
            options.listDuplicates = false;
            table.columnSummary(summary, ColumnIndex(0), everyRowIndex(table), options);
            int numbers = 0;
            for (const QString &value : qAsConst(values)) {
                bool ok = false;
                parseDoubleWithLocale(locale, value, false, true, &ok);
                numbers += ok ? 1 : 0;
            }
            QVERIFY2(numbers >= 2, qPrintable(locale.name()));
            QVERIFY2(summary.numericCount == numbers, qPrintable(locale.name()));
            ++locales;
        }
        QLocale::setDefault(before);
        QVERIFY(locales > 100);
    }

    void statistics()
    {
        const QHash<QString, QString> metrics = summarise({"2", "4", "4", "4", "5", "5", "7", "9"}, false, true);
        QCOMPARE(metrics.value("Sum numeric"), QStringLiteral("40"));
        QCOMPARE(metrics.value("Average numeric"), QStringLiteral("5"));
        QCOMPARE(metrics.value("Median numeric"), QStringLiteral("4.5"));
        QCOMPARE(metrics.value("Mode numeric"), QStringLiteral("4"));
        QVERIFY(qAbs(metrics.value("Stddev numeric").toDouble() - 2.138089935) < 1e-8);
        QVERIFY(qAbs(metrics.value("Variance numeric").toDouble() - 4.571428571) < 1e-8);
        QCOMPARE(metrics.value("Q1 numeric"), QStringLiteral("4"));
        QCOMPARE(metrics.value("Q3 numeric"), QStringLiteral("6"));
        QCOMPARE(metrics.value("IQR numeric"), QStringLiteral("2"));
        QVERIFY(qAbs(metrics.value("Skew numeric").toDouble() - 0.70156076) < 1e-6);

        const QHash<QString, QString> seven = summarise({"7", "6", "5", "4", "3", "2", "1"}, false, true);
        QCOMPARE(seven.value("Mode numeric"), QStringLiteral("1,2,3,4,5 + 2 more"));

        const QHash<QString, QString> single = summarise({"3", "x"}, false, true);
        QCOMPARE(single.value("Sum numeric"), QStringLiteral("3"));
        QCOMPARE(single.value("Stddev numeric"), QStringLiteral("N/A"));
        QCOMPARE(single.value("Variance numeric"), QStringLiteral("N/A"));
        QCOMPARE(single.value("Skew numeric"), QStringLiteral("N/A"));

        const QHash<QString, QString> none = summarise({"x"}, false, true);
        for (const char *metric : {"Sum numeric", "Average numeric", "Median numeric", "Mode numeric",
                                   "Q1 numeric", "Q3 numeric", "IQR numeric"})
            QCOMPARE(none.value(metric), QStringLiteral("N/A"));
    }

    void dates()
    {
        const QHash<QString, QString> metrics =
            summarise({"2024-03-01", "2024-03-05", "2024-03-03", "2024-03-03", "soon"}, true, false);
        QCOMPARE(metrics.value("Date values"), QStringLiteral("4"));
        QCOMPARE(metrics.value("Text values"), QStringLiteral("1"));
        QCOMPARE(metrics.value("Format date"), QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(metrics.value("Min date"), formatDate(QDate(2024, 3, 1)));
        QCOMPARE(metrics.value("Max date"), formatDate(QDate(2024, 3, 5)));
        QCOMPARE(metrics.value("Range date"), QStringLiteral("5 days"));
        QCOMPARE(metrics.value("Distinct dates"), QStringLiteral("3"));
        QCOMPARE(metrics.value("Missing dates"), QStringLiteral("2"));

        const QHash<QString, QString> single = summarise({"5/3/2024"}, true, false);
        QCOMPARE(single.value("Format date"), QStringLiteral("d/M/yyyy"));
        QCOMPARE(single.value("Range date"), QStringLiteral("1 day"));
        QCOMPARE(single.value("Missing dates"), QStringLiteral("0"));

        const QHash<QString, QString> none = summarise({"x", "1"}, true, false);
        QCOMPARE(none.value("Date values"), QStringLiteral("0"));
        for (const char *metric : {"Format date", "Min date", "Max date", "Range date", "Distinct dates",
                                   "Missing dates"})
            QCOMPARE(none.value(metric), QStringLiteral("N/A"));
    }

    // A summary over every row, without a list of them, is the summary over the list of every row:
    // figures, top values, the rows of each metric and the duplicates with their rows.
    void everyRowAsTheListOfThem()
    {
        const Dataset table = columnTable({"b", "7", "", "2024-01-05", "x y", "7", "b", "TRUE", "-3.5", "", "b",
                                           "2024-01-07", "7", "zz"});
        for (int recorded : {0, -1, 2}) {
            ColumnSummary listed;
            ColumnSummary all;
            ColumnSummaryOptions options;
            options.topCount = 3;
            options.makeMostFrequentText = true;
            options.checkDates = true;
            options.dateFormats = QStringList{"yyyy-MM-dd"};
            options.computeStatistics = true;
            options.maxRowsPerMetric = recorded;
            table.columnSummary(listed, ColumnIndex(0), everyRowIndex(table), options);
            columnSummaryOfEveryRow(table, all, ColumnIndex(0), options);
            QCOMPARE(TransformSummary::metricTexts(all, table.rowCount(), true, true),
                     TransformSummary::metricTexts(listed, table.rowCount(), true, true));
            QCOMPARE(all.topValues, listed.topValues);
            QCOMPARE(all.topRawValues, listed.topRawValues);
            QCOMPARE(all.metricRows, listed.metricRows);
            QCOMPARE(all.duplicates, listed.duplicates);
            QCOMPARE(all.sampled, false);
            QVERIFY(!all.duplicates.isEmpty());
            QCOMPARE(all.metricRows.isEmpty(), recorded == 0);
        }
    }

    void emptyInputs()
    {
        // No rows: counts are 0 and length metrics "N/A".
        const QHash<QString, QString> metrics = summarise({}, false, false);
        QCOMPARE(metrics.size(), 22);
        QCOMPARE(metrics.value("Empty values"), QStringLiteral("0"));
        QCOMPARE(metrics.value("Min length inc empty"), QStringLiteral("N/A"));
        QCOMPARE(metrics.value("Average length inc empty"), QStringLiteral("N/A"));
        QCOMPARE(metrics.value("Most frequent"), QStringLiteral("N/A"));

        // No column chosen: an empty result without a result message.
        TableNode node(makeTable({"A,B", "1,2"}));
        auto kind = makeKind<TransformSummary>(node);
        setValue(*kind, "Columns", QVariant());
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.columnCount(), 0);
        QVERIFY(kind->resultMessage().isEmpty());
    }

    // The columns of a table large enough to split are summed up on the cores at once: the
    // table, messages and progress are those of one thread.
    void parallelMatchesOneThread()
    {
        QStringList numbers;
        QStringList texts;
        QStringList days;
        for (int r = 0; r < 40; ++r) {
            numbers.append(r % 9 == 0 ? QString() : QString::number((r * 37) % 23 - 5));
            texts.append(r % 4 == 0 ? QStringLiteral("same") : QStringLiteral("t%1").arg(r % 13));
            days.append(QStringLiteral("2024-03-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')));
        }
        TableNode node(makeColumns({numbers, texts, days, texts}));
        auto kind = makeKind<TransformSummary>(node);
        setValue(*kind, "Check_For_Dates", true);
        setValue(*kind, "Check_Stats", true);
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        QCOMPARE(single.progress.size(), 4);
        compareOutcomes(parallel, single);
    }

    void mostlyDistinctColumnsOnEveryCore_data()
    {
        QTest::addColumn<qint64>("minimumRange");
        QTest::newRow("ranges of the program") << qint64(0);
        // Ranges small enough that 20,000 rows split: the grouping and counting on the cores.
        QTest::newRow("small ranges") << qint64(2048);
    }

    // Columns whose values are mostly distinct are grouped on every core: values that first come
    // in one range and come again in later ones, empty cells, numbers, dates and texts must give
    // the figures of one pass.
    void mostlyDistinctColumnsOnEveryCore()
    {
        QFETCH(qint64, minimumRange);
        QStringList codes;
        QStringList numbers;
        QStringList days;
        // Large and small reals: their sum depends on the order they are added in.
        QStringList reals;
        const QDate start(2000, 1, 1);
        for (int r = 0; r < 20000; ++r) {
            reals.append(r % 997 == 0 ? QStringLiteral("1e16") : r % 2 ? QStringLiteral("0.1") : QStringLiteral("-0.3"));
            codes.append(r % 7 == 0 ? QStringLiteral("same") : r % 11 == 0 ? QString() : QStringLiteral("c%1").arg(r % 15000));
            numbers.append(r % 13 == 0 ? QStringLiteral("x%1").arg(r % 5) : QString::number((r * 37) % 14000 - 900));
            days.append(start.addDays((r * 7) % 9000).toString(QStringLiteral("yyyy-MM-dd")));
        }
        TableNode node(makeColumns({codes, numbers, days, reals}));
        auto kind = makeKind<TransformSummary>(node);
        setValue(*kind, "Check_For_Dates", true);
        setValue(*kind, "Check_Stats", true);
        const RunOutcome single = runOnThreads(*kind, node, 1, minimumRange);
        compareOutcomes(runOnThreads(*kind, node, 0, minimumRange), single);
    }

    // A column of few values shares their storage between rows, as the reader keeps them, with
    // some texts in a storage of their own: it is numbered by ranges of rows on the cores, and its
    // figures and the order of its most frequent values (four tie, first met in different
    // ranges) are those of one pass.
    void sharedValuesOnEveryCore()
    {
        const QStringList words = {"north", "", "12", "true", "south", "west", "east"};
        QStringList values;
        for (int r = 0; r < 30000; ++r) {
            QString value = r < 10000 ? words.at(r % 3) : r < 20000 ? words.at(3 + r % 2) : words.at(5 + r % 2);
            if (r % 11 == 5)
                value = QString(value.constData(), value.size());
            values.append(value);
        }
        TableNode node(columnTable(values));
        auto kind = makeKind<TransformSummary>(node);
        const RunOutcome single = runOnThreads(*kind, node, 1, 2048);
        compareOutcomes(runOnThreads(*kind, node, 0, 2048), single);
        QVERIFY(single.rows.contains(QStringLiteral("Most frequent,true,south,west + 1 more X 5000")));
        QVERIFY(single.rows.contains(QStringLiteral("Distinct values,7")));
    }

    void sharedNumbersByTheirValues_data()
    {
        QTest::addColumn<bool>("withOthers");
        // From this row on, numbers beyond the shared ones, as ids counting up past them: the
        // first such number, and how many rows each takes.
        QTest::addColumn<int>("beyondFrom");
        QTest::addColumn<qint64>("beyondFirst");
        QTest::addColumn<int>("rowsEach");
        // Empty: the count of the distinct texts.
        QTest::addColumn<QString>("distinct");
        const qint64 limit = StaticTexts::numberLimit;
        QTest::newRow("with other texts") << true << 40000 << limit << 1 << QStringLiteral("Distinct values,28842");
        // Every cell a number's plain digits: numbered by ranges of rows on the cores.
        QTest::newRow("numbers only") << false << 40000 << limit << 1 << QStringLiteral("Distinct values,30011");
        QTest::newRow("beyond the shared numbers after the first rows")
            << false << 20000 << limit << 1 << QStringLiteral("Distinct values,40000");
        // Most ids past the shared numbers, as in a table of ten million rows, each met twice:
        // numbered by their values.
        QTest::newRow("mostly beyond, each twice") << false << 4000 << limit << 2 << QString();
        // The same with other texts among them: grouped by their characters.
        QTest::newRow("mostly beyond, with other texts") << true << 4000 << limit << 2 << QString();
        // Nine digits, past what numbering by value takes for so few rows.
        QTest::newRow("nine digits") << false << 4000 << qint64(999000000) << 3 << QString();
        // Ten digits: no longer read as a whole number of the numbering.
        QTest::newRow("ten digits") << false << 4000 << qint64(4000000000) << 1 << QString();
    }

    // A column of the reader's shared number texts, some of the same numbers stored apart (first
    // met so, too), and other texts: plain digits with a leading zero, signs, beyond the shared
    // numbers, spaces, fractions, empty. Every metric, with dates and statistics, on one thread
    // and on every core, is that of the same texts each stored apart.
    void sharedNumbersByTheirValues()
    {
        QFETCH(bool, withOthers);
        QFETCH(int, beyondFrom);
        QFETCH(qint64, beyondFirst);
        QFETCH(int, rowsEach);
        QFETCH(QString, distinct);
        const QStringList others = {"007", "-5", "1000000", "", "x", " 12", "0", "999999", "12.5", "00"};
        QStringList shared;
        QStringList apart;
        for (int r = 0; r < 40000; ++r) {
            QString value = StaticTexts::number((r * 7919) % 30011);
            if (r % 13 == 5)
                value = QString(value.constData(), value.size());
            if (r >= beyondFrom)
                value = QString::number(beyondFirst + (r - beyondFrom) / rowsEach);
            if (withOthers && r % 17 == 3)
                value = others.at((r / 17) % others.size());
            shared.append(value);
            apart.append(QString(value.constData(), value.size()));
        }
        if (distinct.isEmpty())
            distinct = QStringLiteral("Distinct values,%1").arg(QSet<QString>(shared.begin(), shared.end()).size());
        TableNode sharedNode(columnTable(shared));
        TableNode apartNode(columnTable(apart));
        auto sharedKind = makeKind<TransformSummary>(sharedNode);
        auto apartKind = makeKind<TransformSummary>(apartNode);
        for (Transform *kind : {sharedKind.get(), apartKind.get()}) {
            setValue(*kind, "Check_For_Dates", true);
            setValue(*kind, "Check_Stats", true);
        }
        const RunOutcome expected = runOnThreads(*apartKind, apartNode, 1, 2048);
        compareOutcomes(runOnThreads(*sharedKind, sharedNode, 1, 2048), expected);
        compareOutcomes(runOnThreads(*sharedKind, sharedNode, 0, 2048), expected);
        compareOutcomes(runOnThreads(*sharedKind, sharedNode, 0, 0), expected);
        QVERIFY(expected.rows.contains(distinct));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstAnalysisSummary)
#include "tst_analysissummary.moc"
