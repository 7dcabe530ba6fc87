#pragma once

#include "transform/Transform.h"

// Places two tables side by side, pairing rows by equal keys or by row number.
class TransformJoin : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 29; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Merge; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformJoin>(); }
    QString displayName() const override { return QStringLiteral("Join"); }
    QString typeName() const override { return QStringLiteral("Join"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    QString description() const override;
    QString iconName() const override { return QStringLiteral("join.png"); }
    int minInputs() const override { return 2; }
    int maxInputs() const override { return 2; }
    bool usesDateFormats() const override { return false; }
    bool hasKeyColumns() const override { return true; }
    QString topKeyParameterName() const override { return QStringLiteral("Column_1"); }
    QString bottomKeyParameterName() const override { return QStringLiteral("Column_2"); }
    QString caseSensitiveParameterName() const override { return QStringLiteral("Case_Sensitive"); }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    Dataset joinByRowNumber(const Dataset &top, const Dataset &bottom, bool includeTop,
                            bool includeBottom);
    Dataset joinByKey(const Dataset &top, const Dataset &bottom, int topKey, int bottomKey,
                      const Parameter &topKeyParameter, const Parameter &bottomKeyParameter,
                      bool includeTop, bool includeBottom, bool caseSensitive, bool detailed);
};
