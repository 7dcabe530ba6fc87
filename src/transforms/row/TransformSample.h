#pragma once

#include "transform/SelectsRowsAhead.h"
#include "transform/Transform.h"

// Keeps a number of rows taken from the top, the bottom, evenly spread or at random by a seed.
class TransformSample : public Transform, public KeepsFirstRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSample() : Transform(info) {}
    enum Spread { Evenly = 0, Top = 1, Bottom = 2, RandomQuality = 3, RandomSpeed = 4 };

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSample>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Sample from all rows."); }
    QList<EnabledOption> parameterEnabledStates() const override;
    // KeepsFirstRows: the rows to sample, taken from the top.
    qint64 firstRowsKept() const override;

    // The 0-based rows that a spread picks out of rowCount rows, ascending; sampleSize is below
    // rowCount. Progress goes to the transform when one is given.
    static QList<int> pickRows(int spread, int rowCount, int sampleSize, quint32 seed,
                               TransformSample *progress = nullptr);
};
