#pragma once

#include "transform/Transform.h"

#include <QStringList>

// Converts the selected cells to or from Base64, URL encoding, escaped HTML or escaped XML.
class TransformDecode : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 14; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformDecode>(); }
    QString displayName() const override { return QStringLiteral("Decode"); }
    QString typeName() const override { return QStringLiteral("Decode"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Convert to/from Base64 encoding, URL encoding, escaped HTML or escaped XML.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }

    // The "Change" options in stored order; the first converts nothing.
    static QStringList conversionNames();
};
