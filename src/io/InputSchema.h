#pragma once

#include <QString>
#include <QStringList>

class Dataset;

// The columns an input expects, in order, and what to do when a read differs: add or reject
// missing columns, re-order or reject columns out of place, add, ignore or reject extra columns.
class InputSchema
{
public:
    enum MissingPolicy { AddMissing = 0, MissingIsError = 1 };
    enum OrderPolicy { Reorder = 0, OrderIsError = 1 };
    enum ExtraPolicy { AddExtraToEnd = 0, IgnoreExtra = 1, ExtraIsError = 2 };

    bool inUse = false;
    QStringList columnNames;
    QStringList missingValues; // per expected column; beyond the end, the empty text
    int missingColumnsPolicy = AddMissing;
    int outOfOrderPolicy = Reorder;
    int extraColumnsPolicy = AddExtraToEnd;

    bool operator==(const InputSchema &other) const;
    bool operator!=(const InputSchema &other) const { return !(*this == other); }

    struct CheckResult
    {
        bool failed = false;
        QStringList warnings;
        QStringList info;
    };

    // Checks the table against the schema (which must be in use). When it conforms, or the
    // policies allow the changes, the table is rebuilt in the schema's order; when a policy
    // rejects a difference, the table stays as read and the result is failed.
    CheckResult apply(Dataset &table) const;
};
