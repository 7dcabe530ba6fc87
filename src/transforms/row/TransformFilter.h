#pragma once

#include "transform/Transform.h"

// Keeps (or removes) the rows that pass a list of filter terms.
class TransformFilter : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 19; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformFilter>(); }
    QString displayName() const override { return QStringLiteral("Filter"); }
    QString typeName() const override { return QStringLiteral("Filter"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override;
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
