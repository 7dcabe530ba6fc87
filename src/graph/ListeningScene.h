#pragma once

#include <QSharedData>

class GraphScene;

// The scene that items tell of their moves and processing, as the items hold it: one per scene,
// shared by the items it connected (see Node::connectToScene), and emptied by the scene as it goes,
// so that an item outliving its scene tells nobody. A pointer to it takes half the room of a guarded
// pointer to the scene, in every item of a document.
struct ListeningScene : public QSharedData
{
    GraphScene *scene = nullptr;
};
