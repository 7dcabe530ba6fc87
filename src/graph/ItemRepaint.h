#pragma once

class QGraphicsItem;

// Asks for a repaint of a canvas item wherever a view may show it. In a scene that no view shows
// (a run from the command line, a batch), nothing paints the item, and each request would only have
// the scene look over every one of its items at the next turn of the event loop, which a run takes
// after each item it processes: on a large document, that cost the square of the item count. An
// item that has been painted (it then holds its drop shadow) is always told, so that what it
// painted is never taken for current.
void repaintIfShown(QGraphicsItem *item);
