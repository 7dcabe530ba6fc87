#pragma once

#include <QObject>

// Through this object the duplicate search reports its progress, both to the Dedupe kind and
// to the duplicates exploration, which also wants the running counts.
class DedupeProgress : public QObject
{
    Q_OBJECT
public:
    explicit DedupeProgress(QObject *parent = nullptr);

signals:
    void processed(double progress);
    void processed(double progress, int nonDupesFound, int dupesFound);
};
