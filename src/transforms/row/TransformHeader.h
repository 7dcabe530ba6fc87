/*
 * Declares a transform that is steered by three options. createParameters() has to run before
 * execute() and parameterEnabledStates(), because both look those options up by key and give an
 * empty result without them.
 */
#pragma once

#include "transform/Transform.h"

// Moves the top rows of its input into the column header.
class TransformHeader : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformHeader() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformHeader>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Move rows to the header."); }
    QList<EnabledOption> parameterEnabledStates() const override;
};
