/*
 * Draws a straight stroke between the line's two ends and adds an arrow head polygon. The
 * constructor and later updates share updatePath, so both give the same shape.
 */
#include "graph/ConnectionGuide.h"

#include "graph/Connection.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

ConnectionGuide::ConnectionGuide(const QLineF &line, const QColor &color, qreal width)
    : m_line(line)
{
    setZValue(GuideZ);
    setPen(QPen(QBrush(color), width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    setBrush(QBrush(color));
    updatePath(line);
}

void ConnectionGuide::updatePath(const QLineF &line)
{
    QPainterPath path(line.p1());
    path.lineTo(line.p2());
    path.addPolygon(arrowHeadPolygon(line, HalfTurn / 3, 8));
    setPath(path);
}
