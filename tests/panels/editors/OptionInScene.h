#pragma once

#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "panels/PanelStubKind.h"
#include "transform/Parameter.h"

// An option a test makes on its own, given the owner it has in a document: a transform item in a
// scene. Its changes then come out where the program hears them: the scene's optionChanged (the
// item, and whether auto run's delay starts).
class OptionInScene
{
public:
    explicit OptionInScene(Parameter &option)
        : m_item(new TransformNode(new PanelStubKind))
    {
        m_scene.addNode(m_item);
        option.setOwner(m_item->transform());
    }
    GraphScene *scene() { return &m_scene; }

private:
    GraphScene m_scene;
    TransformNode *m_item;
};
