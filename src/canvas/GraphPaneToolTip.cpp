/*
 * Finds the topmost item at a point of the graph view that has something to say, and shows or
 * hides its tooltip. showAt walks the items from the top down and asks textFor about each, until
 * one describes itself or the item kept from the last hover is met, whose stored text is then
 * reused. That text stays until reset is called or another item replaces it, so a change of
 * detailed alone does not alter it.
 */
#include "canvas/GraphPaneToolTip.h"

#include "graph/ConnectFromNodeOverlayItem.h"
#include "graph/ConnectToNodeOverlayItem.h"
#include "graph/Node.h"
#include "widgets/PlainToolTip.h"

#include <QGraphicsView>
#include <QToolTip>

GraphPaneToolTip::GraphPaneToolTip(QGraphicsView *view)
    : m_view(view)
{
}

GraphPaneToolTip::~GraphPaneToolTip() = default;

QString GraphPaneToolTip::textFor(QGraphicsItem *item, bool detailed, bool *describes)
{
    *describes = true;
    switch (item->type()) {
    case Node::InputType:
    case Node::TransformType:
    case Node::OutputType:
    case Node::NoteType:
    case Node::ChartType: {
        const auto *node = static_cast<Node *>(static_cast<QGraphicsObject *>(item));
        QString text = node->toolTip(detailed);
        // A note's tooltip is its comment, the user's own text: it shows as typed.
        if (!node->isDataNode())
            return plainToolTip(text);
        if (!text.isEmpty() && node->status() == NodeStatus::UpToDate)
            text += QObject::tr("<br>Press the '%1' key to preview the data.").arg(QStringLiteral("#"));
        return text;
    }
    case ConnectFromNodeOverlayItem::Type:
        return QObject::tr("Click to connect from this item to an existing transform.");
    case ConnectToNodeOverlayItem::Type:
        return QObject::tr("Click to connect to this item.");
    default:
        *describes = false;
        return QString();
    }
}

void GraphPaneToolTip::showAt(const QPoint &pos, const QPoint &globalPos, bool detailed)
{
    bool found = false;
    const QList<QGraphicsItem *> under = m_view->items(pos);
    for (QGraphicsItem *item : under) {
        if (m_item && item == m_item.data()) {
            found = true;
            break;
        }
        bool describes = false;
        const QString text = textFor(item, detailed, &describes);
        // An item that describes itself ends the search even when its text is empty; the tooltip
        // is then hidden, and items below it are not asked.
        if (describes) {
            m_item = item->toGraphicsObject();
            m_text = text;
            found = true;
            break;
        }
    }
    if (found && m_item && !m_text.isEmpty())
        QToolTip::showText(globalPos, m_text, m_view, m_item->boundingRect().toRect());
    else
        QToolTip::hideText();
}

void GraphPaneToolTip::reset()
{
    m_item = nullptr;
    m_text.clear();
}
