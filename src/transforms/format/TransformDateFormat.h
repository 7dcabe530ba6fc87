#pragma once

#include "transform/Transform.h"

// Reads the dates and times of the selected columns in one format and locale and writes them in
// another.
class TransformDateFormat : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 13; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformDateFormat>(); }
    QString displayName() const override { return QStringLiteral("DateTime Format"); }
    QString typeName() const override { return QStringLiteral("Date_Format"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Change the date and/or time format in the selected column(s).");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    // The date_formats setting only proposes the formats of a new item.
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
