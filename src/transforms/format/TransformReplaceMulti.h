#pragma once

#include "transforms/support/MadeOfRows.h"

// Runs a list of find-and-replace terms over every selected cell.
class TransformReplaceMulti : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformReplaceMulti() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformReplaceMulti>(); }
    // The columns used below and those rewritten (every column where a term names columns).
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    QString description() const override
    {
        return QStringLiteral("Replace multiple text in the selected column(s).");
    }

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
};
