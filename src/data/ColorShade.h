#pragma once

#include <QColor>

// How light a colour is, and its lighter shade; the canvas and the widgets draw with both.

// Luminance 299r + 587g + 114b above 127999.
bool isLightColor(const QColor &color);
// Each component moved towards 255 (at most by 30), alpha kept. An invalid colour has the
// components of opaque black.
QColor lighterColor(const QColor &color);
