#pragma once

#include <QColor>
#include <QString>

// Small helpers the graph code shares.
namespace graph_detail {

QColor lighterColor(const QColor &color);
bool isLightColor(const QColor &color);
QColor highlightColor();
double wrapAngle(double angle);

} // namespace graph_detail
