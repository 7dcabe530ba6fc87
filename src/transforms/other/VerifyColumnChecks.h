#pragma once

#include "data/ColumnIndex.h"
#include "transform/VerifyRule.h"

#include <QList>
#include <QString>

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
