#pragma once

#include "transforms/support/MadeOfRows.h"

#include <QStringList>

// Converts the selected cells to or from Base64, URL encoding, escaped HTML or escaped XML.
class TransformDecode : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformDecode() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformDecode>(); }
    QString description() const override
    {
        return QStringLiteral("Convert to/from Base64 encoding, URL encoding, escaped HTML or escaped XML.");
    }

    // The "Change" options in stored order; the first converts nothing.
    static QStringList conversionNames();

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
};
