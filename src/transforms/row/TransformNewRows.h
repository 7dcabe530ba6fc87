#pragma once

#include "transform/Transform.h"

// Copies its input and inserts blank, copied or user-defined rows above or below chosen rows.
class TransformNewRows : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 33; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformNewRows>(); }
    QString displayName() const override { return QStringLiteral("New Rows"); }
    QString typeName() const override { return QStringLiteral("New_Rows"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Add new rows."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
