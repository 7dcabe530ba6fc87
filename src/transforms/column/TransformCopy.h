#pragma once

#include "transforms/support/MadeOfRows.h"

// Appends a set number of copies of each selected column, cells and name included. The copies
// are new columns with identities of their own.
class TransformCopy : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformCopy() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCopy>(); }
    QString description() const override { return QStringLiteral("Copy selected columns."); }
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
};
