#pragma once

#include "transform/Transform.h"

// Passes its input through unchanged: a second item holding the same table helps the layout.
class TransformClone : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformClone() : Transform(info) {}
    QSet<QString> keywords() const override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformClone>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Make an identical copy. Can be useful to improve the Center pane layout.");
    }
};
