#pragma once

#include "data/CancelToken.h"

#include <QObject>

// Through this object the duplicate search reports its progress, both to the Dedupe kind and
// to the duplicates exploration, which also wants the running counts. It also carries the search's
// stop request: the search reads it before each row and returns what it has built so far.
class DedupeProgress : public QObject
{
    Q_OBJECT
public:
    explicit DedupeProgress(QObject *parent = nullptr);

    void requestStop() { m_stop.cancel(); }
    bool isStopRequested() const { return m_stop.isCancelled(); }
    // A request that ends the search by throwing Cancelled at its next report, leaving nothing:
    // the stop of the run whose Dedupe searches. Null: none.
    void endOnStopOf(const CancelToken *token) { m_runStop = token; }
    // The search calls it right after each report.
    void checkRunStop() const
    {
        if (m_runStop)
            m_runStop->throwIfCancelled();
    }
    // The search goes on without a new fraction (one row against a great many groups).
    void reportStillWorking()
    {
        emit stillWorking();
        checkRunStop();
    }

signals:
    void processed(double progress);
    void stillWorking();
    void processed(double progress, int nonDupesFound, int dupesFound);

private:
    CancelToken m_stop;
    const CancelToken *m_runStop = nullptr;
};
