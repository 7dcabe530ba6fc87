#pragma once

#include "transform/Transform.h"

// Puts the columns into a stored order of column identities: the columns the order names come
// first, in that order, and every other column follows in its input order.
class TransformReorder : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 46; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformReorder>(); }
    QString displayName() const override { return QStringLiteral("Reorder Cols"); }
    QString typeName() const override { return QStringLiteral("Reorder"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Drag columns to reorder."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
