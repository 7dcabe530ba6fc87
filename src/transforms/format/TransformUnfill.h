#pragma once

#include "transform/Transform.h"

// Empties cells that repeat their neighbour's value, the inverse of Fill.
class TransformUnfill : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 70; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformUnfill>(); }
    QString displayName() const override { return QStringLiteral("Unfill"); }
    QString typeName() const override { return QStringLiteral("Unfill"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Set adjacent cells with identical values to empty in selected columns."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
