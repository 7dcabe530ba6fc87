#pragma once

#include <QGraphicsItem>

class Node;

// The button on a node's right edge that starts a new connection from it.
class ConnectFromNodeOverlayItem : public QGraphicsItem
{
public:
    explicit ConnectFromNodeOverlayItem(Node *node);

    Node *node() const { return m_node; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    Node *m_node;
};
