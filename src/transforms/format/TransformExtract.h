#pragma once

#include "transform/Transform.h"

// Replaces the selected cells by a block of their characters or by what a regular expression matches.
class TransformExtract : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 17; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformExtract>(); }
    QString displayName() const override { return QStringLiteral("Extract"); }
    QString typeName() const override { return QStringLiteral("Extract"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Extract text in the selected column(s)."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
