#pragma once

#include "transform/Transform.h"

// Joins runs of consecutive rows side by side into single, wider rows.
class TransformConcatRows : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 8; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformConcatRows>(); }
    QString displayName() const override { return QStringLiteral("Concat Rows"); }
    QString typeName() const override { return QStringLiteral("Concat_Rows"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Concatenate multiple consecutive rows into a single row.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    bool concatFixed(const Dataset &in, Dataset &out);
    bool concatVariable(const Dataset &in, Dataset &out);
    bool concatByKey(const Dataset &in, Dataset &out);
};
