#pragma once

#include "transform/Transform.h"

// Counts how many numbers of one column fall into consecutive ranges of a fixed size, with
// optional catch-all rows below a lower and at or above an upper threshold.
class TransformBin : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformBin() : Transform(info) {}
    enum BinType { RealBins = 0, IntegerBins = 1 };
    static const int maximumBins = 10000;

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformBin>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Count the occurrences of numeric values in discrete ranges.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The label of the row a value belongs to. Positions are computed in 64 bits (integers) or
    // doubles (reals), so no value, origin or size can overflow them.
    static QString integerBinLabel(qint64 value, qint64 origin, qint64 size, bool useLower, qint64 lower,
                                   bool useUpper, qint64 upper, const QString &delimiter);
    static QString realBinLabel(double value, double origin, double size, bool useLower, double lower,
                                bool useUpper, double upper, const QString &delimiter);
};
