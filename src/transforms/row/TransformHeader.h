#pragma once

#include "transform/Transform.h"

// Moves the top rows of its input into the column header.
class TransformHeader : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 22; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformHeader>(); }
    QString displayName() const override { return QStringLiteral("Header"); }
    QString typeName() const override { return QStringLiteral("Header"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Move rows to the header."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
