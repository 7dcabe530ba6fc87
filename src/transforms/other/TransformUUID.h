/*
 * Declares a row-wise transform: the constructor hands the static info to MadeOfRows, and maker()
 * supplies the RowMaker that does the work on the rows.
 */
#pragma once

#include "transforms/support/MadeOfRows.h"

// Appends a column holding a new universally unique identifier in every row.
class TransformUUID : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformUUID() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    // The caller owns the copy, held through the base type.
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformUUID>(); }
    QString description() const override
    {
        return QStringLiteral("Add a new column, filled with Universally Unique Identifiers.");
    }

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
