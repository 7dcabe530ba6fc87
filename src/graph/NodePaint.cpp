// How an item looks on the canvas and how it reacts to the mouse; the run and document logic
// lives in Node.cpp.
#include "graph/Node.h"

#include "data/ColorShade.h"
#include "graph/ConnectFromNodeOverlayItem.h"
#include "graph/ConnectToNodeOverlayItem.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/ItemRepaint.h"
#include "graph/NodeGeometry.h"
#include "graph/UndoScope.h"
#include "settings/Colors.h"
#include "settings/Fonts.h"
#include "settings/Settings.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The height last given to a selected item, shared by all scenes. It only grows, so the latest
// selection ends up above the earlier ones.
double s_selectionZ = 0;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double value)
{
    return int(std::lround(value));
}

} // namespace

// An item in a scene that no view shows is left alone, unless it carries a graphics effect. A null
// item is accepted and nothing happens.
void repaintIfShown(QGraphicsItem *item)
{
    const QGraphicsScene *graph = item ? item->scene() : nullptr;
    if (graph && graph->views().isEmpty() && !item->graphicsEffect())
        return;
    if (item)
        item->update();
}

QRectF Node::boundingRect() const
{
    return QRectF(0, 0, BoxWidth, BoxHeight);
}

// Worked out once, on the first call, and shared by all items; a box size that changed later would
// not reach it.
const NodeGeometry &Node::geometry()
{
    static const NodeGeometry boxes = NodeGeometry::of(BoxWidth, BoxHeight);
    return boxes;
}

// The run status decides first. A preview comes next, so it shows as up to date even with warnings
// or an empty dataset. Warnings outrank emptiness, and without settings they are not considered.
NodeStatusIcon Node::statusIcon() const
{
    switch (status()) {
    case NodeStatus::NeedsUpdating: return StatusIconNeedsUpdate;
    case NodeStatus::Updating: return StatusIconUpdating;
    case NodeStatus::Error: return StatusIconError;
    default: break;
    }
    if (isPreview())
        return StatusIconUpToDate;
    Settings *settings = Settings::current();
    if (settings && settings->showWarnings() && hasWarnings())
        return StatusIconWarnings;
    if (dataset().isEmpty())
        return StatusIconEmpty;
    return StatusIconUpToDate;
}

// The shadow widens the area the item paints, by which the scene's index files it. Qt tells the
// index of an effect switched on or off only once the area has changed: the index would then forget
// the item only where it paints now and keep it where the shadow reached, and a paint there after
// the item is moved and deleted would read the freed item. The change is announced while the old
// area still stands.
void Node::shadeShadow(QColor color)
{
    // The scene gives an item its shadow before the item is first painted (see
    // GraphScene::drawBackground); painted by other means, it goes without.
    QGraphicsDropShadowEffect *shadow = m_extras ? m_extras->shadow : nullptr;
    // The effect is looked up once and kept in the extras, so later paints skip the cast.
    if (!shadow) {
        shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
        if (!shadow)
            return;
        extras().shadow = shadow;
    }
    // An invalid colour means no shadow. A valid one has its alpha replaced by 180 below, so only
    // its hue and brightness count.
    const bool shown = color.isValid();
    if (shown != shadow->isEnabled())
        prepareGeometryChange();
    if (shown) {
        color.setAlpha(180);
        shadow->setColor(color);
    }
    shadow->setEnabled(shown);
}

void Node::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    paintBox(painter);
}

// Saves the painter state, which paintBox restores after the last drawing step, so a return added
// between the two would leave the painter unbalanced. The returned box is pulled in by half the
// pen, because a stroke straddles its path: a pen 4 wide takes 2 off each side, and the border
// stays inside boundingRect.
QRectF Node::beginBoxPaint(QPainter *painter)
{
    GraphScene *graph = scene();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    shadeShadow(graph ? graph->color(ColorRole::Shadow, true) : QColor());

    QPen pen = painter->pen();
    pen.setJoinStyle(Qt::MiterJoin);
    const NodeGeometry &boxes = geometry();
    // Selection outranks the highlight, and the highlight outranks hovering.
    if (isSelected()) {
        pen.setColor(graph ? graph->selectionColor() : QColor(Qt::blue));
        pen.setWidthF(boxes.selectedBorderWidth);
    } else {
        pen.setColor(borderColor(true));
        pen.setWidthF(m_highlighted ? boxes.highlightBorderWidth
                      : m_hovered   ? boxes.hoverBorderWidth
                                    : boxes.borderWidth);
    }
    painter->setPen(pen);
    const double half = pen.widthF() / 2;
    return boundingRect().adjusted(half, half, -half, -half);
}

void Node::paintBox(QPainter *painter)
{
    GraphScene *graph = scene();
    const QRectF box = beginBoxPaint(painter);

    // An item waiting to be updated gets the faded form of its fill and text. Both colour calls
    // take the opposite flag, true for full strength.
    const bool faded = status() == NodeStatus::NeedsUpdating;
    const QColor fill = boxColor(!faded);
    const int level = gradientEffect();
    if (level > 0) {
        const QList<int> values = gradientStopValues(fill.value(), level);
        // Only the brightness varies down the box; hue and saturation stay those of the fill. A
        // grey fill has hue -1, which fromHsv accepts.
        auto withValue = [&](int value) { return QColor::fromHsv(fill.hsvHue(), fill.hsvSaturation(), value, 255); };
        QLinearGradient gradient(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
        gradient.setColorAt(0, withValue(values[0]));
        // Two stops this close together make a sharp edge halfway down, between the lighter upper
        // half and the darker lower one.
        gradient.setColorAt(0.4999, withValue(values[1]));
        gradient.setColorAt(0.5, withValue(values[2]));
        gradient.setColorAt(1, withValue(values[3]));
        painter->setBrush(QBrush(gradient));
    } else {
        painter->setBrush(QBrush(fill, Qt::SolidPattern));
    }

    // Kind 0 has strongly rounded corners and kind 1 slightly rounded ones: a box 120 wide gets a
    // radius of 20 or 5. Other kinds get -1, and then neither the box nor the tint over it is
    // drawn.
    const double radius = shapeKind() == 0 ? box.width() / 6 : shapeKind() == 1 ? box.width() / 24 : -1;
    if (radius >= 0)
        painter->drawRoundedRect(box, radius, radius, Qt::AbsoluteSize);

    if ((m_highlighted || isSelected()) && graph && radius >= 0) {
        const bool light = isLightColor(fill);
        QColor overlay = graph->selectionColor();
        // The tint is twice as strong on a light fill as on a dark one, and twice as strong for a
        // selected item as for a highlighted one. Selection wins when both hold.
        overlay.setAlpha(isSelected() ? (light ? 128 : 64) : (light ? 64 : 32));
        painter->setBrush(QBrush(overlay, Qt::SolidPattern));
        painter->drawRoundedRect(box, radius, radius, Qt::AbsoluteSize);
    }

    painter->setPen(textColor(!faded));
    QFont font = defaultInterfaceFont();
    font.setFamily(QStringLiteral("Verdana"));
    font.setWeight(QFont::Normal);
    font.setUnderline(false);
    font.setStyle(QFont::StyleNormal);
    // QFont takes no pixel size below 1, hence the lower bound here and in the other text
    // painters.
    font.setPixelSize(std::max(1, std::min(int(box.height() / 3), int(geometry().title.height() * 0.5))));
    paintTitle(painter, font);
    // Has to come before the size or progress, which moves down when a comment line was drawn.
    const bool withComment = paintComment(painter, font, box);
    paintSizeOrProgress(painter, font, withComment);
    paintStatusIcon(painter, geometry().statusIcon, statusIcon());
    painter->restore();
}

void Node::paintTitle(QPainter *painter, const QFont &baseFont)
{
    QFont font = baseFont;
    const QRectF title = geometry().title;
    const QString name = defaultName();
    // The name is measured on one line at the base size and shrunk towards 95% of the title width,
    // but never below half size; what still does not fit is elided. With a title 100 wide, a name
    // 150 wide gives a factor of 0.63, so 20 pixels become 12. A name 400 wide stops at 0.5 and 10
    // pixels.
    const double nameWidth = QFontMetricsF(font).horizontalAdvance(name);
    if (nameWidth > title.width()) {
        const double factor = std::max(0.5, title.width() * 0.95 / nameWidth);
        font.setPixelSize(std::max(1, int(font.pixelSize() * factor)));
    }
    QStringList lines;
    // A bracket starts a second line: "Sort [A]" is drawn as "Sort " above "[A]". Each line is
    // elided by itself, so a long first part does not swallow the second.
    const int bracket = name.indexOf(QLatin1Char('['));
    if (bracket >= 0)
        lines << name.left(bracket) << name.mid(bracket);
    else
        lines << name;
    const QFontMetricsF metrics(font);
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, int(title.width()));
    painter->setFont(font);
    painter->drawText(title, Qt::AlignHCenter | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
}

// Returns true only when the comment text itself was drawn, which sends paintSizeOrProgress to the
// lower rectangles. With comments switched off, a star near the top right corner shows that there
// is one, and the rest of the layout stays as if there were none. Missing settings count as
// switched on.
bool Node::paintComment(QPainter *painter, const QFont &baseFont, const QRectF &box)
{
    const QString trimmed = comment().trimmed();
    if (trimmed.isEmpty())
        return false;
    Settings *settings = Settings::current();
    if (!settings || settings->showComments()) {
        QFont font = baseFont;
        const QRectF rect = geometry().comment;
        font.setPixelSize(std::max(1, int(rect.height() / 1.5)));
        QString text = comment();
        // Line breaks become spaces so that the comment is measured and cut as a single line.
        text.remove(QLatin1Char('\r'));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter->setFont(font);
        painter->drawText(rect, Qt::AlignCenter, QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
        return true;
    }
    painter->setFont(baseFont);
    const double star = QFontMetricsF(baseFont).horizontalAdvance(QLatin1Char('*'));
    painter->drawText(QPointF(box.right() - 2 * star, box.top() + 2 * star), QStringLiteral("*"));
    return false;
}

// An updating item gets a progress bar, one that is up to date or failed gets its size, and one
// that needs updating gets neither.
void Node::paintSizeOrProgress(QPainter *painter, const QFont &baseFont, bool withComment)
{
    const NodeStatus current = status();
    if (current == NodeStatus::Updating) {
        const QRectF bar = withComment ? geometry().progressBelowComment : geometry().progress;
        painter->save();
        QPen outline(Qt::lightGray);
        // A cosmetic pen keeps its width on screen at every zoom.
        outline.setCosmetic(true);
        painter->setPen(outline);
        painter->setBrush(Qt::lightGray);
        painter->drawRect(bar);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::green);
        // Clamped so that a progress outside 0 to 1 cannot draw past the end of the bar or
        // backwards from its start.
        const double done = std::min(1.0, std::max(0.0, progress()));
        painter->drawRect(QRectF(bar.x(), bar.y(), bar.width() * done, bar.height()));
        painter->restore();
        return;
    }
    if (current != NodeStatus::UpToDate && current != NodeStatus::Error)
        return;
    const QRectF rect = withComment ? geometry().sizeBelowComment : geometry().size;
    QFont font = baseFont;
    int pixelSize = std::max(1, int(withComment ? rect.height() / 1.25 : rect.height() / 2.5));
    const QString text = shortSizeText();
    // Shrinks by a fifth until the text fits: 20, 16, 12, 9, 7 and so on. It gives up when the
    // next size would be 0, so at 1 pixel the text is drawn even if it is too wide.
    for (;;) {
        font.setPixelSize(pixelSize);
        if (QFontMetricsF(font).horizontalAdvance(text) <= rect.width())
            break;
        const int smaller = int(pixelSize * 0.8);
        if (smaller >= pixelSize || smaller < 1)
            break;
        pixelSize = smaller;
    }
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignCenter, text);
}

// Returns the brightness at the top, just above the middle, just below it and at the bottom. The
// shifts grow with the level and with v, are capped once v passes 200, and the results are kept
// within 0 to 255. For v = 100 and level 5, e is 1, up 50, upNear 20, down 20 and downNear 5,
// which gives 150, 120, 95 and 80.
QList<int> gradientStopValues(int v, int level)
{
    const double e = level / (10 * 0.5);
    const int up = std::min(roundHalfAway(e * 100), roundHalfAway(v * e * 0.5));
    const int upNear = roundHalfAway(up * e * 0.4);
    const int down = std::min(roundHalfAway(e * 40), roundHalfAway(v * e * 0.2));
    const int downNear = roundHalfAway(down * e * 0.25);
    return {std::min(v + up, 255), std::min(v + upNear, 255), std::max(v - downNear, 0), std::max(v - down, 0)};
}

void paintStatusIcon(QPainter *painter, const QRectF &r, NodeStatusIcon icon)
{
    QColor disc;
    switch (icon) {
    case StatusIconEmpty: disc = QColor(0xA0, 0xA0, 0xA4); break;
    case StatusIconUpdating:
    case StatusIconNeedsUpdate: disc = QColor(0xC0, 0xC0, 0xC0); break;
    case StatusIconUpToDate: disc = QColor(0x00, 0xAA, 0x00); break;
    case StatusIconWarnings: disc = QColor(0xFD, 0x9A, 0x00); break;
    case StatusIconError: disc = QColor(0xAA, 0x00, 0x00); break;
    // An icon without a disc leaves before the save, so no restore is owed.
    default: return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(disc);
    painter->drawEllipse(r);
    // The sign takes the middle half of the disc. Both insets come from the width, so r is
    // expected to be square.
    const QRectF i = r.adjusted(0.25 * r.width(), 0.25 * r.width(), -0.25 * r.width(), -0.25 * r.width());
    const double x = i.x();
    const double y = i.y();
    const double w = i.width();
    const double h = i.height();
    QPen pen(Qt::white, r.height() / 9, Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The signs are plain strokes while the dot is filled, so the empty brush is put back
    // afterwards for whatever is drawn next.
    auto dot = [&]() {
        painter->setBrush(Qt::white);
        painter->drawEllipse(QRectF(x + w / 2 - 0.5 - 0.5, y + h - 0.5 - 0.5, 1, 1));
        painter->setBrush(Qt::NoBrush);
    };
    switch (icon) {
    case StatusIconEmpty:
        painter->drawEllipse(i);
        painter->drawLine(QPointF(x, y + h), QPointF(x + w, y));
        break;
    case StatusIconUpdating:
        painter->drawLine(QPointF(x, y), QPointF(x + w, y));
        painter->drawLine(QPointF(x + w, y), QPointF(x, y + h));
        painter->drawLine(QPointF(x, y + h), QPointF(x + w, y + h));
        painter->drawLine(QPointF(x + w, y + h), QPointF(x, y));
        break;
    case StatusIconUpToDate:
        painter->drawPolyline(QPolygonF({QPointF(x, y + h - 0.33 * h), QPointF(x + 0.33 * w, y + h), QPointF(x + w, y)}));
        break;
    case StatusIconWarnings:
        painter->drawLine(QPointF(x + w / 2, y), QPointF(x + w / 2, y + h / 2));
        dot();
        break;
    case StatusIconError: {
        const double m = 0.1 * w;
        painter->drawLine(QPointF(x + m, y + m), QPointF(x + w - m, y + h - m));
        painter->drawLine(QPointF(x + w - m, y + m), QPointF(x + m, y + h - m));
        break;
    }
    case StatusIconNeedsUpdate:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The arc starts at six
        // o'clock and runs 230 degrees over the right and the top, forming the hook of a question
        // mark. Its starting point is the middle of the sign, where the stem below begins.
        painter->drawArc(QRectF(x + w / 2 - h / 4, y, h / 2, h / 2), -90 * 16, 230 * 16);
        painter->drawLine(QPointF(x + w / 2, y + h / 2), QPointF(x + w / 2, y + 0.66 * h));
        dot();
        break;
    }
    painter->restore();
}

QPixmap statusIconPixmap(NodeStatusIcon icon, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap holds undefined pixels; clearing it keeps the corners around the disc
    // transparent.
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);
    paintStatusIcon(&painter, QRectF(0, 0, size, size), icon);
    return pixmap;
}

// The item's connections light up along with it. Each entry starts the 250 ms wait afresh and
// hoverLeaveEvent stops it, so a pointer that only crosses the item does not set it off.
void Node::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    Extras &state = extras();
    state.connectionGuideTimer.stop();
    m_hovered = true;
    for (Connection *connection : m_connections) {
        connection->setHovered(true);
        connection->update();
    }
    update();
    state.connectionGuideTimer.start(250, this);
    QGraphicsObject::hoverEnterEvent(event);
}

void Node::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    if (m_extras)
        m_extras->connectionGuideTimer.stop();
    hideConnectFromOverlay();
    m_hovered = false;
    for (Connection *connection : m_connections) {
        connection->setHovered(false);
        connection->update();
    }
    update();
    QGraphicsObject::hoverLeaveEvent(event);
}

void Node::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsObject::mousePressEvent(event);
    // The button is a child of the item and would otherwise travel along with a drag that starts
    // here.
    hideConnectFromOverlay();
}

void Node::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsObject::mouseReleaseEvent(event);
    // Set by itemChange when a position changes.
    if (m_moving) {
        // The drag is over. The grid takes the items first, so that a drag it puts back where it
        // began changes nothing and leaves no step; the step ends before the scene re-lays the
        // items and runs what their new order changed.
        GraphScene *listening = listeningScene();
        // m_moving is still set here, so the move that snapping gives this item does not open
        // another undo step in itemChange.
        if (listening && listening->isSnapToGrid())
            listening->snapToGrid(listening->nodes(false));
        if (UndoScope::isOpen())
            UndoScope::finish();
        GraphScene *graph = scene();
        // Without a scene the list is empty, and the signal is still sent.
        const QList<Node *> moved = graph ? graph->nodes(true) : QList<Node *>();
        if (listening)
            listening->onPosChanged(moved);
        emit nodePosChanged(moved);
    }
}

// Qt calls this before a position change and again after it. An item outside a scene skips all
// three branches, so a position set before it is added starts no undo step and moves no notes.
QVariant Node::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange && QGraphicsItem::scene()) {
        if (!m_moving && isSelected()) {
            // The first step of a move. A drag by the user (the mouse holds an item) is one undo
            // step for every selected item and the notes that travel with them, taken before
            // anything has moved; items placed and snapped in code move inside the step of the edit
            // that moves them.
            if (QGraphicsItem::scene()->mouseGrabberItem())
                UndoScope::start(QStringLiteral("move item(s)"));
            captureAttachedNotes();
        }
        // Notes follow to where the item is going, so they keep their offset exactly.
        const QPointF target = value.toPointF();
        // The stored offset is the item's position minus the note's. With an offset of (-30, 30),
        // a target of (110, 50) puts the note at (140, 20).
        for (const auto &attached : travellingNotes())
            attached.first->setPos(target - attached.second);
        // Set for unselected items too, so only the first position change since the flag was last
        // cleared can capture notes.
        m_moving = true;
    } else if (change == ItemPositionHasChanged && QGraphicsItem::scene()) {
        Connection::spreadAttachmentsOf(this);
    } else if (change == ItemSelectedChange && QGraphicsItem::scene() && value.toBool()) {
        // Each selection takes the next thousandth, and the item's connections rise with it. Notes
        // captured for an earlier move are dropped, so they do not travel again unless they are
        // captured anew.
        s_selectionZ += 0.001;
        setZValue(s_selectionZ);
        for (Connection *connection : m_connections)
            connection->setZValue(s_selectionZ);
        if (m_extras)
            m_extras->attachedNotes.clear();
    }
    return QGraphicsObject::itemChange(change, value);
}

// Clears before any of the checks, so a call that captures nothing also leaves nothing over from
// an earlier move. Passing false just drops the notes.
void Node::captureAttachedNotes(bool notesNear)
{
    if (m_extras)
        m_extras->attachedNotes.clear();
    if (!notesNear)
        return;
    Settings *settings = Settings::current();
    if (!settings || !settings->autoMoveNotes())
        return;
    GraphScene *graph = scene();
    if (!graph)
        return;
    const QHash<Node *, QPointF> notes = graph->attachedNotes(this, true);
    // The QPointer turns null when its note is deleted, which lets travellingNotes skip it.
    for (auto it = notes.constBegin(); it != notes.constEnd(); ++it)
        extras().attachedNotes.append({QPointer<Node>(it.key()), it.value()});
}

// Leaves out notes that were deleted or have left this item's scene since the capture. The result
// is a copy, so the caller's loop stays valid even if moving a note changes the captured list.
QList<QPair<Node *, QPointF>> Node::travellingNotes() const
{
    QList<QPair<Node *, QPointF>> notes;
    if (!m_extras)
        return notes;
    for (const auto &attached : m_extras->attachedNotes) {
        Node *note = attached.first.data();
        if (note && note->QGraphicsItem::scene() == QGraphicsItem::scene())
            notes.append({note, attached.second});
    }
    return notes;
}

// Does nothing while a connection is being drawn, when the button is already there, or when the
// item can take no further output, so repeated calls are harmless.
void Node::onUpdateConnectionGuide()
{
    GraphScene *graph = scene();
    if (!graph || graph->isConnecting() || connectFromOverlay() || !canAddOutputConnection())
        return;
    auto *item = new ConnectFromNodeOverlayItem(this);
    extras().connectFromOverlay = item;
    const QRectF overlay = item->boundingRect();
    const QRectF box = boundingRect();
    // Centred on the middle of the right edge, so half of the button sticks out of the box. It is
    // placed before it is shown, as it is created hidden at the item's origin.
    item->setPos(box.right() - overlay.width() / 2, box.center().y() - overlay.height() / 2);
    item->show();
}

// The counterpart on the left edge. It checks only for a button already there; whether this item
// can take the connection is up to the caller.
void Node::showConnectToOverlay()
{
    if (connectToOverlay())
        return;
    auto *item = new ConnectToNodeOverlayItem(this);
    extras().connectToOverlay = item;
    const QRectF overlay = item->boundingRect();
    const QRectF box = boundingRect();
    item->setPos(box.left() - overlay.width() / 2, box.center().y() - overlay.height() / 2);
    item->show();
}

// Deleting the button also takes it out of the scene, and the pointer is cleared so that the next
// hover can make a new one. With no button there, deleting null does nothing.
void Node::hideConnectFromOverlay()
{
    if (m_extras) {
        delete m_extras->connectFromOverlay;
        m_extras->connectFromOverlay = nullptr;
    }
    update();
}

void Node::hideConnectToOverlay()
{
    if (m_extras) {
        delete m_extras->connectToOverlay;
        m_extras->connectToOverlay = nullptr;
    }
    update();
}
