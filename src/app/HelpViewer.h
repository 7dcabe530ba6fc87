#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QTextBrowser;

// The help pages live in the program's resources, one HTML page a topic at
// "<helpFilePath()>/<topic>.html", and are shown in one help window shared by the whole program.
// Web links on a page go to the default browser; links between pages stay in the window.

// The folder of the help pages.
QString helpFilePath();
// Topic names are plain words joined by underscores; anything else could address another resource.
bool isValidHelpTopicName(const QString &topic);
// Whether the topic has a page.
bool helpTopicExists(const QString &topic);
// Where the help window goes the first time it is shown: inset from the main window by a tenth of its
// width (at most 200), never above or left of the screen origin, at least 800 × 600.
// `mainPosition` is the main window's frame position, `mainSize` the size of its client area.
QRect helpWindowPlacement(const QPoint &mainPosition, const QSize &mainSize);
// Shows the topic in the help window; false, after a critical box over `parent`, when the name is not
// a topic name or has no page.
bool showHelpTopic(const QString &topic, QWidget *parent);
// Routes every help request of the program's widgets to showHelpTopic.
void installHelpViewer();

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // The one help window, made at the first call; it lives until the program ends.
    static HelpWindow *instance();
    // The window, or null before the first topic was shown.
    static HelpWindow *existing();

    void showTopic(const QString &topic);
    QString currentTopic() const;
    QTextBrowser *browser() const { return m_browser; }

private:
    HelpWindow();

    QTextBrowser *m_browser;
};
