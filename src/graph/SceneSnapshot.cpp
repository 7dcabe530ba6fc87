/*
 * Copies a whole scene, compares two scenes and empties one. A copy is built in passes: nodes
 * first, filling a map from each original to its copy, then column sources and connections, which
 * are translated through that map. Comparison pairs nodes by id, since pointers differ between
 * scenes.
 */
#include "graph/SceneSnapshot.h"

#include "canvas/GraphPane.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include <QHash>
#include <QSignalBlocker>
#include <QtMath>

namespace {

bool fuzzyEqualCoordinate(double a, double b)
{
    // A relative tolerance fails against zero: 0 and 1e-13 would need 0.1 <= 0, so the limit is
    // absolute here.
    if (a == 0 || b == 0)
        return qAbs(a - b) <= 1e-12;
    return qAbs(a - b) * 1e12 <= qMin(qAbs(a), qAbs(b));
}

QHash<int, Node *> nodesById(const QList<Node *> &nodes)
{
    QHash<int, Node *> map;
    map.reserve(nodes.size());
    for (Node *node : nodes)
        map.insert(node->id(), node);
    return map;
}

} // namespace

GraphScene *SceneSnapshot::clone(const GraphScene &scene)
{
    auto *copy = new GraphScene(scene.parent());
    copy->setSnapToGrid(scene.isSnapToGrid());
    QHash<const Node *, Node *> copies;
    const QList<Node *> originals = scene.nodes();
    for (const Node *node : originals) {
        Node *nodeCopy = node->clone();
        copy->addNode(nodeCopy);
        copies.insert(node, nodeCopy);
    }
    for (InputNode *input : copy->inputNodes())
        input->setWatchActive(false);
    // Waits until the map is full, as a source may come later in the list than its user. A source
    // that is null or no node of the scene finds no entry and stays as it is.
    for (TransformNode *node : copy->transformNodes()) {
        if (!node->transform())
            continue;
        for (Parameter *parameter : node->transform()->parameters()) {
            if (Node *source = copies.value(dynamic_cast<const Node *>(parameter->columnSource())))
                parameter->setColumnSource(source, false);
        }
    }
    for (const Connection *connection : scene.connections()) {
        Node *start = copies.value(connection->startNode());
        Node *end = copies.value(connection->endNode());
        if (start && end)
            copy->addItem(new Connection(start, end));
    }
    Connection::spreadAttachments(copy->nodes());
    copy->setSceneRect(copy->nodesBoundingRect().adjusted(-45, -45, 45, 45));
    return copy;
}

bool SceneSnapshot::isSameAs(const GraphScene &scene, const GraphScene &other)
{
    const QHash<int, Node *> mine = nodesById(scene.nodes());
    const QHash<int, Node *> theirs = nodesById(other.nodes());
    // With equal counts, finding each id of one scene in the other proves that both hold the same
    // ids.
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

void SceneSnapshot::removeAllItems(GraphScene &scene)
{
    const QSignalBlocker blocker(&scene);
    const QList<Node *> all = scene.nodes();
    for (Node *node : all)
        node->disconnectAndDelete();
    // Whatever else is left (overlays, guides): top-level items only, children go with them.
    const QList<QGraphicsItem *> rest = scene.items(Qt::DescendingOrder);
    // Descending order lists children stacked above their parent before it, so their parentItem()
    // is read before the parent's deletion takes them.
    for (QGraphicsItem *item : rest) {
        if (!item->parentItem())
            delete item;
    }
    if (GraphPane *pane = scene.graphPane())
        pane->resetToolTip();
    scene.update();
}
