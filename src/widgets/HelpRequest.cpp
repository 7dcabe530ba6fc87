/*
 * Keeps one viewer function for the whole program and forwards topic requests to it.
 */
#include "widgets/HelpRequest.h"

namespace {

HelpTopicViewer &installedViewer()
{
    // Created at first use, so it exists whenever a caller needs it.
    static HelpTopicViewer viewer;
    return viewer;
}

} // namespace

void setHelpTopicViewer(HelpTopicViewer viewer)
{
    installedViewer() = std::move(viewer);
}

bool hasHelpTopicViewer()
{
    return bool(installedViewer());
}

void requestHelpTopic(QWidget *asker, const QString &topic)
{
    if (topic.isEmpty() || !installedViewer())
        return;
    installedViewer()(asker, topic);
}
