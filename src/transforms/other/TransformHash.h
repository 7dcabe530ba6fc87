#pragma once

#include "transforms/support/MadeOfRows.h"

// Replaces the cells of the chosen columns by a one-way digest, so equal values stay equal while
// the values themselves are masked. A digest is lower-case hexadecimal, of the cell's UTF-8 bytes;
// HMAC-MD5 takes a secret of at most 64 characters as Latin-1 (other characters as '?'), a longer
// one as the MD5 of its UTF-8.
class TransformHash : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformHash() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformHash>(); }
    QString description() const override { return QStringLiteral("Perform a one-way hashing."); }
    QList<EnabledOption> parameterEnabledStates() const override;

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
