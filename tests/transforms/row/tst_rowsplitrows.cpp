/*
 * Tests how TransformSplitRows cuts each row of a table into several shorter rows at chosen
 * columns. The data-driven tests on even spacing and repeated names call the static splitPositions
 * directly and compare column indexes. The others store a RowSplitter under "Split_Rows", run the
 * transform on a small table and compare rows, header or result message. Qt Test runs initTestCase
 * before any other slot, and runs a test once for each row its _data partner adds.
 */
#include "transforms/row/TransformSplitRows.h"

#include "ThreadComparison.h"
#include "testmain.h"
#include "transform/FilterOperator.h"
#include "transform/RowSplitter.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

// The helpers stay outside the private slots section because Qt Test would run a slot without
// arguments as a test.
class TstRowSplitRows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // A cell's text is its column name followed by the row number, so "a10" is column a1 of row 0.
    // With zero rows only the header remains.
    static Dataset wide(int rows)
    {
        Dataset data = makeTable({"id,a1,b1,a2,b2,a3,b3"});
        for (int r = 0; r < rows; ++r) {
            const QString n = QString::number(r);
            data.appendRow({n, "a1" + n, "b1" + n, "a2" + n, "b2" + n, "a3" + n, "b3" + n});
        }
        return data;
    }

    // Pieces of two columns from a1, three times.
    static void splitEveryTwoFromA1(Transform &kind, const TableNode &node)
    {
        RowSplitter splitter;
        splitter.mode = RowSplitter::EveryNColumns;
        // Column 1 is a1, so the pieces start at columns 1, 3 and 5, and the id before them forms
        // a piece of its own: four output rows for each input row.
        splitter.startColumn = node.dataset().columnId(1);
        splitter.spacing = 2;
        splitter.times = 3;
        setValue(kind, "Split_Rows", rowSplitterToVariant(splitter));
    }

private slots:
    void initTestCase()
    {
        // The default locale holds for the whole process; setting it here keeps results from
        // varying with the machine's regional settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void everyNColumns_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("times");
        QTest::addColumn<QList<int>>("positions");
        // The expected width is that of the widest piece, counting the columns before the first
        // position and the last piece, which runs to the end of the row.
        QTest::addColumn<int>("width");

        QTest::newRow("from a1, 2 apart, 3 times") << "a1" << 2 << 3 << QList<int>{1, 3, 5} << 2;
        // A fourth piece would start at column 7, but the last index is 6, so the positions stop
        // at three.
        QTest::newRow("past the last column") << "a1" << 2 << 5 << QList<int>{1, 3, 5} << 2;
        // A single piece from column 0 holds the whole row, hence a width of 7.
        QTest::newRow("from the first column once") << "id" << 1 << 1 << QList<int>{0} << 7;
        QTest::newRow("times below 1") << "a1" << 2 << 0 << QList<int>{} << 0;
        // Pieces start at 3, 4 and 5; the three columns before a2 are the widest piece, so the
        // width is 3.
        QTest::newRow("spacing below 1 counts as 1") << "a2" << 0 << 3 << QList<int>{3, 4, 5} << 3;
        // Nine pieces are asked for, but only columns 5 and 6 remain; the five columns before a3
        // set the width.
        QTest::newRow("negative spacing counts as 1") << "a3" << -2 << 9 << QList<int>{5, 6} << 5;
    }

    void everyNColumns()
    {
        QFETCH(QString, start);
        QFETCH(int, spacing);
        QFETCH(int, times);
        QFETCH(QList<int>, positions);
        QFETCH(int, width);

        TableNode node(wide(1));
        RowSplitter splitter;
        splitter.mode = RowSplitter::EveryNColumns;
        // The splitter refers to its column by id, so the name is first turned into an index and
        // then into an id.
        splitter.startColumn = node.dataset().columnId(node.dataset().columnNames().indexOf(start));
        splitter.spacing = spacing;
        splitter.times = times;
        int found = 0;
        QCOMPARE(TransformSplitRows::splitPositions(splitter, node.dataset(), &found, true, {}),
                 positions);
        QCOMPARE(found, width);
    }

    void splitsRowsIntoPieces()
    {
        TableNode node(wide(5));
        auto kind = makeKind<TransformSplitRows>(node);
        splitEveryTwoFromA1(*kind, node);
        const Dataset out = runKind(*kind, node);
        // The result is as wide as the widest piece, two columns, and takes the names of the first
        // two input columns.
        QCOMPARE(out.header(), (QStringList{"id", "a1"}));
        QCOMPARE(out.rowCount(), 20);
        // The id alone is narrower than the other pieces and is filled up with an empty cell,
        // giving "0,".
        QCOMPARE(rowTexts(out).mid(0, 4), (QStringList{"0,", "a10,b10", "a20,b20", "a30,b30"}));
        QCOMPARE(out.columnIds(), node.dataset().columnIds().mid(0, 2));
        QCOMPARE(kind->resultMessage(), QStringLiteral("5 rows split into 20"));
    }

    // Ranges of rows are split on the cores: the pieces keep the order of their rows, and the
    // progress is that of one pass.
    void everyCoreGivesTheResultOfOne()
    {
        TableNode node(wide(2500));
        auto kind = makeKind<TransformSplitRows>(node);
        splitEveryTwoFromA1(*kind, node);
        const RunOutcome single = runOnThreads(*kind, node, 1);
        compareOutcomes(runOnThreads(*kind, node, 0), single);
        // 2500 rows of four pieces each.
        QCOMPARE(single.rows.size(), 10000);
        QCOMPARE(single.progress.size(), 3);
    }

    void startAtFirstColumnOnceChangesNothing()
    {
        TableNode node(wide(2));
        auto kind = makeKind<TransformSplitRows>(node);
        RowSplitter splitter;
        splitter.mode = RowSplitter::EveryNColumns;
        // Spacing and times keep the splitter's defaults, with which a start at column 0 leaves
        // each row whole.
        splitter.startColumn = node.dataset().columnId(0);
        setValue(*kind, "Split_Rows", rowSplitterToVariant(splitter));
        QCOMPARE(rowTexts(runKind(*kind, node)), rowTexts(node.dataset()));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void repeatedNames_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QList<int>>("positions");

        QTest::newRow("repeated name") << "id,name,x,name,y" << true << QList<int>{1, 3};
        QTest::newRow("case differs") << "id,Name,x,name,y" << true << QList<int>{};
        QTest::newRow("case ignored") << "id,Name,x,name,y" << false << QList<int>{1, 3};
        // Both a and b repeat, but a comes first and decides. Its occurrence at column 0 is not
        // listed, since the first piece begins there anyway.
        QTest::newRow("only the first repeated name") << "a,b,a,b,a" << true << QList<int>{2, 4};
    }

    void repeatedNames()
    {
        QFETCH(QString, header);
        QFETCH(bool, caseSensitive);
        QFETCH(QList<int>, positions);
        TableNode node(makeTable({header, "1,2,3,4,5"}));
        RowSplitter splitter;
        splitter.mode = RowSplitter::AutoByRepeatedName;
        int width = 0;
        QCOMPARE(TransformSplitRows::splitPositions(splitter, node.dataset(), &width,
                                                    caseSensitive, {}),
                 positions);
    }

    void repeatedNamesOnUnheadedInputChangeNothing()
    {
        // With false the first line is data rather than a header, so the equal texts "a,a" are
        // cells and not repeated column names.
        TableNode node(makeTable({"a,a", "1,2"}, false));
        auto kind = makeKind<TransformSplitRows>(node);
        RowSplitter splitter;
        splitter.mode = RowSplitter::AutoByRepeatedName;
        setValue(*kind, "Split_Rows", rowSplitterToVariant(splitter));
        QCOMPARE(rowTexts(runKind(*kind, node)), (QStringList{"a,a", "1,2"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void matchingNames_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("rows");

        // Operator 2 matches both Q1 and Q2, so every piece is one cell wide and needs no filling
        // up.
        QTest::newRow("starts with Q") << 2 << "Q" << true << QStringList{"x", "1", "2"};
        // Operator 1 matches only Q1 here: x stands alone and is filled up to the width of "1,2".
        QTest::newRow("equal q1 ignoring case") << 1 << "q1" << false
                                                << QStringList{"x,", "1,2"};
        QTest::newRow("equal q1 with case") << 1 << "q1" << true << QStringList{"x,1,2"};
        // Name does match, but a split at column 0 would leave nothing before it, so the row stays
        // whole.
        QTest::newRow("first column never splits") << 1 << "Name" << true
                                                   << QStringList{"x,1,2"};
    }

    void matchingNames()
    {
        QFETCH(int, op);
        QFETCH(QString, value);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, rows);
        TableNode node(makeTable({"Name,Q1,Q2", "x,1,2"}));
        auto kind = makeKind<TransformSplitRows>(node);
        RowSplitter splitter;
        // No mode is set: the test relies on the splitter's default being the one that matches
        // column names by operator and value.
        splitter.matchOperator = op;
        splitter.matchValue = value;
        setValue(*kind, "Split_Rows", rowSplitterToVariant(splitter));
        setValue(*kind, "Case_Sensitive", caseSensitive);
        QCOMPARE(rowTexts(runKind(*kind, node)), rows);
    }

    void emptyInput()
    {
        // Only a header, so the start column exists although there are no rows to split.
        TableNode node(makeTable({"id,a1,b1"}));
        auto kind = makeKind<TransformSplitRows>(node);
        RowSplitter splitter;
        splitter.mode = RowSplitter::EveryNColumns;
        splitter.startColumn = node.dataset().columnId(1);
        setValue(*kind, "Split_Rows", rowSplitterToVariant(splitter));
        QCOMPARE(runKind(*kind, node).rowCount(), 0);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstRowSplitRows)
#include "tst_rowsplitrows.moc"
