#pragma once

#include "data/ColumnId.h"
#include "data/ColumnReferences.h"
#include "data/RowIndex.h"

#include <QString>

class Dataset;

// One test of a row: a column (the null id means any column), an operator code (FilterOperator)
// and a comparison text that may refer to other columns of the row ("$(1)", "$(Name)").
class Condition
{
public:
    Condition() = default;
    Condition(ColumnId column, int op, const QString &value) : column(column), op(op), value(value) {}

    bool operator==(const Condition &other) const
    {
        return column == other.column && op == other.op && value == other.value;
    }
    bool operator!=(const Condition &other) const { return !(*this == other); }

    // Expands the comparison text for the row, then compares the cell text with it.
    bool matches(const Dataset &dataset, const ColumnReferences &references, RowIndex row,
                 const QString &cell, const QString &dateFormat, bool caseSensitive) const;

    ColumnId column;
    int op = 0;
    QString value;
};
