#pragma once

#include <QGraphicsItem>

class Node;

// The button on a node's left edge that ends the connection being drawn at it.
class ConnectToNodeOverlayItem : public QGraphicsItem
{
public:
    explicit ConnectToNodeOverlayItem(Node *node);

    Node *node() const { return m_node; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    Node *m_node;
};
