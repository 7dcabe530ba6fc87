#pragma once

#include "transform/Transform.h"

// Passes its input through unchanged: a second item holding the same table helps the layout.
class TransformClone : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 4; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformClone>(); }
    QString displayName() const override { return QStringLiteral("Clone"); }
    QString typeName() const override { return QStringLiteral("Clone"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Make an identical copy. Can be useful to improve the Center pane layout."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
