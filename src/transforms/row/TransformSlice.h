/*
 * Declares a row transform driven by its options: createParameters makes them,
 * parameterEnabledStates reads them to tell which can be edited, and execute looks them up by key,
 * giving an empty dataset if one is absent.
 */
#pragma once

#include "transform/Transform.h"

// Keeps or removes one continuous block of rows between a "From" and a "To" row.
class TransformSlice : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSlice() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSlice>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Keep or remove a continuous section of rows.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    // Shared by both ends, so their options differ only in keys and tooltips.
    void addEndParameters(DataNode *source, bool useSavedDefaults, const QString &prefix,
                          const QString &end);
};
