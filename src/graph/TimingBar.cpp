#include "graph/TimingBar.h"

#include <QPainter>

#include <algorithm>

TimingBar::TimingBar(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
    setPos(4.5, -15.3 - 4);
}

void TimingBar::setFraction(double fraction)
{
    m_fraction = std::min(1.0, std::max(0.0, fraction));
    update();
}

QRectF TimingBar::boundingRect() const
{
    return QRectF(0, 0, 171, 15.3);
}

void TimingBar::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF bar = boundingRect();
    painter->save();
    painter->setPen(Qt::darkGray);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(bar);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0xFD, 0x9A, 0x00));
    painter->drawRect(QRectF(bar.x(), bar.y(), bar.width() * m_fraction, bar.height()));
    painter->restore();
}
