/*
 * Counts nodes by type and passes the totals to the static rules of GraphScene that judge what may
 * be added. The numbers are a snapshot and do not follow later changes.
 */
#include "canvas/SelectionCounts.h"

#include "graph/GraphScene.h"
#include "graph/Node.h"

SelectionCounts SelectionCounts::of(const QList<Node *> &nodes, int connections)
{
    SelectionCounts counts;
    counts.connections = connections;
    for (const Node *node : nodes) {
        switch (node->type()) {
        case Node::InputType: ++counts.inputs; break;
        case Node::TransformType: ++counts.transforms; break;
        case Node::OutputType: ++counts.outputs; break;
        case Node::NoteType: ++counts.notes; break;
        case Node::ChartType: ++counts.charts; break;
        // A node of another type is left out of the counts.
        default: break;
        }
    }
    return counts;
}

SelectionCounts SelectionCounts::ofScene(const GraphScene *scene)
{
    if (!scene)
        return SelectionCounts();
    return of(scene->nodes(true), scene->connections(true).size());
}

bool SelectionCounts::canAdd(const Transform *prototype) const
{
    // Charts come before notes here, unlike in the struct; swapped ints would still compile.
    return GraphScene::canAddTransform(prototype, inputs, transforms, outputs, charts, notes, connections);
}

bool SelectionCounts::isSingleSource() const
{
    return GraphScene::isSingleSourceSelection(inputs, transforms, outputs, charts);
}
