#pragma once

#include "transform/Transform.h"

// Adds a column holding a statistic of a numeric column over a window of rows that ends at a set
// distance from each row.
class TransformMoving : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformMoving() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformMoving>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Add a new column with a moving average/median/sum/min/max/range of "
                              "the selected column.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
};
