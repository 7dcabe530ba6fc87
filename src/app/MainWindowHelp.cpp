// The main window's Help menu, the feedback and intro-video buttons of the status bar, the "How Do
// I?" button, first-start guidance and the update check.

#include "app/MainWindow.h"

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

namespace {

const char *const showGettingStartedKey = "show_getting_started";
// Both times are in milliseconds: the update check waits 2 seconds after the start, and a balloon
// tip is given 20.
const int updateCheckDelay = 2000;
const int graphTipMsecs = 20000;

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

// A negative override leaves the choice to isProgramWindow(); 1 turns guidance on and 0 turns it
// off for any kind of window.
bool MainWindow::showsGuidance()
{
    const int value = guidanceOverride();
    return value < 0 ? isProgramWindow() : value == 1;
}

// Call it before connectHelpCommands(), which decides once whether the transform hint gets
// connected. startGuidance() and onTransformHint() ask showsGuidance() again at each call. There
// is no way back to the undecided -1 through this method.
void MainWindow::setShowsGuidance(bool on)
{
    guidanceOverride() = on ? 1 : 0;
}

QList<QAction *> MainWindow::helpMenuActions() const
{
    return m_menuHelp ? m_menuHelp->actions() : QList<QAction *>();
}

void MainWindow::connectHelpCommands()
{
    connect(m_helpQuickStartAction, &QAction::triggered, this, &MainWindow::onHelpQuickStart);
    connect(m_helpExpertTipsAction, &QAction::triggered, this, &MainWindow::onHelpExpertTips);
    connect(m_helpKeyboardShortcutsAction, &QAction::triggered, this, &MainWindow::onHelpKeyboardShortcuts);
    connect(m_helpIntroVideoAction, &QAction::triggered, this, &MainWindow::onHelpIntroVideo);
    connect(m_helpFAQAction, &QAction::triggered, this, &MainWindow::onHelpFAQ);
    connect(m_helpForumAction, &QAction::triggered, this, &MainWindow::onHelpForum);
    connect(m_helpSupportAction, &QAction::triggered, this, &MainWindow::onHelpSupport);
    connect(m_helpSubscribeToNewsletterAction, &QAction::triggered, this, &MainWindow::onHelpSubToNewsletter);
    connect(m_helpCheckForUpdatesAction, &QAction::triggered, this, &MainWindow::onHelpCheckForUpdates);
    connect(m_helpAboutAction, &QAction::triggered, this, &MainWindow::onHelpAbout);
    connect(m_statusBar->feedbackButton(), &QPushButton::clicked, this, &MainWindow::onFeedbackClicked);
    // The status bar may have no intro video button, hence the check; the feedback button is taken
    // to exist.
    if (QPushButton *video = m_statusBar->introVideoButton())
        connect(video, &QPushButton::clicked, this, &MainWindow::onHelpIntroVideo);
    // Connected only where it will be shown: the left pane spends its one-time flag only on a
    // listener.
    if (showsGuidance())
        connect(m_actionPane, &ActionPane::transformHintWanted, this, &MainWindow::onTransformHint);
}

void MainWindow::startGuidance()
{
    if (!showsGuidance())
        return;
    Settings *settings = Settings::current();
    if (settings->value(QLatin1String(showGettingStartedKey), true).toBool()) {
        // Cleared before the dialog appears, so it is offered once even if the program ends while
        // it is still open.
        settings->setValue(QLatin1String(showGettingStartedKey), false);
        // Modal to the window, without holding up the rest of the start.
        auto *dialog = new GettingStartedDialog(this);
        // open() returns at once and nothing here keeps the pointer, so the dialog has to delete
        // itself when it closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
    // Started whether or not the dialog was shown. With the window as receiver, the call is
    // dropped if the window is destroyed within the delay.
    QTimer::singleShot(updateCheckDelay, this, &MainWindow::onAutoCheckForUpdates);
}

void MainWindow::onHelpQuickStart()
{
    showHelpTopic(QStringLiteral("Quick_start_guide"), this);
}

void MainWindow::onHelpExpertTips()
{
    showHelpTopic(QStringLiteral("Expert_tips"), this);
}

void MainWindow::onHelpKeyboardShortcuts()
{
    showHelpTopic(QStringLiteral("Keyboard_shortcuts"), this);
}

void MainWindow::onHelpIntroVideo()
{
    openMakerPage(QStringLiteral("/intro-video-1-25-0.html"));
    // Noted whether or not a browser came up, because openMakerPage() doesn't report back.
    Settings::current()->setIntroVideoClicked(true);
}

void MainWindow::onHelpFAQ()
{
    openMakerPage(QStringLiteral("/faq.html"));
}

void MainWindow::onHelpForum()
{
    openWebPage(makerForumSite());
}

void MainWindow::onHelpSupport()
{
    openMakerPage(QStringLiteral("/support.html"));
}

void MainWindow::onHelpSubToNewsletter()
{
    openMakerPage(QStringLiteral("/subscribe.html"));
}

void MainWindow::onHelpAbout()
{
    if (m_scene->isRunning())
        return;
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::onHelpCheckForUpdates()
{
    checkForUpdates(false);
}

// Reached from the timer in startGuidance(). The session count, the interval, the date of the last
// check and today's date decide together whether a check is due; if not, nothing is posted and the
// user sees nothing.
void MainWindow::onAutoCheckForUpdates()
{
    const Settings *settings = Settings::current();
    if (!UpdateCheck::isAutomaticCheckDue(settings->sessions(), settings->autoUpdateInterval(),
                                          settings->lastUpdatedCheck(), QDate::currentDate()))
        return;
    // Posted instead of called, so the check starts from customEvent() in a later pass of the
    // event loop, after this handler has returned. The event queue owns the event and deletes it.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(UpdateCheckEventType)), Qt::NormalEventPriority);
}

// Qt passes on to customEvent() just the types from QEvent::User upwards, so UpdateCheckEventType
// has to lie in that range. Other custom events go to the base class.
void MainWindow::customEvent(QEvent *event)
{
    if (event->type() == QEvent::Type(UpdateCheckEventType)) {
        checkForUpdates(true);
        return;
    }
    QMainWindow::customEvent(event);
}

// The flag tells the two ways in apart: false from the Help menu, true from the posted event.
void MainWindow::checkForUpdates(bool automatic)
{
    UpdateCheck::run(this, automatic);
}

void MainWindow::onFeedbackClicked()
{
    const QString address = QLatin1String(StatusBar::SupportAddress);
    // If no mail program can be opened, the message shows the address so that the user can still
    // write by hand.
    if (!openMailTo(address, QString(), QString(), QStringLiteral("Feedback"), QString()))
        showCriticalBox(this, tr("Mirovane is unable to interface with your email. Please email your feedback to %1.")
                                  .arg(address));
}

void MainWindow::onTransformHint()
{
    // Asked again although the connection was made under the same condition, since
    // setShowsGuidance() may have changed the answer in the meantime.
    if (!showsGuidance())
        return;
    auto *dialog = new MovieDlg(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Tries the tips in a fixed order and stops at the first offer that returns true, so one call
// doesn't pile up balloons. With 2 inputs and 3 transforms the merge tip comes first, then "How Do
// I?" (5 nodes are more than 2), then the file button; the chart tip is left out because it needs
// at least 2 outputs.
void MainWindow::offerGraphTip(const QList<Node *> &nodes)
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
        return showBalloonTipOnce(target, scrollArea, QLatin1String(key), title, text, QString(), graphTipMsecs, true,
                                  true, false);
    };
    if (inputs > 1
        && offer(m_graphPane, nullptr, "tip_select_multiple", tr("Merge datasets"),
                 tr("Select 2 or more dataset items to use Join/Lookup/Intersect/Subtract etc.")))
        return;
    // Counts the whole list, so notes and charts, which none of the three counters include, help
    // to reach the 3 nodes needed.
    if (m_howDoIButton && nodes.size() > 2
        && offer(m_howDoIButton, nullptr, "tip_how_do_I", tr("How Do I?"), tr("Click here for help with common tasks.")))
        return;
    ActionButton *toFile = m_actionPane->toFileButton();
    // isVisible() is also false while a parent widget is hidden, so the balloon is not pointed at
    // a button the user can't see.
    if (toFile && toFile->isVisible() && transforms > 2) {
        if (offer(toFile, m_actionPane, "tip_output_button", tr("Ouput transformed dataset"),
                  tr("Click the '%1' button (below the transform buttons) to export the transformed dataset to a "
                     "file.\nMultiple file formats are supported.")
                      .arg(toFile->text())))
            return;
    }
    ActionButton *toChart = m_actionPane->toChartButton();
    if (toChart && toChart->isVisible() && outputs > 1) {
        // The result is ignored because no further tip follows.
        offer(toChart, m_actionPane, "tip_chart_button", tr("Visualize dataset"),
              tr("Click the '%1' button (below the transform buttons) to visualize the dataset as a chart.\nMultiple "
                 "chart types are supported.")
                  .arg(toChart->text()));
    }
}
