#pragma once

#include "transform/Transform.h"

// Filters the top table's rows by the keys of the bottom table.
class TransformIntersect : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 26; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Merge; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformIntersect>(); }
    QString displayName() const override { return QStringLiteral("Intersect"); }
    QString typeName() const override { return QStringLiteral("Intersect"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Keep only rows from the top dataset whose key values are also in the bottom dataset.");
    }
    int minInputs() const override { return 2; }
    int maxInputs() const override { return 2; }
    bool usesDateFormats() const override { return false; }
    bool hasKeyColumns() const override { return true; }
    QString topKeyParameterName() const override { return QStringLiteral("Column_1"); }
    QString bottomKeyParameterName() const override { return QStringLiteral("Column_2"); }
    QString caseSensitiveParameterName() const override { return QStringLiteral("Case_Sensitive"); }
};
