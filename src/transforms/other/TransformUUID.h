#pragma once

#include "transform/Transform.h"

// Appends a column holding a new universally unique identifier in every row.
class TransformUUID : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 73; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformUUID>(); }
    QString displayName() const override { return QStringLiteral("UUID"); }
    QString typeName() const override { return QStringLiteral("UUID"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Add a new column, filled with Universally Unique Identifiers."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
};
