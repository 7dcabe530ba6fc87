#pragma once

#include "transform/Transform.h"

// Adds a column joining the values of the chosen columns of each row with a delimiter.
class TransformConcat : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 7; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformConcat>(); }
    QString displayName() const override { return QStringLiteral("Concat Cols"); }
    QString typeName() const override { return QStringLiteral("Concat"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Concatenate selected columns into a single new column.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
