#pragma once

#include <QString>

// A tooltip that shows the text as it is. Qt renders a tooltip that looks like HTML as rich text, so
// a cell value such as "<b>x</b>" would come out bold, and markup in data could fetch images or
// hide text; such a text is escaped and kept on its lines.
QString plainToolTip(const QString &text);
