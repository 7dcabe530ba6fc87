#pragma once

#include "transform/Transform.h"

// Keeps (or removes) the rows that pass a list of filter terms.
class TransformFilter : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformFilter() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformFilter>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    // The columns its terms test, besides the columns used below.
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    QString description() const override;
    QList<EnabledOption> parameterEnabledStates() const override;
};
