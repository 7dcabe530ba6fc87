#pragma once

#include "transform/Transform.h"

// Copies its input and inserts blank, copied or user-defined rows above or below chosen rows.
class TransformNewRows : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformNewRows() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformNewRows>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Add new rows."); }
    QList<EnabledOption> parameterEnabledStates() const override;
};
