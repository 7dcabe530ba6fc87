#pragma once

#include "transforms/support/MadeOfRows.h"

// Adds a column joining the values of the chosen columns of each row with a delimiter.
class TransformConcat : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformConcat() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformConcat>(); }
    QString description() const override
    {
        return QStringLiteral("Concatenate selected columns into a single new column.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    class Rows;

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
};
