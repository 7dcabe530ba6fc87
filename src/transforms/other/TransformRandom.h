#pragma once

#include "transform/Transform.h"

// Appends a column of seeded pseudo-random reals, integers, dates or picks from a list, so a
// stored document gives the same column on every run.
class TransformRandom : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformRandom() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformRandom>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Add a new column filled with pseudo-random values.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
    void upgradeStoredOption(QString &key, QString &value, int version) const override;
};
