// The scene's whole-scene undo support (copy, comparison, emptying), the edits that touch many
// items at once (delete, disconnect, duplicate a branch) and the scene-wide commands (grid,
// selection by command, highlight, comparisons, file watching).

#include "graph/GraphScene.h"

#include "data/ColorShade.h"
#include "graph/BusyIndicator.h"
#include "graph/CompareService.h"
#include "graph/Connection.h"
#include "graph/ItemFactory.h"
#include "graph/Node.h"
#include "graph/NodeLinks.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "settings/AppContext.h"
#include "settings/Colors.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsView>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <cmath>
#include <cstring>
#include <deque>

namespace {

// The transforms that read straight from the item.
QSet<TransformNode *> transformOutputsOf(const Node *node)
{
    QSet<TransformNode *> result;
    for (Node *output : outputsOf(node, false)) {
        if (output->type() == Node::TransformType)
            result.insert(static_cast<TransformNode *>(output));
    }
    return result;
}

// The drop shadow of the items, in screen pixels: how far it is blurred, and how far it falls to
// the lower right.
constexpr double ShadowBlurRadius = 40;
constexpr double ShadowOffset = 8;

// An item's drop shadow is an object of its own, and an item that is never shown (a run from the
// command line, a document read by a batch, an undo step's copy) has no use for it: the items get
// theirs when a paint of the area around them starts. An item outside the area may cast its
// shadow into it, so the area is widened by the shadow's reach, which is measured on the screen.
void giveShadowsToPaint(GraphScene *graph, const QTransform &toDevice, const QRectF &rect)
{
    const double scale = std::min(std::hypot(toDevice.m11(), toDevice.m12()), std::hypot(toDevice.m21(), toDevice.m22()));
    if (!(scale > 0))
        return;
    const double reach = (ShadowBlurRadius + ShadowOffset) / scale;
    const QRectF around = rect.adjusted(-reach, -reach, reach, reach);
    QColor color;
    bool colorKnown = false;
    for (QGraphicsItem *item : graph->items(around, Qt::IntersectsItemBoundingRect, Qt::SortOrder(-1))) {
        if (item->graphicsEffect() || !dynamic_cast<Node *>(item))
            continue;
        if (!colorKnown) {
            color = graph->color(ColorRole::Shadow, true);
            colorKnown = true;
        }
        // Shown or not from the start, so that the scene's index files the item once by its final
        // area; the item shades it from then on as it paints.
        auto *shadow = new QGraphicsDropShadowEffect();
        shadow->setBlurRadius(ShadowBlurRadius);
        shadow->setOffset(ShadowOffset, ShadowOffset);
        if (color.isValid()) {
            QColor shade = color;
            shade.setAlpha(180);
            shadow->setColor(shade);
        }
        shadow->setEnabled(color.isValid());
        item->setGraphicsEffect(shadow);
    }
}

// Two coordinates equal up to the toolkit's fuzzy comparison of points.
bool fuzzyEqualCoordinate(double a, double b)
{
    if (a == 0 || b == 0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Id -> node; with repeated ids the last node in order counts.
QHash<int, Node *> nodesById(const QList<Node *> &nodes)
{
    QHash<int, Node *> map;
    map.reserve(nodes.size());
    for (Node *node : nodes)
        map.insert(node->id(), node);
    return map;
}

// Points every parameter of the transform whose columns come from one of the map's keys at that
// key's value instead (no revalidation: the options keep their columns).
void repointParameters(TransformNode *node, const QHash<Node *, Node *> &map)
{
    if (!node || !node->transform())
        return;
    for (Parameter *parameter : node->transform()->parameters()) {
        auto *source = dynamic_cast<Node *>(parameter->columnSource());
        if (!source)
            continue;
        if (Node *replacement = map.value(source))
            parameter->setColumnSource(replacement, false);
    }
}

constexpr double SnapTolerance = 0.2394;
constexpr double StackDistance = 11.8503;
constexpr double StackOffset = 11.97;

enum class Side { Left, Above, Below, Right };

// Which of the squares of that side along one axis holds value.
qint64 squareIndex(double value, double side)
{
    const double square = std::floor(value / side);
    return std::isfinite(square) ? qint64(qBound(-1e18, square, 1e18)) : 0;
}

// The walks of the grid that move stacked items apart, over where every item's centre stands.
//
// An item is stacked where another item's centre is within StackDistance of its own in both
// directions (every item is a box far larger than that, so the two overlap). A stacked item steps
// by StackOffset along the diagonal until it is stacked no more. Centres are filed by squares of
// twice that distance, so a place's neighbours are found among the nine squares around it.
//
// Items of a pile on one spot walk the same places: each walk from a start is kept (its places,
// each reached by the same additions as the item's moves make, and the items that ended on each),
// so that a later item from that start passes the places taken without looking at them again.
// That keeps a pile of n items near n steps where each item would otherwise pass all before it.
class StackWalks
{
public:
    explicit StackWalks(const QList<Node *> &items)
    {
        for (Node *node : items)
            file(node);
    }

    // Walks node until it is stacked no more, at most maxSteps steps; true when it moved.
    bool walk(Node *node, int maxSteps)
    {
        unfile(node);
        Walk &path = walkFrom(node->pos());
        QList<QPair<Node *, QPointF>> notes;
        int step = 0;
        while (step < maxSteps) {
            if (step == 0) {
                if (path.counts[0] == 0 && !stacked(node, path.places[0], notes))
                    break;
                step = 1;
                placeAt(path, 1);
                // The first move may make the notes that travel with the item (a selected item
                // takes them then); they move with it from there on.
                node->setPos(path.places[1]);
                notes = node->travellingNotes();
                for (const auto &note : qAsConst(notes))
                    unfile(note.first);
                continue;
            }
            step = std::min(firstUntaken(path, step), maxSteps);
            if (step == maxSteps || !stacked(node, path.places[step], notes))
                break;
            ++step;
        }
        if (step > 1) {
            placeAt(path, step);
            node->setPos(path.places[step]);
        }
        file(node, &path, step);
        for (const auto &note : qAsConst(notes))
            file(note.first);
        return step > 0;
    }

private:
    struct Walk
    {
        // places[k]: the position after k steps from the start.
        QVector<QPointF> places;
        // How many items stand on each place having ended their walk there (at the start: that
        // stand there).
        QVector<int> counts;
        // From a place past the start, one further towards the first untaken place after it;
        // itself when untaken.
        QVector<int> next;
    };
    using Square = QPair<qint64, qint64>;
    struct Standing
    {
        Node *node;
        QPointF center;
    };
    struct Filed
    {
        Square square;
        int index = 0;
        Walk *walk = nullptr;
        int step = 0;
    };

    static Square squareOf(const QPointF &center)
    {
        return {squareIndex(center.x(), 2 * StackDistance), squareIndex(center.y(), 2 * StackDistance)};
    }

    static quint64 bitsOf(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    static bool close(const QPointF &a, const QPointF &b)
    {
        return std::abs(a.x() - b.x()) <= StackDistance && std::abs(a.y() - b.y()) <= StackDistance;
    }

    // Another item than node is close to node's centre at position at; the notes that travel
    // with node stand where it leads them.
    bool stacked(const Node *node, const QPointF &at, const QList<QPair<Node *, QPointF>> &notes) const
    {
        const QPointF center = at + node->boundingRect().center();
        const Square around = squareOf(center);
        for (qint64 x = around.first - 1; x <= around.first + 1; ++x) {
            for (qint64 y = around.second - 1; y <= around.second + 1; ++y) {
                const auto found = m_squares.constFind({x, y});
                if (found == m_squares.constEnd())
                    continue;
                for (const Standing &other : found.value()) {
                    if (other.node != node && close(other.center, center))
                        return true;
                }
            }
        }
        for (const auto &note : notes) {
            if (note.first != node && close(at - note.second + note.first->boundingRect().center(), center))
                return true;
        }
        return false;
    }

    Walk &walkFrom(const QPointF &start)
    {
        // By the bits of the start: the places of a walk are those of items that stood exactly
        // there.
        Walk *&path = m_walks[{bitsOf(start.x()), bitsOf(start.y())}];
        if (!path) {
            m_walkStore.emplace_back();
            path = &m_walkStore.back();
            path->places.append(start);
            path->counts.append(0);
            path->next.append(0);
        }
        return *path;
    }

    // Makes the walk's places up to step.
    static void placeAt(Walk &path, int step)
    {
        while (path.places.size() <= step) {
            path.next.append(path.places.size());
            path.places.append(path.places.last() + QPointF(StackOffset, StackOffset));
            path.counts.append(0);
        }
    }

    // The first place from step on (step > 0) where no item ended its walk.
    static int firstUntaken(Walk &path, int step)
    {
        placeAt(path, step);
        int at = step;
        while (path.next[at] != at) {
            placeAt(path, path.next[at]);
            at = path.next[at];
        }
        for (int k = step; k != at;) {
            const int further = path.next[k];
            path.next[k] = at;
            k = further;
        }
        return at;
    }

    // Files node where it stands, as having ended a walk at step (else as standing at the start
    // of its own walks).
    void file(Node *node, Walk *path = nullptr, int step = 0)
    {
        Filed filed;
        const QPointF center = node->center();
        filed.square = squareOf(center);
        QVector<Standing> &square = m_squares[filed.square];
        filed.index = square.size();
        square.append({node, center});
        filed.walk = path ? path : &walkFrom(node->pos());
        filed.step = path ? step : 0;
        ++filed.walk->counts[filed.step];
        if (filed.step > 0)
            filed.walk->next[filed.step] = filed.step + 1;
        m_filed.insert(node, filed);
    }

    void unfile(Node *node)
    {
        const auto found = m_filed.constFind(node);
        if (found == m_filed.constEnd())
            return;
        const Filed filed = found.value();
        m_filed.erase(found);
        QVector<Standing> &square = m_squares[filed.square];
        if (filed.index != square.size() - 1) {
            square[filed.index] = square.last();
            m_filed[square[filed.index].node].index = filed.index;
        }
        square.removeLast();
        Walk &path = *filed.walk;
        if (--path.counts[filed.step] == 0 && filed.step > 0) {
            // A place is untaken again: the ways to the first untaken places are found anew.
            for (int k = 1; k < path.places.size(); ++k)
                path.next[k] = path.counts[k] > 0 ? k + 1 : k;
        }
    }

    QHash<Square, QVector<Standing>> m_squares;
    QHash<Node *, Filed> m_filed;
    QHash<QPair<quint64, quint64>, Walk *> m_walks;
    std::deque<Walk> m_walkStore;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Copy, comparison and emptying

GraphScene *GraphScene::clone() const
{
    auto *copy = new GraphScene(parent());
    copy->m_itemFactory = m_itemFactory;
    // Set directly: the copy has no items yet, and copying must not move anything.
    copy->m_gridSnapping = m_gridSnapping;
    QHash<Node *, Node *> copies;
    const QList<Node *> originals = nodes(false);
    copies.reserve(originals.size());
    for (Node *node : originals) {
        Node *nodeCopy = node->clone();
        copy->addNode(nodeCopy);
        copies.insert(node, nodeCopy);
    }
    // A snapshot must not react to its files; watching starts again when it becomes live.
    copy->setFileWatching(false);
    for (TransformNode *node : copy->transformNodes(false))
        repointParameters(node, copies);
    for (Connection *connection : connections(false)) {
        Node *start = copies.value(connection->startNode());
        Node *end = copies.value(connection->endNode());
        if (start && end)
            copy->addItem(new Connection(start, end));
    }
    Connection::spreadAttachments(copy->nodes(false));
    copy->setSceneRect(copy->nodesBoundingRect().adjusted(-SceneMargin, -SceneMargin, SceneMargin, SceneMargin));
    return copy;
}

bool GraphScene::isSameAs(const GraphScene *other) const
{
    if (!other)
        return false;
    const QHash<int, Node *> mine = nodesById(nodes(false));
    const QHash<int, Node *> theirs = nodesById(other->nodes(false));
    // Every id must be in both scenes; equal sizes plus every id of one found in the other
    // makes the two id sets the same.
    if (mine.size() != theirs.size())
        return false;
    for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
        const Node *a = it.value();
        const Node *b = theirs.value(it.key());
        if (!b)
            return false;
        if (!fuzzyEqualCoordinate(a->pos().x(), b->pos().x()) || !fuzzyEqualCoordinate(a->pos().y(), b->pos().y()))
            return false;
        if (a->properties() != b->properties())
            return false;
    }
    return true;
}

void GraphScene::takeResultsOf(GraphScene &live)
{
    const QHash<int, Node *> liveById = nodesById(live.nodes(false));
    // Every item after the items it reads: a count of the inputs not yet decided for each item,
    // the items whose inputs are all decided taken in turn.
    const QList<Node *> all = nodes(false);
    QHash<Node *, int> waiting;
    waiting.reserve(all.size());
    QList<Node *> ready;
    for (Node *node : all) {
        const int inputs = inputsOf(node, false).size();
        if (inputs == 0)
            ready.append(node);
        else
            waiting.insert(node, inputs);
    }
    QSet<Node *> kept;
    QList<Node *> needing;
    for (int next = 0; next < ready.size(); ++next) {
        Node *node = ready.at(next);
        if (node->isProcessable()) {
            Node *namesake = liveById.value(node->id());
            bool keeps = namesake && namesake->type() == node->type();
            for (Node *input : inputsOf(node, false))
                keeps = keeps && kept.contains(input);
            keeps = keeps && node->resultSettings() == namesake->resultSettings();
            if (keeps) {
                node->takeResultOf(*namesake);
                kept.insert(node);
            } else {
                node->dropResult();
            }
            if (node->status() == NodeStatus::NeedsUpdating)
                needing.append(node);
        }
        for (Node *output : outputsOf(node, false)) {
            auto count = waiting.find(output);
            if (count != waiting.end() && --count.value() == 0) {
                waiting.erase(count);
                ready.append(output);
            }
        }
    }
    // A graph that reads itself in a circle has items no input order reaches: they keep nothing.
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        it.key()->dropResult();
        needing.append(it.key());
    }
    // Whatever is below an item that needs a run needs one too, though it kept a result.
    QSet<Node *> marked;
    while (!needing.isEmpty()) {
        Node *node = needing.takeLast();
        if (marked.contains(node))
            continue;
        marked.insert(node);
        node->setStatus(NodeStatus::NeedsUpdating, false);
        for (Node *output : outputsOf(node, false)) {
            if (!marked.contains(output))
                needing.append(output);
        }
    }
    for (Node *node : liveById) {
        if (node->isProcessable())
            node->dropResult();
    }
}

void GraphScene::removeAllItems()
{
    const QSignalBlocker blocker(this);
    endConnectionDrag();
    // Connections let go of their nodes first: whichever of its items goes first, none is left
    // pointing at a deleted node.
    for (QGraphicsItem *item : items(Qt::SortOrder(-1))) {
        if (item->type() == Connection::Type)
            static_cast<Connection *>(item)->releaseNodes();
    }
    // The scene's own clearing empties the index before anything goes and then deletes the
    // top-level items (children go with their parents) in the order of its own list, taking each
    // from the front of it. Deleted one by one in any other order, each item is searched for in
    // the index or in that list, which costs the square of their count for a large document.
    clear();
    emit toolTipOutdated();
    update();
}

// ---------------------------------------------------------------------------------------------
// Deleting, disconnecting and duplicating

void GraphScene::deleteSelected()
{
    BusyIndicator::Scope busy;
    UndoScope undo(QStringLiteral("delete"));

    const QList<Node *> selectedNodes = nodes(true);
    const QList<Connection *> selectedConnections = connections(true);
    // A connection being drawn from a node that goes would start from freed memory.
    if (m_connectFrom && selectedNodes.contains(m_connectFrom))
        endConnectionDrag();
    const bool onlyConnections = !selectedConnections.isEmpty() && selectedNodes.isEmpty();

    for (Connection *connection : selectedConnections) {
        if (Node *end = connection->endNode())
            end->setStatus(NodeStatus::NeedsUpdating, true);
        connection->removeAndDelete();
    }

    // Keep the graph joined across a deleted one-input transform.
    for (TransformNode *node : transformNodes(true)) {
        const QList<Connection *> incoming = node->connections(Node::Incoming);
        const QList<Connection *> outgoing = node->connections(Node::Outgoing);
        if (incoming.size() != 1 || outgoing.isEmpty())
            continue;
        Connection *feed = incoming.first();
        Node *upstream = feed->startNode();
        if (!upstream || upstream->isSelected())
            continue;
        node->setStatus(NodeStatus::NeedsUpdating, true);
        node->removeConnection(feed);
        upstream->removeConnection(feed);
        delete feed;
        for (Connection *connection : outgoing) {
            Node *downstream = connection->endNode();
            if (!downstream || downstream->isSelected())
                continue;
            // Taken before the old connection goes: unregistering it forgets the options bound
            // to the deleted transform.
            QList<Parameter *> bound;
            if (downstream->type() == Node::TransformType) {
                auto *transformNode = static_cast<TransformNode *>(downstream);
                if (transformNode->transform())
                    bound = transformNode->transform()->parametersForNode(node);
            }
            node->removeConnection(connection);
            downstream->removeConnection(connection);
            delete connection;
            addItem(new Connection(upstream, downstream));
            for (Parameter *parameter : qAsConst(bound))
                parameter->setColumnSource(upstream, false);
        }
    }

    // Whoever follows the selection hears of it once, while every item still stands; each item then
    // leaves unselected.
    clearSelection();
    for (Node *node : selectedNodes)
        node->disconnectAndDelete();

    // Bridging can repeat a connection that already existed.
    QSet<QPair<Node *, Node *>> seen;
    for (Connection *connection : connections(false)) {
        const QPair<Node *, Node *> ends(connection->startNode(), connection->endNode());
        if (seen.contains(ends)) {
            // The connection that stays still feeds the same columns: keep the options on them.
            QList<Parameter *> bound;
            if (ends.second && ends.second->type() == Node::TransformType) {
                auto *transformNode = static_cast<TransformNode *>(ends.second);
                if (transformNode->transform())
                    bound = transformNode->transform()->parametersForNode(ends.first);
            }
            connection->removeAndDelete();
            for (Parameter *parameter : qAsConst(bound))
                parameter->setColumnSource(ends.first, false);
        } else {
            seen.insert(ends);
        }
    }

    Connection::spreadAttachments(nodes(false));
    updateSceneRect();
    runChangesIfAutoRun();
    emit nodesDeleted();

    if (onlyConnections) {
        AppContext::current()->showTipOnce(graphView(), QStringLiteral("tip_delete_connection"),
                                           QStringLiteral("Deleting connections"),
                                           QStringLiteral("You can delete/insert transforms without deleting "
                                                          "connections. See 'Reference>Connections' in the help."),
                                           20000);
    }
}

void GraphScene::disconnectSelected(int which)
{
    for (Node *node : nodes(true)) {
        if ((which == Node::Incoming || which == Node::AllConnections) && !node->connections(Node::Incoming).isEmpty()) {
            node->setStatus(NodeStatus::NeedsUpdating, true);
        } else if (which == Node::Outgoing || which == Node::AllConnections) {
            for (Node *output : outputsOf(node, false))
                output->setStatus(NodeStatus::NeedsUpdating, true);
        }
        if (!node->connections(Node::AllConnections).isEmpty())
            node->deleteConnections(which);
    }
    Connection::spreadAttachments(nodes(false));
    runChangesIfAutoRun();
}

int GraphScene::columnOptionsAtRisk(bool includeSelected) const
{
    QSet<TransformNode *> atRisk;
    auto consider = [&](Node *node) {
        if (node && node->type() == Node::TransformType && (includeSelected || !node->isSelected()))
            atRisk.insert(static_cast<TransformNode *>(node));
    };
    for (Connection *connection : connections(true)) {
        Node *end = connection->endNode();
        if (!end || end->type() != Node::TransformType)
            continue;
        consider(end);
        for (Node *below : downstreamOf(end, false))
            consider(below);
    }
    for (Node *node : nodes(true)) {
        for (Node *below : downstreamOf(node, includeSelected))
            consider(below);
    }
    int count = 0;
    for (TransformNode *node : qAsConst(atRisk))
        count += node->columnOptionCount();
    return count;
}

Node *GraphScene::selectedBranch() const
{
    QList<Node *> candidates = nodes(true);
    for (Connection *connection : connections(true)) {
        Node *end = connection->endNode();
        if (end && !candidates.contains(end))
            candidates.append(end);
    }
    if (candidates.isEmpty())
        return nullptr;
    Node *root = candidates.first();
    for (Node *candidate : qAsConst(candidates)) {
        if (candidate != root && !isAncestor(root, candidate) && isAncestor(candidate, root))
            root = candidate;
    }
    for (Node *candidate : qAsConst(candidates)) {
        if (candidate != root && !isAncestor(root, candidate))
            return nullptr;
    }
    return root;
}

void GraphScene::onDuplicateBranch()
{
    Node *root = selectedBranch();
    if (!root)
        return;
    BusyIndicator::Scope busy;
    UndoScope undo(QStringLiteral("duplicate branch"));
    clearSelection();
    const QRectF bounds = nodesBoundingRect();

    QHash<Node *, Node *> copies;
    copyBranch({root}, copies);
    // In scene order, so that connections and placement do not depend on hashing.
    QList<Node *> originals;
    for (Node *node : nodes(false)) {
        if (copies.contains(node))
            originals.append(node);
    }
    QList<Node *> copied;
    for (Node *node : qAsConst(originals))
        copied.append(copies.value(node));

    for (Node *node : qAsConst(originals)) {
        for (Node *input : inputsOf(node, true))
            addItem(new Connection(copies.value(input, input), copies.value(node)));
    }

    QHash<int, int> newIds;
    for (Node *node : qAsConst(originals))
        newIds.insert(node->id(), copies.value(node)->id());
    for (Node *copy : qAsConst(copied))
        copy->updateColumnReferences(newIds);

    const double rootY = root->center().y();
    double minY = rootY;
    double maxY = rootY;
    for (Node *copy : qAsConst(copied)) {
        minY = std::min(minY, copy->center().y());
        maxY = std::max(maxY, copy->center().y());
    }
    double dy;
    if (std::abs(rootY - bounds.bottom()) > std::abs(rootY - bounds.top()))
        dy = -(std::abs(bounds.top() - rootY) + std::abs(maxY - rootY) + GridHeight);
    else
        dy = std::abs(bounds.bottom() - rootY) + std::abs(minY - rootY) + GridHeight;

    for (Node *copy : qAsConst(copied)) {
        copy->setCenter(copy->center() + QPointF(0, dy));
        if (m_gridSnapping)
            snapNodeToGrid(copy);
        copy->setSelected(true);
        for (Connection *connection : copy->connections(Node::AllConnections))
            connection->setSelected(true);
    }
    for (TransformNode *node : transformNodes(true))
        repointParameters(node, copies);

    nodesMoved(copied);
    Connection::spreadAttachments(copied);
    updateSceneRect();
    emit nodesAdded();
    runChangesIfAutoRun();
}

void GraphScene::copyBranch(const QList<Node *> &branch, QHash<Node *, Node *> &copies)
{
    for (Node *node : branch) {
        Node *copy = node->clone();
        copy->setId(-1);
        if (m_itemFactory)
            m_itemFactory->makeCopyOwn(copy, [this](const QString &text) { return uniqueAlias(text); });
        addNode(copy);
        copies.insert(node, copy);
    }
    for (Node *node : branch) {
        QList<Node *> below;
        for (Node *output : outputsOf(node, true)) {
            if (!copies.contains(output) && !below.contains(output))
                below.append(output);
        }
        if (!below.isEmpty())
            copyBranch(below, copies);
    }
}

// ---------------------------------------------------------------------------------------------
// Grid

QList<Node *> GraphScene::snapToGrid(const QList<Node *> &toSnap)
{
    QList<Node *> moved;
    QSet<Node *> movedSet;
    for (Node *node : toSnap) {
        const QPointF center = node->center();
        const QPointF target(qRound(center.x() / GridWidth) * GridWidth, qRound(center.y() / GridHeight) * GridHeight);
        if (std::abs(center.x() - target.x()) > SnapTolerance || std::abs(center.y() - target.y()) > SnapTolerance) {
            node->setCenter(target);
            moved.append(node);
            movedSet.insert(node);
        }
    }
    // Separate stacked items diagonally: an item another one's centre is close to moves one step
    // at a time until none is. Each step moves the node further from every node it was close to,
    // so the walk ends; the bound only guards against a pathological layout.
    const int maxSteps = nodes(false).size() + 1;
    StackWalks walks(nodesInAnyOrder());
    for (Node *node : toSnap) {
        if (walks.walk(node, maxSteps) && !movedSet.contains(node)) {
            moved.append(node);
            movedSet.insert(node);
        }
        node->update();
    }
    // A note travels with an item when its box reaches within a grid place of the item's centre
    // (attachedNotes): an item with no note's centre within two grid places of its own takes none
    // without asking the canvas for what stands around it, which in a pile is the whole pile.
    QSet<QPair<qint64, qint64>> noteSquares;
    const auto squareOf = [](const QPointF &center) {
        return qMakePair(squareIndex(center.x(), 2 * GridWidth), squareIndex(center.y(), 2 * GridHeight));
    };
    for (Node *node : nodesInAnyOrder()) {
        if (node->type() == Node::NoteType)
            noteSquares.insert(squareOf(node->center()));
    }
    for (Node *node : qAsConst(moved)) {
        const QPair<qint64, qint64> around = squareOf(node->center());
        bool notesNear = false;
        for (qint64 x = around.first - 1; x <= around.first + 1 && !notesNear; ++x) {
            for (qint64 y = around.second - 1; y <= around.second + 1 && !notesNear; ++y)
                notesNear = noteSquares.contains({x, y});
        }
        node->captureAttachedNotes(notesNear);
    }
    return moved;
}

void GraphScene::snapNodeToGrid(Node *node)
{
    if (node)
        snapToGrid({node});
}

void GraphScene::setSnapToGrid(bool on)
{
    m_gridSnapping = on;
    if (on) {
        BusyIndicator::Scope busy;
        snapToGrid(nodes(false));
    }
    update();
}

void GraphScene::nodesMoved(const QList<Node *> &moved)
{
    if (m_gridSnapping)
        snapToGrid(nodes(false));
    bool reordered = false;
    {
        // The changed items run below, at once with auto run on.
        const QScopedValueRollback<bool> reordering(m_reorderingInputs, true);
        for (Node *node : moved) {
            for (TransformNode *below : transformOutputsOf(node)) {
                if (below->hasSeveralInputs() && below->orderInputsByPosition()) {
                    emit nodeParametersChanged(below);
                    below->setStatus(NodeStatus::NeedsUpdating, true);
                    reordered = true;
                }
            }
        }
    }
    updateSceneRect();
    Connection::spreadAttachments(moved);
    if (reordered)
        runChangesIfAutoRun();
    emit nodesPosChanged();
}

void GraphScene::onPosChanged(const QList<Node *> &moved)
{
    nodesMoved(moved);
}

void GraphScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    // Every paint of the scene draws the background first, then the items of the same area: those
    // get their shadow now, so that their first paint shows it as every later one does.
    giveShadowsToPaint(this, painter->worldTransform(), rect);
    QGraphicsScene::drawBackground(painter, rect);
    if (!m_gridSnapping || nodesInAnyOrder().isEmpty())
        return;
    painter->save();
    const QColor dot = isLightColor(backgroundBrush().color()) ? QColor(Qt::lightGray)
                                                                              : QColor(Qt::darkGray);
    painter->setPen(QPen(dot, 1));
    painter->setBrush(QBrush(dot, Qt::SolidPattern));
    // Grid points by index, so that long rows do not gather rounding drift.
    qint64 firstColumn = qRound64(rect.left() / GridWidth);
    while (firstColumn * GridWidth < rect.left())
        ++firstColumn;
    qint64 firstRow = qRound64(rect.top() / GridHeight);
    while (firstRow * GridHeight < rect.top())
        ++firstRow;
    for (qint64 column = firstColumn; column * GridWidth < rect.right(); ++column) {
        const int x = static_cast<int>(column * GridWidth - 1.5);
        for (qint64 row = firstRow; row * GridHeight < rect.bottom(); ++row) {
            const int y = static_cast<int>(row * GridHeight - 1.5);
            painter->drawRect(QRect(QPoint(x, y), QPoint(x + 2, y + 2)));
        }
    }
    painter->restore();
}

void GraphScene::placeNoteBeside(NoteNode *note)
{
    if (!note)
        return;
    const QList<Node *> covered = collidingNodes(note);
    if (covered.isEmpty())
        return;
    Node *target = covered.first();
    QList<Side> sides;
    switch (target->type()) {
    case Node::InputType:
        sides = {Side::Left, Side::Above, Side::Below, Side::Right};
        break;
    case Node::OutputType:
    case Node::ChartType:
        sides = {Side::Right, Side::Above, Side::Below, Side::Left};
        break;
    default:
        sides = {Side::Above, Side::Below, Side::Left, Side::Right};
        break;
    }
    const QPointF start = note->center();
    const QPointF center = target->center();
    for (Side side : qAsConst(sides)) {
        QPointF place = center;
        NoteArrowType arrow = NoteArrowType::None;
        switch (side) {
        case Side::Left:
            place.rx() -= GridWidth;
            arrow = NoteArrowType::Right;
            break;
        case Side::Right:
            place.rx() += GridWidth;
            arrow = NoteArrowType::Left;
            break;
        case Side::Above:
            place.ry() -= GridHeight;
            arrow = NoteArrowType::Down;
            break;
        case Side::Below:
            place.ry() += GridHeight;
            arrow = NoteArrowType::Up;
            break;
        }
        note->setCenter(place);
        if (!overlapsOtherNode(note)) {
            note->setArrow(static_cast<int>(arrow));
            return;
        }
    }
    note->setCenter(start);
}

// ---------------------------------------------------------------------------------------------
// Selection, highlight, comparisons, file watching

void GraphScene::selectAll()
{
    for (Node *node : nodes(false))
        node->setSelected(true);
}

void GraphScene::selectByIndex(QList<Node *> candidates, int index)
{
    if (index < 0 || index > 9 || index >= candidates.size())
        return;
    sortNodesTopToBottom(candidates);
    clearSelection();
    Node *chosen = candidates.at(index);
    chosen->setSelected(true);
    if (QGraphicsView *view = graphView())
        view->ensureVisible(chosen, 50, 50);
}

void GraphScene::selectInputByIndex(int index)
{
    selectByIndex(nodesOfType(Node::InputType), index);
}

void GraphScene::selectOutputByIndex(int index)
{
    selectByIndex(nodesOfType(Node::OutputType), index);
}

void GraphScene::onHighlightTransformNodes(bool on, int transformType)
{
    for (TransformNode *node : transformNodes(false)) {
        node->setHighlighted(on && node->transform() && node->transform()->typeId() == transformType);
        node->update();
    }
    update();
}

void GraphScene::onCompareDatasets()
{
    if (!hasUpToDateSelection())
        return;
    CompareService::current()->compareDatasets(graphView(), nodes(true));
}

void GraphScene::onCompareHeaders()
{
    if (!hasUpToDateSelection())
        return;
    CompareService::current()->compareHeaders(graphView(), nodes(true));
}

void GraphScene::setFileWatching(bool on)
{
    for (Node *node : nodesOfType(Node::InputType))
        node->setWatchActive(on);
}

QHash<Node *, QPointF> GraphScene::attachedNotes(const Node *item, bool includeSelected) const
{
    QHash<Node *, QPointF> result;
    const QGraphicsScene *itemScene = item->QGraphicsItem::scene();
    if (item->type() == Node::NoteType || !itemScene)
        return result;
    const QPointF c = item->center();
    const QRectF around(c.x() - GridWidth, c.y() - GridHeight, 2 * GridWidth, 2 * GridHeight);
    for (QGraphicsItem *found : itemScene->items(around)) {
        if (found->type() != Node::NoteType || (found->isSelected() && !includeSelected))
            continue;
        auto *note = static_cast<NoteNode *>(found);
        const QPointF n = note->center();
        const int arrow = note->arrow();
        const bool attach = (n.x() <= c.x() && std::abs(n.y() - c.y()) <= 59.85 && arrow == 2)
                            || (n.x() >= c.x() && std::abs(n.y() - c.y()) <= 59.85 && arrow == 4)
                            || (n.y() <= c.y() && std::abs(n.x() - c.x()) <= 119.7 && arrow == 3)
                            || (n.y() >= c.y() && std::abs(n.x() - c.x()) <= 119.7 && arrow == 1);
        if (attach)
            result.insert(note, item->pos() - note->pos());
    }
    return result;
}
