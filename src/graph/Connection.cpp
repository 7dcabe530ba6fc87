// Connection: the arrow between two items. Its layout spreads the arrows that meet one side of a
// box in the order of their directions and keeps only the points of each S-curve; the path, the
// head and the outline are made of those points when painting or hit-testing asks for them.
#include "graph/Connection.h"

#include "graph/GraphHelpers.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double wrappedAngle(double angle)
{
    return graph_detail::wrapAngle(angle);
}

} // namespace

// Registers the arrow with both nodes but does not lay it out: path and bounds stay empty until
// updatePath() runs. Either node may be null. The arrow takes the higher z value of its two nodes.
Connection::Connection(Node *start, Node *end)
    : m_start(start)
    , m_end(end)
{
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    setZValue(std::max(start ? start->zValue() : 0.0, end ? end->zValue() : 0.0));
    if (m_start)
        m_start->addConnection(this);
    if (m_end)
        m_end->addConnection(this);
}

Connection::~Connection()
{
    // Out of the selection while whole: the base class would report a selected arrow's going from
    // its own destructor.
    setSelected(false);
}

Node *Connection::node(int which) const
{
    if (which == 0)
        return m_start;
    if (which == 1)
        return m_end;
    return nullptr;
}

int Connection::startNodeId() const
{
    return m_start ? m_start->id() : -1;
}

int Connection::endNodeId() const
{
    return m_end ? m_end->id() : -1;
}

// Sets the flag only. Unlike the hover events it neither asks for a repaint nor highlights the
// nodes.
void Connection::setHovered(bool hovered)
{
    m_hovered = hovered;
}

void Connection::removeAndDelete()
{
    if (m_start && m_end) {
        m_start->removeConnection(this);
        m_end->removeConnection(this);
    }
    // The arrow must have been created with new, and the caller must not touch it afterwards.
    delete this;
}

// Works in three passes: collect the nodes at both ends of the given nodes' arrows, set offsets
// and stubs on each side of those nodes, then rebuild the paths. The neighbours belong to it
// because moving one node changes the direction, and so perhaps the order, of arrows at the other
// end.
void Connection::spreadAttachments(const QList<Node *> &nodes)
{
    // Kept in the order first met, with sets to tell what is already in: a whole document's
    // items are spread at once, and a search of the lists would cost the square of their count.
    QList<Node *> group;
    QSet<Node *> inGroup;
    for (Node *node : nodes) {
        for (Connection *connection : node->connections(Node::AllConnections)) {
            for (Node *member : {connection->startNode(), connection->endNode()}) {
                if (member && !inGroup.contains(member)) {
                    inGroup.insert(member);
                    group.append(member);
                }
            }
        }
    }
    // Every arrow of the group, including those leading out of it, since a new offset at one end
    // is enough to change a path.
    QList<Connection *> all;
    QSet<Connection *> inAll;
    for (Node *node : qAsConst(group)) {
        for (Connection *connection : node->connections(Node::AllConnections)) {
            if (!inAll.contains(connection)) {
                inAll.insert(connection);
                all.append(connection);
            }
        }
    }
    // One list of angles serves every side of every item: a document's worth of items would
    // otherwise make and free two lists for each.
    std::vector<QPair<double, Connection *>> angles;
    for (Node *node : qAsConst(group)) {
        const QList<Connection *> connections = node->connections(Node::AllConnections);
        for (int side : {int(Node::Outgoing), int(Node::Incoming)}) {
            angles.clear();
            for (Connection *connection : connections) {
                if ((side == Node::Outgoing ? connection->startNode() : connection->endNode()) != node)
                    continue;
                Node *other = side == Node::Outgoing ? connection->endNode() : connection->startNode();
                if (!other)
                    continue;
                const QPointF p = node->connectionPoint(side, 0, 0);
                // Taken in this node's coordinates so that both points can be compared. 1 - side
                // picks the opposite side of the other node and relies on Outgoing and Incoming
                // being 0 and 1.
                const QPointF q = node->mapFromItem(other, other->connectionPoint(1 - side, 0, 0));
                // Both formulas make the angle grow from items above to items below. atan2 jumps
                // between π and -π for an item straight across, hence the wrapping: an outgoing
                // arrow to a point 100 right and 100 up gives 2.36, while 100 right and 100 down
                // gives -2.36, which a full turn on is about 3.93 and sorts after it.
                const double angle = side == Node::Outgoing ? std::atan2(p.y() - q.y(), p.x() - q.x())
                                                            : FullTurn - std::atan2(q.y() - p.y(), q.x() - p.x());
                angles.push_back({wrappedAngle(angle), connection});
            }
            if (angles.size() > 1)
                std::stable_sort(angles.begin(), angles.end(),
                                 [](const QPair<double, Connection *> &a, const QPair<double, Connection *> &b) {
                                     return a.first < b.first;
                                 });
            const int n = int(angles.size());
            const double height = node->boundingRect().height();
            double spacing = 16;
            // Keeps the spread within three quarters of the side: 5 arrows on a height of 60 would
            // need 64, more than 45, so they stand 11.25 apart. With a single arrow the test is 0
            // against the height, so the division by n - 1 is not reached.
            if ((n - 1) * 16.0 > 0.75 * height)
                spacing = 0.75 * height / (n - 1);
            for (int j = 0; j < n; ++j) {
                Connection *connection = angles[size_t(j)].second;
                // Centred on the middle of the side. Three arrows at the normal spacing get
                // offsets -16, 0 and 16, with stubs of 175, 125 and 75, so neighbouring curves
                // turn at different distances.
                const double offset = (j - (n - 1) / 2.0) * spacing;
                // 75, 125, 175...: whole, and far below the int's limit for any count of arrows
                // one side could hold.
                const int stub = int(std::min(75 + 50.0 * (n - 1 - j), 1e9));
                // Each pass writes only the end that meets this side. The end at a node outside
                // the group keeps its earlier offset and stub.
                if (connection->startNode() == node && side == Node::Outgoing) {
                    connection->m_startOffset = offset;
                    connection->m_startStub = stub;
                } else if (connection->endNode() == node && side == Node::Incoming) {
                    connection->m_endOffset = offset;
                    connection->m_endStub = stub;
                }
            }
        }
    }
    // Done last because a path depends on the offsets of both ends. Hidden arrows are skipped and
    // keep the layout they had.
    for (Connection *connection : qAsConst(all)) {
        if (connection->isVisible())
            connection->updatePath();
    }
}

void Connection::spreadAttachmentsOf(Node *node)
{
    spreadAttachments({node});
}

// Turns the offsets and stub limits into the layout's points. It must run again after a node moves
// or the offsets change, and does nothing once a node is missing.
void Connection::updatePath()
{
    if (!m_start || !m_end)
        return;
    GraphScene *graph = qobject_cast<GraphScene *>(scene());
    const double thickness = graph ? graph->connectionThickness() : 1.0;

    Layout layout;
    layout.start = mapFromItem(m_start, m_start->connectionPoint(Node::Outgoing, m_startOffset, 0));
    QPointF e = mapFromItem(m_end, m_end->connectionPoint(Node::Incoming, m_endOffset, 0));
    // Stops the tip one line thickness to the left of the end node's connection point.
    e.rx() -= thickness;
    const QPointF &s = layout.start;
    // The stubs grow with the smaller of the two distances, between 24 and the limit set by
    // spreadAttachments. For ends 300 apart across and 200 down, c is 80: a limit of 75 gives 75,
    // a limit of 125 gives 80. A level arrow has c = 0 and gets 24.
    const double c = std::min(std::abs(s.x() - e.x()), std::abs(s.y() - e.y())) / 2.5;
    const double startLength = std::max(std::min(c, double(m_startStub)), 24.0);
    const double endLength = std::max(std::min(c, double(m_endStub)), 24.0);
    layout.startControl = mapFromItem(m_start, m_start->connectionPoint(Node::Outgoing, m_startOffset, startLength));
    layout.endControl = mapFromItem(m_end, m_end->connectionPoint(Node::Incoming, m_endOffset, endLength));
    const QPolygonF head = arrowHeadPolygon(QLineF(layout.endControl, e), HalfTurn / 3, 8);
    layout.tip = head.at(0);
    layout.headCorner1 = head.at(1);
    layout.headCorner2 = head.at(2);

    // A path equal to the one shown (as paths compare, within a hair) leaves the arrow as it is.
    const QPainterPath path = pathOf(layout);
    // m_laidOut is tested first because the default layout is no real position to compare with.
    if (m_laidOut && pathOf(m_layout) == path)
        return;
    // Must come before m_bounds changes, as the scene still needs the old rectangle to update its
    // index and repaint the area being left.
    prepareGeometryChange();
    m_layout = layout;
    m_laidOut = true;
    // The control points enclose the curve, so this rectangle may be larger than the outline but
    // not smaller, and it is cheaper than exact bounds.
    m_bounds = shapeOf(path).controlPointRect();
    update();
}

QPainterPath Connection::pathOf(const Layout &layout)
{
    const QPointF &s = layout.start;
    const QPointF &s2 = layout.startControl;
    const QPointF &e2 = layout.endControl;
    // The curve ends at the middle of the head's base, not at the tip, so a wide line does not
    // blunt the point.
    const QPointF baseMiddle = (layout.headCorner1 + layout.headCorner2) / 2;
    QPainterPath path(s);
    if (layout.tip.x() > s.x()) {
        path.cubicTo(s2, e2, baseMiddle);
    } else {
        // An end that is not to the right of the start needs two curves joined halfway. From (0,0)
        // to (-200,100) they meet at (-100,50), and the control points on either side of the join
        // also have y = 50, so the line passes through it level and without a kink.
        const QPointF middle = (s + baseMiddle) / 2;
        path.cubicTo(s2, QPointF(s2.x(), middle.y()), middle);
        path.cubicTo(QPointF(e2.x(), middle.y()), e2, baseMiddle);
    }
    path.addPolygon(QPolygonF({layout.tip, layout.headCorner1, layout.headCorner2, layout.tip}));
    return path;
}

QPainterPath Connection::shapeOf(const QPainterPath &path)
{
    QPainterPathStroker stroker;
    // Gives a band of 5 units on each side of the line for hit-testing. m_bounds is made from the
    // same outline, which keeps the shape inside boundingRect().
    stroker.setWidth(10);
    return stroker.createStroke(path);
}

QPainterPath Connection::path() const
{
    return m_laidOut ? pathOf(m_layout) : QPainterPath();
}

QPolygonF Connection::arrowHead() const
{
    if (!m_laidOut)
        return QPolygonF();
    return QPolygonF({m_layout.tip, m_layout.headCorner1, m_layout.headCorner2, m_layout.tip});
}

QRectF Connection::boundingRect() const
{
    return m_bounds;
}

// theta is measured from the y axis, hence atan2(x, y) with sin for x and cos for y. For a line
// from (0,0) to (100,0), a third of a half turn and side 8, the corners are about (93.1,-4) and
// (93.1,4), and the base middle (93.1,0).
QPolygonF arrowHeadPolygon(const QLineF &line, double openingAngle, double sideLength, QPointF *baseMiddle)
{
    const QPointF p1 = line.p1();
    const QPointF p2 = line.p2();
    const double theta = std::atan2(p2.x() - p1.x(), p2.y() - p1.y());
    const double a1 = theta + HalfTurn - openingAngle / 2;
    const QPointF first = p2 + sideLength * QPointF(std::sin(a1), std::cos(a1));
    const double a2 = a1 + HalfTurn - openingAngle;
    const QPointF second = first + sideLength * QPointF(std::sin(a2), std::cos(a2));
    if (baseMiddle)
        *baseMiddle = (first + second) / 2;
    return QPolygonF({p2, first, second, p2});
}

// Selection wins over status. Otherwise only the start node counts, as its table is what the arrow
// carries; a missing start is treated as not up to date.
QColor Connection::drawColor() const
{
    GraphScene *graph = qobject_cast<GraphScene *>(scene());
    if (!graph)
        return Qt::black;
    if (isSelected())
        return graph->selectionColor();
    const bool upToDate = m_start && m_start->status() == NodeStatus::UpToDate;
    return graph->color(ColorRole::Arrow, upToDate);
}

void Connection::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    GraphScene *graph = qobject_cast<GraphScene *>(scene());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QColor color = drawColor();
    double width = graph ? graph->connectionThickness() : 1.0;
    if (isSelected() || m_hovered)
        width += 2;
    painter->setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    // No brush for the curve: a fill would close the open curve and paint the area between it and
    // its chord. Only the head is filled, in a second step.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path());
    painter->setBrush(QBrush(color, Qt::SolidPattern));
    painter->drawPolygon(arrowHead());
    painter->restore();
}

QPainterPath Connection::shape() const
{
    return shapeOf(path());
}

void Connection::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    m_hovered = true;
    update();
    // The nodes can be null after releaseNodes(), so each is checked here and when the pointer
    // leaves.
    for (Node *node : {m_start, m_end}) {
        if (node) {
            node->setHighlighted(true);
            node->update();
        }
    }
    QGraphicsItem::hoverEnterEvent(event);
}

// Undoes what hoverEnterEvent set, on the arrow and on both nodes.
void Connection::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    m_hovered = false;
    update();
    for (Node *node : {m_start, m_end}) {
        if (node) {
            node->setHighlighted(false);
            node->update();
        }
    }
    QGraphicsItem::hoverLeaveEvent(event);
}
