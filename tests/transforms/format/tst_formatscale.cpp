/*
 * Runs TransformScale on small tables and checks the scaled texts, the result message and the
 * warnings. A test wraps columns of texts in a TableNode, makes the kind on it, sets options by
 * key, runs it, then reads both the returned Dataset and what the run left on the kind. Qt Test
 * feeds each row of a _data slot to the slot of the same name, which fetches the values by column
 * name. Threads are covered twice: once against a run on one thread, once by comparing two columns
 * of the same run.
 */
#include "TableRows.h"
#include "data/StaticTexts.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"
#include "transforms/format/TransformScale.h"

class TstFormatScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useScratchSettings(m_folder);
        // A QLocale built without arguments now formats as US English on every machine, the form
        // of expected texts such as '5,000 changed'.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void scales_data()
    {
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("of");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("a");
        QTest::addColumn<QStringList>("b"); // empty: only column A is selected
        QTest::addColumn<QStringList>("expectedA");
        QTest::addColumn<QStringList>("expectedB");

        QTest::newRow("sum") << "Sum" << "All values" << 0 << 100 << QStringList{"1", "1", "2"}
                             << QStringList() << QStringList{"25", "25", "50"} << QStringList();
        // A fraction that does not end is written with 15 significant digits.
        QTest::newRow("sum thirds") << "Sum" << "All values" << 0 << 100
                                    << QStringList{"1", "1", "1"} << QStringList()
                                    << QStringList{"33.3333333333333", "33.3333333333333",
                                                   "33.3333333333333"}
                                    << QStringList();
        QTest::newRow("maximum") << "Maximum" << "All values" << 0 << 100 << QStringList{"2", "4"}
                                 << QStringList() << QStringList{"50", "100"} << QStringList();
        // The smallest value goes to 'From' and the largest to 'To': 20 gives (20 - 10) / (30 -
        // 10) = 0.5.
        QTest::newRow("min and max") << "Minimum & Maximum" << "All values" << 0 << 1
                                     << QStringList{"10", "20", "30"} << QStringList()
                                     << QStringList{"0", "0.5", "1"} << QStringList();
        // The divisor is taken anew for each row across the selected columns: 1 + 3 = 4 gives 25
        // and 75, 5 + 5 = 10 gives 50 and 50.
        QTest::newRow("each row") << "Sum" << "Each row" << 0 << 100 << QStringList{"1", "5"}
                                  << QStringList{"3", "5"} << QStringList{"25", "50"}
                                  << QStringList{"75", "50"};
        QTest::newRow("each column") << "Maximum" << "Each column" << 0 << 10
                                     << QStringList{"1", "2"} << QStringList{"5", "10"}
                                     << QStringList{"5", "10"} << QStringList{"5", "10"};
        // Same cells as the row before, but one maximum of 10 now serves both columns, so column A
        // is no longer divided by its own 2.
        QTest::newRow("all values across columns") << "Maximum" << "All values" << 0 << 10
                                                   << QStringList{"1", "2"} << QStringList{"5", "10"}
                                                   << QStringList{"1", "2"} << QStringList{"5", "10"};
        QTest::newRow("currency") << "Maximum" << "All values" << 0 << 100
                                  << QStringList{"$50", "100"} << QStringList()
                                  << QStringList{"50", "100"} << QStringList();
        // With one value the minimum equals the maximum, so the range to divide by is 5 - 5 = 0
        // and the cell gets an error text.
        QTest::newRow("single min max") << "Minimum & Maximum" << "All values" << 0 << 1
                                        << QStringList{"5"} << QStringList()
                                        << QStringList{"Error: divide by 0"} << QStringList();
        QTest::newRow("zeros") << "Sum" << "All values" << 0 << 100 << QStringList{"0", "0"}
                               << QStringList()
                               << QStringList{"Error: divide by 0", "Error: divide by 0"}
                               << QStringList();
        // Cells that are not numbers, the empty one included, get an error text and add nothing to
        // the sum. The sum is therefore 2, and the 2 itself becomes 100.
        QTest::newRow("non-numbers") << "Sum" << "All values" << 0 << 100
                                     << QStringList{"", "x", "2"} << QStringList()
                                     << QStringList{"Error: number expected",
                                                    "Error: number expected", "100"}
                                     << QStringList();
    }

    void scales()
    {
        QFETCH(QString, by);
        QFETCH(QString, of);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(QStringList, expectedA);
        QFETCH(QStringList, expectedB);
        // An empty b stands for a table of one column, so column 1 is neither selected here nor
        // read from the result below.
        TableNode node(b.isEmpty() ? makeColumns({a}) : makeColumns({a, b}));
        auto kind = makeKind<TransformScale>(node);
        selectColumns(*kind, node, b.isEmpty() ? QList<int>{0} : QList<int>{0, 1});
        setValue(*kind, "By", by);
        setValue(*kind, "Of", of);
        setValue(*kind, "From", from);
        setValue(*kind, "To", to);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), expectedA);
        if (!b.isEmpty())
            QCOMPARE(columnTexts(out, 1), expectedB);
    }

    void messagesAndWarnings()
    {
        // -1 and 1 sum to 0: both cells divide by zero and the -1 is listed as negative.
        TableNode node(makeColumns({{"-1", "1", "", "a", "b", "c", "d", "e"}}));
        auto kind = makeKind<TransformScale>(node);
        const Dataset out = runKind(*kind, node);
        // Error texts count as changes: 2 divide errors and 6 number errors make the 8, and the 6
        // are counted again as non-numeric.
        QCOMPARE(kind->resultMessage(), QStringLiteral("8 changed, 0 unchanged, 6 non-numeric"));
        const QStringList warnings = kind->warnings();
        // The warnings are one flat list: a heading, up to five values, a line for the remainder,
        // then the next heading. Six bad values thus fill entries 0 to 6, the two divide errors 7
        // to 9 and the negative value 10 and 11.
        QCOMPARE(warnings.value(0), QStringLiteral("6 non-numeric values:"));
        QCOMPARE(warnings.value(1), QStringLiteral("'' at column 'A' row 3"));
        QCOMPARE(warnings.value(6), QStringLiteral("+ 1 other"));
        QCOMPARE(warnings.value(7), QStringLiteral("2 divide by 0 values:"));
        QCOMPARE(warnings.value(8), QStringLiteral("'-1' divided by 0 at column 'A' row 1"));
        QCOMPARE(warnings.value(10), QStringLiteral("1 negative value:"));
        QCOMPARE(warnings.value(11), QStringLiteral("'-1' at column 'A' row 1"));
        QCOMPARE(warnings.size(), 12);

        // A second run leaves the number errors alone and turns the divide errors into them.
        TableNode again(out);
        auto second = makeKind<TransformScale>(again);
        const Dataset twice = runKind(*second, again);
        QCOMPARE(cellCopy(twice, 0, 0), QStringLiteral("Error: number expected"));
        // The divide errors of the first run are plain words to the second, so all 8 cells are
        // non-numeric now. The 6 that already held the number error count as unchanged.
        QCOMPARE(second->resultMessage(), QStringLiteral("2 changed, 6 unchanged, 8 non-numeric"));
    }

    // Ranges of rows run on the cores: the table, the warnings (first values in row order, the
    // counts), the message and the progress must be those of one thread.
    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("of");

        QTest::newRow("sum of all values") << "Sum" << "All values";
        QTest::newRow("maximum of each column") << "Maximum" << "Each column";
        QTest::newRow("range of each row") << "Minimum & Maximum" << "Each row";
        QTest::newRow("sum of each row, some zero") << "Sum" << "Each row";
    }

    void parallelMatchesOneThread()
    {
        QFETCH(QString, by);
        QFETCH(QString, of);
        // 2,500 rows: fractions whose sum depends on the order of adding, words and negatives
        // spread over every range, and rows summing to zero.
        QStringList a;
        QStringList b;
        for (int r = 0; r < 2500; ++r) {
            const double value = (r % 97 - 20) * 0.37;
            a.append(r % 13 == 0 ? QStringLiteral("w%1").arg(r) : QString::number(value));
            // In every fifth row B is the opposite of A's number, so the two cancel: row 5 holds
            // -5.55 and 5.55. Where A is a word, as in row 0, only B's number is left to add.
            b.append(r % 5 == 0 ? QString::number(-value) : QString::number(r % 41 * 1.1));
        }
        TableNode node(makeColumns({a, b}));
        auto kind = makeKind<TransformScale>(node);
        selectColumns(*kind, node, {0, 1});
        setValue(*kind, "By", by);
        setValue(*kind, "Of", of);
        setValue(*kind, "From", 2);
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // Guards the comparison: with few or no warnings, two runs that lose or reorder them could
        // still look equal.
        QVERIFY(single.warnings.size() > 10);
        QCOMPARE(single.progress.size(), 6);
        compareOutcomes(parallel, single);
    }

    // A number the reader shares (its text kept once for the process) is read by where it is kept,
    // the others by their characters: both give the same values, on every core in small ranges.
    void sharedNumbersScaleAsTheirTexts()
    {
        QStringList shared;
        QStringList own;
        for (int r = 0; r < 2500; ++r) {
            // Every seventh value lies just under StaticTexts::numberLimit, the others are spread
            // below 100000. The product stays within int, at most 2498 * 7919 = 19,781,662.
            const int value = r % 7 == 0 ? StaticTexts::numberLimit - 1 - r : (r * 7919) % 100000;
            shared.append(StaticTexts::number(value));
            own.append(QString::number(value));
        }
        shared[3] = QStringLiteral("x");
        own[3] = QStringLiteral("x");
        TableNode node(makeColumns({shared, own}));
        int stored = 0;
        // Without this check the test could pass for nothing: if the table had not kept the shared
        // text, both columns would be read by their characters.
        QVERIFY(StaticTexts::numberAt(cellView(node.dataset(), RowIndex(1), ColumnIndex(0)), stored));
        auto kind = makeKind<TransformScale>(node);
        selectColumns(*kind, node, {0, 1});
        setValue(*kind, "By", "Minimum & Maximum");
        // Each column gets a minimum and maximum of its own, so a number misread in one makes the
        // columns differ instead of moving both alike.
        setValue(*kind, "Of", "Each column");
        Dataset out;
        {
            const ThreadLimit limit(0, 3);
            out = runKind(*kind, node);
        }
        QCOMPARE(columnTexts(out, 0), columnTexts(out, 1));
        QCOMPARE(cellCopy(out, 3, 0), QStringLiteral("Error: number expected"));
        // Row 0 holds numberLimit - 1, the largest value of its column, and so lands on 'To', left
        // at its default here.
        QCOMPARE(cellCopy(out, 0, 0), QStringLiteral("100"));
        QCOMPARE(kind->resultMessage(), QStringLiteral("5,000 changed, 0 unchanged, 2 non-numeric"));
    }

    void fromShownOnlyForRange()
    {
        TableNode node(makeColumns({{"1"}}));
        auto kind = makeKind<TransformScale>(node);
        // The first state is off with the default 'By' and comes on once 'By' asks for a range.
        QCOMPARE(kind->parameterEnabledStates().value(0).enabled, 0);
        setValue(*kind, "By", QStringLiteral("Minimum & Maximum"));
        QCOMPARE(kind->parameterEnabledStates().value(0).enabled, 1);
        QVERIFY(kind->parameter(QStringLiteral("By"))->toolTip().contains(
            QStringLiteral("Minimum & Maximum: the minimum value scales to the 'Scale from' value")));
    }

private:
    QTemporaryDir m_folder;
};

MIROVANE_TEST_GUILESS_MAIN(TstFormatScale)
#include "tst_formatscale.moc"
