#pragma once

#include "transform/GroupsRowsAhead.h"
#include "transform/Transform.h"

// Lists the distinct values of one column with the number of rows holding each: a frequency
// table sorted by count or by text, optionally folding letter case.
class TransformCount : public Transform, public GroupsRowsAhead
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformCount() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCount>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    // The counted column alone.
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    QString description() const override
    {
        return QStringLiteral("Count the occurrences of text in the selected column.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
    // Grouped ahead by the counted column, without drilldown.
    bool groupingAhead(int inputId, RowGrouping &grouping) const override;
};
