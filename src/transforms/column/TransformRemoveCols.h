#pragma once

#include "transforms/support/MadeOfRows.h"

// Keeps the checked columns of its input and removes the others. The choice is held by column
// identity, so it follows the columns when they move upstream; a column that appears upstream
// later is not checked and so is removed.
class TransformRemoveCols : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformRemoveCols() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformRemoveCols>(); }
    // The kept columns, whatever is used below.
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    QString description() const override
    {
        return QStringLiteral("Uncheck the column(s) you wish to remove.");
    }
    // A newly connected input starts again from keeping every column.
    void bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded) override;

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
};
