/*
 * Decides one row's test by expanding the comparison text for that row and handing it, with one
 * date format for both sides, to evaluateComparison.
 */
#include "transform/Condition.h"

#include "data/Dataset.h"
#include "transform/FilterOperator.h"

bool Condition::matches(const Dataset &dataset, const ColumnReferences &references, RowIndex row,
                        const QString &cell, const QString &dateFormat, bool caseSensitive) const
{
    const QString expanded = references.expand(dataset, row, value);
    return evaluateComparison(op, cell, expanded, dateFormat, dateFormat, caseSensitive);
}

