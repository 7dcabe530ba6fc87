#pragma once

#include "transform/Transform.h"

// Places two tables side by side, pairing rows by equal keys or by row number.
class TransformJoin : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformJoin() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformJoin>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    QString description() const override;
    QString topKeyParameterName() const override { return QStringLiteral("Column_1"); }
    QString bottomKeyParameterName() const override { return QStringLiteral("Column_2"); }
    QString caseSensitiveParameterName() const override { return QStringLiteral("Case_Sensitive"); }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    Dataset joinByRowNumber(const Dataset &top, const Dataset &bottom, bool includeTop,
                            bool includeBottom);
    Dataset joinByKey(const Dataset &top, const Dataset &bottom, int topKey, int bottomKey,
                      const Parameter &topKeyParameter, const Parameter &bottomKeyParameter,
                      bool includeTop, bool includeBottom, bool caseSensitive, bool detailed);
};
