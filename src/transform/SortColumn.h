#pragma once

#include "data/ColumnId.h"

#include <QList>
#include <QVariant>

// One sort key: a column by identity and its direction.
class SortColumn
{
public:
    SortColumn() = default;
    SortColumn(ColumnId column, bool ascending) : column(column), ascending(ascending) {}

    bool operator==(const SortColumn &other) const
    {
        return column == other.column && ascending == other.ascending;
    }
    bool operator!=(const SortColumn &other) const { return !(*this == other); }

    ColumnId column;
    bool ascending = true;
};

// [[column, bool ascending], ...]; entries with fewer than two elements are skipped when read.
QVariant sortColumnsToVariant(const QList<SortColumn> &columns);
QList<SortColumn> sortColumnsFromVariant(const QVariant &variant);
