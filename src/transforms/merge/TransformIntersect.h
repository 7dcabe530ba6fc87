/*
 * Declares the filter that keeps a top row when its key also occurs in the bottom table;
 * createParameters sets up the key columns and the case choice, and execute reads them back to
 * pick the rows.
 */
#pragma once

#include "transforms/merge/KeyFilterSupport.h"

// Filters the top table's rows by the keys of the bottom table.
class TransformIntersect : public KeyFilterTransform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformIntersect() : KeyFilterTransform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformIntersect>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Keep only rows from the top dataset whose key values are also in the bottom dataset.");
    }
};
