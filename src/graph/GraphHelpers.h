#pragma once

#include <QColor>
#include <QString>

// Small helpers the graph code shares.
namespace graph_detail {

// The Highlight colour of the application palette.
QColor highlightColor();
double wrapAngle(double angle);

} // namespace graph_detail
