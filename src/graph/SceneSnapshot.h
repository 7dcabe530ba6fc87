#pragma once

class GraphScene;

// The scene side of whole-scene undo. A snapshot copies every item and connection as fresh items
// ("Needs updating", no results, inputs watching no files); comparing ignores selection and
// looks at each item's place and settings; emptying deletes every item without signals.
class SceneSnapshot
{
public:
    // Owned by the caller; its QObject parent is the copied scene's parent.
    static GraphScene *clone(const GraphScene &scene);
    static bool isSameAs(const GraphScene &scene, const GraphScene &other);
    static void removeAllItems(GraphScene &scene);
};
