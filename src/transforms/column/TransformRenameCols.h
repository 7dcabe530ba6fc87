#pragma once

#include "transform/Transform.h"

// Gives columns new header names. Each rename is tied to its column's identity, so it follows
// the column when columns upstream are added, removed or reordered.
class TransformRenameCols : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformRenameCols() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformRenameCols>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    std::shared_ptr<RowMaker> rowMaker(const DataNode *input) const override;
    // Only the names change: what is used below is what is read.
    ColumnsRead columnsRead(int, const ColumnsRead &used) const override { return used; }
    QString description() const override { return QStringLiteral("Rename column headers."); }
};
