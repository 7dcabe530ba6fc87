#pragma once

#include "transforms/support/MadeOfRows.h"

// Replaces the selected cells by a block of their characters or by what a regular expression matches.
class TransformExtract : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformExtract() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformExtract>(); }
    QString description() const override { return QStringLiteral("Extract text in the selected column(s)."); }
    QList<EnabledOption> parameterEnabledStates() const override;

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
