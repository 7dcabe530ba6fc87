#pragma once

#include <QList>
#include <QObject>

#include "app/WindowPanes.h"

class DocumentSession;
class MainActions;
class Node;
class QAction;
class QWidget;

// The help a main window offers: the Help menu, the feedback and intro-video buttons of the status
// bar, first-start guidance (Getting Started, the hint on adding transforms, one-time tips on what
// the graph allows) and the update check.
class HelpCommands : public QObject
{
    Q_OBJECT

public:
    // The event that makes the automatic update check once the event loop runs.
    static const int UpdateCheckEventType = 1002;

    // window: the parent of the help windows and dialogs.
    HelpCommands(QWidget *window, DocumentSession *session, MainActions *actions, const WindowPanes &panes);

    QList<QAction *> helpMenuActions() const;
    // Asks the update service and tells the user (automatic: the check made at start).
    void checkForUpdates(bool automatic);
    // Whether first-start guidance (Getting Started, the hint on adding transforms) and the automatic
    // update check come up: in the program's own window, not in windows built by tools and tests
    // unless they ask for it.
    static bool showsGuidance();
    static void setShowsGuidance(bool on);

    void connectCommands();
    // The first-start steps of the window's construction: Getting Started and the update check timer.
    void startGuidance();
    // At most one one-time tip on what the graph now allows.
    void offerGraphTip(const QList<Node *> &nodes);

public slots:
    void onHelpQuickStart();
    void onHelpExpertTips();
    void onHelpKeyboardShortcuts();
    void onHelpIntroVideo();
    void onHelpFAQ();
    void onHelpForum();
    void onHelpSupport();
    void onHelpSubToNewsletter();
    void onHelpAbout();
    void onHelpCheckForUpdates();
    void onAutoCheckForUpdates();
    void onFeedbackClicked();
    // The left pane found the first input without a transform: the animated hint, once.
    void onTransformHint();

protected:
    void customEvent(QEvent *event) override;

private:
    QWidget *m_window;
    DocumentSession *m_session;
    MainActions *m_actions;
    WindowPanes m_panes;
};
