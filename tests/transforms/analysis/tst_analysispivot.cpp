/*
 * Checks TransformPivot, which groups a table's rows by the texts of its pivot rows and pivot
 * columns and summarises a value column for every group, with totals. Most tests set the transform
 * up with makePivot, run it on a small table and compare header and rows with literal texts. The
 * larger ones compare runs on one thread and on many, keys stored in two ways, or the cells with
 * listSummary, which works a group's result out from its full list of values.
 */
#include "transforms/analysis/TransformPivot.h"

#include "data/Conversion.h"
#include "data/ReadTable.h"
#include "data/Statistics.h"
#include "TableRows.h"
#include "testmain.h"
#include "transform/SortColumn.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>
#include <QSet>

class TstAnalysisPivot : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Turns column names into the value of a pivot list option. Names become column ids through
    // their position in the header, so they must exist in the node's table: indexOf gives -1 for
    // an unknown one.
    static QVariant pivotList(const TableNode &node, const QStringList &names)
    {
        QList<SortColumn> entries;
        for (const QString &name : names)
            entries.append(SortColumn(node.dataset().columnId(node.dataset().columnNames().indexOf(name)), true));
        return sortColumnsToVariant(entries);
    }

    // A pivot of the node's table: rows and columns name the pivot rows and pivot columns.
    static std::unique_ptr<TransformPivot> makePivot(TableNode &node, const QStringList &rows,
                                                     const QStringList &columns, const QString &values,
                                                     const QString &function = QStringLiteral("Sum"))
    {
        auto kind = makeKind<TransformPivot>(node);
        // Mind the crossed keys: the option "Columns" holds the pivot rows and "Rows" holds the
        // pivot columns. Tests that set the options themselves, such as emptyResults, must do the
        // same.
        setValue(*kind, "Columns", pivotList(node, rows));
        setValue(*kind, "Rows", pivotList(node, columns));
        // "Sum" is the key of the value column whatever the function is; the function itself is
        // chosen by "Summarize_As".
        setColumn(*kind, "Sum", node, values);
        setValue(*kind, "Summarize_As", function);
        return kind;
    }

    // The summary of value texts by the position of a Summarize_As option, worked out over the
    // whole list at once: numbers (texts that read as numbers, currency symbols ignored) for the
    // numeric functions, non-empty texts for the counts.
    static QString listSummary(int function, const QStringList &values)
    {
        QList<double> numbers;
        QStringList texts;
        for (const QString &value : values) {
            bool ok = false;
            const double number = parseDouble(value, false, true, &ok);
            // A value such as "n/a" is left out of the numbers but still kept among the texts, so
            // it counts for Count and Count distinct and for nothing else.
            if (ok)
                numbers.append(number);
            if (!value.isEmpty())
                texts.append(value);
        }
        const auto text = [](double value) { return formatDouble(value, false, -1, true); };
        // The position is matched against the enum of the transform, so the options of
        // Summarize_As must stand in the order of that enum.
        switch (function) {
        case TransformPivot::Sum:
            return text(listSum(numbers));
        case TransformPivot::Minimum:
            return text(listMin(numbers, nullptr));
        case TransformPivot::Maximum:
            return text(listMax(numbers, nullptr));
        case TransformPivot::Average:
            return text(listMean(numbers));
        case TransformPivot::Median:
            return text(listMedian(numbers));
        // Several values can be equally frequent, so the mode is a list of numbers and not a
        // single one.
        case TransformPivot::Mode:
            return formatDoubleList(listModes(numbers));
        case TransformPivot::StandardDeviation:
            return text(listStdDev(0, numbers, nullptr));
        case TransformPivot::Count:
            return formatInteger(texts.size());
        case TransformPivot::CountDistinct:
            // The set keeps texts that differ in case apart, as the transform must: a and A are
            // two.
            return formatInteger(QSet<QString>(texts.begin(), texts.end()).size());
        default:
            return QString();
        }
    }

    // Six rows out of order, so that results also show the sorting. East has two sales in 2020, 1
    // and 3. North has none in 2020, which gives a cell without values. All six add up to 22.
    static Dataset sales()
    {
        return makeTable({"Region,Year,Sales", "West,2021,5", "East,2020,1", "East,2021,2", "West,2020,4",
                          "East,2020,3", "North,2021,7"});
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    // Keys of one and of two columns are grouped and numbers read on every core; the table,
    // drill-down, problems and progress stay those of one thread, sums added in row order.
    void everyCoreGivesTheResultOfOne_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("function");
        // Five warnings are four named values and one line for the rest, as n/a alone stands in 25
        // rows. Counting distinct texts does not complain about them, and its single warning is
        // for the pivot rows, which that case leaves empty.
        QTest::addColumn<int>("warnings");

        QTest::newRow("sum, one key each") << QStringList{"Region"} << QStringList{"Year"} << "Sum" << 5;
        QTest::newRow("median, two row keys") << QStringList{"Region", "Month"} << QStringList{"Year"} << "Median"
                                              << 5;
        QTest::newRow("count distinct, columns only") << QStringList{} << QStringList{"Year", "Region"}
                                                      << "Count distinct" << 1;
    }

    void everyCoreGivesTheResultOfOne()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, columns);
        QFETCH(QString, function);
        QFETCH(int, warnings);

        // Fractions whose sums depend on the order they are added in, a few texts and empty cells.
        QStringList lines{"Region,Year,Month,Sales"};
        // Tenths have no exact binary form, so adding them in another order can change the last
        // digits of a sum, and the small term makes the values differ from row to row. The test
        // for n/a comes first. For r = 1 the value is 0.1000001, for r = 3 it is n/a and for r =
        // 41 it is empty.
        for (int r = 0; r < 2400; ++r) {
            const QString sales = r % 97 == 3 ? QStringLiteral("n/a")
                                  : r % 41 == 0 ? QString()
                                                : QString::number(0.1 * (r % 23) + 1e-7 * r, 'g', 12);
            lines.append(QStringLiteral("%1,%2,%3,%4")
                             .arg(r % 13 == 0 ? QString() : QStringLiteral("R%1").arg(r % 5))
                             .arg(2000 + r % 7)
                             .arg(r % 12 + 1)
                             .arg(sales));
        }
        TableNode node(makeTable(lines));
        auto kind = makePivot(node, rows, columns, "Sales", function);
        setValue(*kind, "Drilldown", true);

        const RunOutcome single = runOnThreads(*kind, node, 1, 50);
        // Makes sure that several pivot columns were built before the two runs are compared.
        QVERIFY(single.header.size() > 4);
        QCOMPARE(single.warnings.size(), warnings);
        compareOutcomes(runOnThreads(*kind, node, 0, 50), single);
    }

    // A key column whose texts each have a storage of their own is grouped by their characters,
    // one whose equal texts share a storage by the storages: the same texts give the same table,
    // drill-down, problems and progress either way, with one key column or two.
    void keysStoredApartGroupAsShared_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("function");

        QTest::newRow("sum, one key each") << QStringList{"Code"} << QStringList{"Year"} << "Sum";
        QTest::newRow("median, two row keys") << QStringList{"Region", "Code"} << QStringList{} << "Median";
    }

    void keysStoredApartGroupAsShared()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, columns);
        QFETCH(QString, function);

        // More rows than the cells looked at to tell how a column is stored.
        Dataset apart = makeTable({"Region,Code,Year,Sales"});
        // Copied while still without rows, so both tables have the same header and differ only in
        // how their cells are stored.
        Dataset shared = apart;
        QHash<QString, QString> pool;
        ReadTable::Rows apartRows;
        ReadTable::Rows sharedRows;
        for (int r = 0; r < 20000; ++r) {
            const QStringList texts{r % 13 == 0 ? QString() : QStringLiteral("R%1").arg(r % 5),
                                    QStringLiteral("c%1").arg(r * 7 % 40), QString::number(2000 + r % 7),
                                    r % 97 == 3 ? QStringLiteral("n/a") : QString::number(0.25 * (r % 23))};
            QStringList own;
            QStringList pooled;
            // Every text goes into both tables. The first gets a fresh copy of the characters. The
            // second gets the pooled text: value returns the one stored earlier, or this one if it
            // is new, and insert puts it back, so later equal texts share the storage of the
            // first.
            for (const QString &text : texts) {
                own.append(QString(text.constData(), text.size()));
                pooled.append(pool.insert(text, pool.value(text, text)).value());
            }
            apartRows.append(own);
            sharedRows.append(pooled);
        }
        ReadTable::takeRows(apart, apart.columnCount(), std::move(apartRows));
        ReadTable::takeRows(shared, shared.columnCount(), std::move(sharedRows));

        RunOutcome outcomes[2];
        // Both runs use the same options and threads, so a difference in the outcome can come only
        // from how the texts are stored.
        for (int stored = 0; stored < 2; ++stored) {
            TableNode node(stored == 0 ? apart : shared);
            auto kind = makePivot(node, rows, columns, "Sales", function);
            setValue(*kind, "Drilldown", true);
            outcomes[stored] = runOnThreads(*kind, node, 0, 500);
        }
        // An empty table or a run without problems would compare equal too easily, so rows and
        // warnings are required first.
        QVERIFY(outcomes[1].rows.size() > 4);
        QVERIFY(!outcomes[1].warnings.isEmpty());
        compareOutcomes(outcomes[0], outcomes[1]);
    }

    // A median needs every number of its cell or total: each total the table shows has them all.
    void medianTotals_data()
    {
        QTest::addColumn<QString>("totalType");
        QTest::addColumn<QStringList>("rows");

        // Totals cannot be worked out from the cells shown. The column total for 2020 is the
        // median of 1, 3 and 4, which is 3, while the overall one is that of 1, 2, 3, 4, 5 and 7,
        // which is 3.5. North has no value in 2020 and shows 0, yet that 0 is not among the
        // numbers of the column total.
        QTest::newRow("rows and columns") << "Rows and columns"
                                          << QStringList{"East,2,2,2", "North,0,7,7", "West,4,5,4.5",
                                                         "Grand Median,3,5,3.5"};
        QTest::newRow("rows") << "Rows" << QStringList{"East,2,2,2", "North,0,7,7", "West,4,5,4.5"};
        QTest::newRow("columns") << "Columns"
                                 << QStringList{"East,2,2", "North,0,7", "West,4,5", "Grand Median,3,5"};
    }

    void medianTotals()
    {
        QFETCH(QString, totalType);
        QFETCH(QStringList, rows);

        TableNode node(sales());
        auto kind = makePivot(node, {"Region"}, {"Year"}, "Sales", "Median");
        setValue(*kind, "Total_Type", totalType);
        QCOMPARE(rowTexts(runKind(*kind, node)), rows);
    }

    void layoutByTotals_data()
    {
        QTest::addColumn<bool>("totals");
        QTest::addColumn<QString>("totalType");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("rows");

        // The cell of East in 2020 adds 1 and 3. The last column adds up each row, and the last
        // line adds up each column.
        const QStringList full{"East,4,2,6", "North,0,7,7", "West,4,5,9", "Grand Sum,8,14,22"};
        QTest::newRow("rows and columns") << true << "Rows and columns"
                                          << QStringList{"Region", "2020", "2021", "Grand Sum"} << full;
        // Total type "Rows" means a total for each row and so adds a column at the right;
        // "Columns" adds the line at the bottom. Here mid(0, 3) drops that line.
        QTest::newRow("rows") << true << "Rows" << QStringList{"Region", "2020", "2021", "Grand Sum"}
                              << QStringList(full.mid(0, 3));
        QTest::newRow("columns") << true << "Columns" << QStringList{"Region", "2020", "2021"}
                                 << QStringList{"East,4,2", "North,0,7", "West,4,5", "Grand Sum,8,14"};
        // With totals switched off the total type has no effect, even when it asks for both.
        QTest::newRow("no totals") << false << "Rows and columns" << QStringList{"Region", "2020", "2021"}
                                   << QStringList{"East,4,2", "North,0,7", "West,4,5"};
    }

    void layoutByTotals()
    {
        QFETCH(bool, totals);
        QFETCH(QString, totalType);
        QFETCH(QStringList, header);
        QFETCH(QStringList, rows);

        TableNode node(sales());
        auto kind = makePivot(node, {"Region"}, {"Year"}, "Sales");
        setValue(*kind, "Totals", totals);
        setValue(*kind, "Total_Type", totalType);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), header);
        QCOMPARE(rowTexts(out), rows);
        QCOMPARE(kind->resultMessage(), QStringLiteral("Pivot table created"));
        QVERIFY(kind->warnings().isEmpty());
    }

    void onlyPivotRowsOrOnlyPivotColumns_data()
    {
        QTest::addColumn<bool>("byRows");
        QTest::addColumn<bool>("totals");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("rows");

        // With pivot rows alone the Grand Sum column is the only one with values, so it stays when
        // totals are off, and just the closing line goes.
        QTest::newRow("rows, totals") << true << true << QStringList{"Region", "Grand Sum"}
                                      << QStringList{"East,6", "North,7", "West,9", "Grand Sum,22"};
        QTest::newRow("rows, no totals") << true << false << QStringList{"Region", "Grand Sum"}
                                         << QStringList{"East,6", "North,7", "West,9"};
        // With pivot columns alone there is a single line named Grand Sum. Turning totals off
        // removes its last cell, 22, but not the line itself.
        QTest::newRow("columns, totals") << false << true << QStringList{"Year", "2020", "2021", "Grand Sum"}
                                         << QStringList{"Grand Sum,8,14,22"};
        QTest::newRow("columns, no totals") << false << false << QStringList{"Year", "2020", "2021"}
                                            << QStringList{"Grand Sum,8,14"};
    }

    void onlyPivotRowsOrOnlyPivotColumns()
    {
        QFETCH(bool, byRows);
        QFETCH(bool, totals);
        QFETCH(QStringList, header);
        QFETCH(QStringList, rows);

        TableNode node(sales());
        auto kind = byRows ? makePivot(node, {"Region"}, {}, "Sales") : makePivot(node, {}, {"Year"}, "Sales");
        setValue(*kind, "Totals", totals);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), header);
        QCOMPARE(rowTexts(out), rows);
    }

    void multiPartKeysAndEmptyParts()
    {
        // The second row lacks Region and Size, the third lacks all four key parts and the fourth
        // lacks Kind and Size. Empty parts still form groups of their own and are not dropped.
        TableNode node(makeTable({"Region,Year,Kind,Size,Sales", "East,2020,a,x,1", ",2020,a,,2", ",,,,3",
                                  "East,2020,,,4"}));
        auto kind = makePivot(node, {"Region", "Year"}, {"Kind", "Size"}, "Sales");
        // Non_Calc decides what a cell without values shows: nothing with "Empty", 0 with "Zero",
        // as the second run checks.
        setValue(*kind, "Non_Calc", QStringLiteral("Empty"));
        const Dataset out = runKind(*kind, node);
        // Parts are joined with a slash and an empty one is written as (Empty). A column key with
        // two empty parts keeps both, whereas the row key with two empty parts is written as one
        // (Empty) in the lines below.
        QCOMPARE(out.header(),
                 (QStringList{"Region/Year", "(Empty)/(Empty)", "a/(Empty)", "a/x", "Grand Sum"}));
        QCOMPARE(rowTexts(out), (QStringList{"(Empty),3,,,3", "(Empty)/2020,,2,,2", "East/2020,4,,1,5",
                                             "Grand Sum,7,2,1,10"}));

        // The delimiter is used in the name of the first column as well as in the keys.
        setValue(*kind, "Delimiter", QStringLiteral(" | "));
        setValue(*kind, "Non_Calc", QStringLiteral("Zero"));
        const Dataset piped = runKind(*kind, node);
        QCOMPARE(piped.header().at(0), QStringLiteral("Region | Year"));
        QCOMPARE(rowTexts(piped).at(1), QStringLiteral("(Empty) | 2020,0,2,0,2"));
    }

    void keysInCodeUnitOrder()
    {
        // Keys are sorted as texts by code unit, not as numbers or words: 10 comes before 9
        // because 1 is less than 9, and the capital B before the small a. The total line stays
        // last whatever its text.
        TableNode node(makeTable({"k,c,v", "a,y,1", "B,x,1", "9,y,1", "10,x,1"}));
        auto kind = makePivot(node, {"k"}, {"c"}, "v");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), (QStringList{"10", "9", "B", "a", "Grand Sum"}));
    }

    void nonNumericValuesAreCappedWarnings_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("bad");
        QTest::addColumn<QStringList>("tail");

        // Four values are named at most. Six bad ones leave "+ 2 others", five leave "+ 1 other"
        // in the singular, and exactly four need no such line. The counts accept texts, so they
        // give no warning.
        QTest::newRow("six under sum") << "Sum" << 6 << QStringList{"+ 2 others"};
        QTest::newRow("five under median") << "Median" << 5 << QStringList{"+ 1 other"};
        QTest::newRow("four under average") << "Average" << 4 << QStringList{};
        QTest::newRow("count is silent") << "Count" << 6 << QStringList{};
    }

    void nonNumericValuesAreCappedWarnings()
    {
        QFETCH(QString, function);
        QFETCH(int, bad);
        QFETCH(QStringList, tail);

        QStringList lines{"k,v", "a,1"};
        // Empty cells are among the bad values, so they too are expected as "''" in the warnings
        // of the numeric functions.
        const QStringList badValues{"x", "", "y", "", "z", "w"};
        for (int i = 0; i < bad; ++i)
            lines.append(QStringLiteral("a,") + badValues.at(i));
        TableNode node(makeTable(lines));
        auto kind = makePivot(node, {"k"}, {}, "v", function);
        const Dataset out = runKind(*kind, node);
        // Without pivot columns the unset-option check still names that list.
        const QString unset = QStringLiteral("1 option not set ('Pivot columns')");
        // Of the seven values the count leaves out the two empty ones: 1, x, y, z and w make 5.
        if (function == QLatin1String("Count")) {
            QCOMPARE(kind->warnings(), QStringList{unset});
            QCOMPARE(cellCopy(out, 0, 1), QStringLiteral("5"));
            return;
        }
        QStringList expected;
        // Rows count from 1 and the first holds the good value, so bad value i stands in row i +
        // 2.
        for (int i = 0; i < qMin(bad, 4); ++i) {
            expected.append(QStringLiteral("'%1' is not a numerical value in column 'v' at row %2")
                                .arg(badValues.at(i))
                                .arg(i + 2));
        }
        expected.append(tail);
        expected.append(unset);
        QCOMPARE(kind->warnings(), expected);
        // The bad values add nothing to a sum and take no part in a median or an average, so all
        // three give the one good number.
        QCOMPARE(cellCopy(out, 0, 1), QStringLiteral("1"));
    }

    void summaryFunctions_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");

        // Read as the numbers 3, 1, 2, 2 and 4.5 they add up to 12.5. The average divides by 5 and
        // not by 6, as x is left out, while Count includes it.
        const QStringList mixed{"3", "$1", "x", "2", "2", "4.5"};
        QTest::newRow("sum") << "Sum" << mixed << "12.5";
        QTest::newRow("minimum") << "Minimum" << mixed << "1";
        QTest::newRow("maximum") << "Maximum" << mixed << "4.5";
        QTest::newRow("average") << "Average" << mixed << "2.5";
        QTest::newRow("median") << "Median" << mixed << "2";
        // Both 1 and 3 occur twice, so both are given, in ascending order.
        QTest::newRow("mode") << "Mode" << QStringList{"3", "1", "3", "1", "2"} << "1,3";
        // The squared distances from the mean 5 add up to 32, which is divided by 8 - 1: the root
        // of 32 / 7 is 2.138. Dividing by 8 would give exactly 2.
        QTest::newRow("standard deviation") << "Standard deviation" << QStringList{"2", "4", "4", "4", "5", "5", "7", "9"}
                                            << "2.1380899352994";
        QTest::newRow("count") << "Count" << mixed << "6";
        QTest::newRow("count distinct") << "Count distinct" << QStringList{"a", "A", "a"} << "2";
        // A group without numbers gives 0 for a sum or a minimum but an empty text for a mode.
        QTest::newRow("sum without numbers") << "Sum" << QStringList{"x"} << "0";
        QTest::newRow("minimum without numbers") << "Minimum" << QStringList{"x"} << "0";
        QTest::newRow("mode without numbers") << "Mode" << QStringList{"x"} << "";
        // One value would mean dividing by 1 - 1, so the result for it is fixed at 0.
        QTest::newRow("deviation of one") << "Standard deviation" << QStringList{"5"} << "0";
    }

    // Each function's summary of one group: numbers read past currency symbols, texts that are
    // no number left out of the numeric functions, counted by the counts.
    void summaryFunctions()
    {
        QFETCH(QString, function);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);

        QStringList lines{"k,v"};
        for (const QString &value : values)
            lines.append(QStringLiteral("g,") + value);
        TableNode node(makeTable(lines));
        auto kind = makePivot(node, {"k"}, {}, "v", function);
        const Dataset out = runKind(*kind, node);
        // There is one group and no pivot column, so the cell beside its key is the summary of the
        // whole list.
        QCOMPARE(cellCopy(out, 0, 1), expected);
    }

    // Over many groups every cell, row total, column total and the overall cell equal the list
    // summary of the same value texts.
    void cellsAgreeWithListSummaries()
    {
        QStringList lines{"r,c,v"};
        QHash<QString, QStringList> cellValues;
        QHash<QString, QStringList> rowValues;
        QHash<QString, QStringList> columnValues;
        QStringList allValues;
        // The remainders by 7 and by 5 meet in all 35 combinations, so no cell is without values.
        // The numbers are multiples of 0.25, exact in binary, so the order of adding cannot make
        // the transform and the list summary differ.
        for (int i = 0; i < 400; ++i) {
            const QString r = QString::number(i % 7);
            const QString c = QString::number(i % 5);
            const QString v = i % 13 == 0 ? QStringLiteral("n/a") : QString::number((i * 37) % 11 * 0.25);
            lines.append(QStringList{r, c, v}.join(QLatin1Char(',')));
            // The bar keeps the two parts of the key apart; the lookups below build the same form
            // from output positions.
            cellValues[r + QLatin1Char('|') + c].append(v);
            rowValues[r].append(v);
            columnValues[c].append(v);
            allValues.append(v);
        }
        TableNode node(makeTable(lines));
        // Covers the nine functions by position. The option's text is looked up under the same
        // number that listSummary receives, so both must mean the same function.
        for (int function = 0; function <= 8; ++function) {
            auto kind = makePivot(node, {"r"}, {"c"}, "v");
            kind->parameter(QStringLiteral("Summarize_As"))
                ->setValue(kind->parameter(QStringLiteral("Summarize_As"))->options().toStringList().at(function));
            const Dataset out = runKind(*kind, node);
            // Seven row keys and the total line make 8 rows; the key column, five column keys and
            // the total column make 7 columns.
            QCOMPARE(out.rowCount(), 8);
            QCOMPARE(out.columnCount(), 7);
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    // Keys are single digits, so sorting them as texts gives 0, 1, 2 and so on,
                    // and an output position is also the key it stands for.
                    const QString key = QStringLiteral("%1|%2").arg(row).arg(column);
                    QCOMPARE(cellCopy(out, row, column + 1), listSummary(function, cellValues.value(key)));
                }
                QCOMPARE(cellCopy(out, row, 6), listSummary(function, rowValues.value(QString::number(row))));
            }
            for (int column = 0; column < 5; ++column)
                QCOMPARE(cellCopy(out, 7, column + 1), listSummary(function, columnValues.value(QString::number(column))));
            QCOMPARE(cellCopy(out, 7, 6), listSummary(function, allValues));
        }
    }

    void drilldownRowsAreTheNonEmptySourceRows()
    {
        TableNode node(makeTable({"Region,Year,Sales", "East,2020,1", "East,2020,", "West,2020,2", "East,2021,3",
                                  "East,2020,4"}));
        auto kind = makePivot(node, {"Region"}, {"Year"}, "Sales");
        setValue(*kind, "Drilldown", true);
        QVERIFY(kind->keepsDrilldown());
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), (QStringList{"East,5,3,8", "West,2,0,2", "Grand Sum,7,3,10"}));
        // Source row 1 belongs to East and 2020 as well, but its value is empty, so it is not
        // listed. The row total lists the rows of both years, the column total those of both
        // regions.
        QCOMPARE(out.drilldownRows(0, 1), (QList<RowIndex>{0, 4}));
        QCOMPARE(out.drilldownRows(0, 3), (QList<RowIndex>{0, 3, 4}));
        QCOMPARE(out.drilldownRows(2, 1), (QList<RowIndex>{0, 2, 4}));
        // West has no row in 2021, so there is nothing to list. The overall cell has no list
        // either, although it shows the total 10.
        QVERIFY(out.drilldownRows(1, 2).isEmpty());
        QVERIFY(out.drilldownRows(2, 3).isEmpty());

        setValue(*kind, "Drilldown", false);
        QVERIFY(runKind(*kind, node).drilldown().isEmpty());
    }

    void emptyResults_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("withValues");
        QTest::addColumn<QString>("message");

        // Without a value column there is neither a table nor a message. The other two cases do
        // report a created table, though it has no columns.
        QTest::newRow("no values column") << QStringList{"k,v", "a,1"} << false << "";
        QTest::newRow("no rows") << QStringList{"k,v"} << true << "Pivot table created";
        // Rows whose values are all empty are treated like no rows: the groups a and b do not
        // appear.
        QTest::newRow("only empty values") << QStringList{"k,v", "a,", "b,"} << true << "Pivot table created";
    }

    void emptyResults()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, withValues);
        QFETCH(QString, message);

        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformPivot>(node);
        // "Columns" holds the pivot rows, so k is the row key here and no pivot column is set.
        setValue(*kind, "Columns", pivotList(node, {"k"}));
        if (withValues)
            setColumn(*kind, "Sum", node, "v");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 0);
        QCOMPARE(kind->resultMessage(), message);
    }

    void enabledStatesAndBinding()
    {
        TableNode node(sales());
        auto kind = makeKind<TransformPivot>(node);
        // Reads the states anew at every call, so the same lambda serves after each change of the
        // options.
        const auto states = [&]() {
            QStringList texts;
            for (const EnabledOption &state : kind->parameterEnabledStates())
                texts.append(QStringLiteral("%1=%2").arg(state.key).arg(state.enabled));
            return texts;
        };
        QCOMPARE(states(), (QStringList{"Total_Type=0", "Delimiter=0"}));
        setValue(*kind, "Columns", pivotList(node, {"Region", "Year"}));
        setValue(*kind, "Rows", pivotList(node, {"Sales"}));
        // Two pivot rows give the delimiter something to join, and with both lists filled the kind
        // of total can be chosen. Switching totals off disables that choice but leaves the
        // delimiter enabled.
        QCOMPARE(states(), (QStringList{"Total_Type=1", "Delimiter=1"}));
        setValue(*kind, "Totals", false);
        QCOMPARE(states(), (QStringList{"Total_Type=0", "Delimiter=1"}));

        // An empty list of inputs must leave the options bound to the node they had, so a lost
        // connection does not clear them.
        kind->bindParametersToInputs({}, false);
        QCOMPARE(kind->parameter(QStringLiteral("Sum"))->columnSource(), &node);
        TableNode other(sales(), 9);
        // A new node with the same columns takes over both pivot lists, not just the value column.
        kind->bindParametersToInputs({&other}, true);
        QCOMPARE(kind->parameter(QStringLiteral("Rows"))->columnSource(), &other);
        QCOMPARE(kind->parameter(QStringLiteral("Columns"))->columnSource(), &other);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstAnalysisPivot)
#include "tst_analysispivot.moc"
