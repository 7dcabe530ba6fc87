#pragma once

#include <QList>

class GraphScene;
class Node;
class Transform;

// How many items of each kind, and how many connections, are selected. The menus and the left pane
// decide from these what may be added.
struct SelectionCounts {
    int inputs = 0;
    int transforms = 0;
    int outputs = 0;
    int notes = 0;
    int charts = 0;
    int connections = 0;

    static SelectionCounts of(const QList<Node *> &nodes, int connections);
    static SelectionCounts ofScene(const GraphScene *scene);

    bool canAdd(const Transform *prototype) const;
    bool isSingleSource() const;
};
