/*
 * Checks how the concatenating kind joins several table rows into one, by a fixed count, up to a
 * matching cell or by equal keys. The tests share one path: a small table goes into a node, the
 * kind gets its parameters by key, one run gives a table, and its rows, header and messages are
 * compared with texts written out by hand. Slots ending in _data feed the slot of the same name,
 * once for each row they add. The tests named for every core run the same kind on one thread and
 * then on all cores and demand equal outcomes.
 */
#include "transforms/row/TransformConcatRows.h"

#include "ThreadComparison.h"
#include "TableRows.h"
#include "testmain.h"
#include "transform/FilterOperator.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

// Qt Test calls the private slots as tests. The temporary folder is a member, so the settings file
// that initTestCase places in it lasts as long as the test object.
class TstRowConcatRows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    // Qt Test runs this once before the other tests. Fixing the default locale keeps
    // locale-dependent texts the same on every machine, and the scratch settings must be in place
    // before a kind is made.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    // Seven rows taken three at a time give three rows. The last group has only row 7, so two
    // missing rows of two columns each leave four empty cells.
    void fixed()
    {
        QStringList lines{"a,b"};
        for (int i = 1; i <= 7; ++i)
            lines.append(QStringLiteral("%1a,%1b").arg(i));
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Rows", 3);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 6);
        QCOMPARE(rowTexts(out), (QStringList{"1a,1b,2a,2b,3a,3b", "4a,4b,5a,5b,6a,6b",
                                             "7a,7b,,,,"}));
        QCOMPARE(out.header(), (QStringList{"a", "b", "a", "b", "a", "b"}));
        // The first copy of the columns must keep the ids of the input, so that what refers to a
        // column by id still finds it. The ids of the later copies are not tested.
        QCOMPARE(out.columnIds().mid(0, 2), node.dataset().columnIds());
        QCOMPARE(kind->resultMessage(), QStringLiteral("7 rows concatenated into 3"));
    }

    // A count a little above the table's two rows is still honoured: 3 gives one empty cell as
    // padding. A huge count must not create a column for each absent row, so 999999999 gives just
    // the two cells there are.
    void fixedCountBeyondTable()
    {
        TableNode node(makeTable({"a", "1", "2"}));
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Rows", 3);
        QCOMPARE(rowTexts(runKind(*kind, node)), QStringList{"1,2,"});
        setValue(*kind, "Rows", 999999999);
        QCOMPARE(rowTexts(runKind(*kind, node)), QStringList{"1,2"});
    }

    void fixedEveryCoreGivesTheResultOfOne_data()
    {
        QTest::addColumn<int>("perRow");
        QTest::addColumn<int>("rows");

        // The cases differ in their last group: 2500 rows in pairs leave none short, 2501 in
        // threes leave a group of two rows, and 4000 per row puts the whole table in one padded
        // row of 8000 cells.
        QTest::newRow("pairs, even") << 2 << 2500;
        QTest::newRow("threes, last group short") << 3 << 2501;
        QTest::newRow("beyond the table") << 4000 << 2500;
    }

    // Groups of rows are joined by ranges of groups on the cores: the rows, their order, the
    // padded last group and the messages are those of one thread.
    void fixedEveryCoreGivesTheResultOfOne()
    {
        QFETCH(int, perRow);
        QFETCH(int, rows);

        Dataset data = makeTable({"v,w"});
        for (int r = 0; r < rows; ++r)
            data.appendRow({QString::number(r), QStringLiteral("w%1").arg(r % 4)});
        TableNode node(data);
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Rows", perRow);
        // The run on one thread is the reference. Passing 0 as the thread count uses every core.
        const RunOutcome single = runOnThreads(*kind, node, 1);
        compareOutcomes(runOnThreads(*kind, node, 0), single);
        // Division rounded up, since a short last group still makes a row: (2501 + 3 - 1) / 3 is
        // 834. The two checks that follow hold the first and the last row to the full width,
        // padding included.
        QCOMPARE(single.rows.size(), (rows + perRow - 1) / perRow);
        QCOMPARE(single.rows.first().split(QLatin1Char(',')).size(), 2 * perRow);
        QCOMPARE(single.rows.last().split(QLatin1Char(',')).size(), 2 * perRow);
    }

    // Until ends a row at a cell that matches, While at one that does not. The op number is turned
    // into the operator's name by the test, because the parameter takes the name.
    void variable_data()
    {
        QTest::addColumn<QString>("whileOrUntil");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("concat");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("expected");

        const QStringList marked = {"M", "a", "b", "M", "c"};
        // The M at the very start stays as an ordinary cell in all three Until cases. The second M
        // ends the row and is then dropped, put first in the next row or put last in the row it
        // ends.
        QTest::newRow("until, omit") << "Until" << 1 << "Omit" << marked
                                     << QStringList{"M,a,b", "c,,"};
        QTest::newRow("until, add to row start") << "Until" << 1 << "Add to row start" << marked
                                                 << QStringList{"M,a,b", "M,c,"};
        QTest::newRow("until, add to row end") << "Until" << 1 << "Add to row end" << marked
                                               << QStringList{"M,a,b,M", "c,,,"};
        // Mx and Ma contain M and share a row. The cells b and c do not match, so they are
        // omitted, and two of them in succession must not produce an empty row between the
        // results.
        QTest::newRow("while contains") << "While" << 0 << "Omit"
                                        << QStringList{"Mx", "Ma", "b", "c", "Md"}
                                        << QStringList{"Mx,Ma", "Md,"};
    }

    // The table has a single column, so each cell is a row of its own and the expected rows show
    // directly where the kind broke the sequence.
    void variable()
    {
        QFETCH(QString, whileOrUntil);
        QFETCH(int, op);
        QFETCH(QString, concat);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, expected);

        TableNode node(makeTable(QStringList{"v"} + cells));
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Mode", QStringLiteral("Variable"));
        setValue(*kind, "While_Or_Until", whileOrUntil);
        setValue(*kind, "Matches", filterOperatorName(op, false));
        setValue(*kind, "Value", QStringLiteral("M"));
        setValue(*kind, "Concat_Value", concat);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), expected);
        // The width is known only once the longest row is, so the header has to be extended to
        // cover each column made.
        QCOMPARE(out.header().size(), out.columnCount());
        QCOMPARE(out.header().first(), QStringLiteral("v"));
    }

    // The cells are read as 1, 2, M, 3, 4, M. Reading down the columns would give 1, M, 4 first
    // and so another result. The closing M leaves no empty row behind, and the options not set
    // here act as until and omit.
    void variableReadsAcrossThenDown()
    {
        TableNode node(makeTable({"a,b", "1,2", "M,3", "4,M"}, true));
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Mode", QStringLiteral("Variable"));
        setValue(*kind, "Value", QStringLiteral("M"));
        QCOMPARE(rowTexts(runKind(*kind, node)), (QStringList{"1,2", "3,4"}));
    }

    void byKey_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("header");

        // Without repetition the key appears once, so a group of n rows has 1 + n cells here
        // instead of 2n. With case off, A,9 joins the group of a; its own spelling survives only
        // when keys are repeated.
        QTest::newRow("repeat") << true << true << QStringList{"a,1,a,2", "b,3,,"}
                                << QStringList{"k", "v", "k", "v"};
        QTest::newRow("no repeat") << false << true << QStringList{"a,1,2", "b,3,"}
                                   << QStringList{"k", "v", "v"};
        QTest::newRow("case off joins A") << true << false << QStringList{"a,1,a,2,A,9", "b,3,,,,"}
                                          << QStringList{"k", "v", "k", "v", "k", "v"};
        QTest::newRow("case off, no repeat") << false << false << QStringList{"a,1,2,9", "b,3,,"}
                                             << QStringList{"k", "v", "v", "v"};
    }

    void byKey()
    {
        QFETCH(bool, repeat);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, header);

        // The row A,9 is put in only when case is ignored. It stands directly after the rows of a,
        // because a group is a run of neighbouring rows with equal keys.
        const QStringList lines = caseSensitive ? QStringList{"k,v", "a,1", "a,2", "b,3"}
                                                : QStringList{"k,v", "a,1", "a,2", "A,9", "b,3"};
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Mode", QStringLiteral("By key"));
        setColumn(*kind, "Key_Column", node, "k");
        setValue(*kind, "Repeat_Key_Column", repeat);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), expected);
        QCOMPARE(out.header(), header);
    }

    // Groups of three, one and two rows keyed by the middle column: each row holds its group's
    // cells and is filled with empty cells to the widest group, without the key's later places
    // when keys are not repeated.
    void byKeyFillsEachGroupToTheWidest_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("header");

        // The widest group has three rows, so repeated keys give 9 columns and the single row of b
        // gets 6 empty cells. Without the later keys the width is 3 + 2 + 2 = 7, and b gets 4.
        QTest::newRow("repeat") << true << QStringList{"1,a,x,2,a,y,3,a,z", "4,b,p,,,,,,", "5,c,q,6,c,r,,,"}
                                << QStringList{"v", "k", "w", "v", "k", "w", "v", "k", "w"};
        QTest::newRow("no repeat") << false << QStringList{"1,a,x,2,y,3,z", "4,b,p,,,,", "5,c,q,6,r,,"}
                                   << QStringList{"v", "k", "w", "v", "w", "v", "w"};
    }

    void byKeyFillsEachGroupToTheWidest()
    {
        QFETCH(bool, repeat);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, header);

        TableNode node(makeTable({"v,k,w", "1,a,x", "2,a,y", "3,a,z", "4,b,p", "5,c,q", "6,c,r"}));
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Mode", QStringLiteral("By key"));
        setColumn(*kind, "Key_Column", node, "k");
        setValue(*kind, "Repeat_Key_Column", repeat);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), expected);
        QCOMPARE(out.header(), header);
        // Padding cells must really be present in each row; a row shorter than the header would
        // fail here.
        for (int r = 0; r < out.rowCount(); ++r)
            QCOMPARE(rowTexts(out, r).size(), header.size());
    }

    void byKeyEveryCoreGivesTheResultOfOne_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("caseSensitive");

        QTest::newRow("repeat") << true << true;
        QTest::newRow("no repeat, case off") << false << false;
    }

    // Groups run across the ranges and steps of rows; each keeps its rows in order, is filled to
    // the widest group, and the progress is that of one pass.
    void byKeyEveryCoreGivesTheResultOfOne()
    {
        QFETCH(bool, repeat);
        QFETCH(bool, caseSensitive);

        // Seven rows share each number, which gives 358 keys when case is ignored. The r / 500
        // term changes the case inside some of these runs: key 71 covers rows 497 to 503 and turns
        // from a71 to A71 at row 500, which splits the group only when case counts.
        Dataset data = makeTable({"v,k,w"});
        for (int r = 0; r < 2500; ++r)
            data.appendRow({QString::number(r), (r / 7 + r / 500) % 3 ? QStringLiteral("a%1").arg(r / 7) : QStringLiteral("A%1").arg(r / 7),
                            QStringLiteral("w%1").arg(r % 4)});
        TableNode node(data);
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Mode", QStringLiteral("By key"));
        setColumn(*kind, "Key_Column", node, "k");
        setValue(*kind, "Repeat_Key_Column", repeat);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        const RunOutcome single = runOnThreads(*kind, node, 1);
        compareOutcomes(runOnThreads(*kind, node, 0), single);
        // Guards against an empty comparison: rows must have been joined, yet many groups must
        // remain for the cores to share.
        QVERIFY(single.rows.size() > 300 && single.rows.size() < 2500);
        // Joining 2500 rows reports progress three times, whatever the number of threads.
        QCOMPARE(single.progress.size(), 3);
    }

    void byKeyGroupOverSeveralRanges_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("widestRows");

        // The key's case changes at row from + 5: one group without case, three with it.
        QTest::newRow("in the middle") << 20 << 280 << true << 254;
        // The block is 260 rows long. With case it breaks into 5 rows, the single LONG and 254
        // rows; the outer two parts are not joined although their keys are equal, as only
        // neighbouring rows form a group.
        QTest::newRow("from the first row") << 0 << 260 << true << 254;
        QTest::newRow("to the last row") << 40 << 300 << true << 254;
        QTest::newRow("case off") << 20 << 280 << false << 260;
    }

    // The widest group runs over several ranges of rows, some of which start no group of their
    // own: its width is counted past the end of the range it starts in, and every core gives the
    // rows of one.
    void byKeyGroupOverSeveralRanges()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, caseSensitive);
        QFETCH(int, widestRows);

        Dataset data = makeTable({"k,v"});
        // Outside the block the keys change every two rows, so no other group comes near the long
        // one in width.
        for (int r = 0; r < 300; ++r) {
            QString key = QStringLiteral("k%1").arg(r / 2);
            if (r >= from && r < to)
                key = r == from + 5 ? QStringLiteral("LONG") : QStringLiteral("long");
            data.appendRow({key, QString::number(r)});
        }
        TableNode node(data);
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Mode", QStringLiteral("By key"));
        setColumn(*kind, "Key_Column", node, "k");
        setValue(*kind, "Case_Sensitive", caseSensitive);
        const RunOutcome single = runOnThreads(*kind, node, 1);
        compareOutcomes(runOnThreads(*kind, node, 0), single);
        // Two columns for each row of the widest group, as the key is repeated when that option is
        // left alone.
        QCOMPARE(single.header.size(), 2 * widestRows);
        // The long group's row: its rows' cells in order, each row's key repeated.
        const int longFirst = caseSensitive ? from + 6 : from;
        QStringList cells;
        // With case on, longFirst lies past the LONG row, so that spelling appears in the expected
        // cells only when case is off.
        for (int r = longFirst; r < longFirst + widestRows; ++r)
            cells << (r == from + 5 ? QStringLiteral("LONG") : QStringLiteral("long")) << QString::number(r);
        QVERIFY2(single.rows.contains(cells.join(QLatin1Char(','))), qPrintable(single.rows.join(QLatin1Char('\n')).left(400)));
    }

    // Each group is a single row, so the table stays as it was and the message must say so instead
    // of counting concatenated rows.
    void distinctKeysChangeNothing()
    {
        TableNode node(makeTable({"k,v", "a,1", "b,2"}));
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Mode", QStringLiteral("By key"));
        setColumn(*kind, "Key_Column", node, "k");
        QCOMPARE(rowTexts(runKind(*kind, node)), (QStringList{"a,1", "b,2"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    // By key mode without a key column has nothing to group by, so the rows pass through unjoined.
    // The warning shows the label of the option, not the key Key_Column that the tests use.
    void unsetKeyColumnCopiesInput()
    {
        TableNode node(makeTable({"k,v", "a,1", "a,2"}));
        auto kind = makeKind<TransformConcatRows>(node);
        setValue(*kind, "Mode", QStringLiteral("By key"));
        QCOMPARE(rowTexts(runKind(*kind, node)), (QStringList{"a,1", "a,2"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('Key column')"});
    }

    // With no rows there is nothing to widen: the two input columns stay as they are.
    void emptyInput()
    {
        TableNode node(makeTable({"k,v"}));
        auto kind = makeKind<TransformConcatRows>(node);
        QCOMPARE(runKind(*kind, node).columnCount(), 2);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file; it must
// come after the class.
MIROVANE_TEST_GUILESS_MAIN(TstRowConcatRows)
#include "tst_rowconcatrows.moc"
