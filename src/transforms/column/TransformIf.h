#pragma once

#include "transforms/support/MadeOfRows.h"

// Adds a column whose value in each row is the THEN text of the first IF / ELSE IF branch whose
// tests all hold, else the ELSE text; both may refer to the row's cells.
class TransformIf : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformIf() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformIf>(); }
    QString description() const override
    {
        return QStringLiteral("Create a new column with values conditional on other columns.");
    }

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
