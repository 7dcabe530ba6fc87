/*
 * Runs TransformNewCol and TransformConcat on small tables and checks the column that each one
 * appends on the right. A test wraps a table in a TableNode, makes the transform for it, sets
 * parameters by key and runs it, then compares the output Dataset, the result message and the
 * warnings. Qt Test calls initTestCase() first, and calls concat() once for each row that
 * concat_data() supplies. The tests share only the scratch folder and the default locale, so none
 * relies on another having run.
 */
#include "transforms/column/TransformConcat.h"
#include "transforms/column/TransformNewCol.h"

#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

// New Col and Concat Cols: columns built from fixed texts or from other cells of the row.
class TstColumnAdded : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        // Fixes the default locale, so that the machine's own settings cannot change texts written
        // through it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    // The value is taken literally: "$(1)" is not replaced by a cell, and both rows get the same
    // text. The new name may repeat one already in the header, here a second "A". The added column
    // has a null id, while column 0 keeps the id it had in the input.
    void newColumn()
    {
        TableNode node(makeTable({"A,B", "1,2", "3,4"}));
        auto kind = makeKind<TransformNewCol>(node);
        setValue(*kind, "New_Name", "A");
        setValue(*kind, "New_Value", "$(1) stays");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"A", "B", "A"}));
        QCOMPARE(columnTexts(out, 2), (QStringList{"$(1) stays", "$(1) stays"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 col added"));
        QVERIFY(out.columnId(2).isNull());
        QCOMPARE(out.columnId(0), node.dataset().columnId(0));
        QVERIFY(kind->warnings().isEmpty());
    }

    // An option left unset gives a warning, yet the column is still added. A table without a
    // header stays without one until a name is set; then a header is needed, and the older columns
    // take their positions "1" and "2" as names. A table of no rows gains the column in its header
    // alone.
    void newColumnWithoutNameOrRows()
    {
        TableNode bare(makeTable({"x,y"}, false));
        auto kind = makeKind<TransformNewCol>(bare);
        setValue(*kind, "New_Value", "v");
        Dataset out = runKind(*kind, bare);
        QVERIFY(!out.hasHeader());
        QCOMPARE(rowTexts(out, 0), (QStringList{"x", "y", "v"}));
        QCOMPARE(kind->warnings(), (QStringList{"1 option not set ('New column name')"}));

        setValue(*kind, "New_Name", "Z");
        out = runKind(*kind, bare);
        QCOMPARE(out.header(), (QStringList{"1", "2", "Z"}));

        TableNode empty(makeTable({"A"}));
        auto other = makeKind<TransformNewCol>(empty);
        setValue(*other, "New_Name", "N");
        out = runKind(*other, empty);
        QCOMPARE(out.header(), (QStringList{"A", "N"}));
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(other->resultMessage(), QStringLiteral("1 col added"));
        QCOMPARE(other->warnings(), (QStringList{"1 option not set ('New column value')"}));
    }

    // The cells are joined in the table's order, not in the order of the choice: {"C", "A"} gives
    // "x,z" and the name "A + C". A cell of one space counts as text, so the last row gives " ,z"
    // even when empty cells are skipped.
    void concat_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("keepEmpty");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        // Rows: x,m,z / x,(empty),z / (empty),(empty),(empty) / ' ',m,z
        QTest::newRow("column order") << QStringList{"C", "A"} << "," << false
                                      << QStringList{"x,z", "x,z", "", " ,z"} << "A + C"
                                      << "Concatenated 2 cols";
        QTest::newRow("skip empty") << QStringList{"A", "B", "C"} << "," << false
                                    << QStringList{"x,m,z", "x,z", "", " ,m,z"} << "A + B + C"
                                    << "Concatenated 3 cols";
        // Kept empty cells still get their delimiters: the second row reads "x,,z" and the row of
        // three empty cells ",,", where skipping them gives "x,z" and an empty text.
        QTest::newRow("keep empty") << QStringList{"A", "B", "C"} << "," << true
                                    << QStringList{"x,m,z", "x,,z", ",,", " ,m,z"} << "A + B + C"
                                    << "Concatenated 3 cols";
        QTest::newRow("no delimiter") << QStringList{"A", "C"} << "" << false
                                      << QStringList{"xz", "xz", "", " z"} << "A + C"
                                      << "Concatenated 2 cols";
        QTest::newRow("one column") << QStringList{"B"} << " - " << false
                                    << QStringList{"m", "", "", "m"} << "B" << "Concatenated 1 col";
    }

    void concat()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, delimiter);
        QFETCH(bool, keepEmpty);
        QFETCH(QStringList, expected);
        QFETCH(QString, name);
        QFETCH(QString, message);

        TableNode node(makeTable({"A,B,C", "x,m,z", "x,,z", ",,", " ,m,z"}));
        auto kind = makeKind<TransformConcat>(node);
        setValue(*kind, "Columns", columnIdList(node, chosen));
        setValue(*kind, "Delimiter", delimiter);
        setValue(*kind, "Keep_Empty", keepEmpty);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 3), expected);
        QCOMPARE(out.header().last(), name);
        QCOMPARE(kind->resultMessage(), message);
        QVERIFY(kind->warnings().isEmpty());
    }

    // The default New_Name is not used while automatic naming is on: columns without a header are
    // named by position, hence "1 + 3". "a,c" shows that the delimiter is a comma until it is set.
    void concatNamesAndOptions()
    {
        TableNode bare(makeTable({"a,b,c"}, false));
        auto kind = makeKind<TransformConcat>(bare);
        QCOMPARE(kind->parameter("New_Name")->stringValue(), QStringLiteral("Concat Cols"));
        setValue(*kind, "Columns", ColumnId::listToVariant({bare.dataset().columnId(2),
                                                            bare.dataset().columnId(0)}));
        Dataset out = runKind(*kind, bare);
        QCOMPARE(out.header(), (QStringList{"1", "2", "3", "1 + 3"}));
        QCOMPARE(cellCopy(out, 0, 3), QStringLiteral("a,c"));

        setValue(*kind, "Auto_New_Name", false);
        setValue(*kind, "New_Name", "Joined");
        // An empty delimiter is a valid choice and raises no warning. It disables Keep_Empty,
        // because without a delimiter an empty cell adds nothing to the joined text.
        setValue(*kind, "Delimiter", QString());
        const QList<EnabledOption> states = kind->parameterEnabledStates();
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(0).enabled, 1);
        QCOMPARE(states.at(1).key, QStringLiteral("Keep_Empty"));
        QCOMPARE(states.at(1).enabled, 0);
        out = runKind(*kind, bare);
        QCOMPARE(out.header().last(), QStringLiteral("Joined"));
        QCOMPARE(cellCopy(out, 0, 3), QStringLiteral("ac"));
        QVERIFY(kind->warnings().isEmpty());
    }

    // With no column chosen a third column is still appended, although the result message reads
    // "No changes".
    void concatWithoutColumns()
    {
        TableNode bare(makeTable({"a,b"}, false));
        auto kind = makeKind<TransformConcat>(bare);
        Dataset out = runKind(*kind, bare);
        QCOMPARE(out.columnCount(), 3);
        QVERIFY(!out.hasHeader());
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QCOMPARE(kind->warnings(), (QStringList{"1 option not set ('Columns')"}));

        // A table of one column chooses it from the start.
        TableNode single(makeTable({"Only", "v"}));
        auto other = makeKind<TransformConcat>(single);
        out = runKind(*other, single);
        QCOMPARE(out.header(), (QStringList{"Only", "Only"}));
        QCOMPARE(cellCopy(out, 0, 1), QStringLiteral("v"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstColumnAdded)
#include "tst_columnadded.moc"
