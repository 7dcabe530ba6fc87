#pragma once

#include "data/ColumnId.h"

#include <QString>
#include <QVariant>

// Where Split Rows cuts each row: before matching column names (mode 0), automatically before
// repeated column names (mode 1), or a number of times from a start column every `spacing`
// columns (mode 2).
class RowSplitter
{
public:
    enum Mode { BeforeMatchingName = 0, AutoByRepeatedName = 1, EveryNColumns = 2 };

    RowSplitter() = default;

    bool operator==(const RowSplitter &other) const
    {
        return mode == other.mode && times == other.times && spacing == other.spacing
               && startColumn == other.startColumn && matchOperator == other.matchOperator
               && matchValue == other.matchValue;
    }
    bool operator!=(const RowSplitter &other) const { return !(*this == other); }

    int mode = BeforeMatchingName;
    int times = 1;
    int spacing = 1;
    ColumnId startColumn;
    int matchOperator = 1; // a FilterOperator code, EqualTo
    QString matchValue;
};

// [int mode, int times, int spacing, column start, int operator, text value]; a list of fewer
// than six elements reads as the default splitter.
QVariant rowSplitterToVariant(const RowSplitter &splitter);
RowSplitter rowSplitterFromVariant(const QVariant &variant);
