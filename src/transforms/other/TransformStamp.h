#pragma once

#include "transform/Transform.h"

// Marks a table with the moment and place of processing: a formatted date and time with the
// document path, computer and user, as a first row, a last row or a column on every row.
class TransformStamp : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 62; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformStamp>(); }
    QString displayName() const override { return QStringLiteral("Stamp"); }
    QString typeName() const override { return QStringLiteral("Stamp"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Add a stamp with processing date, time and other information."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The stamp for a format at a given moment; the text after the first "!" is kept as typed.
    static QString stampText(const QString &format, const QDateTime &now);
};
