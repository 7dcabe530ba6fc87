/*
 * Runs column transforms on small in-memory tables through QtTest and compares cells, headers,
 * column identities, messages and warnings with expected ones. A typical test builds a Dataset,
 * puts it in a TableNode, creates a transform for that node, sets options by key, runs it and
 * inspects the returned table next to the node's input. Options are set after creation because the
 * parameters, and defaults such as the reshape width, come from the node. Functions ending in
 * _data feed rows to the test of the same name. The taken-table and parallel tests run the same
 * work on one thread and on several and demand equal outcomes.
 */
#include "transforms/column/TransformCopy.h"
#include "transforms/column/TransformOffset.h"
#include "transforms/column/TransformReshape.h"

#include "testmain.h"
#include "transforms/AllTransforms.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

// Copy Cols, Reshape and Offset: columns added, cells re-flowed, values shifted.
class TstColumnReshape : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // Twelve distinct cells in three rows and four columns, the letter giving the row and the
    // digit the column, so a misplaced cell shows in a comparison where it came from. Without a
    // header the same three rows remain; the names A to D simply do not exist.
    static Dataset grid(bool headed)
    {
        QStringList lines;
        if (headed)
            lines.append(QStringLiteral("A,B,C,D"));
        lines << "a1,a2,a3,a4"
              << "b1,b2,b3,b4"
              << "c1,c2,c3,c4";
        return makeTable(lines, headed);
    }

    // N differs in each row, so a shift can be read off it; M is the same throughout and serves as
    // the column that must be left alone.
    static Dataset oneToFive()
    {
        return makeTable({"N,M", "1,x", "2,x", "3,x", "4,x", "5,x"});
    }

private slots:
    // QtTest calls this once before the first test. The default locale is set so that text
    // formatted through QLocale does not depend on the machine's settings, and the temporary
    // folder belongs to the test object, which removes it when destroyed.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void copyAppendsCopies_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("message");

        QTest::newRow("B twice") << QStringList{"B"} << 2 << QStringList{"A", "B", "C", "D", "B", "B"}
                                 << "2 cols added";
        // The selection order does not count: C is named before A, yet the copies are appended in
        // table order, A and then C.
        QTest::newRow("C and A once") << QStringList{"C", "A"} << 1
                                      << QStringList{"A", "B", "C", "D", "A", "C"} << "2 cols added";
        // The message uses the singular for one column, which is why this case stands beside the
        // plural ones.
        QTest::newRow("one copy of one") << QStringList{"D"} << 1
                                         << QStringList{"A", "B", "C", "D", "D"} << "1 col added";
        QTest::newRow("no copies") << QStringList{"D"} << 0 << QStringList{"A", "B", "C", "D"}
                                   << "No changes";
        QTest::newRow("nothing selected") << QStringList{} << 3 << QStringList{"A", "B", "C", "D"}
                                          << "No changes";
    }

    void copyAppendsCopies()
    {
        QFETCH(QStringList, selected);
        QFETCH(int, copies);
        QFETCH(QStringList, header);
        QFETCH(QString, message);

        TableNode node(grid(true));
        auto kind = makeKind<TransformCopy>(node);
        setValue(*kind, "Columns", columnIdList(node, selected));
        setValue(*kind, "Copies", copies);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), header);
        QCOMPARE(kind->resultMessage(), message);
        // The expected cells are found by name. indexOf returns the first match, so for the header
        // A,B,C,D,B,B both appended columns (4 and 5) lead back to input column 1. This holds only
        // because the input's own names are all different.
        for (int c = 0; c < header.size(); ++c) {
            const int source = node.dataset().header().indexOf(header.at(c));
            QCOMPARE(columnTexts(out, c), columnTexts(node.dataset(), source));
            // The input's columns keep their identities; the copies are new columns.
            QCOMPARE(out.columnId(c), c < 4 ? node.dataset().columnId(c) : ColumnId());
        }
    }

    // Columns of a table without names are selected by identity. Copies is left unset for the
    // first run, so the fifth column expected below comes from the option's default of one copy.
    void copyHeaderlessAndHostileCounts()
    {
        TableNode headerless(grid(false));
        auto kind = makeKind<TransformCopy>(headerless);
        setValue(*kind, "Columns", ColumnId::listToVariant({headerless.dataset().columnId(1)}));
        Dataset out = runKind(*kind, headerless);
        QVERIFY(!out.hasHeader());
        // Without a header, columns are named by position from 1, so the copy appended at index 4
        // is called "5".
        QCOMPARE(out.columnNames(), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(columnTexts(out, 4), columnTexts(headerless.dataset(), 1));

        // A huge copy count is refused before anything is allocated.
        setValue(*kind, "Copies", 999999999);
        // One column over three rows at this count would mean almost three billion new cells, more
        // than an int can number. The same kind object is run a second time, so its message and
        // single warning must describe this run alone.
        out = runKind(*kind, headerless);
        QCOMPARE(out.columnCount(), 4);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QCOMPARE(kind->warnings().size(), 1);
        QVERIFY(kind->warnings().first().startsWith(QStringLiteral("Too many cells")));
    }

    // A count of zero is reported as unset even though it was assigned, and both options share one
    // warning, listed by name without a space after the comma. Columns is left as created.
    void copyUnsetOptionsAreReported()
    {
        TableNode node(grid(true));
        auto kind = makeKind<TransformCopy>(node);
        setValue(*kind, "Copies", 0);
        runKind(*kind, node);
        QCOMPARE(kind->warnings(), QStringList{"2 options not set ('Columns','Copies')"});
    }

    // The input has twelve cells throughout, so the row count is twelve divided by the width,
    // rounded up. Header names past D are the column's position from 1.
    void reshapeReflowsCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("message");

        QTest::newRow("width 6") << 6 << QStringList{"a1,a2,a3,a4,b1,b2", "b3,b4,c1,c2,c3,c4"}
                                 << QStringList{"A", "B", "C", "D", "5", "6"}
                                 << "Changed to 6 cols x 2 rows";
        // Twelve cells at width 5 need three rows with fifteen places; the three places left at
        // the end are empty cells, not a shorter row.
        QTest::newRow("width 5 pads") << 5
                                      << QStringList{"a1,a2,a3,a4,b1", "b2,b3,b4,c1,c2", "c3,c4,,,"}
                                      << QStringList{"A", "B", "C", "D", "5"}
                                      << "Changed to 5 cols x 3 rows";
        // Narrowing drops the names C and D but no cells: the values from those columns move on
        // into later rows.
        QTest::newRow("width 2") << 2
                                 << QStringList{"a1,a2", "a3,a4", "b1,b2", "b3,b4", "c1,c2", "c3,c4"}
                                 << QStringList{"A", "B"} << "Changed to 2 cols x 6 rows";
        // This message keeps the plural for one column, unlike the one from copying, so the two
        // texts cannot share an expectation.
        QTest::newRow("width 1") << 1
                                 << QStringList{"a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4",
                                                "c1", "c2", "c3", "c4"}
                                 << QStringList{"A"} << "Changed to 1 cols x 12 rows";
        QTest::newRow("same width") << 4 << QStringList{"a1,a2,a3,a4", "b1,b2,b3,b4", "c1,c2,c3,c4"}
                                    << QStringList{"A", "B", "C", "D"} << "No changes";
    }

    void reshapeReflowsCells()
    {
        QFETCH(int, width);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, header);
        QFETCH(QString, message);

        TableNode node(grid(true));
        auto kind = makeKind<TransformReshape>(node);
        // Read before the width is set: the default is the input's own column count, which makes
        // an untouched reshape change nothing.
        QCOMPARE(kind->parameter(QStringLiteral("New_Size"))->intValue(), 4);
        setValue(*kind, "New_Size", width);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), rows);
        QCOMPARE(out.header(), header);
        QCOMPARE(kind->resultMessage(), message);
        // The first columns keep their identities, so references downstream keep their places.
        for (int c = 0; c < width; ++c)
            QCOMPARE(out.columnId(c), c < 4 ? node.dataset().columnId(c) : ColumnId());
    }

    // One headerless node serves the three runs with different widths, the later ones asking
    // whether a refused or meaningless width returns the input as it was. The other two nodes
    // cover a table with names but no rows and one with no columns at all.
    void reshapeEdges()
    {
        TableNode headerless(grid(false));
        auto kind = makeKind<TransformReshape>(headerless);
        setValue(*kind, "New_Size", 6);
        Dataset out = runKind(*kind, headerless);
        QVERIFY(!out.hasHeader());
        // Two rows of six from twelve cells: the absence of a header must neither cost a row nor
        // add one.
        QCOMPARE(out.rowCount(), 2);

        // Only a header line is given. The width still applies to the header, so the table widens
        // to five columns while zero cells give zero rows.
        TableNode rowless(makeTable({"A,B,C"}));
        auto onRowless = makeKind<TransformReshape>(rowless);
        setValue(*onRowless, "New_Size", 5);
        out = runKind(*onRowless, rowless);
        QCOMPARE(out.columnCount(), 5);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(onRowless->resultMessage(), QStringLiteral("Changed to 5 cols x 0 rows"));

        // A width far beyond any table is refused instead of allocated.
        setValue(*kind, "New_Size", 999999999);
        out = runKind(*kind, headerless);
        QCOMPARE(out.columnCount(), 4);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QCOMPARE(kind->warnings().size(), 1);

        // A width below 1 (a hand-edited document) changes nothing.
        setValue(*kind, "New_Size", 0);
        out = runKind(*kind, headerless);
        QCOMPARE(rowTexts(out), rowTexts(headerless.dataset()));

        // The braces matter: with parentheses this line would declare a function named none
        // instead of a variable. With no columns to take a default from, the width starts at 2,
        // and the run must not invent two columns.
        TableNode none{Dataset()};
        auto noColumns = makeKind<TransformReshape>(none);
        QCOMPARE(noColumns->parameter(QStringLiteral("New_Size"))->intValue(), 2);
        QCOMPARE(runKind(*noColumns, none).columnCount(), 0);
        QCOMPARE(noColumns->resultMessage(), QStringLiteral("No changes"));
    }

    // A table handed over to the kind gives its texts to the new rows, on every core in ranges of
    // a few rows whose new rows take cells of the same input row, and makes exactly what a copied
    // table makes on one thread; rows it still shares with a kept copy leave that copy as it was.
    void reshapeFromATakenTable_data()
    {
        // With 244 input cells, widths 3, 5, 7 and 11 leave a remainder while width 1 divides
        // evenly. Widths on both sides of four make new rows from part of an input row and from
        // several input rows.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sharedWithCopy");

        // Every width is run twice, since rows owned by the table alone can give up their texts
        // while rows shared with a copy must not be altered.
        for (const int width : {1, 3, 5, 7, 11}) {
            QTest::addRow("width %d", width) << width << false;
            QTest::addRow("width %d, rows shared with a kept copy", width) << width << true;
        }
    }

    void reshapeFromATakenTable()
    {
        QFETCH(int, width);
        QFETCH(bool, sharedWithCopy);

        // Four columns, repeated and empty cells among them; 61 rows leave the last new row short.
        QStringList lines{QStringLiteral("A,B,C,D")};
        // For i = 3 the line is "r3,,,x3": the third cell is empty in each row, the second in the
        // rows where i % 7 is 3. The first cell is unique, which exposes a row used twice or
        // skipped.
        for (int i = 0; i < 61; ++i)
            lines.append(QStringLiteral("r%1,%2,,x%3").arg(i).arg(i % 7 == 3 ? QString() : QStringLiteral("same")).arg(i % 5));
        const Dataset table = makeTable(lines);

        TableNode copiedNode(table);
        auto copiedKind = makeKind<TransformReshape>(copiedNode);
        setValue(*copiedKind, "New_Size", width);
        const RunOutcome copied = runOnThreads(*copiedKind, copiedNode, 1);

        // Built again from the lines rather than from table. Copies of a Dataset share rows, so
        // passing table here would leave the rows shared in both variants and the unshared case
        // would not be tested.
        TableNode takenNode(makeTable(lines));
        // The copy has to be made before the run, while the node still holds its rows. In the
        // other variant it is an empty Dataset that shares nothing.
        const Dataset kept = sharedWithCopy ? takenNode.dataset() : Dataset();
        auto takenKind = makeKind<TransformReshape>(takenNode);
        setValue(*takenKind, "New_Size", width);
        // Offering the dataset is what allows the run to take it. Without this call the transform
        // would work on a copy and the test would compare two runs of the same kind.
        takenNode.setDatasetOffered(true);
        const RunOutcome taken = runOnThreads(*takenKind, takenNode, 0, 2);
        // Proof that the table was really taken: an input that still had rows would mean that the
        // copying path ran instead.
        QVERIFY(!takenNode.dataset().hasRows());
        compareOutcomes(taken, copied);
        // Adding width - 1 before dividing rounds up: at width 5, (244 + 4) / 5 gives 49 rows, 48
        // full ones and one with four cells.
        QCOMPARE(copied.rows.size(), (61 * 4 + width - 1) / width);
        if (sharedWithCopy)
            QCOMPARE(rowTexts(kept), rowTexts(table));
    }

    // Down means that row r takes the value of row r - amount, Up that of row r + amount. A source
    // outside the table gives the new value, or with wrapping is counted on from the other end.
    void offsetShiftsValues_data()
    {
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message");

        QTest::newRow("down 1") << 1 << "Down" << false << "" << QStringList{"", "1", "2", "3", "4"}
                                << "5 changed, 0 unchanged";
        QTest::newRow("up 1") << 1 << "Up" << false << "" << QStringList{"2", "3", "4", "5", ""}
                              << "5 changed, 0 unchanged";
        QTest::newRow("down 1 wrap") << 1 << "Down" << true << "" << QStringList{"5", "1", "2", "3", "4"}
                                     << "5 changed, 0 unchanged";
        QTest::newRow("up 2 new value") << 2 << "Up" << false << "n"
                                        << QStringList{"3", "4", "5", "n", "n"}
                                        << "5 changed, 0 unchanged";
        // A wrapped shift by the row count brings each value back to its own row, so the outcome
        // is "No changes" and not "5 unchanged". The next case is the same shift without wrapping,
        // where no value has a source left.
        QTest::newRow("row count wrap") << 5 << "Down" << true << "" << QStringList{"1", "2", "3", "4", "5"}
                                        << "No changes";
        QTest::newRow("row count no wrap") << 5 << "Down" << false << "e"
                                           << QStringList{"e", "e", "e", "e", "e"}
                                           << "5 changed, 0 unchanged";
        // 7 modulo 5 is 2, so row 0 reads two rows back past the top and lands on row 3, which
        // holds "4".
        QTest::newRow("7 wraps as 2") << 7 << "Down" << true << "" << QStringList{"4", "5", "1", "2", "3"}
                                      << "5 changed, 0 unchanged";
        // 999999999 modulo 5 is 4, and four up in five rows equals one down. The amount must be
        // reduced before it is used in row arithmetic of this size.
        QTest::newRow("huge up wraps") << 999999999 << "Up" << true << ""
                                       << QStringList{"5", "1", "2", "3", "4"}
                                       << "5 changed, 0 unchanged";
        // A cell counts as changed by its text, not by having been written: the last row receives
        // "5" where "5" already stood.
        QTest::newRow("new value equal to cell") << 1 << "Up" << false << "5"
                                                 << QStringList{"2", "3", "4", "5", "5"}
                                                 << "4 changed, 1 unchanged";
    }

    void offsetShiftsValues()
    {
        QFETCH(int, amount);
        QFETCH(QString, direction);
        QFETCH(bool, wrap);
        QFETCH(QString, newValue);
        QFETCH(QStringList, values);
        QFETCH(QString, message);

        TableNode node(oneToFive());
        auto kind = makeKind<TransformOffset>(node);
        setValue(*kind, "Columns", columnIdList(node, {"N"}));
        setValue(*kind, "Offset_Amount", amount);
        setValue(*kind, "Offset_Direction", direction);
        setValue(*kind, "Wraparound", wrap);
        setValue(*kind, "New_Value", newValue);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), values);
        // M was not selected, so it must come through as it was whatever happens to N.
        QCOMPARE(columnTexts(out, 1), columnTexts(node.dataset(), 1));
        QCOMPARE(kind->resultMessage(), message);
    }

    // Cells of every form a compact row holds (numbers at the edges of those it holds in its slot
    // and past them, short texts, longer ones of the table's store, empty cells, repeats) moved
    // within a table taken over, with its rows its own or shared with a copy kept as it was, on
    // many small ranges: the cells of the input moved, no cell moved twice, the copy untouched, and
    // the counts those of a copied table's run.
    void offsetFromATakenTable_data()
    {
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<bool>("sharedWithCopy");

        // The suffix is a string literal in both branches, so the pointer stays valid for the
        // formatting calls, and the two variants of a case get different row names.
        for (const bool shared : {false, true}) {
            const char *rows = shared ? ", rows shared with a kept copy" : "";
            QTest::addRow("down 1%s", rows) << 1 << "Down" << false << "" << shared;
            QTest::addRow("up 3, wrapped%s", rows) << 3 << "Up" << true << "" << shared;
            QTest::addRow("down 2, new value%s", rows) << 2 << "Down" << false << "n" << shared;
            QTest::addRow("up 1, new value a repeated text%s", rows) << 1 << "Up" << false << "same" << shared;
            // A shift of 100 over 61 rows leaves no cell with a source, so both selected columns
            // are filled with the new value alone.
            QTest::addRow("down past the end%s", rows) << 100 << "Down" << false << "536870911" << shared;
        }
    }

    void offsetFromATakenTable()
    {
        QFETCH(int, amount);
        QFETCH(QString, direction);
        QFETCH(bool, wrap);
        QFETCH(QString, newValue);
        QFETCH(bool, sharedWithCopy);

        const QStringList numbers = {"536870911", "536870912", "-536870912", "-536870913", "0", "-0", "0123", "7"};
        QStringList lines{QStringLiteral("A,B,C")};
        for (int i = 0; i < 61; ++i) {
            // The empty case is tested first and wins over the others: i = 3 is divisible by 3 but
            // gives an empty cell. Otherwise the remainder by 3 picks a longer text (i = 6 gives
            // "a longer text 2"), "same" or "ab".
            const QString b = i % 7 == 3 ? QString() : i % 3 == 0 ? QStringLiteral("a longer text %1").arg(i % 4)
                                                     : i % 3 == 1 ? QStringLiteral("same")
                                                                  : QStringLiteral("ab");
            // Even rows take i / 2 and odd rows an entry of the list, so i = 5 gives "-0", a text
            // that would come back as "0" if it were kept as an integer. The third column is
            // unique per row and is never selected.
            lines.append(QStringLiteral("%1,%2,c%3").arg(i % 2 ? numbers.at(i % numbers.size()) : QString::number(i / 2), b).arg(i));
        }
        const Dataset table = makeTable(lines);
        // Both runs get their options here so that they cannot drift apart. The column ids are
        // looked up in the node passed in, because the two nodes hold separately built tables.
        auto configure = [&](Transform &kind, TableNode &node) {
            setValue(kind, "Columns", columnIdList(node, {"A", "B"}));
            setValue(kind, "Offset_Amount", amount);
            setValue(kind, "Offset_Direction", direction);
            setValue(kind, "Wraparound", wrap);
            setValue(kind, "New_Value", newValue);
        };

        TableNode copiedNode(table);
        auto copiedKind = makeKind<TransformOffset>(copiedNode);
        configure(*copiedKind, copiedNode);
        // The resulting table is wanted too, not just the outcome, as the cells are checked below
        // against values worked out independently of the transform.
        Dataset copiedOut;
        const RunOutcome copied = runOnThreads(*copiedKind, {&copiedNode}, 1, 3, &copiedOut);

        TableNode takenNode(makeTable(lines));
        // As in the reshape test, the copy is made before the table is offered, so that both hold
        // the same rows when the run begins.
        const Dataset kept = sharedWithCopy ? takenNode.dataset() : Dataset();
        auto takenKind = makeKind<TransformOffset>(takenNode);
        configure(*takenKind, takenNode);
        takenNode.setDatasetOffered(true);
        const RunOutcome taken = runOnThreads(*takenKind, takenNode, 0, 2);
        compareOutcomes(taken, copied);
        if (sharedWithCopy)
            QCOMPARE(rowTexts(kept), rowTexts(table));

        // Each selected cell is the input's from amount rows away, or the new value.
        const int shift = direction == QLatin1String("Up") ? amount : -amount;
        int changed = 0;
        for (int c = 0; c < 3; ++c) {
            const QStringList before = columnTexts(table, c);
            QStringList expected = before;
            // The condition on c keeps the loop from running for the third column, whose expected
            // texts therefore stay those of the input.
            for (int r = 0; c < 2 && r < before.size(); ++r) {
                int from = r + shift;
                // The remainder in C++ takes the sign of the dividend, so adding the size and
                // reducing again brings negative sources into range. Row 60 shifted up 3 gives 63,
                // which becomes 2; a source of -1 would become 60.
                if (wrap)
                    from = ((from % before.size()) + before.size()) % before.size();
                expected[r] = from >= 0 && from < before.size() ? before.at(from) : newValue;
                changed += expected.at(r) != before.at(r) ? 1 : 0;
            }
            QCOMPARE(columnTexts(copiedOut, c), expected);
        }
        // The counts cover two columns of 61 rows, 122 cells, compared by text. Wrapped up by 3,
        // row 1 of column B takes row 4, and as both hold "same" the cell counts as unchanged.
        QCOMPARE(copied.result, QStringLiteral("%1 changed, %2 unchanged").arg(changed).arg(2 * 61 - changed));
    }

    // Kinds are given by name so that one test body serves transforms of different types. Option
    // values are strings throughout, also for numbers and switches.
    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("options"); // key, value, key, value...

        QTest::newRow("offset down") << "Offset" << QStringList{"A", "C"}
                                     << QStringList{"Offset_Amount", "3", "New_Value", "n"};
        // 1001 is a multiple of 13, the period of column B, so rows 0 to 1498 receive an equal
        // text. The last 1001 rows wrap to the top, where the cycle is out of step by 4, and those
        // are the ones that change.
        QTest::newRow("offset up, wrapped") << "Offset" << QStringList{"B"}
                                            << QStringList{"Offset_Amount", "1001", "Offset_Direction", "Up",
                                                           "Wraparound", "true"};
        // 2,500 rows of three make 7,500 cells: 1,071 full rows of seven and a last one with three
        // cells and four empty places.
        QTest::newRow("reshape, last row padded") << "Reshape" << QStringList() << QStringList{"New_Size", "7"};
        QTest::newRow("reshape narrower") << "Reshape" << QStringList() << QStringList{"New_Size", "2"};
        QTest::newRow("reorder") << "Reorder" << QStringList{"C", "A", "B"} << QStringList();
        QTest::newRow("remove") << "Remove" << QStringList{"C", "A"} << QStringList();
    }

    void parallelMatchesOneThread()
    {
        // 2,500 rows of repeated and distinct texts, cut into many ranges: every core gives the
        // table, messages and progress of one thread.
        QFETCH(QString, kind);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, options);
        QStringList lines{QStringLiteral("A,B,C")};
        for (int r = 0; r < 2500; ++r)
            lines.append(QStringLiteral("%1,b%2,%3").arg(r).arg(r % 13).arg(r % 5 == 0 ? QString() : QStringLiteral("c")));
        TableNode node(makeTable(lines));
        // The concrete type is not known here, so the kind comes from the registry by name; the
        // check stops the test if no kind was created under it.
        std::unique_ptr<Transform> transform = allTransformKinds().create(kind);
        QVERIFY(transform);
        // Parameters must exist before values can be set on them, and columnIdList needs the same
        // node to turn names into identities.
        transform->createParameters({&node}, false);
        if (!columns.isEmpty())
            setValue(*transform, "Columns", columnIdList(node, columns));
        // Keys and values are read in pairs; a last key without a value is passed over instead of
        // being read past the end.
        for (int i = 0; i + 1 < options.size(); i += 2)
            setValue(*transform, qPrintable(options.at(i)), options.at(i + 1));

        // The single-threaded run is the reference. The check after it rules out a comparison of
        // two runs that did nothing. The node is not offered, so its table is still there for the
        // second run.
        const RunOutcome single = runOnThreads(*transform, node, 1);
        QVERIFY(single.result != QStringLiteral("No changes"));
        compareOutcomes(runOnThreads(*transform, node, 0), single);
    }

    void offsetCountsEverySelectedCell()
    {
        TableNode node(makeTable({"A,B,C", "1,x,p", "2,x,q", "3,x,r"}));
        auto kind = makeKind<TransformOffset>(node);
        setValue(*kind, "Columns", columnIdList(node, {"A", "B"}));
        setValue(*kind, "Offset_Amount", 1);
        setValue(*kind, "Wraparound", true);
        Dataset out = runKind(*kind, node);
        // Column B is all equal: only column A changes, out of 6 cells.
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 changed, 3 unchanged"));
        QCOMPARE(columnTexts(out, 0), (QStringList{"3", "1", "2"}));
        QCOMPARE(columnTexts(out, 2), (QStringList{"p", "q", "r"}));

        // Read while Wraparound is still on: one option is then reported, and it is disabled.
        QCOMPARE(kind->parameterEnabledStates().size(), 1);
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 0);

        // An amount of zero is treated as an option not set. The warning calls it 'Offset', which
        // is not the key Offset_Amount used to set it.
        setValue(*kind, "Offset_Amount", 0);
        out = runKind(*kind, node);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('Offset')"});
    }
};

// The include after this line brings in the meta-object code of a Q_OBJECT class declared in a
// source file; it has to follow the class definition.
MIROVANE_TEST_GUILESS_MAIN(TstColumnReshape)
#include "tst_columnreshape.moc"
