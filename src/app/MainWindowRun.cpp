// The main window during and after runs: the Run menu's commands, the auto-run and manual layouts
// of the run controls, the progress painted over the window icon, the status bar's counts and
// messages, the rows milestone balloon, and what follows an item's change (moves, comments, log).
#include "app/FileCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>


#include "app/Application.h"
#include "app/LogPane.h"
#include "app/PaneCommands.h"
#include "app/StatusBar.h"
#include "app/UpdateCheck.h"
#include "app/ViewCommands.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/TransformNode.h"
#include "settings/Settings.h"
#include "widgets/BalloonTip.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/UpdateBlocker.h"

namespace {

// Durations in milliseconds: four seconds for the tips about the run buttons, twenty for the
// milestone balloon.
const int runTipMs = 4000;
const int milestoneTipMs = 20000;

// Shown while the icon resource is missing, so that progress still shows.
QPixmap plainApplicationIcon()
{
    // The drawn picture has the same 128 by 128 size the resource name gives, so progressIcon,
    // which scales by the pixmap's width, works with either one.
    QPixmap pixmap(QStringLiteral(":/icons/MRV_128.png"));
    if (!pixmap.isNull())
        return pixmap;
    pixmap = QPixmap(128, 128);
    // A new pixmap starts with undefined contents, so it is cleared before the rounded square is
    // drawn; the corners outside that square stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2b, 0x6c, 0xb0));
    painter.drawRoundedRect(QRectF(8, 8, 112, 112), 18, 18);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(24, 28, 28, 28));
    painter.drawEllipse(QRectF(76, 72, 28, 28));
    painter.setPen(QPen(Qt::white, 8));
    painter.drawLine(QPointF(44, 50), QPointF(84, 78));
    return pixmap;
}

} // namespace

// Lays a translucent grey over the whole icon, then a translucent green from the left edge for the
// part done. Only 1 to 99 are painted: 0, 100 and values outside that range give the plain icon,
// which is how the progress disappears again. With a 128 pixel icon at 50 percent the green
// rectangle's right edge is 50 * 128 / 100 - 1 = 63.
QPixmap MainWindow::progressIcon(int percentage)
{
    // Each call starts from a fresh pixmap, so the overlay of an earlier percentage never shows
    // through.
    QPixmap icon = plainApplicationIcon();
    if (percentage >= 1 && percentage <= 99) {
        // The painter lives only inside this block, so it has finished with the pixmap before the
        // icon is returned.
        QPainter painter(&icon);
        const QColor grey(211, 211, 211, 128);
        painter.setPen(grey);
        painter.setBrush(grey);
        painter.drawRect(QRect(QPoint(0, 0), QPoint(icon.width() - 1, icon.height() - 1)));
        const QColor green(0, 128, 0, 128);
        painter.setPen(green);
        painter.setBrush(green);
        painter.drawRect(QRect(QPoint(0, 0), QPoint(percentage * icon.width() / 100 - 1, icon.height() - 1)));
    }
    return icon;
}

// Common path of the three run commands below. A command that arrives while the scene is running
// is dropped, not queued. The mode comes as an int and must hold a RunMode value, since the cast
// does not check it.
void MainWindow::runFromMenu(int mode)
{
    if (m_scene->isRunning())
        return;
    m_scene->run(static_cast<RunMode>(mode), false);
}

void MainWindow::onRunChangesAction()
{
    runFromMenu(RunChanges);
}

void MainWindow::onRunSelectedAction()
{
    runFromMenu(RunSelected);
}

void MainWindow::onRunEverythingAction()
{
    runFromMenu(RunEverything);
}

// Only asks the scene to stop; the run may still be winding down when this returns. Auto run is
// unchecked too, or the changes would start running again by themselves. While the scene still
// runs, onRunAutoToggled ignores the switch, and onAllowUserInteraction puts the manual layout in
// place once the run is over.
void MainWindow::onRunStopAction()
{
    m_statusBar->showMessage(tr("Run stopped by user"), 2000);
    m_scene->requestStop();
    if (m_actions->autoRunAction()->isChecked()) {
        m_actions->autoRunAction()->setChecked(false);
        // The button is disabled while the run winds down; the tip says what it is for afterwards.
        showBalloonTipOnce(m_actions->mainToolBar()->widgetForAction(m_actions->autoRunAction()), nullptr,
                           QStringLiteral("tip_restart_auto_run"), tr("Auto run"),
                           tr("Click here to go back to auto running changes."), QString(), runTipMs, true, false,
                           true);
    }
}

// Puts the run commands on the tool bar and in the Run menu for manual running, or takes them off
// for auto run. It may be called again with the same value: commands already present are not
// inserted twice and the separators are rebuilt. The layout is remembered in m_runLayoutAuto,
// which onAllowUserInteraction compares with the auto-run action to find a switch still to be
// applied.
void MainWindow::applyRunLayout(bool autoRun)
{
    {
        UpdateBlocker blocker(m_actions->mainToolBar());
        if (autoRun) {
            m_actions->mainToolBar()->removeAction(m_actions->runChangesAction());
            m_actions->mainToolBar()->removeAction(m_actions->runSelectedAction());
        } else {
            // Each missing command goes in directly before Stop, so inserting them in this order
            // leaves Run Changes, Run Selected, Stop.
            const QList<QAction *> onBar = m_actions->mainToolBar()->actions();
            for (QAction *action : {m_actions->runChangesAction(), m_actions->runSelectedAction()}) {
                if (!onBar.contains(action))
                    m_actions->mainToolBar()->insertAction(m_actions->runStopAction(), action);
            }
        }
    }
    {
        UpdateBlocker blocker(m_actions->runMenu());
        // The loop walks a copy of the list, so removing actions from the menu does not disturb
        // it. All separators go first and are made anew below; otherwise every switch would add
        // more of them.
        const QList<QAction *> inMenu = m_actions->runMenu()->actions();
        for (QAction *action : inMenu) {
            if (action->isSeparator()) {
                m_actions->runMenu()->removeAction(action);
                // Removing an action from a menu does not delete it, so the old separator has to
                // be disposed of here.
                action->deleteLater();
            }
        }
        if (autoRun) {
            m_actions->runMenu()->removeAction(m_actions->runChangesAction());
            m_actions->runMenu()->removeAction(m_actions->runSelectedAction());
            m_actions->runMenu()->removeAction(m_actions->runEverythingAction());
        } else {
            // In manual mode the end of the menu becomes separator, Changes, Selected, Everything,
            // separator, Stop. In auto mode only the last separator and Stop remain of these.
            const QList<QAction *> present = m_actions->runMenu()->actions();
            for (QAction *action : {m_actions->runChangesAction(), m_actions->runSelectedAction(), m_actions->runEverythingAction()}) {
                if (!present.contains(action))
                    m_actions->runMenu()->insertAction(m_actions->runStopAction(), action);
            }
            // The run commands must be back in the menu before this, because the separator is
            // placed relative to Run Changes.
            m_actions->runMenu()->insertSeparator(m_actions->runChangesAction());
            m_actions->setStatusTipsFromToolTips(m_actions->runMenu());
        }
        m_actions->runMenu()->insertSeparator(m_actions->runStopAction());
    }
    m_runLayoutAuto = autoRun;
}

// The layout is applied before the run status, because the status update looks up the Run Changes
// button on the tool bar to point a tip at it. Switching on also runs at once what was left
// waiting while auto run was off.
void MainWindow::onRunAutoToggled(bool on)
{
    // A switch during a run (Stop Run turns auto run off) is applied when the run ends, so that
    // the run commands are there once it has stopped.
    if (m_scene->isRunning())
        return;
    applyRunLayout(on);
    onUpdateRunStatus();
    // Looks only for items that need updating. Items in error do not start a run here, although
    // they do enable the manual Run Changes command.
    if (on && !m_scene->nodesWithStatus(NodeStatus::NeedsUpdating).isEmpty()) {
        m_scene->run(RunChanges, false);
    }
    setWindowModified(true);
}

// Sets the enabled state of the run commands from the auto-run action and the scene. Under auto
// run all three are disabled. In manual mode Everything needs at least one item, Selected needs a
// selection, and Changes needs an item that needs updating or is in error.
void MainWindow::onUpdateRunStatus()
{
    const bool manual = !m_actions->autoRunAction()->isChecked();
    m_actions->runEverythingAction()->setEnabled(manual && !m_scene->nodes().isEmpty());
    m_actions->runChangesAction()->setEnabled(manual
                                   && (!m_scene->nodesWithStatus(NodeStatus::NeedsUpdating).isEmpty()
                                       || !m_scene->nodesWithStatus(NodeStatus::Error).isEmpty()));
    m_graphPane->resetToolTip();
    m_actions->runSelectedAction()->setEnabled(manual && !m_scene->nodes(true).isEmpty());
    m_itemPane->updateRunButton();
    // Auto run keeps this action disabled, so the tip comes up only in manual mode and only when
    // there is something to run.
    if (m_actions->runChangesAction()->isEnabled()) {
        // The button may just have been put on the tool bar: it shows once the bar is laid out.
        m_actions->mainToolBar()->layout()->activate();
        showBalloonTipOnce(m_actions->mainToolBar()->widgetForAction(m_actions->runChangesAction()), nullptr,
                           QStringLiteral("tip_run_unprocessed"), tr("Run unprocessed"),
                           tr("Click here to run unprocessed changes."), QString(), runTipMs, true, false, true);
    }
}

// Called with false when a run starts and with true when it is over. Stop gets the opposite state
// of everything else, since it is the one command that makes sense during a run. The way back is
// longer than the way in: enabling everything wipes out the individual states, so they are worked
// out again from the scene, the selection and the undo history.
void MainWindow::onAllowUserInteraction(bool allow)
{
    {
        UpdateBlocker toolBarBlocker(m_actions->mainToolBar());
        UpdateBlocker menuBarBlocker(m_actions->menuBar());
        const QList<QAction *> toolBarActions = m_actions->mainToolBar()->actions();
        for (QAction *action : toolBarActions) {
            if (!action->isSeparator())
                action->setEnabled(action == m_actions->runStopAction() ? !allow : allow);
        }
        const QList<QAction *> menus = m_actions->menuBar()->actions();
        for (QAction *menuAction : menus) {
            // The Run menu itself stays enabled, since Stop must remain reachable in it; its
            // actions are switched one by one. Other menus are switched as a whole through their
            // entry on the menu bar.
            if (menuAction->menu() == m_actions->runMenu()) {
                const QList<QAction *> runActions = m_actions->runMenu()->actions();
                for (QAction *action : runActions) {
                    if (!action->isSeparator())
                        action->setEnabled(action == m_actions->runStopAction() ? !allow : allow);
                }
            } else {
                menuAction->setEnabled(allow);
            }
        }
    }
    // The panel notes its focus and its sources' columns before it is disabled, the canvas its focus.
    if (!allow) {
        m_itemPane->runStarting();
        m_graphPane->runStarting();
    }
    m_actionPane->setEnabled(allow);
    m_graphPane->setEnabled(allow);
    m_itemPane->setEnabled(allow);
    m_logPane->setEnabled(allow);
    m_statusBar->setEnabled(allow);
    // The loops above reach Stop only where it is on the bar or in the menu; this sets the action
    // itself in either case.
    m_actions->runStopAction()->setEnabled(!allow);

    if (allow) {
        // The two differ when auto run was switched during the run and onRunAutoToggled returned
        // early. For example, m_runLayoutAuto is still true while the action is unchecked, so the
        // manual layout is applied now, along with the modified mark the early return skipped.
        if (m_runLayoutAuto != m_actions->autoRunAction()->isChecked()) {
            // Stop Run switched auto run off during the run.
            applyRunLayout(m_actions->autoRunAction()->isChecked());
            setWindowModified(true);
        }
        refreshAfterGraphChange();
        updateZoomActions();
        m_graphPane->setInteractive(true);
        // The loops also enabled the run commands, so their real states are set again here. It
        // must follow the layout change, which may just have put the buttons back.
        onUpdateRunStatus();
        // Actions that follow the selection, the undo history, the recent documents and the
        // screens were enabled wholesale above.
        onGraphSelectionChanged();
        updateUndoActions();
        m_file->onUpdateRecentDocs();
        m_panes->onEnableTwoScreenMode();
        m_itemPane->runFinished();
        // After the panel's: a click on the canvas during the run takes the focus from the field
        // the panel gave it back to.
        m_graphPane->runFinished();
    } else {
        m_graphPane->setInteractive(false);
    }
}

// The icon is set for the whole application, not just this window. A percentage of 0 or 100 brings
// the plain icon back.
void MainWindow::onShowProgress(int percentage)
{
    QApplication::setWindowIcon(QIcon(progressIcon(percentage)));
    m_statusBar->setProgress(percentage);
    updateItemStatusCounts();
}

// Counts from scratch on each call, so no earlier total has to be kept in step. Notes have no part
// in the counts.
void MainWindow::updateItemStatusCounts()
{
    int counts[6] = {0, 0, 0, 0, 0, 0};
    const QList<Node *> nodes = m_scene->nodes();
    for (const Node *node : nodes) {
        if (node->type() == Node::NoteType)
            continue;
        const int icon = node->statusIcon();
        // The status icon is used as an array index, so a value outside 0 to 5 is left out instead
        // of writing past the array.
        if (icon >= 0 && icon < 6)
            ++counts[icon];
    }
    m_statusBar->setItemStatusCounts(counts[StatusIconUpToDate], counts[StatusIconNeedsUpdate],
                                     counts[StatusIconWarnings], counts[StatusIconError], counts[StatusIconEmpty]);
}

void MainWindow::onShowStatusBarMessage(const QString &message)
{
    m_statusBar->showMessage(message);
}

void MainWindow::onShowTempMessage(const QString &message)
{
    m_statusBar->showMessage(message, 5000);
}

void MainWindow::onShowWarningMessage(const QString &message)
{
    showWarningBox(this, message);
}

void MainWindow::onCompletedTransforms()
{
    m_statusBar->showMessage(tr("Processing completed"), 2000);
    if (m_actions->timingProfileAction()->isChecked())
        m_view->updateTimingProfile();

    // The run adds the rows of its transforms to the total once it has reported completion.
    QMetaObject::invokeMethod(this, &MainWindow::announceRowsMilestone, Qt::QueuedConnection);

    // Comparing headers takes at least two selected items; whether the data can be compared is
    // left to the scene, which looks for exactly the pair its test names.
    const QList<Node *> selected = m_scene->nodes(true);
    m_actions->compareHeadersAction()->setEnabled(selected.size() > 1 && m_scene->hasUpToDateSelection());
    m_actions->compareDataAction()->setEnabled(m_scene->hasTwoUpToDateSelected());
}

// Builds ten to the given power in whole numbers, so 6 gives 1,000,000, written with the
// separators of the user's locale. Powers 6 to 12 have a sentence of their own and others share
// the default. The result fits quint64 up to power 19, which is also the highest a quint64 total
// can reach.
QString MainWindow::rowsMilestoneText(int power)
{
    quint64 rows = 1;
    for (int i = 0; i < power; ++i)
        rows *= 10;
    QString sentence;
    switch (power) {
    case 6: sentence = tr("Take that, Excel!"); break;
    case 7: sentence = tr("Maybe have a lie down?"); break;
    case 8: sentence = tr("We're glad to see you're getting value for money."); break;
    case 9: sentence = tr("Welcome to the billion rows club."); break;
    case 10: sentence = tr("We think your boss should give you a raise!"); break;
    case 11: sentence = tr("To infinity, and beyond!"); break;
    case 12:
        sentence = tr("Why not post a screenshot of your work on our forum at %1?").arg(makerForumSite());
        break;
    default: sentence = tr("Awesome!!"); break;
    }
    // Both values are filled in by one call, so a percent sign inside the sentence is not taken
    // for a place marker.
    return tr("You have now transformed more than %1 rows of data in Mirovane.\n%2")
        .arg(QLocale().toString(rows), sentence);
}

// The power is the number of digits less one: 12,345,678 is divided by ten seven times before 1 is
// left, giving 7. If the next power to announce is 7 or lower, the ten million message is shown
// and 8 is stored. A total that jumps over a power in one run announces only the highest one
// reached.
void MainWindow::announceRowsMilestone()
{
    Settings *settings = Settings::current();
    const quint64 total = settings->totalRowsProcessed();
    if (total <= 999999)
        return;
    // Counted in whole digits: the floating-point logarithm may round 999,999,999,999,999,999 up.
    int power = 0;
    for (quint64 rest = total; rest >= 10; rest /= 10)
        ++power;
    if (power < settings->totalNextExpRowsToNotify())
        return;
    // Each power of ten is announced once.
    settings->setTotalNextExpRowsToNotify(power + 1);
    BalloonTip::showBalloon(this, tr("Achievement"), rowsMilestoneText(power), milestoneTipMs, false);
}

// A null node is ignored. The panel is refreshed for any kind of item, with an extra notice
// beforehand for transforms; the message appears only if the item ended up to date.
void MainWindow::onNodeDataChanged(Node *node)
{
    if (!node)
        return;
    if (node->type() == Node::TransformType)
        m_itemPane->notifyNodeChanged(node);
    m_itemPane->refreshNode(node);
    if (node->status() == NodeStatus::UpToDate)
        m_statusBar->showMessage(tr("%1 updated").arg(node->caption()), 2000);
}

// A changed parameter marks the window modified, which onNodeDataChanged does not do.
void MainWindow::onNodeParameterChanged(TransformNode *node)
{
    m_itemPane->notifyNodeChanged(node);
    setWindowModified(true);
}

void MainWindow::onNodesChanged()
{
    // Placing new items moved them: that move is over, so the next drag starts a move of its own.
    endMoves();
    refreshAfterGraphChange();
    // Items added (a document read among them) and deleted change the counts.
    updateItemStatusCounts();
    setWindowModified(true);
}

void MainWindow::onNodesPosChanged()
{
    m_graphPane->onAutoZoom();
    endMoves();
    setWindowModified(true);
}

// Goes over the whole scene and not just the selection, so no item keeps the moving flag into the
// next drag.
void MainWindow::endMoves()
{
    const QList<Node *> nodes = m_scene->nodes();
    for (Node *node : nodes)
        node->setMoving(false);
}

void MainWindow::onNodeCommentChange(Node *node)
{
    if (node)
        node->update();
    m_graphPane->resetToolTip();
}

void MainWindow::onShowLogMessage(const QString &message)
{
    m_logPane->appendMessage(message);
}

void MainWindow::onShowLogMessage(Node *node)
{
    if (node)
        m_logPane->appendMessage(node->processedLogLine());
}

// Signals are blocked because this only makes the check mark follow the pane. Otherwise setChecked
// would emit toggled, as if the user had asked to show or hide it. A pane squeezed to zero height
// counts as hidden.
void MainWindow::onLogPaneSizeChanged()
{
    const QSignalBlocker blocker(m_actions->logPaneAction());
    m_actions->logPaneAction()->setChecked(m_logPane && m_logPane->height() > 0);
}

// A pane shown with less than 200 pixels is given 200, taken from the canvas above so that their
// sum stays the same. With a canvas of 600 and a log pane of 0 the sizes become 400 and 200.
void MainWindow::onLogPaneVisibilityToggled(bool on)
{
    m_logPane->setVisible(on);
    if (on && m_logPane->height() < 200) {
        const int total = m_graphPane->height() + m_logPane->height();
        m_vSplitter->setSizes({total - 200, 200});
    }
}

void MainWindow::onUpdateSelectedDataCellsSummary()
{
    m_statusBar->showCellsSummary(m_itemPane->selectedCellsSummary());
}
