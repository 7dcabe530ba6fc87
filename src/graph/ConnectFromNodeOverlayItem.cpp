#include "graph/ConnectFromNodeOverlayItem.h"

#include "graph/Node.h"

#include <QPainter>

ConnectFromNodeOverlayItem::ConnectFromNodeOverlayItem(Node *node)
    : QGraphicsItem(node)
    , m_node(node)
{
    setZValue(1);
}

QRectF ConnectFromNodeOverlayItem::boundingRect() const
{
    return QRectF(0, 0, 24, 24);
}

void ConnectFromNodeOverlayItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, 2));
    painter->setBrush(QColor(0x00, 0x80, 0x00));
    painter->drawEllipse(boundingRect().adjusted(1, 1, -1, -1));
    painter->drawLine(QPointF(7, 12), QPointF(17, 12));
    painter->drawLine(QPointF(12, 7), QPointF(12, 17));
    painter->restore();
}
