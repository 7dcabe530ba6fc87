#pragma once

#include <QString>

// What chart items need to know about the program that runs them: the open document (for the
// "{transformfname}" variable of chart paths) and whether runs start on their own (for the hint a
// chart shows while it waits). The application installs its own at start-up; without one, charts
// act as in a run with no document and auto run off. Tests install their own.
class ChartHost
{
public:
    virtual ~ChartHost() = default;

    virtual QString documentPath() const = 0;
    virtual bool isAutoRunOn() const = 0;

    // Null when none is installed. The caller keeps ownership of what it installs.
    static ChartHost *current();
    static void setCurrent(ChartHost *host);
};

// The two answers, with the neutral ones when no host is installed.
QString chartDocumentPath();
bool chartAutoRunOn();
