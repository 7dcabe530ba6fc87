#pragma once

#include "transforms/support/MadeOfRows.h"

// Rewrites the whole numbers of the selected columns from one number base to another.
class TransformNumBase : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformNumBase() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformNumBase>(); }
    QString description() const override
    {
        return QStringLiteral("Change the number base of integer values, e.g. decimal to hexadecimal.");
    }

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
