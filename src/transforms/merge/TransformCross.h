#pragma once

#include "transform/Transform.h"

// Every combination of one row from each input, the inputs' columns side by side.
class TransformCross : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 12; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Merge; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    // The order of the last run is not copied: a clone asks to run again.
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCross>(); }
    QString displayName() const override { return QStringLiteral("Cross"); }
    QString typeName() const override { return QStringLiteral("Cross"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Create every combination of rows in each input dataset.");
    }
    QString iconName() const override { return QStringLiteral("cross.png"); }
    int minInputs() const override { return 2; }
    int maxInputs() const override { return 2147483647; }
    bool usesDateFormats() const override { return false; }

private:
    QList<int> m_inputIds;
};
