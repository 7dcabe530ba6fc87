#pragma once

#include "transform/Transform.h"

// The matrix of Pearson correlation coefficients of two or more numeric columns.
class TransformCorrelate : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 10; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Analysis; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCorrelate>(); }
    QString displayName() const override { return QStringLiteral("Correlate"); }
    QString typeName() const override { return displayName(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Calculate the correlation of 2 or more pairs of columns.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
