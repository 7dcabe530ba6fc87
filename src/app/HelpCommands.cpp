/*
 * Carries out the help commands of a main window and decides when unasked-for guidance may appear.
 * connectCommands ties menu actions and status bar buttons to the slots, which open a help topic,
 * a web page, a mail or a dialog. startGuidance shows the welcome dialog and starts a timer; when
 * that fires and a check is due, an event posted to this object runs the update check. The
 * guidance switch is shared by all windows of the process and has to be set before connectCommands
 * and startGuidance, since both read it.
 */
#include "app/HelpCommands.h"

#include "app/MainActions.h"

#include "app/AboutDialog.h"
#include "app/Application.h"
#include "app/GettingStartedDialog.h"
#include "app/HelpViewer.h"
#include "app/HowDoIButton.h"
#include "app/MovieDlg.h"
#include "app/StatusBar.h"
#include "app/UpdateCheck.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "data/SystemInfo.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "settings/Settings.h"
#include "widgets/ActionButton.h"
#include "widgets/BalloonTip.h"
#include "widgets/InterfaceHelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

const char *const showGettingStartedKey = "show_getting_started";
// In milliseconds: the automatic check is considered two seconds after startGuidance.
const int updateCheckDelay = 2000;
const int graphTipMsecs = 20000;

// Returns a reference to a function-local static, so showsGuidance reads and setShowsGuidance
// writes the same value.
int &guidanceOverride()
{
    // -1: decided by the kind of window; 0 or 1: set by a tool or test.
    static int value = -1;
    return value;
}

void openMakerPage(const QString &path)
{
    // Whether a browser came up is not looked at: the page is a courtesy.
    openWebPage(makerWebSite() + path);
}

} // namespace

// The window becomes the QObject parent and so deletes this object. The session and the actions
// are only borrowed, and the panes are kept as a copy of the struct.
HelpCommands::HelpCommands(QWidget *window, DocumentSession *session, MainActions *actions, const WindowPanes &panes)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_actions(actions)
    , m_panes(panes)
{
}

// With the override at -1 the answer is whether the program itself is running; 1 gives true and 0
// gives false, whatever the kind of window.
bool HelpCommands::showsGuidance()
{
    const int value = guidanceOverride();
    return value < 0 ? Application::isProgramRunning() : value == 1;
}

// Stores 0 or 1, so after the first call the kind of window is no longer consulted; there is no
// call that brings -1 back.
void HelpCommands::setShowsGuidance(bool on)
{
    guidanceOverride() = on ? 1 : 0;
}

QList<QAction *> HelpCommands::helpMenuActions() const
{
    return m_actions->helpMenu() ? m_actions->helpMenu()->actions() : QList<QAction *>();
}

// To be called once for a window: a second call would connect everything again and run each
// command twice per click.
void HelpCommands::connectCommands()
{
    connect(m_actions->quickStartAction(), &QAction::triggered, this, &HelpCommands::onHelpQuickStart);
    connect(m_actions->expertTipsAction(), &QAction::triggered, this, &HelpCommands::onHelpExpertTips);
    connect(m_actions->keyboardShortcutsAction(), &QAction::triggered, this,
            &HelpCommands::onHelpKeyboardShortcuts);
    connect(m_actions->introVideoAction(), &QAction::triggered, this, &HelpCommands::onHelpIntroVideo);
    connect(m_actions->faqAction(), &QAction::triggered, this, &HelpCommands::onHelpFAQ);
    connect(m_actions->forumAction(), &QAction::triggered, this, &HelpCommands::onHelpForum);
    connect(m_actions->supportAction(), &QAction::triggered, this, &HelpCommands::onHelpSupport);
    connect(m_actions->newsletterAction(), &QAction::triggered, this,
            &HelpCommands::onHelpSubToNewsletter);
    connect(m_actions->checkForUpdatesAction(), &QAction::triggered, this,
            &HelpCommands::onHelpCheckForUpdates);
    connect(m_actions->aboutAction(), &QAction::triggered, this, &HelpCommands::onHelpAbout);
    connect(m_panes.statusBar->feedbackButton(), &QPushButton::clicked, this,
            &HelpCommands::onFeedbackClicked);
    // The status bar may have no video button, so the pointer is checked before connecting.
    if (QPushButton *video = m_panes.statusBar->introVideoButton())
        connect(video, &QPushButton::clicked, this, &HelpCommands::onHelpIntroVideo);
    // Connected only where it will be shown: the left pane spends its one-time flag only on a
    // listener.
    if (showsGuidance())
        connect(m_panes.actionPane, &ActionPane::transformHintWanted, this,
                &HelpCommands::onTransformHint);
}

void HelpCommands::startGuidance()
{
    if (!showsGuidance())
        return;
    Settings *settings = Settings::current();
    if (settings->value(QLatin1String(showGettingStartedKey), true).toBool()) {
        // Cleared before the dialog opens, so it does not come up again even if the program ends
        // while it is still showing.
        settings->setValue(QLatin1String(showGettingStartedKey), false);
        // Modal to the window, without holding up the rest of the start.
        auto *dialog = new GettingStartedDialog(m_window, this);
        // open returns at once, so the dialog must live on the heap; this attribute deletes it
        // when it closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
    // With this object as the context, the timer does nothing if the window is gone before it
    // fires.
    QTimer::singleShot(updateCheckDelay, this, &HelpCommands::onAutoCheckForUpdates);
}

void HelpCommands::onHelpQuickStart()
{
    showHelpTopic(QStringLiteral("Quick_start_guide"), m_window);
}

void HelpCommands::onHelpExpertTips()
{
    showHelpTopic(QStringLiteral("Expert_tips"), m_window);
}

void HelpCommands::onHelpKeyboardShortcuts()
{
    showHelpTopic(QStringLiteral("Keyboard_shortcuts"), m_window);
}

// The click is recorded whether or not a page came up. The welcome dialog and the status bar
// button end here as well.
void HelpCommands::onHelpIntroVideo()
{
    openMakerPage(QStringLiteral("/intro-video-1-25-0.html"));
    Settings::current()->setIntroVideoClicked(true);
}

void HelpCommands::onHelpFAQ()
{
    openMakerPage(QStringLiteral("/faq.html"));
}

void HelpCommands::onHelpForum()
{
    openWebPage(makerForumSite());
}

void HelpCommands::onHelpSupport()
{
    openMakerPage(QStringLiteral("/support.html"));
}

void HelpCommands::onHelpSubToNewsletter()
{
    openMakerPage(QStringLiteral("/subscribe.html"));
}

// Does nothing during a run. The scene is asked from the session on each call and not kept,
// because Undo and Redo put another one in place.
void HelpCommands::onHelpAbout()
{
    if (m_session->scene()->isRunning())
        return;
    AboutDialog dialog(m_window);
    dialog.exec();
}

void HelpCommands::onHelpCheckForUpdates()
{
    checkForUpdates(false);
}

// Whether a check is due is worked out from the session count, the interval set, the date of the
// last check and today's date.
void HelpCommands::onAutoCheckForUpdates()
{
    const Settings *settings = Settings::current();
    if (!UpdateCheck::isAutomaticCheckDue(settings->sessions(), settings->autoUpdateInterval(),
                                          settings->lastUpdatedCheck(), QDate::currentDate()))
        return;
    // Posted rather than called, so the check starts from the event loop after this slot has
    // returned. The event queue takes ownership of the event, hence the bare new.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(UpdateCheckEventType)),
                                Qt::NormalEventPriority);
}

// Receives the event posted by onAutoCheckForUpdates. Its type, 1002, lies above QEvent::User
// (1000), the range Qt leaves to applications and delivers to customEvent. Other types go on to
// the base class.
void HelpCommands::customEvent(QEvent *event)
{
    if (event->type() == QEvent::Type(UpdateCheckEventType)) {
        checkForUpdates(true);
        return;
    }
    QObject::customEvent(event);
}

void HelpCommands::checkForUpdates(bool automatic)
{
    UpdateCheck::run(m_window, automatic);
}

void HelpCommands::onFeedbackClicked()
{
    const QString address = QLatin1String(StatusBar::SupportAddress);
    // If no mail program could be started, the address is shown so that the user can write by
    // hand.
    if (!openMailTo(address, QString(), QString(), QStringLiteral("Feedback"), QString()))
        showCriticalBox(
            m_window, tr("Mirovane is unable to interface with your email. Please email your feedback to %1.")
                          .arg(address));
}

// The switch is looked at again because it may have been turned off after connectCommands made the
// connection.
void HelpCommands::onTransformHint()
{
    if (!showsGuidance())
        return;
    auto *dialog = new MovieDlg(m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void HelpCommands::offerGraphTip(const QList<Node *> &nodes)
{
    int inputs = 0;
    int transforms = 0;
    int outputs = 0;
    for (const Node *node : nodes) {
        if (node->type() == Node::InputType)
            ++inputs;
        else if (node->type() == Node::TransformType)
            ++transforms;
        else if (node->type() == Node::OutputType)
            ++outputs;
    }
    const auto offer = [](QWidget *target, QScrollArea *scrollArea, const char *key, const QString &title,
                          const QString &text) {
        return showBalloonTipOnce(target, scrollArea, QLatin1String(key), title, text, QString(),
                                  graphTipMsecs, true, true, false);
    };
    if (inputs > 1 && offer(m_panes.graphPane, nullptr, "tip_select_multiple", tr("Merge datasets"),
                            tr("Select 2 or more dataset items to use Join/Lookup/Intersect/Subtract etc.")))
        return;
    // Counts nodes of every type, not just the three tallied above. The button can be missing, so
    // it is checked first.
    if (m_panes.howDoIButton && nodes.size() > 2 &&
        offer(m_panes.howDoIButton, nullptr, "tip_how_do_I", tr("How Do I?"),
              tr("Click here for help with common tasks.")))
        return;
    ActionButton *toFile = m_panes.actionPane->toFileButton();
    // A balloon needs a visible button to point at, so a hidden one passes the turn to the chart
    // tip.
    if (toFile && toFile->isVisible() && transforms > 2) {
        if (offer(toFile, m_panes.actionPane, "tip_output_button", tr("Ouput transformed dataset"),
                  tr("Click the '%1' button (below the transform buttons) to export the transformed dataset "
                     "to a "
                     "file.\nMultiple file formats are supported.")
                      .arg(toFile->text())))
            return;
    }
    ActionButton *toChart = m_panes.actionPane->toChartButton();
    if (toChart && toChart->isVisible() && outputs > 1) {
        // The last candidate, so its answer is not needed.
        offer(toChart, m_panes.actionPane, "tip_chart_button", tr("Visualize dataset"),
              tr("Click the '%1' button (below the transform buttons) to visualize the dataset as a "
                 "chart.\nMultiple "
                 "chart types are supported.")
                  .arg(toChart->text()));
    }
}
