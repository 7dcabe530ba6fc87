#pragma once

#include "transform/Transform.h"

// Gives columns new header names. Each rename is tied to its column's identity, so it follows
// the column when columns upstream are added, removed or reordered.
class TransformRenameCols : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 45; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformRenameCols>(); }
    QString displayName() const override { return QStringLiteral("Rename Cols"); }
    QString typeName() const override { return QStringLiteral("Rename_Cols"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Rename column headers."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
