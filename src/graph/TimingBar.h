#pragma once

#include <QGraphicsItem>

// A bar above an item showing the share of a run's time the item took.
class TimingBar : public QGraphicsItem
{
public:
    explicit TimingBar(QGraphicsItem *parent);

    void setFraction(double fraction);
    double fraction() const { return m_fraction; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    double m_fraction = 0;
};
