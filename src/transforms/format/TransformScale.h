#pragma once

#include "transform/Transform.h"

// Rescales the numbers of the selected columns to a sum, a maximum or a range, over all values,
// each column or each row.
class TransformScale : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformScale() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformScale>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Scale numeric values, e.g. to a percentage or 0 to 1.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
};
