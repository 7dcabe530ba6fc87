/*
 * Checks how TransformImpute fills the empty cells of chosen columns with the average, median or
 * mode, taken from the whole column or from rows that agree with the empty row on other columns. A
 * test puts a small table in a TableNode, makes the transform for it, sets options by name, calls
 * runKind and then compares the output cells with the messages held by the transform. Options have
 * to be set before the run, and the messages are read after it because a new run replaces them.
 * Rows in message texts count from 1 without the header, while the cell and row helpers count from
 * 0.
 */
#include "transforms/other/TransformImpute.h"

#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

// Qt Test runs each private slot as a test, apart from initTestCase, which goes first, and the
// slots ending in _data, which supply the rows that their namesakes fetch.
class TstOtherImpute : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        // The expected texts use a decimal point, as in 1.66666666666667, so the default locale is
        // fixed here rather than taken from the machine that runs the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    // Pins the type id and the starting state of the options, then switches "Of" to matching and
    // checks that the enabled states follow at once, without a run.
    void options()
    {
        TableNode node(makeTable({"X", "1"}));
        auto kind = makeKind<TransformImpute>(node);
        QCOMPARE(kind->typeId(), 24);
        QVERIFY(kind->changesValuesInPlace());
        // The only column is chosen by default.
        QCOMPARE(kind->parameter(QStringLiteral("Columns"))->columnNumbers(), QList<int>{1});
        // While "Of" has its default, the first dependent option is disabled. The third is enabled
        // once "Of" asks for matching rows.
        QCOMPARE(kind->parameterEnabledStates().at(0).enabled, 0);
        setValue(*kind, "Of", QStringLiteral("Rows with matching values for:"));
        QCOMPARE(kind->parameterEnabledStates().size(), 3);
        QCOMPARE(kind->parameterEnabledStates().at(2).enabled, 1);
        QVERIFY(kind->parameter(QStringLiteral("Of"))->toolTip().contains(QStringLiteral("'All rows' uses")));
    }

    // Filling from all rows of the column.
    void allRows_data()
    {
        // Each row gives the column's cells without the header, the statistic, the cells expected
        // afterwards and the exact messages. An empty string stands for an empty cell.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("statistic");
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<QStringList>("info");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("message");

        // The empty cell does not count towards the average: (1 + 2 + 2) / 3 = 1.666..., written
        // with 15 significant digits.
        QTest::newRow("average") << QStringList{"1", "2", "2", ""} << "Average"
                                 << QStringList{"1", "2", "2", "1.66666666666667"}
                                 << QStringList{"1 empty value(s) set to column 'X' average of 1.66666666666667"}
                                 << QStringList{} << "1 changed";
        // The text x is skipped without a warning. The numbers sort to 1, 2, 3, 10, and an even
        // count takes the mean of the middle two: (2 + 3) / 2 = 2.5.
        QTest::newRow("median, text left out") << QStringList{"10", "", "1", "x", "3", "2"} << "Median"
                                               << QStringList{"10", "2.5", "1", "x", "3", "2"}
                                               << QStringList{"1 empty value(s) set to column 'X' median of 2.5"}
                                               << QStringList{} << "1 changed";
        // Both a and b occur twice, and a wins although b comes first in the column, so a tie is
        // settled by text order and not by position. The row total of 5 in the message includes
        // the empty cell.
        QTest::newRow("mode ties go to the first text")
            << QStringList{"b", "a", "b", "a", ""} << "Mode" << QStringList{"b", "a", "b", "a", "a"}
            << QStringList{"In column 'X' 1 empty value(s) set to mode of 'a', which occurs 2 time(s) in 5 row(s)"}
            << QStringList{"2 values occur 2 time(s) in column 'X' and could be used as the mode value:\na,b\n"
                           "Just 'a' was used as the mode value"}
            << "1 changed";
        // Texts compare by character code, where B (66) comes before a (97). A locale-aware sort
        // would put a first and change the chosen mode.
        QTest::newRow("upper case sorts first") << QStringList{"a", "B", ""} << "Mode" << QStringList{"a", "B", "B"}
                                                << QStringList{"In column 'X' 1 empty value(s) set to mode of 'B', "
                                                               "which occurs 1 time(s) in 3 row(s)"}
                                                << QStringList{"2 values occur 1 time(s) in column 'X' and could be "
                                                               "used as the mode value:\nB,a\nJust 'B' was used as "
                                                               "the mode value"}
                                                << "1 changed";
        // The warning names at most five tied values in sorted order and counts the rest, here 7 -
        // 5 = 2.
        QTest::newRow("seven tied modes are listed five and more")
            << QStringList{"g", "f", "e", "d", "c", "b", "a", ""} << "Mode"
            << QStringList{"g", "f", "e", "d", "c", "b", "a", "a"}
            << QStringList{"In column 'X' 1 empty value(s) set to mode of 'a', which occurs 1 time(s) in 8 row(s)"}
            << QStringList{"7 values occur 1 time(s) in column 'X' and could be used as the mode value:\n"
                           "a,b,c,d,e + 2 more\nJust 'a' was used as the mode value"}
            << "1 changed";
        // Only a cell with no characters counts as empty. The single space is an ordinary value:
        // it stays where it is, is counted twice and is then written into the empty cell.
        QTest::newRow("a blank cell is not filled and can be the mode")
            << QStringList{" ", " ", "x", ""} << "Mode" << QStringList{" ", " ", "x", " "}
            << QStringList{"In column 'X' 1 empty value(s) set to mode of ' ', which occurs 2 time(s) in 4 row(s)"}
            << QStringList{} << "1 changed";
        // Without one number to average, the cells stay empty and the warning gives how many were
        // waiting, here 2.
        QTest::newRow("average of text only") << QStringList{"a", "", ""} << "Average" << QStringList{"a", "", ""}
                                              << QStringList{}
                                              << QStringList{"No numeric values in column 'X' to set average of 2 "
                                                             "empty value(s)"}
                                              << "No changes";
        QTest::newRow("nothing to fill") << QStringList{"1", "2"} << "Mode" << QStringList{"1", "2"} << QStringList{}
                                         << QStringList{"Column 'X' has no empty values to impute"} << "No changes";
        // The mode accepts any text, so it fails only when the column holds nothing but empty
        // cells. This warning is worded differently from the one for missing numbers.
        QTest::newRow("nothing to fill from") << QStringList{"", ""} << "Mode" << QStringList{"", ""} << QStringList{}
                                              << QStringList{"No non-empty values in column 'X' to set mode of 2 "
                                                             "empty values"}
                                              << "No changes";
    }

    void allRows()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, statistic);
        QFETCH(QStringList, filled);
        QFETCH(QStringList, info);
        QFETCH(QStringList, warnings);
        QFETCH(QString, message);
        TableNode node(makeTable(QStringList{"X"} + values));
        // Neither "Columns" nor "Of" is set here: the only column is chosen by default, and the
        // default for "Of" fills from all rows.
        auto kind = makeKind<TransformImpute>(node);
        setValue(*kind, "Using", statistic);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), filled);
        QCOMPARE(kind->infoMessages(), info);
        QCOMPARE(kind->warnings(), warnings);
        QCOMPARE(kind->resultMessage(), message);
    }

    // A mode's texts are counted by where they are held while that finds most of them: equal
    // texts held apart count together with a shared one, and a column whose first cells are
    // mostly distinct (past the trial) counts its later repeated texts all the same.
    void modeCountsTextsHowEverHeld_data()
    {
        // distinctFirst is the number of rows with a text of their own placed ahead of the
        // repeated ones. They occur once each, so the expected count of the mode is the same for
        // both data rows.
        QTest::addColumn<int>("distinctFirst");
        QTest::addColumn<int>("expectedCount");
        QTest::newRow("shared and apart") << 0 << 1035;
        QTest::newRow("distinct texts first") << 5000 << 1035;
    }

    void modeCountsTextsHowEverHeld()
    {
        QFETCH(int, distinctFirst);
        QFETCH(int, expectedCount);
        // Cells filled from this array can share one string buffer, since QString copies share
        // their data until one is changed.
        const QString shared[] = {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("a longer blue")};
        QStringList values;
        for (int r = 0; r < distinctFirst; ++r)
            values << QStringLiteral("only %1").arg(r);
        for (int r = 0; r < 2400; ++r) {
            // Makes 185 empty cells: 184 full cycles of 13 cover 2392 rows, and the last 8 rows
            // include one more with remainder 5.
            if (r % 13 == 5)
                values << QString();
            else if (r % 5 == 1)
                values << QStringLiteral("gr") + QStringLiteral("een"); // equal to a shared text, held apart
            else
                values << shared[r % 3];
        }
        TableNode node(makeColumns({values}));
        auto kind = makeKind<TransformImpute>(node);
        setValue(*kind, "Using", QStringLiteral("Mode"));
        const Dataset out = runKind(*kind, node);
        // 185 is the number of empty cells, and the row total includes the distinct rows in front,
        // so it is 2400 or 7400.
        QCOMPARE(kind->infoMessages(),
                 QStringList{QStringLiteral("In column 'A' %1 empty value(s) set to mode of 'green', which occurs %2 "
                                            "time(s) in %3 row(s)")
                                 .arg(QString::number(185), QString::number(expectedCount),
                                      QString::number(values.size()))});
        // r = 5 is the first empty cell of the repeated part, so it lies at distinctFirst + 5.
        QCOMPARE(cellCopy(out, distinctFirst + 5, 0), QStringLiteral("green"));
    }

    // A second column's statistics ignore what was filled into the first.
    void columnsAreFilledFromTheInput()
    {
        TableNode node(makeTable({"A,B", "1,", ",", "3,5"}));
        auto kind = makeKind<TransformImpute>(node);
        // The columns are given in reverse order, so the result must not depend on which one is
        // handled first.
        selectColumns(*kind, node, {1, 0});
        setValue(*kind, "Using", QStringLiteral("Average"));
        const Dataset out = runKind(*kind, node);
        // Column A averages 1 and 3 to 2, and column B has only 5. The three changes are B in row
        // 1 and both cells of row 2, so the message counts cells and not rows.
        QCOMPARE(rowTexts(out), (QStringList{"1,5", "2,5", "3,5"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 changed"));
    }

    void matching_data()
    {
        // Each row runs the same six-row table from matching() with another match type or case
        // setting; filled lists the Price column afterwards.
        QTest::addColumn<QString>("matchType");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("message");

        // Rows: City, Kind, Price; rows 5 and 6 have no price.
        QTest::newRow("exact, case ignored")
            << "Exact match" << false << QStringList{"10", "20", "30", "40", "20", ""}
            << QStringList{"1 empty value(s) not imputed in column 'Price'"} << "1 changed, 1 left empty";
        // With case counted, PARIS no longer equals Paris. Exact match then finds no row for
        // either empty price, and both stay empty.
        QTest::newRow("exact, case counts") << "Exact match" << true << QStringList{"10", "20", "30", "40", "", ""}
                                            << QStringList{"2 empty value(s) not imputed in column 'Price'"}
                                            << "No changes";
        // PARIS,b agrees with Paris,b on two columns and takes its 20. Oslo,c agrees with no row
        // on any column and falls back to the average of the whole column, (10 + 20 + 30 + 40) / 4
        // = 25.
        QTest::newRow("best prefers two equal columns, then one, then all")
            << "Best match" << false << QStringList{"10", "20", "30", "40", "20", "25"} << QStringList{}
            << "2 changed";
    }

    void matching()
    {
        QFETCH(QString, matchType);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, filled);
        QFETCH(QStringList, warnings);
        QFETCH(QString, message);
        TableNode node(makeTable({"City,Kind,Price", "Paris,a,10", "Paris,b,20", "Rome,a,30", "Rome,b,40",
                                  "PARIS,b,", "Oslo,c,"}));
        auto kind = makeKind<TransformImpute>(node);
        selectColumns(*kind, node, {2});
        // Price is both the column to fill and a matching column. It has to be left out of the
        // comparison, because an empty price equals no filled one and exact match would then never
        // fill anything.
        selectColumns(*kind, node, {0, 1, 2}, "Matching_Columns");
        setValue(*kind, "Using", QStringLiteral("Average"));
        setValue(*kind, "Of", QStringLiteral("Rows with matching values for:"));
        setValue(*kind, "Match_Type", matchType);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 2), filled);
        QCOMPARE(kind->warnings(), warnings);
        QCOMPARE(kind->resultMessage(), message);
    }

    // Runs one transform twice on the same node, first with the default statistic, which is the
    // mode, and then with the median. The second run finds the cells empty again, so the first has
    // not written into the node's table.
    void matchingModeAndMissingNumbers()
    {
        TableNode node(makeTable({"K,V", "a,x", "a,y", "a,", "b,q", "b,"}));
        auto kind = makeKind<TransformImpute>(node);
        selectColumns(*kind, node, {1});
        selectColumns(*kind, node, {0}, "Matching_Columns");
        setValue(*kind, "Of", QStringLiteral("Rows with matching values for:"));
        Dataset out = runKind(*kind, node);
        // Row 3 sees x and y once each and takes x, the first in text order. Row 5 sees only q, so
        // it gives no tie warning.
        QCOMPARE(columnTexts(out, 1), (QStringList{"x", "y", "x", "q", "q"}));
        QCOMPARE(kind->warnings(), (QStringList{"2 values occur 1 time(s) in column 'V' and could be used as the "
                                                "mode value for row 3:\nx,y\nJust 'x' was used as the mode value"}));

        setValue(*kind, "Using", QStringLiteral("Median"));
        out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 1), (QStringList{"x", "y", "", "q", ""}));
        // Each cell whose matches hold no number gets its own warning with its row, and one total
        // for the column follows them.
        QCOMPARE(kind->warnings(),
                 (QStringList{"No matches with numeric values in column 'V' to set median of row 3 empty value",
                              "No matches with numeric values in column 'V' to set median of row 5 empty value",
                              "2 empty value(s) not imputed in column 'V'"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void matchingSetsSharedByManyCells_data()
    {
        // All rows share the table in matchingSetsSharedByManyCells(). Exact match uses K alone
        // there and best match uses K and L, so the expected cells differ by match type as well as
        // by statistic and case.
        QTest::addColumn<QString>("statistic");
        QTest::addColumn<QString>("matchType");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("message");

        // Templates for the expected warnings. Each arg call replaces the lowest-numbered marker
        // left, so the order of the calls decides which value goes where.
        const QString noNumbers = QStringLiteral("No matches with numeric values in column 'V' to set %1 of row %2 "
                                                 "empty value");
        const QString tie = QStringLiteral("3 values occur 1 time(s) in column 'V' and could be used as the mode "
                                           "value for row %1:\n%2\nJust '1' was used as the mode value");
        // Rows 4, 6, 7, 8, 10 and 11 have no V. Matching on K alone, with case: a is 1, 2, 4, A is 2,
        // b holds no number and no row has c.
        QTest::newRow("average, exact")
            << "Average" << "Exact match" << true
            << QStringList{"1", "2", "2", "2.33333333333333", "t", "2", "", "", "4", "", "2.33333333333333"}
            << QStringList{noNumbers.arg("average").arg(7), noNumbers.arg("average").arg(10),
                           "3 empty value(s) not imputed in column 'V'"}
            << "3 changed, 3 left empty";
        // Rows 4 and 11 have the same key and the same tie between 1, 2 and 4, yet each reports it
        // under its own row number. Key b, which has no number to average, can still give its text
        // t as the mode.
        QTest::newRow("mode, exact, tied")
            << "Mode" << "Exact match" << true << QStringList{"1", "2", "2", "1", "t", "2", "t", "", "4", "t", "1"}
            << QStringList{tie.arg(4).arg("1,2,4"), tie.arg(11).arg("1,2,4"),
                           "1 empty value(s) not imputed in column 'V'"}
            << "5 changed, 1 left empty";
        // Without case, a and A form one group of 1, 2, 2, 4 with the median 2, so rows 4, 6 and
        // 11 get the same value.
        QTest::newRow("median, exact, without case")
            << "Median" << "Exact match" << false << QStringList{"1", "2", "2", "2", "t", "2", "", "", "4", "", "2"}
            << QStringList{noNumbers.arg("median").arg(7), noNumbers.arg("median").arg(10),
                           "3 empty value(s) not imputed in column 'V'"}
            << "3 changed, 3 left empty";
        // Matching on K and L: (a, x) is row 1 alone; (A, x) shares one text with rows 1, 2 and 5;
        // (c, z) shares none, so the whole column is used.
        QTest::newRow("average, best")
            << "Average" << "Best match" << true
            << QStringList{"1", "2", "2", "1", "t", "1.5", "", "2.25", "4", "", "1"}
            << QStringList{noNumbers.arg("average").arg(7), noNumbers.arg("average").arg(10),
                           "2 empty value(s) not imputed in column 'V'"}
            << "4 changed, 2 left empty";
        // Only row 6 is tied, between 1, 2 and t from rows 1, 2 and 5. Row 8 uses the whole
        // column, where 2 occurs twice and wins outright.
        QTest::newRow("mode, best, tied")
            << "Mode" << "Best match" << true << QStringList{"1", "2", "2", "1", "t", "1", "t", "2", "4", "t", "1"}
            << QStringList{tie.arg(6).arg("1,2,t")} << "6 changed";
        // Ignoring case makes row 6 equal to row 1 on both columns, so it takes 1 from that row
        // alone. Rows 7 and 10 match best with row 5, whose V is text; they stay empty and do not
        // fall back to rows that match less well.
        QTest::newRow("median, best, without case")
            << "Median" << "Best match" << false << QStringList{"1", "2", "2", "1", "t", "1", "", "2", "4", "", "1"}
            << QStringList{noNumbers.arg("median").arg(7), noNumbers.arg("median").arg(10),
                           "2 empty value(s) not imputed in column 'V'"}
            << "4 changed, 2 left empty";
    }

    // Many empty cells match the same rows: each takes the statistic of its own matches, with the
    // warnings of its own row, in row order; a cell whose key no filled row has stays empty.
    void matchingSetsSharedByManyCells()
    {
        QFETCH(QString, statistic);
        QFETCH(QString, matchType);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, filled);
        QFETCH(QStringList, warnings);
        QFETCH(QString, message);
        TableNode node(makeTable({"K,L,V", "a,x,1", "A,y,2", "a,y,2", "a,x,", "b,x,t", "A,x,", "b,z,", "c,z,",
                                  "a,y,4", "b,x,", "a,x,"}));
        auto kind = makeKind<TransformImpute>(node);
        selectColumns(*kind, node, {2});
        selectColumns(*kind, node, matchType == QLatin1String("Best match") ? QList<int>{0, 1} : QList<int>{0},
                      "Matching_Columns");
        setValue(*kind, "Using", statistic);
        setValue(*kind, "Of", QStringLiteral("Rows with matching values for:"));
        setValue(*kind, "Match_Type", matchType);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 2), filled);
        QCOMPARE(kind->warnings(), warnings);
        QCOMPARE(kind->resultMessage(), message);
    }

    // Every empty row a key of its own (its tag is no other row's, or one filled row's): each gets
    // the median of the filled rows that share the most of city and tag with it, as weighing it
    // against every filled row finds them.
    void bestMatchOfManyKeys()
    {
        Dataset data = makeTable({"City,Tag,V"});
        // A third of the 600 rows, those with r % 3 == 1, are empty. That gives 200 cells to fill
        // from 400 filled rows.
        const int rows = 600;
        for (int r = 0; r < rows; ++r) {
            const bool empty = r % 3 == 1;
            // Some empty rows take the tag of the filled row before them; a few share no text.
            const QString city = r % 50 == 49 ? QStringLiteral("nowhere %1").arg(r) : QStringLiteral("c%1").arg(r % 4);
            // r % 9 == 4 implies r % 3 == 1, and r - 1 is then a filled row. For r = 4 the tag is
            // t3 and the city c0, so row 3 ties at one shared text with the filled rows of city
            // c0, and the median covers them all.
            const QString tag = empty && r % 9 == 4 ? QStringLiteral("t%1").arg(r - 1) : QStringLiteral("t%1").arg(r);
            data.appendRow({city, tag, empty ? QString() : QString::number((r * 37) % 101)});
        }
        TableNode node(data);
        auto kind = makeKind<TransformImpute>(node);
        selectColumns(*kind, node, {2});
        selectColumns(*kind, node, {0, 1}, "Matching_Columns");
        setValue(*kind, "Using", QStringLiteral("Median"));
        setValue(*kind, "Of", QStringLiteral("Rows with matching values for:"));
        setValue(*kind, "Match_Type", QStringLiteral("Best match"));
        const Dataset out = runKind(*kind, node);
        const QStringList got = columnTexts(out, 2);
        int imputed = 0;
        // Works out each expected value by brute force from the input data, independently of how
        // the transform finds its matches.
        for (int r = 0; r < rows; ++r) {
            const QStringList row = rowView(data, RowIndex(r)).toList();
            if (!row.at(2).isEmpty()) {
                // A cell that already had a value must come through unchanged.
                QCOMPARE(got.at(r), row.at(2));
                continue;
            }
            // Starting at 0 makes rows that share nothing count as long as no better row turns up,
            // which gives the fallback to the whole column. For r = 199 both texts are unique, so
            // all 400 filled rows stay in.
            int best = 0;
            QList<double> values;
            for (int f = 0; f < rows; ++f) {
                const QStringList other = rowView(data, RowIndex(f)).toList();
                if (other.at(2).isEmpty())
                    continue;
                const int score = int(other.at(0) == row.at(0)) + int(other.at(1) == row.at(1));
                // A better score discards the values collected so far; the check below then adds
                // this row as the first of the new best group. For r = 49 only row 48 shares the
                // tag t48, so its value 59 is the whole group.
                if (score > best)
                    values.clear();
                if (score >= best) {
                    best = score;
                    values.append(other.at(2).toDouble());
                }
            }
            std::sort(values.begin(), values.end());
            const int n = values.size();
            // An even count averages the two middle values: for n = 4 these are indexes 1 and 2.
            // The list cannot be empty, since some filled row always has the best score.
            const double median = n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
            // The output is text that went through number formatting, so it is compared with a
            // relative tolerance and not bit by bit.
            QVERIFY2(qFuzzyCompare(got.at(r).toDouble(), median), qPrintable(QStringLiteral("row %1: %2, not %3")
                                                                             .arg(r + 1).arg(got.at(r)).arg(median)));
            ++imputed;
        }
        QCOMPARE(kind->resultMessage(), QStringLiteral("%1 changed").arg(imputed));
        QVERIFY(kind->warnings().isEmpty());
    }

    // The only matching column is the one being filled. Once it is left out nothing remains to
    // compare, and the run ends with a warning and no changes instead of treating all rows as
    // matches.
    void matchingOnlyItself()
    {
        TableNode node(makeTable({"V", "1", ""}));
        auto kind = makeKind<TransformImpute>(node);
        selectColumns(*kind, node, {0}, "Matching_Columns");
        setValue(*kind, "Of", QStringLiteral("Rows with matching values for:"));
        runKind(*kind, node);
        QCOMPARE(kind->warnings(), QStringList{"No columns checked to match against"});
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void warningsStopAtOneThousand()
    {
        Dataset data = makeTable({"K,V"});
        // Each key has one filled row whose V is text and one empty row, so the average fails for
        // each of the 1200 empty cells with a warning of its own.
        for (int i = 0; i < 1200; ++i) {
            data.appendRow({QString::number(i), QStringLiteral("t")});
            data.appendRow({QString::number(i), QString()});
        }
        TableNode node(data);
        auto kind = makeKind<TransformImpute>(node);
        selectColumns(*kind, node, {1});
        selectColumns(*kind, node, {0}, "Matching_Columns");
        setValue(*kind, "Using", QStringLiteral("Average"));
        setValue(*kind, "Of", QStringLiteral("Rows with matching values for:"));
        runKind(*kind, node);
        // 1000 warnings are kept and a closing line marks the cut, hence 1001.
        QCOMPARE(kind->warnings().size(), 1001);
        QCOMPARE(kind->warnings().last(), QStringLiteral("\n...etc"));
        runKind(*kind, node);
        // The second run must give the same number, which shows that warnings and their limit
        // start afresh with each run.
        QCOMPARE(kind->warnings().size(), 1001);
    }

    // With two columns none is chosen by default, unlike the single-column table in options(). The
    // run still returns the input rows unchanged and names the option that was not set.
    void noColumnsChosen()
    {
        TableNode node(makeTable({"A,B", "1,2"}));
        auto kind = makeKind<TransformImpute>(node);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), QStringList{"1,2"});
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('Columns')"});
    }
};

// The Q_OBJECT class is defined in a source file and not in a header, so the moc output is
// included after it.
MIROVANE_TEST_GUILESS_MAIN(TstOtherImpute)
#include "tst_otherimpute.moc"
