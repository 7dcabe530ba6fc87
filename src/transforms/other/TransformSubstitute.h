#pragma once

#include "transform/Transform.h"

// Appends a column whose value in each row is a template with that row's values put in place
// of the column references "$(name)" and "$(number)" it holds.
class TransformSubstitute : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 64; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSubstitute>(); }
    QString displayName() const override { return QStringLiteral("Substitute"); }
    QString typeName() const override { return QStringLiteral("Substitute"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Substitute column values into text."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
