#pragma once

#include "transform/Transform.h"

// Appends a column holding a new universally unique identifier in every row.
class TransformUUID : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformUUID() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformUUID>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    std::shared_ptr<RowMaker> rowMaker(const DataNode *input) const override;
    QString description() const override
    {
        return QStringLiteral("Add a new column, filled with Universally Unique Identifiers.");
    }
};
