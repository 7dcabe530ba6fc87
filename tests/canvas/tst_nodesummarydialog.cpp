/*
 * Checks the dialog that lists the nodes of a scene in a table, one row per node, and the ways out
 * of it: CSV file, clipboard and selection in the scene. Tests build a scene with fixed ids, open
 * the dialog on it and read the table through small helpers that find columns by header and rows
 * by id. Column order, widths and sorting pass through the global Settings, which the dialog reads
 * when it opens and has written by the time it is gone, so init() resets them before each test.
 * File and message prompts are answered by a test prompter instead of a user.
 */
#include "canvas/GraphPane.h"
#include "canvas/NodeSummaryDialog.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"

#include "CanvasTestSupport.h"
#include "testmain.h"

#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Sets the id by hand, so that tests can find rows by it and write expected id lists as plain
// text.
FakeNode *addWithId(GraphScene &scene, const QString &name, int type, int id, QPointF center, int maxInputs = 0)
{
    FakeNode *node = addNodeOfType(scene, name, type, center, maxInputs);
    node->setId(id);
    return node;
}

// The column of a table by its header text.
int columnOf(const QTableWidget *table, const QString &header)
{
    // Counts logical columns, which keep their numbers when the user drags a header; the result
    // therefore holds in any layout.
    for (int column = 0; column < table->columnCount(); ++column) {
        if (table->horizontalHeaderItem(column)->text() == header)
            return column;
    }
    return -1;
}

// The texts of one column, top to bottom, "-" where the row has no cell.
QStringList columnTexts(const QTableWidget *table, const QString &header)
{
    // An unknown header gives -1, where the table has no items, so the whole column reads as "-".
    const int column = columnOf(table, header);
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, column);
        texts.append(item ? item->text() : QStringLiteral("-"));
    }
    return texts;
}

// The texts of a row, by header, for the row of the item with the id.
QMap<QString, QString> rowOf(const QTableWidget *table, int id)
{
    // Stays empty when no row has the id. For a row that exists, "-" means there is no cell and an
    // empty string means a cell without text; the tests rely on that difference.
    QMap<QString, QString> cells;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Logical column 0 is "Id", and a cell is taken for granted there in every row.
        if (table->item(row, 0)->text() != QString::number(id))
            continue;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            cells.insert(table->horizontalHeaderItem(column)->text(), item ? item->text() : QStringLiteral("-"));
        }
    }
    return cells;
}

// Empty lists stand for the standard order and widths; the sorting becomes column 1, "Type", with
// order 1, which is Qt::DescendingOrder.
void resetSummarySettings()
{
    Settings *settings = Settings::current();
    settings->setItemSummaryColOrder({});
    settings->setItemSummaryColWidths({});
    settings->setItemSummarySortCol(1);
    settings->setItemSummarySortOrder(1);
}

} // namespace

class TstNodeSummaryDialog : public QObject
{
    Q_OBJECT

    AnsweringPrompter m_prompter;
    // Shared by all tests of the class, so each test that writes a file uses a name of its own.
    QTemporaryDir m_dir;

private slots:
    void initTestCase();
    void init();
    void emptySceneGivesHeaderOnly();
    void cellsByKindAndStatus();
    void sorting_data();
    void sorting();
    void storedLayoutIsRestoredAndClamped_data();
    void storedLayoutIsRestoredAndClamped();
    void layoutIsSaved();
    void exportFollowsTheTableAsShown();
    void failedExportIsReported();
    void copyToClipboard();
    void hoverHighlightsAndDoubleClickSelects();
};

void TstNodeSummaryDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The prompter is registered by address, so the member has to stay in place for the whole run;
    // init() assigns a fresh value to it rather than replacing the object.
    Prompter::setCurrent(&m_prompter);
    // Keeps number texts such as "1.234" independent of the language settings of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstNodeSummaryDialog::init()
{
    m_prompter = AnsweringPrompter();
    resetSummarySettings();
}

void TstNodeSummaryDialog::emptySceneGivesHeaderOnly()
{
    GraphScene scene;
    NodeSummaryDialog dialog(nullptr, &scene);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Item Summary"));
    QCOMPARE(dialog.table()->columnCount(), 16);
    QCOMPARE(dialog.table()->rowCount(), 0);
    QCOMPARE(dialog.countsLabel()->text(), QString());
    // Column 6 is "Downstream Ids", counted from 0 in the header line below.
    QCOMPARE(dialog.table()->horizontalHeaderItem(6)->toolTip(),
             QStringLiteral("Ids of items downstream.\nClick header to sort by this column."));
    const QString path = m_dir.filePath(QStringLiteral("empty.csv"));
    QVERIFY(dialog.exportTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark. The hex escape ends at "I" because that is
    // no hex digit; a first header starting with A to F, such as "Comment", would be read as part
    // of the escape and needs a split literal.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBFId,Type,Name,Upstream,Upstream Ids,Downstream,Downstream Ids,"
                                        "Columns,Rows,Status,Processing,Result,Warnings,Info,Last Processed,Comment\r\n"));
}

void TstNodeSummaryDialog::cellsByKindAndStatus()
{
    GraphScene scene;
    FakeNode *input = addWithId(scene, QStringLiteral("in.csv"), Node::InputType, 1, QPointF(0, 0));
    FakeNode *orphan = addWithId(scene, QStringLiteral("Orphan"), Node::TransformType, 2, QPointF(0, 300), 1);
    FakeNode *output = addWithId(scene, QStringLiteral("out.csv"), Node::OutputType, 3, QPointF(300, 0), 1);
    FakeNode *chart = addWithId(scene, QStringLiteral("Chart"), Node::ChartType, 4, QPointF(300, 300), 1);
    NoteNode *note = addNote(scene, QStringLiteral("a note whose comment is long"), QPointF(0, 600));
    note->setId(5);
    scene.addConnection(input, output);
    scene.addConnection(input, chart);
    // Zero rows must show as "0", which is not the same as having no cell.
    input->rowsToMake = 0;
    input->warningToAdd = QStringLiteral("careful");
    scene.run(RunEverything, true);
    // Set after the run, so that the table shows these fixed values: 1234 milliseconds become
    // "1.234" seconds, and the 10 milliseconds of the time become ".010".
    input->setProcessingTime(1234, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));
    orphan->fail = true;
    // The statuses are forced after the run as well, which gives one scene with an item up to
    // date, one in error and one that needs updating.
    orphan->setStatus(NodeStatus::Error, false);
    output->setStatus(NodeStatus::NeedsUpdating, false);
    chart->setProcessingTime(0, QDateTime());

    NodeSummaryDialog dialog(nullptr, &scene);
    const QTableWidget *table = dialog.table();
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(dialog.countsLabel()->text(), QStringLiteral("Inputs: 1, Transforms: 1, Outputs: 1, Charts: 1, Notes: 1"));

    const QMap<QString, QString> in = rowOf(table, 1);
    QCOMPARE(in.value("Type"), QStringLiteral("Input"));
    QCOMPARE(in.value("Name"), QStringLiteral("in.csv"));
    // An input can have nothing upstream, so it gets no cell at all; the unconnected transform
    // below shows "0" instead.
    QCOMPARE(in.value("Upstream"), QStringLiteral("-"));
    QCOMPARE(in.value("Upstream Ids"), QStringLiteral("-"));
    QCOMPARE(in.value("Downstream"), QStringLiteral("2"));
    // Ids are joined by a comma without a space, here for the output and the chart.
    QCOMPARE(in.value("Downstream Ids"), QStringLiteral("3,4"));
    QCOMPARE(in.value("Columns"), QStringLiteral("2"));
    QCOMPARE(in.value("Rows"), QStringLiteral("0"));
    QCOMPARE(in.value("Status"), QStringLiteral("Up to date"));
    QCOMPARE(in.value("Processing"), QStringLiteral("1.234"));
    QCOMPARE(in.value("Warnings"), QStringLiteral("careful"));
    QCOMPARE(in.value("Last Processed"), QStringLiteral("2024-05-06T07:08:09.010"));

    const QMap<QString, QString> transform = rowOf(table, 2);
    QCOMPARE(transform.value("Upstream"), QStringLiteral("0"));
    // The count is "0", but the list of ids gets no cell when there is nothing to list.
    QCOMPARE(transform.value("Upstream Ids"), QStringLiteral("-"));
    QCOMPARE(transform.value("Downstream"), QStringLiteral("0"));
    QCOMPARE(transform.value("Status"), QStringLiteral("Error"));
    // An item in error has no data to measure, so both sizes are left without a cell.
    QCOMPARE(transform.value("Columns"), QStringLiteral("-"));
    QCOMPARE(transform.value("Rows"), QStringLiteral("-"));

    const QMap<QString, QString> out = rowOf(table, 3);
    QCOMPARE(out.value("Upstream"), QStringLiteral("1"));
    QCOMPARE(out.value("Upstream Ids"), QStringLiteral("1"));
    // Outputs mirror inputs: nothing can be downstream of them, so both downstream cells are
    // absent.
    QCOMPARE(out.value("Downstream"), QStringLiteral("-"));
    QCOMPARE(out.value("Downstream Ids"), QStringLiteral("-"));
    QCOMPARE(out.value("Columns"), QStringLiteral("-"));

    QCOMPARE(rowOf(table, 4).value("Processing"), QStringLiteral("0.000"));
    // An invalid QDateTime gives a cell with empty text, not a missing one.
    QCOMPARE(rowOf(table, 4).value("Last Processed"), QString());

    const QMap<QString, QString> noteRow = rowOf(table, 5);
    QCOMPARE(noteRow.value("Type"), QStringLiteral("Note"));
    for (const char *absent : {"Name", "Status", "Processing", "Warnings", "Info", "Upstream", "Downstream"})
        QCOMPARE(noteRow.value(QLatin1String(absent)), QStringLiteral("-"));
    // Unlike the columns above, "Result" has a cell for a note, only without text.
    QCOMPARE(noteRow.value("Result"), QString());
    QCOMPARE(noteRow.value("Comment"), QStringLiteral("a note whose comment is long"));

    // Alignment by kind; long texts carry a tooltip; the status cell its icon.
    const int idColumn = columnOf(table, QStringLiteral("Id"));
    const int commentColumn = columnOf(table, QStringLiteral("Comment"));
    const int statusColumn = columnOf(table, QStringLiteral("Status"));
    for (int row = 0; row < table->rowCount(); ++row) {
        QCOMPARE(table->item(row, idColumn)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(table->item(row, commentColumn)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
        // The note's row has no status cell, so it is passed over here.
        if (QTableWidgetItem *status = table->item(row, statusColumn))
            QVERIFY(!status->icon().isNull());
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        // The note is the one item with a comment; the comment cells of the others are there but
        // carry no tooltip.
        if (table->item(row, idColumn)->text() == QLatin1String("5"))
            QCOMPARE(table->item(row, commentColumn)->toolTip(), QStringLiteral("a note whose comment is long"));
        else
            QCOMPARE(table->item(row, commentColumn)->toolTip(), QString());
    }
}

void TstNodeSummaryDialog::sorting_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("ids");
    // As text the order would be 10, 11, 2, 3, 5.
    QTest::newRow("Id ascending is numeric") << "Id" << int(Qt::AscendingOrder) << QStringList{"2", "3", "5", "10", "11"};
    // Upper case comes before lower case: Both, Lone, One, Zeta, alpha.
    QTest::newRow("Name in code-unit order") << "Name" << int(Qt::AscendingOrder)
                                             << QStringList{"10", "2", "11", "3", "5"};
    // [3, 5] sorts before [3]; rows without a cell stay below in either order.
    QTest::newRow("Upstream Ids ascending") << "Upstream Ids" << int(Qt::AscendingOrder)
                                            << QStringList{"10", "11", "2", "3", "5"};
    QTest::newRow("Upstream Ids descending") << "Upstream Ids" << int(Qt::DescendingOrder)
                                             << QStringList{"11", "10", "2", "3", "5"};
}

void TstNodeSummaryDialog::sorting()
{
    QFETCH(QString, header);
    QFETCH(int, order);
    QFETCH(QStringList, ids);
    GraphScene scene;
    FakeNode *three = addWithId(scene, QStringLiteral("Zeta"), Node::InputType, 3, QPointF(0, 0));
    FakeNode *five = addWithId(scene, QStringLiteral("alpha"), Node::InputType, 5, QPointF(0, 300));
    FakeNode *both = addWithId(scene, QStringLiteral("Both"), Node::TransformType, 10, QPointF(300, 0), 2);
    FakeNode *one = addWithId(scene, QStringLiteral("One"), Node::TransformType, 11, QPointF(300, 300), 2);
    addWithId(scene, QStringLiteral("Lone"), Node::InputType, 2, QPointF(0, 600));
    // Item 10 gets the upstream ids 3 and 5, item 11 just 3, and the three inputs get no cell in
    // that column.
    scene.addConnection(three, both);
    scene.addConnection(five, both);
    scene.addConnection(three, one);

    NodeSummaryDialog dialog(nullptr, &scene);
    QTableWidget *table = dialog.table();
    table->sortByColumn(columnOf(table, header), Qt::SortOrder(order));
    if (header == QLatin1String("Upstream Ids"))
        QCOMPARE(columnTexts(table, header).mid(0, 2), order == Qt::AscendingOrder ? (QStringList{"3,5", "3"})
                                                                                   : (QStringList{"3", "3,5"}));
    // For "Upstream Ids" just the first two rows are compared: the other three have no cell to
    // sort by, so their order among themselves is not fixed here.
    QCOMPARE(columnTexts(table, QStringLiteral("Id")).mid(0, header == QLatin1String("Upstream Ids") ? 2 : 5),
             ids.mid(0, header == QLatin1String("Upstream Ids") ? 2 : 5));
}

void TstNodeSummaryDialog::storedLayoutIsRestoredAndClamped_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<QStringList>("firstHeaders");
    QTest::addColumn<int>("expectedSort");
    // The two stored columns come first and the rest follow in their usual order. The single width
    // applies to column 0, and sort column 0 is in range, so it is kept.
    QTest::newRow("a short order") << QList<int>{15, 0} << QList<int>{77} << 0
                                   << QStringList{"Comment", "Id", "Type", "Name"} << 0;
    // The table has columns 0 to 15, so 99 and -3 are ignored. Column 2 is third in the list and
    // "Name" is still shown third. Sort column 40 falls back to 1.
    QTest::newRow("columns outside the table") << QList<int>{99, -3, 2} << QList<int>() << 40
                                               << QStringList{"Id", "Type", "Name", "Upstream"} << 1;
    QTest::newRow("negative sort column") << QList<int>() << QList<int>() << -1
                                          << QStringList{"Id", "Type", "Name", "Upstream"} << 1;
}

void TstNodeSummaryDialog::storedLayoutIsRestoredAndClamped()
{
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, widths);
    QFETCH(int, sortColumn);
    QFETCH(QStringList, firstHeaders);
    QFETCH(int, expectedSort);
    Settings *settings = Settings::current();
    // Has to be stored before the dialog is built. The init() call before each data row clears
    // what the previous row left.
    settings->setItemSummaryColOrder(order);
    settings->setItemSummaryColWidths(widths);
    settings->setItemSummarySortCol(sortColumn);
    GraphScene scene;
    addWithId(scene, QStringLiteral("a"), Node::InputType, 1, QPointF(0, 0));
    NodeSummaryDialog dialog(nullptr, &scene);
    const QHeaderView *header = dialog.table()->horizontalHeader();
    QStringList shown;
    // Goes through the positions on screen and maps each back to its logical column, since header
    // items are stored by logical column.
    for (int visual = 0; visual < firstHeaders.size(); ++visual)
        shown.append(dialog.table()->horizontalHeaderItem(header->logicalIndex(visual))->text());
    QCOMPARE(shown, firstHeaders);
    QCOMPARE(header->sortIndicatorSection(), expectedSort);
    // The default width is that of the text "Downstream Ids" plus a tenth: 100 pixels of text give
    // a column of 110.
    const int defaultWidth = int(dialog.table()->fontMetrics().horizontalAdvance(QStringLiteral("Downstream Ids")) * 1.1);
    if (!widths.isEmpty())
        QCOMPARE(header->sectionSize(0), widths.first());
    // No data row stores a width for column 1, so it must have the default even when column 0 has
    // a stored one.
    QCOMPARE(header->sectionSize(1), defaultWidth);
}

void TstNodeSummaryDialog::layoutIsSaved()
{
    GraphScene scene;
    addWithId(scene, QStringLiteral("a"), Node::InputType, 1, QPointF(0, 0));
    {
        // The scope ends the dialog before the settings are read, so the layout has to be saved by
        // then.
        NodeSummaryDialog dialog(nullptr, &scene);
        QHeaderView *header = dialog.table()->horizontalHeader();
        // moveSection takes positions on screen while resizeSection takes a logical column, so the
        // 123 goes to "Name" although that column has moved one place to the right.
        header->moveSection(header->visualIndex(15), 0);
        header->resizeSection(2, 123);
        dialog.table()->sortByColumn(0, Qt::AscendingOrder);
    }
    const Settings *settings = Settings::current();
    QCOMPARE(settings->itemSummaryColOrder().mid(0, 3), (QList<int>{15, 0, 1}));
    QCOMPARE(settings->itemSummaryColOrder().size(), 16);
    QCOMPARE(settings->itemSummaryColWidths().value(2), 123);
    // init() stored 1 for both the column and the order, so the zeros can only come from this
    // dialog.
    QCOMPARE(settings->itemSummarySortCol(1), 0);
    QCOMPARE(settings->itemSummarySortOrder(), 0);
}

void TstNodeSummaryDialog::exportFollowsTheTableAsShown()
{
    GraphScene scene;
    // The comma in the name and the line break in the comment each force quotes around the cell.
    FakeNode *b = addWithId(scene, QStringLiteral("b,with comma"), Node::InputType, 2, QPointF(0, 0));
    addWithId(scene, QStringLiteral("a"), Node::InputType, 1, QPointF(0, 300));
    b->setComment(QStringLiteral("line one\nline two"));
    NodeSummaryDialog dialog(nullptr, &scene);
    QHeaderView *header = dialog.table()->horizontalHeader();
    header->moveSection(header->visualIndex(2), 0); // Name first
    // Sorts by logical column 0, the id, though "Name" is now shown first; descending puts item 2
    // above item 1.
    dialog.table()->sortByColumn(0, Qt::DescendingOrder);
    // The path with which the prompter answers the question for a file name.
    m_prompter.savePath = m_dir.filePath(QStringLiteral("summary.csv"));
    dialog.onClickedExport();
    QCOMPARE(m_prompter.asked, QStringList{"Save"});
    QVERIFY(m_prompter.proposed.endsWith(QStringLiteral("summary.csv")));
    QCOMPARE(m_prompter.filters, QStringLiteral("Summary data (*.csv)"));
    QFile file(m_prompter.savePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBFName,Id,Type,Upstream,"));
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    QVERIFY(lines.at(0).endsWith('\r'));
    QVERIFY(lines.at(1).startsWith("\"b,with comma\",2,Input,"));
    // The break inside a cell stays a bare line feed, while a record ends with carriage return and
    // line feed.
    QVERIFY(bytes.contains("\"line one\nline two\"\r\n"));
    QVERIFY(bytes.contains("\r\na,1,Input,"));
    QVERIFY(bytes.endsWith("\r\n"));
}

void TstNodeSummaryDialog::failedExportIsReported()
{
    GraphScene scene;
    addWithId(scene, QStringLiteral("a"), Node::InputType, 1, QPointF(0, 0));
    NodeSummaryDialog dialog(nullptr, &scene);
    // The folder does not exist, so the file cannot be opened for writing.
    m_prompter.savePath = m_dir.filePath(QStringLiteral("no/such/folder/summary.csv"));
    BoxCatcher boxes;
    dialog.onClickedExport();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Unable to write to '%1'.").arg(m_prompter.savePath)});
    QVERIFY(!QFile::exists(m_prompter.savePath));

    // Cancelled: nothing written, nothing said.
    m_prompter.savePath.clear();
    dialog.onClickedExport();
    // Still the one message from the failed export above.
    QCOMPARE(boxes.texts.size(), 1);
}

void TstNodeSummaryDialog::copyToClipboard()
{
    GraphScene scene;
    // Markup in a name must arrive in the plain text as typed, neither escaped nor stripped.
    addWithId(scene, QStringLiteral("<b>a</b>"), Node::InputType, 1, QPointF(0, 0));
    NodeSummaryDialog dialog(nullptr, &scene);
    dialog.onClickedClipboard();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // The text starts directly with the header, without the byte order mark that the exported file
    // has.
    QVERIFY(data->text().startsWith(QStringLiteral("Id,Type,Name,")));
    QVERIFY(data->text().contains(QStringLiteral("1,Input,<b>a</b>,")));
    QVERIFY(data->hasFormat(QStringLiteral("text/csv")));
}

void TstNodeSummaryDialog::hoverHighlightsAndDoubleClickSelects()
{
    GraphScene scene;
    GraphPane pane;
    pane.setScene(&scene);
    pane.resize(400, 300);
    pane.show();
    FakeNode *a = addWithId(scene, QStringLiteral("a"), Node::InputType, 1, QPointF(0, 0));
    // Placed 3000 units below the first node, far outside a view 300 pixels high, so it becomes
    // visible only if the pane moves to it.
    FakeNode *b = addWithId(scene, QStringLiteral("b"), Node::InputType, 2, QPointF(0, 3000));
    scene.setSceneRect(-200, -200, 600, 3500);
    // At a scale of one to one and centred on the first node, the pane starts without the second
    // in sight.
    pane.setTransform(QTransform());
    pane.centerOn(a);
    NodeSummaryDialog dialog(nullptr, &scene);
    dialog.show();
    QTableWidget *table = dialog.table();
    const int nameColumn = columnOf(table, QStringLiteral("Name"));
    QTableWidgetItem *rowA = nullptr;
    QTableWidgetItem *rowB = nullptr;
    // The row order depends on the sorting, so the cells are found by name; with two nodes,
    // whatever is not "a" must be "b".
    for (int row = 0; row < table->rowCount(); ++row)
        (table->item(row, nameColumn)->text() == QLatin1String("a") ? rowA : rowB) = table->item(row, nameColumn);

    // The handlers are called directly, so the test does not depend on mouse positions. Entering
    // the second row must also take the highlight off the first node.
    dialog.onItemEntered(rowA);
    QVERIFY(a->isHighlighted());
    dialog.onItemEntered(rowB);
    QVERIFY(!a->isHighlighted());
    QVERIFY(b->isHighlighted());

    dialog.onItemDoubleClicked(rowB);
    // The double click selects this node alone, brings it into view and closes the dialog.
    QCOMPARE(scene.nodes(true), QList<Node *>{b});
    QVERIFY(pane.visibleSceneRect().contains(b->sceneBoundingRect()));
    QVERIFY(!dialog.isVisible());
}

MIROVANE_TEST_MAIN(TstNodeSummaryDialog)
#include "tst_nodesummarydialog.moc"
