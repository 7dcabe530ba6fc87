#pragma once

#include "transform/Transform.h"

// Appends a column of seeded pseudo-random reals, integers, dates or picks from a list, so a
// stored document gives the same column on every run.
class TransformRandom : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 42; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformRandom>(); }
    QString displayName() const override { return QStringLiteral("Random"); }
    QString typeName() const override { return QStringLiteral("Random"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Add a new column filled with pseudo-random values."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
