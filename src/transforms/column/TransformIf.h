#pragma once

#include "transform/Transform.h"

// Adds a column whose value in each row is the THEN text of the first IF / ELSE IF branch whose
// tests all hold, else the ELSE text; both may refer to the row's cells.
class TransformIf : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 23; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformIf>(); }
    QString displayName() const override { return QStringLiteral("If"); }
    QString typeName() const override { return QStringLiteral("If"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Create a new column with values conditional on other columns.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return true; }
};
