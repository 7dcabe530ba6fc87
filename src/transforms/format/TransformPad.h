#pragma once

#include "transforms/support/MadeOfRows.h"

// Lengthens short values of the selected columns with a pad character.
class TransformPad : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformPad() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformPad>(); }
    QString description() const override
    {
        return QStringLiteral("Pad the selected column(s) to a fixed length.");
    }

    // Longer pads would only exhaust memory; a longer setting is cut to this with a warning.
    static constexpr int maxLength = 1000000;

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
