#pragma once

#include <QColor>
#include <QGraphicsObject>

class Node;

// A bar centred above its node that shows the node's share of the processing time of a run: filled
// to the share, green for a small share through yellow and orange to red for all of it.
class TimingBar : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit TimingBar(Node *node);
    ~TimingBar() override;

    Node *node() const { return m_node; }
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }

    // The fill colour of a share between 0 and 1.
    static QColor fillColor(double fraction);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static constexpr qreal Width = 171;
    static constexpr qreal Height = 15.3;

private:
    Node *m_node;
    double m_fraction = 0;
};
