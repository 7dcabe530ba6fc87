#pragma once

#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "panels/PanelDialogs.h"
#include "settings/AppContext.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include "graph/FakeNode.h"
#include "panels/PanelStubKind.h"

#include <QStringList>

#include <functional>
#include <memory>

// Auto Run as a test sets it.
class PanelTestContext : public AppContext
{
public:
    bool isAutoRunOn() const override { return autoRun; }
    bool autoRun = false;
};

// Records the undo steps the panels open: one hint per finished outermost step.
class UndoRecorder
{
public:
    UndoRecorder()
    {
        UndoScope::setHandlers([this](const QString &hint) { steps.append(hint); }, [] {});
    }
    ~UndoRecorder() { UndoScope::setHandlers(nullptr, nullptr); }
    QStringList steps;
};

// A scene with a source and transforms fed by it.
struct PanelGraph
{
    GraphScene scene;

    FakeNode *source(const QString &name, QPointF position, int rows = 3)
    {
        auto *node = new FakeNode(name);
        node->rowsToMake = rows;
        scene.addNode(node);
        node->setPos(position);
        return node;
    }
    TransformNode *transform(Transform *kind, QPointF position, const QList<Node *> &inputs)
    {
        auto *node = new TransformNode(kind);
        scene.addNode(node);
        node->setPos(position);
        for (Node *input : inputs)
            scene.addConnection(input, node);
        return node;
    }
};

// Records what the panels ask of the exploration dialogs and answers as told.
class RecordingPanelDialogs : public PanelDialogs
{
public:
    bool exploreKeys(QWidget *, Node *, Node *, KeysChoice *choice) override
    {
        ++keysCalls;
        keysStart = *choice;
        if (answerKeys)
            answerKeys(choice);
        return accept;
    }
    bool exploreDuplicates(QWidget *, const Dataset &, int closeness, DuplicatesChoice *choice) override
    {
        ++duplicatesCalls;
        lastCloseness = closeness;
        duplicatesStart = *choice;
        if (answerDuplicates)
            answerDuplicates(choice);
        return accept;
    }
    int keysCalls = 0;
    KeysChoice keysStart; // what the last keys dialog was opened with
    int duplicatesCalls = 0;
    int lastCloseness = -1;
    DuplicatesChoice duplicatesStart; // what the last duplicates dialog was opened with
    bool accept = true;
    std::function<void(KeysChoice *)> answerKeys;
    std::function<void(DuplicatesChoice *)> answerDuplicates;
};
