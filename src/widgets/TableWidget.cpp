// TableWidget: the base of the table-shaped option editors: its preferred heights, whole-row
// selection, removing, moving and appending rows with one content change each, combo cells, and
// the keys and events that count as the user's work in a cell.
#include "widgets/TableWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "widgets/InterfaceHelpers.h"
#include "data/SignalsBlocker.h"

TableWidget::TableWidget(QWidget *parent, bool takeDeleteKeys) : QTableWidget(parent), m_takeDeleteKeys(takeDeleteKeys)
{
    // Maximum makes the size hint an upper bound, so a layout gives the table no more height than
    // preferredHeight(), which sizeHint() passes on.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->setMinimumSectionSize(32);
    verticalHeader()->setDefaultSectionSize(verticalHeader()->minimumSectionSize());
}

bool TableWidget::canMoveUp() const
{
    const QList<int> rows = selectedRows();
    return rowCount() > 0 && !rows.isEmpty() && !rows.contains(0);
}

bool TableWidget::canMoveDown() const
{
    const QList<int> rows = selectedRows();
    return rowCount() > 0 && !rows.isEmpty() && !rows.contains(lastRow());
}

namespace {

// The header's height as the view lays it out, also before the table is first shown.
int headerHeight(const QHeaderView *header)
{
    return qMax(header->minimumHeight(), header->sizeHint().height());
}

} // namespace

int TableWidget::preferredHeight() const
{
    const int header = horizontalHeader()->isHidden() ? 0 : headerHeight(horizontalHeader());
    int content = header + verticalHeader()->length() + 2 * frameWidth();
    if (horizontalScrollBar()->isVisible())
        content += horizontalScrollBar()->height();
    // Two default rows plus header and frame: with a header of 30, rows of 32 and a frame of 1,
    // that is 30 + 2 * 33 = 96, so a table with one such row (64) still gets 96.
    const int floor = header + 2 * (verticalHeader()->defaultSectionSize() + frameWidth());
    const int height = qMax(content, floor);
    const int available = screenAvailableHeight(this);
    return available > 0 ? qMin(height, available) : height;
}

// Hides QWidget::minimumHeight(), which is not virtual: a call through a QWidget pointer returns
// the widget's own minimum, not this value.
int TableWidget::minimumHeight() const
{
    int height = headerHeight(horizontalHeader()) + 2;
    const int rows = qMin(5, rowCount());
    for (int row = 0; row < rows; ++row)
        height += verticalHeader()->sectionSize(row);
    if (horizontalScrollBar()->isVisible())
        height += horizontalScrollBar()->height();
    return height;
}

QList<int> TableWidget::selectedRows() const
{
    QList<int> rows;
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    for (const QTableWidgetSelectionRange &range : ranges) {
        // A range must span the first to the last column; single selected cells do not make their
        // row count as selected.
        if (range.leftColumn() != 0 || range.rightColumn() != columnCount() - 1)
            continue;
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            // Ranges can overlap, and a row listed twice would make removeSelectedRows() take away
            // the row that moved into its place.
            if (!rows.contains(row))
                rows.append(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TableWidget::selectedRowCount() const
{
    return selectedRows().size();
}

bool TableWidget::isRowSelected(int row) const
{
    return selectedRows().contains(row);
}

QList<int> TableWidget::allRowNumbers() const
{
    QList<int> rows;
    rows.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        rows.append(row);
    return rows;
}

void TableWidget::removeSelectedRows()
{
    const int current = currentRow();
    const int currentCol = currentColumn();
    const QList<int> rows = selectedRows();
    // From the bottom up, since removing a row renumbers those below it. With rows 1 and 3
    // selected, removing 1 first would leave the old row 4 at number 3.
    for (int i = rows.size() - 1; i >= 0; --i)
        removeRow(rows.at(i));
    setFocus();
    clearSelection();
    // With five rows, the current one 4, and rows 3 and 4 removed, min(4, 2) makes row 2 current.
    // An emptied table, or no current cell before, gives -1 and nothing is selected.
    const int next = qMin(current, rowCount() - 1);
    if (next >= 0)
        setCurrentCell(next, qMax(currentCol, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TableWidget::removeAllRows()
{
    while (rowCount() > 0)
        removeRow(rowCount() - 1);
}

void TableWidget::clearCurrentKeepSelection()
{
    const QItemSelection selection = selectionModel()->selection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

// Needs row >= 1. For row 3, the empty row goes in at 2, the old 2 becomes 3 and the moving one 4;
// its cells go to 2 and row 4 is removed. The table's signals stay blocked, so callers announce
// the change.
void TableWidget::moveRowUpOne(int row)
{
    SignalsBlocker blocker;
    blocker.add(this);
    // Through an empty row above, so that items and cell widgets move with their state and
    // connections instead of being rebuilt.
    insertRow(row - 1);
    for (int column = 0; column < columnCount(); ++column) {
        if (QTableWidgetItem *moving = takeItem(row + 1, column))
            setItem(row - 1, column, moving);
        else if (QWidget *widget = cellWidget(row + 1, column))
            setCellWidget(row - 1, column, widget);
    }
    removeRow(row + 1);
}

void TableWidget::selectRows(const QList<int> &rows)
{
    for (int row : rows)
        selectionModel()->select(model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TableWidget::scrollToRow(int row)
{
    if (QTableWidgetItem *first = item(row, 0))
        scrollToItem(first);
}

void TableWidget::moveSelectedRowsUp()
{
    QList<int> moved;
    // Top to bottom from row 1, as row 0 has nowhere to go. Each move leaves the rows below at
    // their numbers, so the selection can be asked again: with 1 and 2 selected, A B C D becomes B
    // A C D, then B C A D.
    for (int row = 1; row < rowCount(); ++row) {
        if (isRowSelected(row)) {
            moveRowUpOne(row);
            moved.append(row - 1);
        }
    }
    setFocus();
    clearSelection();
    selectRows(moved);
    if (!moved.isEmpty())
        scrollToRow(moved.last());
}

void TableWidget::moveSelectedRowsDown()
{
    QList<int> moved;
    // A row goes down by lifting the one below it. It stays selected at row + 1, so a loop from
    // the top would meet it again and carry it to the end; going upwards does not revisit it.
    for (int row = rowCount() - 2; row >= 0; --row) {
        if (isRowSelected(row)) {
            moveRowUpOne(row + 1);
            moved.append(row + 1);
        }
    }
    setFocus();
    clearSelection();
    selectRows(moved);
    if (!moved.isEmpty())
        scrollToRow(moved.first());
}

bool TableWidget::isComboPopupOpen(int column) const
{
    const auto open = [](const QComboBox *combo) { return combo->view() && combo->view()->isVisible(); };
    for (int row = 0; row < rowCount(); ++row) {
        const QWidget *widget = cellWidget(row, column);
        if (!widget)
            continue;
        if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            if (open(combo))
                return true;
            continue;
        }
        // findChildren() does not return the widget itself, hence the direct check above.
        const QList<QComboBox *> combos = widget->findChildren<QComboBox *>();
        for (const QComboBox *combo : combos) {
            if (open(combo))
                return true;
        }
    }
    return false;
}

void TableWidget::clearCell(int row, int column)
{
    if (cellWidget(row, column))
        removeCellWidget(row, column); // hides it and deletes it later
    delete takeItem(row, column);
}

QComboBox *TableWidget::setComboCell(int row, int column, const QStringList &items, int currentIndex)
{
    clearCell(row, column);
    auto *combo = new QComboBox(this);
    combo->addItems(items);
    if (currentIndex >= 0 && currentIndex < items.size())
        combo->setCurrentIndex(currentIndex);
    setCellWidget(row, column, combo);
    installWheelFilter(combo);
    // Connected after the index is set, so filling the combo emits no contentChanged.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TableWidget::contentChanged);
    return combo;
}

QSize TableWidget::sizeHint() const
{
    QSize hint = QTableWidget::sizeHint();
    hint.setHeight(preferredHeight());
    return hint;
}

void TableWidget::onDel()
{
    {
        // The scope ends before the emit below, or the table's own contentChanged would be blocked
        // too.
        SignalsBlocker blocker;
        blocker.add(this);
        removeSelectedRows();
    }
    // The size hint depends on the rows, so the layout has to ask for it again.
    updateGeometry();
    emit contentChanged();
}

void TableWidget::onClear()
{
    {
        SignalsBlocker blocker;
        blocker.add(this);
        removeAllRows();
    }
    updateGeometry();
    emit contentChanged();
}

void TableWidget::onUp()
{
    moveSelectedRowsUp();
    emit contentChanged();
}

void TableWidget::onDown()
{
    moveSelectedRowsDown();
    emit contentChanged();
}

bool TableWidget::event(QEvent *event)
{
    // Qt sends ShortcutOverride before it runs a shortcut; accepting it makes the key arrive as an
    // ordinary key press instead, which handleRowKeys() can then act on.
    if (m_takeDeleteKeys && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            event->accept();
            return true;
        }
    }
    return QTableWidget::event(event);
}

bool TableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInteraction(event))
        emit userInteraction();
    return QTableWidget::eventFilter(watched, event);
}

void TableWidget::appendRow(const std::function<void(int row)> &fill)
{
    {
        SignalsBlocker blocker;
        blocker.add(this);
        const int row = rowCount();
        insertRow(row);
        // The row already exists here, so fill can set its cells; the signals this raises on the
        // table are held back, and one contentChanged follows at the end.
        fill(row);
        scrollToRow(row);
        setFocus();
        setCurrentCell(row, 0);
    }
    updateGeometry();
    emit contentChanged();
}

bool TableWidget::handleRowKeys(QKeyEvent *event, const std::function<void()> &addRow)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // onDel() emits contentChanged even when it removes nothing, so an empty selection is
        // caught here; the key still counts as handled.
        if (!selectedRows().isEmpty())
            onDel();
        return true;
    case Qt::Key_Insert:
        addRow();
        return true;
    default:
        return false;
    }
}
