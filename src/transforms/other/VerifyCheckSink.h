#pragma once

#include <QString>
#include <QtAlgorithms>

// Receives what the checks of one column find. Rules are named by their position in the
// column's list of active rules.
class VerifyCheckSink
{
public:
    virtual ~VerifyCheckSink() = default;
    // The rule failed on the value of one row.
    virtual void cellFail(int rule, int row) = 0;
    // The rules failed on the value of one row: rule i is bit i % 64 of bits[i / 64]. Fails come
    // in the order of the rules, as one cellFail each.
    virtual void cellFails(int row, const quint64 *bits, int words)
    {
        for (int w = 0; w < words; ++w)
            for (quint64 set = bits[w]; set != 0; set &= set - 1)
                cellFail(w * 64 + int(qCountTrailingZeroBits(set)), row);
    }
    // A row taking part in a whole-column fail of a "No duplicate values" rule.
    virtual void markedRow(int rule, int row) = 0;
    // The rule failed count times (at least 1) on the column as a whole.
    virtual void columnFail(int rule, qint64 count, const QString &detail) = 0;
    // The checks are at that row of rows, which they tell at every 1024th row after the first:
    // for progress, which may end the checks by throwing (a stop of the run).
    virtual void rowsChecked(int /*row*/, int /*rows*/) {}
};
