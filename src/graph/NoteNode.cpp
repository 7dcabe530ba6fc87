/*
 * Draws a note as a filled box, with an optional pointer on one side, and scales its text to the
 * room inside. The setters store a value and ask for a repaint; those that can change the text or
 * its room also drop the fitted text size. The next paint() then searches for a size again and
 * keeps it for later paints. Towards a run the note is inert: its status is constant and process()
 * does nothing.
 */
#include "graph/NoteNode.h"

#include "data/ColorShade.h"
#include "data/TextHelpers.h"
#include "graph/GraphScene.h"
#include "settings/Fonts.h"

#include <QPainter>

// The first palette entry supplies the default colour, so noteColors() must not return an empty
// list.
NoteNode::NoteNode()
    : NoteNode(-1, QString(), 0, noteColors().first().first)
{
}

NoteNode::NoteNode(int id, const QString &comment, int arrow, const QColor &color)
    : Node(id, comment, QString())
    , m_arrow(arrow)
    , m_color(color)
{
    Node::setStatus(NodeStatus::UpToDate, false);
}

Node *NoteNode::clone() const
{
    auto *copy = new NoteNode(id(), comment(), m_arrow, m_color);
    // The position is not a constructor argument and is copied separately. The fitted size is not
    // copied, so the copy finds its own at its first paint.
    copy->setPos(pos());
    return copy;
}

void NoteNode::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void NoteNode::setArrow(int arrow)
{
    m_arrow = arrow;
    // A pointer takes a strip off the text's room and shortens the text limit, so the old size may
    // no longer suit. setColor() needs no such reset.
    m_fittedPixelSize = noFittedSize;
    update();
}

void NoteNode::setComment(const QString &comment)
{
    m_fittedPixelSize = noFittedSize;
    Node::setComment(comment);
    update();
}

QString NoteNode::shownText() const
{
    return elideText(comment().trimmed(), m_arrow == 0 ? 128 : 100, true);
}

QString NoteNode::defaultName() const
{
    return QStringLiteral("Note");
}

QString NoteNode::description() const
{
    return QStringLiteral("Add a useful comment.");
}

QString NoteNode::helpTopic() const
{
    return QStringLiteral("Comments");
}

QString NoteNode::statusText() const
{
    return QString();
}

NodeStatus NoteNode::status() const
{
    return NodeStatus::UpToDate;
}

NodeStatusIcon NoteNode::statusIcon() const
{
    // None of the drawn icons.
    return NodeStatusIcon(6);
}

void NoteNode::process(bool, bool)
{
}

QVariantList NoteNode::properties() const
{
    // The values carry no names, so code reading them by position depends on arrow coming before
    // colour.
    return Node::properties() << m_arrow << m_color;
}

QColor NoteNode::borderColor(bool raw) const
{
    return sceneColor(ColorRole::NoteBorder, raw);
}

QColor NoteNode::boxColor(bool raw) const
{
    // An invalid colour is returned as it is, never lightened.
    return raw || !m_color.isValid() ? m_color : lighterColor(m_color);
}

QColor NoteNode::textColor(bool raw) const
{
    return sceneColor(ColorRole::NoteText, raw);
}

QString NoteNode::toolTip(bool wide) const
{
    return elideText(comment(), wide ? 512 : 256, true);
}

void NoteNode::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    GraphScene *graph = scene();
    // The restore() at the end has no save() here to match it and relies on beginBoxPaint() for
    // that; an early return would have to restore too.
    QRectF shapeRect = beginBoxPaint(painter);
    painter->setBrush(QBrush(boxColor(true), Qt::SolidPattern));

    QPolygonF outline;
    if (m_arrow == 0) {
        outline = QPolygonF(shapeRect);
    } else {
        // A sixth of the height in whole units, also for side pointers: a height of 100 gives 16,
        // one below 6 gives 0 and no visible pointer.
        const double a = int(shapeRect.height() / 6);
        switch (m_arrow) {
        // The pointer's side moves in by the depth so that the tip lands on the original edge:
        // with top 0 and depth 16, the box starts at 16 and the tip is at 0.
        case 1: shapeRect.setTop(shapeRect.top() + a); break;
        case 2: shapeRect.setWidth(shapeRect.width() - a); break;
        case 3: shapeRect.setHeight(shapeRect.height() - a); break;
        case 4: shapeRect.setLeft(shapeRect.left() + a); break;
        default: break;
        }
        const QPointF tl = shapeRect.topLeft();
        const QPointF tr = shapeRect.topRight();
        const QPointF br = shapeRect.bottomRight();
        const QPointF bl = shapeRect.bottomLeft();
        const double midX = shapeRect.x() + shapeRect.width() / 2;
        const double midY = shapeRect.y() + shapeRect.height() / 2;
        switch (m_arrow) {
        // The tip goes between the two corners of its side; in any other place the outline would
        // cross itself.
        case 1: outline << tl << QPointF(midX, shapeRect.top() - a) << tr << br << bl; break;
        case 2: outline << tl << tr << QPointF(shapeRect.right() + a, midY) << br << bl; break;
        case 3: outline << tl << tr << br << QPointF(midX, shapeRect.bottom() + a) << bl; break;
        case 4: outline << tl << tr << br << bl << QPointF(shapeRect.left() - a, midY); break;
        default: outline = QPolygonF(shapeRect); break;
        }
    }
    painter->drawPolygon(outline);
    if ((isHighlighted() || isSelected()) && graph) {
        QColor overlay = graph->selectionColor();
        // The overlay stays translucent so the note's own colour shows through, and it is drawn
        // before the text so as not to tint it.
        overlay.setAlpha(isLightColor(boxColor(true)) ? 128 : 64);
        painter->setBrush(QBrush(overlay, Qt::SolidPattern));
        painter->drawPolygon(outline);
    }

    const double inset = shapeRect.height() / 20;
    const QRectF textRect = shapeRect.adjusted(inset, inset, -inset, -inset);
    painter->setPen(textColor(true));
    QFont font = defaultInterfaceFont();
    font.setFamily(QStringLiteral("Verdana"));
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    const QString text = shownText();
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    if (m_fittedPixelSize == noFittedSize) {
        // The search starts at half the room's height and shrinks by 15 percent, rounded down: 90
        // high gives 45, 38, 32 and so on. It stops at 7 or less even if the text still overflows,
        // which guarantees an end.
        int pixelSize = int(textRect.height() / 2);
        for (;;) {
            font.setPixelSize(std::max(1, pixelSize));
            const QRectF needed = QFontMetricsF(font).boundingRect(textRect, flags, text);
            if (pixelSize <= 7 || (needed.width() <= textRect.width() && needed.height() <= textRect.height()))
                break;
            pixelSize = int(pixelSize * 0.85);
        }
        m_fittedPixelSize = qint16(std::min(pixelSize, int(std::numeric_limits<qint16>::max())));
    }
    // A very flat note can store 0, and a font's pixel size must be above zero.
    font.setPixelSize(std::max(1, int(m_fittedPixelSize)));
    painter->setFont(font);
    painter->drawText(textRect, flags, text);
    painter->restore();
}

QList<QPair<QColor, QString>> noteColors()
{
    return {
        {QColor(0xff, 0xff, 0xff), QStringLiteral("White")},
        {QColor(0xff, 0xff, 0xb3), QStringLiteral("Yellow")},
        {QColor(0xbe, 0xba, 0xda), QStringLiteral("Mauve")},
        {QColor(0xfb, 0x80, 0x72), QStringLiteral("Red")},
        {QColor(0xfd, 0xb4, 0x62), QStringLiteral("Orange")},
        {QColor(0xbc, 0x80, 0xbd), QStringLiteral("Magenta")},
        {QColor(0x75, 0xc6, 0xff), QStringLiteral("Cyan")},
        {QColor(0x71, 0xf5, 0xb7), QStringLiteral("Turquoise")},
        {QColor(0xd9, 0xd9, 0xd9), QStringLiteral("Gray")},
        {QColor(0xd5, 0x00, 0x00), QStringLiteral("Dark Red")},
        {QColor(0x8e, 0x24, 0xaa), QStringLiteral("Dark Magenta")},
        {QColor(0x32, 0x88, 0xc1), QStringLiteral("Dark Cyan")},
        {QColor(0x25, 0xbd, 0xa8), QStringLiteral("Dark Turquoise")},
        {QColor(0x61, 0x61, 0x61), QStringLiteral("Dark Gray")},
        {QColor(0x00, 0x00, 0x00), QStringLiteral("Black")},
    };
}
