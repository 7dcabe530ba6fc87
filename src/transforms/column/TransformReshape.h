#pragma once

#include "transform/Transform.h"

// Re-flows every cell, read row by row from left to right, into rows of a chosen width; the
// number of rows follows from the number of cells.
class TransformReshape : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 49; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformReshape>(); }
    QString displayName() const override { return QStringLiteral("Reshape"); }
    QString typeName() const override { return QStringLiteral("Reshape"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Change the number of columns and rows.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
