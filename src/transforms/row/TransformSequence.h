#pragma once

#include "transform/Transform.h"

// Adds a row for every integer or date of a column's range that no row holds, and sorts all
// rows on that column.
class TransformSequence : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 53; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSequence>(); }
    QString displayName() const override { return QStringLiteral("Sequence"); }
    QString typeName() const override { return QStringLiteral("Sequence"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Add missing rows from a sequence.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override;
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    bool addMissingRows(const Dataset &in, Dataset &out);
};
