#pragma once

#include "transform/Transform.h"

// Adds a row for every integer or date of a column's range that no row holds, and sorts all
// rows on that column.
class TransformSequence : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSequence() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSequence>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Add missing rows from a sequence."); }
    bool usesDateFormats() const override;
    QList<EnabledOption> parameterEnabledStates() const override;
    void upgradeStoredOption(QString &key, QString &value, int version) const override;

private:
    bool addMissingRows(const Dataset &in, Dataset &out);
};
