// GraphScene: the scene's queries over its items (topmost first, by status, by id, by words), where
// new items go without overlapping, connecting items by mouse and keys, and the run: the plan made
// as it starts, the sources walked in order, the stop request and the event loop let in.
#include "graph/GraphScene.h"

#include "graph/NodeLinks.h"
#include "graph/UniqueAliases.h"

#include "data/ColorShade.h"
#include "data/Conversion.h"
#include "data/PathUtils.h"
#include "graph/BusyIndicator.h"
#include "graph/ConnectFromNodeOverlayItem.h"
#include "graph/ConnectToNodeOverlayItem.h"
#include "graph/Connection.h"
#include "graph/ConnectionGuide.h"
#include "graph/GraphHelpers.h"
#include "graph/IONode.h"
#include "graph/Node.h"
#include "graph/NoteNode.h"
#include "graph/RunPlan.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "settings/AppContext.h"
#include "settings/Colors.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// When the scene last let the event loop run during processing; shared by every scene.
QElapsedTimer s_pumpClock;

} // namespace

GraphScene::GraphScene(QObject *parent)
    : QGraphicsScene(parent)
    , m_listeningHandle(new ListeningScene)
{
    // Whoever keeps the handle reaches the scene through this pointer. The destructor nulls it, so
    // a holder that may outlive the scene must check it before each use.
    m_listeningHandle->scene = this;
}

GraphScene::~GraphScene()
{
    // Calls queued to this scene, such as the one noteStatusChange posts, are delivered while its
    // items still exist.
    polishItems();
    // Every item goes here, while the scene is whole and tells nobody: the base class would delete
    // them after this part of the scene is gone, and report the selection they leave from there.
    removeAllItems();
    // Items kept elsewhere (an edit's undo keeps those it removed) tell nobody from now on.
    m_listeningHandle->scene = nullptr;
}

void GraphScene::polishItems()
{
    // The scene's own queued steps, polishing among them, run now rather than later.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void GraphScene::setColors(Colors *colors)
{
    m_colors = colors;
}

void GraphScene::setUndoHint(const QString &hint)
{
    m_undoHint = hint;
}

QString GraphScene::undoHint() const
{
    return m_undoHint;
}

bool GraphScene::isRunning() const
{
    return m_running;
}

void GraphScene::noteStatusChange()
{
    // An edit sets the status of every item below it, a run of each item twice: they are told of
    // once.
    if (std::exchange(m_statusChangeNoted, true))
        return;
    // Queued, so the signal goes out once control is back in the event loop, and one signal stands
    // for every change noted until then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag falls before the signal goes out: a status changed by a listener then
            // queues a new call instead of being lost.
            m_statusChangeNoted = false;
            emit statusesChanged();
        },
        Qt::QueuedConnection);
}

// Only raises the flag of the current run's token; the run ends where its loops next ask
// isStopRequested. Without a token there is nothing to stop and the call does nothing.
void GraphScene::requestStop()
{
    if (m_runStop)
        m_runStop->cancel();
}

// False when there is no token, which is so before the first run and after run() has dropped it.
bool GraphScene::isStopRequested() const
{
    return m_runStop && m_runStop->isCancelled();
}

// Ends the run the way a stop does, but marks the cause, so that run() then clears the data and
// tells the user. Ignored outside a run.
void GraphScene::endRunForMemory(Node *item)
{
    if (!m_running)
        return;
    // The first item to run out of memory is the one named; later reports, which may come before
    // the run has wound down, leave it in place.
    if (!m_ranOutOfMemory)
        m_outOfMemoryItem = item;
    m_ranOutOfMemory = true;
    requestStop();
}

// Drops each item's data and marks it as needing an update, so that no item is left up to date
// without its data.
void GraphScene::clearAllData()
{
    for (Node *node : nodes()) {
        node->clearData();
        node->setStatus(NodeStatus::NeedsUpdating, false);
    }
}

bool GraphScene::isSnapToGrid() const
{
    return m_gridSnapping;
}

// The scene also holds connections, overlays and the connection guide; the dynamic_cast sieves
// them out. The result is topmost first, selected or not.
QList<Node *> GraphScene::nodes(bool selectedOnly) const
{
    QList<Node *> result;
    const QList<QGraphicsItem *> all = selectedOnly ? selectedItems() : items(Qt::DescendingOrder);
    for (QGraphicsItem *item : all) {
        if (Node *node = dynamic_cast<Node *>(item))
            result.append(node);
    }
    if (selectedOnly) {
        // Selected items come in no defined order; keep the scene's topmost-first order.
        QList<Node *> ordered;
        // The set lets the second walk look each item up once instead of searching a list for it.
        const QSet<Node *> chosen(result.begin(), result.end());
        for (QGraphicsItem *item : items(Qt::DescendingOrder)) {
            Node *node = dynamic_cast<Node *>(item);
            if (node && chosen.contains(node))
                ordered.append(node);
        }
        return ordered;
    }
    return result;
}

// For callers to whom order means nothing, such as the union of rectangles or the set of aliases
// below; it spares them the sort that nodes() pays for.
QList<Node *> GraphScene::nodesInAnyOrder() const
{
    QList<Node *> result;
    // An order of -1 asks the scene's index for its items unsorted.
    for (QGraphicsItem *item : items(Qt::SortOrder(-1))) {
        if (Node *node = dynamic_cast<Node *>(item))
            result.append(node);
    }
    return result;
}

QList<Node *> GraphScene::nodesOfType(int type, bool selectedOnly) const
{
    QList<Node *> result;
    for (Node *node : nodes(selectedOnly)) {
        if (node->type() == type)
            result.append(node);
    }
    return result;
}

// The filter on type() is what makes the static_cast valid: an item that reports TransformType has
// to be a TransformNode.
QList<TransformNode *> GraphScene::transformNodes(bool selectedOnly) const
{
    QList<TransformNode *> result;
    for (Node *node : nodesOfType(Node::TransformType, selectedOnly))
        result.append(static_cast<TransformNode *>(node));
    return result;
}

QList<NoteNode *> GraphScene::noteNodes(bool selectedOnly) const
{
    QList<NoteNode *> result;
    for (Node *node : nodesOfType(Node::NoteType, selectedOnly))
        result.append(static_cast<NoteNode *>(node));
    return result;
}

// Selection is tested item by item rather than taken from selectedItems(), which keeps the
// topmost-first order without a second walk.
QList<Connection *> GraphScene::connections(bool selectedOnly) const
{
    QList<Connection *> result;
    const QList<QGraphicsItem *> all = items(Qt::DescendingOrder);
    for (QGraphicsItem *item : all) {
        if (item->type() == Connection::Type && (!selectedOnly || item->isSelected()))
            result.append(static_cast<Connection *>(item));
    }
    return result;
}

QList<Node *> GraphScene::nodesWithStatus(NodeStatus status, bool selectedOnly) const
{
    QList<Node *> result;
    for (Node *node : nodes(selectedOnly)) {
        if (node->status() == status)
            result.append(node);
    }
    return result;
}

// A source is an item without inputs, whatever its type, so a transform not yet connected counts
// as one too.
QList<Node *> GraphScene::sourceNodes() const
{
    QList<Node *> result;
    for (Node *node : nodes(false)) {
        if (inputsOf(node, false).isEmpty())
            result.append(node);
    }
    return result;
}

// Walks the items on each call. Null if none has the id; if two had the same id, the topmost would
// be returned.
Node *GraphScene::nodeById(int id) const
{
    for (Node *node : nodes(false)) {
        if (node->id() == id)
            return node;
    }
    return nullptr;
}

// Lists the inputs that read a file, topmost first. A path used by two inputs appears twice, and
// an input whose path is still empty is left out.
QStringList GraphScene::filePaths() const
{
    QStringList paths;
    for (Node *node : nodesOfType(Node::InputType)) {
        const auto *input = static_cast<const IONode *>(node);
        if (!input->isFile())
            continue;
        const QString path = input->displayPath(false);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

bool GraphScene::isInputPath(const QString &path) const
{
    for (Node *node : nodesOfType(Node::InputType)) {
        const QString inputPath = static_cast<const IONode *>(node)->displayPath(false);
        // A clipboard input has no path and never names a file.
        if (!inputPath.isEmpty() && isSameFilePath(inputPath, path))
            return true;
    }
    return false;
}

// The first of the scene's views, or null while it is shown in none, so callers must allow for
// null.
QGraphicsView *GraphScene::graphView() const
{
    const QList<QGraphicsView *> all = views();
    return all.isEmpty() ? nullptr : all.first();
}

bool GraphScene::hasTwoUpToDateSelected() const
{
    const QList<Node *> selected = nodes(true);
    return selected.size() == 2 && selected[0]->status() == NodeStatus::UpToDate
           && selected[1]->status() == NodeStatus::UpToDate;
}

// Needs two or more selected items, where hasTwoUpToDateSelected needs exactly two; a single item
// that is not up to date makes it false.
bool GraphScene::hasUpToDateSelection() const
{
    const QList<Node *> selected = nodes(true);
    if (selected.size() < 2)
        return false;
    for (Node *node : selected) {
        if (node->status() != NodeStatus::UpToDate)
            return false;
    }
    return true;
}

// An item matches a word if any of the places asked for holds it. With matchAll every word needs a
// match, though different words may be found in different places; without it one matching word is
// enough.
QList<Node *> GraphScene::findNodes(const QStringList &words, bool matchAll, bool inNames, bool inComments,
                                    bool inOptions, bool inIds, bool inColumnNames, bool inData, bool ofInputs,
                                    bool ofTransforms, bool ofOutputs, bool ofCharts, bool ofNotes,
                                    Qt::CaseSensitivity cs) const
{
    QList<Node *> result;
    for (Node *node : nodes(false)) {
        const int kind = node->type();
        const bool wanted = (kind == Node::InputType && ofInputs) || (kind == Node::TransformType && ofTransforms)
                            || (kind == Node::OutputType && ofOutputs) || (kind == Node::ChartType && ofCharts)
                            || (kind == Node::NoteType && ofNotes);
        if (!wanted)
            continue;
        // The verdict starts as the answer that stands if no word decides otherwise. With an empty
        // word list, matchAll therefore finds every item of the wanted types and the other mode
        // finds none.
        bool verdict = matchAll;
        for (const QString &word : words) {
            // An id matches on part of its text, so the word 12 finds item 112 as well as item 12.
            bool matches = (inNames && node->defaultName().contains(word, cs))
                           || (inIds && formatInteger(node->id(), false).contains(word, Qt::CaseSensitive))
                           || (inComments && node->comment().contains(word, cs));
            if (!matches && inOptions) {
                for (const QString &line : node->optionSummary()) {
                    if (line.contains(word, cs)) {
                        matches = true;
                        break;
                    }
                }
            }
            // The data comes last: short-circuit evaluation skips searching it once a cheaper
            // place has matched.
            matches = matches || (inColumnNames && node->dataset().anyColumnNameContains(word, cs))
                      || (inData && node->dataset().containsText(word, cs));
            if (matchAll && !matches) {
                verdict = false;
                break;
            }
            if (!matchAll && matches) {
                verdict = true;
                break;
            }
        }
        if (verdict)
            result.append(node);
    }
    // nodes() gave the stacking order, which says nothing about where the items lie.
    sortNodesTopToBottom(result);
    return result;
}

// An item with inputs is ranked among its siblings. Sources have no input in common to group them,
// so they are ranked among themselves from top to bottom. There is no wrap-around: the topmost
// source has nothing above it and gives null.
Node *GraphScene::nodeAbove(Node *node) const
{
    if (!node)
        return nullptr;
    if (!inputsOf(node, false).isEmpty())
        return siblingAbove(node);
    QList<Node *> sources = sourceNodes();
    if (sources.size() < 2)
        return nullptr;
    sortNodesTopToBottom(sources);
    const int index = sources.indexOf(node);
    return index > 0 ? sources[index - 1] : nullptr;
}

Node *GraphScene::nodeBelow(Node *node) const
{
    if (!node)
        return nullptr;
    if (!inputsOf(node, false).isEmpty())
        return siblingBelow(node);
    QList<Node *> sources = sourceNodes();
    if (sources.size() < 2)
        return nullptr;
    sortNodesTopToBottom(sources);
    const int index = sources.indexOf(node);
    // indexOf gives -1 for an item that is not among the sources; without the first test, -1 + 1
    // would pick the topmost source for it.
    return index >= 0 && index + 1 < sources.size() ? sources[index + 1] : nullptr;
}

// Colours set on this scene win over the current shared table. The result may be null, so each
// caller below checks it and brings its own fallback.
Colors *GraphScene::colorTable() const
{
    return m_colors ? m_colors : Colors::current();
}

QColor GraphScene::color(ColorRole role, bool raw) const
{
    Colors *table = colorTable();
    const QColor base = table ? table->color(role) : QColor();
    // An invalid colour is passed on untouched rather than lightened, so the caller can still tell
    // that there is none.
    return raw || !base.isValid() ? base : lighterColor(base);
}

QColor GraphScene::selectionColor() const
{
    Colors *table = colorTable();
    const QColor selection = table ? table->color(ColorRole::Selection) : QColor();
    return selection.isValid() ? selection : graph_detail::highlightColor();
}

int GraphScene::gradientEffect() const
{
    Colors *table = colorTable();
    return table ? table->gradientEffect() : 0;
}

double GraphScene::connectionThickness() const
{
    Colors *table = colorTable();
    return table ? table->connectionThickness() : 1.0;
}

// ---------------------------------------------------------------------------------------------
// Placement and naming

QPointF GraphScene::newItemPosition() const
{
    const QList<Node *> all = nodes(false);
    // With Ctrl held the new item goes one grid row under the lowest centre, in line with the
    // leftmost: centres (100, 50) and (300, 200) give x = 100 and y = 200 + GridHeight.
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier) && !all.isEmpty()) {
        double x = all.first()->center().x();
        double y = all.first()->center().y();
        for (Node *node : all) {
            x = std::min(x, node->center().x());
            y = std::max(y, node->center().y());
        }
        return QPointF(x, y + GridHeight);
    }
    // Without Ctrl the new item goes to the right of the selection. If no item is selected, the
    // start items of the selected connections stand in for it; with neither, the origin is
    // returned.
    QList<Node *> reference = nodes(true);
    if (reference.isEmpty()) {
        for (Connection *connection : connections(true)) {
            if (connection->startNode())
                reference.append(connection->startNode());
        }
    }
    if (reference.isEmpty())
        return QPointF();
    double xMax = reference.first()->center().x();
    double yMin = reference.first()->center().y();
    double yMax = yMin;
    for (Node *node : qAsConst(reference)) {
        const QPointF c = node->center();
        xMax = std::max(xMax, c.x());
        yMin = std::min(yMin, c.y());
        yMax = std::max(yMax, c.y());
    }
    // One grid column right of the rightmost centre and in the middle of the vertical span, which
    // is not the average: centres at y = 100, 120 and 300 give 200.
    return QPointF(xMax + GridWidth, (yMin + yMax) / 2);
}

// Places an input in line with the leftmost centre and two grid rows below the lowest one. An
// empty scene gives the origin.
QPointF GraphScene::newInputPosition() const
{
    QPointF point(0, 0);
    for (Node *node : nodes(false)) {
        const QPointF c = node->center();
        if (point.isNull())
            point = QPointF(c.x(), c.y() + 2 * GridHeight);
        else
            point = QPointF(std::min(point.x(), c.x()), std::max(point.y(), c.y() + 2 * GridHeight));
    }
    return point;
}

// Looks for a free place in grid steps from the node's present centre, first in its own column, by
// turns below and above, then in the columns further right. A node that overlaps nothing where it
// is stays there.
void GraphScene::placeWithoutOverlap(Node *node)
{
    if (!node)
        return;
    const QPointF start = node->center();
    const double x0 = start.x();
    const double y0 = start.y();
    // The search area starts as one grid step to each side of the node and grows to take in the
    // centres of all other nodes, so a column has at least three rows to try.
    double top = y0 - GridHeight;
    double bottom = y0 + GridHeight;
    double left = x0 - GridWidth;
    double right = x0 + GridWidth;
    const QList<Node *> all = nodes(false);
    for (Node *other : all) {
        if (other == node)
            continue;
        const QPointF c = other->center();
        top = std::min(top, c.y());
        bottom = std::max(bottom, c.y());
        left = std::min(left, c.x());
        right = std::max(right, c.x());
    }
    const double height = bottom - top;
    const double width = right - left;
    // A wide, flat layout would leave few rows to try per column, so its height is stretched to
    // width / 1.5. An area 600 wide and 200 high has a ratio of 3: grow is 400 - 200 = 200, of
    // which 100 goes to each end.
    if (all.size() > 1 && height > 0 && width / height > 1.5) {
        const double grow = width / 1.5 - height;
        top -= grow / 2;
        bottom += grow / 2;
    }
    const int topRounded = qRound(top);
    const int bottomRounded = qRound(bottom);
    double x = x0;
    bool passedBottom = false;
    bool passedTop = false;
    // k = 0, 1, 2, 3, 4 tries the row offsets 0, +1, -1, +2, -2. The loop has no bound of its own:
    // it ends because x moves right, column by column, until it has left the other nodes behind.
    for (int k = 0;; ++k) {
        const int distance = (k + 1) / 2;
        const double y = (k % 2 == 1) ? y0 + distance * GridHeight : y0 - distance * GridHeight;
        const int yRounded = qRound(y);
        // One end of the column may be passed before the other. The flags let the search go on
        // towards the end still open, and the column is given up only when both are passed.
        if (yRounded > bottomRounded) {
            passedBottom = true;
        } else if (yRounded < topRounded) {
            passedTop = true;
        } else {
            // The node is really moved for each try, because the collision query works from its
            // current place. The last move is the one that stays.
            node->setCenter(QPointF(x, y));
            if (!overlapsOtherNode(node))
                return;
        }
        if (passedBottom && passedTop) {
            x += GridWidth;
            passedBottom = passedTop = false;
            // The loop's increment turns this into 0, so the new column is tried from the starting
            // height again.
            k = -1;
        }
    }
}

bool GraphScene::overlapsOtherNode(Node *node) const
{
    return !collidingNodes(node).isEmpty();
}

// Qt leaves the item itself out of collidingItems, and the cast drops connections and other items,
// so only other nodes count as obstacles.
QList<Node *> GraphScene::collidingNodes(Node *node) const
{
    QList<Node *> result;
    if (!node)
        return result;
    for (QGraphicsItem *item : collidingItems(node, Qt::IntersectsItemShape)) {
        if (Node *other = dynamic_cast<Node *>(item))
            result.append(other);
    }
    return result;
}

// Each boundingRect is in its item's own coordinates and has to be mapped before the union.
// Without nodes the result is a null rectangle.
QRectF GraphScene::nodesBoundingRect() const
{
    QRectF bounds;
    for (Node *node : nodesInAnyOrder())
        bounds = bounds.united(node->mapRectToScene(node->boundingRect()));
    return bounds;
}

// Setting the rectangle lets it shrink when items move closer or go; the one Qt keeps by itself
// only ever grows.
void GraphScene::updateSceneRect()
{
    setSceneRect(nodesBoundingRect().adjusted(-SceneMargin, -SceneMargin, SceneMargin, SceneMargin));
}

// The aliases of all nodes in the scene count as taken, so a node already there finds its own
// alias taken too.
QString GraphScene::uniqueAlias(const QString &text) const
{
    QSet<QString> taken;
    for (Node *node : nodesInAnyOrder())
        taken.insert(node->alias());
    return UniqueAliases(std::move(taken)).take(text);
}

// ---------------------------------------------------------------------------------------------
// Connecting

bool GraphScene::canConnect(Node *from, Node *to) const
{
    if (!from || !to || from == to)
        return false;
    if (to->connections(Node::Incoming).size() >= to->maxInputs())
        return false;
    if (hasInputFrom(to, from))
        return false;
    // A connection into one of from's ancestors, or from's own descendant back into from,
    // would close a cycle.
    return !isAncestor(to, from);
}

// Applies the rules of canConnect, but gathers the ancestors of the start item once instead of
// tracing the graph for every candidate. A rule changed in one must change in the other, or the
// drag offers targets that connectTo then turns down.
QList<Node *> GraphScene::connectableNodes(Node *from) const
{
    QList<Node *> result;
    if (!from)
        return result;
    const QSet<Node *> upstream = upstreamOf(from, false);
    for (Node *node : nodes(false)) {
        if (node == from || upstream.contains(node))
            continue;
        if (node->connections(Node::Incoming).size() >= node->maxInputs())
            continue;
        if (hasInputFrom(node, from))
            continue;
        result.append(node);
    }
    return result;
}

// The node is in the scene by the time connectToScene is called, so its scene() is already set
// there.
void GraphScene::addNode(Node *node)
{
    if (!node)
        return;
    addItem(node);
    node->connectToScene(this);
}

// Gives null where canConnect refuses. Otherwise the scene owns the connection from addItem on,
// and the attachments are spread at both ends, since each of the two items has gained a line.
Connection *GraphScene::addConnection(Node *from, Node *to)
{
    if (!canConnect(from, to))
        return nullptr;
    auto *connection = new Connection(from, to);
    addItem(connection);
    Connection::spreadAttachments({from, to});
    return connection;
}

// The guide doubles as the state of the drag: it exists from startConnection to endConnectionDrag.
bool GraphScene::isConnecting() const
{
    return m_connectionGuide != nullptr;
}

Node *GraphScene::connectFrom() const
{
    return m_connectFrom;
}

// Opens the connecting mode. The guide starts as a line of no length at the item's right edge, and
// mouseMoveEvent then draws its free end after the mouse.
void GraphScene::startConnection(Node *from)
{
    if (!from)
        return;
    const QRectF box = from->boundingRect();
    const QPointF start = from->mapToScene(QPointF(box.right(), box.height() / 2));
    m_connectionGuide = new ConnectionGuide(QLineF(start, start), color(ColorRole::Arrow, true),
                                             connectionThickness() + 2);
    addItem(m_connectionGuide);
    m_connectFrom = from;
    // Held still while connecting, or moving the mouse could drag the item along;
    // endConnectionDrag makes it movable again.
    from->setFlag(QGraphicsItem::ItemIsMovable, false);
    clearSelection();
    // Only items that can take the connection get an overlay, and mousePressEvent finds its target
    // through the overlay.
    for (Node *node : connectableNodes(from))
        node->showConnectToOverlay();
    update();
}

void GraphScene::connectTo(Node *to)
{
    if (!m_connectFrom || !to)
        return;
    // Only targets offered by the drag are accepted: a connection that would close a cycle,
    // repeat one or exceed the target's inputs ends the drag without an undo step.
    if (!canConnect(m_connectFrom, to)) {
        endConnectionDrag();
        return;
    }
    BusyIndicator::Scope busy;
    if (m_connectionGuide)
        m_connectionGuide->hide();
    UndoScope scope(QStringLiteral("add connection"));
    Node *from = m_connectFrom;
    addConnection(from, to);
    if (to->type() == Node::TransformType) {
        // The binding works on the transform's inputs, so it has to come after the connection is
        // made, and listeners hear of the parameters only once they are bound.
        auto *transformNode = static_cast<TransformNode *>(to);
        transformNode->bindParametersToInputs(true);
        emit nodeParametersChanged(transformNode);
    }
    // The drag ends before a run can start, so the guide and overlays are gone when the run lets
    // events in.
    endConnectionDrag();
    to->setStatus(NodeStatus::NeedsUpdating, true);
    runChangesIfAutoRun();
}

// May be called at any time, and twice in a row: each pointer is nulled once dealt with, so the
// second call does nothing. mousePressEvent relies on this, as connectTo has by then ended the
// drag itself.
void GraphScene::endConnectionDrag()
{
    if (m_connectionGuide) {
        // Deleting a graphics item also takes it out of its scene.
        delete m_connectionGuide;
        m_connectionGuide = nullptr;
        for (Node *node : nodes(false))
            node->hideConnectToOverlay();
    }
    if (m_connectFrom) {
        m_connectFrom->setFlag(QGraphicsItem::ItemIsMovable, true);
        m_connectFrom = nullptr;
    }
}

// Acts only on a single selected item; with several there would be no telling which one the
// connection starts from.
void GraphScene::onConnectFromSelected()
{
    const QList<Node *> selected = nodes(true);
    if (selected.size() == 1)
        startConnection(selected.first());
}

void GraphScene::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        endConnectionDrag();
    QGraphicsScene::keyPressEvent(event);
}

void GraphScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mousePressEvent(event);
    // Asked for after the base class has run, since the items' own handlers may have added or
    // removed items.
    const QList<QGraphicsItem *> under =
        items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder);
    if (isConnecting()) {
        for (QGraphicsItem *item : under) {
            if (auto *overlay = dynamic_cast<ConnectToNodeOverlayItem *>(item)) {
                connectTo(overlay->node());
                // The loop must be left at once: connectTo has deleted the guide, which may itself
                // be in this list.
                break;
            }
        }
        // Reached whether or not a target was hit, so a press anywhere else cancels the drag.
        endConnectionDrag();
        return;
    }
    for (QGraphicsItem *item : under) {
        if (auto *overlay = dynamic_cast<ConnectFromNodeOverlayItem *>(item)) {
            startConnection(overlay->node());
            break;
        }
    }
}

void GraphScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_connectionGuide) {
        const QLineF line = m_connectionGuide->line();
        // The start stays fixed and only the free end follows the mouse.
        m_connectionGuide->updatePath(QLineF(line.p1(), event->scenePos()));
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void GraphScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    // A double click is announced at its release, after the items have handled it. The signal
    // carries no item, so it goes out only when exactly one is selected and the listener can tell
    // which is meant.
    if (m_doubleClicked) {
        m_doubleClicked = false;
        if (nodes(true).size() == 1)
            emit doubleClickNode();
    }
}

void GraphScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseDoubleClickEvent(event);
    m_doubleClicked = true;
}

// ---------------------------------------------------------------------------------------------
// Running

bool GraphScene::claimHandOn(Node *node)
{
    // Within a run the first caller for an item gets true and later ones false, so an item reached
    // along two paths is claimed once. Outside a run nothing is recorded and every caller gets
    // true.
    if (!m_running)
        return true;
    if (m_handedOn.contains(node))
        return false;
    m_handedOn.insert(node);
    return true;
}

// Collects the rows of the current run; run() adds the sum to the total in the settings and sets
// it back to zero.
void GraphScene::countRowsProcessed(quint64 rows)
{
    m_rowsProcessed += rows;
}

void GraphScene::runChangesIfAutoRun()
{
    if (AppContext::current()->isAutoRunOn())
        run(RunChanges, false);
}

// Works from start to end within this call, letting events in on the way. The order is fixed:
// statuses are set, the plan is made, the items are processed, then the outcome is told and the
// run's state dropped. A call that arrives meanwhile, from an event handler for example, returns
// at once.
void GraphScene::run(RunMode mode, bool silent)
{
    if (m_running)
        return;
    // Down again however the run ends, an exception that leaves it among them.
    const QScopedValueRollback<bool> running(m_running, true);
    // Each run gets a token of its own, so a stop asked of an earlier run cannot end this one.
    m_runStop = std::make_unique<CancelToken>();
    m_ranOutOfMemory = false;
    m_outOfMemoryItem = nullptr;
    // Sent before events are let in, so that listeners can lock the interface before clicks still
    // in the queue are delivered.
    emit allowUserInteraction(false);
    BusyIndicator::Scope busy;
    AppContext::current()->pumpEvents();

    emit showLogMessage(QStringLiteral("Started run at: %1").arg(QDateTime::currentDateTime().toString(Qt::TextDate)));
    QElapsedTimer clock;
    clock.start();
    m_itemsToProcess = 0;
    m_itemsProcessed = 0;
    m_handedOn.clear();
    m_rowsProcessed = 0;
    emit showProgress(0);

    const QList<Node *> all = nodes(false);
    // The status decides what is worked on. The first two modes mark every item afresh, RunChanges
    // adds only the failed items to those already waiting, and RunSelected marks the selected ones
    // even if they are up to date.
    switch (mode) {
    case RunEverything:
    case RunBatch:
        for (Node *node : all)
            node->setStatus(NodeStatus::NeedsUpdating, false);
        break;
    case RunChanges:
        for (Node *node : all) {
            if (node->status() == NodeStatus::Error)
                node->setStatus(NodeStatus::NeedsUpdating, false);
        }
        break;
    case RunSelected:
        for (Node *node : nodes(true))
            node->setStatus(NodeStatus::NeedsUpdating, true);
        break;
    }

    // Which inputs send their rows on without holding them is decided here, once, for the run.
    m_runPlan = RunPlan::make(*this, mode == RunBatch || m_tablesUnseenAfterRun, mode != RunBatch);
    if (mode == RunSelected)
        runSelected();
    else
        runSourceWalk(mode);
    // Done before the summary is logged, so that its counts show the cleared items and the one in
    // error.
    if (m_ranOutOfMemory)
        clearAfterRunOutOfMemory();

    const qint64 elapsed = clock.elapsed();
    emit showLogMessage(QStringLiteral("Ended run at: %1").arg(QDateTime::currentDateTime().toString(Qt::TextDate)));
    emit completedTransforms();
    emit showProgress(100);
    if (m_itemsProcessed > 0)
        logRunSummary(elapsed);
    if (m_rowsProcessed > 0) {
        if (Settings *settings = Settings::current())
            settings->setTotalRowsProcessed(settings->totalRowsProcessed() + m_rowsProcessed);
        m_rowsProcessed = 0;
    }

    emit toolTipOutdated();
    update();
    if (!silent) {
        Settings *settings = Settings::current();
        if (settings && settings->beepAfterProcessing())
            QApplication::beep();
    }
    emit allowUserInteraction(true);
    // These belong to this run alone. With the token gone, isStopRequested is false again and a
    // late requestStop has no effect.
    m_handedOn.clear();
    m_runPlan.reset();
    m_runStop.reset();
    // The warning waits until the interface is released and the run's state dropped. The flag
    // itself stays up until the next run starts.
    if (m_ranOutOfMemory)
        tellRunOutOfMemory();
}

QString GraphScene::stoppedLine() const
{
    return m_ranOutOfMemory ? QStringLiteral("  Maximum memory exceeded") : QStringLiteral("  Stopped by user");
}

void GraphScene::clearAfterRunOutOfMemory()
{
    // The item's own work was undone as a stop undoes it; whatever else the run made or half made
    // goes too, with the memory it holds.
    clearAllData();
    // Must follow clearAllData, which sets every item to NeedsUpdating and would wipe out the
    // error. No item may have been named, in which case only the clearing is done.
    if (m_outOfMemoryItem) {
        m_outOfMemoryItem->addWarning(
            QStringLiteral("Maximum memory exceeded: a table or a value would be larger than Mirovane can hold."));
        m_outOfMemoryItem->setStatus(NodeStatus::Error, false);
    }
}

void GraphScene::tellRunOutOfMemory()
{
    const QString what = m_outOfMemoryItem ? QStringLiteral("'%1'").arg(m_outOfMemoryItem->displayName())
                                           : QStringLiteral("The run");
    QGraphicsView *view = graphView();
    Prompter::current()->showWarning(
        view ? view->window() : nullptr,
        QStringLiteral("Maximum memory exceeded: %1 would make a table or a value larger than Mirovane can "
                       "hold. The run was stopped and every item's data cleared.")
            .arg(what));
}

// The order comes from the layout, so moving a source to the left on the canvas makes it run
// earlier.
QList<Node *> GraphScene::sourcesInRunOrder() const
{
    QList<Node *> ordered = nodes(false);
    sortNodesLeftToRight(ordered);
    QList<Node *> sources;
    for (Node *node : qAsConst(ordered)) {
        if (inputsOf(node, false).isEmpty())
            sources.append(node);
    }
    return sources;
}

void GraphScene::runSourceWalk(RunMode mode)
{
    // Progress is measured against the items not up to date as the walk starts.
    for (Node *node : nodes(false)) {
        if (node->status() != NodeStatus::UpToDate)
            ++m_itemsToProcess;
    }
    const bool release = mode == RunBatch;
    for (Node *node : sourcesInRunOrder()) {
        // Only the sources are called from here, with true as the first argument; runSelected
        // passes false and calls every listed item itself.
        node->process(true, release);
        if (isStopRequested()) {
            emit showLogMessage(stoppedLine());
            break;
        }
    }
}

// Processes the selected items and those of their ancestors that are not current, inputs before
// the items they feed. It goes over a shrinking list in passes, because the order from left to
// right usually follows the connections but need not.
void GraphScene::runSelected()
{
    QList<Node *> worklist;
    QSet<Node *> listed;
    for (Node *selected : nodes(true)) {
        if (!listed.contains(selected)) {
            listed.insert(selected);
            worklist.append(selected);
        }
        for (Node *ancestor : upstreamOf(selected, false)) {
            const NodeStatus status = ancestor->status();
            // Ancestors that failed are tried again along with those that need updating; the
            // others are left as they are. The set keeps an ancestor shared by two selected items
            // from being listed twice.
            if ((status == NodeStatus::NeedsUpdating || status == NodeStatus::Error) && !listed.contains(ancestor)) {
                listed.insert(ancestor);
                worklist.append(ancestor);
            }
        }
    }
    m_itemsToProcess = worklist.size();
    sortNodesLeftToRight(worklist);
    while (!worklist.isEmpty()) {
        if (isStopRequested()) {
            emit showLogMessage(stoppedLine());
            return;
        }
        bool anyTaken = false;
        // A copy to walk over, since the loop takes processed items out of the worklist.
        const QList<Node *> pass = worklist;
        for (Node *node : pass) {
            bool waiting = false;
            for (Node *input : inputsOf(node, false)) {
                // Only NeedsUpdating holds an item back; an input in error does not, so its
                // followers are still processed and leave the list. If A feeds B and lies to its
                // left, both can go in one pass. If B lies to the left, it waits in the first pass
                // and is taken in the second.
                if (input->status() == NodeStatus::NeedsUpdating) {
                    waiting = true;
                    break;
                }
            }
            if (waiting)
                continue;
            node->process(false, false);
            worklist.removeOne(node);
            anyTaken = true;
        }
        // Every item left waits on an input that can no longer become current (its own input
        // failed, or it was never listed): no later pass could take one, so the run ends here.
        if (!anyTaken)
            return;
    }
    // The stop came while the last item worked, and ended it.
    if (isStopRequested())
        emit showLogMessage(stoppedLine());
}

void GraphScene::onProcessingStopped(Node *node)
{
    if (node)
        emit nodeDataChanged(node);
}

// The number processed covers this run, while the status counts cover all items in the scene as
// they stand now. Warnings are counted apart from the status, so one item can add to both.
void GraphScene::logRunSummary(qint64 elapsedMs)
{
    const QString done =
        QStringLiteral("%1 item(s) processed in %2").arg(m_itemsProcessed).arg(formatSeconds(elapsedMs));
    emit showTempMessage(done);
    emit showLogMessage(done);
    int upToDate = 0;
    int needsUpdating = 0;
    int errors = 0;
    int withWarnings = 0;
    for (Node *node : nodes(false)) {
        switch (node->status()) {
        case NodeStatus::UpToDate: ++upToDate; break;
        case NodeStatus::NeedsUpdating: ++needsUpdating; break;
        case NodeStatus::Error: ++errors; break;
        default: break;
        }
        if (node->hasWarnings())
            ++withWarnings;
    }
    emit showLogMessage(QStringLiteral("%1: %2, %3: %4, %5: %6")
                            .arg(nodeStatusName(NodeStatus::UpToDate))
                            .arg(upToDate)
                            .arg(nodeStatusName(NodeStatus::NeedsUpdating))
                            .arg(needsUpdating)
                            .arg(nodeStatusName(NodeStatus::Error))
                            .arg(errors));
    emit showLogMessage(QStringLiteral("%1 item(s) with warnings\n").arg(withWarnings));
}

void GraphScene::onProcessingStart(Node *node)
{
    if (!node)
        return;
    emit nodeDataChanged(node);
    emit showStatusBarMessage(QStringLiteral("Processing '%1'").arg(node->defaultName()));
}

// The start and the end of an item let events in at once, whatever the clock says; progress in
// between waits until the next turn is due. Restarting the clock here puts that turn half a second
// off.
void GraphScene::onProcessed(Node *node, qreal fractionProcessed)
{
    Q_UNUSED(node)
    if (fractionProcessed == 0.0 || fractionProcessed >= 1.0) {
        s_pumpClock.start();
        AppContext::current()->pumpEvents();
        return;
    }
    pumpEventsWhenDue();
}

void GraphScene::pumpEventsWhenDue()
{
    // A clock never started has no elapsed time to compare, hence isValid first. After that,
    // events are let in at most about twice a second, so that frequent progress calls stay cheap.
    if (!s_pumpClock.isValid() || s_pumpClock.elapsed() >= 500) {
        // Restarted before the events are handled, so a handler that leads back here does not let
        // them in again at once.
        s_pumpClock.start();
        AppContext::current()->pumpEvents();
    }
}

void GraphScene::onProcessingEnd(Node *node)
{
    if (!node)
        return;
    node->onProcessed(1.0);
    emit nodeDataChanged(node);
    ++m_itemsProcessed;
    // Whole percent, rounded down: 3 of 8 items gives 300 / 8 = 37. More items can finish than
    // were counted at the start, so the value is capped at 100, and a count of zero takes the
    // other branch instead of dividing.
    if (m_itemsToProcess > 0)
        emit showProgress(m_itemsProcessed > m_itemsToProcess ? 100 : m_itemsProcessed * 100 / m_itemsToProcess);
    else
        emit showProgress(100);
    emit nodeProcessed(node);
}

void GraphScene::onSourceChanged(Node *node)
{
    // Ignored while a run is on: the run is setting statuses itself, and a second run could not
    // start inside it.
    if (!node || m_running)
        return;
    node->setStatus(NodeStatus::NeedsUpdating, true);
    runChangesIfAutoRun();
}
