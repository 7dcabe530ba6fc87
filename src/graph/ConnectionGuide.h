#pragma once

#include <QColor>
#include <QGraphicsPathItem>
#include <QLineF>

// The line drawn from a node to the mouse while the user drags a new connection.
class ConnectionGuide : public QGraphicsPathItem
{
public:
    ConnectionGuide(const QPointF &start, const QColor &color, double width);

    QLineF line() const { return m_line; }
    // Redraws the guide as the line with an arrow head at its end.
    void setLine(const QLineF &line);

private:
    QLineF m_line;
};
