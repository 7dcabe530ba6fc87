/*
 * Paints a translucent bar first and the standard item over it, so the cell's text lands on top of
 * the bar. The brush is built once in the constructor, and paint() only reads it.
 */
#include "widgets/BarDelegate.h"

#include <QApplication>
#include <QPainter>

BarDelegate::BarDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    QColor color(0x3d7aff);
    color.setAlpha(128);
    m_barBrush = QBrush(color);
}

void BarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (m_showBars) {
        painter->save();
        painter->setClipRect(option.rect);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_barBrush);
        const double fraction = index.data(Qt::UserRole + 1).toDouble();
        // A fraction of 0.25 in a cell 200 pixels wide gives a bar of 50; the clip cuts off
        // fractions above 1.
        const int width = int(option.rect.width() * fraction);
        painter->drawRect(QRect(option.rect.left(), option.rect.top(), width, option.rect.height()));
        painter->restore();
    }
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
}
