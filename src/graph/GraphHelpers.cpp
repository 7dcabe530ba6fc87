#include "graph/GraphHelpers.h"


#include <QApplication>
#include <QPalette>

#include <algorithm>

namespace graph_detail {

QColor lighterColor(const QColor &color)
{
    if (!color.isValid())
        return color;
    auto lift = [](int c) { return std::min(255 - int((255 - c) * 0.7), c + 30); };
    QColor result(lift(color.red()), lift(color.green()), lift(color.blue()));
    result.setAlpha(color.alpha());
    return result;
}

bool isLightColor(const QColor &color)
{
    return 299 * color.red() + 587 * color.green() + 114 * color.blue() > 127999;
}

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
