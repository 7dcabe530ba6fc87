#pragma once

#include "transform/Transform.h"

// Rescales the numbers of the selected columns to a sum, a maximum or a range, over all values,
// each column or each row.
class TransformScale : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 52; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformScale>(); }
    QString displayName() const override { return QStringLiteral("Scale"); }
    QString typeName() const override { return QStringLiteral("Scale"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Scale numeric values, e.g. to a percentage or 0 to 1.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
