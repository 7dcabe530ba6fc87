#pragma once

#include <QString>

#include <functional>

class QWidget;

// Help topics are shown by the application's help viewer, which lies above the widgets. The
// application installs it at start; without one (tests, tools) requests go nowhere.
using HelpTopicViewer = std::function<void(QWidget *asker, const QString &topic)>;

void setHelpTopicViewer(HelpTopicViewer viewer);
bool hasHelpTopicViewer();
// Shows the topic over the asking widget; an empty topic is ignored.
void requestHelpTopic(QWidget *asker, const QString &topic);
