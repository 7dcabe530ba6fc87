/*
 * Builds, clears and tests one branch of an If option. A row is checked test by test against the
 * expanded texts, and the first test that fails ends the check.
 */
#include "transform/IfBranch.h"

#include "data/Dataset.h"
#include "transform/ConditionScan.h"
#include "transform/FilterOperator.h"

IfBranch IfBranch::withOneCondition()
{
    IfBranch branch;
    branch.tests.append(Condition());
    return branch;
}

void IfBranch::clear()
{
    tests.clear();
    result.clear();
}

bool IfBranch::matchesRow(const Dataset &dataset, const ColumnReferences &references, RowIndex row,
                          const ColumnDateFormats &dateFormats, bool caseSensitive) const
{
    // Without this check the loop below would run zero times and a branch without tests would
    // apply to every row.
    if (tests.isEmpty())
        return false;
    // The text is expanded once before the columns are looked at, so a test on any column does not
    // expand it again for each cell.
    for (const Condition &test : tests) {
        // Expanded once per test and row; the same result as Condition::matches on each cell.
        const QString expanded = references.expand(dataset, row, test.value);
        const bool holds = conditionHoldsOnRow(test, dataset, row, dateFormats,
                                               [&](const CellView &cell, const QString &format) {
                                                   return evaluateComparison(test.op, cell, expanded,
                                                                             format, format,
                                                                             caseSensitive);
                                               });
        if (!holds)
            return false;
    }
    return true;
}
