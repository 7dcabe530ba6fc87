#pragma once

#include "transform/Transform.h"

// Adds a column to the top table by looking its sample values up in the bottom table's
// (sample, value) pairs, linearly or by the nearest sample.
class TransformInterpolate : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 27; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Merge; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformInterpolate>(); }
    QString displayName() const override { return QStringLiteral("Interpolate"); }
    QString typeName() const override { return QStringLiteral("Interpolate"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    void bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded) override;
    QString description() const override
    {
        return QStringLiteral("Create a new column in the top dataset by interpolating numerical "
                              "values in the bottom dataset.");
    }
    int minInputs() const override { return 2; }
    int maxInputs() const override { return 2; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
