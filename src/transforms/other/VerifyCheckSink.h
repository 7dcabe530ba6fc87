#pragma once

#include <QString>

// Receives what the checks of one column find. Rules are named by their position in the
// column's list of active rules.
class VerifyCheckSink
{
public:
    virtual ~VerifyCheckSink() = default;
    // The rule failed on the value of one row.
    virtual void cellFail(int rule, int row) = 0;
    // A row taking part in a whole-column fail of a "No duplicate values" rule.
    virtual void markedRow(int rule, int row) = 0;
    // The rule failed count times (at least 1) on the column as a whole.
    virtual void columnFail(int rule, qint64 count, const QString &detail) = 0;
};
