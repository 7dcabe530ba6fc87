#pragma once

#include "ThreadLimit.h"
#include "transforms/TransformTestSupport.h"

#include <QList>
#include <QStringList>

#include <algorithm>

// Everything a run of a kind shows: the table, its drill-down, the messages and the progress
// reported on the way, for comparing a run on one thread with a run on every core.
struct RunOutcome
{
    QStringList header;
    QStringList rows;
    QStringList drilldown;
    QString result;
    QStringList warnings;
    QStringList information;
    QList<double> progress;
};

// Runs the kind on one thread (threads 1) or on every core (threads 0). Ranges as small as
// minimumRange items make a table of a few hundred rows split into many ranges and blocks. The
// table made goes to result when asked.
inline RunOutcome runOnThreads(Transform &kind, const QList<DataNode *> &inputs, int threads,
                               qint64 minimumRange = 3, Dataset *result = nullptr)
{
    RunOutcome outcome;
    Dataset out;
    {
        const ThreadLimit limit(threads, minimumRange);
        const QMetaObject::Connection connection =
            QObject::connect(&kind, &Transform::processed,
                             [&outcome](double fraction) { outcome.progress.append(fraction); });
        out = runKind(kind, inputs);
        QObject::disconnect(connection);
    }

    outcome.header = out.header();
    outcome.rows = rowTexts(out);
    for (auto it = out.drilldown().cbegin(); it != out.drilldown().cend(); ++it)
        outcome.drilldown.append(QStringLiteral("%1/%2:%3")
                                     .arg(it.key().row().value())
                                     .arg(it.key().column().value())
                                     .arg(it.value().value()));
    // The map's own order is that of its hashing, not of the run.
    std::sort(outcome.drilldown.begin(), outcome.drilldown.end());
    outcome.result = kind.resultMessage();
    outcome.warnings = kind.warnings();
    outcome.information = kind.infoMessages();
    if (result)
        *result = out;
    return outcome;
}

inline RunOutcome runOnThreads(Transform &kind, TableNode &node, int threads,
                               qint64 minimumRange = 3)
{
    return runOnThreads(kind, QList<DataNode *>{&node}, threads, minimumRange);
}

// Compares one field after another, so that a failure names what differs.
inline void compareOutcomes(const RunOutcome &parallel, const RunOutcome &single)
{
    QCOMPARE(parallel.header, single.header);
    QCOMPARE(parallel.rows, single.rows);
    QCOMPARE(parallel.drilldown, single.drilldown);
    QCOMPARE(parallel.result, single.result);
    QCOMPARE(parallel.warnings, single.warnings);
    QCOMPARE(parallel.information, single.information);
    QCOMPARE(parallel.progress, single.progress);
}
