#pragma once

#include "transform/Transform.h"

// Turns a long table into a wide one: the distinct values of a key column become new columns
// holding the values of a value column. The other columns group the rows: each distinct
// combination of their values becomes one result row.
class TransformSpread : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 60; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSpread>(); }
    QString displayName() const override { return QStringLiteral("Spread"); }
    QString typeName() const override { return QStringLiteral("Spread"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Spread the selected key and value columns into multiple columns.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    // Only the two column options follow the input, checked against its columns.
    void bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded) override;
    bool usesDateFormats() const override { return false; }
};
