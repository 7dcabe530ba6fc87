#pragma once

#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Condition.h"
#include "transform/FilterTerms.h"

// Whether a condition holds for a row on its column, or on any column when it names none;
// a column the dataset lacks never holds. Shared by filter terms and If branches.
template <typename Test>
bool conditionHoldsOnRow(const Condition &condition, const Dataset &dataset, RowIndex row,
                         const ColumnDateFormats &dateFormats, Test test)
{
    // Each cell reaches the test as its view: its characters are read where they are.
    const RowView cells = rowView(dataset, row);
    const auto holds = [&](ColumnIndex column) { return test(cells.at(column), dateFormats.value(column)); };
    if (condition.column.isNull()) {
        const int count = std::min(dataset.columnCount(), cells.size());
        for (int column = 0; column < count; ++column) {
            if (holds(ColumnIndex(column)))
                return true;
        }
        return false;
    }
    const ColumnIndex column = dataset.indexOfColumnId(condition.column);
    if (!column.isValid() || column.value() >= cells.size())
        return false;
    return holds(column);
}
