/*
 * Answers questions about the graph around an item by reading the connections the items hold.
 * Nothing is cached, so an answer holds only until the connections change. inputsOf and outputsOf
 * give the direct neighbours, and the sibling, upstream and downstream walks are built by
 * repeating them. The returned pointers are borrowed from the graph.
 */
#include "graph/NodeLinks.h"

#include "graph/Connection.h"
#include "graph/Node.h"

namespace {

// The item itself is among its siblings, as an output of its own input; siblingAbove and
// siblingBelow need it there to find its place. An item sharing two inputs is listed once.
QList<Node *> siblingsOf(const Node *node)
{
    QList<Node *> result;
    for (Node *input : inputsOf(node, false)) {
        for (Node *output : outputsOf(input, false)) {
            if (!result.contains(output))
                result.append(output);
        }
    }
    return result;
}

QSet<Node *> ofType(const QSet<Node *> &nodes, int type)
{
    QSet<Node *> result;
    for (Node *node : nodes) {
        if (node->type() == type)
            result.insert(node);
    }
    return result;
}

} // namespace

QList<Node *> inputsOf(const Node *node, bool sorted)
{
    QList<Node *> result;
    for (Connection *connection : node->connections()) {
        // An item's list holds connections of both directions, so the end is compared to keep the
        // incoming ones; one without a start is skipped. Two connections from the same input give
        // it twice, and singleInputOf then returns null.
        if (connection->endNode() == node && connection->startNode())
            result.append(connection->startNode());
    }
    if (sorted && result.size() > 1)
        sortNodesTopToBottom(result);
    return result;
}

QList<Node *> outputsOf(const Node *node, bool sorted)
{
    QList<Node *> result;
    for (Connection *connection : node->connections()) {
        if (connection->startNode() == node && connection->endNode())
            result.append(connection->endNode());
    }
    if (sorted && result.size() > 1)
        sortNodesTopToBottom(result);
    return result;
}

Node *singleInputOf(const Node *node)
{
    const QList<Node *> inputs = inputsOf(node, false);
    return inputs.size() == 1 ? inputs.first() : nullptr;
}

Node *siblingAbove(const Node *node)
{
    QList<Node *> siblings = siblingsOf(node);
    sortNodesTopToBottom(siblings);
    const int index = siblings.indexOf(const_cast<Node *>(node));
    // Null both for the topmost sibling (0) and for an item without inputs (-1).
    return index > 0 ? siblings[index - 1] : nullptr;
}

Node *siblingBelow(const Node *node)
{
    QList<Node *> siblings = siblingsOf(node);
    sortNodesTopToBottom(siblings);
    const int index = siblings.indexOf(const_cast<Node *>(node));
    // Without the first test, -1 for an item not found would pass as the place before the first
    // sibling.
    return index >= 0 && index + 1 < siblings.size() ? siblings[index + 1] : nullptr;
}

QSet<Node *> upstreamOf(const Node *node, bool includeSelf)
{
    QSet<Node *> result;
    QList<const Node *> pending{node};
    while (!pending.isEmpty()) {
        const Node *next = pending.takeLast();
        for (Node *input : inputsOf(next, false)) {
            // The result doubles as the visited set: an input reached by two paths is expanded
            // once, and a loop of connections still ends.
            if (!result.contains(input)) {
                result.insert(input);
                pending.append(input);
            }
        }
    }
    if (includeSelf)
        result.insert(const_cast<Node *>(node));
    return result;
}

QSet<Node *> downstreamOf(const Node *node, bool includeSelf)
{
    QSet<Node *> result;
    QList<const Node *> pending{node};
    while (!pending.isEmpty()) {
        const Node *next = pending.takeLast();
        for (Node *output : outputsOf(next, false)) {
            if (!result.contains(output)) {
                result.insert(output);
                pending.append(output);
            }
        }
    }
    if (includeSelf)
        result.insert(const_cast<Node *>(node));
    return result;
}

QSet<Node *> upstreamOfType(const Node *node, int type, bool includeSelf)
{
    // The type filter runs last, so includeSelf keeps the item only when its own type matches.
    return ofType(upstreamOf(node, includeSelf), type);
}

QSet<Node *> downstreamOfType(const Node *node, int type, bool includeSelf)
{
    return ofType(downstreamOf(node, includeSelf), type);
}

bool isAncestor(const Node *ancestor, const Node *other)
{
    if (!other)
        return false;
    QSet<const Node *> seen;
    QList<const Node *> pending{other};
    while (!pending.isEmpty()) {
        const Node *next = pending.takeLast();
        for (Node *input : inputsOf(next, false)) {
            // Tested as each input is met, so the walk stops at the first path found. The start is
            // not compared, so an item is its own ancestor only through a loop.
            if (input == ancestor)
                return true;
            if (!seen.contains(input)) {
                seen.insert(input);
                pending.append(input);
            }
        }
    }
    return false;
}

bool hasInputFrom(const Node *node, const Node *input)
{
    for (Connection *connection : node->connections()) {
        if (connection->startNode() == input && connection->endNode() == node)
            return true;
    }
    return false;
}
