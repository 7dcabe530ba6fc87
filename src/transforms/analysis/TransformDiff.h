#pragma once

#include "data/ColumnIndex.h"
#include "data/RowIndex.h"
#include "transform/Transform.h"

#include <QStringList>

// Reports the differences between a top and a bottom table: columns in one only, renamed
// columns, changed values and rows in one only, matching rows by number or by a key column in
// each, up to a maximum number of differences.
class TransformDiff : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformDiff() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformDiff>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Show the differences between 2 datasets.");
    }
    // Sorting keys reads the date formats, so results depend on them in that mode only.
    bool usesDateFormats() const override;
    QList<EnabledOption> parameterEnabledStates() const override;

    // change, the 1-based column, top row and bottom row numbers ("N/A" for an invalid index),
    // then the two values.
    static QStringList reportRow(const QString &change, ColumnIndex column, RowIndex topRow,
                                 RowIndex bottomRow, const QString &topValue, const QString &bottomValue);
};
