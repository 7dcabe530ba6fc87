#pragma once

#include "transform/Transform.h"

// Shifts the values of the selected columns up or down by a number of rows, in place. Values
// pushed past an end come back at the other end (wraparound) or are lost; cells left without a
// value get a fixed new value.
class TransformOffset : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 37; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformOffset>(); }
    QString displayName() const override { return QStringLiteral("Offset"); }
    QString typeName() const override { return QStringLiteral("Offset"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Offset values up or down in the selected column(s).");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
