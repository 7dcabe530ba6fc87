#pragma once

#include "transform/Transform.h"

// Removes a number of characters from the start or end of the selected cells.
class TransformChop : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 3; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformChop>(); }
    QString displayName() const override { return QStringLiteral("Chop"); }
    QString typeName() const override { return QStringLiteral("Chop"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Remove a number of characters from the start or end of the selected column(s)."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
