#pragma once

#include "transform/Transform.h"

// Shifts the values of the selected columns up or down by a number of rows, in place. Values
// pushed past an end come back at the other end (wraparound) or are lost; cells left without a
// value get a fixed new value.
class TransformOffset : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformOffset() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformOffset>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Offset values up or down in the selected column(s).");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    // The run's message: the cells changed of the cells moved.
    void reportChanges(qint64 changed, qint64 cells);
};
