/*
 * Draws the entries of an operator combo's drop-down list with names looked up by row number, and
 * sets a combo up for this. Painting changes only a copy of the style option, so the text held by
 * the model stays as it is.
 */
#include "panels/editors/OperatorComboBoxDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>

#include "transform/FilterOperator.h"

OperatorComboBoxDelegate::OperatorComboBoxDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

void OperatorComboBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Rows 0 to 20 are read as operator codes; a later row keeps the model's own text.
    if (index.row() <= 20)
        item.text = filterOperatorName(static_cast<int>(filterOperatorFromInt(index.row())), false);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
}

void installOperatorDelegate(QComboBox *combo)
{
    if (!combo)
        return;
    // The combo is the delegate's parent and so deletes it; setItemDelegate takes no ownership.
    combo->setItemDelegate(new OperatorComboBoxDelegate(combo));
    const QString widest = filterOperatorName(static_cast<int>(FilterOperator::DoesntMatchRegex), false);
    const int width = QFontMetrics(combo->font()).horizontalAdvance(widest + QStringLiteral("xx")) + 1;
    combo->view()->setMinimumWidth(width);
}
