/*
 * Runs the row slice transform on small in-memory tables and checks the rows that come out, the
 * result message, the header and the column ids. Qt Test calls the private slots; a slot ending in
 * _data fills a table of cases, and its partner runs once for each of them. The tests that run the
 * transform build a TableNode first, make the transform on it, set parameters by key, run it, and
 * then read the message from that same object. The largest test repeats its settings on one thread
 * and on every core and requires equal outcomes.
 */
#include "transforms/row/TransformSlice.h"

#include "testmain.h"
#include "transform/FilterOperator.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

// The two helpers are private functions but not slots, so Qt Test does not run them as tests.
// m_folder is a member because QTemporaryDir deletes its folder when destroyed, and the folder
// handed over in initTestCase has to last until the final test is done.
class TstRowSlice : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // Ten rows: i is 0 to 9, tag marks rows 2, 4 and 7 with "x", row 9 with "end".
    static Dataset tenRows()
    {
        // The single line is the header, so the table starts without rows and the loop adds all
        // ten.
        Dataset data = makeTable({"i,tag"});
        for (int i = 0; i < 10; ++i) {
            const QString tag = (i == 2 || i == 4 || i == 7) ? QStringLiteral("x")
                                : i == 9                     ? QStringLiteral("end")
                                                             : QString();
            data.appendRow({QString::number(i), tag});
        }
        return data;
    }

    // The operation parameters hold an operator's name, while the cases give its number; this
    // turns one into the other.
    static QString op(int code) { return filterOperatorName(code, false); }

private slots:
    void initTestCase()
    {
        // The default locale holds for the whole process, so setting it before the first test
        // keeps results from following the machine's own locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void slices_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("fromMode");
        QTest::addColumn<int>("fromOp");
        QTest::addColumn<QString>("fromValue");
        QTest::addColumn<bool>("includeFirst");
        QTest::addColumn<QString>("toMode");
        QTest::addColumn<int>("toOp");
        QTest::addColumn<QString>("toValue");
        QTest::addColumn<bool>("includeLast");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("summary");

        const QStringList all = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        // Operator 0 with an empty value accepts both the blank tag of row 0 and the "end" of row
        // 9, so the searches land on the outer rows and nothing is cut.
        QTest::newRow("defaults") << "Keep" << "First row where" << 0 << "" << true
                                  << "Last row where" << 0 << "" << true << all << "No changes";
        QTest::newRow("start without first row") << "Keep" << "Start" << 0 << "" << false << "End"
                                                 << 0 << "" << true << QStringList(all.mid(1))
                                                 << "1 row removed";
        QTest::newRow("end without last row") << "Keep" << "Start" << 0 << "" << true << "End" << 0
                                              << "" << false << QStringList(all.mid(0, 9)) << "1 row removed";
        // From stops at row 2. The search for the next x begins below it and finds row 4, so rows
        // 2, 3 and 4 stay and 10 - 3 = 7 go.
        QTest::newRow("first x to next x") << "Keep" << "First row where" << 1 << "x" << true
                                           << "Next row where" << 1 << "x" << true
                                           << QStringList{"2", "3", "4"} << "7 rows removed";
        QTest::newRow("remove first x to next x")
            << "Remove" << "First row where" << 1 << "x" << true << "Next row where" << 1 << "x"
            << true << QStringList{"0", "1", "5", "6", "7", "8", "9"} << "3 rows removed";
        QTest::newRow("first x to last x") << "Keep" << "First row where" << 1 << "x" << true
                                           << "Last row where" << 1 << "x" << true
                                           << QStringList{"2", "3", "4", "5", "6", "7"}
                                           << "4 rows removed";
        // Both ends may fall on one row. A Last search may end on the from row itself, so row 7 is
        // start and end at once and the slice holds one row, not none.
        QTest::newRow("last x to last x is one row")
            << "Keep" << "Last row where" << 1 << "x" << true << "Last row where" << 1 << "x"
            << true << QStringList{"7"} << "9 rows removed";
        // Leaving the from row out moves the start from row 2 to row 3. The next x is then row 4,
        // which leaves two rows.
        QTest::newRow("from row left out, next tests rows after the start")
            << "Keep" << "First row where" << 1 << "x" << false << "Next row where" << 1 << "x"
            << true << QStringList{"3", "4"} << "8 rows removed";
        QTest::newRow("from row left out, last tests the start too")
            << "Keep" << "First row where" << 1 << "x" << false << "Last row where" << 1 << "x"
            << true << QStringList{"3", "4", "5", "6", "7"} << "5 rows removed";
        // An empty value with operator 1 matches a blank tag, here row 3. Leaving that row out
        // pulls the end back to row 2, so only the from row stays.
        QTest::newRow("to row left out right below from row")
            << "Keep" << "First row where" << 1 << "x" << true << "Next row where" << 1 << ""
            << false << QStringList{"2"} << "9 rows removed";
        // Without a from row the slice is empty: Keep then keeps nothing, and Remove in the next
        // case takes nothing away and reports no changes.
        QTest::newRow("no from row, keep") << "Keep" << "First row where" << 1 << "none" << true
                                           << "End" << 0 << "" << true << QStringList{}
                                           << "10 rows removed";
        QTest::newRow("no from row, remove") << "Remove" << "First row where" << 1 << "none"
                                             << true << "End" << 0 << "" << true << all
                                             << "No changes";
        // From is row 9, and no row lies below it for the next search to test. A missing to row
        // empties the slice instead of letting it run to the last row, so Keep drops all ten.
        QTest::newRow("last row only, then next") << "Keep" << "Last row where" << 1 << "end"
                                                  << true << "Next row where" << 0 << "" << true
                                                  << QStringList{} << "10 rows removed";
    }

    void slices()
    {
        QFETCH(QString, mode);
        QFETCH(QString, fromMode);
        QFETCH(int, fromOp);
        QFETCH(QString, fromValue);
        QFETCH(bool, includeFirst);
        QFETCH(QString, toMode);
        QFETCH(int, toOp);
        QFETCH(QString, toValue);
        QFETCH(bool, includeLast);
        QFETCH(QStringList, kept);
        QFETCH(QString, summary);

        TableNode node(tenRows());
        auto kind = makeKind<TransformSlice>(node);
        setValue(*kind, "Keep_Remove", mode);
        setValue(*kind, "From_Mode", fromMode);
        setValue(*kind, "From_Operation", op(fromOp));
        setValue(*kind, "From_Value", fromValue);
        setColumn(*kind, "From_Column", node, "tag");
        setValue(*kind, "From_Include_First", includeFirst);
        setValue(*kind, "To_Mode", toMode);
        setValue(*kind, "To_Operation", op(toOp));
        setValue(*kind, "To_Value", toValue);
        setColumn(*kind, "To_Column", node, "tag");
        setValue(*kind, "To_Include_Last", includeLast);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), kept);
        QCOMPARE(kind->resultMessage(), summary);
        QCOMPARE(out.header(), (QStringList{"i", "tag"}));
        // A slice drops rows but hands the columns on with the ids they had, so whatever refers to
        // a column by id still finds it.
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
    }

    // Only the from side is set, so the slice runs on to the last row by default. Operator 4 with
    // the value 7 passes over row 7 itself and first matches row 8, which leaves 8 and 9.
    void numbersCompareAsNumbers()
    {
        TableNode node(tenRows());
        auto kind = makeKind<TransformSlice>(node);
        setColumn(*kind, "From_Column", node, "i");
        setValue(*kind, "From_Operation", op(4));
        setValue(*kind, "From_Value", QStringLiteral("7"));
        QCOMPARE(columnTexts(runKind(*kind, node), 0), (QStringList{"8", "9"}));
    }

    // No parameter is set here, so the column checked at the end is the one the transform settles
    // on by itself: the first, as column numbers count from 1.
    void defaultsOnOneRow()
    {
        TableNode node(makeTable({"a", "only"}));
        auto kind = makeKind<TransformSlice>(node);
        QCOMPARE(rowTexts(runKind(*kind, node)), QStringList{"only"});
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QCOMPARE(kind->parameter(QStringLiteral("From_Column"))->columnNumber(), 1);
    }

    // A table with a header and no rows gives the searches nothing to test; both columns must
    // still come through.
    void emptyInput()
    {
        TableNode node(makeTable({"a,b"}));
        auto kind = makeKind<TransformSlice>(node);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 2);
        QCOMPARE(out.header(), (QStringList{"a", "b"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    // The ends are searched, and the rows kept, on the cores: on a table cut into many blocks and
    // ranges, with matches in the rows tested first, in two ranges of one block and in none, the
    // rows, message and progress are those of one thread.
    void everyCoreGivesTheResultOfOne_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("fromMode");
        QTest::addColumn<QString>("fromColumn");
        QTest::addColumn<QString>("fromValue");
        QTest::addColumn<QString>("toMode");
        QTest::addColumn<QString>("toColumn");
        QTest::addColumn<QString>("toValue");
        QTest::addColumn<int>("firstKept");
        QTest::addColumn<int>("keptRows");

        // Both ends count: rows 0 to 1120 are 1121 rows, and in the next case rows 3 to 4000 are
        // 4000 - 3 + 1 = 3998.
        QTest::newRow("start to next b") << "Keep" << "Start" << "tag" << "" << "Next row where" << "tag" << "b" << 0 << 1121;
        QTest::newRow("first a to last b") << "Keep" << "First row where" << "tag" << "a" << "Last row where" << "tag" << "b"
                                           << 3 << 3998;
        // Rows 1120 to 1230 are 111 rows, so 5000 - 111 = 4889 stay, beginning with row 0.
        QTest::newRow("remove b to next b") << "Remove" << "First row where" << "tag" << "b" << "Next row where" << "tag"
                                            << "b" << 0 << 4889;
        QTest::newRow("last row to end") << "Keep" << "First row where" << "tag" << "c" << "End" << "tag" << "" << 4999 << 1;
        // The -1 is a filler, since the first kept row is not looked at when no rows are expected.
        QTest::newRow("no from row") << "Keep" << "First row where" << "tag" << "d" << "End" << "tag" << "" << -1 << 0;
        QTest::newRow("no to row, remove") << "Remove" << "Last row where" << "tag" << "a" << "Next row where" << "tag"
                                           << "d" << 0 << 5000;
        QTest::newRow("number far down to the end") << "Keep" << "First row where" << "i" << "4321" << "End" << "tag" << ""
                                                    << 4321 << 679;
        QTest::newRow("start to last e") << "Keep" << "Start" << "tag" << "" << "Last row where" << "tag" << "e" << 0 << 102;
    }

    void everyCoreGivesTheResultOfOne()
    {
        QFETCH(QString, mode);
        QFETCH(QString, fromMode);
        QFETCH(QString, fromColumn);
        QFETCH(QString, fromValue);
        QFETCH(QString, toMode);
        QFETCH(QString, toColumn);
        QFETCH(QString, toValue);
        QFETCH(int, firstKept);
        QFETCH(int, keptRows);

        QStringList lines{QStringLiteral("i,tag")};
        for (int i = 0; i < 5000; ++i) {
            const QString tag = i == 3 || i == 60           ? QStringLiteral("a")
                                : i == 1120 || i == 1230 || i == 4000 ? QStringLiteral("b")
                                : i == 4999                 ? QStringLiteral("c")
                                : i == 100 || i == 101      ? QStringLiteral("e")
                                                            : QString();
            lines.append(QStringLiteral("%1,%2").arg(i).arg(tag));
        }
        TableNode node(makeTable(lines));
        RunOutcome outcomes[2];
        // The run on one thread goes to outcomes[0] as the reference; a count of 0 asks for every
        // core and goes to outcomes[1]. Each run gets a new transform, so nothing carries over
        // from the first. With ranges of at least 50 rows, 5000 rows can be cut into as many as
        // 100.
        for (int threads : {1, 0}) {
            auto kind = makeKind<TransformSlice>(node);
            setValue(*kind, "Keep_Remove", mode);
            setValue(*kind, "From_Mode", fromMode);
            setValue(*kind, "From_Operation", op(int(FilterOperator::EqualTo)));
            setValue(*kind, "From_Value", fromValue);
            setColumn(*kind, "From_Column", node, fromColumn);
            setValue(*kind, "To_Mode", toMode);
            setValue(*kind, "To_Operation", op(int(FilterOperator::EqualTo)));
            setValue(*kind, "To_Value", toValue);
            setColumn(*kind, "To_Column", node, toColumn);
            outcomes[threads == 0 ? 1 : 0] = runOnThreads(*kind, node, threads, 50);
        }
        const RunOutcome &single = outcomes[0];
        QCOMPARE(single.rows.size(), keptRows);
        // first() must not be called on an empty list, hence the condition. A row's text begins
        // with its i value, so the prefix tells which row came first.
        if (keptRows > 0)
            QVERIFY2(single.rows.first().startsWith(QString::number(firstKept)), qPrintable(single.rows.first()));
        // Two empty progress records would compare as equal, so the reference must have some
        // reports of its own.
        QVERIFY(single.progress.size() >= 5);
        compareOutcomes(outcomes[1], single);
    }

    void valueHiddenForEmptinessTests()
    {
        TableNode node(tenRows());
        auto kind = makeKind<TransformSlice>(node);
        // An emptiness test needs a column but no value, so only From_Value is switched off on the
        // from side. End searches for nothing, which switches off both the column and the value of
        // the to side.
        setValue(*kind, "From_Operation", op(19));
        setValue(*kind, "To_Mode", QStringLiteral("End"));
        QHash<QString, int> states;
        for (const EnabledOption &state : kind->parameterEnabledStates())
            states.insert(state.key, state.enabled);
        QCOMPARE(states.value(QStringLiteral("From_Value")), 0);
        QCOMPARE(states.value(QStringLiteral("From_Column")), 1);
        QCOMPARE(states.value(QStringLiteral("To_Column")), 0);
        QCOMPARE(states.value(QStringLiteral("To_Value")), 0);
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this .cpp and not in
// a header.
MIROVANE_TEST_GUILESS_MAIN(TstRowSlice)
#include "tst_rowslice.moc"
