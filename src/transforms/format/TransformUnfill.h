/*
 * Declares a transform whose choices live in its parameters: createParameters sets them up,
 * parameterEnabledStates tells which apply, and execute reads them and returns a new dataset, the
 * class adding no data members of its own except the static info.
 */
#pragma once

#include "transform/Transform.h"

// Empties cells that repeat their neighbour's value, the inverse of Fill.
class TransformUnfill : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformUnfill() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformUnfill>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Set adjacent cells with identical values to empty in selected columns.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
};
