#pragma once

#include "transform/Transform.h"

// Adds a named column holding one fixed text in every row.
class TransformNewCol : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 32; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformNewCol>(); }
    QString displayName() const override { return QStringLiteral("New Col"); }
    QString typeName() const override { return QStringLiteral("New_Col"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Add a new column filled with a specified value.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
