#pragma once

#include "transform/Transform.h"

// Fills empty cells of the selected columns from the adjacent cell in one of four directions.
class TransformFillDown : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 18; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformFillDown>(); }
    QString displayName() const override { return QStringLiteral("Fill"); }
    QString typeName() const override { return QStringLiteral("Fill"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Fill empty cells in selected columns from adjacent cells."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
