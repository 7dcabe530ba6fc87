#pragma once

#include "transform/Transform.h"

// Copies its input and appends a column that numbers the rows.
class TransformRowNum : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 50; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformRowNum>(); }
    QString displayName() const override { return QStringLiteral("Row Num"); }
    QString typeName() const override { return QStringLiteral("Row_Num"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Add a new column with the row number.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
