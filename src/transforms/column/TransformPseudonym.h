#pragma once

#include "transform/Transform.h"

// Adds a column replacing each distinct value of a column by a prefix and a zero-padded number;
// the numbers go to the values in an order shuffled by a seeded generator.
class TransformPseudonym : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformPseudonym() : Transform(info) {}
    static constexpr int seedMaximum = 999999;

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformPseudonym>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Add a new column with pseudonymised values for the selected column.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The order in which count values, sorted, take the ranks 0, 1, 2, ...: position k holds the
    // index in the sorted list of the value that takes rank k. Every remaining value is equally
    // likely at each draw.
    static std::vector<int> shuffledOrder(int count, quint32 seed);
    // The number of digits the numbers are padded to: ceil(log10 rows), 0 for 0 or 1 row.
    static int numberWidth(qint64 rows);
};
