#pragma once

#include "transform/Transform.h"

// Copies its input and adds a running total of one numeric column, over the whole table or
// separately for each value of a second column.
class TransformTotal : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 67; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Analysis; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformTotal>(); }
    QString displayName() const override { return QStringLiteral("Total"); }
    QString typeName() const override { return displayName(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Add a new column with a running (cumulative) total of the selected column.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
