/*
 * Checks DataTableModel without any view, by asking it for counts, cell and header roles, filter
 * results and navigation targets. The tests build a Dataset, sometimes with an input Dataset or a
 * FakeNode, hand pointers to the model and compare what it answers. The dataset must stay alive
 * and in place while the model reads it; two tests change the table or delete its node on purpose.
 * Colours come from the shared Settings, set once before the first test, so a test that changes
 * one must put it back. Indexes count shown rows and columns, while plain integers address the
 * dataset, and the filter tests depend on that difference.
 */
#include "testmain.h"

#include <QBrush>

#include "TableTestSupport.h"
#include "graph/FakeNode.h"
#include "panels/DataTableModel.h"
#include "panels/TableWindows.h"
#include "settings/Settings.h"
#include "widgets/PlainToolTip.h"

namespace {

// Kept as int because the alignment role is compared through toInt().
constexpr int alignedLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int alignedRight = Qt::AlignRight | Qt::AlignVCenter;

// An invalid variant becomes a default brush here, with no pattern and a black colour, so tests
// for a missing background ask the variant's isValid() instead.
QBrush brushOf(const QVariant &value)
{
    return value.value<QBrush>();
}

} // namespace

class TstDataTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeLimits_data();
    void sizeLimits();
    void wideTableShowsNothing();
    void tooBigText_data();
    void tooBigText();
    void unprocessedNodeShowsNothing_data();
    void unprocessedNodeShowsNothing();
    void cellToolTips_data();
    void cellToolTips();
    void markupInDataStaysText();
    void alignment_data();
    void alignment();
    void verificationWinsOverDifferences();
    void fillerRowsAreHatched();
    void highlightedRows();
    void wholeRowDifference();
    void differenceNavigation();
    void changeNavigationPastTheInput();
    void headers();
    void columnHeaderMarksChangedColumns();
    void storedTextAndWhitespace();
    void filterMapsRowsAndColumns();
    void filterSurvivesResetOfTheSameSize();
    void highlightNavigationSkipsFilteredRows();
    void nodeGoneShowsNothing();
    void longTableFilterFindsEveryRow();
};

void TstDataTableModel::initTestCase()
{
    useEnglishNumbers();
    // Four distinct colours, so that a background tells which rule painted the cell: a difference
    // or one of the verification severities.
    Settings::current()->setChangedDataColor(QColor(255, 255, 0));
    Settings::current()->setVerifyFailErrorColor(QColor(255, 0, 0));
    Settings::current()->setVerifyFailWarningColor(QColor(255, 128, 0));
    Settings::current()->setVerifyFailInfoColor(QColor(0, 0, 255));
}

void TstDataTableModel::sizeLimits_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("columns");
    QTest::addColumn<bool>("tooBig");
    // Each limit is inclusive, so the cases come in pairs: the limit itself still passes and one
    // more does not. The last case exceeds both at once.
    QTest::newRow("10,000,000 rows") << qint64(10000000) << qint64(5) << false;
    QTest::newRow("10,000,001 rows") << qint64(10000001) << qint64(5) << true;
    QTest::newRow("100,000 columns") << qint64(3) << qint64(100000) << false;
    QTest::newRow("100,001 columns") << qint64(3) << qint64(100001) << true;
    QTest::newRow("both") << qint64(10000001) << qint64(100001) << true;
}

void TstDataTableModel::sizeLimits()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, columns);
    QFETCH(bool, tooBig);
    QCOMPARE(DataTableModel::exceedsLimits(rows, columns), tooBig);
}

void TstDataTableModel::wideTableShowsNothing()
{
    Dataset wide;
    // Too many columns hide the rows as well: both counts drop to 0 although the dataset has 2
    // rows. The second dataset sits exactly on the limit and is shown whole.
    wide.setColumnCount(100001);
    wide.setRowCount(2);
    DataTableModel model(nullptr, &wide, nullptr, nullptr);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(model.isTooBig());

    Dataset widest;
    widest.setColumnCount(100000);
    widest.setRowCount(2);
    DataTableModel shown(nullptr, &widest, nullptr, nullptr);
    QCOMPARE(shown.rowCount(), 2);
    QCOMPARE(shown.columnCount(), 100000);
    QVERIFY(!shown.isTooBig());
}

void TstDataTableModel::tooBigText_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("columns");
    QTest::addColumn<QString>("text");
    // The text names columns before rows, the reverse of the argument order, and groups digits,
    // which needs the English number format chosen in initTestCase.
    QTest::newRow("columns") << qint64(20) << qint64(200000)
                             << "200,000 cols x 20 rows is too big to display\n\nUse a 'Remove Cols' transform to "
                                "reduce to <=100,000 columns";
    QTest::newRow("rows") << qint64(12000000) << qint64(3)
                          << "3 cols x 12,000,000 rows is too big to display\n\nUse a 'Sample' transform to reduce "
                             "to <=10,000,000 rows";
    // When both limits are exceeded only the column advice appears, so the column check comes
    // before the row check.
    QTest::newRow("both: the column hint") << qint64(12000000) << qint64(100001)
                                           << "100,001 cols x 12,000,000 rows is too big to display\n\nUse a "
                                              "'Remove Cols' transform to reduce to <=100,000 columns";
}

void TstDataTableModel::tooBigText()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, columns);
    QFETCH(QString, text);
    QCOMPARE(DataTableModel::tooBigText(rows, columns), text);
}

void TstDataTableModel::unprocessedNodeShowsNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rows");
    // A node that waits or runs hides its old table. One that ended in error still shows what its
    // dataset holds.
    QTest::newRow("needs updating") << int(NodeStatus::NeedsUpdating) << 0;
    QTest::newRow("updating") << int(NodeStatus::Updating) << 0;
    QTest::newRow("up to date") << int(NodeStatus::UpToDate) << 2;
    QTest::newRow("error") << int(NodeStatus::Error) << 2;
}

void TstDataTableModel::unprocessedNodeShowsNothing()
{
    QFETCH(int, status);
    QFETCH(int, rows);
    FakeNode node(QStringLiteral("Input"));
    node.dataset() = makeTable({"a", "b"}, {{"1", "2"}, {"3", "4"}});
    node.setStatus(NodeStatus(status), false);
    DataTableModel model(nullptr, &node.dataset(), &node, nullptr);
    QCOMPARE(model.rowCount(), rows);
    // A hidden table gives up its columns too, so the expected column count follows from the row
    // count.
    QCOMPARE(model.columnCount(), rows == 0 ? 0 : 2);
    QCOMPARE(int(model.nodeStatus()), status);
}

void TstDataTableModel::cellToolTips_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("showChanges");
    QTest::addColumn<QVariant>("toolTip");
    // Both lengths exceed the limit of 50 for each side of a change. The ellipsis counts towards
    // the limit, so 49 letters of each text remain: 49 + 1 = 50.
    const QString sixty = QString(60, QLatin1Char('o'));
    const QString seventy = QString(70, QLatin1Char('n'));
    QTest::newRow("changed") << "old" << "new" << true << QVariant(QStringLiteral("'old' -> 'new'"));
    QTest::newRow("changed, long texts cut to 50")
        << sixty << seventy << true
        << QVariant(QStringLiteral("'%1\u2026' -> '%2\u2026'").arg(QString(49, 'o'), QString(49, 'n')));
    // An unchanged cell gives an invalid variant while marking is on, and not its own text.
    QTest::newRow("unchanged: no tooltip at all") << "same" << "same" << true << QVariant();
    QTest::newRow("marking off: the value") << "x" << "value" << false << QVariant(QStringLiteral("value"));
    // With marking off the limit is 100 and applies to the value alone: 99 letters and the
    // ellipsis.
    QTest::newRow("marking off: 150 characters cut to 100")
        << "x" << QString(150, QLatin1Char('v')) << false << QVariant(QString(99, QLatin1Char('v')) + QChar(0x2026));
}

void TstDataTableModel::cellToolTips()
{
    QFETCH(QString, before);
    QFETCH(QString, now);
    QFETCH(bool, showChanges);
    QFETCH(QVariant, toolTip);
    // One cell on each side, so that the cell at 0, 0 is compared with its counterpart in the
    // input.
    const Dataset input = makeTable({"a"}, {{before}});
    const Dataset result = makeTable({"a"}, {{now}});
    DataTableModel model(nullptr, &result, nullptr, &input);
    model.setShowChanges(showChanges);
    QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole), toolTip);
}

void TstDataTableModel::markupInDataStaysText()
{
    const Dataset input = makeTable({"a"}, {{"<i>old</i>"}});
    const Dataset result = makeTable({"a"}, {{"<b>x</b>"}});
    DataTableModel model(nullptr, &result, nullptr, &input);
    const QString plain = model.data(model.index(0, 0), Qt::ToolTipRole).toString();
    // Marking is still off, so the tooltip is the value alone. It must be escaped, because Qt
    // tooltips render text that looks like markup as rich text.
    QCOMPARE(plain, plainToolTip(QStringLiteral("<b>x</b>")));
    QVERIFY(plain.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    // With marking on, the tooltip joins the old and the new value, and both need escaping: the
    // old one is checked by its entities, the new one by the absence of a raw tag.
    model.setShowChanges(true);
    const QString change = model.data(model.index(0, 0), Qt::ToolTipRole).toString();
    QVERIFY(change.contains(QStringLiteral("&lt;i&gt;old&lt;/i&gt;")));
    QVERIFY(!change.contains(QStringLiteral("<b>")));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("a"));
}

void TstDataTableModel::alignment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    // Blanks around a number do not stop it from counting as one.
    QTest::newRow("12 between blanks") << " 12 " << alignedRight;
    QTest::newRow("decimal") << "-3.5" << alignedRight;
    QTest::newRow("currency") << "$4" << alignedRight;
    // Many number parsers accept this word as a floating-point value, yet it must be aligned as
    // text.
    QTest::newRow("nan") << "nan" << alignedLeft;
    QTest::newRow("empty") << "" << alignedLeft;
    QTest::newRow("text") << "12a" << alignedLeft;
}

void TstDataTableModel::alignment()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    const Dataset table = makeTable({"a"}, {{text}});
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), alignment);
}

void TstDataTableModel::verificationWinsOverDifferences()
{
    Dataset table = makeTable({"a", "b"}, {{"1", "2"}, {"3", "4"}});
    // Marks row 0, column 1 with severity 2, which is painted in the error colour below.
    table.raiseSeverity(0, 1, 2);
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    // Both marks are set while verification is off. Row 1 differs in column 0 and row 0 in column
    // 1, so the cell at 0, 1 carries a difference and a severity together.
    model.addDifferences(1, {0});
    model.addDifferences(0, {1});
    model.setShowVerification(true);
    // Row 1 has no verification result (severity 3): no background, although it differs.
    QVERIFY(!model.data(model.index(1, 0), Qt::BackgroundRole).isValid());
    QCOMPARE(brushOf(model.data(model.index(0, 1), Qt::BackgroundRole)).color(), QColor(255, 0, 0));
    // Turning verification off brings the difference colour back, so the differences were kept and
    // merely not painted.
    model.setShowVerification(false);
    QCOMPARE(brushOf(model.data(model.index(1, 0), Qt::BackgroundRole)).color(), QColor(255, 255, 0));
}

void TstDataTableModel::fillerRowsAreHatched()
{
    const Dataset table = makeTable({"a", "b"}, {{"1", "2"}, {"3", "4"}});
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    // The column -1 marks the whole row as different. The filler setting then changes the pattern
    // of its cells, not the colour, and the row header stays solid.
    model.addDifferences(1, {-1});
    model.setFillerRows({1});
    const QBrush brush = brushOf(model.data(model.index(1, 0), Qt::BackgroundRole));
    QCOMPARE(brush.style(), Qt::BDiagPattern);
    QCOMPARE(brush.color(), QColor(255, 255, 0));
    QCOMPARE(brushOf(model.headerData(1, Qt::Vertical, Qt::BackgroundRole)).style(), Qt::SolidPattern);
    // Removing the filler mark leaves the difference in place, so the cell turns from hatched to
    // solid and does not lose its background.
    model.setFillerRows({});
    QCOMPARE(brushOf(model.data(model.index(1, 0), Qt::BackgroundRole)).style(), Qt::SolidPattern);
    // Setting the colour on the model also changes the shared Settings, as the comparison further
    // down shows. The hatching must pick up the new colour as well.
    model.setChangedDataColor(QColor(0, 200, 0));
    model.setFillerRows({1});
    QCOMPARE(brushOf(model.data(model.index(1, 0), Qt::BackgroundRole)).color(), QColor(0, 200, 0));
    QCOMPARE(brushOf(model.data(model.index(1, 0), Qt::BackgroundRole)).style(), Qt::BDiagPattern);
    QCOMPARE(Settings::current()->changedDataColor(), QColor(0, 200, 0));
    // Puts back the yellow that later tests expect, since the colour was stored in Settings.
    model.setChangedDataColor(QColor(255, 255, 0));
}

void TstDataTableModel::highlightedRows()
{
    const Dataset input = makeTable({"a"}, {{"1"}, {"2"}});
    const Dataset table = makeTable({"a"}, {{"1"}, {"9"}});
    DataTableModel model(nullptr, &table, nullptr, &input);
    // The text colour comes before the background colour. Row 0 equals the input and row 1 does
    // not, which separates the two rules once change marking is on.
    model.setHighlightRows({0, 1}, Qt::darkRed, Qt::cyan);
    QVERIFY(model.hasHighlightRows());
    QCOMPARE(brushOf(model.data(model.index(0, 0), Qt::BackgroundRole)).color(), QColor(Qt::cyan));
    QCOMPARE(brushOf(model.data(model.index(0, 0), Qt::ForegroundRole)).color(), QColor(Qt::darkRed));
    // With change marking on the background follows the comparison; the text keeps its colour.
    model.setShowChanges(true);
    // Row 0 is highlighted but unchanged, so it has no background now, while row 1, changed from 2
    // to 9, gets the difference colour.
    QVERIFY(!model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    QCOMPARE(brushOf(model.data(model.index(1, 0), Qt::BackgroundRole)).color(), QColor(255, 255, 0));
    QCOMPARE(brushOf(model.data(model.index(0, 0), Qt::ForegroundRole)).color(), QColor(Qt::darkRed));
}

void TstDataTableModel::wholeRowDifference()
{
    const Dataset table = makeGrid(8, 4);
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    model.addDifferences(5, {-1});
    // A difference over the whole row touches each of the 4 columns, so all their headers are
    // marked, but among the row headers only that of row 5.
    for (int column = 0; column < 4; ++column)
        QVERIFY(model.headerData(column, Qt::Horizontal, Qt::BackgroundRole).isValid());
    QVERIFY(model.headerData(5, Qt::Vertical, Qt::BackgroundRole).isValid());
    QVERIFY(!model.headerData(4, Qt::Vertical, Qt::BackgroundRole).isValid());
    QVERIFY(model.data(model.index(5, 3), Qt::BackgroundRole).isValid());
    QVERIFY(model.rowHasDiff(5));
    QVERIFY(!model.rowHasDiff(4));
    model.clearDifferences();
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
}

void TstDataTableModel::differenceNavigation()
{
    const Dataset table = makeGrid(10, 5);
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    // The columns are given out of order on purpose: navigation must go from left to right, first
    // 1 and then 3.
    model.addDifferences(2, {3, 1});
    model.addDifferences(5, {-1});
    // Row 7 has a column of its own and the whole-row mark. Going forward the whole row wins and
    // lands on column 0; going back it lands on the last column, 4.
    model.addDifferences(7, {4, -1});
    const auto at = [&model](int row, int column) { return model.index(row, column); };

    // An invalid index means no current cell: forward navigation then starts before the first
    // cell, and backward navigation after the last.
    QCOMPARE(model.nextDiff(QModelIndex()), at(2, 1));
    QCOMPARE(model.nextDiff(at(2, 1)), at(2, 3));
    QCOMPARE(model.nextDiff(at(2, 3)), at(5, 0));
    // The whole row differs: on to the next row.
    QCOMPARE(model.nextDiff(at(5, 2)), at(7, 0));
    // There is no wrapping: past the last differing row the answer is an invalid index, and the
    // same holds before the first one.
    QCOMPARE(model.nextRowDiff(at(7, 0)), QModelIndex());
    QCOMPARE(model.nextDiff(at(9, 4)), QModelIndex());

    QCOMPARE(model.prevDiff(at(2, 3)), at(2, 1));
    QCOMPARE(model.prevDiff(at(2, 1)), QModelIndex());
    // Only the whole row: its last column.
    QCOMPARE(model.prevRowDiff(at(6, 0)), at(5, 4));
    // Row 9 has no difference, so the search goes up to row 7 and takes its last column; from
    // there it goes on to row 5, whose last column is 4 too.
    QCOMPARE(model.prevDiff(at(9, 0)), at(7, 4));
    QCOMPARE(model.prevDiff(at(7, 4)), at(5, 4));
    QCOMPARE(model.prevRowDiff(QModelIndex()), at(7, 4));
}

void TstDataTableModel::changeNavigationPastTheInput()
{
    // The result is larger than its input both ways; cells outside the input count as unchanged.
    const Dataset input = makeTable({"a", "b"}, {{"1", "2"}, {"3", "4"}});
    // Only the 2 x 2 corner has counterparts in the input, and within it only the cell at 1, 1
    // changed, from 4 to x.
    const Dataset result = makeTable({"a", "b", "c"}, {{"1", "2", "new"}, {"3", "x", "new"}, {"5", "6", "7"}});
    DataTableModel model(nullptr, &result, nullptr, &input);
    QCOMPARE(model.nextChange(QModelIndex()), model.index(1, 1));
    QCOMPARE(model.nextChange(model.index(1, 1)), QModelIndex());
    QCOMPARE(model.previousChange(QModelIndex()), model.index(1, 1));
    QCOMPARE(model.previousChange(model.index(1, 1)), QModelIndex());
    // The start lies outside the input. The search must still walk back into the shared corner and
    // find the one change.
    QCOMPARE(model.previousChange(model.index(2, 2)), model.index(1, 1));
    model.setShowChanges(true);
    QVERIFY(!model.data(model.index(0, 2), Qt::BackgroundRole).isValid());
    QVERIFY(!model.data(model.index(0, 2), Qt::ToolTipRole).isValid());
    // The headers do mark what is missing on the other side: a column, a row, rows of another width
    // and columns of another length.
    QVERIFY(model.headerData(2, Qt::Horizontal, Qt::BackgroundRole).isValid());
    QVERIFY(model.headerData(2, Qt::Vertical, Qt::BackgroundRole).isValid());
    QVERIFY(model.headerData(0, Qt::Vertical, Qt::BackgroundRole).isValid());
    QVERIFY(model.headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());

    // Without an input there is nothing to compare with, so no cell counts as changed.
    DataTableModel noInput(nullptr, &result, nullptr, nullptr);
    QCOMPARE(noInput.nextChange(QModelIndex()), QModelIndex());
}

void TstDataTableModel::headers()
{
    const Dataset table = makeTable({"Id", "Name", "", "Town"}, {{"1", "a", "x", "y"}, {"2", "b", "z", "w"}});
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    // The tooltip counts columns from 1, so index 3 is column 4.
    QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Town (column 4)"));
    // An empty name shows the column's number.
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("3"));
    QCOMPARE(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("2"));
    QVERIFY(!model.headerData(1, Qt::Vertical, Qt::ToolTipRole).isValid());
    // One label for two rows: row 0 takes the label, row 1 falls back to its number.
    model.setRowLabels({"17"});
    QCOMPARE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("17"));
    // A label list shorter than the table: numbers for the rest.
    QCOMPARE(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("2"));

    // A dataset without header names still has two columns, and they are numbered from 1.
    const Dataset headerless = makeTable({}, {{"1", "2"}});
    DataTableModel numbered(nullptr, &headerless, nullptr, nullptr);
    QCOMPARE(numbered.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("2"));

    // A dataset without columns gives no header text, not even a number.
    const Dataset empty;
    DataTableModel none(nullptr, &empty, nullptr, nullptr);
    QVERIFY(!none.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    QVERIFY(none.hasNoColumns());
}

void TstDataTableModel::columnHeaderMarksChangedColumns()
{
    const Dataset input = makeTable({"a", "b"}, {{"1", "2"}, {"3", "4"}});
    // Only the last cell changed, from 4 to 5, so just column 1 and row 1 are marked in the
    // headers.
    const Dataset result = makeTable({"a", "b"}, {{"1", "2"}, {"3", "5"}});
    DataTableModel model(nullptr, &result, nullptr, &input);
    model.setShowChanges(true);
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
    QVERIFY(model.headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical, Qt::BackgroundRole).isValid());
    QVERIFY(model.headerData(1, Qt::Vertical, Qt::BackgroundRole).isValid());
    // Marks a column header whose cells are all equal, independently of the cell comparison.
    model.addChangedColumn(0);
    QVERIFY(model.headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
}

void TstDataTableModel::storedTextAndWhitespace()
{
    const Dataset table = makeTable({"a b"}, {{"x\ty"}});
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    // Showing whitespace changes the display text of cells and headers. The user role keeps the
    // stored text, for callers that need the real value.
    model.setShowWhitespace(true);
    QVERIFY(model.data(model.index(0, 0), Qt::DisplayRole).toString() != QStringLiteral("x\ty"));
    QCOMPARE(model.data(model.index(0, 0), Qt::UserRole).toString(), QStringLiteral("x\ty"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("a b"));
    QVERIFY(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString() != QStringLiteral("a b"));
}

void TstDataTableModel::filterMapsRowsAndColumns()
{
    const Dataset table = makeGrid(6, 4);
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    // From here model row 1 is dataset row 4 and model column 1 is dataset column 3, hence the
    // cell text r4c3. The grid numbers its cell texts from 0 but its column names from 1, so the
    // same column is headed c4.
    model.setShownRows({1, 4});
    model.setShownColumns({0, 3});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("r4c3"));
    // The headers give the dataset's numbers.
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("5"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("c4"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("c4 (column 4)"));
    // Translates from dataset numbers to a model index. A cell whose row or column is hidden has
    // no index, and shownRow() answers -1 for a hidden row.
    QCOMPARE(model.cellIndex(4, 3), model.index(1, 1));
    QVERIFY(!model.cellIndex(2, 3).isValid());
    QCOMPARE(model.shownRow(4), 1);
    QCOMPARE(model.shownRow(3), -1);
    // Plain numbers address the dataset.
    QCOMPARE(model.cell(2, 2), QStringLiteral("r2c2"));
    // The searches ignore case and cover the whole dataset, hidden parts included: row 3 is found
    // although the filter hides it.
    QCOMPARE(model.rowsContaining(QStringLiteral("R3C")), (QVector<int>{3}));
    QCOMPARE(model.columnsNamed(QStringLiteral("C")), (QVector<int>{0, 1, 2, 3}));
    // This one searches cells, not names: the text c2 stands in the cells of column 2, while the
    // column named c2 is column 1.
    QCOMPARE(model.columnsContaining(QStringLiteral("c2")), (QVector<int>{2}));
    model.showAllRows();
    model.showAllColumns();
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.columnCount(), 4);
    QVERIFY(!model.rowsFiltered());
    // Every row shown is no filter.
    model.setShownRows({0, 1, 2, 3, 4, 5});
    QVERIFY(!model.rowsFiltered());
}

void TstDataTableModel::filterSurvivesResetOfTheSameSize()
{
    Dataset table = makeGrid(6, 4);
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    model.setShownRows({2, 3});
    model.setShowChanges(true);
    QCOMPARE(model.rowCount(), 2);
    // The size is still 6 x 4, so the row filter stays valid and is kept.
    model.resetModel();
    QCOMPARE(model.rowCount(), 2);
    // A run that changed the size leaves no filter that could point past the table.
    table = makeGrid(3, 4);
    QCOMPARE(model.data(model.index(1, 0)).isValid(), false);
    model.resetModel();
    QVERIFY(!model.rowsFiltered());
    QCOMPARE(model.rowCount(), 3);
}

void TstDataTableModel::highlightNavigationSkipsFilteredRows()
{
    const Dataset table = makeGrid(10, 2);
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    model.setHighlightRows({1, 4, 8}, Qt::black, Qt::white);
    QCOMPARE(model.nextHighlightedRow(QModelIndex()), model.index(1, 0));
    // The search goes by rows: starting from column 1 of row 1 it moves on to row 4 and returns
    // column 0.
    QCOMPARE(model.nextHighlightedRow(model.index(1, 1)), model.index(4, 0));
    QCOMPARE(model.previousHighlightedRow(QModelIndex()), model.index(8, 0));
    QCOMPARE(model.previousHighlightedRow(model.index(1, 0)), QModelIndex());
    // Dataset row 8 is now model row 3 and row 4 is hidden, so the step from row 1 lands on model
    // row 3. The results are model indexes, not dataset numbers.
    model.setShownRows({0, 1, 2, 8, 9});
    QCOMPARE(model.nextHighlightedRow(model.index(1, 0)), model.index(3, 0));
    QCOMPARE(model.previousHighlightedRow(model.index(3, 0)), model.index(1, 0));
}

void TstDataTableModel::nodeGoneShowsNothing()
{
    // Allocated with new so that it can be deleted while the model still lives. The dataset is
    // part of the node, so after the delete the model's dataset pointer must not be followed; the
    // model has to notice that the node is gone.
    auto *node = new FakeNode(QStringLiteral("Input"));
    node->dataset() = makeGrid(3, 2);
    node->setStatus(NodeStatus::UpToDate, false);
    DataTableModel model(nullptr, &node->dataset(), node, nullptr);
    QCOMPARE(model.rowCount(), 3);
    delete node;
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.hasNoColumns());
    QVERIFY(!model.data(model.index(0, 0)).isValid());
}

void TstDataTableModel::longTableFilterFindsEveryRow()
{
    // Long enough to be read in stretches; matches at the ends of stretches and of the table.
    Dataset table;
    table.setColumnCount(3);
    table.setRowCount(250001);
    // The list is in ascending order because the result is compared as a whole: rows found in
    // separate stretches must come back in table order, without gaps or repeats. The pairs 31249,
    // 31250 and 124999, 125000 lie on both sides of multiples of 31,250.
    const QVector<int> marked{0, 1, 31249, 31250, 62500, 124999, 125000, 200000, 249999, 250000};
    for (int row : marked)
        table.setCell(row, row % 3, QStringLiteral("xÉy%1").arg(row));
    // A plain e, to show that case is ignored but accents are not: the search for the accented
    // letter must skip row 7, and the search for XE must find nothing else.
    table.setCell(7, 1, QStringLiteral("xey"));
    DataTableModel model(nullptr, &table, nullptr, nullptr);
    QCOMPARE(model.rowsContaining(QStringLiteral("é")), marked);
    QCOMPARE(model.rowsContaining(QStringLiteral("XE")), QVector<int>{7});
    // Three texts have a 2 after the y, one in each column: row 249999 in column 0, row 250000 in
    // column 1 and row 200000 in column 2. All lie far down, so each column must be searched well
    // past its start.
    QCOMPARE(model.columnsContaining(QStringLiteral("éY2")), (QVector<int>{0, 1, 2}));
}

MIROVANE_TEST_MAIN(TstDataTableModel)
#include "tst_datatablemodel.moc"
