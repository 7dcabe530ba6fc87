#pragma once

#include "transform/Transform.h"

// Scores the numbers of one column by interquartile range or standard deviation and acts on
// those beyond the threshold: replaces them with the nearer fence, removes or keeps their rows,
// or sets them to a text; optionally adds a column of scores.
class TransformOutliers : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 38; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformOutliers>(); }
    QString displayName() const override { return QStringLiteral("Outliers"); }
    QString typeName() const override { return QStringLiteral("Outliers"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Find outlier numerical values."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
