#pragma once

#include "transform/Transform.h"

// Scores the numbers of one column by interquartile range or standard deviation and acts on
// those beyond the threshold: replaces them with the nearer fence, removes or keeps their rows,
// or sets them to a text; optionally adds a column of scores.
class TransformOutliers : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformOutliers() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformOutliers>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Find outlier numerical values."); }
    QList<EnabledOption> parameterEnabledStates() const override;
};
