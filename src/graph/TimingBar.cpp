/*
 * Paints a share as a partly filled bar that is a child item of its node and so moves with it.
 * Setting the share only stores it and schedules a repaint, which derives fill width and colour
 * from it.
 */
#include "graph/TimingBar.h"

#include "graph/GraphScene.h"
#include "graph/Node.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TimingBar::TimingBar(Node *node)
    : QGraphicsObject(node)
    , m_node(node)
{
    // The bottom edge lands at -19.125 + 15.3 = -3.825, just above the node's origin.
    moveBy((node->boundingRect().width() - Width) / 2, -19.125);
}

TimingBar::~TimingBar()
{
    Node::fileInSceneIndex(this);
}

void TimingBar::setFraction(double fraction)
{
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    update();
}

QColor TimingBar::fillColor(double fraction)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    // The power makes the hue fall fast at first: 0 gives 120 (green), 0.5 gives 21 (orange), 1
    // gives 0 (red).
    return QColor::fromHsv(int(std::pow(1 - f, 2.5) * 120), 255, 255, 255);
}

QRectF TimingBar::boundingRect() const
{
    return QRectF(0, 0, Width, Height);
}

void TimingBar::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const GraphScene *graph = m_node ? m_node->scene() : nullptr;
    const QColor outline = graph ? graph->color(ColorRole::Arrow, true) : QColor(Qt::darkGray);
    const QColor background = graph ? graph->color(ColorRole::Background, true) : QColor(Qt::white);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    QPen pen(outline, 0);
    pen.setCosmetic(true);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(background);
    painter->drawRect(boundingRect());
    if (m_fraction > 0) {
        // Without a pen the fill ends exactly at the share: 0.5 fills 85.5 of 171.
        painter->setPen(Qt::NoPen);
        painter->setBrush(fillColor(m_fraction));
        painter->drawRect(QRectF(0, 0, Width * m_fraction, Height));
    }
    painter->restore();
}
