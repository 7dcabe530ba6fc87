/*
 * Checks that TransformSequence sorts rows by a column of integers or dates and adds a row for
 * each value missing between a minimum and a maximum, which come from the data or from the user.
 * The small tables spell out the expected rows, fills, warnings and summaries. Two larger tests
 * build about 3000 rows and compare runs on one thread and on the cores, then check them against
 * an order worked out separately. When the options or the data give no usable range, the input has
 * to come back untouched.
 */
#include "transforms/row/TransformSequence.h"

#include "data/StaticTexts.h"
#include "data/ReadTable.h"
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

#include <algorithm>
#include <set>
#include <vector>

class TstRowSequence : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // An empty column name leaves Col_Name unset, which the tests of the missing option rely on.
    static std::unique_ptr<TransformSequence> sequence(TableNode &node, const QString &column)
    {
        auto kind = makeKind<TransformSequence>(node);
        if (!column.isEmpty())
            setColumn(*kind, "Col_Name", node, column);
        return kind;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void integers_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("summary");

        // The range 1 to 7 lacks 3, 5 and 6; the new rows get the id and leave the other column
        // blank.
        QTest::newRow("gaps filled blank") << QStringList{"1,a", "2,b", "4,c", "7,d"} << "Ascending"
                                           << "Blank"
                                           << QStringList{"1,a", "2,b", "3,", "4,c", "5,", "6,",
                                                          "7,d"}
                                           << "3 new rows added";
        // Both 5s stay, a before c as in the input; only 2 and 4 are missing between 1 and 5.
        QTest::newRow("duplicates kept") << QStringList{"5,a", "3,b", "5,c", "1,d"} << "Ascending"
                                         << "Blank"
                                         << QStringList{"1,d", "2,", "3,b", "4,", "5,a", "5,c"}
                                         << "2 new rows added";
        // The summary speaks of added rows: with "No changes" the output may still be in another
        // order than the input.
        QTest::newRow("nothing missing is still sorted") << QStringList{"3,a", "1,b", "2,c"}
                                                         << "Ascending" << "Blank"
                                                         << QStringList{"1,b", "2,c", "3,a"}
                                                         << "No changes";
        QTest::newRow("nothing missing, in order") << QStringList{"1,a", "2,b", "3,c"} << "Ascending" << "Blank"
                                                   << QStringList{"1,a", "2,b", "3,c"} << "No changes";
        QTest::newRow("nothing missing, equals keep their order")
            << QStringList{"1,b", "2,a", "2,c", "3,d"} << "Ascending" << "Blank"
            << QStringList{"1,b", "2,a", "2,c", "3,d"} << "No changes";
        QTest::newRow("nothing missing, in order, descending")
            << QStringList{"1,a", "2,b", "3,c"} << "Descending" << "Blank" << QStringList{"3,c", "2,b", "1,a"}
            << "No changes";
        // 03 counts as 3 for the order and for what is present, yet its text is written out as it
        // came.
        QTest::newRow("nothing missing, written apart") << QStringList{"1,a", "03,b", "2,c"} << "Ascending"
                                                        << "Blank" << QStringList{"1,a", "2,c", "03,b"}
                                                        << "No changes";
        // Fills follow the output order, so going down from 4 the nearest present row above 3 and
        // 2 is the one of 4, and both take its b.
        QTest::newRow("descending copies from above") << QStringList{"1,a", "4,b"} << "Descending"
                                                      << "Copy from above"
                                                      << QStringList{"4,b", "3,b", "2,b", "1,a"}
                                                      << "2 new rows added";
        QTest::newRow("copy from below") << QStringList{"1,a", "4,b"} << "Ascending"
                                         << "Copy from below"
                                         << QStringList{"1,a", "2,b", "3,b", "4,b"}
                                         << "2 new rows added";
        // The 0 in the new row is the cell value that applies when the test sets none.
        QTest::newRow("user defined") << QStringList{"1,a", "3,b"} << "Ascending" << "User defined"
                                      << QStringList{"1,a", "2,0", "3,b"} << "1 new row added";
        // 5.00 is a whole number and is accepted with its text kept; the added 6 is written
        // plainly.
        QTest::newRow("decimal zeros count") << QStringList{"5.00,a", "7,b"} << "Ascending"
                                             << "Blank" << QStringList{"5.00,a", "6,", "7,b"}
                                             << "1 new row added";
    }

    void integers()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, order);
        QFETCH(QString, fill);
        QFETCH(QStringList, expected);
        QFETCH(QString, summary);

        TableNode node(makeTable(QStringList{"n,v"} + values));
        auto kind = sequence(node, QStringLiteral("n"));
        setValue(*kind, "Order", order);
        setValue(*kind, "As_Name", fill);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), expected);
        QCOMPARE(kind->resultMessage(), summary);
        QCOMPARE(out.header(), (QStringList{"n", "v"}));
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
        // Duplicates, leading zeros and decimal zeros are valid input, so none of these cases may
        // cause a warning.
        QVERIFY(kind->warnings().isEmpty());
    }

    void sharedIdsAsTheirTextsApart_data()
    {
        QTest::addColumn<int>("gapEvery"); // 0: nothing missing
        QTest::addColumn<bool>("restart"); // the last rows start again from lower ids
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("base"); // the ids start after it
        // The ids are base + 1 and up, so with this base the first 999 are below the limit and the
        // rest reach or pass it.
        const int crossing = StaticTexts::numberLimit - 1000;
        QTest::newRow("in row order") << 0 << false << "Ascending" << 0;
        QTest::newRow("in order in each range, not across them") << 0 << true << "Ascending" << 0;
        // The ids base + 7, base + 14 and so on never occur in the rows, so each has to be added.
        QTest::newRow("missing ids") << 7 << true << "Ascending" << 0;
        QTest::newRow("missing ids, descending") << 7 << false << "Descending" << 0;
        // Ids that count up past the shared numbers.
        QTest::newRow("past the shared numbers") << 0 << true << "Ascending" << crossing;
        QTest::newRow("past the shared numbers, missing ids") << 7 << true << "Ascending" << crossing;
        QTest::newRow("past the shared numbers, missing ids, descending")
            << 7 << false << "Descending" << crossing;
        // Far past them: sorted rather than marked.
        QTest::newRow("ten digits, missing ids") << 7 << true << "Ascending" << 2000000000;
    }

    // Ids that are the reader's shared numbers (or count up past them), repeated and out of order
    // across ranges of rows, are found, ordered and filled in as the same digits stored apart
    // are, on every core as on one thread: every id in order, each missing one once.
    void sharedIdsAsTheirTextsApart()
    {
        QFETCH(int, gapEvery);
        QFETCH(bool, restart);
        QFETCH(QString, order);
        QFETCH(int, base);
        ReadTable::Rows sharedRows;
        ReadTable::Rows apartRows;
        std::vector<qint64> ids;
        for (int r = 0; r < 3000; ++r) {
            // Each id comes twice: rows 0 and 1 get 1, rows 2 and 3 get 2. With restart the last
            // 500 rows count from 1 to 500 again, so a later range of rows holds lower ids than
            // the one before it.
            int id = restart && r >= 2500 ? r - 2500 + 1 : r / 2 + 1;
            // Moves the id off the gap: 7 becomes 8, so rows 12 to 15 hold 8.
            if (gapEvery > 0 && id % gapEvery == 0)
                ++id;
            const qint64 value = qint64(base) + id;
            ids.push_back(value);
            // StaticTexts::number is asked only below its limit; an id from the limit up gets a
            // string of its own.
            const QString shared =
                value < StaticTexts::numberLimit ? StaticTexts::number(int(value)) : QString::number(value);
            const QString letter(QChar('a' + r % 26));
            sharedRows.append(QStringList{shared, letter});
            // Building from pointer and size makes a deep copy, so this text has equal digits but
            // doesn't share storage with the first.
            apartRows.append(QStringList{QString(shared.constData(), shared.size()), letter});
        }
        auto table = [](ReadTable::Rows rows) {
            Dataset d;
            d.setColumnCount(2);
            d.setHeader({"n", "v"});
            ReadTable::takeRows(d, d.columnCount(), std::move(rows));
            return d;
        };
        TableNode sharedNode(table(sharedRows));
        TableNode apartNode(table(apartRows));
        auto sharedKind = sequence(sharedNode, QStringLiteral("n"));
        auto apartKind = sequence(apartNode, QStringLiteral("n"));
        setValue(*sharedKind, "Order", order);
        setValue(*apartKind, "Order", order);
        // The run on texts stored apart, on one thread, is the reference for both runs on shared
        // texts.
        const RunOutcome expected = runOnThreads(*apartKind, apartNode, 1, 100);
        compareOutcomes(runOnThreads(*sharedKind, sharedNode, 0, 100), expected);
        compareOutcomes(runOnThreads(*sharedKind, sharedNode, 1, 100), expected);
        // Without gaps the ids run unbroken from base + 1 to base + 1250 or base + 1500; with gaps
        // rows are added in each case.
        QCOMPARE(expected.result == QStringLiteral("No changes"), gapEvery == 0);

        // The ids of the rows and the missing ones, in the order asked for.
        const std::set<qint64> present(ids.begin(), ids.end());
        // The set was filled before the loop, so ids pushed here don't move its bounds. It also
        // drops repeats, so a missing id is added once while repeated ids stay in the vector.
        for (qint64 id = *present.begin(); id <= *present.rbegin(); ++id) {
            if (present.count(id) == 0)
                ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        // Equal ids can't be told apart here, so a plain reverse of the ascending ids is enough.
        if (order == QStringLiteral("Descending"))
            std::reverse(ids.begin(), ids.end());
        QCOMPARE(expected.rows.size(), int(ids.size()));
        for (int r = 0; r < expected.rows.size(); ++r)
            QCOMPARE(expected.rows.at(r).section(QLatin1Char(','), 0, 0), QString::number(ids[size_t(r)]));
    }

    void distinctIdsOutOfOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("base");      // the ids start after it
        QTest::addColumn<QString>("change"); // "", "apart" (one id written "0..."), "twice" (one repeated)
        const int crossing = StaticTexts::numberLimit - 1000;
        QTest::newRow("ascending") << "Ascending" << 0 << "";
        QTest::newRow("descending") << "Descending" << 0 << "";
        QTest::newRow("past the shared numbers") << "Ascending" << crossing << "";
        QTest::newRow("past the shared numbers, descending") << "Descending" << crossing << "";
        QTest::newRow("one written with a leading zero") << "Ascending" << 0 << "apart";
        QTest::newRow("one written with a leading zero, descending") << "Descending" << 0 << "apart";
        QTest::newRow("one repeated") << "Ascending" << 0 << "twice";
        QTest::newRow("one repeated, descending") << "Descending" << crossing << "twice";
    }

    // Ids with nothing missing, shuffled across ranges of rows, come out in the order the table's
    // sort by that column gives, on every core as on one thread, whether each is distinct and
    // written plainly or not.
    void distinctIdsOutOfOrder()
    {
        QFETCH(QString, order);
        QFETCH(int, base);
        QFETCH(QString, change);
        const int count = 3000;
        std::vector<int> ids(count);
        for (int i = 0; i < count; ++i)
            ids[size_t(i)] = base + i + 1;
        // A fixed shuffle: 7 steps apart modulo the count (coprime to it).
        std::vector<int> shuffled(count);
        // Index 0 takes position 11, id base + 12; index 427 gives 7 * 427 + 11 = 3000 and wraps
        // to position 0, id base + 1. Each id lands in one row.
        for (int i = 0; i < count; ++i)
            shuffled[size_t(i)] = ids[size_t((i * 7 + 11) % count)];
        QStringList lines{QStringLiteral("n,v")};
        for (int r = 0; r < count; ++r) {
            QString id = QString::number(shuffled[size_t(r)]);
            // Row 1500 takes position (1500 * 7 + 11) % 3000 = 1511, so with base 0 the id 1512 is
            // written 01512: same value, other text.
            if (change == QStringLiteral("apart") && r == count / 2)
                id.prepend(QLatin1Char('0'));
            // The second column holds the row's number, so the comparison below can tell equal ids
            // apart and shows whether their order was kept.
            lines.append(QStringLiteral("%1,%2").arg(id).arg(r));
        }
        // The first row's id again, at the end: equal ids keep their rows' order.
        if (change == QStringLiteral("twice"))
            lines.append(QStringLiteral("%1,%2").arg(shuffled[0]).arg(count));
        TableNode node(makeTable(lines));
        auto kind = sequence(node, QStringLiteral("n"));
        setValue(*kind, "Order", order);
        const RunOutcome alone = runOnThreads(*kind, node, 1, 100);
        compareOutcomes(runOnThreads(*kind, node, 0, 100), alone);

        // A copy is sorted so that node keeps its rows; the table's own sort then serves as a
        // separate reference.
        Dataset sorted = node.dataset();
        // The sign carries the direction: column 1 is 1 when ascending and -1 when descending.
        const int key = order == QStringLiteral("Ascending") ? 1 : -1;
        sorted.sort({key}, QStringList(), false, 0, 0, false, true, true, nullptr);
        // Repeats and leading zeros leave nothing missing, so these runs only reorder.
        QCOMPARE(alone.result, QStringLiteral("No changes"));
        QCOMPARE(alone.rows, rowTexts(sorted));
    }

    void userBoundsLeaveOuterRowsBlank()
    {
        TableNode node(makeTable({"n,v", "2,a", "3,b"}));
        auto kind = sequence(node, QStringLiteral("n"));
        setValue(*kind, "Minimum_Missing_type", QStringLiteral("User defined"));
        // A minimum of 0 is below the first value 2, so 0 and 1 come before the first present row.
        // Copy from above finds no row to copy from there, which leaves the second column blank.
        setValue(*kind, "User_Define_Minimum_Missing_Int", 0);
        setValue(*kind, "As_Name", QStringLiteral("Copy from above"));
        QCOMPARE(rowTexts(runKind(*kind, node)), (QStringList{"0,", "1,", "2,a", "3,b"}));
    }

    // With both bounds set by the user no data is needed. The untouched bounds give 0 to 100 with
    // both ends included, hence 101 rows and 100 at index 100.
    void bothBoundsOnEmptyInput()
    {
        TableNode node(makeTable({"n"}));
        auto kind = sequence(node, QStringLiteral("n"));
        setValue(*kind, "Minimum_Missing_type", QStringLiteral("User defined"));
        setValue(*kind, "Maximum_Missing_type", QStringLiteral("User defined"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 101);
        QCOMPARE(cellCopy(out, 100, 0), QStringLiteral("100"));
        QCOMPARE(kind->resultMessage(), QStringLiteral("101 new rows added"));
    }

    void invalidValues_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("warnings");

        // Row numbers in the messages count data rows from 1, without the header: abc is the
        // second value.
        QTest::newRow("two invalid")
            << QStringList{"1", "abc", "", "3"}
            << QStringList{"2 invalid row values",
                           "'abc' at row 2 in the input dataset is not a valid integer value.",
                           "'' at row 3 in the input dataset is not a valid integer value."};
        QStringList seven{"1"};
        QStringList lines{"7 invalid row values"};
        // Seven bad values are counted but only the first five get a line. x0 follows the leading
        // 1, so it is in row 2 and the row is i + 2.
        for (int i = 0; i < 7; ++i) {
            seven.append(QStringLiteral("x%1").arg(i));
            if (i < 5)
                lines.append(QStringLiteral("'x%1' at row %2 in the input dataset is not a valid "
                                            "integer value.")
                                 .arg(i)
                                 .arg(i + 2));
        }
        seven.append("3");
        lines.append(QStringLiteral("+ 2 other"));
        QTest::newRow("seven invalid") << seven << lines;
    }

    void invalidValues()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, warnings);
        TableNode node(makeTable(QStringList{"n"} + values));
        auto kind = sequence(node, QStringLiteral("n"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->warnings(), warnings);
        // An invalid value doesn't stop the fill: the valid 1 and 3 still give a range and 2 is
        // added.
        QVERIFY(columnTexts(out, 0).contains(QStringLiteral("2")));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 new row added"));
    }

    void problemsLeaveInput_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QStringList>("warnings");

        QTest::newRow("no column") << "" << "Missing integers" << "From data"
                                   << QStringList{"Set 'From column' to the column containing "
                                                  "missing integer values",
                                                  "1 option not set ('From column')"};
        QTest::newRow("no column, dates") << "" << "Missing dates" << "From data"
                                          << QStringList{"Set 'From column' to the column "
                                                         "containing missing date values",
                                                         "1 option not set ('From column')"};
        // The maximum is 5 from the test body while the data minimum is 100.
        QTest::newRow("maximum below minimum") << "n" << "Missing integers" << "User defined"
                                               << QStringList{"Maximum value must not be less "
                                                              "than minimum value"};
        QTest::newRow("no dates") << "n" << "Missing dates" << "From data"
                                  << QStringList{"Can't establish date format for values in the "
                                                 "'n' column"};
        // Both values of t are invalid, so no bound can be had from the data; the value warnings
        // come first, then the one about the range.
        QTest::newRow("no valid value") << "t" << "Missing integers" << "From data"
                                        << QStringList{"2 invalid row values",
                                                       "'x' at row 1 in the input dataset is not a "
                                                       "valid integer value.",
                                                       "'' at row 2 in the input dataset is not a "
                                                       "valid integer value.",
                                                       "Can't establish minimum and/or maximum for "
                                                       "sequence"};
    }

    void problemsLeaveInput()
    {
        QFETCH(QString, column);
        QFETCH(QString, how);
        QFETCH(QString, maximum);
        QFETCH(QStringList, warnings);

        TableNode node(makeTable({"n,t", "300,x", "100,"}));
        auto kind = sequence(node, column);
        setValue(*kind, "How_Name", how);
        setValue(*kind, "Maximum_Missing_type", maximum);
        // Set for each case but used only where the maximum is user defined; elsewhere it has to
        // have no effect.
        setValue(*kind, "User_Define_Maximum_Missing_Int", 5);
        const Dataset out = runKind(*kind, node);
        // The rows come in as 300, 100 and must stay so: on a problem they aren't even sorted.
        QCOMPARE(rowTexts(out), rowTexts(node.dataset()));
        QCOMPARE(kind->warnings(), warnings);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void dates()
    {
        TableNode node(makeTable({"d,v", "2024-01-04,b", "2024-01-01,a"}));
        auto kind = sequence(node, QStringLiteral("d"));
        setValue(*kind, "How_Name", QStringLiteral("Missing dates"));
        QVERIFY(kind->usesDateFormats());
        const Dataset out = runKind(*kind, node);
        // The two days missing between the first and the fourth are written in the format of the
        // column's own dates, and the rows are put in order.
        QCOMPARE(rowTexts(out), (QStringList{"2024-01-01,a", "2024-01-02,", "2024-01-03,",
                                             "2024-01-04,b"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("2 new rows added"));
    }

    void datesBeforeMinimum()
    {
        TableNode node(makeTable({"d", "2024-01-04", "2024-01-01"}));
        auto kind = sequence(node, QStringLiteral("d"));
        setValue(*kind, "How_Name", QStringLiteral("Missing dates"));
        setValue(*kind, "Maximum_Missing_type", QStringLiteral("User defined"));
        // A maximum a year before the earliest date in the data, 2024-01-01, leaves no range to
        // walk.
        setValue(*kind, "User_Define_Maximum_Missing_Date", QDate(2023, 1, 1));
        runKind(*kind, node);
        QCOMPARE(kind->warnings(),
                 QStringList{"Maximum value must not be before minimum value"});
    }

    void wideRangeEndsAtLastValue()
    {
        // A walk up to the largest 32-bit integer must stop there rather than wrap around.
        TableNode node(makeTable({"n", "2147483640", "2147483647"}));
        auto kind = sequence(node, QStringLiteral("n"));
        const Dataset out = runKind(*kind, node);
        // From 2147483640 to 2147483647 with both ends included are 8 values, 6 of them new.
        QCOMPARE(out.rowCount(), 8);
        QCOMPARE(cellCopy(out, 7, 0), QStringLiteral("2147483647"));
    }

    void twoInputsGiveEmptyTable()
    {
        TableNode node(makeTable({"n", "1"}));
        auto kind = sequence(node, QStringLiteral("n"));
        // execute is called directly here, so the messages are cleared first for the warnings
        // check to concern this call.
        kind->clearMessages();
        // The transform works on one input; given two it returns a dataset without columns and
        // adds no warning.
        QCOMPARE(kind->execute({&node, &node}).columnCount(), 0);
        QVERIFY(kind->warnings().isEmpty());
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstRowSequence)
#include "tst_rowsequence.moc"
