#pragma once

#include "transform/Transform.h"

// Orders rows by several typed keys and can add a rank column.
class TransformSort : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 56; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSort>(); }
    QString displayName() const override { return QStringLiteral("Sort"); }
    QString typeName() const override { return QStringLiteral("Sort"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override;
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return true; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The tool tip of the rank-type option: every rank type with its description.
    static QString rankTypesToolTip();
};
