#pragma once

#include "transform/GroupsRowsAhead.h"
#include "transform/GrowsRowsInPlace.h"
#include "transform/Transform.h"

#include <QStringList>

class QLocale;

// Groups rows with equal key cells and writes one row per group, combining the other columns by
// the aggregation chosen for each.
class TransformUnique : public Transform, public GroupsRowsAhead, public GrowsRowsInPlace
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformUnique() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformUnique>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Aggregate rows that have matching values in selected column(s).");
    }
    bool usesDateFormats() const override;
    // The key columns and those combined other than by keeping the first row's cell; a column
    // that keeps the first row's cell only when it is used below.
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    QList<EnabledOption> parameterEnabledStates() const override;
    // Offered its table, it makes each group's row of the group's first row where it is, the
    // count added to it when asked.
    int cellsAddedInPlace(int input, const QList<int> &inputWidths) const override;

    // Grouped ahead, without drilldown, where each column's cell is made of a few values per group:
    // the key columns, the columns summed or averaged, and those whose cells are kept (the last,
    // the first or last not empty, the largest or smallest, the empty and filled ones counted),
    // every other column keeping its first row's cell or set empty. Concatenations and counts of
    // distinct values read every cell of a group.
    bool groupingAhead(int inputId, RowGrouping &grouping) const override;

    // One column's output cell for a group by an AggregateFunction code (empty for codes of no
    // function and for Set empty). values are the group's cells in row order; dateFormat is the
    // column's date format for Maximum and Minimum (empty when not a date column).
    static QString aggregate(int option, const QStringList &values, const QString &delimiter,
                             bool ignoreEmpty, const QString &dateFormat);
    // The same in a locale the caller holds, for threads that each hold their own.
    static QString aggregate(const QLocale &locale, int option, const QStringList &values,
                             const QString &delimiter, bool ignoreEmpty, const QString &dateFormat);
};
