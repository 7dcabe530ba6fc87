#pragma once

#include "transform/Transform.h"

// Turns a wide table into a long one: the selected columns fold into a key column (the name of
// the column a value came from) and a value column; each input row becomes one row per selected
// column, the other columns repeated on each.
class TransformGather : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformGather() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformGather>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Gather selected columns into key and value columns.");
    }
};
