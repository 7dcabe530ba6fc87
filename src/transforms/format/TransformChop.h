#pragma once

#include "transforms/support/MadeOfRows.h"

// Removes a number of characters from the start or end of the selected cells.
class TransformChop : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformChop() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformChop>(); }
    QString description() const override
    {
        return QStringLiteral(
            "Remove a number of characters from the start or end of the selected column(s).");
    }

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
