#pragma once

#include "transform/Transform.h"

// Adds a column holding "true" or "false": whether a row's cell of the first column relates to
// its cell of the second column by the chosen comparison.
class TransformCompare : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 6; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCompare>(); }
    QString displayName() const override { return QStringLiteral("Compare Cols"); }
    QString typeName() const override { return QStringLiteral("Compare_Cols"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Compare the values of two columns.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return true; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
