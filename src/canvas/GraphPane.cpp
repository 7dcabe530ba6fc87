#include "canvas/GraphPane.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QToolTip>

GraphPane::GraphPane(QWidget *parent)
    : QGraphicsView(parent)
{
}

void GraphPane::resetToolTip()
{
    QToolTip::hideText();
}

void GraphPane::onNodesAdded()
{
    if (scene()) {
        const QList<QGraphicsItem *> selected = scene()->selectedItems();
        if (!selected.isEmpty())
            ensureVisible(selected.first(), 50, 50);
    }
    viewport()->update();
}

void GraphPane::onNodesDeleted()
{
    viewport()->update();
}

bool GraphPane::canZoomIn() const
{
    return transform().m11() < 3;
}

bool GraphPane::canZoomOut() const
{
    return transform().m11() > 0.1;
}

bool GraphPane::isAutoZoom() const
{
    return m_autoZoom;
}

void GraphPane::setAutoZoom(bool on)
{
    m_autoZoom = on;
    onAutoZoom();
}

void GraphPane::onAutoZoom()
{
    if (!m_autoZoom || !scene())
        return;
    const QRectF bounds = scene()->itemsBoundingRect();
    if (bounds.isEmpty()) {
        resetTransform();
        return;
    }
    fitInView(bounds.adjusted(-20, -20, 20, 20), Qt::KeepAspectRatio);
    // Never blow a small graph up beyond natural size, nor shrink below the smallest scale.
    const double scale = transform().m11();
    if (scale > 1 || scale < 0.1) {
        const double clamped = scale > 1 ? 1.0 : 0.1;
        setTransform(QTransform::fromScale(clamped, clamped));
        centerOn(bounds.center());
    }
}

QRectF GraphPane::visibleSceneRect() const
{
    return mapToScene(viewport()->rect()).boundingRect();
}

void GraphPane::zoomToRect(const QRectF &rect)
{
    if (!rect.isEmpty())
        fitInView(rect, Qt::KeepAspectRatio);
}

void GraphPane::onZoomToFit()
{
    setAutoZoom(true);
}
