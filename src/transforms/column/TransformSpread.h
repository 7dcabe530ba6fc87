#pragma once

#include "transform/Transform.h"

// Turns a long table into a wide one: the distinct values of a key column become new columns
// holding the values of a value column. The other columns group the rows: each distinct
// combination of their values becomes one result row.
class TransformSpread : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSpread() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSpread>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Spread the selected key and value columns into multiple columns.");
    }
    // Only the two column options follow the input, checked against its columns.
    void bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded) override;
};
