#pragma once

#include "transform/Transform.h"

// Lengthens short values of the selected columns with a pad character.
class TransformPad : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 39; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformPad>(); }
    QString displayName() const override { return QStringLiteral("Pad"); }
    QString typeName() const override { return QStringLiteral("Pad"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Pad the selected column(s) to a fixed length."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }

    // Longer pads would only exhaust memory; a longer setting is cut to this with a warning.
    static constexpr int maxLength = 1000000;
};
