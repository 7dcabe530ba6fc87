/*
 * Runs TransformMoving over small and generated tables and compares the column it appends, the
 * header, the warnings and the result message with expected ones. Qt Test calls a slot that has a
 * _data partner once for each row of that partner, and the slot fetches the row's fields by name.
 * Expected texts come from literals, from a plain recomputation over the same cells, or from the
 * same transform run on one thread. The recomputation shows the window rule: a row's window is the
 * Interval rows ending at row + Offset, and cells that do not parse as numbers are left out of it.
 */
#include "data/Conversion.h"
#include "ThreadLimit.h"
#include "data/StaticTexts.h"
#include "data/Statistics.h"
#include "transforms/column/TransformMoving.h"

#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>
#include <QRandomGenerator>

namespace {

// The source column is index 0, so the tests read the transform's new column at index 1. An empty
// list gives a table with a header and no rows.
Dataset valuesTable(const QStringList &values)
{
    Dataset table;
    table.setColumnCount(1);
    table.setHeader({"V"});
    for (const QString &value : values)
        table.appendRow({value});
    return table;
}

QStringList oneToTen()
{
    QStringList values;
    for (int i = 1; i <= 10; ++i)
        values.append(QString::number(i));
    return values;
}

} // namespace

class TstColumnMoving : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    // Qt Test calls this before the first test slot. The US English default locale matters to the
    // expected texts: a point for decimals, a comma for groups, and "$" as the currency sign.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void windows_data()
    {
        QTest::addColumn<QString>("calculation");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("fromAvailable");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected");

        const QStringList ten = oneToTen();
        // Row 7 is the first with seven rows to look back on: (1 + ... + 7) / 7 = 4. The six rows
        // before it have incomplete windows and stay empty.
        QTest::newRow("defaults") << "Average" << 7 << 0 << false << ten
                                  << QStringList{"", "", "", "", "", "", "4", "5", "6", "7"};
        QTest::newRow("from available") << "Average" << 7 << 0 << true << ten
                                        << QStringList{"1", "1.5", "2", "2.5", "3", "3.5", "4",
                                                       "5", "6", "7"};
        // Offset 1 moves the window's end one row down, so row 2 sums rows 1 to 3: 1 + 2 + 3 = 6.
        // The first and the last row each lack a neighbour and stay empty.
        QTest::newRow("centred") << "Sum" << 3 << 1 << false << ten
                                 << QStringList{"", "6", "9", "12", "15", "18", "21", "24", "27", ""};
        // With offset -1 a row is not part of its own window: row 4 sums rows 1 to 3 and gives 6.
        QTest::newRow("rows above") << "Sum" << 3 << -1 << false << ten
                                    << QStringList{"", "", "", "6", "9", "12", "15", "18", "21", "24"};
        // Row 1 would cover rows 15 to 21 of a table of ten. Even when calculating from what is
        // available, a window without a single cell gives an empty text, not 0.
        QTest::newRow("window past the end") << "Average" << 7 << 20 << true << ten
                                             << QStringList(QVector<QString>(10).toList());
        QTest::newRow("median of an even count") << "Median" << 4 << 0 << false
                                                 << QStringList{"8", "2", "6", "4"}
                                                 << QStringList{"", "", "", "5"};
        // The windows grow and then slide: {5} gives 5, {5, 1} gives 3, {5, 1, 3} gives 3, and {1,
        // 3, 9} gives 3 once the 5 has left.
        QTest::newRow("median from available") << "Median" << 3 << 0 << true
                                               << QStringList{"5", "1", "3", "9"}
                                               << QStringList{"5", "3", "3", "3"};
        QTest::newRow("range of equal values") << "Range" << 2 << 0 << false
                                               << QStringList{"3", "3", "3"}
                                               << QStringList{"", "0", "0"};
        QTest::newRow("minimum") << "Minimum" << 2 << 0 << true << QStringList{"3", "-1", "7"}
                                 << QStringList{"3", "-1", "-1"};
        QTest::newRow("maximum") << "Maximum" << 2 << 0 << true << QStringList{"3", "-1", "7"}
                                 << QStringList{"3", "3", "7"};
        // A text inside the window does not make it incomplete; it only drops out of the count.
        // Row 3 averages {1, 5} to 3, dividing by two and not by the interval of three.
        QTest::newRow("non-number inside a window") << "Average" << 3 << 0 << false
                                                    << QStringList{"1", "x", "5", "7"}
                                                    << QStringList{"", "", "3", "6"};
        // Row 2 still sums to 1 because one number remains beside the "x". Row 3 holds only "x"
        // and an empty cell, so it has no sum at all.
        QTest::newRow("only non-numbers") << "Sum" << 2 << 0 << false
                                          << QStringList{"1", "x", "", "2"}
                                          << QStringList{"", "1", "", "2"};
        QTest::newRow("currency") << "Sum" << 1 << 0 << false << QStringList{"$12.50", "3"}
                                  << QStringList{"12.5", "3"};
        // The interval may be far larger than the table; each window then simply starts at row 1,
        // as in (1 + 2 + 6) / 3 = 3.
        QTest::newRow("huge interval") << "Average" << 999999 << 0 << true
                                       << QStringList{"1", "2", "6"} << QStringList{"1", "1.5", "3"};
    }

    void windows()
    {
        QFETCH(QString, calculation);
        QFETCH(int, interval);
        QFETCH(int, offset);
        QFETCH(bool, fromAvailable);
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);

        TableNode node(valuesTable(values));
        auto kind = makeKind<TransformMoving>(node);
        // No Column has been set here: the transform must have picked the table's only column
        // itself, and columnNumber() counts from 1.
        QCOMPARE(kind->parameter("Column")->columnNumber(), 1);
        setValue(*kind, "Calculation", calculation);
        setValue(*kind, "Interval", interval);
        setValue(*kind, "Offset", offset);
        setValue(*kind, "Incomplete", fromAvailable ? "Calculate from available" : "Set empty");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 1), expected);
        // A null QString equals an empty one in Qt, so the count takes in every "" of the expected
        // list. The even median case writes one value and so covers the singular "1 value
        // calculated".
        const int written = expected.size() - expected.count(QString());
        QCOMPARE(kind->resultMessage(), QStringLiteral("%1 %2 calculated")
                                            .arg(written)
                                            .arg(written == 1 ? "value" : "values"));
        // The extra parentheses are needed: the preprocessor would otherwise split the braced list
        // at its comma and hand QCOMPARE too many arguments.
        QCOMPARE(out.header(), (QStringList{"V", "Moving " + calculation + " V"}));
    }

    // The sliding structures give what the list statistics give window by window.
    void slidingAgreesWithListStatistics_data()
    {
        QTest::addColumn<QString>("calculation");
        QTest::addColumn<int>("interval");
        QTest::newRow("median") << "Median" << 50;
        QTest::newRow("median of a short window") << "Median" << 6;
        QTest::newRow("range of a short window") << "Range" << 7;
        QTest::newRow("minimum") << "Minimum" << 50;
        QTest::newRow("maximum") << "Maximum" << 9;
        QTest::newRow("range") << "Range" << 300;
        // With 6000 rows and an offset of -3, this window still grows until row index 5002 and
        // drops cells from its far end after that, so both phases are compared.
        QTest::newRow("long sum") << "Sum" << 5000;
        QTest::newRow("long average") << "Average" << 5000;
    }

    void slidingAgreesWithListStatistics()
    {
        QFETCH(QString, calculation);
        QFETCH(int, interval);

        // The fixed seed makes the generator produce the same cells on each run, so a failure can
        // be repeated.
        QRandomGenerator generator(7);
        QStringList values;
        QList<double> numbers;
        for (int i = 0; i < 6000; ++i) {
            const int value = int(generator.bounded(2000)) - 1000;
            // Every 11th cell is text: left out of the windows.
            values.append(i % 11 == 5 ? QStringLiteral("n/a") : QString::number(value));
            // Text cells get a number here too, which keeps this list's indexes equal to the row
            // indexes. The window loop below has to skip those entries by the same i % 11 test.
            numbers.append(value);
        }
        const int offset = -3;
        TableNode node(valuesTable(values));
        auto kind = makeKind<TransformMoving>(node);
        setValue(*kind, "Calculation", calculation);
        setValue(*kind, "Interval", interval);
        setValue(*kind, "Offset", offset);
        setValue(*kind, "Incomplete", "Calculate from available");
        const Dataset out = runKind(*kind, node);
        // Checking each 7th row saves time without favouring certain rows: 7 and 11 share no
        // factor, so the sampled rows fall on all positions of the text pattern.
        for (int r = 0; r < values.size(); r += 7) {
            QList<double> window;
            // The window is clamped at the top only, because the negative offset keeps its end
            // inside the table. At r = 0 the end is -3, the loop does not run and an empty text is
            // expected; at r = 7 with an interval of 6 it covers rows 0 to 4.
            for (int i = std::max(0, r + offset - interval + 1); i <= r + offset; ++i) {
                if (i % 11 != 5)
                    window.append(numbers.at(i));
            }
            QString expected;
            if (!window.isEmpty()) {
                bool ok = false;
                double value = 0;
                if (calculation == "Median")
                    value = listMedian(window, &ok);
                else if (calculation == "Minimum")
                    value = listMin(window, &ok);
                else if (calculation == "Maximum")
                    value = listMax(window, &ok);
                else if (calculation == "Range")
                    value = listMax(window, &ok) - listMin(window, &ok);
                else if (calculation == "Sum")
                    value = listSum(window);
                else
                    value = listMean(window, &ok);
                // Cells are compared as texts, so the number must be formatted first. The source
                // values are whole numbers of at most 1000 in size, so sums over 5000 of them are
                // exact in a double and do not depend on the order of adding.
                expected = formatDouble(value, false, -1, true);
            }
            QCOMPARE(cellCopy(out, r, 1), expected);
        }
    }

    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<QString>("calculation");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("fromAvailable");

        // 400 rows in ranges of 5, blocks of 20: windows reach across several ranges and
        // blocks, back and ahead.
        QTest::newRow("average") << "Average" << 7 << 0 << false;
        // Interval 9 with offset 4 spans r - 4 to r + 4, so a range of rows needs cells from the
        // ranges on both sides of it.
        QTest::newRow("sum ahead, from available") << "Sum" << 9 << 4 << true;
        QTest::newRow("median, long window") << "Median" << 37 << -2 << true;
        QTest::newRow("minimum") << "Minimum" << 12 << 0 << false;
        QTest::newRow("range, window of one") << "Range" << 1 << 0 << false;
        // A window wider than the 400 rows only ever gains cells; none leaves it again.
        QTest::newRow("maximum, wider than the table") << "Maximum" << 500 << 0 << true;
        QTest::newRow("sliding sum") << "Average" << 5000 << 0 << true;
    }

    // Runs one configured transform twice over the same table, first limited to one thread and
    // then not, and requires equal cells, warnings and message. The numbers all end in .5, which a
    // double holds exactly, so splitting a sum differently cannot change its last digits.
    void parallelMatchesOneThread()
    {
        QFETCH(QString, calculation);
        QFETCH(int, interval);
        QFETCH(int, offset);
        QFETCH(bool, fromAvailable);

        QRandomGenerator generator(11);
        QStringList values;
        for (int i = 0; i < 400; ++i) {
            // Repeated values, texts scattered over the ranges and a run of texts.
            if (i % 23 == 4 || (i >= 200 && i < 212))
                values.append(QStringLiteral("n%1").arg(i % 3));
            else
                values.append(QString::number(int(generator.bounded(50)) - 10) + QStringLiteral(".5"));
        }
        TableNode node(valuesTable(values));
        auto kind = makeKind<TransformMoving>(node);
        setValue(*kind, "Calculation", calculation);
        setValue(*kind, "Interval", interval);
        setValue(*kind, "Offset", offset);
        setValue(*kind, "Incomplete", fromAvailable ? "Calculate from available" : "Set empty");

        // The lambda confines the ThreadLimit object to this one run: it is destroyed on return,
        // before the second run creates its own.
        const Dataset single = [&] { const ThreadLimit limit(1, 5); return runKind(*kind, node); }();
        // Both are copied now because the same object is run again below, after which it reports
        // on that run.
        const QStringList singleWarnings = kind->warnings();
        const QString singleResult = kind->resultMessage();
        // There are 29 texts: 18 rows with i % 23 == 4 and 12 in the run from 200, with row 211 in
        // both. Four are listed one by one, and the fifth entry counts the other 25.
        QCOMPARE(singleWarnings.size(), 5);
        QCOMPARE(singleWarnings.last(), QStringLiteral("+ 25 others"));

        const Dataset parallel = [&] { const ThreadLimit limit(0, 5); return runKind(*kind, node); }();
        QCOMPARE(columnTexts(parallel, 1), columnTexts(single, 1));
        QCOMPARE(kind->warnings(), singleWarnings);
        QCOMPARE(kind->resultMessage(), singleResult);
    }

    // Parts whose first cells are mostly distinct read the rest without their caches; every
    // cell must still read as itself, and the failures be listed in row order, whichever comes
    // first.
    void distinctAndRepeatedNumbers_data()
    {
        QTest::addColumn<bool>("distinctFirst");
        // Shared: the digits below a million in the process's shared texts, as a reader gives
        // them, read by where they are kept.
        QTest::addColumn<bool>("shared");
        QTest::newRow("distinct, then repeated") << true << false;
        QTest::newRow("repeated, then distinct") << false << false;
        QTest::newRow("distinct shared, then repeated") << true << true;
        QTest::newRow("repeated, then distinct shared") << false << true;
    }

    void distinctAndRepeatedNumbers()
    {
        QFETCH(bool, distinctFirst);
        QFETCH(bool, shared);
        const QStringList repeated{"12", "-3.25", "1,234.5", "$7", "x", " 8 "};
        QStringList values;
        const int half = 30000;
        for (int i = 0; i < 2 * half; ++i) {
            // True for the first half when distinctFirst is set, and for the second half when it
            // is not.
            const bool distinct = (i < half) == distinctFirst;
            values.append(distinct ? (i % 997 == 0 ? QStringLiteral("n%1").arg(i) : QString::number(100000 + i * 3))
                                   : repeated.at(i % repeated.size()));
            int number = 0;
            // The number is assigned inside the comparison, which && completes before the range
            // checks read it. Only a cell that is exactly the canonical digits of its number is
            // swapped: "12" qualifies, while " 8 " and "1,234.5" differ from the text made from
            // toInt() and stay as they are.
            if (shared && values.last() == QString::number(number = values.last().toInt()) && number >= 0
                && number < StaticTexts::numberLimit)
                values.last() = StaticTexts::number(number);
        }
        TableNode node(valuesTable(values));
        auto kind = makeKind<TransformMoving>(node);
        setValue(*kind, "Calculation", "Sum");
        // With a window of one row the sum is the cell's own number, so each output shows how that
        // one cell was read.
        setValue(*kind, "Interval", 1);
        const ThreadLimit limit(0, 4096);
        const Dataset out = runKind(*kind, node);

        const QLocale locale;
        QStringList expected;
        QStringList warnings;
        int failures = 0;
        // Rebuilds the outputs and warnings by parsing each cell afresh in row order, without any
        // caching.
        for (int r = 0; r < values.size(); ++r) {
            bool ok = false;
            const double value = parseDoubleWithLocale(locale, values.at(r), false, true, &ok);
            expected.append(ok ? formatDoubleWithLocale(locale, value, false, -1, true) : QString());
            // The first four failures depend on which half leads: 'n0' in row 1 and 'n997' in row
            // 998 when the distinct half is first, or 'x' in rows 5, 11, 17 and 23 when the
            // repeated half is.
            if (!ok && ++failures <= 4)
                warnings.append(QStringLiteral("'%1' is not a numerical value in row %2").arg(values.at(r)).arg(r + 1));
        }
        // The count is formatted by the locale: the repeated half alone holds 5000 cells of "x",
        // so the number carries a group separator.
        warnings.append(QStringLiteral("+ %1 others").arg(QLocale().toString(failures - 4)));
        QCOMPARE(columnTexts(out, 1), expected);
        QCOMPARE(kind->warnings(), warnings);
    }

    void nonNumericCellsAreReported()
    {
        TableNode node(valuesTable({"a", "1", "", "b", "c", "2", "d", "e"}));
        auto kind = makeKind<TransformMoving>(node);
        setValue(*kind, "Interval", 2);
        const Dataset out = runKind(*kind, node);
        // Six cells fail to parse, the empty one among them, and four are named before the rest
        // are counted. A cell is reported once, though with an interval of 2 it can belong to two
        // windows.
        QCOMPARE(kind->warnings(),
                 (QStringList{"'a' is not a numerical value in row 1",
                              "'' is not a numerical value in row 3",
                              "'b' is not a numerical value in row 4",
                              "'c' is not a numerical value in row 5", "+ 2 others"}));
        // Rows 4, 5 and 8 see only texts in their two-row windows and stay empty. Rows 2 and 3
        // both see the 1, and rows 6 and 7 both see the 2.
        QCOMPARE(columnTexts(out, 1), (QStringList{"", "1", "1", "", "", "2", "2", ""}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("4 values calculated"));
    }

    void namesAndUnsetColumn()
    {
        // Without a header the columns go by their numbers, so the id at index 1 yields the name
        // "Moving Average 2".
        TableNode bare(makeTable({"x,1", "y,2"}, false));
        auto kind = makeKind<TransformMoving>(bare);
        setValue(*kind, "Column", bare.dataset().columnId(1).toVariant());
        setValue(*kind, "Interval", 1);
        Dataset out = runKind(*kind, bare);
        QCOMPARE(out.header(), (QStringList{"1", "2", "Moving Average 2"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("2 values calculated"));

        // An unset Column does not stop the run: a column is still appended, its name lacks the
        // source part, its cells are empty and a warning names the option.
        setValue(*kind, "Column", QVariant());
        setValue(*kind, "Calculation", "Range");
        out = runKind(*kind, bare);
        QCOMPARE(out.header(), (QStringList{"1", "2", "Moving Range"}));
        QCOMPARE(columnTexts(out, 2), (QStringList{"", ""}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 values calculated"));
        QCOMPARE(kind->warnings(), (QStringList{"1 option not set ('Column')"}));

        // New_Name takes effect once Auto_New_Name is off, even though Column is still unset from
        // the step above.
        setValue(*kind, "Auto_New_Name", false);
        setValue(*kind, "New_Name", "Mine");
        QCOMPARE(runKind(*kind, bare).header().last(), QStringLiteral("Mine"));

        TableNode empty(valuesTable({}));
        auto other = makeKind<TransformMoving>(empty);
        out = runKind(*other, empty);
        QCOMPARE(out.header(), (QStringList{"V", "Moving Average V"}));
        QCOMPARE(other->resultMessage(), QStringLiteral("0 values calculated"));
    }
};

// Q_OBJECT is used in a source file here, so the moc output has to be included after the class it
// describes.
MIROVANE_TEST_GUILESS_MAIN(TstColumnMoving)
#include "tst_columnmoving.moc"
