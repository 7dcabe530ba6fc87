#pragma once

#include "transform/Transform.h"

// Runs a list of find-and-replace terms over every selected cell.
class TransformReplaceMulti : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformReplaceMulti() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformReplaceMulti>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Replace multiple text in the selected column(s).");
    }
};
