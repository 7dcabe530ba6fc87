#pragma once

#include "transform/Transform.h"

// Fills empty cells of the selected columns from the adjacent cell in one of four directions.
class TransformFillDown : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformFillDown() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformFillDown>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Fill empty cells in selected columns from adjacent cells.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
};
