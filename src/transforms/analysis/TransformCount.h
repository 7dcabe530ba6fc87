#pragma once

#include "transform/Transform.h"

// Lists the distinct values of one column with the number of rows holding each: a frequency
// table sorted by count or by text, optionally folding letter case.
class TransformCount : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 11; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Analysis; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return true; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCount>(); }
    QString displayName() const override { return QStringLiteral("Count"); }
    QString typeName() const override { return displayName(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Count the occurrences of text in the selected column.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
