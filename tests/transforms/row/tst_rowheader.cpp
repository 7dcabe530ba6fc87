/*
 * Checks that TransformHeader turns leading data rows into column names, takes those rows out of
 * the result and leaves the rows of the input table alone. Each test builds a TableNode from
 * comma-separated lines, makes the transform for that node, sets its options and then runs it or
 * asks for its option states. The data-driven test compares names, remaining rows, column ids and
 * the summary text, while two smaller tests cover row order and when the delimiter option is on.
 */
#include "transforms/row/TransformHeader.h"

#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

class TstRowHeader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The folder is a member because QTemporaryDir deletes its directory when destroyed; a
        // local one would be gone before the first test ran.
        useScratchSettings(m_folder);
    }

    void movesRows_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("headed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<QString>("summary");

        QTest::newRow("first row becomes header")
            << QStringList{"name,age", "Ann,3"} << false << 1 << "Overwrite" << ""
            << QStringList{"name", "age"} << 1 << "Header names updated, 1 row removed";
        // Asking for 5 rows of a table with 2 takes the 2 there are: a and b join to a-b, nothing
        // is left, and the summary counts 2, not 5.
        QTest::newRow("more rows than the table") << QStringList{"h", "a", "b"} << true << 5
                                                  << "Overwrite" << "-" << QStringList{"a-b"} << 0
                                                  << "Header names updated, 2 rows removed";
        // The second column gets an empty cell and then c; the empty one adds no delimiter, so the
        // name is c and not a space followed by c.
        QTest::newRow("two rows joined, empty cell skipped")
            << QStringList{"x,y", "a,", "b,c", "d,e"} << true << 2 << "Overwrite" << " "
            << QStringList{"a b", "c"} << 1 << "Header names updated, 2 rows removed";
        // With no header of its own the table's columns go by their numbers, so Append builds 1_a
        // and 2_b from 1 and 2.
        QTest::newRow("append to numbers of unheaded table")
            << QStringList{"a,b", "c,d"} << false << 1 << "Append" << "_"
            << QStringList{"1_a", "2_b"} << 1 << "Header names updated, 1 row removed";
        QTest::newRow("empty moved cells give empty name")
            << QStringList{"x,y", ",v", "1,2"} << true << 1 << "Overwrite" << ""
            << QStringList{"", "v"} << 1 << "Header names updated, 1 row removed";
        // The moved row spells the names already there, so the summary reports just the removed
        // row.
        QTest::newRow("same names") << QStringList{"x,y", "x,y", "1,2"} << true << 1 << "Overwrite"
                                    << "" << QStringList{"x", "y"} << 1 << "1 row removed";
        QTest::newRow("zero rows") << QStringList{"x", "1"} << true << 0 << "Overwrite" << ""
                                   << QStringList{"x"} << 1 << "No changes";
        QTest::newRow("no rows") << QStringList{"x"} << true << 1 << "Overwrite" << ""
                                 << QStringList{"x"} << 0 << "No changes";
    }

    void movesRows()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, headed);
        QFETCH(int, rows);
        QFETCH(QString, mode);
        QFETCH(QString, delimiter);
        QFETCH(QStringList, header);
        QFETCH(int, rowsLeft);
        QFETCH(QString, summary);

        TableNode node(makeTable(lines, headed));
        auto kind = makeKind<TransformHeader>(node);
        setValue(*kind, "Num_Rows", rows);
        setValue(*kind, "Mode", mode);
        setValue(*kind, "Delimiter", delimiter);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), header);
        QCOMPARE(out.rowCount(), rowsLeft);
        QCOMPARE(kind->resultMessage(), summary);
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
        // The input its item keeps all of its own.
        QCOMPARE(node.dataset().rowCount(), lines.size() - (headed ? 1 : 0));
    }

    void remainingRowsKeepTheirOrder()
    {
        TableNode node(makeTable({"h", "a", "b", "c", "d"}));
        auto kind = makeKind<TransformHeader>(node);
        setValue(*kind, "Num_Rows", 2);
        QCOMPARE(rowTexts(runKind(*kind, node)), (QStringList{"c", "d"}));
    }

    void delimiterEnabledWhenJoining()
    {
        TableNode node(makeTable({"h", "a"}));
        auto kind = makeKind<TransformHeader>(node);
        // The untouched row count leaves the delimiter off; two rows need joining and turn it on.
        QCOMPARE(kind->parameterEnabledStates().at(0).enabled, 0);
        setValue(*kind, "Num_Rows", 2);
        QCOMPARE(kind->parameterEnabledStates().at(0).enabled, 1);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstRowHeader)
#include "tst_rowheader.moc"
