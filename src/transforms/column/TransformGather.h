#pragma once

#include "transform/Transform.h"

// Turns a wide table into a long one: the selected columns fold into a key column (the name of
// the column a value came from) and a value column; each input row becomes one row per selected
// column, the other columns repeated on each.
class TransformGather : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 20; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformGather>(); }
    QString displayName() const override { return QStringLiteral("Gather"); }
    QString typeName() const override { return QStringLiteral("Gather"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Gather selected columns into key and value columns.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
