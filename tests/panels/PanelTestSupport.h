#pragma once

#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "panels/PanelDialogs.h"
#include "settings/AppContext.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include "graph/FakeNode.h"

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

// A transform kind whose options a test declares; it copies its first input.
class PanelStubKind : public Transform
{
public:
    using Declare = std::function<void(PanelStubKind *, const QList<DataNode *> &)>;

    explicit PanelStubKind(Declare declare = nullptr, int inputs = 1) : m_declare(std::move(declare)), m_inputs(inputs) {}

    int typeId() const override { return 997; }
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    std::unique_ptr<Transform> clone() const override
    {
        auto copy = std::make_unique<PanelStubKind>(m_declare, m_inputs);
        copyParametersTo(*copy);
        copy->enabledStates = enabledStates;
        copy->hideDisabled = hideDisabled;
        return copy;
    }
    QString displayName() const override { return QStringLiteral("Panel Stub"); }
    QString typeName() const override { return QStringLiteral("Panel_Stub"); }
    QString description() const override { return QStringLiteral("A kind for panel tests."); }
    int minInputs() const override { return m_inputs; }
    int maxInputs() const override { return m_inputs; }
    bool usesDateFormats() const override { return false; }
    bool hasKeyColumns() const override { return keyColumns; }
    QString topKeyParameterName() const override { return QStringLiteral("top"); }
    QString bottomKeyParameterName() const override { return QStringLiteral("bottom"); }
    QString caseSensitiveParameterName() const override { return QStringLiteral("case"); }
    QList<EnabledOption> parameterEnabledStates() const override { return enabledStates; }
    bool hideDisabledOptions() const override { return hideDisabled; }

    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override
    {
        Transform::createParameters(inputs, useSavedDefaults);
        if (m_declare)
            m_declare(this, inputs);
    }
    void add(Parameter *parameter) { addParameter(parameter); }

    Dataset execute(const QList<DataNode *> &inputs) override
    {
        ++executions;
        return inputs.isEmpty() ? Dataset() : inputs.first()->dataset();
    }

    QList<EnabledOption> enabledStates;
    bool hideDisabled = false;
    bool keyColumns = false;
    int executions = 0;

private:
    Declare m_declare;
    int m_inputs;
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
