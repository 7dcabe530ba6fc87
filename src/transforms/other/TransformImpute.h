#pragma once

#include "data/ColumnIndex.h"
#include "data/RowIndex.h"
#include "transform/Transform.h"

// Fills the empty cells of chosen columns with the average, median or mode of the column's
// other values, taken from all rows or from the rows that match on other chosen columns.
class TransformImpute : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformImpute() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformImpute>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Infer values of missing data."); }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    // What a set of matched rows gives each empty cell it fills: the value (none for an average or
    // median of rows without a number) and, of a mode, the modes tied with it.
    struct MatchedValue
    {
        bool found = false;
        QString value;
        int tied = 0;
        int highest = 0;
        QString tiedModes;
    };

    // The statistic of the matched rows' values, in row order.
    static MatchedValue valueOfRows(const Dataset &in, const QList<RowIndex> &rows, ColumnIndex column,
                                    int statistic);
    // Sets the result's cell of row to the matched rows' value, with the row's warnings; false
    // when there is none.
    bool imputeFromRows(const Dataset &in, const MatchedValue &matched, ColumnIndex column, Dataset &out,
                        RowIndex row, int statistic);
    void allRows(const Dataset &in, ColumnIndex column, int statistic, Dataset &out, double progressStart,
                 double progressSpan);
    void matchingRows(const Dataset &in, ColumnIndex column, int statistic, Dataset &out,
                      double progressStart, double progressSpan);
    // Adds the warning while the run has added fewer than 1000.
    void addCappedWarning(const QString &line);

    qint64 m_changed = 0;
    qint64 m_emptyTotal = 0;
    bool m_warningCapReached = false;
};
