/*
 * Each dimension has its own From and To options; parameterEnabledStates() enables the chosen
 * dimension's pair, and maker() reads that same pair.
 */
#pragma once

#include "transforms/support/MadeOfRows.h"

// Converts the numbers of the chosen columns, in place, between two units of one dimension.
class TransformUnits : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformUnits() : MadeOfRows(info) {}
    // Dimension 2 gives the key UnitsFrom2.
    static QString unitsFromKey(int dimension);
    static QString unitsToKey(int dimension);

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformUnits>(); }
    QString description() const override
    {
        return QStringLiteral("Change units of time, length, temperature etc.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

protected:
    // Null when an option is missing; equal units or a zero factor give a maker that changes no
    // cell.
    std::shared_ptr<RowMaker> maker() const override;
};
