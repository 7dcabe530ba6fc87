#pragma once

#include "transform/Transform.h"

// The lower-case hexadecimal HMAC-MD5 of the message's UTF-8 bytes. A key of at most 64
// characters is taken as Latin-1 (other characters as '?'), a longer one as the MD5 of its UTF-8.
QString hmacMd5(const QString &message, const QString &key);

// Replaces the cells of the chosen columns by a one-way digest, so equal values stay equal while
// the values themselves are masked.
class TransformHash : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 21; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformHash>(); }
    QString displayName() const override { return QStringLiteral("Hash"); }
    QString typeName() const override { return QStringLiteral("Hash"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Perform a one-way hashing."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    bool hideDisabledOptions() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;
};
