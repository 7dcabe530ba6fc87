#pragma once

#include "transform/Transform.h"

// Re-flows every cell, read row by row from left to right, into rows of a chosen width; the
// number of rows follows from the number of cells.
class TransformReshape : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformReshape() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformReshape>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Change the number of columns and rows."); }
};
