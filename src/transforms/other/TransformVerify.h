#pragma once

#include "data/RowIndex.h"
#include "transform/Transform.h"

// Checks its input against dataset and column rules and passes the table on: every active rule
// is reported with its fails, the fails are recorded with their severities for the data view,
// rows can be kept or removed by the severities of their fails, and any Error fail ends the item
// in error.
class TransformVerify : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 74; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    bool keepsVerifyResults() const override { return true; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformVerify>(); }
    QString displayName() const override { return QStringLiteral("Verify"); }
    QString typeName() const override { return QStringLiteral("Verify"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Verify that values in the dataset are as expected.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    // True while some column of the rules is typed Date.
    bool usesDateFormats() const override;
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;

    // 1-based numbers of the rows joined by ","; "…+%2 more" follows when total exceeds them.
    static QString formatRowNumbers(const QList<RowIndex> &rows, qint64 total);
};
