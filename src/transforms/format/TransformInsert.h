#pragma once

#include "transform/Transform.h"

// Adds a text, which may name other columns' values, at the start or end of the selected cells.
class TransformInsert : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 25; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformInsert>(); }
    QString displayName() const override { return QStringLiteral("Insert"); }
    QString typeName() const override { return QStringLiteral("Insert"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Append/prepend text in the selected column(s)."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
