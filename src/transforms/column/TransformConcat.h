#pragma once

#include "transform/Transform.h"

// Adds a column joining the values of the chosen columns of each row with a delimiter.
class TransformConcat : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformConcat() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformConcat>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Concatenate selected columns into a single new column.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
    std::shared_ptr<RowMaker> rowMaker(const DataNode *input) const override;

private:
    class Rows;
};
