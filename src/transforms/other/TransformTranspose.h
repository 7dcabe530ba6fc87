#pragma once

#include "transform/Transform.h"

// Swaps rows and columns: every input column, its header name first, becomes a result row.
class TransformTranspose : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 68; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformTranspose>(); }
    QString displayName() const override { return QStringLiteral("Transpose"); }
    QString typeName() const override { return QStringLiteral("Transpose"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Swap rows and columns."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
