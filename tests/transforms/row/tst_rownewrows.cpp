/*
 * Exercises TransformNewRows, which adds blank, copied or user defined rows next to chosen rows of
 * a table. The options split into what to add, where, for which rows and how many, and the tests
 * set them by key before a run; how many comes from a constant or from a column. After a run they
 * read the resulting rows and the messages that the run left on the transform. The tables are
 * small enough that each expected count can be worked out by hand from the lines in the test.
 */
#include "transforms/row/TransformNewRows.h"

#include "testmain.h"
#include "transform/FilterOperator.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

class TstRowNewRows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void addsRows_data()
    {
        QTest::addColumn<QString>("as");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("forRows");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("summary");

        // Three rows with 2 blanks each give the 6 of the summary; a blank row of this two-column
        // table reads as a lone comma.
        QTest::newRow("two blank above every row")
            << "Blank row(s)" << "Above each row" << "Every row" << 2
            << QStringList{",", ",", "a,1", ",", ",", "b,2", ",", ",", "c,3"} << "6 new rows added";
        // A copy equals its source, so this result would look the same with the copies above or
        // below.
        QTest::newRow("copied last row") << "Copied row(s)" << "Above each row" << "Last row" << 2
                                         << QStringList{"a,1", "b,2", "c,3", "c,3", "c,3"}
                                         << "2 new rows added";
        // The dashes are what the user defined cells hold when the test sets no values for them.
        QTest::newRow("user defined below first row")
            << "User defined row(s)" << "Below each row" << "First row" << 1
            << QStringList{"a,1", "---,---", "b,2", "c,3"} << "1 new row added";
    }

    void addsRows()
    {
        QFETCH(QString, as);
        QFETCH(QString, location);
        QFETCH(QString, forRows);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        QFETCH(QString, summary);

        TableNode node(makeTable({"x,n", "a,1", "b,2", "c,3"}));
        auto kind = makeKind<TransformNewRows>(node);
        setValue(*kind, "As_Name", as);
        setValue(*kind, "Location_Name", location);
        setValue(*kind, "For_Name", forRows);
        setValue(*kind, "Number_Const_Name", count);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), expected);
        QCOMPARE(kind->resultMessage(), summary);
        QCOMPARE(out.header(), (QStringList{"x", "n"}));
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
        QVERIFY(kind->warnings().isEmpty());
    }

    // The count is left unset here, which acts as zero and is also reported as a missing option,
    // while the rows come out as they went in.
    void zeroCountChangesNothing()
    {
        TableNode node(makeTable({"x", "a"}));
        auto kind = makeKind<TransformNewRows>(node);
        QCOMPARE(rowTexts(runKind(*kind, node)), QStringList{"a"});
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('Number value')"});
    }

    void rowsWhere_data()
    {
        QTest::addColumn<QString>("matchColumn"); // empty: any column
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("added");

        // With case only the row of the small x matches; without it the row of X counts too, hence
        // 1 and then 2.
        QTest::newRow("equal any column") << "" << 1 << "x" << true << 1;
        QTest::newRow("equal any column, insensitive") << "" << 1 << "x" << false << 2;
        QTest::newRow("empty value with contains counts every row") << "" << 0 << "" << true << 4;
        // Column b is empty in the rows of x and y, giving 2; the value plays no part in this
        // operator.
        QTest::newRow("is empty on a column") << "b" << 19 << "ignored" << true << 2;
    }

    void rowsWhere()
    {
        QFETCH(QString, matchColumn);
        QFETCH(int, op);
        QFETCH(QString, value);
        QFETCH(bool, caseSensitive);
        QFETCH(int, added);

        TableNode node(makeTable({"a,b", "x,", "X,1", "y,", "z,2"}));
        auto kind = makeKind<TransformNewRows>(node);
        setValue(*kind, "For_Name", QStringLiteral("Rows where"));
        setValue(*kind, "Number_Const_Name", 1);
        // An empty name leaves the match column unset, which the transform takes as any column.
        if (!matchColumn.isEmpty())
            setColumn(*kind, "Match_Column_Name", node, matchColumn);
        setValue(*kind, "Match_Type_Name", filterOperatorName(op, false));
        setValue(*kind, "Match_Value_Name", value);
        setValue(*kind, "Match_Case_Sensitive", caseSensitive);
        QCOMPARE(runKind(*kind, node).rowCount(), 4 + added);
    }

    // Reads the count per row: 2 gives two copies of a, 1.0 gives one of e, and abc, -1 and the
    // empty cell give none, 3 in total. The warnings are grouped by problem rather than by row, so
    // row 4 is listed before row 3.
    void countsFromColumn()
    {
        TableNode node(makeTable({"v,n", "a,2", "b,abc", "c,-1", "d,", "e,1.0"}));
        auto kind = makeKind<TransformNewRows>(node);
        setValue(*kind, "Number_How_Name", QStringLiteral("Set from a column"));
        setColumn(*kind, "Number_Col_Name", node, "n");
        setValue(*kind, "As_Name", QStringLiteral("Copied row(s)"));
        setValue(*kind, "Location_Name", QStringLiteral("Below each row"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), (QStringList{"a", "a", "a", "b", "c", "d", "e", "e"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 new rows added"));
        QCOMPARE(kind->warnings(),
                 (QStringList{"'Number column' has 2 non-numeric values:",
                              "'abc' at column 'n' row 2", "'' at column 'n' row 4",
                              "'Number column' has 1 negative value:", "'-1' at column 'n' row 3"}));
    }

    void manyBadValuesAreCounted()
    {
        QStringList lines{"n"};
        for (int i = 0; i < 7; ++i)
            lines.append(QStringLiteral("bad%1").arg(i));
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformNewRows>(node);
        setValue(*kind, "Number_How_Name", QStringLiteral("Set from a column"));
        // The comma operator runs the transform first and discards its result, so the warnings
        // read are those of this run.
        const QStringList warnings = (runKind(*kind, node), kind->warnings());
        // One heading, the first five values and one line for the other 2 make 7 lines; that this
        // equals the 7 bad values is chance.
        QCOMPARE(warnings.size(), 7);
        QCOMPARE(warnings.first(), QStringLiteral("'Number column' has 7 non-numeric values:"));
        QCOMPARE(warnings.at(5), QStringLiteral("'bad4' at column 'n' row 5"));
        QCOMPARE(warnings.last(), QStringLiteral("+ 2 others"));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void emptyInput()
    {
        TableNode node(makeTable({"a,b"}));
        auto kind = makeKind<TransformNewRows>(node);
        setValue(*kind, "Number_Const_Name", 3);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.header(), (QStringList{"a", "b"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void enabledOptions()
    {
        TableNode node(makeTable({"a,b"}));
        auto kind = makeKind<TransformNewRows>(node);
        setValue(*kind, "For_Name", QStringLiteral("Rows where"));
        setValue(*kind, "Match_Type_Name", filterOperatorName(20, false));
        setValue(*kind, "As_Name", QStringLiteral("Copied row(s)"));
        QHash<QString, int> states;
        for (const EnabledOption &state : kind->parameterEnabledStates())
            states.insert(state.key, state.enabled);
        // The row condition needs its column, but operator 20 takes no value; copied rows need
        // neither a location nor user defined cells, and the constant count leaves the number
        // column off.
        QCOMPARE(states.value(QStringLiteral("Match_Column_Name")), 1);
        QCOMPARE(states.value(QStringLiteral("Match_Value_Name")), 0);
        QCOMPARE(states.value(QStringLiteral("Location_Name")), 0);
        QCOMPARE(states.value(QStringLiteral("User_Defined_Row_Value")), 0);
        QCOMPARE(states.value(QStringLiteral("Number_Col_Name")), 0);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstRowNewRows)
#include "tst_rownewrows.moc"
