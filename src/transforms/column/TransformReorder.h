#pragma once

#include "transforms/support/MadeOfRows.h"

// Puts the columns into a stored order of column identities: the columns the order names come
// first, in that order, and every other column follows in its input order.
class TransformReorder : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformReorder() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformReorder>(); }
    QString description() const override { return QStringLiteral("Drag columns to reorder."); }

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
