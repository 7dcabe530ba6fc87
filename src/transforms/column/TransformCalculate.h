#pragma once

#include "transforms/support/MadeOfRows.h"

// Adds a column computed row by row by one of the fixed operations from one or two values, each
// a column or a constant.
class TransformCalculate : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformCalculate() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCalculate>(); }
    QString description() const override
    {
        return QStringLiteral("Perform calculations on 1 or 2 columns to create a new column.");
    }
    // Also points the value options' tooltips at one or two values, as the operation takes.
    QList<EnabledOption> parameterEnabledStates() const override;
    void upgradeStoredOption(QString &key, QString &value, int version) const override;

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;

private:
    class Rows;
};
