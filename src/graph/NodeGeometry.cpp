/*
 * Derives the parts of an item's box from its width and height: texts and progress bars are
 * fractions of a content area, icon and marks fractions of the width, while pen widths stay fixed.
 */
#include "graph/NodeGeometry.h"

namespace {

// The middle part of a place of the size text: what a progress bar takes of it.
QRectF progressIn(const QRectF &size)
{
    return size.adjusted(size.width() * 0.1, size.height() * 0.4, -size.width() * 0.1, -size.height() * 0.4);
}

} // namespace

NodeGeometry NodeGeometry::of(double width, double height)
{
    NodeGeometry g;
    g.box = QRectF(0, 0, width, height);
    const double side = 0.09 * width;
    g.statusIcon = QRectF(0.3 * side, height / 2 - side / 2, side, side);
    const double border = g.selectedBorderWidth;
    // Insetting by the selected pen, the widest, keeps texts clear of every border; a 180 by 90
    // box has side 16.2 and content 135.6 by 78.
    g.content = g.box.adjusted(border + side, border, -border - side, -border);
    const QRectF &c = g.content;
    g.title = QRectF(c.x(), c.y(), c.width(), c.height() * 0.6);
    g.comment = QRectF(c.x(), c.y() + c.height() * 0.6, c.width(), c.height() * 0.2);
    g.size = QRectF(c.x(), c.bottom() - c.height() * 0.4, c.width(), c.height() * 0.4);
    g.sizeBelowComment = QRectF(c.x(), c.bottom() - c.height() * 0.2, c.width(), c.height() * 0.2);
    g.progress = progressIn(g.size);
    g.progressBelowComment = progressIn(g.sizeBelowComment);
    const double mark = 0.08 * width;
    const double x = width - 1.33 * mark;
    // Above and below leave 0.4 mark between them, so the middle mark overlaps both.
    g.edgeMarkAbove = QRectF(x, height / 2 - mark - 0.2 * mark, mark, mark);
    g.edgeMarkMiddle = QRectF(x, height / 2 - mark / 2, mark, mark);
    g.edgeMarkBelow = QRectF(x, height / 2 + 0.2 * mark, mark, mark);
    return g;
}
