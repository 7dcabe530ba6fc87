#pragma once

#include "transforms/support/MadeOfRows.h"

// Appends a column whose value in each row is a template with that row's values put in place
// of the column references "$(name)" and "$(number)" it holds.
class TransformSubstitute : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSubstitute() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSubstitute>(); }
    QString description() const override { return QStringLiteral("Substitute column values into text."); }

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
