#pragma once

#include "transform/Transform.h"

// Marks a table with the moment and place of processing: a formatted date and time with the
// document path, computer and user, as a first row, a last row or a column on every row.
class TransformStamp : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformStamp() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformStamp>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Add a stamp with processing date, time and other information.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The stamp for a format at a given moment; the text after the first "!" is kept as typed.
    static QString stampText(const QString &format, const QDateTime &now);
};
