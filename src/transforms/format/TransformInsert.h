#pragma once

#include "transforms/support/MadeOfRows.h"

// Adds a text, which may name other columns' values, at the start or end of the selected cells.
class TransformInsert : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformInsert() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformInsert>(); }
    QString description() const override
    {
        return QStringLiteral("Append/prepend text in the selected column(s).");
    }

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
};
