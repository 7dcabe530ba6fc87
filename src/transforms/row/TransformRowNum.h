/*
 * Declares the options and the maker built from them; the numbering itself is done row by row in
 * that maker.
 */
#pragma once

#include "transforms/support/MadeOfRows.h"

// Copies its input and appends a column that numbers the rows.
class TransformRowNum : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformRowNum() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformRowNum>(); }
    QString description() const override { return QStringLiteral("Add a new column with the row number."); }

protected:
    // Null when an option is missing; otherwise a new maker for each call, with its row count at
    // 0.
    std::shared_ptr<RowMaker> maker() const override;
};
