/*
 * Declares a transform whose execute picks one of three private joins by the Mode option and
 * copies a table without rows unchanged.
 */
#pragma once

#include "transform/Transform.h"

// Joins runs of consecutive rows side by side into single, wider rows.
class TransformConcatRows : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformConcatRows() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformConcatRows>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Concatenate multiple consecutive rows into a single row.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    // Each join fills out and returns false only when a parameter is missing, on which execute
    // returns an empty Dataset.
    bool concatFixed(const Dataset &in, Dataset &out);
    bool concatVariable(const Dataset &in, Dataset &out);
    bool concatByKey(const Dataset &in, Dataset &out);
};
