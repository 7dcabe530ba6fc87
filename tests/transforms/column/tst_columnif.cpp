/*
 * Tests two transforms that add one column computed from comparisons within a row: one picks a
 * result text by IF, ELSE IF and ELSE branches, the other writes true or false for a pair of
 * columns. Small helpers build conditions and branches and store them in the parameters; a test
 * then runs the transform and checks the new column, the header and the counts in the message. The
 * larger tests run the same transform on one thread and again on many, and demand the same
 * outcome. Dates rely on the day-first format set in initTestCase.
 */
#include "ThreadLimit.h"
#include "transform/FilterOperator.h"
#include "transform/IfTable.h"
#include "transforms/column/TransformCompare.h"
#include "transforms/column/TransformIf.h"

#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

namespace {

// Finds a column by its shown name and returns its identity. An unknown name makes indexOf give
// -1, so callers must pass a name the node has.
ColumnId idOf(const TableNode &node, const QString &name)
{
    return node.dataset().columnId(node.dataset().columnNames().indexOf(name));
}

// Makes one condition of a branch. An empty ColumnId stands for any column, and the value may hold
// references such as $(Other), which are filled in from the row under test.
Condition test(ColumnId column, FilterOperator op, const QString &value)
{
    return Condition(column, int(op), value);
}

// Makes one IF or ELSE IF branch. Its tests must all hold for a row to take the result, and a
// branch with an empty list takes no row.
IfBranch branch(const QList<Condition> &tests, const QString &result)
{
    IfBranch made;
    made.tests = tests;
    made.result = result;
    return made;
}

// Stores a complete table in the "If" parameter. The order of the branches matters, as a row takes
// the first one that holds.
void setTable(Transform &kind, const QList<IfBranch> &branches, const QString &elseValue)
{
    IfTable table;
    table.branches = branches;
    table.elseValue = elseValue;
    setValue(kind, "If", ifTableToVariant(table));
}

// The Comparison parameter holds its operator as text, not as a number, so tests that choose an
// operator go through this function.
QString operatorText(FilterOperator op)
{
    return filterOperatorName(int(op), false);
}

// 2,500 rows of numbers, dates, words in either case and empty cells, so that a run in ranges of
// 50 rows makes steps of 200 and progress every 1,000th row crosses them.
TableNode *mixedTable()
{
    QStringList lines{"Name,Price,Day,Other,Due"};
    for (int i = 0; i < 2500; ++i) {
        // The cycles 11, 3 and 7 give empty cells, a first letter "T" or "s", and a digit. Row 3
        // is "T3", row 4 is "s4" and row 11 is empty.
        const QString name = i % 11 == 0 ? QString() : QStringLiteral("%1%2").arg(i % 3 ? "s" : "T").arg(i % 7);
        // Row 5 reads s5, n/a, 6/6/2024, 5, 8/6/2024. Day and Due share the month through %4, so
        // their order rests on the day alone. Days run from 1 to 28, which keeps the dates valid
        // in all months. Text turns up among the numbers of Price and Other on purpose, so a
        // column is not of one type throughout.
        lines.append(QStringLiteral("%1,%2,%3/%4/2024,%5,%6/%4/2024")
                         .arg(name)
                         .arg(i % 13 == 5 ? QStringLiteral("n/a") : QString::number(i % 29 - 4))
                         .arg(i % 28 + 1)
                         .arg(i % 12 + 1)
                         .arg(i % 4 == 0 ? QStringLiteral("t%1").arg(i % 7) : QString::number(i % 17))
                         .arg(i * 7 % 28 + 1));
    }
    // The caller owns the node; the tests hold it in a unique_ptr.
    return new TableNode(makeTable(lines));
}

} // namespace

// If and Compare Cols: both add a column from comparisons of a row's cells.
class TstColumnIf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        // The message with "1,200" further down needs the thousands separator of this locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Day before month: "2/3/2024" is the 2nd of March. The expected results of the date tests
        // depend on it.
        useScratchSettings(m_folder, QStringLiteral("d/M/yyyy"));
    }

    void ifDefaultTable()
    {
        // Two plain rows without a header. Since the transform is run with its table untouched,
        // the new column is there but its cells are empty.
        TableNode node(makeTable({"a,b", "c,d"}, false));
        auto kind = makeKind<TransformIf>(node);
        QVERIFY(kind->parameter("If")->ifTableValue().isDefault());
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->resultMessage(), QStringLiteral("THEN and ELSE empty"));
        // Naming the column builds a header from the column numbers.
        QCOMPARE(out.header(), (QStringList{"1", "2", "If"}));
        QCOMPARE(columnTexts(out, 2), (QStringList{"", ""}));
    }

    void ifFirstMatchingBranchWins()
    {
        // The row with pear tells number from text comparison: as a text, "3" would come after
        // "10" and the row would be "big". As a number it fails, and without an "i" in its cells
        // it falls to ELSE.
        TableNode node(makeTable({"Name,Price,Code", "apple,12,x1", "pear,3,y2", "fig,40,z3",
                                  "kiwi,1,q4"}));
        auto kind = makeKind<TransformIf>(node);
        setTable(*kind,
                 {branch({test(idOf(node, "Price"), FilterOperator::GreaterThan, "10")},
                         "big $(Name)"),
                  // Any column: holds where some cell contains "i".
                  branch({test(ColumnId(), FilterOperator::Contains, "i")}, "$(2)/$(Code)")},
                 "none $(Missing)");
        const Dataset out = runKind(*kind, node);
        // '12' > '10' as numbers; 'fig' holds for both branches and takes the first.
        QCOMPARE(columnTexts(out, 3),
                 (QStringList{"big apple", "none $(Missing)", "big fig", "1/q4"}));
        QCOMPARE(out.header().last(), QStringLiteral("If"));
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 match(es) IF/ELSE IF, 1 match(es) ELSE"));
    }

    void ifTestsOfOneBranchAllHold()
    {
        // The first row fails on A, and neither later branch may catch it. Were a lost column read
        // as empty, it would be "gone"; were an empty list of tests taken as true, it would be "no
        // tests".
        TableNode node(makeTable({"A,B", "1,x", "5,x", "5,y"}));
        auto kind = makeKind<TransformIf>(node);
        setTable(*kind,
                 {branch({test(idOf(node, "A"), FilterOperator::EqualTo, "5"),
                          test(idOf(node, "B"), FilterOperator::EqualTo, "$(B)")},
                         "both"),
                  // A test on a column the input no longer has never holds.
                  branch({test(ColumnId(99, 1), FilterOperator::IsEmpty, QString())}, "gone"),
                  branch({}, "no tests")},
                 "else");
        const Dataset out = runKind(*kind, node);
        // In the other two rows B is compared with $(B), the row's own cell, so the test holds for
        // "x" as well as for "y".
        QCOMPARE(columnTexts(out, 2), (QStringList{"else", "both", "both"}));
    }

    // Ranges of 4 rows in blocks of 16: the values, references filled in, stay those of one
    // thread, row for row.
    void ifParallelMatchesOneThread()
    {
        QStringList lines{"Name,Price"};
        for (int i = 0; i < 200; ++i)
            lines.append(QStringLiteral("%1%2,%3").arg(i % 3 ? "s" : "t").arg(i % 7).arg(i % 13));
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformIf>(node);
        setTable(*kind,
                 {branch({test(idOf(node, "Price"), FilterOperator::GreaterThan, "8")}, "high"),
                  branch({test(idOf(node, "Name"), FilterOperator::StartsWith, "t")}, "$(Name)!")},
                 "$(Price)");

        // The limit is a local of the lambda, so it is in force during this run and gone before
        // the next one sets its own.
        const Dataset single = [&] { const ThreadLimit limit(1, 4); return runKind(*kind, node); }();
        // Both runs use the same transform, so the message has to be copied before the second run
        // replaces it.
        const QString singleResult = kind->resultMessage();
        // Row 9 holds t2 and 9, so both branches fit and the first wins. Row 3 has t3 with price 3
        // and takes the second. Row 1 has s1 and falls to ELSE, which gives its price.
        QCOMPARE(cellCopy(single, 9, 2), QStringLiteral("high"));
        QCOMPARE(cellCopy(single, 3, 2), QStringLiteral("t3!"));
        QCOMPARE(cellCopy(single, 1, 2), QStringLiteral("1"));

        const Dataset parallel = [&] { const ThreadLimit limit(0, 4); return runKind(*kind, node); }();
        QCOMPARE(rowTexts(parallel), rowTexts(single));
        QCOMPARE(kind->resultMessage(), singleResult);
    }

    // Every core gives the column, counts and progress of one thread, also where the tests read
    // numbers, dates, texts without case and patterns (which stay on one thread).
    void ifEveryCoreGivesTheResultOfOne_data()
    {
        // The operator travels through the data table as an int and is cast back in the test.
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("caseSensitive");

        // Without case, "t" finds the names that start with "T". The next row looks for the
        // capital letter itself.
        QTest::newRow("numbers, words") << int(FilterOperator::StartsWith) << "t" << false;
        QTest::newRow("words with case") << int(FilterOperator::Contains) << "T" << true;
        QTest::newRow("pattern") << int(FilterOperator::MatchesRegex) << "^s[0-3]$" << true;
    }

    void ifEveryCoreGivesTheResultOfOne()
    {
        QFETCH(int, second);
        QFETCH(QString, value);
        QFETCH(bool, caseSensitive);

        const std::unique_ptr<TableNode> node(mixedTable());
        auto kind = makeKind<TransformIf>(*node);
        // The first branch mixes a number or text comparison against another cell with a date
        // comparison, and both must hold. The second takes its operator from the data row. The
        // third catches rows with an empty cell in some column that the first two left over.
        setTable(*kind,
                 {branch({test(idOf(*node, "Price"), FilterOperator::GreaterThan, "$(Other)"),
                          test(idOf(*node, "Day"), FilterOperator::LessThan, "15/6/2024")},
                         "early $(Price)"),
                  branch({test(idOf(*node, "Name"), FilterOperator(second), value)}, "$(Name)!"),
                  branch({test(ColumnId(), FilterOperator::IsEmpty, QString())}, "gap")},
                 "$(Day)");
        setValue(*kind, "Case_Sensitive", caseSensitive);

        // The run on one thread is the reference. Before it is compared, the checks below make
        // sure that it exercises what the test is about.
        const RunOutcome single = runOnThreads(*kind, *node, 1, 50);
        // Every branch and ELSE take some rows.
        const QString rows = single.rows.join(QLatin1Char('|'));
        // The marks use the joined rows: the result is the last cell, so it follows a comma and
        // ends at "|". "!|" is thus a name from the second branch.
        for (const char *taken : {",early ", "!|", ",gap|"})
            QVERIFY2(rows.contains(QLatin1String(taken)), taken);
        // The space before the 0 matters: without it a count such as 300 would end the same way
        // and fail the check.
        QVERIFY(!single.result.endsWith(QStringLiteral(" 0 match(es) ELSE")));
        // With too few progress steps, comparing them between the runs would show little.
        QVERIFY(single.progress.size() > 2);
        compareOutcomes(runOnThreads(*kind, *node, 0, 50), single);
    }

    void ifCaseSensitivity_data()
    {
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("case sensitive") << true << "no";
        QTest::newRow("case insensitive") << false << "yes";
    }

    void ifCaseSensitivity()
    {
        QFETCH(bool, caseSensitive);
        QFETCH(QString, expected);
        TableNode node(makeTable({"A", "abc"}));
        auto kind = makeKind<TransformIf>(node);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        // The cell is "abc" and the value "ABC", so the answer depends on the switch alone.
        setTable(*kind, {branch({test(idOf(node, "A"), FilterOperator::EqualTo, "ABC")}, "yes")},
                 "no");
        QCOMPARE(cellCopy(runKind(*kind, node), 0, 1), expected);
    }

    void ifCountsAndEmptyInput()
    {
        // The rows hold 0 to 1499. Below 1200 lie 0 to 1199, which makes 1,200 matches and leaves
        // 300 for ELSE. Row 1499 is one of those and gets the empty ELSE value.
        QStringList lines{"N"};
        for (int i = 0; i < 1500; ++i)
            lines.append(QString::number(i));
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformIf>(node);
        setTable(*kind, {branch({test(idOf(node, "N"), FilterOperator::LessThan, "1200")}, "low")},
                 QString());
        Dataset out = runKind(*kind, node);
        QCOMPARE(kind->resultMessage(),
                 QStringLiteral("1,200 match(es) IF/ELSE IF, 300 match(es) ELSE"));
        QCOMPARE(cellCopy(out, 1499, 1), QString());

        // A header without rows still gains the new column, and both counts are 0. No branch runs,
        // not even the test for an empty cell.
        TableNode empty(makeTable({"N"}));
        auto other = makeKind<TransformIf>(empty);
        setTable(*other, {branch({test(idOf(empty, "N"), FilterOperator::IsEmpty, "")}, "x")}, "");
        // An empty name is accepted: the column is added under an empty header and a warning tells
        // of it.
        setValue(*other, "New_Name", QString());
        out = runKind(*other, empty);
        QCOMPARE(out.columnCount(), 2);
        QCOMPARE(out.header(), (QStringList{"N", ""}));
        QCOMPARE(other->resultMessage(), QStringLiteral("0 match(es) IF/ELSE IF, 0 match(es) ELSE"));
        QVERIFY(other->warnings().join('|').contains("New column name"));
    }

    void ifDatesCompareAsDates()
    {
        // As texts, "10/3/2024" would come before "5/3/2024" and be "early" too. Read as dates,
        // the 10th is after the 5th and the row is "late".
        TableNode node(makeTable({"When", "2/3/2024", "10/3/2024"}));
        auto kind = makeKind<TransformIf>(node);
        setTable(*kind,
                 {branch({test(idOf(node, "When"), FilterOperator::LessThan, "5/3/2024")}, "early")},
                 "late");
        QCOMPARE(columnTexts(runKind(*kind, node), 1), (QStringList{"early", "late"}));
    }

    // A column's date format is read of its first non-empty cells, wherever they lie: here after
    // hundreds of empty rows, one column's after the other's.
    void ifDatesOfSparseColumns()
    {
        QStringList lines{"Id,When,Other"};
        for (int i = 0; i < 2000; ++i) {
            // The first filled When cell is in row 702, the first multiple of 9 from 700 on. Odd
            // rows hold the 12th of April and even rows the 3rd, on either side of the 5th that
            // the branch tests.
            const QString when = i >= 700 && i % 9 == 0 ? (i % 2 ? QStringLiteral("12/4/2024") : QStringLiteral("3/4/2024"))
                                                       : QString();
            // Other starts later still, at row 1505. A search for sample cells that stops after
            // the first rows, or once When is found, would miss it.
            const QString other = i >= 1500 && i % 7 == 0 ? QStringLiteral("20/1/2024") : QString();
            lines.append(QStringLiteral("%1,%2,%3").arg(i).arg(when, other));
        }
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformIf>(node);
        // As texts, "12/4/2024" would come before "5/4/2024".
        setTable(*kind,
                 {branch({test(idOf(node, "When"), FilterOperator::GreaterThan, "5/4/2024")}, "later"),
                  branch({test(idOf(node, "Other"), FilterOperator::GreaterThan, "19/1/2024")}, "other")},
                 "none");
        const Dataset out = runKind(*kind, node);
        // Row 711 is 9 times 79 and odd, so it holds the 12th. Row 702 is even and holds the 3rd,
        // which is not later. Row 1505 is no multiple of 9, so its When is empty and the second
        // branch takes it. In row 1 both cells are empty, and an empty cell is not greater than a
        // date.
        QCOMPARE(cellCopy(out, 711, 3), QStringLiteral("later"));
        QCOMPARE(cellCopy(out, 702, 3), QStringLiteral("none"));
        QCOMPARE(cellCopy(out, 1505, 3), QStringLiteral("other"));
        QCOMPARE(cellCopy(out, 1, 3), QStringLiteral("none"));
        // The multiples of 9 in range are 9 times 78 to 9 times 222. The odd factors 79 to 221
        // give (221 - 79) / 2 + 1 = 72 rows.
        QCOMPARE(columnTexts(out, 3).count(QStringLiteral("later")), 72);
    }

    void compareOperators_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");

        QTest::newRow("equal") << operatorText(FilterOperator::EqualTo) << true << "x" << "x" << "true";
        // As texts "10" comes before "9", so true shows a comparison of numbers. The same goes for
        // the dates below, where the "2" of the earlier day would sort after the "1" of the later
        // one.
        QTest::newRow("numbers") << operatorText(FilterOperator::GreaterThan) << true << "10" << "9"
                                 << "true";
        QTest::newRow("dates") << operatorText(FilterOperator::LessThan) << true << "2/3/2024"
                               << "10/3/2024" << "true";
        QTest::newRow("case sensitive") << operatorText(FilterOperator::EqualTo) << true << "ABC"
                                        << "abc" << "false";
        QTest::newRow("case insensitive") << operatorText(FilterOperator::EqualTo) << false << "ABC"
                                          << "abc" << "true";
        // One letter of ten differs and the texts still pass; with two letters different, in the
        // next case, they fail.
        QTest::newRow("fuzzy typo") << operatorText(FilterOperator::Fuzzy90) << true << "abcdefghij"
                                    << "abcdefghik" << "true";
        QTest::newRow("fuzzy two typos") << operatorText(FilterOperator::Fuzzy90) << true
                                         << "abcdefghij" << "abcdefgxyj" << "false";
        // The second column holds the pattern and the first the text. "Apple" meets the small "a"
        // of the pattern because case is off.
        QTest::newRow("regex") << operatorText(FilterOperator::MatchesRegex) << false << "Apple"
                               << "^a.*e$" << "true";
        // The symbol alone is accepted as well as the full option text that operatorText gives.
        // Equal cells show that the "or equal" half counts.
        QTest::newRow("symbol only") << ">=" << true << "3" << "3" << "true";
        QTest::newRow("contains") << operatorText(FilterOperator::Contains) << true << "banana"
                                  << "nan" << "true";
    }

    void compareOperators()
    {
        QFETCH(QString, op);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, expected);

        // The cells are set directly, so a value reaches the transform without passing through a
        // comma-separated line.
        Dataset table;
        table.setColumnCount(2);
        table.setHeader({"A", "B"});
        table.appendRow({a, b});
        TableNode node(table);
        auto kind = makeKind<TransformCompare>(node);
        setValue(*kind, "Comparison", op);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        setColumn(*kind, "Column1", node, "A");
        setColumn(*kind, "Column2", node, "B");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 2), expected);
        QCOMPARE(kind->resultMessage(), expected == "true" ? QStringLiteral("1 true, 0 false")
                                                           : QStringLiteral("0 true, 1 false"));
    }

    // Every core gives the column, counts and progress of one thread.
    void compareEveryCoreGivesTheResultOfOne_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("caseSensitive");

        QTest::newRow("numbers or words") << int(FilterOperator::GreaterThanOrEqual) << "Price" << "Other" << true;
        QTest::newRow("dates") << int(FilterOperator::LessThan) << "Day" << "Due" << true;
        // Other is "t5" where Name is "T5" in row 12. Equal pairs in this table differ in case, so
        // the switch must be off for the test to find a true.
        QTest::newRow("without case") << int(FilterOperator::EqualTo) << "Name" << "Other" << false;
        // The pattern comes from the Other cell of the same row, so it changes from row to row.
        QTest::newRow("pattern") << int(FilterOperator::DoesntMatchRegex) << "Price" << "Other" << true;
    }

    void compareEveryCoreGivesTheResultOfOne()
    {
        QFETCH(int, op);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, caseSensitive);

        const std::unique_ptr<TableNode> node(mixedTable());
        auto kind = makeKind<TransformCompare>(*node);
        setValue(*kind, "Comparison", operatorText(FilterOperator(op)));
        setValue(*kind, "Case_Sensitive", caseSensitive);
        setColumn(*kind, "Column1", *node, first);
        setColumn(*kind, "Column2", *node, second);

        const RunOutcome single = runOnThreads(*kind, *node, 1, 50);
        // Both answers must occur, or the comparison of the two runs would prove little. The space
        // in " 0 false" keeps counts such as 10 from matching.
        QVERIFY(!single.result.startsWith(QStringLiteral("0 true")));
        QVERIFY(!single.result.endsWith(QStringLiteral(" 0 false")));
        QVERIFY(single.progress.size() > 2);
        compareOutcomes(runOnThreads(*kind, *node, 0, 50), single);
    }

    void compareNames()
    {
        TableNode node(makeTable({"A,B", "1,1", "2,3"}));
        auto kind = makeKind<TransformCompare>(node);
        // The default shows the form of the option texts: the symbol, spaces, then the name. The
        // automatic column name uses just the symbol, as in "A = B".
        QCOMPARE(kind->parameter("Comparison")->stringValue(), QStringLiteral("=   Equal to"));
        QCOMPARE(kind->parameter("Comparison")->options().toStringList().size(), 19);
        setColumn(*kind, "Column1", node, "A");
        setColumn(*kind, "Column2", node, "B");
        Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"A", "B", "A = B"}));
        QCOMPARE(columnTexts(out, 2), (QStringList{"true", "false"}));

        // Up to here the column was named automatically. With that switched off, the text in
        // New_Name is used.
        setValue(*kind, "Auto_New_Name", false);
        setValue(*kind, "New_Name", "Same");
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 1);
        QCOMPARE(runKind(*kind, node).header().last(), QStringLiteral("Same"));

        // Without a header the automatic name is built from the column numbers, and giving the new
        // column a name creates a header for the others too.
        TableNode bare(makeTable({"1,1", "2,3"}, false));
        auto other = makeKind<TransformCompare>(bare);
        setValue(*other, "Comparison", operatorText(FilterOperator::NotEqualTo));
        setValue(*other, "Column1", bare.dataset().columnId(0).toVariant());
        setValue(*other, "Column2", bare.dataset().columnId(1).toVariant());
        out = runKind(*other, bare);
        QCOMPARE(out.header(), (QStringList{"1", "2", "1 != 2"}));
    }

    void compareWithoutColumnsOrRows()
    {
        TableNode node(makeTable({"1,1", "2,3", "4,4"}, false));
        auto kind = makeKind<TransformCompare>(node);
        // Column2 is left unset. The column is still added, but with empty cells and without a
        // header, and a warning names the missing choice. The 3 rows count as false even though
        // their cells do not say so.
        setValue(*kind, "Column1", node.dataset().columnId(0).toVariant());
        Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 3);
        QVERIFY(!out.hasHeader());
        QCOMPARE(columnTexts(out, 2), (QStringList{"", "", ""}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 true, 3 false"));
        QVERIFY(kind->warnings().join('|').contains("Column 2"));

        // With both columns set and no rows, the column is added under its automatic name and both
        // counts are 0.
        TableNode empty(makeTable({"A,B"}));
        auto other = makeKind<TransformCompare>(empty);
        setColumn(*other, "Column1", empty, "A");
        setColumn(*other, "Column2", empty, "B");
        out = runKind(*other, empty);
        QCOMPARE(out.header(), (QStringList{"A", "B", "A = B"}));
        QCOMPARE(other->resultMessage(), QStringLiteral("0 true, 0 false"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstColumnIf)
#include "tst_columnif.moc"
