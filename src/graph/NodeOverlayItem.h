#pragma once

#include <QGraphicsObject>

class Node;

// A round "+" button on a node's edge, a child of the node. The scene tells the two kinds apart by
// their item type: one starts a connection from the node, the other ends the connection being drawn
// at it. While the pointer is over the button the pointing hand shows.
class NodeOverlayItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit NodeOverlayItem(Node *node);
    ~NodeOverlayItem() override;

    Node *node() const { return m_node; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static constexpr qreal Side = 40;
    static constexpr qreal OverlayZ = 9999;

signals:
    void clicked(Node *node);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    // Gives back the hand cursor when this button put it up; an override cursor that someone else
    // set (the wait cursor of a run) stays.
    void restoreCursor();

    Node *m_node;
    bool m_cursorSet = false;
};
