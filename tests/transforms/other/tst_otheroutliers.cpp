/*
 * Runs TransformOutliers over small tables whose quartiles, means and fences can be worked out by
 * hand, and compares cells, messages and warnings with fixed texts. The usual path is to build a
 * table, wrap it in a TableNode, make the transform from that node, set its parameters and then
 * run it; the messages are read from the transform after the run. Slots ending in _data feed named
 * rows to the test they are named after. The 2,500 row test has no worked result and compares a
 * parallel run with a one-thread run instead.
 */
#include "transforms/other/TransformOutliers.h"

#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

namespace {

// One column "V" holding 1 to 10 and then the extra values.
Dataset oneToTenAnd(const QStringList &extra)
{
    // The first line is the header, so the value n sits at row index n - 1 and the first extra
    // value at row index 10. Warnings count rows from 1 and call that same cell row 11.
    QStringList lines = {QStringLiteral("V")};
    for (int i = 1; i <= 10; ++i)
        lines.append(QString::number(i));
    return makeTable(lines + extra);
}

} // namespace

// The temporary folder is a member because QTemporaryDir deletes its directory when destroyed; a
// local in initTestCase would be gone before the first test ran.
class TstOtherOutliers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    // QtTest calls this before the other slots. The expected texts use a dot as decimal point, so
    // the default locale is pinned instead of being taken from the machine.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void options()
    {
        TableNode node(oneToTenAnd({}));
        auto kind = makeKind<TransformOutliers>(node);
        QCOMPARE(kind->typeId(), 38);
        // With a single column in the table the Column parameter is already set; noColumn shows
        // that two columns leave it unset.
        QCOMPARE(kind->parameter(QStringLiteral("Column"))->columnNumber(), 1);
        QCOMPARE(kind->parameter(QStringLiteral("Score_By"))->toolTip(),
                 QStringLiteral("How to score outliers.\nInter Quartile Range: Number of IQRs above Q3 or below "
                                "Q1.\nStandard Deviation: Number of Standard Deviations from average (mean)."));
        // The first two states follow Action: both are 0 under the initial action and 1 once it is
        // "Set value", with no run in between.
        QCOMPARE(kind->parameterEnabledStates().at(0).enabled, 0);
        QCOMPARE(kind->parameterEnabledStates().at(1).enabled, 0);
        setValue(*kind, "Action", QStringLiteral("Set value"));
        QCOMPARE(kind->parameterEnabledStates().at(0).enabled, 1);
        QCOMPARE(kind->parameterEnabledStates().at(1).enabled, 1);
    }

    void scoring_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("info");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<QString>("message");

        // Each quartile is the median of one half with the overall median left out: 1 to 5 gives
        // 3, and 7, 8, 9, 10, 100 gives 9. The fences lie 1.5 ranges outside them, 3 - 9 = -6 and
        // 9 + 9 = 18. The score counts ranges above quartile 3: (100 - 9) / 6 = 15.17.
        QTest::newRow("interquartile range")
            << "Inter Quartile Range" << "100"
            << QStringList{"11 numeric values", "Quartile 1=3", "Quartile 3=9", "Inter Quartile Range=6",
                           "Lower fence=-6", "Upper fence=18"}
            << "15.1666666666667" << "18" << "1 changed, 1 col added";
        // The same 1.5 is applied to the deviation: 14.0909 + 1.5 * 28.6372 gives the upper fence
        // near 57.05, and (100 - 14.0909) / 28.6372 gives the score just under 3. Info texts are
        // rounded to six significant digits, while the cells carry fifteen.
        QTest::newRow("standard deviation")
            << "Standard Deviation" << "100"
            << QStringList{"11 numeric values", "Average (mean)=14.0909", "Standard deviation=28.6372",
                           "Lower fence=-28.8649", "Upper fence=57.0468"}
            << "2.99990930116546" << "57.0467532271212" << "1 changed, 1 col added";
        // Only the rank of the last value matters to the quartiles, so 18 leaves them at 3 and 9.
        // Its score is (18 - 9) / 6 = 1.5, and the message has no "changed" part because the
        // comparison with the threshold is strict.
        QTest::newRow("a score of exactly the threshold is no outlier")
            << "Inter Quartile Range" << "18"
            << QStringList{"11 numeric values", "Quartile 1=3", "Quartile 3=9", "Inter Quartile Range=6",
                           "Lower fence=-6", "Upper fence=18"}
            << "1.5" << "18" << "1 col added";
        // (19 - 9) / 6 = 1.67 is past the threshold, so this cell is pulled back to the fence at
        // 18.
        QTest::newRow("just above the threshold")
            << "Inter Quartile Range" << "19"
            << QStringList{"11 numeric values", "Quartile 1=3", "Quartile 3=9", "Inter Quartile Range=6",
                           "Lower fence=-6", "Upper fence=18"}
            << "1.66666666666667" << "18" << "1 changed, 1 col added";
    }

    void scoring()
    {
        QFETCH(QString, method);
        QFETCH(QString, last);
        QFETCH(QStringList, info);
        QFETCH(QString, score);
        QFETCH(QString, replaced);
        QFETCH(QString, message);
        TableNode node(oneToTenAnd({last}));
        auto kind = makeKind<TransformOutliers>(node);
        setValue(*kind, "Score_By", method);
        setValue(*kind, "Add_Scores", true);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->infoMessages(), info);
        QCOMPARE(out.header(), (QStringList{"V", "Score"}));
        // Column 1 is the added score, computed from the original value: for 100 it stays 15.17
        // although the cell beside it now reads 18.
        QCOMPARE(cellCopy(out, 10, 1), score);
        QCOMPARE(cellCopy(out, 10, 0), replaced);
        // A value inside the fences must keep its text.
        QCOMPARE(cellCopy(out, 4, 0), QStringLiteral("5"));
        QCOMPARE(kind->resultMessage(), message);
        QVERIFY(kind->warnings().isEmpty());
    }

    void actions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("nonNumeric");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<QStringList>("column");
        QTest::addColumn<QString>("message");

        // 1 to 10, then 100, a text cell and an empty one.
        QTest::newRow("remove outliers")
            << "Remove outlier rows" << "Treat as not outlier" << ""
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "x", ""}
            << "1 row removed, 2 non-numeric";
        // Three rows go: 100 as the outlier, then "x" and the empty cell by the non-numeric
        // setting. The message still counts the two non-numeric cells separately, so its numbers
        // overlap.
        QTest::newRow("remove outliers and non-numeric")
            << "Remove outlier rows" << "Treat as outlier" << ""
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"} << "3 rows removed, 2 non-numeric";
        // Here non-numeric cells count as ordinary rows and are dropped with 1 to 10, which makes
        // 12 of the 13 rows.
        QTest::newRow("keep outliers") << "Keep outlier rows" << "Treat as not outlier" << ""
                                       << QStringList{"100"} << "12 rows removed, 2 non-numeric";
        QTest::newRow("keep outliers and non-numeric")
            << "Keep outlier rows" << "Treat as outlier" << "" << QStringList{"100", "x", ""}
            << "10 rows removed, 2 non-numeric";
        // An empty New_Value is a real replacement: 100 becomes an empty cell and counts as
        // changed, while "x" and the cell that was empty before are left alone.
        QTest::newRow("set value, empty replacement")
            << "Set value" << "Treat as not outlier" << ""
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "", "x", ""}
            << "1 changed, 2 non-numeric";
        // All three cells are set to "x", but the one that already held "x" is not counted, so 100
        // and the empty cell make up the 2 changed.
        QTest::newRow("set value on non-numeric too, equal cells not counted")
            << "Set value" << "Treat as outlier" << "x"
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "x", "x", "x"}
            << "2 changed, 2 non-numeric";
    }

    void actions()
    {
        QFETCH(QString, action);
        QFETCH(QString, nonNumeric);
        QFETCH(QString, newValue);
        QFETCH(QStringList, column);
        QFETCH(QString, message);
        TableNode node(oneToTenAnd({"100", "x", ""}));
        auto kind = makeKind<TransformOutliers>(node);
        setValue(*kind, "Action", action);
        setValue(*kind, "Non_Numeric", nonNumeric);
        setValue(*kind, "New_Value", newValue);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), column);
        QCOMPARE(kind->resultMessage(), message);
        // The warnings are the same for every row of the data, since how non-numeric cells are
        // treated does not affect whether they are reported. An empty cell is reported as well.
        QCOMPARE(kind->warnings(), (QStringList{"2 non-numeric values:", "'x' at row 12", "'' at row 13"}));
    }

    void everyCoreGivesTheResultOfOne_data()
    {
        QTest::addColumn<QString>("scoreBy");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("addScores");
        QTest::newRow("quartiles, to threshold") << "Inter Quartile Range" << "Change to threshold" << false;
        QTest::newRow("deviations, remove, scores") << "Standard Deviation" << "Remove outlier rows" << true;
        QTest::newRow("quartiles, keep non-numeric too") << "Inter Quartile Range" << "Keep outlier rows" << true;
    }

    void everyCoreGivesTheResultOfOne()
    {
        // 2,500 rows over many ranges: fractions, far values at both ends and more non-numeric
        // cells than the warnings show, spread over the ranges.
        QFETCH(QString, scoreBy);
        QFETCH(QString, action);
        QFETCH(bool, addScores);
        QStringList lines{"V"};
        for (int r = 0; r < 2500; ++r) {
            // Hits r = 5, 216, 427 and so on, 12 rows in all, which is more than the five cells a
            // warning lists.
            if (r % 211 == 5)
                lines << QStringLiteral("n%1").arg(r);
            else if (r % 97 == 0)
                lines << QString::number(r % 2 ? 5000 + r : -3000 - r);
            else
                lines << QString::number((r * 37 % 101) * 0.25 + 10);
        }
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformOutliers>(node);
        setValue(*kind, "Score_By", scoreBy);
        setValue(*kind, "Action", action);
        setValue(*kind, "Non_Numeric", QStringLiteral("Treat as outlier"));
        setValue(*kind, "Add_Scores", addScores);
        // One transform object serves both runs, so whatever the first leaves in it must not alter
        // the second.
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // These fixed texts tie the one-thread run to known results; comparing the two runs alone
        // would pass if both were wrong alike. Of 12 cells five are listed, leaving 7 others.
        QCOMPARE(single.warnings.mid(0, 3), (QStringList{"12 non-numeric values:", "'n5' at row 6", "'n216' at row 217"}));
        QVERIFY(single.warnings.contains(QLatin1String("+ 7 others")));
        compareOutcomes(parallel, single);
    }

    void nonNumericReport()
    {
        TableNode node(makeTable({"V", "1", "a", "b", "c", "d", "e", "f"}));
        auto kind = makeKind<TransformOutliers>(node);
        const Dataset out = runKind(*kind, node);
        // One number is too few to score, so nothing is changed and the table comes back as it
        // was. The list stops after five cells, and a single remaining one reads "other" in the
        // singular.
        QCOMPARE(kind->warnings(),
                 (QStringList{"Insufficient numeric values to calculate outliers", "6 non-numeric values:",
                              "'a' at row 2", "'b' at row 3", "'c' at row 4", "'d' at row 5", "'e' at row 6",
                              "+ 1 other", "Can't change non-numeric values to threshold"}));
        QCOMPARE(kind->infoMessages(), QStringList{"1 numeric values"});
        QCOMPARE(kind->resultMessage(), QStringLiteral("6 non-numeric"));
        QCOMPARE(rowTexts(out), rowTexts(node.dataset()));
    }

    void noSpread()
    {
        TableNode node(makeTable({"V", "4", "4", "4", "x"}));
        auto kind = makeKind<TransformOutliers>(node);
        setValue(*kind, "Action", QStringLiteral("Remove outlier rows"));
        setValue(*kind, "Non_Numeric", QStringLiteral("Treat as outlier"));
        setValue(*kind, "Add_Scores", true);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->warnings().first(), QStringLiteral("Inter quartile range = 0"));
        // With no spread the quartile lines are left out of the info and both fences are given as
        // 0.
        QCOMPARE(kind->infoMessages(), (QStringList{"3 numeric values", "Lower fence=0", "Upper fence=0"}));
        // The three 4s are removed along with "x". The message still reports the score column,
        // although no row is left to show a score.
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(kind->resultMessage(), QStringLiteral("4 rows removed, 1 col added, 1 non-numeric"));
    }

    void currencyIsDroppedWhenReading()
    {
        TableNode node(oneToTenAnd({QStringLiteral("$100"), QString::fromUtf8("12 €")}));
        auto kind = makeKind<TransformOutliers>(node);
        const Dataset out = runKind(*kind, node);
        // Both currency cells are read as numbers, giving 12 values with quartiles 3.5 and 9.5.
        // The upper fence is 9.5 + 1.5 * 6 = 18.5, and it is written without the currency sign.
        QCOMPARE(cellCopy(out, 10, 0), QStringLiteral("18.5"));
        // 12 lies inside the fences, so its cell keeps the sign: the sign is dropped for reading,
        // not from the table.
        QCOMPARE(cellCopy(out, 11, 0), QString::fromUtf8("12 €"));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 changed"));
    }

    void noColumn()
    {
        TableNode node(makeTable({"A,B", "1,2"}));
        auto kind = makeKind<TransformOutliers>(node);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        // An unset column is a warning and not a failure; the rows pass through unchanged.
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('Column')"});
        QCOMPARE(rowTexts(out), QStringList{"1,2"});
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in a .cpp file; without
// it the class would lack its meta-object code and fail to link.
MIROVANE_TEST_GUILESS_MAIN(TstOtherOutliers)
#include "tst_otheroutliers.moc"
