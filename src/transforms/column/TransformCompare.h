#pragma once

#include "transform/Transform.h"

// Adds a column holding "true" or "false": whether a row's cell of the first column relates to
// its cell of the second column by the chosen comparison.
class TransformCompare : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformCompare() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCompare>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Compare the values of two columns."); }
    QList<EnabledOption> parameterEnabledStates() const override;
};
