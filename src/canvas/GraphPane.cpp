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
