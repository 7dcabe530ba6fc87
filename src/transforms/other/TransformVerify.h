#pragma once

#include "data/RowIndex.h"
#include "transforms/support/MadeOfRows.h"

// Checks its input against dataset and column rules and passes the table on: every active rule
// is reported with its fails, the fails are recorded with their severities for the data view,
// rows can be kept or removed by the severities of their fails, and any Error fail ends the item
// in error.
class TransformVerify : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformVerify() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformVerify>(); }
    QString description() const override
    {
        return QStringLiteral("Verify that values in the dataset are as expected.");
    }
    // True while some column of the rules is typed Date.
    bool usesDateFormats() const override;
    QList<EnabledOption> parameterEnabledStates() const override;

    // 1-based numbers of the rows joined by ","; "…+%2 more" follows when total exceeds them.
    static QString formatRowNumbers(const QList<RowIndex> &rows, qint64 total);

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
};
