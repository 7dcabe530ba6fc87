#pragma once

#include "transform/Transform.h"

// Adds a column holding a statistic of a numeric column over a window of rows that ends at a set
// distance from each row.
class TransformMoving : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 31; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformMoving>(); }
    QString displayName() const override { return QStringLiteral("Moving"); }
    QString typeName() const override { return QStringLiteral("Moving"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Add a new column with a moving average/median/sum/min/max/range of "
                              "the selected column.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
