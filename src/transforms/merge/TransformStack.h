#pragma once

#include "transform/Transform.h"

// Puts the rows of its inputs one below another, columns aligned by name or by position.
class TransformStack : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 61; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Merge; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override;
    QString displayName() const override { return QStringLiteral("Stack"); }
    QString typeName() const override { return QStringLiteral("Stack"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Merge input datasets one on top of another. Orders by the vertical "
                              "positions of the input datasets.");
    }
    QString iconName() const override { return QStringLiteral("stack.png"); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 2147483647; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    class Log;
    void placeByName(Dataset &result, const Dataset &input, int k, bool allowNew, Log &log,
                     QList<QStringList> &missing);
    void placeByNumber(Dataset &result, const Dataset &input, int k, const DataNode &node,
                       bool allowNew, Log &log);

    QList<int> m_inputIds;
};
