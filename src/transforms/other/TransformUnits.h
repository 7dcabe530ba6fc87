#pragma once

#include "transform/Transform.h"

// Converts the numbers of the chosen columns, in place, between two units of one dimension.
class TransformUnits : public Transform
{
    Q_OBJECT
public:
    static QString unitsFromKey(int dimension);
    static QString unitsToKey(int dimension);

    int typeId() const override { return 72; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformUnits>(); }
    QString displayName() const override { return QStringLiteral("Units"); }
    QString typeName() const override { return QStringLiteral("Units"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Change units of time, length, temperature etc."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
