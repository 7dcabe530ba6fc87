/*
 * Lets a test make a transform without writing a subclass: a callback given at construction adds
 * the options, and public fields hold some of the answers the overrides return. createParameters()
 * runs the callback, which can add options through add(). execute() passes on the first input's
 * dataset and counts its runs, so a test can tell whether a run took place.
 */
#pragma once

#include "transform/ExploredOptions.h"
#include "transform/Transform.h"

#include <QList>

#include <functional>
#include <memory>

// A transform kind whose options a test declares; it copies its first input.
class PanelStubKind : public Transform, public ExploreKeysOptions
{
public:
    using Declare = std::function<void(PanelStubKind *, const QList<DataNode *> &)>;

    // The count serves as both minimum and maximum: with 2, minInputs() and maxInputs() both
    // return 2.
    explicit PanelStubKind(Declare declare = nullptr, int inputs = 1) : m_declare(std::move(declare)), m_inputs(inputs) {}

    int typeId() const override { return 997; }
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    std::unique_ptr<Transform> clone() const override
    {
        // The copy gets the same callback and input count, but its executions start again at 0.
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
        // Calling an empty std::function throws, so a kind made without a callback stops at what
        // the base class sets up.
        if (m_declare)
            m_declare(this, inputs);
    }
    void add(Parameter *parameter) { addParameter(parameter); }

    Dataset execute(const QList<DataNode *> &inputs) override
    {
        ++executions;
        // first() must not be called on an empty list, so no inputs gives a default Dataset;
        // inputs after the first are ignored.
        return inputs.isEmpty() ? Dataset() : inputs.first()->dataset();
    }

    // Read afresh on each parameterEnabledStates() call, so a test can change it after
    // construction.
    QList<EnabledOption> enabledStates;
    bool hideDisabled = false;
    bool keyColumns = false;
    int executions = 0;

private:
    Declare m_declare;
    int m_inputs;
};
