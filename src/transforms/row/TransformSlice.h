#pragma once

#include "transform/Transform.h"

// Keeps or removes one continuous block of rows between a "From" and a "To" row.
class TransformSlice : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 54; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSlice>(); }
    QString displayName() const override { return QStringLiteral("Slice"); }
    QString typeName() const override { return QStringLiteral("Slice"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Keep or remove a continuous section of rows.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    void addEndParameters(DataNode *source, bool useSavedDefaults, const QString &prefix,
                          const QString &end);
};
