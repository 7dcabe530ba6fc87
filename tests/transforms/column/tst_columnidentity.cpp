/*
 * Tests three transforms that drop, rename or move columns, and checks that a stored choice sticks
 * to a column's identity and not to its name or place. A test wraps a small Dataset in a
 * TableNode, makes a transform on it, stores a choice with setValue and compares the header, cells
 * and messages of the run. To play an upstream change, a second node is built that carries the old
 * identities over, and bindParametersToInputs hands it to the same transform before the next run.
 * initTestCase sets the locale and settings that the later tests run under.
 */
#include "transforms/column/TransformRemoveCols.h"
#include "transforms/column/TransformRenameCols.h"
#include "transforms/column/TransformReorder.h"

#include "TableRows.h"
#include "testmain.h"
#include "transform/ColumnRename.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

// Remove Cols, Rename Cols and Reorder Cols hold their choices by column identity.
class TstColumnIdentity : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // The first line becomes the header and the other two the rows, so a cell's letter tells its
    // column and its digit its row. Tests read identities from the node they built and not from a
    // second call.
    static Dataset abcd()
    {
        return makeTable({"A,B,C,D", "a1,b1,c1,d1", "a2,b2,c2,d2"});
    }

    // The same columns, identities included, in another order.
    static Dataset reordered(const Dataset &table, const QVector<int> &order)
    {
        // The order holds source positions, and a position left out drops its column: {1, 3, 0} on
        // A, B, C, D gives B, D, A without C. Positions must lie within the table, as the header
        // is read with at().
        Dataset moved;
        // The column count comes first. Identities and names are then collected in one loop, so
        // that entry n of both lists belongs to column n of the new table, and the rows below
        // follow the same order.
        moved.setColumnCount(order.size());
        QList<ColumnId> ids;
        QStringList names;
        for (int c : order) {
            ids.append(table.columnId(c));
            names.append(table.header().at(c));
        }
        moved.setColumnIds(ids);
        moved.setHeader(names);
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList row;
            for (int c : order)
                row.append(cellCopy(table, r, c));
            moved.appendRow(row);
        }
        return moved;
    }

    // Builds a value for the RenameColumns parameter from pairs of present name and new name. The
    // present name is turned into an identity here, so the stored rename no longer depends on it.
    // Order and repeats of the pairs are kept, which the "last entry wins" case needs.
    static QVariant renames(const TableNode &node, const QList<QPair<QString, QString>> &pairs)
    {
        QList<ColumnRename> list;
        // The search goes through columnNames() and not header(), because that also names the
        // columns of a headerless table, by number: "2" finds the second one. indexOf takes the
        // first match and gives -1 for an unknown name, so pairs must use names the node has.
        for (const auto &pair : pairs)
            list.append(ColumnRename(node.dataset().columnId(node.dataset().columnNames().indexOf(pair.first)),
                                     pair.second));
        return columnRenamesToVariant(list);
    }

private slots:
    void initTestCase()
    {
        // Qt Test calls this slot once, before the tests. A fixed default locale keeps number
        // formatting in messages independent of the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // QTemporaryDir deletes its directory when it is destroyed, so the folder is a member and
        // not a local: it has to outlive this slot.
        useScratchSettings(m_folder);
    }

    void removeKeepsCheckedColumns_data()
    {
        // The parameter lists what stays, not what goes: with A and C kept, the message counts B
        // and D.
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("message");

        QTest::newRow("B and D unchecked") << QStringList{"A", "C"} << QStringList{"A", "C"}
                                           << "2 cols removed";
        QTest::newRow("one unchecked") << QStringList{"A", "B", "D"} << QStringList{"A", "B", "D"}
                                       << "1 col removed";
        QTest::newRow("all checked") << QStringList{"A", "B", "C", "D"}
                                     << QStringList{"A", "B", "C", "D"} << "No changes";
        // The choice acts as a set. D is stored before A, yet the output keeps the input's order,
        // A then D.
        QTest::newRow("picked out of order") << QStringList{"D", "A"} << QStringList{"A", "D"}
                                             << "2 cols removed";
    }

    void removeKeepsCheckedColumns()
    {
        QFETCH(QStringList, kept);
        QFETCH(QStringList, header);
        QFETCH(QString, message);

        TableNode node(abcd());
        auto kind = makeKind<TransformRemoveCols>(node);
        setValue(*kind, "Columns", columnIdList(node, kept));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), header);
        QCOMPARE(kind->resultMessage(), message);
        QVERIFY(kind->warnings().isEmpty());
        // A right header could still sit above the wrong cells, so the identity and texts of each
        // output column are compared with the input column of the same name. Finding it by name
        // works because the names in abcd() are unique.
        for (int c = 0; c < header.size(); ++c) {
            const int source = node.dataset().header().indexOf(header.at(c));
            QCOMPARE(out.columnId(c), node.dataset().columnId(source));
            QCOMPARE(columnTexts(out, c), columnTexts(node.dataset(), source));
        }
    }

    void removeEverythingLeavesEmptyTable()
    {
        TableNode node(abcd());
        auto kind = makeKind<TransformRemoveCols>(node);
        // An empty list is a real choice, not a missing one: no column is checked, so all 4 go.
        // The rows go too, and the result has 0 rows instead of 2 rows without cells.
        setValue(*kind, "Columns", ColumnId::listToVariant({}));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 0);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(kind->resultMessage(), QStringLiteral("4 cols removed"));
    }

    void removeOnHeaderlessInputNamesByNumber()
    {
        // With false the first line is no header but a row, so the table has two rows and its
        // columns are known by number.
        TableNode node(makeTable({"x,y,z", "1,2,3"}, false));
        auto kind = makeKind<TransformRemoveCols>(node);
        setValue(*kind, "Columns", ColumnId::listToVariant({node.dataset().columnId(0),
                                                            node.dataset().columnId(2)}));
        Dataset out = runKind(*kind, node);
        QVERIFY(out.hasHeader());
        // The numbers are those of the input and are not counted anew: the kept first and third
        // columns are called "1" and "3", not "1" and "2".
        QCOMPARE(out.header(), (QStringList{"1", "3"}));
        QCOMPARE(rowTexts(out), (QStringList{"x,z", "1,3"}));

        // Nothing removed: the header of numbers is still given.
        kind->parameter(QStringLiteral("Columns"))->selectAllColumns();
        out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"1", "2", "3"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void removeFollowsIdentities()
    {
        TableNode node(abcd());
        auto kind = makeKind<TransformRemoveCols>(node);
        setValue(*kind, "Columns", columnIdList(node, {"A", "C"}));

        // Upstream reorders the columns: the same columns stay, in the new order.
        TableNode moved(reordered(node.dataset(), {3, 2, 1, 0}));
        // The input is now D, C, B, A. The stored identities of A and C are found at positions 3
        // and 1, so C comes out before A.
        kind->bindParametersToInputs({&moved}, false);
        Dataset out = runKind(*kind, moved);
        QCOMPARE(out.header(), (QStringList{"C", "A"}));

        // Upstream starts to produce a new column: it was never checked, so it goes.
        Dataset grown = node.dataset();
        // The new column lands at index 4, behind A to D at 0 to 3, and needs that index for its
        // name. The removed columns are then B, D and E, hence the count of 3 below.
        grown.appendColumn();
        grown.setColumnName(4, QStringLiteral("E"));
        TableNode bigger(grown, 12);
        kind->bindParametersToInputs({&bigger}, false);
        out = runKind(*kind, bigger);
        QCOMPARE(out.header(), (QStringList{"A", "C"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 cols removed"));
    }

    void removeChecksEveryColumnOfNewConnection()
    {
        TableNode first(abcd());
        auto kind = makeKind<TransformRemoveCols>(first);
        setValue(*kind, "Columns", columnIdList(first, {"A"}));
        TableNode second(makeTable({"P,Q", "1,2"}), 9);

        // Binding again without a new connection keeps the choice (none of it is in the new input).
        kind->bindParametersToInputs({&second}, false);
        // The stored identity of A matches neither P nor Q, so nothing is kept and the result has
        // no columns.
        QCOMPARE(runKind(*kind, second).columnCount(), 0);

        // With true the old choice is dropped and the columns of the new input start out checked.
        // That is why P and Q both stay although A alone had been stored.
        kind->bindParametersToInputs({&second}, true);
        const Dataset out = runKind(*kind, second);
        QCOMPARE(out.header(), (QStringList{"P", "Q"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void renameCountsChangesAndRepeats_data()
    {
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("info");

        // Names are compared with case, so going from "A" to "a" is a change and counts.
        QTest::newRow("case change counts") << QStringList{"A"} << QStringList{"a"}
                                            << QStringList{"a", "B", "C", "D"} << "1 col renamed"
                                            << QStringList{};
        QTest::newRow("two changes") << QStringList{"A", "C"} << QStringList{"X", "Y"}
                                     << QStringList{"X", "B", "Y", "D"} << "2 cols renamed"
                                     << QStringList{};
        // The pair from A to A changes nothing, so of the two entries only the one from B to Z is
        // counted.
        QTest::newRow("same name not counted") << QStringList{"A", "B"} << QStringList{"A", "Z"}
                                               << QStringList{"A", "Z", "C", "D"}
                                               << "1 col renamed" << QStringList{};
        // A name that is already taken is allowed. The column is renamed all the same, and the
        // repeat is told as information, not as a warning.
        QTest::newRow("name of another column") << QStringList{"D"} << QStringList{"B"}
                                                << QStringList{"A", "B", "C", "B"}
                                                << "1 col renamed"
                                                << QStringList{"2 columns named 'B'"};
        // The new names are y, x, y. "x" occurs once and is not mentioned, while the two "y"
        // columns share a single line.
        QTest::newRow("repeats in name order") << QStringList{"A", "B", "C"}
                                               << QStringList{"y", "x", "y"}
                                               << QStringList{"y", "x", "y", "D"}
                                               << "3 cols renamed"
                                               << QStringList{"2 columns named 'y'"};
        // Two entries for the same column: "Q" replaces "P", and the message counts the column
        // once, not the entries.
        QTest::newRow("last entry wins") << QStringList{"A", "A"} << QStringList{"P", "Q"}
                                         << QStringList{"Q", "B", "C", "D"} << "1 col renamed"
                                         << QStringList{};
        QTest::newRow("nothing to rename") << QStringList{} << QStringList{}
                                           << QStringList{"A", "B", "C", "D"} << "No changes"
                                           << QStringList{};
    }

    void renameCountsChangesAndRepeats()
    {
        QFETCH(QStringList, from);
        QFETCH(QStringList, to);
        QFETCH(QStringList, header);
        QFETCH(QString, message);
        QFETCH(QStringList, info);

        TableNode node(abcd());
        auto kind = makeKind<TransformRenameCols>(node);
        QList<QPair<QString, QString>> pairs;
        // The two lists run in parallel, so a data row must give as many entries in "to" as in
        // "from".
        for (int i = 0; i < from.size(); ++i)
            pairs.append({from.at(i), to.at(i)});
        setValue(*kind, "RenameColumns", renames(node, pairs));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), header);
        QCOMPARE(kind->resultMessage(), message);
        QCOMPARE(kind->infoMessages(), info);
        QVERIFY(kind->warnings().isEmpty());
        // A rename touches the header alone. Identities must pass through unchanged, or later
        // transforms that stored them would lose their columns.
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
        QCOMPARE(rowTexts(out), rowTexts(node.dataset()));
    }

    void renameFollowsIdentities()
    {
        TableNode node(abcd());
        auto kind = makeKind<TransformRenameCols>(node);
        setValue(*kind, "RenameColumns", renames(node, {{"B", "Bee"}}));

        // Here C is dropped and B moves to the front, giving B, D, A. The added column then takes
        // index 3.
        TableNode moved(reordered(node.dataset(), {1, 3, 0}));
        Dataset grown = moved.dataset();
        grown.appendColumn();
        grown.setColumnName(3, QStringLiteral("New"));
        TableNode bigger(grown, 8);
        kind->bindParametersToInputs({&bigger}, false);
        const Dataset out = runKind(*kind, bigger);
        // B is found by identity at its new first place. The added column has no stored rename and
        // passes through under its own name.
        QCOMPARE(out.header(), (QStringList{"Bee", "D", "A", "New"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 col renamed"));
    }

    void renameHeaderlessAndEmptyInputs()
    {
        TableNode headerless(makeTable({"x,y", "1,2"}, false));
        auto kind = makeKind<TransformRenameCols>(headerless);
        Dataset out = runKind(*kind, headerless);
        // The output gets a header of column numbers even though nothing was renamed, and filling
        // it in does not count as a change.
        QCOMPARE(out.header(), (QStringList{"1", "2"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));

        // An empty new name is shown as the column's number.
        setValue(*kind, "RenameColumns", renames(headerless, {{"2", ""}}));
        out = runKind(*kind, headerless);
        // The two calls differ for the same column: header() gives the stored empty text,
        // columnNames() the number shown in its place. Code that must tell an unnamed column from
        // one called "2" has to read header().
        QCOMPARE(out.columnNames(), (QStringList{"1", "2"}));
        QCOMPARE(out.header().at(1), QString());

        // A table without any columns must run through without an error and report no changes.
        TableNode empty{Dataset()};
        auto onEmpty = makeKind<TransformRenameCols>(empty);
        out = runKind(*onEmpty, empty);
        QVERIFY(out.header().isEmpty());
        QCOMPARE(onEmpty->resultMessage(), QStringLiteral("No changes"));
    }

    void reorderFollowsStoredOrder_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("message");

        // The message counts columns whose position differs from the input, not the entries of the
        // stored list. Here A and B trade places while C and D stay where they were.
        QTest::newRow("swap first two") << QStringList{"B", "A"} << QStringList{"B", "A", "C", "D"}
                                        << "2 cols reordered";
        QTest::newRow("first to last") << QStringList{"B", "C", "D", "A"}
                                       << QStringList{"B", "C", "D", "A"} << "4 cols reordered";
        // One stored column is enough to shift others: C moves from 2 to 0, which pushes A from 0
        // to 1 and B from 1 to 2. D stays, so 3 are counted.
        QTest::newRow("only the third named") << QStringList{"C"} << QStringList{"C", "A", "B", "D"}
                                              << "3 cols reordered";
        QTest::newRow("empty order") << QStringList{} << QStringList{"A", "B", "C", "D"}
                                     << "No changes";
        QTest::newRow("input order") << QStringList{"A", "B"} << QStringList{"A", "B", "C", "D"}
                                     << "No changes";
        // The second D is ignored, as a column can appear once in the output. B keeps position 1
        // while D, A and C move, which makes 3.
        QTest::newRow("one named twice") << QStringList{"D", "B", "D"}
                                         << QStringList{"D", "B", "A", "C"} << "3 cols reordered";
    }

    void reorderFollowsStoredOrder()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, header);
        QFETCH(QString, message);

        TableNode node(abcd());
        auto kind = makeKind<TransformReorder>(node);
        setValue(*kind, "Columns", columnIdList(node, stored));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), header);
        QCOMPARE(kind->resultMessage(), message);
        QCOMPARE(out.columnCount(), 4);
        // Identity and texts must travel with the name, so each output column is checked against
        // its source.
        for (int c = 0; c < header.size(); ++c) {
            const int source = node.dataset().header().indexOf(header.at(c));
            QCOMPARE(out.columnId(c), node.dataset().columnId(source));
            QCOMPARE(columnTexts(out, c), columnTexts(node.dataset(), source));
        }
    }

    void reorderWithUpstreamChanges()
    {
        TableNode node(abcd());
        auto kind = makeKind<TransformReorder>(node);
        setValue(*kind, "Columns", columnIdList(node, {"D", "C"}));

        // B removed upstream and a new column E added: E goes after the ordered columns.
        Dataset changed = reordered(node.dataset(), {0, 2, 3});
        changed.appendColumn();
        changed.setColumnName(3, QStringLiteral("E"));
        TableNode upstream(changed, 11);
        kind->bindParametersToInputs({&upstream}, false);
        const Dataset out = runKind(*kind, upstream);
        // The stored D and C lead, then the unnamed A and E follow in input order. Compared with
        // A, C, D, E, only A and D have changed position, so 2 are counted.
        QCOMPARE(out.header(), (QStringList{"D", "C", "A", "E"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("2 cols reordered"));
    }

    void reorderHeaderlessAndRowless()
    {
        TableNode headerless(makeTable({"x,y,z"}, false));
        auto kind = makeKind<TransformReorder>(headerless);
        setValue(*kind, "Columns", ColumnId::listToVariant({headerless.dataset().columnId(2)}));
        Dataset out = runKind(*kind, headerless);
        // Unlike the remove and rename tests above, a reorder of a headerless table leaves it
        // headerless.
        QVERIFY(!out.hasHeader());
        QCOMPARE(rowTexts(out), QStringList{"z,x,y"});

        // One line gives a header and no rows. The order must still apply to header and
        // identities.
        TableNode rowless(makeTable({"A,B"}));
        auto onRowless = makeKind<TransformReorder>(rowless);
        setValue(*onRowless, "Columns", columnIdList(rowless, {"B"}));
        out = runKind(*onRowless, rowless);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.header(), (QStringList{"B", "A"}));
        QCOMPARE(out.columnIds(), (QList<ColumnId>{rowless.dataset().columnId(1),
                                                   rowless.dataset().columnId(0)}));
    }

    void wrongInputCountGivesEmptyResult()
    {
        TableNode node(abcd());
        TransformRemoveCols remove;
        remove.createParameters({&node}, false);
        // These transforms take one input. None here, and two for the reorder below, give a table
        // without columns, and the reorder leaves its message empty.
        QCOMPARE(remove.execute({}).columnCount(), 0);
        TransformReorder reorder;
        reorder.createParameters({&node}, false);
        QCOMPARE(reorder.execute({&node, &node}).columnCount(), 0);
        QVERIFY(reorder.resultMessage().isEmpty());
    }
};

// The test class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included
// here, after the class.
MIROVANE_TEST_GUILESS_MAIN(TstColumnIdentity)
#include "tst_columnidentity.moc"
