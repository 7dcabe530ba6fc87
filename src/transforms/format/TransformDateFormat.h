#pragma once

#include "transforms/support/MadeOfRows.h"

// Reads the dates and times of the selected columns in one format and locale and writes them in
// another.
class TransformDateFormat : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformDateFormat() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformDateFormat>(); }
    QString description() const override
    {
        return QStringLiteral("Change the date and/or time format in the selected column(s).");
    }
    // The date_formats setting only proposes the formats of a new item.
    QList<EnabledOption> parameterEnabledStates() const override;

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
