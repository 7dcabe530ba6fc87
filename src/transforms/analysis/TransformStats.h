#pragma once

#include "transform/GrowsRowsInPlace.h"
#include "transform/Transform.h"

class QLocale;

#include <QList>

// One statistic over the numbers of the chosen columns, added to a copy of the input as a new
// row (per column), a new column (per row) or both, with the statistic of every value in the
// corner.
class TransformStats : public Transform, public GrowsRowsInPlace
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformStats() : Transform(info) {}
    enum On { OnColumns = 0, OnRows = 1, OnColumnsAndRows = 2 };

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformStats>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Calculate statistics from the selected column(s).");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
    // Only the statistic of each row is a cell added to it.
    int cellsAddedInPlace(int input, const QList<int> &inputWidths) const override;

    // The names of the statistics, in the order of their positions.
    static QStringList statisticNames();
    // The statistic at position (anything outside 1 to 13 is the sum) as cell text; "N/A" when it
    // cannot be computed. percentile (1 to 99) serves the two percentile statistics.
    static QString statisticText(int position, const QList<double> &numbers, int percentile);
    // The same with numbers written in the locale given (threads each keep one: making one takes
    // a lock).
    static QString statisticText(int position, const QList<double> &numbers, int percentile,
                                 const QLocale &locale);
};
