/*
 * Shows the source rows behind a value in modal windows, either for one given list of rows or for
 * the value picked in a list of duplicates. Both dialogs copy the wanted rows into a table they
 * hold, and their view reads that member by address. A new selection refills the same member and
 * refreshes the view, and the clipboard button exports whatever that table holds at the time. Each
 * destructor has to delete the view first, while the table still exists.
 */
#include "explore/DrilldownDialog.h"

#include "data/Conversion.h"
#include "data/TableAccess.h"
#include "panels/DataTableModel.h"
#include "panels/DataTableView.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/PlainToolTip.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QToolButton *clipboardButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("m_clipboardButton"));
    button->setText(QStringLiteral("..."));
    button->setIcon(themedIcon(QStringLiteral("clipboard-arrow-right-circle_2@2x.png")));
    button->setToolTip(QObject::tr("Copy the drilldown dataset to the clipboard."));
    return button;
}

// The row has no parent here; addLayout in the dialogs hands it over to their own layout. The
// stretch keeps the button at the left.
QHBoxLayout *buttonRow(QToolButton *button)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    row->addWidget(button);
    row->addStretch(1);
    return row;
}

// Sorts the count column by number.
class CountTreeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Kept beside the text of column 1, which holds the formatted number: as text, 10 would sort
    // before 9.
    int count = 0;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        // The cast is valid only while the tree holds nothing but CountTreeItem objects, which is
        // how the duplicates dialog fills it.
        if (column == 1)
            return count < static_cast<const CountTreeItem &>(other).count;
        return text(column) < other.text(column);
    }
};

// The table of a drill-down window: the data table view, without the actions that filter it.
DataTableView *drilldownView(QWidget *parent)
{
    auto *view = new DataTableView(parent, false);
    view->setObjectName(QStringLiteral("m_tableView"));
    return view;
}

// Shows the table (held by the caller for as long as the view shows it) with its source row
// numbers in the vertical header.
void showTable(DataTableView *view, const Dataset &table, const QStringList &rowLabels)
{
    // A table already known to the view is not set again, though its contents may have changed;
    // the refresh below makes the view take them in. The labels go in first so that rows and
    // numbers change together.
    if (!view->dataModel() || view->dataModel()->dataset() != &table)
        view->setDataset(&table, nullptr, nullptr);
    view->dataModel()->setRowLabels(rowLabels);
    view->refresh();
}

constexpr Qt::WindowFlags dialogFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

} // namespace

// Column count and header are set before the rows, so a list without a valid row still gives a
// table with the source's columns. A label is added only with its row, which keeps both lists
// aligned: rows 4, 99 and 4 of a 10-row source give two rows, both labelled 5.
Dataset Drilldown::buildTable(const Dataset &source, const QList<RowIndex> &rows, bool alwaysCopyHeader,
                              QStringList *rowLabels)
{
    Dataset table;
    table.setColumnCount(source.columnCount());
    // Without a header the list is empty, so copying it always and only with one agree.
    Q_UNUSED(alwaysCopyHeader)
    if (source.hasHeader())
        table.setHeader(source.header());
    rowLabels->clear();
    for (const RowIndex row : rows) {
        if (row.value() < 0 || row.value() >= source.rowCount())
            continue;
        table.appendRow(rowView(source, row).toList());
        rowLabels->append(QString::number(row.value() + 1));
    }
    return table;
}

bool Drilldown::copyToClipboard(QWidget *parent, const Dataset &table)
{
    // Counts cells, not rows: 20,000 rows by 50 columns reach the limit and ask. The 64-bit
    // product matters, since 100,000 by 50,000 would overflow an int.
    if (qint64(table.columnCount()) * table.rowCount() >= 1000000) {
        const QString question = QObject::tr("Are you sure you want to copy %1 rows x %2 cols into the clipboard?")
                                     .arg(table.rowCount())
                                     .arg(table.columnCount());
        if (showWarningBox(parent, question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return false;
    }
    // Begun after the question, so the busy cursor is not shown while the message box waits.
    WaitCursor wait;
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(table.toMimeData(int(Settings::current()->copyDataAs())));
    return true;
}

DrilldownDialog::DrilldownDialog(QWidget *parent, const Dataset &source, const QList<RowIndex> &rows)
    : QDialog(parent, dialogFlags)
{
    WaitCursor wait;
    setObjectName(QStringLiteral("DrilldownDialog"));
    setWindowTitle(tr("Drilldown"));
    resize(800, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_clipboardButton = clipboardButton(this);
    layout->addLayout(buttonRow(m_clipboardButton));
    m_tableView = drilldownView(this);
    layout->addWidget(m_tableView);
    QStringList labels;
    // The rows are copied here, so the dialog does not need the source after construction.
    m_table = Drilldown::buildTable(source, rows, false, &labels);
    showTable(m_tableView, m_table, labels);
    connect(m_clipboardButton, &QToolButton::clicked, this, &DrilldownDialog::onClickedClipboard);
    restoreWidgetGeometry(this, QStringLiteral("drilldown_window_geometry"));
}

// Members are destroyed before the base class deletes child widgets, so a view left to the base
// would outlive m_table.
DrilldownDialog::~DrilldownDialog()
{
    saveWidgetGeometry(this, QStringLiteral("drilldown_window_geometry"));
    // The view reads the table in place: it goes before the table does.
    delete m_tableView;
}

void DrilldownDialog::open(QWidget *parent, const Dataset &source, const QList<RowIndex> &rows)
{
    DrilldownDialog dialog(parent, source, rows);
    dialog.exec();
}

void DrilldownDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_tableView->resizeColumnsToContents();
}

void DrilldownDialog::onClickedClipboard()
{
    Drilldown::copyToClipboard(this, m_table);
}

DrilldownDuplicatesDialog::DrilldownDuplicatesDialog(QWidget *parent, const Dataset &source,
                                                     const QMap<QString, QList<RowIndex>> &duplicates)
    : QDialog(parent, dialogFlags), m_source(source), m_duplicates(duplicates)
{
    WaitCursor wait;
    setUpdatesEnabled(false);
    setObjectName(QStringLiteral("DrilldownDuplicatesDialog"));
    setWindowTitle(tr("Duplicates Drilldown"));
    resize(408, 467);
    auto *layout = new QVBoxLayout(this);
    m_treeWidget = new QTreeWidget(this);
    m_treeWidget->setObjectName(QStringLiteral("m_treeWidget"));
    m_treeWidget->setHeaderLabels({tr("Duplicate Value"), tr("Count")});
    m_treeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeWidget->setDropIndicatorShown(false);
    m_treeWidget->setAlternatingRowColors(true);
    m_treeWidget->setUniformRowHeights(true);
    m_treeWidget->setRootIsDecorated(false);
    m_treeWidget->setAllColumnsShowFocus(true);
    m_treeWidget->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_treeWidget->setToolTip(tr("<html><head/><body><p>Select a value to drilldown to all the rows with that "
                                "value.</p><p>Click column headers to sort.</p></body></html>"));
    layout->addWidget(m_treeWidget);
    m_clipboardButton = clipboardButton(this);
    layout->addLayout(buttonRow(m_clipboardButton));
    m_tableView = drilldownView(this);
    m_tableView->setPlaceholderText(tr("Select a duplicate value"));
    layout->addWidget(m_tableView);
    // The empty table gives the view its model, and with it the address of m_table that later
    // selections reuse.
    showTable(m_tableView, m_table, QStringList());

    QList<QTreeWidgetItem *> items;
    items.reserve(m_duplicates.size());
    for (auto it = m_duplicates.cbegin(); it != m_duplicates.cend(); ++it) {
        auto *item = new CountTreeItem;
        item->count = it.value().size();
        item->setText(0, it.key());
        item->setToolTip(0, plainToolTip(it.key()));
        item->setText(1, formatInteger(item->count, true));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    // Inserted in one go and before sorting is switched on, so the tree does not have to keep its
    // order item by item.
    m_treeWidget->addTopLevelItems(items);
    m_treeWidget->setSortingEnabled(true);
    m_treeWidget->sortByColumn(1, Qt::DescendingOrder);
    // Nothing is selected at the start. The handler is called directly and connected afterwards,
    // so filling and sorting the tree cannot trigger it.
    m_treeWidget->setCurrentItem(nullptr);
    onItemSelectionChanged();
    connect(m_treeWidget, &QTreeWidget::itemSelectionChanged, this, &DrilldownDuplicatesDialog::onItemSelectionChanged);
    connect(m_clipboardButton, &QToolButton::clicked, this, &DrilldownDuplicatesDialog::onClickedClipboard);
    restoreWidgetGeometry(this, QStringLiteral("drilldown_duplicates_window_geometry"));
    setUpdatesEnabled(true);
}

DrilldownDuplicatesDialog::~DrilldownDuplicatesDialog()
{
    saveWidgetGeometry(this, QStringLiteral("drilldown_duplicates_window_geometry"));
    // The view reads the table in place: it goes before the table does.
    delete m_tableView;
}

void DrilldownDuplicatesDialog::open(QWidget *parent, const Dataset &source,
                                     const QMap<QString, QList<RowIndex>> &duplicates)
{
    DrilldownDuplicatesDialog dialog(parent, source, duplicates);
    dialog.exec();
}

// Column 0 holds the map key unchanged, so its text finds the rows again. Assigning to m_table
// keeps its address, so showTable only renews labels and contents.
void DrilldownDuplicatesDialog::onItemSelectionChanged()
{
    WaitCursor wait;
    const QList<QTreeWidgetItem *> selected = m_treeWidget->selectedItems();
    QStringList labels;
    // Without a value the table has no columns, so the view shows its placeholder.
    m_table = selected.isEmpty()
                  ? Dataset()
                  : Drilldown::buildTable(m_source, m_duplicates.value(selected.first()->text(0)), true, &labels);
    showTable(m_tableView, m_table, labels);
}

void DrilldownDuplicatesDialog::onClickedClipboard()
{
    Drilldown::copyToClipboard(this, m_table);
}
