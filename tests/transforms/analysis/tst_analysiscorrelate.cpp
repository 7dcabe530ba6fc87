/*
 * Checks the correlation transform, which turns chosen numeric columns into a square table of
 * coefficients with the column names along the top and down the side. Inputs are tiny tables whose
 * coefficients can be worked out by hand. Beyond the figures, the tests fix how problems are
 * reported: bad cells, constant columns and pairs without data each give their own warning, while
 * the rest of the table is still filled in.
 */
#include "transforms/analysis/TransformCorrelate.h"

#include "data/Conversion.h"
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

#include <cmath>

class TstAnalysisCorrelate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // The columns are stored as ids resolved from names in this node, so the kind belongs with the
    // node it was made for. The order of the names is passed on as given, which lets
    // matrixInInputOrder() shuffle them.
    static std::unique_ptr<TransformCorrelate> makeCorrelate(TableNode &node, const QStringList &names)
    {
        auto kind = makeKind<TransformCorrelate>(node);
        setValue(*kind, "Columns", columnIdList(node, names));
        return kind;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void matrixInInputOrder()
    {
        TableNode node(makeTable({"A,B,C,D", "1,2,-1,5", "2,4,-2,3", "3,6,-3,4", "4,8,-4,1"}));
        // The columns are chosen out of order, yet the output follows their order in the input
        // table.
        auto kind = makeCorrelate(node, {"C", "A", "D", "B"});
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"Correlation", "A", "B", "C", "D"}));
        QCOMPARE(columnTexts(out, 0), (QStringList{"A", "B", "C", "D"}));
        // B is twice A and C is minus A, so these coefficients are exactly 1 or -1 and can be
        // compared as text.
        QCOMPARE(rowTexts(out, 0).mid(1, 3), (QStringList{"1", "1", "-1"}));
        QCOMPARE(rowTexts(out, 2).mid(1, 3), (QStringList{"-1", "-1", "1"}));
        // A and D: Sxy = -5.5, Sxx = 5, Syy = 8.75.
        QCOMPARE(cellCopy(out, 0, 4), formatDouble(-5.5 / std::sqrt(5 * 8.75), false, -1, true));
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                QCOMPARE(cellCopy(out, i, j + 1), cellCopy(out, j, i + 1));
        }
        QCOMPARE(kind->resultMessage(), QStringLiteral("Correlation table created"));
        QVERIFY(kind->warnings().isEmpty());
    }

    void badCellsReportedOnceAndLeftOutOfTheirPairOnly()
    {
        TableNode node(makeTable({"A,B,C,D", "1,2,1,3", "2,x,2,1", "3,6,$3,2", "4,8,4,"}));
        auto kind = makeCorrelate(node, {"A", "B", "C", "D"});
        const Dataset out = runKind(*kind, node);
        // A and B are compared over rows 1, 3 and 4, where B is still twice A, so the bad cell "x"
        // does not disturb the result.
        QCOMPARE(cellCopy(out, 0, 2), QStringLiteral("1"));
        // "$3" is read as the number 3, so A and C agree in all four rows and no warning is given
        // for it.
        QCOMPARE(cellCopy(out, 0, 3), QStringLiteral("1"));
        // B takes part in three pairs, yet "x" is reported once. Rows are counted from 1, without
        // the header.
        QCOMPARE(kind->warnings(), (QStringList{"'x' is not a numerical value in column 'B' row 2",
                                                "'' is not a numerical value in column 'D' row 4"}));
    }

    void problemLinesAreCapped()
    {
        // Six bad cells give four lines and one line for the remaining two. The last two rows are
        // valid and differ, so the pair still has a coefficient and adds no warning of its own.
        TableNode node(makeTable({"A,B", "1,a", "2,b", "3,c", "4,d", "5,e", "6,f", "7,1", "8,2"}));
        auto kind = makeCorrelate(node, {"A", "B"});
        runKind(*kind, node);
        QStringList expected;
        for (const char *text : {"a", "b", "c", "d"}) {
            expected.append(QStringLiteral("'%1' is not a numerical value in column 'B' row %2")
                                .arg(QLatin1String(text))
                                .arg(expected.size() + 1));
        }
        expected.append(QStringLiteral("+ 2 others"));
        QCOMPARE(kind->warnings(), expected);
    }

    void constantColumnGivesNotAvailable()
    {
        TableNode node(makeTable({"A,K,B", "1,5,2", "2,5,1", "3,5,3"}));
        auto kind = makeCorrelate(node, {"A", "K", "B"});
        const Dataset out = runKind(*kind, node);
        // A constant column has no spread to divide by, so its pairs are "N/A", but its own
        // diagonal cell stays "1". The warning comes once although K is paired with both A and B.
        QCOMPARE(rowTexts(out, 1), (QStringList{"K", "N/A", "1", "N/A"}));
        QCOMPARE(columnTexts(out, 2), (QStringList{"N/A", "1", "N/A"}));
        QCOMPARE(kind->warnings(), QStringList{"Standard deviation for 'K' is 0, causing divided by 0"});
    }

    void noValidPairs()
    {
        // Each row has a number in just one of the columns, so no row is left for the pair. The
        // pair's warning follows those for the single cells.
        TableNode node(makeTable({"A,B", "1,", ",2"}));
        auto kind = makeCorrelate(node, {"A", "B"});
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 2), QStringLiteral("N/A"));
        QCOMPARE(kind->warnings(), (QStringList{"'' is not a numerical value in column 'B' row 1",
                                                "'' is not a numerical value in column 'A' row 2",
                                                "No valid pairs of values for columns 'A' and 'B'"}));
    }

    void tooFewColumnsOrRows_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("message");

        // One column still gives a 1 by 1 table and the usual result message, along with the
        // warning. With no column or no rows, the table and the message are both empty.
        QTest::newRow("one column") << QStringList{"A,B", "1,2"} << QStringList{"A"} << QStringList{"A,1"}
                                    << QStringList{"Expected at least 2 columns to be selected"}
                                    << "Correlation table created";
        QTest::newRow("no column") << QStringList{"A,B", "1,2"} << QStringList{} << QStringList{}
                                   << QStringList{"Expected at least 2 columns to be selected"} << "";
        QTest::newRow("no rows") << QStringList{"A,B"} << QStringList{"A", "B"} << QStringList{}
                                 << QStringList{"No data"} << "";
    }

    void tooFewColumnsOrRows()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, warnings);
        QFETCH(QString, message);

        TableNode node(makeTable(lines));
        auto kind = makeCorrelate(node, chosen);
        // execute() is called directly here, so the messages are cleared by hand to leave just
        // those of this run.
        kind->clearMessages();
        const Dataset out = kind->execute({&node});
        QCOMPARE(rowTexts(out), rows);
        QCOMPARE(kind->warnings(), warnings);
        QCOMPARE(kind->resultMessage(), message);
    }
};

// The .moc include has to follow, because the Q_OBJECT class is defined in this .cpp.
MIROVANE_TEST_GUILESS_MAIN(TstAnalysisCorrelate)
#include "tst_analysiscorrelate.moc"
