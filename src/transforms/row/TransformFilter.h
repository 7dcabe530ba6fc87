#pragma once

#include "transform/RowPrefilter.h"
#include "transforms/support/MadeOfRows.h"

// Keeps (or removes) the rows that pass a list of filter terms.
class TransformFilter : public MadeOfRows, public PrefiltersRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformFilter() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformFilter>(); }
    // The columns its terms test, besides the columns used below.
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    // Its terms, where a row's own values decide them: each on a column of the input, comparing
    // with a text that names no column and, for ordering and equality, that no date format
    // reads (the formats are detected over the whole column).
    std::shared_ptr<const RowPrefilter> rowPrefilter(int input, int inputId) const override;
    QString description() const override;
    QList<EnabledOption> parameterEnabledStates() const override;

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
};
