// NodeSummaryDialog: every item of the graph as a row of sixteen sortable columns (cells that sort
// by number, text or list, SortableWidgetItem), highlighting on hover, selection on double-click,
// and the table copied or exported as CSV; its layout persists in the settings.
#include "canvas/NodeSummaryDialog.h"

#include "canvas/GraphPane.h"
#include "data/Conversion.h"
#include "data/FileLocations.h"
#include "data/TextHelpers.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "io/TableWriter.h"
#include "settings/Options.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "widgets/BalloonTip.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/PlainToolTip.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const geometryKey = "item_summary_window_geometry";

// These are logical column numbers, which stay with a column wherever the user drags it. They also
// go into the settings as the column order, the sort column and the index of each width, so
// inserting or reordering entries would apply a stored layout to the wrong columns.
enum Column {
    IdColumn = 0,
    TypeColumn,
    NameColumn,
    UpstreamColumn,
    UpstreamIdsColumn,
    DownstreamColumn,
    DownstreamIdsColumn,
    ColumnsColumn,
    RowsColumn,
    StatusColumn,
    ProcessingColumn,
    ResultColumn,
    WarningsColumn,
    InfoColumn,
    LastProcessedColumn,
    CommentColumn
};

QString columnDescription(int column)
{
    switch (column) {
    case IdColumn: return NodeSummaryDialog::tr("Item Id.");
    case TypeColumn: return NodeSummaryDialog::tr("Item type.");
    case NameColumn: return NodeSummaryDialog::tr("Item name.");
    case UpstreamColumn: return NodeSummaryDialog::tr("Number of items upstream.");
    case UpstreamIdsColumn: return NodeSummaryDialog::tr("Ids of items upstream.");
    case DownstreamColumn: return NodeSummaryDialog::tr("Number of items downstream.");
    case DownstreamIdsColumn: return NodeSummaryDialog::tr("Ids of items downstream.");
    case ColumnsColumn: return NodeSummaryDialog::tr("Number of columns in dataset.");
    case RowsColumn: return NodeSummaryDialog::tr("Number of rows in dataset.");
    case StatusColumn: return NodeSummaryDialog::tr("Item status.");
    case ProcessingColumn: return NodeSummaryDialog::tr("Processing time in seconds.");
    case ResultColumn: return NodeSummaryDialog::tr("Processing result.");
    case WarningsColumn: return NodeSummaryDialog::tr("Warnings.");
    case InfoColumn: return NodeSummaryDialog::tr("Info.");
    case LastProcessedColumn: return NodeSummaryDialog::tr("DateTime last processed in current session.");
    case CommentColumn: return NodeSummaryDialog::tr("Item comment.");
    default: return QString();
    }
}

// Takes the far end of each connection on the given side: the start node for incoming ones, the
// end node for outgoing ones. The ids are sorted so that lists compare from their smallest id on.
// An id appears once per connection, so two connections to the same item list it twice.
// Connections to 7 and 3 give 3, 7.
QVariantList connectedIds(const Node *node, int side)
{
    QList<int> ids;
    for (const Connection *connection : node->connections(side))
        ids.append(side == Node::Incoming ? connection->startNodeId() : connection->endNodeId());
    std::sort(ids.begin(), ids.end());
    QVariantList result;
    for (int id : qAsConst(ids))
        result.append(id);
    return result;
}

// The cells of one item's row that exist, by logical column.
QMap<int, QVariant> rowValues(const Node *node)
{
    // A column left out of the map gets no cell at all, so code that reads the table must expect a
    // null item there. Qt sorts rows without an item in the sort column to the end, in ascending
    // and descending order alike.
    QMap<int, QVariant> values;
    const int type = node->type();
    values.insert(IdColumn, node->id());
    values.insert(TypeColumn, node->typeName());
    values.insert(ResultColumn, node->statusDetail());
    const QDateTime last = node->lastProcessed();
    // The date is stored as text and so sorts as text; the ISO form puts the year first and pads
    // each part, so for dates of one time zone this matches their order in time. An item without a
    // valid date gets an empty text, which sorts before the dates.
    values.insert(LastProcessedColumn, last.isValid() ? last.toString(Qt::ISODateWithMs) : QString());
    values.insert(CommentColumn, node->comment());
    if (node->isDataNode()) {
        values.insert(NameColumn, node->defaultName());
        values.insert(StatusColumn, nodeStatusName(node->status()));
        // Milliseconds become seconds by a floating-point division: 1250 gives 1.25, and the
        // double makes the cell sort as Real.
        values.insert(ProcessingColumn, double(node->processingTime()) / 1000.0);
        values.insert(WarningsColumn, node->warningsText(true, QString()));
        values.insert(InfoColumn, node->infoText(true));
    }
    if (type == Node::TransformType || type == Node::OutputType || type == Node::ChartType) {
        const QVariantList upstream = connectedIds(node, Node::Incoming);
        values.insert(UpstreamColumn, upstream.size());
        if (!upstream.isEmpty())
            values.insert(UpstreamIdsColumn, upstream);
    }
    if (type == Node::InputType || type == Node::TransformType) {
        const QVariantList downstream = connectedIds(node, Node::Outgoing);
        values.insert(DownstreamColumn, downstream.size());
        if (!downstream.isEmpty())
            values.insert(DownstreamIdsColumn, downstream);
    }
    // Other statuses get no cells in these two columns, so no size is shown for data that is not
    // up to date.
    if (node->status() == NodeStatus::UpToDate) {
        values.insert(ColumnsColumn, node->columnCount());
        values.insert(RowsColumn, node->rowCount());
    }
    return values;
}

// The kind decides both how a cell is shown and how it sorts. Only int, double and a variant list
// have a kind of their own; another type, such as a 64-bit integer, falls to Text and would sort
// by characters, 10 before 9.
int kindOf(const QVariant &value)
{
    switch (int(value.type())) {
    case QMetaType::Int: return SortableWidgetItem::Integer;
    case QMetaType::Double: return SortableWidgetItem::Real;
    case QMetaType::QVariantList: return SortableWidgetItem::IntegerList;
    default: return SortableWidgetItem::Text;
    }
}

QTableWidgetItem *makeCell(int column, const QVariant &value)
{
    const int kind = kindOf(value);
    auto *item = new SortableWidgetItem(kind);
    // The raw value sits in a role derived from the kind, where operator< looks for it. Sorting
    // therefore compares values and not the formatted text set below.
    item->setData(Qt::UserRole + kind, value);
    QString text;
    switch (kind) {
    case SortableWidgetItem::Integer:
        // nodeOfRow reads the id back from the text of the Id cell with toInt, so that text must
        // stay plain digits; false is passed for that column alone.
        text = formatInteger(value.toInt(), column != IdColumn);
        break;
    case SortableWidgetItem::Real:
        text = formatDouble(value.toDouble(), true, 3, false);
        break;
    case SortableWidgetItem::IntegerList: {
        QStringList numbers;
        for (const QVariant &number : value.toList())
            numbers.append(QString::number(number.toInt()));
        text = numbers.join(QLatin1Char(','));
        break;
    }
    default:
        text = value.toString();
        // Item texts are the user's own: the tooltip shows them as they are.
        if (text.size() > 15)
            item->setToolTip(plainToolTip(elideText(text, 512, true)));
        break;
    }
    item->setText(text);
    item->setTextAlignment(Qt::AlignVCenter
                           | (kind == SortableWidgetItem::Text ? Qt::AlignLeft : Qt::AlignRight));
    return item;
}

} // namespace

SortableWidgetItem::SortableWidgetItem(int kind)
    : QTableWidgetItem(kind)
{
}

// Replaces the display-data comparison of QTableWidgetItem when the table sorts. Both cells are
// read in the role of this cell's kind, which relies on a column holding one kind throughout.
bool SortableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    const int kind = type();
    const QVariant mine = data(Qt::UserRole + kind);
    const QVariant theirs = other.data(Qt::UserRole + kind);
    switch (kind) {
    case Integer:
        return mine.toInt() < theirs.toInt();
    case Real:
        return mine.toReal() < theirs.toReal();
    // The first differing id decides: 3, 7 comes before 3, 9. If one list is the start of the
    // other, the lengths decide: 3, 7, 9 comes before 3, 7. Of two equal lists neither is less
    // than the other, as sorting requires.
    case IntegerList: {
        const QVariantList a = mine.toList();
        const QVariantList b = theirs.toList();
        const int common = std::min(a.size(), b.size());
        for (int i = 0; i < common; ++i) {
            const int x = a.at(i).toInt();
            const int y = b.at(i).toInt();
            if (x != y)
                return x < y;
        }
        // The longer list of an equal start comes first.
        return a.size() > b.size();
    }
    default:
        return mine.toString() < theirs.toString();
    }
}

NodeSummaryDialog::NodeSummaryDialog(QWidget *parent, GraphScene *scene)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , m_scene(scene)
{
    setObjectName(QStringLiteral("NodeSummaryDialog"));
    setWindowTitle(tr("Item Summary"));
    resize(2000, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(4);
    buttons->setContentsMargins(4, 4, 4, 4);
    m_exportButton = new QToolButton(this);
    m_exportButton->setObjectName(QStringLiteral("m_exportButton"));
    m_exportButton->setText(QStringLiteral("..."));
    m_clipboardButton = new QToolButton(this);
    m_clipboardButton->setObjectName(QStringLiteral("m_clipboardButton"));
    m_clipboardButton->setText(QStringLiteral("..."));
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_clipboardButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_tableWidget = new QTableWidget(this);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->setDropIndicatorShown(false);
    m_tableWidget->setDragDropOverwriteMode(false);
    m_tableWidget->setAlternatingRowColors(true);
    m_tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tableWidget->setSortingEnabled(true);
    m_tableWidget->horizontalHeader()->setStretchLastSection(true);
    m_tableWidget->verticalHeader()->setVisible(true);
    m_tableWidget->verticalHeader()->setSortIndicatorShown(false);
    layout->addWidget(m_tableWidget);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("m_label"));
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    setTabOrder(m_exportButton, m_clipboardButton);
    setTabOrder(m_clipboardButton, m_tableWidget);

    m_exportButton->setIcon(themedIcon(QStringLiteral("document-corner-arrow-right-circle@2x.png")));
    m_exportButton->setToolTip(tr("Export the summary data to a file."));
    m_clipboardButton->setIcon(themedIcon(QStringLiteral("clipboard-arrow-right-circle_2@2x.png")));
    m_clipboardButton->setToolTip(tr("Copy the summary data to the clipboard."));
    connect(m_exportButton, &QToolButton::clicked, this, &NodeSummaryDialog::onClickedExport);
    connect(m_clipboardButton, &QToolButton::clicked, this, &NodeSummaryDialog::onClickedClipboard);
    // Without mouse tracking itemEntered would come only while a mouse button is held, and plain
    // hovering would highlight nothing.
    m_tableWidget->setMouseTracking(true);
    m_tableWidget->horizontalHeader()->setSectionsMovable(true);
    populateTable();
    connect(m_tableWidget, &QTableWidget::itemEntered, this, &NodeSummaryDialog::onItemEntered);
    connect(m_tableWidget, &QTableWidget::itemDoubleClicked, this, &NodeSummaryDialog::onItemDoubleClicked);
    restoreWidgetGeometry(this, QLatin1String(geometryKey), false);
}

// The nodes are the scene's and can outlive the dialog, so the hovered one loses its highlight
// here. The table is a child widget, deleted by the base class after this body, so its header can
// still be read for the layout.
NodeSummaryDialog::~NodeSummaryDialog()
{
    if (m_hoveredItem)
        setRowItemHighlighted(m_hoveredItem, false);
    Settings *settings = Settings::current();
    const QHeaderView *header = m_tableWidget->horizontalHeader();
    QList<int> order;
    QList<int> widths;
    // The index i is a screen position for the order but a logical column for the widths. With the
    // Comment column dragged to the front the order is stored as 15, 0, 1 and so on, while its
    // width stays the sixteenth entry.
    for (int i = 0; i < ColumnCount; ++i) {
        order.append(header->logicalIndex(i));
        widths.append(header->sectionSize(i));
    }
    settings->setItemSummaryColOrder(order);
    settings->setItemSummarySortCol(header->sortIndicatorSection());
    settings->setItemSummarySortOrder(int(header->sortIndicatorOrder()));
    settings->setItemSummaryColWidths(widths);
    saveWidgetGeometry(this, QLatin1String(geometryKey));
}

QString NodeSummaryDialog::columnName(int column)
{
    switch (column) {
    case IdColumn: return tr("Id");
    case TypeColumn: return tr("Type");
    case NameColumn: return tr("Name");
    case UpstreamColumn: return tr("Upstream");
    case UpstreamIdsColumn: return tr("Upstream Ids");
    case DownstreamColumn: return tr("Downstream");
    case DownstreamIdsColumn: return tr("Downstream Ids");
    case ColumnsColumn: return tr("Columns");
    case RowsColumn: return tr("Rows");
    case StatusColumn: return tr("Status");
    case ProcessingColumn: return tr("Processing");
    case ResultColumn: return tr("Result");
    case WarningsColumn: return tr("Warnings");
    case InfoColumn: return tr("Info");
    case LastProcessedColumn: return tr("Last Processed");
    case CommentColumn: return tr("Comment");
    default: return QString();
    }
}

void NodeSummaryDialog::populateTable()
{
    WaitCursor waitCursor;
    UpdateBlocker blocker(m_tableWidget);
    // With sorting on, a cell set in the sort column could move its row at once, and the remaining
    // cells of that item would land in another row. Sorting comes back on after the fill.
    m_tableWidget->setSortingEnabled(false);
    const QList<Node *> nodes = m_scene ? m_scene->nodes() : QList<Node *>();
    m_tableWidget->setColumnCount(ColumnCount);
    m_tableWidget->setRowCount(nodes.size());

    // Filled from the first position on, a move never shifts a position already restored, so a
    // shorter stored list restores exactly its positions. Stored columns outside the table (an edited
    // or damaged store) are left out.
    const Settings *settings = Settings::current();
    QHeaderView *header = m_tableWidget->horizontalHeader();
    const QList<int> order = settings->itemSummaryColOrder();
    for (int i = 0; i < std::min(int(order.size()), int(ColumnCount)); ++i) {
        const int logical = order.at(i);
        if (logical < 0 || logical >= ColumnCount)
            continue;
        // From the order 0, 1, 2 a stored 2, 1, 0 moves section 2 to the front, giving 2, 0, 1,
        // then section 1 to position 1, giving 2, 1, 0; the last step finds section 0 in place
        // already.
        header->moveSection(header->visualIndex(logical), i);
    }
    const QList<int> widths = settings->itemSummaryColWidths();
    const int defaultWidth = int(m_tableWidget->fontMetrics().horizontalAdvance(tr("Downstream Ids")) * 1.1);
    for (int column = 0; column < ColumnCount; ++column)
        m_tableWidget->setColumnWidth(column, column < widths.size() ? widths.at(column) : defaultWidth);

    for (int column = 0; column < ColumnCount; ++column) {
        auto *headerItem = new QTableWidgetItem(columnName(column));
        headerItem->setToolTip(columnDescription(column) + tr("\nClick header to sort by this column."));
        m_tableWidget->setHorizontalHeaderItem(column, headerItem);
    }

    int counts[5] = {0, 0, 0, 0, 0};
    int row = 0;
    for (const Node *node : nodes) {
        const QMap<int, QVariant> values = rowValues(node);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            m_tableWidget->setItem(row, it.key(), makeCell(it.key(), it.value()));
        // rowValues gives a status only to data nodes, so other rows have no cell here to carry an
        // icon.
        if (QTableWidgetItem *status = m_tableWidget->item(row, StatusColumn))
            status->setIcon(QIcon(statusIconPixmap(node->statusIcon(), 24)));
        switch (node->type()) {
        case Node::InputType: ++counts[0]; break;
        case Node::TransformType: ++counts[1]; break;
        case Node::OutputType: ++counts[2]; break;
        case Node::ChartType: ++counts[3]; break;
        case Node::NoteType: ++counts[4]; break;
        default: break;
        }
        ++row;
    }

    // An index outside the table falls back to the Type column, and a stored sort order other than
    // ascending counts as descending.
    int sortColumn = settings->itemSummarySortCol(TypeColumn);
    if (sortColumn < 0 || sortColumn >= ColumnCount)
        sortColumn = TypeColumn;
    const Qt::SortOrder sortOrder =
        settings->itemSummarySortOrder() == Qt::AscendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    // Enabling sorting makes Qt sort at once by the column and order of the header's indicator.
    // The indicator is therefore set first; otherwise that sort could undo the one made here.
    m_tableWidget->sortItems(sortColumn, sortOrder);
    header->setSortIndicator(sortColumn, sortOrder);
    m_tableWidget->setSortingEnabled(true);
    m_tableWidget->setCurrentItem(nullptr);

    const QString labels[] = {tr("Inputs: %1"), tr("Transforms: %1"), tr("Outputs: %1"), tr("Charts: %1"),
                              tr("Notes: %1")};
    QStringList parts;
    for (int kind = 0; kind < 5; ++kind) {
        if (counts[kind] > 0)
            parts.append(labels[kind].arg(counts[kind]));
    }
    m_label->setText(parts.join(QStringLiteral(", ")));
    m_tableWidget->setToolTip(tr("Click a header to sort.\nDrag columns to a different order.\nHover over a row to "
                                 "highlight that item in the Center pane.\nDouble click a row to select that item in "
                                 "the Center pane."));
}

// Finds the node through the Id cell of the item's current row, since sorting moves rows and a row
// number kept from the fill would go stale. Gives null for a null item, an item outside this
// table, a missing scene or a missing Id cell, so callers check the result.
Node *NodeSummaryDialog::nodeOfRow(QTableWidgetItem *item) const
{
    if (!item || item->tableWidget() != m_tableWidget || !m_scene)
        return nullptr;
    const QTableWidgetItem *idItem = m_tableWidget->item(item->row(), IdColumn);
    if (!idItem)
        return nullptr;
    return m_scene->nodeById(idItem->text().toInt());
}

void NodeSummaryDialog::setRowItemHighlighted(QTableWidgetItem *item, bool on)
{
    if (Node *node = nodeOfRow(item)) {
        node->setHighlighted(on);
        node->update();
    }
}

// The old highlight goes off before the new one comes on: both cells may be in the same row, and
// the other order would then leave that node unlit. Cells without an item send no signal, so the
// last highlight stays until another item is entered or the dialog is destroyed.
void NodeSummaryDialog::onItemEntered(QTableWidgetItem *item)
{
    if (m_hoveredItem)
        setRowItemHighlighted(m_hoveredItem, false);
    m_hoveredItem = item;
    if (item)
        setRowItemHighlighted(item, true);
}

void NodeSummaryDialog::onItemDoubleClicked(QTableWidgetItem *item)
{
    Node *node = nodeOfRow(item);
    if (!node)
        return;
    // A node found means that m_scene is set, as nodeOfRow gives null without it. The old
    // selection is cleared first so that this node ends up as the only selected item.
    m_scene->clearSelection();
    node->setSelected(true);
    if (QGraphicsView *view = m_scene->graphView())
        view->ensureVisible(node, 50, 50);
    close();
}

// Copies the table as the user sees it: rows in the current sort order, columns at their screen
// positions, and cells as formatted text rather than raw values. The clipboard and the export both
// use it, so they start from the same content.
Dataset NodeSummaryDialog::summaryDataset() const
{
    WaitCursor waitCursor;
    Dataset dataset;
    const int rows = m_tableWidget->rowCount();
    dataset.resize(rows, ColumnCount);
    const QHeaderView *header = m_tableWidget->horizontalHeader();
    for (int column = 0; column < ColumnCount; ++column) {
        // With Comment dragged to the front, logical column 15 has visual index 0 and fills the
        // first column of the dataset.
        const int visual = header->visualIndex(column);
        const QTableWidgetItem *headerItem = m_tableWidget->horizontalHeaderItem(column);
        dataset.setColumnName(visual, headerItem ? headerItem->text() : columnName(column));
        for (int row = 0; row < rows; ++row) {
            if (const QTableWidgetItem *item = m_tableWidget->item(row, column))
                dataset.setCell(row, visual, item->text());
        }
    }
    return dataset;
}

void NodeSummaryDialog::onClickedClipboard()
{
    const Dataset dataset = summaryDataset();
    QApplication::clipboard()->setMimeData(dataset.toMimeData(int(Settings::current()->copyDataAs())));
}

bool NodeSummaryDialog::exportTo(const QString &path) const
{
    // The export defaults are the summary's format: UTF-8 with a byte-order mark, commas, a header.
    return writeTable(summaryDataset(), path, FileType::DelimitedText, WriteOptions()).ok;
}

void NodeSummaryDialog::onClickedExport()
{
    const QString proposed = QDir(lastDocDir()).filePath(QStringLiteral("summary.csv"));
    const QString answer =
        Prompter::current()->askSavePath(this, tr("Save"), proposed, tr("Summary data (*.csv)"));
    const QString path = QDir::toNativeSeparators(answer);
    if (path.isEmpty())
        return;
    // A summary the user asked for and did not get must not look written.
    if (!exportTo(path))
        showWarningBox(this, tr("Unable to write to '%1'.").arg(path));
}

// The tip waits a second after the dialog shows. With this as the timer's context, the call is
// dropped if the dialog is destroyed before then.
void NodeSummaryDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(1000, this, &NodeSummaryDialog::onShowTip);
}

// The second tip is attempted only when the call for the first returns false, so one showing of
// the window does not bring up both together.
void NodeSummaryDialog::onShowTip()
{
    if (showBalloonTipOnce(m_tableWidget, nullptr, QStringLiteral("tip_summary_hover"), tr("Hover"),
                           tr("Hover over a row to highlight the item in the Center pane."), QString(), 20000, true,
                           true, false))
        return;
    showBalloonTipOnce(m_tableWidget, nullptr, QStringLiteral("tip_summary_double_click"), tr("Double click"),
                       tr("Double click a row to select the item in the Center pane and close this window."),
                       QString(), 20000, true, true, false);
}
