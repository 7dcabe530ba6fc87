/*
 * Exercises DataTableView as a user would, with shown windows, mouse and key events, menus and the
 * clipboard. Most tests build a Dataset, put it in a ShownView and compare the view's state, its
 * signals or the clipboard. Menus and message boxes block the call that opens them, so the helpers
 * onNextModal() and readNextMenu() queue their work before that call. The clipboard, the copy
 * format in Settings, the current AppContext and the current TableWindows are shared by the whole
 * program, so tests clear or restore what they change. The dataset must outlive the view, which
 * reads it in place.
 */
#include "testmain.h"

#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>

#include "TableTestSupport.h"
#include "graph/FakeNode.h"
#include "graph/TransformNode.h"
#include "panels/DataTableModel.h"
#include "panels/DataTableView.h"
#include "panels/TableWindows.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "widgets/ValueDialog.h"

namespace {

// Answers the one question on which the text for a waiting node depends: whether a run will start
// by itself. Tests set the field directly.
class AutoRunContext : public AppContext
{
public:
    bool isAutoRunOn() const override { return autoRun; }
    bool autoRun = false;
};

// The windows a table opens, as the exploration tools would receive them.
class WindowLog : public TableWindows
{
public:
    // Becomes the program's receiver on construction and withdraws in the destructor, so a log
    // declared at the top of a test catches what the view opens during that test.
    WindowLog() { TableWindows::setCurrent(this); }
    ~WindowLog() override { TableWindows::setCurrent(nullptr); }
    void showRowValues(QWidget *, DataTableModel *, int row) override { calls << QStringLiteral("row %1").arg(row); }
    void showColumnValues(QWidget *, DataTableModel *, int column) override
    {
        calls << QStringLiteral("column %1").arg(column);
    }
    void showDrilldown(QWidget *, const Dataset &, const QList<RowIndex> &rows) override
    {
        QStringList numbers;
        // Keeps the rows in the order in which the view passed them, so a test can check that
        // order as well.
        for (RowIndex row : rows)
            numbers << QString::number(row.value());
        calls << QStringLiteral("drilldown %1").arg(numbers.join(QLatin1Char(',')));
    }
    QStringList calls;
};

// A transform kind whose results keep drill-down rows or verification results.
class MarkingKind : public Transform
{
public:
    // The flag picks which of the two results the kind keeps: drill-down rows when false,
    // verification results when true, never both.
    explicit MarkingKind(bool verify) : m_verify(verify) {}
    int typeId() const override { return 997; }
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return !m_verify; }
    bool keepsVerifyResults() const override { return m_verify; }
    // The copy must carry the flag, or it would report the other kind of result.
    std::unique_ptr<Transform> clone() const override { return std::make_unique<MarkingKind>(m_verify); }
    QString displayName() const override { return QStringLiteral("Marking Kind"); }
    QString typeName() const override { return QStringLiteral("Marking_Kind"); }
    QString description() const override { return QString(); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    // Produces nothing: the test fills the node's dataset by hand and sets its status itself.
    Dataset execute(const QList<DataNode *> &) override { return Dataset(); }

private:
    bool m_verify;
};

// A shown view of the table, 800 x 500, bound without a node.
struct ShownView {
    DataTableView view;
    // The view is sized before it is shown, and the final refresh() comes after the window is
    // exposed, when the viewport has its real width; column sizing depends on that width.
    explicit ShownView(const Dataset *table, bool offerFilters = true, const Dataset *input = nullptr,
                       Node *node = nullptr)
        : view(nullptr, offerFilters)
    {
        view.resize(800, 500);
        view.setDataset(table, node, input);
        view.show();
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.refresh();
    }
    DataTableModel *model() const { return view.dataModel(); }
    void select(int top, int left, int bottom, int right)
    {
        // The current cell is set first because that call changes the selection too. The select()
        // after it then replaces the selection with exactly the wanted block.
        view.setCurrentIndex(model()->index(top, left));
        view.selectionModel()->select(QItemSelection(model()->index(top, left), model()->index(bottom, right)),
                                      QItemSelectionModel::ClearAndSelect);
    }
};

// Runs action on the modal window that the next step opens.
void onNextModal(const std::function<void(QWidget *)> &action)
{
    // A zero timer fires once an event loop runs, here the one that the modal window starts. The
    // action is copied into the lambda because the reference may be gone by then.
    QTimer::singleShot(0, [action] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        action(QApplication::activeModalWidget());
    });
}

// The entries of the menu that the next step pops up, as "text|enabled|shortcut", then closes it or
// triggers the entry whose text is given.
void readNextMenu(QStringList *entries, const QString &trigger = QString())
{
    // The list is passed by pointer and filled later, inside the menu's event loop, so it must
    // live until the opening call returns. The trigger text is copied.
    QTimer::singleShot(0, [entries, trigger] {
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *chosen = nullptr;
        // Read while the menu is open, since texts, states and shortcuts are set up for this one
        // popup.
        for (QAction *action : menu->actions()) {
            entries->append(QStringLiteral("%1|%2|%3")
                                .arg(action->text())
                                .arg(action->isEnabled() ? 1 : 0)
                                .arg(action->shortcut().toString(QKeySequence::NativeText)));
            if (action->text() == trigger)
                chosen = action;
        }
        // The menu is closed before the chosen entry runs, so a window opened by that entry does
        // not come up under an open popup.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
}

// Shortcut names differ between platforms, so the expected texts are built with the same
// conversion that readNextMenu() uses.
QString nativeText(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}

void rightClickCell(DataTableView &view, int row, int column)
{
    // Row and column are the model's numbers, after any filter. The cell must be scrolled into
    // view, since the click goes to a point in the viewport.
    const QPoint at = view.visualRect(view.dataModel()->index(row, column)).center();
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, at);
}

QList<int> columnWidths(const DataTableView &view)
{
    // Lists shown columns only, in the model's order, so a filter changes the length of the
    // result.
    QList<int> widths;
    for (int column = 0; column < view.dataModel()->columnCount(); ++column)
        widths << view.columnWidth(column);
    return widths;
}

} // namespace

class TstDataTableView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void emptyStates_data();
    void emptyStates();
    void emptyStateIsPainted();
    void tooManyColumnsKeepDefaultWidths();
    void narrowColumnIsThirtyPixels();
    void wideColumnGetsRoomLeftOver();
    void sampledRowsOfAThousandColumns();
    void userWidthSurvivesRefreshAndFilter();
    void sizingWaitsForTheButtonRelease();
    void rowFilterIgnoresCase();
    void filterModesKeepEachOther();
    void scrollPositionSurvivesARun();
    void statistics_data();
    void statistics();
    void statisticsOfWholeColumnsOfALongTable();
    void statisticsFollowADragInSteps();
    void copyFormats();
    void copyOnlyShownRows();
    void copyNumbersHeaderlessColumns();
    void copyOfAMillionCellsAsks_data();
    void copyOfAMillionCellsAsks();
    void copyKeys();
    void cellMenu();
    void filterEntryCutsButEmitsTheWholeValue();
    void noFilterEntries_data();
    void noFilterEntries();
    void drilldownEntry();
    void headerMenus();
    void windowsGetDatasetNumbers();
    void pageDownAndSpace();
    void changeMessages();
    void changeNavigation();
    void highlightedRowNavigation();
    void shortTextsGetNoToolTip();
    void sizeHintCountsRows();
    void headerMarksShowUnderAStyleSheet();
};

void TstDataTableView::initTestCase()
{
    // The statistics and size messages group digits, and the expected texts use commas.
    useEnglishNumbers();
    // The copy tests rely on this layout; the one that changes it sets it back.
    Settings::current()->setCopyDataAs(CopyDataFormat::CommaSeparated);
}

void TstDataTableView::init()
{
    // Runs before each test and each of its data rows, so no test can pass on text left by the one
    // before.
    QApplication::clipboard()->clear();
}

void TstDataTableView::cleanupTestCase()
{
    AppContext::setCurrent(nullptr);
}

void TstDataTableView::emptyStates_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("text");
    // A node that needs an update gives one of two texts, depending on whether runs start by
    // themselves. The status decides first: these two rows have data that is not shown.
    QTest::newRow("awaiting") << int(NodeStatus::NeedsUpdating) << true << 2 << 2 << "Awaiting update";
    QTest::newRow("run") << int(NodeStatus::NeedsUpdating) << false << 2 << 2 << "Run to update";
    QTest::newRow("processing") << int(NodeStatus::Updating) << true << 2 << 2 << "Processing...";
    // An error alone does not hide the table; here it is the lack of columns that gives this text.
    QTest::newRow("no columns after an error") << int(NodeStatus::Error) << false << 0 << 0 << "No data";
    QTest::newRow("no rows") << int(NodeStatus::UpToDate) << false << 2 << 0 << "No rows";
    QTest::newRow("rows") << int(NodeStatus::UpToDate) << false << 2 << 2 << "";
    QTest::newRow("too wide") << int(NodeStatus::UpToDate) << false << 200000 << 20
                              << "200,000 cols x 20 rows is too big to display\n\nUse a 'Remove Cols' transform to "
                                 "reduce to <=100,000 columns";
}

void TstDataTableView::emptyStates()
{
    QFETCH(int, status);
    QFETCH(bool, autoRun);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, text);
    AutoRunContext context;
    context.autoRun = autoRun;
    // Set before the view is created, so that the view finds this context whenever it asks.
    AppContext::setCurrent(&context);
    FakeNode node(QStringLiteral("Input"));
    node.dataset().setColumnCount(columns);
    node.dataset().setRowCount(rows);
    node.setStatus(NodeStatus(status), false);
    DataTableView view(nullptr, true);
    view.setDataset(&node.dataset(), &node, nullptr);
    QCOMPARE(view.emptyStateText(), text);
    if (!text.isEmpty() && text != QLatin1String("No rows"))
        QCOMPARE(view.dataModel()->rowCount(), 0);
    // The context is a local variable, so the pointer is withdrawn before it goes out of scope.
    AppContext::setCurrent(nullptr);
}

void TstDataTableView::emptyStateIsPainted()
{
    const Dataset empty;
    DataTableView view(nullptr, true);
    view.resize(300, 200);
    view.setDataset(&empty, nullptr, nullptr);
    // Counts the pixels that differ from the one near the top left corner, which is taken as
    // background. Any text drawn elsewhere makes the count positive.
    const auto painted = [&view] {
        const QImage image = view.viewport()->grab().toImage();
        const QColor background = image.pixelColor(2, 2);
        int other = 0;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y)
                other += image.pixelColor(x, y) != background ? 1 : 0;
        }
        return other;
    };
    QVERIFY(painted() > 0);
    // With an empty placeholder the same view must paint nothing, which shows that the pixels
    // counted before came from the text.
    view.setPlaceholderText(QString());
    QCOMPARE(painted(), 0);
}

void TstDataTableView::tooManyColumnsKeepDefaultWidths()
{
    // With more than 1,000 columns no contents are measured. The long text in the first cell would
    // widen column 0 if they were.
    Dataset table = makeGrid(2, 1001);
    table.setCell(0, 0, QString(200, QLatin1Char('w')));
    ShownView shown(&table);
    const int fallback = shown.view.horizontalHeader()->defaultSectionSize();
    QCOMPARE(shown.view.columnWidth(0), fallback);
    QCOMPARE(shown.view.columnWidth(1000), fallback);
}

void TstDataTableView::narrowColumnIsThirtyPixels()
{
    const Dataset table = makeTable({"a", "b"}, {{"1", "2"}, {"3", "4"}});
    ShownView shown(&table);
    // One character needs less than the minimum, so both columns end at 30 pixels.
    QCOMPARE(shown.view.columnWidth(0), 30);
    QCOMPARE(shown.view.columnWidth(1), 30);
}

void TstDataTableView::wideColumnGetsRoomLeftOver()
{
    // Find a text that needs about 500 pixels in the view's font.
    DataTableView probe(nullptr, true);
    const QFontMetrics metrics(probe.font());
    QString wide;
    // Repeats the view's own sizing rule, text width plus 16 pixels and then 10 percent more, so
    // that the expected width holds for any font. The loop stops at the first length that needs at
    // least 500.
    while (int((metrics.horizontalAdvance(wide) + 16) * 1.1) < 500)
        wide += QLatin1Char('m');
    const int needed = int((metrics.horizontalAdvance(wide) + 16) * 1.1);
    const Dataset table = makeTable({"a", "b"}, {{wide, "1"}});

    DataTableView narrow(nullptr, true);
    narrow.resize(250, 200);
    narrow.setDataset(&table, nullptr, nullptr);
    narrow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&narrow));
    narrow.resizeColumnsToContents();
    // A viewport of at most 250 pixels has no room to spare, so the wide column stops at the cap
    // of 300.
    QCOMPARE(narrow.columnWidth(0), 300);

    DataTableView roomy(nullptr, true);
    roomy.resize(1200, 200);
    roomy.setDataset(&table, nullptr, nullptr);
    roomy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&roomy));
    roomy.resizeColumnsToContents();
    // Here the full width fits beside the 30 pixels of the other column, so the cap does not
    // apply.
    QCOMPARE(roomy.columnWidth(0), needed);
    QCOMPARE(roomy.columnWidth(1), 30);

    // Some room: the excess is shared out in proportion.
    DataTableView some(nullptr, true);
    some.resize(500, 200);
    some.setDataset(&table, nullptr, nullptr);
    some.show();
    QVERIFY(QTest::qWaitForWindowExposed(&some));
    some.resizeColumnsToContents();
    // 330 is the capped column of 300 plus the narrow one of 30; the rest of the viewport is what
    // can be shared out. With a viewport of 430 and a needed width of 500, room is 100 and the
    // excess 200, so the column gets 300 + 200 * 0.5 = 400. The minimum with 1.0 keeps it from
    // growing past what it needs.
    const int room = some.viewport()->width() - 330;
    QCOMPARE(some.columnWidth(0), 300 + int((needed - 300) * qMin(1.0, double(room) / (needed - 300))));
}

void TstDataTableView::sampledRowsOfAThousandColumns()
{
    // 100 rows, 1,000 columns: the first 10 rows and rows 16, 33, 50, 66 and 83 are measured.
    Dataset table;
    table.setColumnCount(1000);
    table.setRowCount(100);
    const QString longText(40, QLatin1Char('w'));
    // The three long texts probe the sample: row 16 is measured, row 17 is not, and row 9 is the
    // last of the first ten. So columns 0 and 2 grow, while column 1 stays at 30 although its text
    // is just as long.
    table.setCell(16, 0, longText);
    table.setCell(17, 1, longText);
    table.setCell(9, 2, longText);
    ShownView shown(&table);
    QVERIFY(shown.view.columnWidth(0) > 100);
    QCOMPARE(shown.view.columnWidth(1), 30);
    QVERIFY(shown.view.columnWidth(2) > 100);
}

void TstDataTableView::userWidthSurvivesRefreshAndFilter()
{
    const Dataset table = makeGrid(5, 4);
    ShownView shown(&table);
    // A section resized through the header counts as the user's choice, and from then on neither a
    // refresh nor a sizing to contents may change it.
    shown.view.horizontalHeader()->resizeSection(2, 123);
    shown.view.refresh();
    QCOMPARE(shown.view.columnWidth(2), 123);
    shown.view.resizeColumnsToContents();
    QCOMPARE(shown.view.columnWidth(2), 123);
    const int first = shown.view.columnWidth(0);
    // Hiding column 2 and showing it again keeps each column's width with its column.
    shown.view.applyFilter(QStringLiteral("c3"), DataFilterMode::ColumnName);
    QCOMPARE(shown.model()->columnCount(), 1);
    QCOMPARE(shown.view.columnWidth(0), 123);
    shown.view.clearFilter();
    // After the filter is cleared the chosen width must be back at position 2 and must not stay at
    // position 0, where the column stood while filtered.
    QCOMPARE(columnWidths(shown.view), (QList<int>{first, first, 123, first}));
}

void TstDataTableView::sizingWaitsForTheButtonRelease()
{
    Dataset table = makeTable({"a"}, {{"1"}});
    ShownView shown(&table);
    QCOMPARE(shown.view.columnWidth(0), 30);
    // The content changes behind the view's back; only a sizing would notice.
    table.setCell(0, 0, QString(40, QLatin1Char('w')));
    // The resize alone must not measure at once: the width is still 30 although the cell now holds
    // 40 letters.
    shown.view.resize(700, 400);
    QCOMPARE(shown.view.columnWidth(0), 30);
    // X11 sends no release of a frame drag: a left-button release anywhere in the program sizes.
    QWidget elsewhere;
    // The release goes to a widget unrelated to the view, so the view has to watch the events of
    // the whole application to see it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&elsewhere, &release);
    QVERIFY(shown.view.columnWidth(0) > 100);

    // A resize made with no button held (a window manager's frame drag) sizes once it has settled.
    table.setCell(0, 0, QStringLiteral("1"));
    shown.view.resize(600, 400);
    // Directly after the resize the old width is still there; the narrow one arrives within two
    // seconds without any button release.
    QVERIFY(shown.view.columnWidth(0) > 100);
    QTRY_COMPARE_WITH_TIMEOUT(shown.view.columnWidth(0), 30, 2000);
}

void TstDataTableView::rowFilterIgnoresCase()
{
    // Rows 0 and 2 match, each in another column and another case. In the last row a blank splits
    // the letters, so it does not match.
    const Dataset table = makeTable({"a", "b"}, {{"xabcx", "1"}, {"none", "2"}, {"q", "AbC"}, {"ab c", "3"}});
    ShownView shown(&table);
    QSignalSpy changed(&shown.view, &DataTableView::selectedDataCellsChanged);
    shown.view.applyFilter(QStringLiteral("ABC"), DataFilterMode::RowData);
    QCOMPARE(shown.model()->rowCount(), 2);
    // The second shown row keeps its dataset number, 3.
    QCOMPARE(shown.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("3"));
    QVERIFY(shown.view.rowsHidden());
    QVERIFY(!shown.view.columnsHidden());
    // A filter alters what is selected, so listeners of the statistics must hear of it.
    QVERIFY(changed.count() >= 1);
    // An empty filter text shows all rows again and does not search for an empty string in the
    // cells.
    shown.view.applyFilter(QString(), DataFilterMode::RowData);
    QCOMPARE(shown.model()->rowCount(), 4);
    QVERIFY(!shown.view.rowsHidden());
}

void TstDataTableView::filterModesKeepEachOther()
{
    const Dataset table =
        makeTable({"Name", "Town", "Zip"}, {{"ann", "Leeds", "1"}, {"bob", "York", "2"}, {"cy", "Leeds", "3"}});
    ShownView shown(&table);
    shown.view.applyFilter(QStringLiteral("leeds"), DataFilterMode::RowData);
    QCOMPARE(shown.model()->rowCount(), 2);
    // Switching to column names leaves the rows hidden by the row filter hidden.
    shown.view.applyFilter(QStringLiteral("n"), DataFilterMode::ColumnName);
    QCOMPARE(shown.model()->rowCount(), 2);
    QCOMPARE(shown.model()->columnCount(), 2);
    QCOMPARE(shown.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Town"));
    // Zip was hidden by the name filter, and its 2 stands in a row that the row filter hid. The
    // new column filter replaces the earlier one and searches the dataset's cells, not just the
    // shown ones.
    shown.view.applyFilter(QStringLiteral("2"), DataFilterMode::ColumnData);
    QCOMPARE(shown.model()->columnCount(), 1);
    QCOMPARE(shown.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Zip"));
    shown.view.clearFilter();
    QCOMPARE(shown.model()->rowCount(), 3);
    QCOMPARE(shown.model()->columnCount(), 3);
}

void TstDataTableView::scrollPositionSurvivesARun()
{
    FakeNode node(QStringLiteral("Input"));
    node.dataset() = makeGrid(2000, 3);
    node.setStatus(NodeStatus::UpToDate, false);
    ShownView shown(&node.dataset(), true, nullptr, &node);
    shown.view.verticalScrollBar()->setValue(700);
    // The model reports no rows while the node waits, so the scroll bar loses its range and its
    // value. The view has to remember the position before that and set it again once the rows are
    // back.
    node.setStatus(NodeStatus::NeedsUpdating, false);
    shown.view.refresh();
    QCOMPARE(shown.model()->rowCount(), 0);
    node.setStatus(NodeStatus::Updating, false);
    shown.view.refresh();
    // The position is checked only after this last refresh, since the rows have to exist before
    // the bar can reach 700.
    node.setStatus(NodeStatus::UpToDate, false);
    shown.view.refresh();
    QCOMPARE(shown.model()->rowCount(), 2000);
    QCOMPARE(shown.view.verticalScrollBar()->value(), 700);

    // An item that ends in error neither saves nor restores.
    shown.view.verticalScrollBar()->setValue(100);
    // The rows stay visible after an error, so the new position of 100 must be left alone and the
    // earlier 700 must not return.
    node.setStatus(NodeStatus::Error, false);
    shown.view.refresh();
    QCOMPARE(shown.view.verticalScrollBar()->value(), 100);
}

void TstDataTableView::statistics_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("summary");
    // The empty cell counts as selected and as empty, the x only as selected. The average divides
    // by the 2 numeric cells: 3 / 2 = 1.5.
    QTest::newRow("mixed") << QStringList{"1", "2", "x", ""}
                           << "Selected: 4 Empty: 1 Numeric: 2 Sum: 3 Average: 1.5 Min: 1 Max: 2";
    // The average is left out when the sum is 0, even though there are numbers.
    QTest::newRow("sum of 0: no average") << QStringList{"-1", "1"} << "Selected: 2 Empty: 0 Numeric: 2 Sum: 0 Min: -1 Max: 1";
    // Without numbers the text ends after the count of numeric cells, with no sum, minimum or
    // maximum.
    QTest::newRow("no numbers") << QStringList{"a", ""} << "Selected: 2 Empty: 1 Numeric: 0";
    // A single cell gives no summary at all.
    QTest::newRow("one cell") << QStringList{"5"} << "";
    // The currency sign does not stop a cell from counting as a number. The sum 2234.5678 is
    // rounded to three decimals, and the average is half of it, 1117.2839, shown as 1,117.284.
    QTest::newRow("grouped and rounded") << QStringList{"1234.5678", "$1000"}
                                         << "Selected: 2 Empty: 0 Numeric: 2 Sum: 2,234.568 Average: 1,117.284 "
                                            "Min: 1,000 Max: 1,234.568";
}

void TstDataTableView::statistics()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, summary);
    QList<QStringList> rows;
    // One cell per row, so the selection of a single column covers the whole list.
    for (const QString &cell : cells)
        rows << QStringList{cell};
    const Dataset table = makeTable({"a"}, rows);
    ShownView shown(&table);
    QCOMPARE(shown.view.selectionSummary(), QString());
    shown.select(0, 0, cells.size() - 1, 0);
    QCOMPARE(shown.view.selectionSummary(), summary);
}

void TstDataTableView::statisticsOfWholeColumnsOfALongTable()
{
    Dataset table;
    table.setColumnCount(2);
    // One row more than 100,000. Selecting the whole column then gives no summary, while the same
    // column without its first row, exactly 100,000 cells, is still counted in full.
    table.setRowCount(100001);
    ShownView shown(&table);
    shown.select(0, 0, 100000, 0);
    QCOMPARE(shown.view.selectionSummary(), QString());
    shown.select(1, 0, 100000, 0);
    QCOMPARE(shown.view.selectionSummary(), QStringLiteral("Selected: 100,000 Empty: 100,000 Numeric: 0"));
    shown.select(0, 0, 100000, 1);
    QCOMPARE(shown.view.selectionSummary(), QString());
    // Rows 1 to 50,001 in two columns make 100,002 cells. That is too many to read each one, so
    // only the count appears, which needs no cell contents.
    shown.select(1, 0, 50001, 1);
    QCOMPARE(shown.view.selectionSummary(), QStringLiteral("Selected: 100,002"));
}

void TstDataTableView::statisticsFollowADragInSteps()
{
    const Dataset table = makeGrid(60, 3);
    ShownView shown(&table);
    QSignalSpy changed(&shown.view, &DataTableView::selectedDataCellsChanged);
    QWidget *viewport = shown.view.viewport();
    // Centres are worked out when needed, in viewport coordinates; rows 0 to 10 must be visible
    // for the drag to hit them.
    const auto centreOf = [&shown](int row) { return shown.view.visualRect(shown.model()->index(row, 0)).center(); };
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(0));
    // The press itself reports at once. The later counts are measured against this value.
    const int afterPress = changed.count();
    QCOMPARE(afterPress, 1);
    for (int row = 1; row <= 10; ++row) {
        // The event is built by hand so that it carries the held left button, without which the
        // view would not extend the selection.
        QMouseEvent move(QEvent::MouseMove, centreOf(row), viewport->mapToGlobal(centreOf(row)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    // Ten selection changes while dragging, not ten statistics.
    QVERIFY(changed.count() - afterPress < 3);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(10));
    // The release must bring the final statistics without waiting for the delay; the drag covers
    // rows 0 to 10, which makes 11 cells.
    QVERIFY(changed.count() > afterPress);
    QCOMPARE(shown.view.selectionSummary(), QStringLiteral("Selected: 11 Empty: 0 Numeric: 0"));
    const int settled = changed.count();
    // Waits for twice the delay, so that a timer still pending from the drag would fire now and
    // raise the count.
    QTest::qWait(2 * DataTableView::dragSummaryDelayMs);
    QCOMPARE(changed.count(), settled);
}

void TstDataTableView::copyFormats()
{
    // The comma needs quotes in comma-separated text and the angle brackets need escaping in HTML,
    // so one selection checks both.
    const Dataset table = makeTable({"Name", "Note"}, {{"a", "x,y"}, {"<b>", "2"}, {"c", "3"}});
    ShownView shown(&table);
    shown.select(0, 0, 1, 1);
    // The first argument asks for the header, the second for the data. The third row is outside
    // the selection and must not appear, and there is no line break after the last row.
    shown.view.copySelectionToClipboard(true, true);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), QStringLiteral("Name,Note\r\na,\"x,y\"\r\n<b>,2"));
    QCOMPARE(QString::fromUtf8(data->data(QStringLiteral("text/csv"))), data->text());
    QVERIFY(data->hasHtml());
    QVERIFY(data->html().contains(QStringLiteral("&lt;b&gt;")));

    Settings::current()->setCopyDataAs(CopyDataFormat::TabSeparated);
    // In tab-separated text the comma needs no quotes, so the same cell is written bare.
    shown.view.copySelectionToClipboard(false, true);
    QCOMPARE(QApplication::clipboard()->mimeData()->text(), QStringLiteral("a\tx,y\r\n<b>\t2"));
    // The comma-separated form stays the same whatever the layout of the plain text.
    QCOMPARE(QString::fromUtf8(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/csv"))),
             QStringLiteral("a,\"x,y\"\r\n<b>,2"));
    // The setting outlives this test, and later tests expect commas.
    Settings::current()->setCopyDataAs(CopyDataFormat::CommaSeparated);

    // Header without data: the names of the selected columns, with nothing after them.
    shown.view.copySelectionToClipboard(true, false);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Name,Note"));
}

void TstDataTableView::copyOnlyShownRows()
{
    const Dataset table = makeTable({"a"}, {{"keep 1"}, {"drop"}, {"keep 2"}});
    ShownView shown(&table);
    shown.view.applyFilter(QStringLiteral("keep"), DataFilterMode::RowData);
    // Model rows 0 and 1 are dataset rows 0 and 2. The hidden row lies between them in the dataset
    // but must not reach the clipboard.
    shown.select(0, 0, 1, 0);
    shown.view.copySelectionToClipboard(false, true);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("keep 1\r\nkeep 2"));
}

void TstDataTableView::copyNumbersHeaderlessColumns()
{
    // No header names: the copy writes the column numbers, counted from 1, so the header line
    // still has one entry per column.
    const Dataset table = makeTable({}, {{"p", "q"}});
    ShownView shown(&table);
    shown.select(0, 0, 0, 1);
    shown.view.copySelectionToClipboard(true, true);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1,2\r\np,q"));
}

void TstDataTableView::copyOfAMillionCellsAsks_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<bool>("asks");
    // 1,000 x 1,000 is exactly a million and already asks; 999 x 1,000 is 999,000 and does not.
    // Without data only the header cells are copied, however large the selection.
    QTest::newRow("1,000 x 1,000") << 1000 << true << true;
    QTest::newRow("999 x 1,000") << 999 << true << false;
    QTest::newRow("header only") << 1000 << false << false;
}

void TstDataTableView::copyOfAMillionCellsAsks()
{
    QFETCH(int, rows);
    QFETCH(bool, withData);
    QFETCH(bool, asks);
    Dataset table;
    table.setColumnCount(1000);
    table.setRowCount(1000);
    ShownView shown(&table);
    shown.select(0, 0, rows - 1, 999);
    // A known text shows whether the copy happened: it must survive a cancelled question and be
    // replaced otherwise.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QString question;
    // The handler is queued only when a question is expected. In the other cases it would wait for
    // a window that does not come.
    if (asks) {
        onNextModal([&question](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            question = box->text();
            // Cancel ends the box's event loop, so the copy call below returns without touching
            // the clipboard.
            box->button(QMessageBox::Cancel)->click();
        });
    }
    shown.view.copySelectionToClipboard(true, withData);
    if (asks) {
        QCOMPARE(question, QStringLiteral("Are you sure you want to copy 1000 rows x 1000 cols into the clipboard?"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    } else {
        QVERIFY(QApplication::clipboard()->text() != QLatin1String("before"));
    }
}

void TstDataTableView::copyKeys()
{
    const Dataset table = makeTable({"h"}, {{"v"}});
    ShownView shown(&table);
    shown.select(0, 0, 0, 0);
    // The plain shortcut copies with the header; adding Shift leaves the header out.
    QTest::keyClick(&shown.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("h\r\nv"));
    QTest::keyClick(&shown.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("v"));
}

void TstDataTableView::cellMenu()
{
    // In a menu text a single ampersand marks the access key, so the one in the value must be
    // doubled to be shown.
    const Dataset table = makeTable({"a", "b"}, {{"x&y", ""}, {"2", "3"}});
    ShownView shown(&table);
    shown.select(0, 0, 0, 0);
    QStringList entries;
    readNextMenu(&entries);
    rightClickCell(shown.view, 0, 0);
    // The filter entries have no shortcut, so their expected texts end with the bare separator.
    const QString copy = nativeText(QKeySequence(Qt::CTRL | Qt::Key_C));
    const QString copyPlain = nativeText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    const QString space = nativeText(QKeySequence(Qt::Key_Space));
    QCOMPARE(entries, (QStringList{"&Copy Selected With Header|1|" + copy,
                                   "Copy Selected &Without Header|1|" + copyPlain,
                                   "Filter on &row contains 'x&&y'|1|", "&Filter on column contains 'x&&y'|1|",
                                   "Show &Value...|1|" + space}));
}

void TstDataTableView::filterEntryCutsButEmitsTheWholeValue()
{
    const QString value = QStringLiteral("a value that is rather longer than thirty characters");
    const Dataset table = makeTable({"a"}, {{value}});
    ShownView shown(&table);
    shown.select(0, 0, 0, 0);
    QSignalSpy filter(&shown.view, &DataTableView::filterRowColContains);
    QStringList entries;
    // The value is cut to 30 characters for the menu: 29 of its own and the ellipsis.
    const QString entry = QStringLiteral("&Filter on column contains '%1'").arg(value.left(29) + QChar(0x2026));
    readNextMenu(&entries, entry);
    rightClickCell(shown.view, 0, 0);
    QVERIFY(entries.contains(entry + QStringLiteral("|1|")));
    QCOMPARE(filter.count(), 1);
    // The signal carries the full value, since a filter on the cut text with its ellipsis would
    // match nothing. The second argument is false for the column entry.
    QCOMPARE(filter.at(0).at(0).toString(), value);
    QCOMPARE(filter.at(0).at(1).toBool(), false);
}

void TstDataTableView::noFilterEntries_data()
{
    QTest::addColumn<bool>("offerFilters");
    QTest::addColumn<int>("column");
    // Two separate reasons to leave the filter entries out: the view was told not to offer them,
    // or the cell has no text to filter on.
    QTest::newRow("the preview's table") << false << 0;
    QTest::newRow("an empty cell") << true << 1;
}

void TstDataTableView::noFilterEntries()
{
    QFETCH(bool, offerFilters);
    QFETCH(int, column);
    const Dataset table = makeTable({"a", "b"}, {{"x", ""}});
    ShownView shown(&table, offerFilters);
    shown.select(0, column, 0, column);
    QStringList entries;
    readNextMenu(&entries);
    rightClickCell(shown.view, 0, column);
    // The two copy entries and the value entry remain.
    QCOMPARE(entries.size(), 3);
    QVERIFY(!entries.join(QLatin1Char(' ')).contains(QStringLiteral("Filter")));
}

void TstDataTableView::drilldownEntry()
{
    WindowLog windows;
    const Dataset input = makeTable({"a"}, {{"p"}, {"q"}, {"r"}});
    // False makes the kind keep drill-down rows, which canDrilldown() asks for below.
    TransformNode node(new MarkingKind(false));
    node.dataset() = makeTable({"a"}, {{"q+r"}, {"p"}});
    // Ties input rows 2 and 1 to result row 0, with -1 as the column; the entry must still work
    // from the cell in column 0. Result row 1 gets no rows.
    node.dataset().addDrilldownRows(0, -1, {RowIndex(2), RowIndex(1)});
    node.setStatus(NodeStatus::UpToDate, false);
    ShownView shown(&node.dataset(), true, &input, &node);
    QVERIFY(shown.model()->canDrilldown());
    shown.select(1, 0, 1, 0);
    QStringList entries;
    readNextMenu(&entries);
    rightClickCell(shown.view, 1, 0);
    // The entry is listed but disabled for a row that has nothing recorded.
    QCOMPARE(entries.first(), QStringLiteral("&Drilldown...|0|"));

    shown.select(0, 0, 0, 0);
    entries.clear();
    readNextMenu(&entries, QStringLiteral("&Drilldown..."));
    rightClickCell(shown.view, 0, 0);
    QCOMPARE(entries.first(), QStringLiteral("&Drilldown...|1|"));
    // The rows were recorded as 2 and 1 but reach the window in ascending order.
    QCOMPARE(windows.calls, QStringList{"drilldown 1,2"});
    // A double click on the cell opens the same window as the menu entry, hence the second call.
    QTest::mouseDClick(shown.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                       shown.view.visualRect(shown.model()->index(0, 0)).center());
    QCOMPARE(windows.calls.size(), 2);
}

void TstDataTableView::headerMenus()
{
    WindowLog windows;
    const Dataset table = makeGrid(3, 2);
    ShownView shown(&table);
    QHeaderView *rows = shown.view.verticalHeader();
    QStringList entries;
    // Nothing is selected yet, so the copy entries are expected to be disabled along with the row
    // entry.
    readNextMenu(&entries);
    // Below the last row: no row to show.
    QMetaObject::invokeMethod(&shown.view, "onVerticalHeaderRightClicked",
                              Q_ARG(QPoint, QPoint(5, rows->sectionViewportPosition(2) + 200)));
    QCOMPARE(entries, (QStringList{"Show &Row Data|0|", "&Copy Selected With Header|0|" +
                                   nativeText(QKeySequence(Qt::CTRL | Qt::Key_C)),
                                   "Copy Selected &Without Header|0|" +
                                   nativeText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)),
                                   "Copy Selected &Header Only|0|"}));

    shown.select(0, 0, 1, 1);
    entries.clear();
    readNextMenu(&entries, QStringLiteral("Show &Column Values"));
    // Calls the slot by name with a point in the header, three pixels into section 1. The call
    // blocks until the queued reader has closed the menu.
    QMetaObject::invokeMethod(&shown.view, "onHorizontalHeaderRightClicked",
                              Q_ARG(QPoint, QPoint(shown.view.horizontalHeader()->sectionViewportPosition(1) + 3, 5)));
    QCOMPARE(entries.first(), QStringLiteral("Show &Column Values|1|"));
    QCOMPARE(entries.last(), QStringLiteral("Copy Selected &Header Only|1|"));
    // The clicked section decides the column, not the selection, which starts at column 0.
    QCOMPARE(windows.calls, QStringList{"column 1"});

    entries.clear();
    readNextMenu(&entries, QStringLiteral("Copy Selected &Header Only"));
    QMetaObject::invokeMethod(&shown.view, "onVerticalHeaderRightClicked",
                              Q_ARG(QPoint, QPoint(5, rows->sectionViewportPosition(1) + 3)));
    // The header-only entry copies the names of both selected columns, even when chosen from the
    // row header's menu.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("c1,c2"));
}

void TstDataTableView::windowsGetDatasetNumbers()
{
    WindowLog windows;
    const Dataset table = makeGrid(6, 4);
    ShownView shown(&table);
    // Together the two filters leave one cell: dataset row 4 and dataset column 2, whose name is
    // c3.
    shown.view.applyFilter(QStringLiteral("r4"), DataFilterMode::RowData);
    shown.view.applyFilter(QStringLiteral("c3"), DataFilterMode::ColumnName);
    // Section 0 must be translated back to the dataset's numbers before a window opens.
    shown.view.onVerticalHeaderDoubleClicked(0);
    shown.view.onHorizontalHeaderDoubleClicked(0);
    // Only one column is shown, so 1 is out of range, and the log must not gain a third call.
    shown.view.showColumnValues(1);
    QCOMPARE(windows.calls, (QStringList{"row 4", "column 2"}));
}

void TstDataTableView::pageDownAndSpace()
{
    const Dataset table = makeGrid(300, 3);
    ShownView shown(&table);
    // No current cell: Space opens nothing.
    shown.view.setCurrentIndex(QModelIndex());
    QTest::keyClick(&shown.view, Qt::Key_Space);
    QVERIFY(!QApplication::activeModalWidget());

    // Starts in column 1, so that the title below shows whether the column was kept while paging.
    shown.view.setCurrentIndex(shown.model()->index(0, 1));
    QTest::keyClick(&shown.view, Qt::Key_PageDown);
    const QModelIndex current = shown.view.currentIndex();
    // Paging must move by a screenful and bring the new current cell fully into view.
    QVERIFY(current.row() > 5);
    QVERIFY(shown.view.viewport()->rect().contains(shown.view.visualRect(current)));

    QString title;
    // Queued before the key press because the value dialog is modal; reject() lets keyClick()
    // return.
    onNextModal([&title](QWidget *modal) {
        auto *dialog = qobject_cast<ValueDialog *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        dialog->reject();
    });
    QTest::keyClick(&shown.view, Qt::Key_Space);
    // The title counts rows from 1 and names the column. If the current row were 12, the cell text
    // would be r12c1, giving row 13 and 5 characters.
    QCOMPARE(title, QStringLiteral("Value Row %1, Column 'c2', %2 character(s)")
                        .arg(current.row() + 1)
                        .arg(QStringLiteral("r%1c1").arg(current.row()).size()));
}

void TstDataTableView::changeMessages()
{
    const Dataset input = makeTable({"a", "b"}, {{"1", "old"}});
    const Dataset result = makeTable({"a", "b"}, {{"1", "new"}});
    ShownView shown(&result, true, &input);
    QSignalSpy messages(&shown.view, &DataTableView::changeMessage);
    shown.view.setCurrentIndex(shown.model()->index(0, 1));
    // While change marking is off, moving to a changed cell sends no message.
    QCOMPARE(messages.count(), 0);
    shown.view.setShowChanges(true);
    shown.view.setCurrentIndex(shown.model()->index(0, 1));
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("'old'->'new'"));
    // An unchanged cell sends an empty text, which clears the message of the cell before.
    shown.view.setCurrentIndex(shown.model()->index(0, 0));
    QCOMPARE(messages.last().at(0).toString(), QString());
}

void TstDataTableView::changeNavigation()
{
    const Dataset input = makeGrid(200, 3);
    Dataset result = makeGrid(200, 3);
    // The later row is changed first, to show that navigation follows the table's order and not
    // the order of the edits.
    result.setCell(150, 2, QStringLiteral("changed"));
    result.setCell(20, 0, QStringLiteral("changed"));
    ShownView shown(&result, true, &input);
    shown.view.goToNextChange();
    QCOMPARE(shown.view.currentIndex(), shown.model()->index(20, 0));
    shown.view.goToNextChange();
    QCOMPARE(shown.view.currentIndex(), shown.model()->index(150, 2));
    // Row 150 is far below the first screen, so the view must have scrolled to the cell.
    QVERIFY(shown.view.viewport()->rect().intersects(shown.view.visualRect(shown.view.currentIndex())));
    // After the last change the current cell stays where it is and does not jump back to row 20.
    shown.view.goToNextChange();
    QCOMPARE(shown.view.currentIndex(), shown.model()->index(150, 2));
    shown.view.goToPreviousChange();
    QCOMPARE(shown.view.currentIndex(), shown.model()->index(20, 0));
}

void TstDataTableView::highlightedRowNavigation()
{
    const Dataset table = makeGrid(100, 4);
    ShownView shown(&table);
    shown.view.setHighlightRows({10, 40, 60}, Qt::black, Qt::yellow);
    // A row the window hid is passed over.
    shown.view.setRowHidden(40, true);
    shown.view.goToNextHighlightedRow();
    QCOMPARE(shown.view.currentIndex(), shown.model()->index(10, 0));
    // The whole row is selected, not just the current cell.
    QCOMPARE(shown.view.selectionModel()->selectedRows().size(), 1);
    QVERIFY(shown.view.selectionModel()->isRowSelected(10, QModelIndex()));
    shown.view.goToNextHighlightedRow();
    QCOMPARE(shown.view.currentIndex().row(), 60);
    // No highlighted row follows 60, so the position stays; going back then passes over the hidden
    // row 40 again and reaches 10.
    shown.view.goToNextHighlightedRow();
    QCOMPARE(shown.view.currentIndex().row(), 60);
    shown.view.goToPreviousHighlightedRow();
    QCOMPARE(shown.view.currentIndex().row(), 10);
}

void TstDataTableView::shortTextsGetNoToolTip()
{
    // The first text fits its column and needs no tooltip. The second is far wider than any width
    // the sizing gives it here.
    const Dataset table = makeTable({"short", "long"}, {{"x", QString(400, QLatin1Char('w'))}});
    ShownView shown(&table);
    const auto tipAt = [&shown](int column) {
        // Removes the tip of the call before, which would otherwise be read as this cell's.
        QToolTip::hideText();
        const QPoint at = shown.view.visualRect(shown.model()->index(0, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, shown.view.viewport()->mapToGlobal(at));
        // Sent straight to the viewport, so the test does not depend on the pointer's position or
        // the hover delay.
        QApplication::sendEvent(shown.view.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(0), QString());
    // Change marking is off, so the tip is the value cut to 100 characters including the ellipsis.
    QCOMPARE(tipAt(1), QString(99, QLatin1Char('w')) + QChar(0x2026));
    QToolTip::hideText();
}

void TstDataTableView::sizeHintCountsRows()
{
    const Dataset few = makeGrid(2, 2);
    ShownView small(&few);
    QCOMPARE(small.view.sizeHint().height(), 132);
    const Dataset many = makeGrid(500, 2);
    ShownView large(&many);
    // Only the first 100 of the 500 rows count towards the hint, so a long table does not ask for
    // an endless window.
    int expected = large.view.horizontalHeader()->height() + 2;
    for (int row = 0; row < 100; ++row)
        expected += large.view.rowHeight(row);
    if (large.view.horizontalScrollBar()->isVisible())
        expected += large.view.horizontalScrollBar()->height();
    // The hint is also held to the height of the screen, which may be smaller than 100 rows.
    QCOMPARE(large.view.sizeHint().height(), qMin(expected, large.view.screen()->availableGeometry().height()));
}

void TstDataTableView::headerMarksShowUnderAStyleSheet()
{
    const Dataset input = makeTable({"a", "b"}, {{"1", "2"}, {"3", "4"}});
    // Only the cell at 1, 1 differs, so section 1 of each header is marked and section 0 is not,
    // which leaves a plain section to compare with.
    const Dataset result = makeTable({"a", "b"}, {{"1", "2"}, {"3", "x"}});
    ShownView shown(&result, true, &input);
    shown.view.setShowChanges(true);
    // A style sheet that colours the sections, as the dark theme's does.
    shown.view.setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #202020; }"));
    const auto sectionColour = [](QHeaderView *header, int section) {
        // Reads one pixel close to the section's start and the header's outer edge, along x for
        // the column header and along y for the row header.
        const QImage image = header->grab().toImage();
        const int along = header->sectionViewportPosition(section) + 3;
        return header->orientation() == Qt::Horizontal ? image.pixelColor(along, 3) : image.pixelColor(3, along);
    };
    const QColor plain = sectionColour(shown.view.horizontalHeader(), 0);
    // The style sheet's colour has 0x20 in each channel; the bound of 0x40 confirms that it is in
    // effect before the marks are judged.
    QVERIFY(plain.red() < 0x40 && plain.blue() < 0x40);
    const QColor marked = sectionColour(shown.view.horizontalHeader(), 1);
    // The marked section must be clearly lighter in blue than the plain one, so the mark is
    // painted over the style sheet's background and not lost under it.
    QVERIFY(marked.blue() > plain.blue() + 40);
    QVERIFY(qAbs(sectionColour(shown.view.verticalHeader(), 0).blue() - plain.blue()) < 10);
    QVERIFY(sectionColour(shown.view.verticalHeader(), 1).blue() > plain.blue() + 40);
}

MIROVANE_TEST_MAIN(TstDataTableView)
#include "tst_datatableview.moc"
