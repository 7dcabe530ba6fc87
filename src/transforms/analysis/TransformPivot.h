#pragma once

#include "transform/GroupsRowsAhead.h"
#include "transform/Transform.h"

#include <QStringList>

// Turns one table into a cross table: the distinct value combinations of some columns become
// the result's rows, those of other columns its columns, and each cell summarises a third
// column over the rows with that row and column combination. Totals per row, per column and
// overall on request; each cell can remember the rows it summarises for drill-down.
class TransformPivot : public Transform, public GroupsRowsAhead
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformPivot() : Transform(info) {}
    // The positions of the Summarize_As options.
    enum Function {
        Sum = 0,
        Minimum = 1,
        Maximum = 2,
        Average = 3,
        Median = 4,
        Mode = 5,
        StandardDeviation = 6,
        Count = 7,
        CountDistinct = 8
    };

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformPivot>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    // The key columns and the values, whatever is used below.
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    QString description() const override
    {
        return QStringLiteral("Create a pivot table to summarize the selected columns.");
    }
    void bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded) override;
    QList<EnabledOption> parameterEnabledStates() const override;
    // Grouped ahead by the row and column keys together, a group a cell, without drilldown: for
    // sums and averages without totals, and for counts, smallest and largest numbers.
    bool groupingAhead(int inputId, RowGrouping &grouping) const override;
};
