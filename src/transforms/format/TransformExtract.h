#pragma once

#include "transform/Transform.h"

// Replaces the selected cells by a block of their characters or by what a regular expression matches.
class TransformExtract : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformExtract() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformExtract>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    std::shared_ptr<RowMaker> rowMaker(const DataNode *input) const override;
    QString description() const override { return QStringLiteral("Extract text in the selected column(s)."); }
    QList<EnabledOption> parameterEnabledStates() const override;
};
