#pragma once

#include "transform/Transform.h"

struct ColumnSummary;

// One row per metric (counts by value type, distinct values, lengths, numeric range, optional
// statistics and date metrics, the most frequent value) and one column per chosen column.
class TransformSummary : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSummary() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSummary>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    // The chosen columns alone: the result holds none of the input's cells.
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    QString description() const override
    {
        return QStringLiteral("Summarise the values of the selected columns.");
    }

    // The names of the metric rows present with these options, top to bottom.
    static QStringList metricNames(bool dates, bool statistics);
    // The texts of one column of the result, in the order of metricNames; rowCount is the
    // number of rows summarised.
    static QStringList metricTexts(const ColumnSummary &summary, int rowCount, bool dates,
                                   bool statistics);
};
