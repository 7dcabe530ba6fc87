#include "graph/ConnectionGuide.h"

#include "graph/Connection.h"

#include <QPainterPath>
#include <QPen>

ConnectionGuide::ConnectionGuide(const QPointF &start, const QColor &color, double width)
    : m_line(start, start)
{
    setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    setZValue(1000);
}

void ConnectionGuide::setLine(const QLineF &line)
{
    m_line = line;
    QPainterPath path(line.p1());
    path.lineTo(line.p2());
    path.addPolygon(arrowHeadPolygon(line, HalfTurn / 3, 8));
    setPath(path);
}
