#pragma once

#include "transform/Transform.h"

// Adds a column computed row by row by one of the fixed operations from one or two values, each
// a column or a constant.
class TransformCalculate : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 1; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCalculate>(); }
    QString displayName() const override { return QStringLiteral("Calculate"); }
    QString typeName() const override { return QStringLiteral("Calculate"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Perform calculations on 1 or 2 columns to create a new column.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return true; }
    bool hideDisabledOptions() const override { return true; }
    // Also points the value options' tooltips at one or two values, as the operation takes.
    QList<EnabledOption> parameterEnabledStates() const override;
};
