/*
 * Builds small tables, runs the running-total transform on them and compares the column it
 * appends, its warnings and its result message with expected texts. Data functions supply rows of
 * input, and the slot of the same name runs once for each row. Most cases rely on the default
 * locale set before the first test, because numbers are read and written as text. The one test
 * that changes that locale puts it back before it compares anything.
 */
#include "transforms/analysis/TransformTotal.h"

#include "data/Conversion.h"

#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

class TstAnalysisTotal : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    // Runs once before the other slots. The expected texts use a decimal point, so the locale is
    // fixed here instead of being taken from the machine. The scratch folder is a member so that
    // it outlives every test that uses the settings.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void runningTotals_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("totals");

        QTest::newRow("whole table") << QStringList{"1", "2", "3"} << QStringList{} << QStringList{"1", "3", "6"};
        // Each key keeps its own sum: A gives 1 then 1+3=4, B gives 2 then 2+4=6, and rows stay in
        // input order.
        QTest::newRow("by key") << QStringList{"1", "2", "3", "4"} << QStringList{"A", "B", "A", "B"}
                                << QStringList{"1", "2", "4", "6"};
        // Case and leading spaces separate keys, so only the last row joins the first: 1+4=5.
        QTest::newRow("keys exact") << QStringList{"1", "2", "3", "4"} << QStringList{"A", "a", " A", "A"}
                                    << QStringList{"1", "2", "3", "5"};
        // A text row repeats the total so far, which is 0 when no number has come yet.
        QTest::newRow("text keeps the total") << QStringList{"x", "2", "y", "3"} << QStringList{}
                                              << QStringList{"0", "2", "2", "5"};
        // In doubles 0.1+0.2 is slightly above 0.3, so this row requires the written total to be
        // rounded.
        QTest::newRow("rounded sums") << QStringList{"0.1", "0.2", "2.50", "2.50"} << QStringList{}
                                      << QStringList{"0.1", "0.3", "2.8", "5.3"};
        QTest::newRow("trailing zeros") << QStringList{"2.50", "2.50"} << QStringList{} << QStringList{"2.5", "5"};
        QTest::newRow("currency") << QStringList{QString::fromUtf8("€1.5"), "$2"} << QStringList{}
                                  << QStringList{"1.5", "3.5"};
        // Totals this large must be written digit by digit, without an exponent or group
        // separators.
        QTest::newRow("large") << QStringList{"1e15", "1e15"} << QStringList{}
                               << QStringList{"1000000000000000", "2000000000000000"};
    }

    void runningTotals()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, totals);

        QStringList lines{"k,v"};
        // keys.value(i) gives an empty text past the end of the list, so cases without keys need
        // none. Values must not hold a comma, which would split the line into another cell.
        for (int i = 0; i < values.size(); ++i)
            lines.append(keys.value(i) + QLatin1Char(',') + values.at(i));
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformTotal>(node);
        setColumn(*kind, "Column", node, "v");
        // Leaving "By" unset makes one total run through the whole table.
        if (!keys.isEmpty())
            setColumn(*kind, "By", node, "k");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"k", "v", "Total v"}));
        QCOMPARE(columnTexts(out, 1), values);
        QCOMPARE(columnTexts(out, 2), totals);
        // Only the case holding "x" may warn; in the others every value has to be read as a
        // number.
        QVERIFY(kind->warnings().isEmpty() || values.contains(QStringLiteral("x")));
    }

    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("whole table") << false;
        QTest::newRow("by key") << true;
    }

    void parallelMatchesOneThread()
    {
        QFETCH(bool, byKey);
        // 2,500 rows over many ranges: fractions whose sums round, words, and keys in two cases.
        QStringList lines{"k,v"};
        // Rows alternate between k and K before r % 23, so row 0 has key k0 and row 23 has K0,
        // which differ only by case. Every ninth row holds a word instead of a number.
        for (int r = 0; r < 2500; ++r)
            lines << QStringLiteral("%1%2,%3")
                         .arg(r % 2 ? "K" : "k")
                         .arg(r % 23)
                         .arg(r % 9 == 0 ? QStringLiteral("w%1").arg(r) : QString::number(r % 31 * 0.1 + 0.01));
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformTotal>(node);
        setColumn(*kind, "Column", node, "v");
        if (byKey)
            setColumn(*kind, "By", node, "k");
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // The 278 words give four warnings of their own and a fifth line for the rest, so the
        // comparison also covers the shortened list.
        QCOMPARE(single.warnings.size(), 5);
        compareOutcomes(parallel, single);
    }

    void wholeTotalsAsTheLocaleWritesThem_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Arabic digits") << QLocale(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("Swedish minus") << QLocale(QLocale::Swedish, QLocale::Sweden);
    }

    void wholeTotalsAsTheLocaleWritesThem()
    {
        // Whole totals take a shorter way to their text than fractions: every total must still
        // read as the locale's formatting of the number writes it, near zero, at the bounds of
        // the shorter way and past them.
        QFETCH(QLocale, locale);
        const QLocale before;
        QLocale::setDefault(locale);
        // The running totals are 5, -7, 0, -0.5, 0, 999999999999990, 999999999999999,
        // 1000000000000000, -999999999999999, 2000000000000001, 1 and 1.25. Each is exact in a
        // double, so a mismatch comes from the formatting and not from the addition.
        const QList<double> steps{5, -12, 7, -0.5, 0.5, 999999999999990, 9, 1, -1999999999999999, 3e15, -2e15, 0.25};
        // Built cell by cell: a decimal comma would split a line of text.
        Dataset table;
        table.setColumnCount(1);
        table.setHeader({"v"});
        for (double step : steps)
            table.appendRow({formatDoubleWithLocale(locale, step, false, -1, true)});
        TableNode node(table);
        auto kind = makeKind<TransformTotal>(node);
        setColumn(*kind, "Column", node, "v");
        const Dataset out = runKind(*kind, node);
        // Restored before the first check, because a failing QCOMPARE returns from the function at
        // once and would leave later tests in this locale.
        QLocale::setDefault(before);
        QStringList expected;
        double running = 0;
        for (double step : steps) {
            running += step;
            expected.append(formatDoubleWithLocale(locale, running, false, -1, true));
        }
        QCOMPARE(columnTexts(out, 1), expected);
        QVERIFY(kind->warnings().isEmpty());
    }

    void invalidValuesAreReported()
    {
        TableNode node(makeTable({"v", "1", "", "a", "2", "b", "c", "d"}));
        // No column is set here, yet the table's single column is totalled; with two columns, as
        // in namesAndMessages, the option stays unset and is reported.
        auto kind = makeKind<TransformTotal>(node);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 1), (QStringList{"1", "1", "1", "3", "3", "3", "3"}));
        // Rows are counted from 1 below the header. Five cells are invalid: four are listed and
        // the last is only counted.
        QCOMPARE(kind->warnings(), (QStringList{"'' is not a numerical value in row 2",
                                                "'a' is not a numerical value in row 3",
                                                "'b' is not a numerical value in row 5",
                                                "'c' is not a numerical value in row 6", "+ 1 other"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("2 rows totalled"));
    }

    void namesAndMessages()
    {
        TableNode node(makeTable({"a,b", "1,2"}));
        auto kind = makeKind<TransformTotal>(node);
        // Without a chosen column the result still gains a column, named plainly "Total" and left
        // blank, and no row counts as totalled.
        const Dataset none = runKind(*kind, node);
        QCOMPARE(none.header(), (QStringList{"a", "b", "Total"}));
        QCOMPARE(columnTexts(none, 2), QStringList{""});
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 rows totalled"));
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('Column')"});

        setColumn(*kind, "Column", node, "b");
        // The given name is used once automatic naming is off; otherwise the header is "Total"
        // followed by the source column's name.
        setValue(*kind, "Auto_New_Name", false);
        setValue(*kind, "New_Name", QStringLiteral("Running"));
        QCOMPARE(runKind(*kind, node).header(), (QStringList{"a", "b", "Running"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 row totalled"));
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 1);

        // Without a header, columns go by their number from 1, so "2" is the second column and its
        // totals are 2 and 2+4=6.
        TableNode plain(makeTable({"1,2", "3,4"}, false));
        auto unheaded = makeKind<TransformTotal>(plain);
        setColumn(*unheaded, "Column", plain, "2");
        const Dataset out = runKind(*unheaded, plain);
        QCOMPARE(out.header(), (QStringList{"1", "2", "Total 2"}));
        QCOMPARE(columnTexts(out, 2), (QStringList{"2", "6"}));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstAnalysisTotal)
#include "tst_analysistotal.moc"
