#pragma once

#include "transform/SelectsRowsAhead.h"
#include "transform/Transform.h"

// Orders rows by several typed keys and can add a rank column.
class TransformSort : public Transform, public SelectsRowsAhead
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSort() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSort>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    // The sort keys and the column ranked by, besides the columns used below.
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    QString description() const override;
    QList<EnabledOption> parameterEnabledStates() const override;
    // SelectsRowsAhead: the keys by position, where no rank is added and text is not ordered by
    // the locale.
    bool orderingAhead(int inputId, RowOrdering &ordering) const override;

    // The tool tip of the rank-type option: every rank type with its description.
    static QString rankTypesToolTip();
};
