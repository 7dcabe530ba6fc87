/*
 * Tests a colour's lightness and makes its lighter shade, in integer components.
 */
#include "data/ColorShade.h"

#include <algorithm>

bool isLightColor(const QColor &color)
{
    return 299 * color.red() + 587 * color.green() + 114 * color.blue() > 127999;
}

QColor lighterColor(const QColor &color)
{
    // 0 gives min(77, 30) = 30; 200 gives min(217, 230) = 217.
    const auto lift = [](int c) { return std::min(255 - int((255 - c) * 0.7), c + 30); };
    return QColor(lift(color.red()), lift(color.green()), lift(color.blue()), color.alpha());
}
