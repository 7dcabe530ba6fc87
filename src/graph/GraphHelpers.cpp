/*
 * Reads the highlight colour from the application's active palette, and shifts an angle by
 * repeated steps until it is in range.
 */
#include "graph/GraphHelpers.h"


#include <QApplication>
#include <QPalette>

namespace graph_detail {

QColor highlightColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

double wrapAngle(double angle)
{
    constexpr double fullTurn = 6.2824;
    while (angle < 0)
        angle += fullTurn;
    while (angle >= fullTurn)
        angle -= fullTurn;
    return angle;
}


} // namespace graph_detail
