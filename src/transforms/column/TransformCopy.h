#pragma once

#include "transform/Transform.h"

// Appends a set number of copies of each selected column, cells and name included. The copies
// are new columns with identities of their own.
class TransformCopy : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 9; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCopy>(); }
    QString displayName() const override { return QStringLiteral("Copy Cols"); }
    QString typeName() const override { return QStringLiteral("Copy"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Copy selected columns."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
