#pragma once

#include "transform/Transform.h"

// Adds a column to the top table by looking its sample values up in the bottom table's
// (sample, value) pairs, linearly or by the nearest sample.
class TransformInterpolate : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformInterpolate() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformInterpolate>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    void bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded) override;
    QString description() const override
    {
        return QStringLiteral("Create a new column in the top dataset by interpolating numerical "
                              "values in the bottom dataset.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
};
