/*
 * Runs two table transforms on small in-memory tables and compares header, rows, result message
 * and warnings with expected text. Each test builds a TableNode, configures a transform for it
 * through a helper, runs it and checks the returned Dataset. The larger tables are run with thread
 * counts 1 and 0 and the two outcomes must agree. The last test feeds the output of the first
 * transform into the second and expects the starting table back.
 */
#include "transforms/column/TransformGather.h"
#include "transforms/column/TransformSpread.h"

#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

// Gather and Spread: wide tables to long ones and back.
class TstColumnGather : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // The folded columns are chosen by name but stored as a list of column ids. The key and value
    // names are set here to "key" and "value", so a test of unset names has to build its transform
    // without this helper.
    static std::unique_ptr<TransformGather> gatherer(TableNode &node, const QStringList &columns)
    {
        auto kind = makeKind<TransformGather>(node);
        kind->parameter(QStringLiteral("Columns"))->setValue(columnIdList(node, columns));
        kind->parameter(QStringLiteral("Key_Column"))->setValue(QStringLiteral("key"));
        kind->parameter(QStringLiteral("Value_Column"))->setValue(QStringLiteral("value"));
        return kind;
    }

    // Key and value are looked up by name in the node's table and stored as column ids, so both
    // names must exist there: indexOf gives -1 for an unknown one.
    static std::unique_ptr<TransformSpread> spreader(TableNode &node, const QString &key,
                                                     const QString &value)
    {
        auto kind = makeKind<TransformSpread>(node);
        // For a table without a header these names are positions counted from 1, which is why a
        // test can pass "1" and "3".
        const QStringList names = node.dataset().columnNames();
        kind->parameter(QStringLiteral("Key_Column"))
            ->setValue(node.dataset().columnId(names.indexOf(key)).toVariant());
        kind->parameter(QStringLiteral("Value_Column"))
            ->setValue(node.dataset().columnId(names.indexOf(value)).toVariant());
        // A visible filler, so the expected rows can tell a missing combination of group and key
        // ("m") from a cell that is present but empty.
        kind->parameter(QStringLiteral("Missing_Value"))->setValue(QStringLiteral("m"));
        return kind;
    }

    // Group b has no row for key y, so widening this table has one gap to fill.
    static Dataset longTable()
    {
        return makeTable({"Name,Key,Value", "a,x,1", "a,y,2", "b,x,3"});
    }

private slots:
    // Qt Test calls this once before the other tests. The fixed default locale keeps
    // locale-dependent text the same on every machine, and the settings go to a temporary folder
    // that lives as long as the test object.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    // The message follows from the change in table size. Folding n of the 5 columns leaves 5 - n +
    // 2 columns, and each of the 2 input rows becomes n rows, or stays one row when n is 0.
    void gatherFoldsColumns_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");

        // The selection is given as D, B, C but the keys come out as B, C, D: table order decides,
        // not the order of selection. Three folded columns give 5 - 3 + 2 = 4 columns and 2 * 3 =
        // 6 rows. The empty D cell of the first row still gets its own row.
        QTest::newRow("B, C and D") << QStringList{"D", "B", "C"}
                                    << QStringList{"A", "E", "key", "value"}
                                    << QStringList{"a1,e1,B,b1", "a1,e1,C,c1", "a1,e1,D,",
                                                   "a2,e2,B,b2", "a2,e2,C,c2", "a2,e2,D,d2"}
                                    << "1 col removed, 4 rows added";
        QTest::newRow("one column") << QStringList{"E"} << QStringList{"A", "B", "C", "D", "key", "value"}
                                    << QStringList{"a1,b1,c1,,E,e1", "a2,b2,c2,d2,E,e2"}
                                    << "1 col added";
        // The column count stays at 5 - 2 + 2 = 5, so the message speaks of rows only.
        QTest::newRow("two columns") << QStringList{"A", "E"} << QStringList{"B", "C", "D", "key", "value"}
                                     << QStringList{"b1,c1,,A,a1", "b1,c1,,E,e1", "b2,c2,d2,A,a2",
                                                    "b2,c2,d2,E,e2"}
                                     << "2 rows added";
        QTest::newRow("all columns") << QStringList{"A", "B", "C", "D", "E"}
                                     << QStringList{"key", "value"}
                                     << QStringList{"A,a1", "B,b1", "C,c1", "D,", "E,e1", "A,a2",
                                                    "B,b2", "C,c2", "D,d2", "E,e2"}
                                     << "3 cols removed, 8 rows added";
        // With nothing to fold each row is kept once and the two new columns are added with empty
        // cells.
        QTest::newRow("none") << QStringList{} << QStringList{"A", "B", "C", "D", "E", "key", "value"}
                              << QStringList{"a1,b1,c1,,e1,,", "a2,b2,c2,d2,e2,,"}
                              << "2 cols added";
    }

    void gatherFoldsColumns()
    {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, header);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);

        TableNode node(makeTable({"A,B,C,D,E", "a1,b1,c1,,e1", "a2,b2,c2,d2,e2"}));
        auto kind = gatherer(node, selected);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), header);
        QCOMPARE(rowTexts(out), rows);
        QCOMPARE(kind->resultMessage(), message);
        // Unselected columns keep their identities; key and value are new.
        for (int c = 0; c + 2 < header.size(); ++c)
            QCOMPARE(out.columnId(c), node.dataset().columnId(node.dataset().header().indexOf(header.at(c))));
        // The value column carries a null id because it has no counterpart in the input.
        QVERIFY(out.columnId(header.size() - 1).isNull());
    }

    void gatherParallelMatchesOneThread()
    {
        // 2,500 rows over many ranges, three columns folded around two kept ones.
        QStringList a;
        QStringList b;
        QStringList c;
        QStringList d;
        QStringList e;
        for (int r = 0; r < 2500; ++r) {
            a << QStringLiteral("a%1").arg(r);
            b << QString::number(r % 7);
            // Every fifth cell is empty, so the threaded runs fold empty cells too.
            c << (r % 5 == 0 ? QString() : QStringLiteral("c%1").arg(r));
            d << QStringLiteral("d%1").arg(r % 11);
            e << QStringLiteral("e%1").arg(r);
        }
        TableNode node(makeColumns({a, b, c, d, e}));
        auto kind = gatherer(node, {"D", "B", "C"});
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // 2,500 input rows times three folded columns. Checking the size of the single run first
        // keeps two equally wrong outcomes from passing as a match.
        QCOMPARE(single.rows.size(), 7500);
        compareOutcomes(parallel, single);
    }

    void gatherHeaderlessAndRowless()
    {
        TableNode headerless(makeTable({"x,y,z"}, false));
        auto kind = makeKind<TransformGather>(headerless);
        // Ids 1 and 2 are counted from 0, while the keys made from them are positions counted from
        // 1: y and z come out under "2" and "3". The key and value names are left unset on
        // purpose, which gives two empty header texts and one warning naming both options.
        setValue(*kind, "Columns", ColumnId::listToVariant({headerless.dataset().columnId(1),
                                                            headerless.dataset().columnId(2)}));
        Dataset out = runKind(*kind, headerless);
        QCOMPARE(rowTexts(out), (QStringList{"x,2,y", "x,3,z"}));
        QCOMPARE(out.header(), (QStringList{"1", "", ""}));
        QCOMPARE(kind->warnings(), QStringList{"2 options not set ('Key column name','Value column name')"});

        // Without rows the result still has its columns, so items downstream find them.
        TableNode rowless(makeTable({"A,B,C"}));
        auto onRowless = gatherer(rowless, {"B", "C"});
        out = runKind(*onRowless, rowless);
        QCOMPARE(out.header(), (QStringList{"A", "key", "value"}));
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.columnId(0), rowless.dataset().columnId(0));
        QCOMPARE(onRowless->resultMessage(), QStringLiteral("No changes"));
    }

    void spreadWidensLongTable()
    {
        TableNode node(longTable());
        auto kind = spreader(node, "Key", "Value");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"Name", "x", "y"}));
        QCOMPARE(rowTexts(out), (QStringList{"a,1,2", "b,3,m"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 row removed"));
        QVERIFY(kind->warnings().isEmpty());
        // Even the grouping column Name gets a null id here, unlike the kept columns of a gathered
        // table.
        for (int c = 0; c < out.columnCount(); ++c)
            QVERIFY(out.columnId(c).isNull());
    }

    // The keys are numbered on every core, in ranges: the new columns keep the order the keys first
    // come in over the whole table, with keys that share their text's storage and keys of equal
    // texts held apart, an empty key, and keys that first come in late ranges.
    void spreadParallelMatchesOneThread()
    {
        QStringList names;
        QStringList keys;
        QStringList values;
        const QString shared[] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("long key z")};
        for (int r = 0; r < 2500; ++r) {
            names << QStringLiteral("n%1").arg(r % 40);
            // The branch order decides the expected header. Row 0 gives the empty key, rows 1 to 3
            // give y, long key z and x, and row 4 gives own 0. Row 31 matches this test and the
            // next one, and taking this one first makes it own 3.
            if (r % 9 == 4)
                keys << QStringLiteral("own %1").arg(r % 4); // equal texts, each held apart
            else if (r % 31 == 0)
                keys << QString();
            else if (r > 2000 && r % 7 == 0)
                keys << QStringLiteral("late %1").arg(r % 3);
            else
                keys << shared[r % 3];
            values << QString::number(r);
        }
        TableNode node(makeColumns({names, keys, values}));
        auto kind = spreader(node, "B", "C");
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        QCOMPARE(single.header,
                 (QStringList{"A", "", "y", "long key z", "x", "own 0", "own 1", "own 2", "own 3", "late 2",
                              "late 0", "late 1"}));
        // One row for each of the 40 names. A name has about 62 input rows but there are only 11
        // keys, so repeated pairs of name and key are part of the comparison as well.
        QCOMPARE(single.rows.size(), 40);
        compareOutcomes(parallel, single);
    }

    void spreadCells_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("rows");

        // Two values for the same group and key are not resolved to the first or last one: the
        // cell itself holds the error text. No warning is raised, as spreadCells checks for every
        // case.
        QTest::newRow("duplicates") << QStringList{"N,K,V", "a,x,1", "a,x,5", "b,x,2"} << "K" << "V"
                                    << QStringList{"N", "x"}
                                    << QStringList{"a,Error: multiple values", "b,2"};
        // Case, a leading space and emptiness each make a separate key, so four rows become four
        // new columns.
        QTest::newRow("keys compare exactly") << QStringList{"N,K,V", "a,x,1", "a,X,2", "a, x,3", "a,,4"}
                                              << "K" << "V" << QStringList{"N", "x", "X", " x", ""}
                                              << QStringList{"a,1,2,3,4"};
        QTest::newRow("groups compare exactly") << QStringList{"N,K,V", "a,x,1", "A,x,2", "a ,x,3"}
                                                << "K" << "V" << QStringList{"N", "x"}
                                                << QStringList{"a,1", "A,2", "a ,3"};
        // With one column serving as both key and value, only that column is consumed. V stays
        // behind as a grouping column, so the rows a,1 and a,2 are separate groups and each has
        // one gap.
        QTest::newRow("key is value") << QStringList{"N,K,V", "a,x,1", "a,y,2", "b,x,3"} << "K" << "K"
                                      << QStringList{"N", "V", "x", "y"}
                                      << QStringList{"a,1,x,m", "a,2,m,y", "b,3,x,m"};
        // Grouping columns need not be adjacent or come first. G1 and G2 are gathered from around
        // the value column and placed ahead of the new ones.
        QTest::newRow("grouping in the middle") << QStringList{"K,G1,V,G2", "x,1,p,q", "y,1,r,q"}
                                                << "K" << "V" << QStringList{"G1", "G2", "x", "y"}
                                                << QStringList{"1,q,p,r"};
    }

    void spreadCells()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QStringList, header);
        QFETCH(QStringList, rows);

        TableNode node(makeTable(lines));
        auto kind = spreader(node, key, value);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), header);
        QCOMPARE(rowTexts(out), rows);
        QVERIFY(kind->warnings().isEmpty());
    }

    // The limits count new key columns only: at most the larger of the two, at least the minimum.
    void spreadColumnLimits_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("warnings");

        // The expected column count includes the grouping column G, so 100 new columns make 101.
        QTest::newRow("150 keys, max 100") << 150 << 0 << 100 << 101 << QStringList{};
        QTest::newRow("one key, min 0") << 1 << 0 << 100 << 2 << QStringList{};
        QTest::newRow("one key, min 3") << 1 << 3 << 100 << 4 << QStringList{};
        // The limit becomes the larger value, 10, so 20 keys give 1 + 10 = 11 columns, and the
        // contradiction is reported.
        QTest::newRow("max below min") << 20 << 10 << 5 << 11
                                       << QStringList{"'Max. new cols' < 'Min. new cols'"};
        // A maximum of 0 means no new columns, not an unlimited number. Only G is left, and its
        // one row survives.
        QTest::newRow("max 0") << 4 << 0 << 0 << 1 << QStringList{};
    }

    void spreadColumnLimits()
    {
        QFETCH(int, keys);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, columns);
        QFETCH(QStringList, warnings);

        QStringList lines{"G,K,V"};
        // All lines share the group g, so the result has one row whatever the limits drop. A
        // single arg call fills both places: i = 2 gives "g,k2,2".
        for (int i = 0; i < keys; ++i)
            lines.append(QStringLiteral("g,k%1,%1").arg(i));
        TableNode node(makeTable(lines));
        auto kind = spreader(node, "K", "V");
        setValue(*kind, "Min_New_Cols", minimum);
        setValue(*kind, "Max_New_Cols", maximum);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), columns);
        QCOMPARE(kind->warnings(), warnings);
        QCOMPARE(out.rowCount(), 1);
        // The first keys in order of appearance keep their columns.
        if (columns > 1)
            QCOMPARE(out.header().at(1), QStringLiteral("k0"));
    }

    void spreadMessagesAndEdges()
    {
        // Too few columns: an empty result.
        TableNode narrow(makeTable({"K,V", "x,1", "y,2"}));
        auto kind = spreader(narrow, "K", "V");
        Dataset out = runKind(*kind, narrow);
        QCOMPARE(out.columnCount(), 0);
        QCOMPARE(kind->resultMessage(), QStringLiteral("2 cols removed, 2 rows removed"));

        // No rows: the input unchanged.
        TableNode rowless(makeTable({"G,K,V"}));
        auto onRowless = spreader(rowless, "K", "V");
        out = runKind(*onRowless, rowless);
        QCOMPARE(out.header(), (QStringList{"G", "K", "V"}));
        QCOMPARE(onRowless->resultMessage(), QStringLiteral("No changes"));

        // No key column chosen: the input unchanged and the unset option reported.
        TableNode node(longTable());
        auto unset = makeKind<TransformSpread>(node);
        out = runKind(*unset, node);
        QCOMPARE(rowTexts(out), rowTexts(node.dataset()));
        QCOMPARE(unset->resultMessage(), QStringLiteral("No changes"));
        QCOMPARE(unset->warnings(), QStringList{"2 options not set ('Key column','Value column')"});

        // As many columns and rows as the input, with other cells: "Changed".
        TableNode same(makeTable({"G,K,V", "a,x,1", "b,x,2"}));
        auto onSame = spreader(same, "K", "V");
        // The only key is x, so a second column is added to reach the minimum. Its cells are empty
        // and not "m". Three columns and two rows match the input's size, so the message can't
        // name a difference in counts.
        setValue(*onSame, "Min_New_Cols", 2);
        out = runKind(*onSame, same);
        QCOMPARE(rowTexts(out), (QStringList{"a,1,", "b,2,"}));
        QCOMPARE(onSame->resultMessage(), QStringLiteral("Changed"));

        // A headerless input names grouping columns by their position among them.
        TableNode headerless(makeTable({"x,g,1"}, false));
        // The cells x and 1 serve as key and value, leaving g to group by. It was the second input
        // column but is named "1", being the first grouping column.
        auto onHeaderless = spreader(headerless, "1", "3");
        out = runKind(*onHeaderless, headerless);
        QCOMPARE(out.header(), (QStringList{"1", "x"}));

        // A hostile minimum is refused before anything is allocated.
        setValue(*onSame, "Min_New_Cols", 999999999);
        setValue(*onSame, "Max_New_Cols", 999999999);
        out = runKind(*onSame, same);
        QCOMPARE(rowTexts(out), rowTexts(same.dataset()));
        QVERIFY(onSame->warnings().first().startsWith(QStringLiteral("Too many cells")));
    }

    void gatherThenSpreadRoundTrips_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("two rows") << 2;
        // Enough groups for the grouping table to grow several times.
        QTest::newRow("many groups") << 5000;
    }

    void gatherThenSpreadRoundTrips()
    {
        QFETCH(int, rows);
        // The empty q cell of row 2 has to return as empty, not as "m": gathering writes a row for
        // it, so spreading finds a value that happens to be empty.
        QStringList lines{"id,p,q,r", "1,a,b,c", "2,d,,f"};
        for (int i = 3; i <= rows; ++i)
            lines.append(QStringLiteral("%1,a%1,b%2,c").arg(i).arg(i % 7));
        TableNode wide(makeTable(lines));
        auto gather = gatherer(wide, {"p", "q", "r"});
        TableNode longForm(runKind(*gather, wide), 5);
        auto spread = spreader(longForm, "key", "value");
        const Dataset back = runKind(*spread, longForm);
        // The columns return in their old order because the first wide row yields its keys as p,
        // q, r, and new columns follow the first appearance of their keys.
        QCOMPARE(back.header(), wide.dataset().header());
        QCOMPARE(rowTexts(back), rowTexts(wide.dataset()));
    }
};

// The moc output is included after this line because a class with Q_OBJECT defined in a source
// file needs its meta-object code compiled in the same file.
MIROVANE_TEST_GUILESS_MAIN(TstColumnGather)
#include "tst_columngather.moc"
