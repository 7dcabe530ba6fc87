#pragma once

#include "transform/Transform.h"

// Fills up to five new columns with the parts of the people's names in one column: honorific,
// first name, middle names, last names (with their particles) and suffix.
class TransformSplitName : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 58; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSplitName>(); }
    QString displayName() const override { return QStringLiteral("Split Name"); }
    QString typeName() const override { return QStringLiteral("Split_Name"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Split a column containing people's names into separate columns for "
                              "first name, last name etc.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
