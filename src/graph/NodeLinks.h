#pragma once

#include <QList>
#include <QSet>

class Node;

// The graph's shape around one item, read from its connections: the items it reads from (its
// inputs), those that read from it (its outputs), the outputs of its inputs (its siblings), and
// everything above (upstream) or below (downstream) it. Lists said sorted go top to bottom.

QList<Node *> inputsOf(const Node *node, bool sorted = true);
QList<Node *> outputsOf(const Node *node, bool sorted = true);
// The item's only input; null when it has none or several.
Node *singleInputOf(const Node *node);
// The sibling just above or below the item; null at the top or the bottom.
Node *siblingAbove(const Node *node);
Node *siblingBelow(const Node *node);
QSet<Node *> upstreamOf(const Node *node, bool includeSelf);
QSet<Node *> downstreamOf(const Node *node, bool includeSelf);
// The same, of one kind of item only (Node::InputType, ...).
QSet<Node *> upstreamOfType(const Node *node, int type, bool includeSelf);
QSet<Node *> downstreamOfType(const Node *node, int type, bool includeSelf);
// Whether other reads, directly or through items between, from ancestor.
bool isAncestor(const Node *ancestor, const Node *other);
// Whether a connection leads from input straight into node.
bool hasInputFrom(const Node *node, const Node *input);
