/*
 * Draws a round plus button on top of a node and turns a mouse release on it into the clicked
 * signal, which carries the node. The button starts hidden, so its creator has to place it and
 * then show it. The hand cursor belongs to the whole application, so m_cursorSet records whether
 * this button put it up. Leaving and destruction both give it back through restoreCursor, where
 * the flag makes a second call harmless.
 */
#include "graph/NodeOverlayItem.h"

#include "graph/Node.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

NodeOverlayItem::NodeOverlayItem(Node *node)
    : QGraphicsObject(node)
    , m_node(node)
{
    setZValue(OverlayZ);
    setAcceptHoverEvents(true);
    hide();
}

NodeOverlayItem::~NodeOverlayItem()
{
    Node::fileInSceneIndex(this);
    // A button deleted under the pointer gets no leave event, so without this the hand cursor
    // would stay.
    restoreCursor();
}

QRectF NodeOverlayItem::boundingRect() const
{
    return QRectF(0, 0, Side, Side);
}

void NodeOverlayItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QColor grey(75, 75, 75);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPen pen = painter->pen();
    pen.setCapStyle(Qt::RoundCap);
    pen.setColor(Qt::white);
    pen.setWidthF(3);
    painter->setPen(pen);
    painter->setOpacity(0.9);

    // Half of the 3-wide pen comes off each side, so the white ring stays within the 40 by 40
    // square.
    QRectF r = boundingRect().adjusted(1.5, 1.5, -1.5, -1.5);
    painter->setBrush(QBrush(grey));
    painter->drawEllipse(r);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(r);

    painter->setOpacity(1);
    const qreal inset = 0.3 * r.width();
    const QRect plus = r.adjusted(inset, inset, -inset, -inset).toRect();
    const int middleY = plus.top() + plus.height() / 2;
    const int middleX = plus.left() + plus.width() / 2;
    painter->drawLine(QPoint(plus.left(), middleY), QPoint(plus.right(), middleY));
    painter->drawLine(QPoint(middleX, plus.bottom()), QPoint(middleX, plus.top()));

    r.adjust(-1.5, -1.5, 1.5, 1.5);
    pen.setWidthF(1);
    pen.setColor(grey);
    painter->setPen(pen);
    painter->drawEllipse(r);
    painter->restore();
}

void NodeOverlayItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    // Override cursors stack up; one pushed over a wait cursor would hide it.
    if (!QApplication::overrideCursor()) {
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        m_cursorSet = true;
    }
    QGraphicsObject::hoverEnterEvent(event);
}

void NodeOverlayItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    restoreCursor();
    QGraphicsObject::hoverLeaveEvent(event);
}

void NodeOverlayItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepted so that the release comes here too.
    event->accept();
}

void NodeOverlayItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsObject::mouseReleaseEvent(event);
    // Emitted last, so nothing here uses the button after a slot has run.
    emit clicked(m_node);
}

void NodeOverlayItem::restoreCursor()
{
    if (!m_cursorSet)
        return;
    m_cursorSet = false;
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
