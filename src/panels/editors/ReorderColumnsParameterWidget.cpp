// The Reorder editor: the input's columns in a list reordered by dragging or by the move, sort and
// reset buttons, the moved columns kept selected; each change is one undo step.
#include "panels/editors/ReorderColumnsParameterWidget.h"

#include "data/Dataset.h"
#include "data/SignalsBlocker.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/ReorderListWidget.h"
#include "widgets/SmartSortListWidgetitem.h"
#include "widgets/UpdateBlocker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Fills the list once before any signal is connected, so building the editor commits nothing. The
// parameter may be null: the list then stays empty, and the helpers that read the parameter return
// early.
ReorderColumnsParameterWidget::ReorderColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterWidget(parameter)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    auto *layout = editorColumnLayout(this);
    auto *row = new QHBoxLayout;
    auto makeButton = [this, row](const char *icon, const QString &toolTip) {
        return addRowButton(this, row, QLatin1String(icon), toolTip);
    };
    const QKeySequence topKey(Qt::ALT | Qt::Key_Up);
    const QKeySequence bottomKey(Qt::ALT | Qt::Key_Down);
    m_top = makeButton("arrow-top@2x.png", tr("Move selected column(s) first in column order. (%1)")
                           .arg(topKey.toString(QKeySequence::NativeText)));
    // The shortcut belongs to the button, so it does nothing while onUpdateButtonStatus has the
    // button disabled.
    m_top->setShortcut(topKey);
    m_up = makeButton("arrow-up@2x.png", tr("Move selected column(s) up column order."));
    m_down = makeButton("arrow-down@2x.png", tr("Move selected column(s) down column order."));
    m_bottom = makeButton("arrow-end@2x.png", tr("Move selected column(s) last in column order (%1).")
                              .arg(bottomKey.toString(QKeySequence::NativeText)));
    m_bottom->setShortcut(bottomKey);
    m_sortAscending = makeButton("sort-down@2x.png", tr("Sort columns in ascending order of name."));
    m_sortDescending = makeButton("sort-up@2x.png", tr("Sort columns in descending order of name."));
    m_reset = makeButton("refresh@2x.png", tr("Reset column order to original."));
    row->addStretch();
    layout->addLayout(row);
    m_list = new ReorderListWidget(this);
    m_list->setToolTip(tr("Drag columns to re-order."));
    layout->addWidget(m_list);

    // Taken before updateFromParameter, which can apply a pending value. This is the order that
    // onReset returns to: the one the parameter held when the editor was made, not necessarily the
    // source's own order.
    if (parameter)
        m_startValue = parameter->value();
    updateFromParameter();
    onUpdateButtonStatus();

    connect(m_top, &QToolButton::clicked, this, &ReorderColumnsParameterWidget::onMoveTop);
    connect(m_up, &QToolButton::clicked, this, &ReorderColumnsParameterWidget::onMoveUp);
    connect(m_down, &QToolButton::clicked, this, &ReorderColumnsParameterWidget::onMoveDown);
    connect(m_bottom, &QToolButton::clicked, this, &ReorderColumnsParameterWidget::onMoveBottom);
    connect(m_sortAscending, &QToolButton::clicked, this, &ReorderColumnsParameterWidget::onSortAscending);
    connect(m_sortDescending, &QToolButton::clicked, this, &ReorderColumnsParameterWidget::onSortDescending);
    connect(m_reset, &QToolButton::clicked, this, &ReorderColumnsParameterWidget::onReset);
    // Only moves inside the model, as from a drag, arrive here. The button slots take and insert
    // items or sort them, which the model reports as other changes, so those slots commit through
    // finishEdit instead.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, &ReorderColumnsParameterWidget::onChanged);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ReorderColumnsParameterWidget::onUpdateButtonStatus);
}

// Turns a stored order, which may be out of date, into one that fits the source now. With source
// columns A, B, C and a stored order C, X, A the result is C, A, B: X is dropped because the
// source has no such id, and B follows the named ones. Without a parameter or column source the
// result is empty.
QList<ColumnId> ReorderColumnsParameterWidget::orderedIds(const QVariant &order) const
{
    Parameter *p = parameter();
    if (!p || !p->columnSource())
        return {};
    const Dataset &data = p->columnSource()->dataset();
    QList<ColumnId> ids;
    for (const ColumnId &id : ColumnId::orderLike(data.columnIds(), ColumnId::listFromVariant(order))) {
        if (data.indexOfColumnId(id).isValid())
            ids.append(id);
    }
    return ids;
}

// Rebuilds the list from scratch, so the selection is lost and callers must restore it if they
// want it. Without a parameter or column source the present items stay. The list's signals are
// blocked, so callers also refresh the buttons themselves.
void ReorderColumnsParameterWidget::fillFrom(const QVariant &order)
{
    Parameter *p = parameter();
    if (!p || !p->columnSource())
        return;
    SignalsBlocker blocker;
    blocker.add(m_list);
    UpdateBlocker updates(m_list);
    m_list->clear();
    const Dataset &data = p->columnSource()->dataset();
    for (const ColumnId &id : orderedIds(order)) {
        auto *item = new SmartSortListWidgetitem(data.columnName(data.indexOfColumnId(id)), m_list);
        // The id travels with the item through every move and sort. value() reads it back from
        // here, so two columns with the same name stay distinct.
        item->setData(Qt::UserRole, id.toVariant());
    }
}

// Loads the parameter's order into the list without committing anything, as the signals of both
// the editor and the list are blocked meanwhile.
void ReorderColumnsParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    const bool pending = applyPendingValue();
    SignalsBlocker blocker;
    blocker.add(this);
    blocker.add(m_list);
    UpdateBlocker updates(this);
    // Must be read before fillFrom clears the list. The selection is kept by position, not by
    // column, so after a changed order the same rows are selected, perhaps with other columns in
    // them.
    const QList<int> selected = selectedPositions();
    // The items stay as they are when a pending value was just applied or when the source is not
    // processed yet.
    if (!pending && isColumnSourceProcessed())
        fillFrom(p->value());
    if (m_list->count() > 0) {
        const int height = m_list->sizeHintForRow(0);
        // The scroll zone at the edges follows the row height: rows of 20 pixels give a margin of
        // 15.
        if (height > 0)
            m_list->setAutoScrollMargin(int(0.75 * height));
    }
    for (int position : selected) {
        // The new list can be shorter than the old one; item() then gives null and that position
        // is dropped.
        if (QListWidgetItem *item = m_list->item(position))
            item->setSelected(true);
    }
    // Without the source's columns the list is empty, and a reset or sort would write an empty order.
    m_list->setEnabled(canEditColumns());
    if (!p->toolTip().isEmpty())
        m_list->setToolTip(p->toolTip());
}

// Any mouse button held down counts as an open popup, which covers a drag in progress in the list.
bool ReorderColumnsParameterWidget::isPopupOpen() const
{
    return QApplication::mouseButtons() != Qt::NoButton;
}

QVariant ReorderColumnsParameterWidget::value() const
{
    QList<ColumnId> ids;
    ids.reserve(m_list->count());
    for (int row = 0; row < m_list->count(); ++row)
        ids.append(ColumnId::fromVariant(m_list->item(row)->data(Qt::UserRole)));
    return ColumnId::listToVariant(ids);
}

// The rows come in ascending order whatever order they were clicked in. The move slots and
// onUpdateButtonStatus rely on this when they use first() and last() or walk the rows in one
// direction.
QList<int> ReorderColumnsParameterWidget::selectedPositions() const
{
    QList<int> positions;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->isSelected())
            positions.append(row);
    }
    return positions;
}

void ReorderColumnsParameterWidget::selectMoved(const QList<int> &positions)
{
    {
        UpdateBlocker updates(m_list);
        m_list->clearSelection();
        // NoUpdate moves only the current row. The default would change the selection as well.
        if (!positions.isEmpty())
            m_list->setCurrentRow(positions.first(), QItemSelectionModel::NoUpdate);
        for (int position : positions) {
            if (QListWidgetItem *item = m_list->item(position))
                item->setSelected(true);
        }
    }
    m_list->setFocus();
}

// Common end of the button slots: the buttons are refreshed for the new order, then the whole
// order is committed once, however many items moved.
void ReorderColumnsParameterWidget::finishEdit()
{
    onUpdateButtonStatus();
    commitValue();
}

void ReorderColumnsParameterWidget::onChanged()
{
    onUpdateButtonStatus();
    commitValue();
}

// Moves the selected rows to the top in their present order. With rows 1 and 3 of A, B, C, D
// selected, B goes to 0 and D to 1, giving B, D, A, C. Inserting at i shifts only rows above the
// one just taken, so the later positions stay valid.
void ReorderColumnsParameterWidget::onMoveTop()
{
    const QList<int> selected = selectedPositions();
    QList<int> moved;
    {
        UpdateBlocker updates(m_list);
        SignalsBlocker blocker;
        blocker.add(m_list);
        for (int i = 0; i < selected.size(); ++i) {
            QListWidgetItem *item = m_list->takeItem(selected.at(i));
            m_list->insertItem(i, item);
            moved.append(i);
        }
    }
    selectMoved(moved);
    finishEdit();
}

// Walks from the top, so each row moves into the place its predecessor has left. Rows 1 and 2 of
// A, B, C, D give B, C, A, D and the new positions 0 and 1.
void ReorderColumnsParameterWidget::onMoveUp()
{
    const QList<int> selected = selectedPositions();
    QList<int> moved;
    {
        UpdateBlocker updates(m_list);
        SignalsBlocker blocker;
        blocker.add(m_list);
        for (int a : selected) {
            if (a <= 0)
                continue;
            QListWidgetItem *item = m_list->takeItem(a);
            m_list->insertItem(a - 1, item);
            moved.append(a - 1);
        }
    }
    selectMoved(moved);
    finishEdit();
}

// Walks from the bottom, unlike onMoveUp. Rows 1 and 2 of A, B, C, D give A, B, D, C and then A,
// D, B, C. From the top, B would land in row 2 and be taken again in place of C.
void ReorderColumnsParameterWidget::onMoveDown()
{
    const QList<int> selected = selectedPositions();
    QList<int> moved;
    {
        UpdateBlocker updates(m_list);
        SignalsBlocker blocker;
        blocker.add(m_list);
        for (int i = selected.size() - 1; i >= 0; --i) {
            const int b = selected.at(i);
            if (b >= m_list->count() - 1)
                continue;
            QListWidgetItem *item = m_list->takeItem(b);
            m_list->insertItem(b + 1, item);
            // Prepending undoes the backward walk, so the positions are ascending again.
            moved.prepend(b + 1);
        }
    }
    selectMoved(moved);
    finishEdit();
}

void ReorderColumnsParameterWidget::onMoveBottom()
{
    const QList<int> selected = selectedPositions();
    QList<int> moved;
    {
        UpdateBlocker updates(m_list);
        SignalsBlocker blocker;
        blocker.add(m_list);
        QList<QListWidgetItem *> items;
        // Taking from the last row up keeps the remaining positions valid. The list no longer owns
        // the taken items, so each must be added back below.
        for (int i = selected.size() - 1; i >= 0; --i)
            items.prepend(m_list->takeItem(selected.at(i)));
        for (QListWidgetItem *item : items)
            m_list->addItem(item);
        for (int i = 0; i < items.size(); ++i)
            moved.append(m_list->count() - items.size() + i);
    }
    selectMoved(moved);
    finishEdit();
}

void ReorderColumnsParameterWidget::onSortAscending()
{
    {
        UpdateBlocker updates(m_list);
        m_list->sortItems(Qt::AscendingOrder);
    }
    finishEdit();
}

void ReorderColumnsParameterWidget::onSortDescending()
{
    {
        UpdateBlocker updates(m_list);
        m_list->sortItems(Qt::DescendingOrder);
    }
    finishEdit();
}

// Goes back to the start order as an ordinary edit that is committed like the others. Nothing is
// selected afterwards, so the move buttons end up disabled.
void ReorderColumnsParameterWidget::onReset()
{
    {
        UpdateBlocker updates(m_list);
        m_list->clearSelection();
        fillFrom(m_startValue);
    }
    finishEdit();
}

void ReorderColumnsParameterWidget::onUpdateButtonStatus()
{
    const QList<int> selected = selectedPositions();
    const int n = m_list->count();
    const bool editable = canEditColumns();
    // A selection that already touches the top disables Top and Up, even if other selected rows
    // could still move; Down and Bottom do the same at the other end.
    m_top->setEnabled(editable && !selected.isEmpty() && selected.first() != 0);
    m_up->setEnabled(m_top->isEnabled());
    m_down->setEnabled(editable && !selected.isEmpty() && selected.last() != n - 1);
    m_bottom->setEnabled(m_down->isEnabled());
    bool unsortedUp = false;
    bool unsortedDown = false;
    // Compares neighbours with the items' own operator, as sorting does. A, C, B sets both flags,
    // since B is less than C and A less than C. Equal names set neither, so a list of equal names
    // offers no sort.
    for (int row = 1; row < n; ++row) {
        if (*m_list->item(row) < *m_list->item(row - 1))
            unsortedUp = true;
        if (*m_list->item(row - 1) < *m_list->item(row))
            unsortedDown = true;
    }
    m_sortAscending->setEnabled(editable && n >= 2 && unsortedUp);
    m_sortDescending->setEnabled(editable && n >= 2 && unsortedDown);
    // Compared as shown: a stored order that names only some columns shows all of them.
    m_reset->setEnabled(editable && value() != ColumnId::listToVariant(orderedIds(m_startValue)));
}
