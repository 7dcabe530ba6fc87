/*
 * Shows columns as checkable rows and reports the checked ones by number, counted from 1. The
 * view's own check handling is switched off, so clicks and the Space key both go through toggle(),
 * which flips the state, repaints and emits itemToggled(). Code sets states through setColumns()
 * and setCheckedColumns() without that signal. The check states in the items are the only record;
 * the counts and the warning are worked out from them on each call.
 */
#include "widgets/ColumnsListWidget.h"

#include "widgets/ColumnComboDelegate.h"
#include "widgets/InterfaceHelpers.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

ColumnsListWidget::ColumnsListWidget(QWidget *parent) : WarningFramed(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    setItemDelegate(new ColumnListViewDelegate(this));
    // Every row has the same two-line height; letting the view assume so keeps lists of tens of
    // thousands of columns quick to fill and to filter.
    setUniformItemSizes(true);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnsListWidget::onScrollChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ColumnsListWidget::onScrollChanged);
    connect(this, &QListWidget::itemClicked, this, &ColumnsListWidget::onItemClicked);
}

ColumnsListWidget::~ColumnsListWidget() = default;

// Appends to the rows already there. The checked numbers count within texts, not within the whole
// list.
void ColumnsListWidget::setColumns(const QStringList &texts, const QVariantList &values,
                                   const QList<int> &checkedNumbers)
{
    const int first = count();
    // One slot more than there are texts, so numbers serve as indexes and slot 0 stays unused.
    // With three texts and the numbers 1, 3 and 7, slots 1 and 3 are set and 7 is ignored.
    QVector<bool> checked(texts.size() + 1, false);
    for (int number : checkedNumbers) {
        if (number >= 1 && number <= texts.size())
            checked[number] = true;
    }
    for (int i = 0; i < texts.size(); ++i) {
        // Items made without a view and inserted afterwards skip the per-item model notifications.
        auto *item = new QListWidgetItem(texts.at(i));
        if (i < values.size())
            item->setData(Qt::UserRole, values.at(i));
        // Were the flag left on, a click on the box would be handled by the view and then undone
        // by toggle().
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setCheckState(checked.at(i + 1) ? Qt::Checked : Qt::Unchecked);
        insertItem(first + i, item);
    }
    const int rows = std::min(count(), 3);
    // Room for up to three rows: at 44 pixels each and with no scroll bar that is 134, and never
    // less than 50.
    setMinimumHeight(std::max(50, rowHeight() * rows + visibleHorizontalBarHeight() + 2));
}

void ColumnsListWidget::setCheckedColumns(const QList<int> &checkedNumbers)
{
    QVector<bool> checked(count() + 1, false);
    for (int number : checkedNumbers) {
        if (number >= 1 && number <= count())
            checked[number] = true;
    }
    // The earlier blocking state is kept and put back, so a block set by a caller outlasts this
    // method.
    const bool wasBlocked = blockSignals(true);
    for (int row = 0; row < count(); ++row) {
        const Qt::CheckState state = checked.at(row + 1) ? Qt::Checked : Qt::Unchecked;
        QListWidgetItem *it = item(row);
        if (it->checkState() != state)
            it->setCheckState(state);
    }
    blockSignals(wasBlocked);
    // The answer of showsWarning() depends on all rows, so the whole viewport is repainted rather
    // than the changed rows.
    viewport()->update();
}

QList<int> ColumnsListWidget::checkedColumns() const
{
    QList<int> numbers;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->checkState() != Qt::Unchecked)
            numbers.append(row + 1);
    }
    return numbers;
}

int ColumnsListWidget::checkedCount() const
{
    int checked = 0;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->checkState() == Qt::Checked)
            ++checked;
    }
    return checked;
}

// Asks for the height of all rows, limited to the screen: 20 rows of 44 pixels need 882, but get
// 800 if no more is available.
QSize ColumnsListWidget::sizeHint() const
{
    QSize size = QListWidget::sizeHint();
    int height = std::max(50, rowHeight() * count() + visibleHorizontalBarHeight() + 2);
    const int available = screenAvailableHeight(this);
    if (available > 0)
        height = std::min(height, available);
    size.setHeight(height);
    return size;
}

void ColumnsListWidget::onScrollChanged()
{
    // Scrolling shifts what is already painted, so the viewport is drawn afresh while the warning
    // is on.
    if (showsWarning())
        viewport()->update();
}

void ColumnsListWidget::onItemClicked(QListWidgetItem *listItem)
{
    toggle(listItem);
}

void ColumnsListWidget::keyPressEvent(QKeyEvent *event)
{
    // The base class does not flip the state on Space, as the items are not user-checkable, so
    // toggle() below does it once.
    QListWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Space && currentItem())
        toggle(currentItem());
}

QString ColumnsListWidget::emptyHint() const
{
    return count() == 0 ? tr("No columns") : QString();
}

void ColumnsListWidget::toggle(QListWidgetItem *item)
{
    if (!item)
        return;
    // The state changes before the signal, so a receiver that calls checkedColumns() gets the new
    // selection.
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    viewport()->update();
    emit itemToggled(item);
}

// An enabled list warns when it is empty or has no checked row; the search ends at the first
// checked one.
bool ColumnsListWidget::showsWarning() const
{
    if (!isEnabled())
        return false;
    if (count() == 0)
        return true;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->checkState() == Qt::Checked)
            return false;
    }
    return true;
}

int ColumnsListWidget::rowHeight() const
{
    if (count() == 0)
        return 0;
    // Row 0 stands for all rows, as the list uses uniform item sizes.
    return std::max(0, sizeHintForRow(0));
}

int ColumnsListWidget::visibleHorizontalBarHeight() const
{
    // A hidden bar still has a height, so its visibility is tested first.
    return horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0;
}
