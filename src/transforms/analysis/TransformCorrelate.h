/*
 * Declares a transform with no data members of its own: createParameters sets up the column
 * choice, and execute reads it back through the base class.
 */
#pragma once

#include "transform/Transform.h"

// The matrix of Pearson correlation coefficients of two or more numeric columns.
class TransformCorrelate : public Transform
{
    Q_OBJECT
public:
    // Static, because the constructor hands it to the base class before any member of the object
    // exists.
    static const TransformInfo info;
    TransformCorrelate() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCorrelate>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Calculate the correlation of 2 or more pairs of columns.");
    }
};
