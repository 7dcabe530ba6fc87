#pragma once

#include "transform/Transform.h"

// Copies its input and adds a running total of one numeric column, over the whole table or
// separately for each value of a second column.
class TransformTotal : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformTotal() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformTotal>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Add a new column with a running (cumulative) total of the selected column.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
};
