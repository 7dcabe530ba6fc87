#pragma once

#include "transform/Transform.h"

// Moves the non-empty values of the selected columns into the empty cells next to them.
class TransformSlide : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 55; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSlide>(); }
    QString displayName() const override { return QStringLiteral("Slide"); }
    QString typeName() const override { return QStringLiteral("Slide"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Move non-empty values in selected columns to adjacent empty cells."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
