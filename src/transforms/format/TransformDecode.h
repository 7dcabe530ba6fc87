#pragma once

#include "transform/Transform.h"

#include <QStringList>

// Converts the selected cells to or from Base64, URL encoding, escaped HTML or escaped XML.
class TransformDecode : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformDecode() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformDecode>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    std::shared_ptr<RowMaker> rowMaker(const DataNode *input) const override;
    QString description() const override
    {
        return QStringLiteral("Convert to/from Base64 encoding, URL encoding, escaped HTML or escaped XML.");
    }

    // The "Change" options in stored order; the first converts nothing.
    static QStringList conversionNames();
};
