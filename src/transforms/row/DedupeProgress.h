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

signals:
    void processed(double progress);
    void processed(double progress, int nonDupesFound, int dupesFound);

private:
    CancelToken m_stop;
};
