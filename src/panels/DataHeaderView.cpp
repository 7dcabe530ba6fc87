/*
 * Draws a header section the normal way and then adds a translucent layer in the model's
 * background colour when a style sheet is in effect.
 */
#include "panels/DataHeaderView.h"

#include <QApplication>
#include <QPainter>

DataHeaderView::DataHeaderView(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

namespace {

// A style sheet set on an ancestor also applies to its children, so the whole parent chain is
// searched before the application's own sheet.
bool styledBySheet(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (!w->styleSheet().isEmpty())
            return true;
    }
    return !qApp->styleSheet().isEmpty();
}

} // namespace

void DataHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The style sheet's drawing leaves the painter clipped to nothing: keep the state around it.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (!model() || !styledBySheet(this))
        return;
    const QVariant mark = model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole);
    // An unmarked section gives an invalid QVariant and needs no overlay.
    if (!mark.canConvert<QBrush>())
        return;
    const QBrush brush = mark.value<QBrush>();
    if (brush.style() == Qt::NoBrush)
        return;
    painter->save();
    painter->setClipRect(rect);
    painter->setOpacity(0.5);
    painter->fillRect(rect, brush);
    painter->restore();
}
