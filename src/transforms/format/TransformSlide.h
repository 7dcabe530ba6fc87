#pragma once

#include "transform/Transform.h"

// Moves the non-empty values of the selected columns into the empty cells next to them.
class TransformSlide : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSlide() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSlide>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Move non-empty values in selected columns to adjacent empty cells.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
};
