#pragma once

#include "transform/Transform.h"

// Runs a list of find-and-replace terms over every selected cell.
class TransformReplaceMulti : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 48; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformReplaceMulti>(); }
    QString displayName() const override { return QStringLiteral("Replace"); }
    QString typeName() const override { return QStringLiteral("Replace_Multi"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Replace multiple text in the selected column(s).");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
};
