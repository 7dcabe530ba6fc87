#pragma once

#include "transforms/support/MadeOfRows.h"

// Gives columns new header names. Each rename is tied to its column's identity, so it follows
// the column when columns upstream are added, removed or reordered.
class TransformRenameCols : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformRenameCols() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformRenameCols>(); }
    // Only the names change: what is used below is what is read.
    ColumnsRead columnsRead(int, const ColumnsRead &used) const override { return used; }
    QString description() const override { return QStringLiteral("Rename column headers."); }

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
};
