/*
 * Checks the numbers that TransformRowNum appends as a last column, made from a start, a step and
 * the count of rows that share a number. A row at zero-based index i gets start + increment * (i /
 * every) in whole numbers, which the expected lists follow. The tests run the transform on a
 * TableNode and compare the new column, the header and the summary; one also compares a run on one
 * thread with a run on the cores, since ranges of rows are numbered apart from each other.
 */
#include "transforms/row/TransformRowNum.h"

#include "ThreadComparison.h"
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

class TstRowRowNum : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        // The summaries group thousands with a comma (1,200), which depends on the locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void numbers_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("increment");
        QTest::addColumn<int>("every");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("defaults") << 1 << 1 << 1 << QStringList{"1", "2", "3", "4", "5", "6", "7"};
        QTest::newRow("start 10 by 5") << 10 << 5 << 1
                                       << QStringList{"10", "15", "20", "25", "30", "35", "40"};
        // The seventh row has index 6, and 6 / 3 = 2 steps above 1 give 3; its group stays short.
        QTest::newRow("every 3") << 1 << 1 << 3 << QStringList{"1", "1", "1", "2", "2", "2", "3"};
        QTest::newRow("down from 0") << 0 << -1 << 1
                                     << QStringList{"0", "-1", "-2", "-3", "-4", "-5", "-6"};
        QTest::newRow("increment 0") << 4 << 0 << 1
                                     << QStringList{"4", "4", "4", "4", "4", "4", "4"};
        // Dividing the row index by zero has no result, so a zero is read as 1.
        QTest::newRow("every 0 from a document counts as 1")
            << 1 << 1 << 0 << QStringList{"1", "2", "3", "4", "5", "6", "7"};
        QTest::newRow("every negative from a document counts as 1")
            << 1 << 2 << -4 << QStringList{"1", "3", "5", "7", "9", "11", "13"};
    }

    void numbers()
    {
        QFETCH(int, start);
        QFETCH(int, increment);
        QFETCH(int, every);
        QFETCH(QStringList, expected);

        TableNode node(makeTable({"v", "a", "b", "c", "d", "e", "f", "g"}));
        auto kind = makeKind<TransformRowNum>(node);
        setValue(*kind, "Start_At", start);
        setValue(*kind, "Increment", increment);
        setValue(*kind, "Every", every);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"v", "Row Num"}));
        QCOMPARE(columnTexts(out, 1), expected);
        // The existing column must pass through unchanged beside the new one.
        QCOMPARE(columnTexts(out, 0), columnTexts(node.dataset(), 0));
        QCOMPARE(kind->resultMessage(), QStringLiteral("7 rows numbered"));
    }

    void numbersBeyondThirtyTwoBitsDoNotWrap()
    {
        Dataset data = makeTable({"v"});
        for (int i = 0; i < 1200; ++i)
            data.appendRow({QString()});
        TableNode node(data);
        auto kind = makeKind<TransformRowNum>(node);
        setValue(*kind, "Start_At", 999999999);
        setValue(*kind, "Increment", 999999);
        const Dataset out = runKind(*kind, node);
        // The last row is 999999999 + 1199 * 999999 = 2198998800, above 2147483647, so the sum has
        // to be made in 64 bits.
        QCOMPARE(cellCopy(out, 1199, 1), QStringLiteral("2198998800"));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1,200 rows numbered"));
    }

    void unheadedInputGainsHeader()
    {
        TableNode node(makeTable({"a,b"}, false));
        auto kind = makeKind<TransformRowNum>(node);
        setValue(*kind, "New_Name", QStringLiteral("No."));
        const Dataset out = runKind(*kind, node);
        // The new named column brings a header with it, so the unnamed ones take their positions 1
        // and 2 as names.
        QCOMPARE(out.header(), (QStringList{"1", "2", "No."}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 row numbered"));
    }

    void emptyNameStillAddsColumn()
    {
        TableNode node(makeTable({"a", "x"}));
        auto kind = makeKind<TransformRowNum>(node);
        setValue(*kind, "New_Name", QString());
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 2);
        // An empty name falls back to the column's position, 2, while the warning still reports
        // the unset option.
        QCOMPARE(out.columnName(1), QStringLiteral("2"));
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('New column name')"});
    }

    // Ranges of rows are numbered on the cores: every row keeps its place and its number, and the
    // progress is that of one pass.
    void everyCoreGivesTheResultOfOne()
    {
        Dataset data = makeTable({"v,w"});
        for (int i = 0; i < 2500; ++i)
            data.appendRow({QString::number(i % 7), QStringLiteral("x%1").arg(i)});
        TableNode node(data);
        auto kind = makeKind<TransformRowNum>(node);
        setValue(*kind, "Start_At", -20);
        setValue(*kind, "Increment", 3);
        setValue(*kind, "Every", 4);
        // The last argument is the thread count; 0 stands for the cores.
        const RunOutcome single = runOnThreads(*kind, node, 1);
        compareOutcomes(runOnThreads(*kind, node, 0), single);
        QCOMPARE(single.rows.size(), 2500);
        // Row index 2499 checks the maths: 2499 % 7 is 0, and -20 + 3 * (2499 / 4) = -20 + 3 * 624
        // = 1852.
        QCOMPARE(single.rows.at(2499), QStringLiteral("0,x2499,1852"));
        QVERIFY(single.progress.size() >= 3);
    }

    void emptyInput()
    {
        TableNode node(makeTable({"a"}));
        auto kind = makeKind<TransformRowNum>(node);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 2);
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 rows numbered"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstRowRowNum)
#include "tst_rowrownum.moc"
