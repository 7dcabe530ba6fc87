#pragma once

#include <QColor>
#include <QGraphicsPathItem>
#include <QLineF>

// The arrow drawn from a node's right edge to the mouse while the user draws a new connection. It
// keeps the line it was created with; the drawn path follows the mouse.
class ConnectionGuide : public QGraphicsPathItem
{
public:
    ConnectionGuide(const QLineF &line, const QColor &color, qreal width);

    QLineF line() const { return m_line; }
    // Draws the guide along the line, with an arrow head at its end; the stored line stays.
    void updatePath(const QLineF &line);

    // Above every item, connection and overlay.
    static constexpr qreal GuideZ = 99999;

private:
    QLineF m_line;
};
