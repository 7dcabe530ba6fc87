#pragma once

#include "data/ColumnIndex.h"
#include "transform/VerifyRule.h"

#include <QList>
#include <QString>

#include <memory>

class Dataset;
class VerifyCheckSink;

// Runs the active column rules of the Verify transform on one column: one pass over the rows
// for every rule's value test, then the whole-column tests on what that pass gathered. Path
// rules only look the path up; they never open it.
class VerifyColumnChecks
{
public:
    // dateFormat: the column's date format; blank means no value reads as a date.
    VerifyColumnChecks(const QList<VerifyRule> &activeRules, bool caseSensitive, const QString &dateFormat);

    void run(const Dataset &dataset, ColumnIndex column, VerifyCheckSink &sink) const;

private:
    QList<VerifyRule> m_rules;
    bool m_caseSensitive;
    QString m_dateFormat;
};

// The value tests of a column's active rules made one value at a time, for a run that checks each
// row as it is read: every rule must decide each value by that value alone, or decide nothing of
// the values (see decidesRowsAlone). Holds what the tests keep between values (compiled patterns,
// dates read): one per thread.
class VerifyValueChecks
{
public:
    VerifyValueChecks(const QList<VerifyRule> &activeRules, bool caseSensitive, const QString &dateFormat);
    ~VerifyValueChecks();
    VerifyValueChecks(const VerifyValueChecks &) = delete;
    VerifyValueChecks &operator=(const VerifyValueChecks &) = delete;

    // The 64-bit words of a value's fails: rule i is bit i % 64 of word i / 64.
    int words() const;
    // Sets the bits of the rules the value fails, in bits cleared by the caller; whether any.
    bool fails(const QString &value, quint64 *bits);

    // Whether a rule of the kind fails on a row's value by that value alone (its value tests), or
    // on the column by its name alone: what VerifyColumnChecks::run finds of it then depends on no
    // other row.
    static bool decidesRowsAlone(int kind);
    // The fails of a rule on the column as a whole, for a kind that decidesRowsAlone: a rule on
    // the column's name fails once where the name differs.
    static int nameFails(const VerifyRule &rule, const QString &columnName, bool caseSensitive);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
