/*
 * Checks how two or more tables are compared and how the differences are shown, from the aligned
 * data up to the dialogs. Small tables are built in memory, either as nodes for the dialogs or as
 * bare datasets for DatasetComparison. The comparison pads both sides to equal length and marks a
 * pair of table models, whose fills, header fills, navigation and overview rectangles are then
 * read back. The dialog tests share the current Settings object, so each one writes the modes it
 * needs before it constructs its dialog.
 */
#include "explore/CompareDatasetsDialog.h"
#include "explore/CompareHeadersDialog.h"
#include "explore/DatasetComparison.h"
#include "explore/DiffsOverview.h"
#include "graph/FakeNode.h"
#include "panels/DataTableModel.h"
#include "panels/DataTableView.h"
#include "settings/Settings.h"
#include "TableRows.h"
#include "testmain.h"
#include "widgets/TableWidgetWithBorders.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Returns a node that the caller owns; the tests here put it straight into a unique_ptr. An empty
// row list gives a table with a header only, which is enough for comparing headers.
FakeNode *tableNode(const QString &name, const QStringList &header, const QList<QStringList> &rows)
{
    auto *node = new FakeNode(name);
    node->dataset().setColumnCount(header.size());
    node->dataset().setHeader(header);
    for (const QStringList &row : rows)
        node->dataset().appendRow(row);
    return node;
}

// Flattens each row into one string with '|' between the cells, so that a whole table compares in
// one check. A cell without an item reads as empty text, just like an item whose text is empty.
QStringList tableRows(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}

// What a comparison view shows of its marks: the cell's fill, hatched for a gap row.
enum class Fill { None, Solid, Hatched };

// Reads the mark through the background role, as a view would. No brush means no mark, the
// diagonal pattern means a gap, and any other brush counts as solid.
Fill cellFill(const DataTableModel &model, int row, int column)
{
    const QVariant brush = model.data(model.index(row, column), Qt::BackgroundRole);
    if (!brush.isValid())
        return Fill::None;
    return brush.value<QBrush>().style() == Qt::BDiagPattern ? Fill::Hatched : Fill::Solid;
}

bool headerFilled(const DataTableModel &model, int column)
{
    return model.headerData(column, Qt::Horizontal, Qt::BackgroundRole).isValid();
}

// The two models a comparison dialog marks, over the aligned tables.
struct MarkedModels
{
    // The models are given the addresses of the comparison's own tables, so the comparison must
    // stay alive and in place while they are used. Marking waits for the constructor body, when
    // both models exist.
    explicit MarkedModels(DatasetComparison &comparison)
        : left(nullptr, &comparison.left, nullptr, nullptr), right(nullptr, &comparison.right, nullptr, nullptr)
    {
        comparison.mark(&left, &right);
    }
    DataTableModel left;
    DataTableModel right;
};

} // namespace

// Qt Test runs initTestCase first and then the private slots in declaration order. A slot ending
// in _data supplies the rows for the slot of the same name, which runs once per row.
class TstCompareDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headersTable_data();
    void headersTable();
    void headersColouringAndShow();
    void datasetsByRowNumbers();
    void datasetsByKeys_data();
    void datasetsByKeys();
    void datasetsDialog();
    void overviewRuns_data();
    void overviewRuns();

private:
    QTemporaryDir m_dir;
};

void TstCompareDialogs::initTestCase()
{
    // Must happen before any test touches Settings::current(). The ini file sits in the temporary
    // directory, so the tests neither read nor change a user's real settings.
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("compare.ini"))));
}

void TstCompareDialogs::headersTable_data()
{
    QTest::addColumn<QList<QStringList>>("headers");
    QTest::addColumn<int>("by");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("count");

    // By name, each distinct name gets a row with its 1-based position in either header: id is 1
    // and 2, city is 3 and absent. All four names differ in position, hence the count 4. By index,
    // the three positions are the rows and all three differ.
    const QList<QStringList> two{{"id", "name", "city"}, {"name", "id", "town"}};
    QTest::newRow("by name") << two << 0
                             << QStringList{"city|3|", "id|1|2", "name|2|1", "town||3", "Column Count|3|3"} << "4";
    QTest::newRow("by index") << two << 1
                              << QStringList{"1|id|name", "2|name|id", "3|city|town", "Column Count|3|3"} << "3";
    // A name that occurs twice keeps one row listing both positions, "2, 5" against "2", and so
    // differs. With b and c that makes 3; the unequal column counts 5 and 2 add nothing.
    QTest::newRow("repeated name") << QList<QStringList>{{"a", "x", "b", "c", "x"}, {"a", "x"}} << 0
                                   << QStringList{"a|1|1", "b|3|", "c|4|", "x|2, 5|2", "Column Count|5|2"} << "3";
    // Pins the sort order: numeric names go by value, so 9 precedes 10, and capital B precedes
    // small a.
    QTest::newRow("sortValues order") << QList<QStringList>{{"10", "9", "B", "a"}, {"a", "B", "9", "10"}} << 0
                                      << QStringList{"9|2|3", "10|1|4", "B|3|2", "a|4|1", "Column Count|4|4"}
                                      << "4";
}

void TstCompareDialogs::headersTable()
{
    QFETCH(QList<QStringList>, headers);
    QFETCH(int, by);
    QFETCH(QStringList, rows);
    QFETCH(QString, count);
    // Declared before the dialog, so the nodes are destroyed after it; the nodes list holds only
    // plain pointers.
    std::vector<std::unique_ptr<FakeNode>> owned;
    QList<Node *> nodes;
    for (const QStringList &header : headers) {
        // The size is read before the node is added, so the names run n0, n1 and so on. The column
        // title check below relies on n0 being first.
        owned.emplace_back(tableNode(QStringLiteral("n%1").arg(owned.size()), header, {}));
        nodes << owned.back().get();
    }
    Settings::current()->setCompareHeadersShowIndex(0);
    Settings::current()->setCompareHeadersByIndex(by);
    CompareHeadersDialog dialog(nullptr, nodes);
    QCOMPARE(tableRows(dialog.table()), rows);
    // The label shows how many rows differ, whatever its accessor is called.
    QCOMPARE(dialog.sameLabel()->text(), count);
    QCOMPARE(dialog.table()->horizontalHeaderItem(1)->text(),
             by == 0 ? QStringLiteral("Index(es) in 'n0', Id=%1").arg(nodes.at(0)->id())
                     : QStringLiteral("Name in 'n0', Id=%1").arg(nodes.at(0)->id()));
}

void TstCompareDialogs::headersColouringAndShow()
{
    // By index, rows 0 and 2 agree in all three nodes. Row 1 has v, v, V, so letter case counts.
    // Row 3 exists only in c, and row 4 is the column count, 3, 3, 4.
    std::unique_ptr<FakeNode> a(tableNode("a", {"id", "v", "w"}, {}));
    std::unique_ptr<FakeNode> b(tableNode("b", {"id", "v", "w"}, {}));
    std::unique_ptr<FakeNode> c(tableNode("c", {"id", "V", "w", "z"}, {}));
    Settings::current()->setCompareHeadersByIndex(1);
    Settings::current()->setCompareHeadersShowIndex(0);
    {
        CompareHeadersDialog dialog(nullptr, {a.get(), b.get(), c.get()});
        QTableWidget *table = dialog.table();
        // Only the third differs in row 2: every cell of the row is coloured; the empty one hatched.
        QCOMPARE(dialog.diffRows(), (QSet<int>{1, 3, 4}));
        // This is a's own "v", which equals b's; it is still filled because the row as a whole
        // differs.
        QCOMPARE(table->item(1, 1)->background().style(), Qt::SolidPattern);
        QCOMPARE(table->item(3, 1)->background().style(), Qt::BDiagPattern);
        QCOMPARE(table->item(0, 1)->background().style(), Qt::NoBrush);
        QCOMPARE(dialog.sameLabel()->text(), QStringLiteral("2")); // the count row is not counted
        // Choice 1 hides the differing rows, including the column count row; choice 2 below hides
        // the matching ones instead.
        dialog.showCombo()->setCurrentIndex(1);
        QVERIFY(table->isRowHidden(1) && table->isRowHidden(4));
        QVERIFY(!table->isRowHidden(0) && !table->isRowHidden(2));
        dialog.showCombo()->setCurrentIndex(2);
        QVERIFY(!table->isRowHidden(4) && table->isRowHidden(0));
    }
    // Read after the dialog is destroyed, so the last choice must have reached the settings by
    // then.
    QCOMPARE(Settings::current()->compareHeadersShowIndex(), 2);
}

namespace {

// Column n numbers the rows from 0, so rows with the same key still differ in their second cell.
// An empty key list gives an empty two-column table that tests fill themselves.
Dataset keyed(const QStringList &keys)
{
    Dataset table;
    table.setColumnCount(2);
    table.setHeader({QStringLiteral("k"), QStringLiteral("n")});
    int n = 0;
    for (const QString &key : keys)
        table.appendRow({key, QString::number(n++)});
    return table;
}

QStringList column0(const Dataset &table)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts << cellCopy(table, RowIndex(row), ColumnIndex(0));
    return texts;
}

} // namespace

void TstCompareDialogs::datasetsByRowNumbers()
{
    Dataset left = keyed({});
    Dataset right = keyed({});
    // Both sides get rows 0 to 9 alike, and only the right gets 10 and 11. The left is therefore
    // padded from 10 to 12 rows, with gaps at 10 and 11.
    for (int i = 0; i < 12; ++i) {
        if (i < 10)
            left.appendRow({QString::number(i), QStringLiteral("x")});
        right.appendRow({QString::number(i), QStringLiteral("x")});
    }
    DatasetComparison result = DatasetComparison::byRowNumbers(left, right);
    MarkedModels marked(result);
    QCOMPARE(result.left.rowCount(), 12);
    QCOMPARE(result.leftGaps, (QSet<int>{10, 11}));
    QCOMPARE(result.rowDifferences, 2);
    QCOMPARE(result.headerDifferences, 0);
    QCOMPARE(cellFill(marked.left, 10, 1), Fill::Hatched);
    QCOMPARE(cellFill(marked.right, 11, 0), Fill::Solid); // facing a gap: the whole row differs
    QCOMPARE(cellFill(marked.left, 9, 0), Fill::None);
    QVERIFY(marked.left.rowHasDiff(10) && marked.right.rowHasDiff(11) && !marked.right.rowHasDiff(9));
    QVERIFY(headerFilled(marked.left, 0) && headerFilled(marked.right, 1)); // whole rows mark every header

    // Cells compare exactly; a wider right side marks its extra column and header.
    Dataset narrow;
    narrow.setColumnCount(3);
    narrow.setHeader({"a", "b", "c"});
    // "1.0" against "1" and "x " against "x" must both differ: numbers are not compared by value
    // and spaces are not trimmed.
    narrow.appendRow({"1.0", "x ", "z"});
    Dataset wide;
    wide.setColumnCount(4);
    wide.setHeader({"a", "b", "c", "d"});
    wide.appendRow({"1", "x", "z", "w"});
    DatasetComparison cells = DatasetComparison::byRowNumbers(narrow, wide);
    MarkedModels cellMarks(cells);
    QCOMPARE(cellFill(cellMarks.left, 0, 0), Fill::Solid);
    QCOMPARE(cellFill(cellMarks.right, 0, 1), Fill::Solid);
    QCOMPARE(cellFill(cellMarks.left, 0, 2), Fill::None);
    QCOMPARE(cellFill(cellMarks.right, 0, 3), Fill::Solid);
    QCOMPARE(cells.headerDifferences, 1);
    // A marked cell fills its column header too; column c has none.
    QVERIFY(headerFilled(cellMarks.right, 3) && headerFilled(cellMarks.left, 0) && !headerFilled(cellMarks.left, 2));

    // Navigation steps through the marked cells in reading order.
    const QModelIndex first = cellMarks.left.nextDiff(QModelIndex());
    QCOMPARE(first, cellMarks.left.index(0, 0));
    QCOMPARE(cellMarks.left.nextDiff(first), cellMarks.left.index(0, 1));
    QVERIFY(!cellMarks.left.nextDiff(cellMarks.left.index(0, 1)).isValid());
}

void TstCompareDialogs::datasetsByKeys_data()
{
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("sort");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("leftColumn");
    QTest::addColumn<QStringList>("rightColumn");
    // Keys follow the left table first, then those found only on the right. Each key takes as many
    // rows as its longer side: a has 2 left and 3 right, so the left gets one blank; c has 0 and
    // 1, so it gets another.
    QTest::newRow("first appearance") << QStringList{"a", "b", "a"} << QStringList{"b", "a", "c", "a", "a"} << true
                                      << false << QStringList{"a", "b", "c"}
                                      << QStringList{"a", "a", "", "b", ""} << QStringList{"a", "a", "a", "b", "c"};
    // Sorting is by numeric value; plain text order would put 10 and 100 before 9.
    QTest::newRow("sorted numbers") << QStringList{"10", "9"} << QStringList{"100"} << true << true
                                    << QStringList{"9", "10", "100"} << QStringList{"9", "10", ""}
                                    << QStringList{"", "", "100"};
    QTest::newRow("sorted with case") << QStringList{"b", "A", "a"} << QStringList{} << true << true
                                      << QStringList{"A", "a", "b"} << QStringList{"A", "a", "b"}
                                      << QStringList{"", "", ""};
    // Without case sensitivity A and a form one key, listed in lower case in the key order, while
    // the cells keep their original spelling.
    QTest::newRow("case folded") << QStringList{"b", "A", "a"} << QStringList{"ABC"} << false << true
                                 << QStringList{"a", "abc", "b"} << QStringList{"A", "a", "", "b"}
                                 << QStringList{"", "", "ABC", ""};
}

void TstCompareDialogs::datasetsByKeys()
{
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, sort);
    QFETCH(QStringList, order);
    QFETCH(QStringList, leftColumn);
    QFETCH(QStringList, rightColumn);
    const DatasetComparison result =
        DatasetComparison::byKeys(keyed(left), true, 0, keyed(right), true, 0, caseSensitive, sort, QString());
    QCOMPARE(result.keyOrder, order);
    QCOMPARE(column0(result.left), leftColumn);
    QCOMPARE(column0(result.right), rightColumn);
    // Padding and reordering must leave the header as it was, in every data row.
    QCOMPARE(result.left.header(), (QStringList{"k", "n"}));
}

void TstCompareDialogs::datasetsDialog()
{
    std::unique_ptr<FakeNode> a(tableNode("a", {"k", "v"}, {{"a", "1"}, {"b", "2"}, {"a", "3"}}));
    std::unique_ptr<FakeNode> b(tableNode("b", {"k", "v"}, {{"b", "2"}, {"a", "1"}, {"c", "9"}, {"a", "3"}, {"a", "4"}}));
    a->setPos(0, 100);
    b->setPos(0, 50); // same x: the upper one goes left
    // Selects comparison by keys; the table stays empty until both key columns are chosen.
    Settings::current()->setCompareDataByIndex(1);
    Settings::current()->setCompareDataShowIndex(0);
    Settings::current()->setCompareDataSortByKey(false);
    CompareDatasetsDialog dialog(nullptr, {a.get(), b.get()});
    // Needed for the later visibility check: a child widget does not report itself visible until
    // its window is shown.
    dialog.show();
    QCOMPARE(dialog.leftNode(), b.get());
    QCOMPARE(dialog.leftModel()->rowCount(), 0); // no key columns chosen yet
    // Widgets are looked up by object name, so renaming one in the dialog makes findChild return
    // null and the test crash.
    auto *leftKey = dialog.findChild<QComboBox *>(QStringLiteral("m_leftKeyComboBox"));
    auto *rightKey = dialog.findChild<QComboBox *>(QStringLiteral("m_rightKeyComboBox"));
    leftKey->setCurrentIndex(1);
    rightKey->setCurrentIndex(1);
    // Left b, a, c, a, a against right a, b, a: key order b, a, c.
    QCOMPARE(dialog.leftModel()->rowCount(), 5);
    QCOMPARE(dialog.comparison().keyOrder, (QStringList{"b", "a", "c"}));
    const int differing = dialog.comparison().rowDifferences;
    QVERIFY(differing > 0);
    QVERIFY(dialog.overview()->isVisible());

    auto *next = dialog.findChild<QToolButton *>(QStringLiteral("m_scrollNextDiffButton"));
    QVERIFY(next->isEnabled());
    next->click();
    // Clicking next must move the left view's current cell onto a marked one.
    const QModelIndex current = dialog.leftView()->currentIndex();
    QCOMPARE(cellFill(*dialog.leftModel(), current.row(), current.column()) != Fill::None, true);

    auto *show = dialog.findChild<QComboBox *>(QStringLiteral("m_showComboBox"));
    show->setCurrentIndex(1); // only matches
    // Filtering hides exactly the rows flagged in differs. With no difference left on screen, the
    // overview disappears and all four navigation buttons are disabled.
    for (int row = 0; row < dialog.leftModel()->rowCount(); ++row)
        QCOMPARE(dialog.leftView()->isRowHidden(row), dialog.comparison().differs[size_t(row)]);
    QVERIFY(!dialog.overview()->isVisible());
    for (const char *name : {"m_scrollNextDiffButton", "m_scrollPrevDiffButton", "m_scrollNextDiffRowButton",
                             "m_scrollPrevDiffRowButton"})
        QVERIFY(!dialog.findChild<QToolButton *>(QString::fromLatin1(name))->isEnabled());
    // The filter affects only what is shown; the comparison result stays the same.
    QCOMPARE(dialog.comparison().rowDifferences, differing);

    // Swap crosses the key choices over with their items.
    dialog.findChild<QToolButton *>(QStringLiteral("m_swapButton"))->click();
    QCOMPARE(dialog.leftNode(), a.get());
    QCOMPARE(leftKey->currentIndex(), 1);
    // With a on the left, its first appearances lead, a then b, and c follows from the right.
    QCOMPARE(dialog.comparison().keyOrder, (QStringList{"a", "b", "c"}));
    Settings::current()->setCompareDataShowIndex(0);
}

void TstCompareDialogs::overviewRuns_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("different");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QRect>>("rects");
    // 1000 rows over about 200 pixels give 0.2 pixel each, so row 500 starts at 100 and its height
    // is raised to 1. The rectangle is one pixel narrower than the width of 30 passed in.
    QTest::newRow("one row in 1000") << 1000 << QList<int>{500} << 201 << QList<QRect>{QRect(0, 100, 29, 1)};
    // Adjacent rows join into one rectangle: at about 10 pixels a row, rows 3 and 4 start at 30
    // and cover 20.
    QTest::newRow("a run of two") << 10 << QList<int>{3, 4} << 101 << QList<QRect>{QRect(0, 30, 29, 20)};
    // Row 501 matches, so the runs stay separate even though 500 and 502 both land on pixel 100.
    QTest::newRow("two runs") << 1000 << QList<int>{500, 502} << 201
                              << QList<QRect>{QRect(0, 100, 29, 1), QRect(0, 100, 29, 1)};
}

void TstCompareDialogs::overviewRuns()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, different);
    QFETCH(int, height);
    QFETCH(QList<QRect>, rects);
    Dataset left = keyed({});
    Dataset right = keyed({});
    for (int row = 0; row < rows; ++row) {
        left.appendRow({QString::number(row), QStringLiteral("x")});
        // Only the second cell changes, and one differing cell is enough to put the row into a
        // run.
        right.appendRow({QString::number(row), different.contains(row) ? QStringLiteral("y") : QStringLiteral("x")});
    }
    DatasetComparison result = DatasetComparison::byRowNumbers(left, right);
    MarkedModels marked(result);
    QCOMPARE(DiffsOverview::runRects(marked.left, 30, height), rects);
}

// The moc include that follows is required because the Q_OBJECT class is defined in this source
// file rather than in a header.
MIROVANE_TEST_MAIN(TstCompareDialogs)
#include "tst_comparedialogs.moc"
