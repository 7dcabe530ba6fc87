/*
 * Keeps one process-wide pointer to the installed chart host and answers the two free queries
 * through it, with an empty path or false when none is set.
 */
#include "charts/ChartHost.h"

namespace {

ChartHost *&installedHost()
{
    static ChartHost *host = nullptr;
    return host;
}

} // namespace

ChartHost *ChartHost::current()
{
    return installedHost();
}

void ChartHost::setCurrent(ChartHost *host)
{
    installedHost() = host;
}

QString chartDocumentPath()
{
    ChartHost *host = ChartHost::current();
    return host ? host->documentPath() : QString();
}

bool chartAutoRunOn()
{
    ChartHost *host = ChartHost::current();
    return host && host->isAutoRunOn();
}
