#pragma once

#include "transform/Transform.h"

// Swaps rows and columns: every input column, its header name first, becomes a result row.
class TransformTranspose : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformTranspose() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformTranspose>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Swap rows and columns."); }
};
