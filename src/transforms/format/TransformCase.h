#pragma once

#include "transform/Transform.h"

// Changes the letter case of the selected columns to one of nine styles.
class TransformCase : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 2; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCase>(); }
    QString displayName() const override { return QStringLiteral("Case"); }
    QString typeName() const override { return QStringLiteral("Case"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Change the case in the selected column(s).");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The value in the style at that position of the "Case" options.
    static QString convert(const QString &text, int style, bool keepUpper);
    static QStringList styleNames();
};
