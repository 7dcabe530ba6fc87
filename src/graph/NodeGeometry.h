#pragma once

#include <QRectF>

// Where the parts of an item's box lie, in the item's own coordinates: one value for every kind,
// made once (Node::geometry()), which the painter reads.
struct NodeGeometry
{
    // The item's bounds.
    QRectF box;
    // The status icon, at the left edge, halfway down.
    QRectF statusIcon;
    // Inside the selected border, between the status icon's column and the same width on the right.
    QRectF content;
    // The name: the upper 60 % of the content.
    QRectF title;
    // The comment, when shown: the fifth of the content below the title.
    QRectF comment;
    // The size text at the bottom of the content: below the title without a comment, below the
    // comment with one.
    QRectF size;
    QRectF sizeBelowComment;
    // The progress bar of a run, in the middle of the size text's place.
    QRectF progress;
    QRectF progressBelowComment;
    // The marks at the right edge of a transform: above, at and below the middle.
    QRectF edgeMarkAbove;
    QRectF edgeMarkMiddle;
    QRectF edgeMarkBelow;
    // The border's pen width for a plain, hovered, highlighted and selected item.
    double borderWidth = 2;
    double hoverBorderWidth = 4;
    double highlightBorderWidth = 3;
    double selectedBorderWidth = 6;

    // The geometry of a box of that size.
    static NodeGeometry of(double width, double height);
};
