#pragma once

#include "data/ColumnReferences.h"
#include "data/RowIndex.h"
#include "transform/Condition.h"
#include "transform/FilterTerms.h"

#include <QList>
#include <QString>

class Dataset;

// One IF / ELSE IF branch: conditions joined by AND and the THEN text.
class IfBranch
{
public:
    IfBranch() = default;

    // One condition on any column with Contains and an empty text, empty result.
    static IfBranch withOneCondition();
    void clear();

    bool operator==(const IfBranch &other) const
    {
        return tests == other.tests && result == other.result;
    }
    bool operator!=(const IfBranch &other) const { return !(*this == other); }

    // Every test must hold for at least one of its columns; a branch without tests never applies.
    bool matchesRow(const Dataset &dataset, const ColumnReferences &references, RowIndex row,
                    const ColumnDateFormats &dateFormats, bool caseSensitive) const;

    QList<Condition> tests;
    QString result;
};
