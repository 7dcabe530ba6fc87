// What the main window's View menu, keys and status bar do to the canvas: zoom and the magnifier,
// finding items, the item summary, the timing profile, selecting items by status or number, the
// grid, comparisons, and what the canvas shows (comments, changes, warnings, tool tips).

#include "app/ViewCommands.h"

#include "app/MainActions.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/FindItemsDialog.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "canvas/NodeStatusWidget.h"
#include "canvas/NodeSummaryDialog.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/UndoScope.h"
#include "settings/Settings.h"
#include "widgets/HelpRequest.h"

#include <QAction>
#include <QShortcut>
#include <QSignalBlocker>
#include <QWidget>

ViewCommands::ViewCommands(QWidget *window, DocumentSession *session, MainActions *actions, const WindowPanes &panes)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_actions(actions)
    , m_panes(panes)
{
}

// Meant to run once, with the graph pane and status bar in place; a second call would connect
// everything again and run each slot twice. Entries on triggered() answer the user only, while
// those on toggled() also answer setChecked() from code.
void ViewCommands::connectCommands()
{
    connect(m_panes.graphPane, &GraphPane::zoomButtonClicked, this, &ViewCommands::onZoomButtonClicked);
    connect(m_actions->zoomFitAction(), &QAction::triggered, this, &ViewCommands::onZoomToFitToggled);
    connect(m_actions->zoomInAction(), &QAction::triggered, this, &ViewCommands::onZoomIn);
    connect(m_actions->zoomOutAction(), &QAction::triggered, this, &ViewCommands::onZoomOut);
    connect(m_actions->zoomSelectedAction(), &QAction::triggered, this, &ViewCommands::onZoomSelected);
    connect(m_actions->magnifyAction(), &QAction::toggled, this, &ViewCommands::onMagnifyUnderCursor);
    connect(m_actions->findAction(), &QAction::triggered, this, &ViewCommands::onFind);
    connect(m_actions->itemSummaryAction(), &QAction::triggered, this, &ViewCommands::onViewNodeSummary);
    connect(m_actions->timingProfileAction(), &QAction::toggled, this, &ViewCommands::onViewTimingProfileToggled);
    connect(m_actions->helpAction(), &QAction::triggered, this, &ViewCommands::onHelp);
    connect(m_panes.statusBar->itemStatusWidget(), &NodeStatusWidget::selectIconsOfType, this,
            &ViewCommands::onSelectIconsOfType);
    connect(m_actions->snapToGridAction(), &QAction::toggled, this, &ViewCommands::onSnapToGridToggled);
    connect(m_actions->compareHeadersAction(), &QAction::triggered, this, &ViewCommands::onCompareHeaders);
    connect(m_actions->compareDataAction(), &QAction::triggered, this, &ViewCommands::onCompareDatasets);
    // Comes after the connection above, but changes nothing in the document: onSnapToGridToggled()
    // returns at once when the scene already has that state.
    m_actions->snapToGridAction()->setChecked(scene()->isSnapToGrid());

    using Slot = void (ViewCommands::*)();
    // Pairs each key with its slot, so another shortcut without arguments needs only one more row.
    const struct {
        const char *key;
        Slot slot;
    } keys[] = {{"Ctrl+K", &ViewCommands::onSetFocusToTransformFilter},
                {"Ctrl+Left", &ViewCommands::onCtrlKeyLeft},
                {"Ctrl+Right", &ViewCommands::onCtrlKeyRight},
                {"Ctrl+Up", &ViewCommands::onCtrlKeyUp},
                {"Ctrl+Down", &ViewCommands::onCtrlKeyDown}};
    for (const auto &key : keys)
        connect(makeWindowShortcut(m_window, QLatin1String(key.key)), &QShortcut::activated, this, key.slot);
    // Ctrl+1..9 selects the n-th input from the top, Ctrl+Shift+1..9 the n-th output.
    for (int i = 1; i <= 9; ++i) {
        // The counter is captured by value, as the loop is long over when a key is pressed. Keys
        // count from 1 and indexes from 0: Ctrl+3 asks for input 2.
        connect(makeWindowShortcut(m_window, QStringLiteral("Ctrl+%1").arg(i)), &QShortcut::activated, this,
                [this, i] { onSelectByNumber(i - 1, false); });
        connect(makeWindowShortcut(m_window, QStringLiteral("Ctrl+Shift+%1").arg(i)), &QShortcut::activated, this,
                [this, i] { onSelectByNumber(i - 1, true); });
    }

    connect(m_actions->commentsAction(), &QAction::toggled, this, &ViewCommands::onShowCommentsToggled);
    connect(m_actions->changesAction(), &QAction::toggled, this, &ViewCommands::onShowChangesToggled);
    connect(m_actions->warningsAction(), &QAction::toggled, this, &ViewCommands::onShowWarningsToggled);
    connect(m_actions->toolTipsOffAction(), &QAction::toggled, this, &ViewCommands::onShowCenterToolTipsOffToggled);
    connect(m_actions->toolTipsBriefAction(), &QAction::toggled, this, &ViewCommands::onShowCenterToolTipsBriefToggled);
    connect(m_actions->toolTipsDetailedAction(), &QAction::toggled, this,
            &ViewCommands::onShowCenterToolTipsDetailedToggled);
}

// Connects the entry if its command belongs to this class. False means that nothing was connected,
// so the caller can tell that the entry still needs a handler.
bool ViewCommands::connectCanvasEntry(CanvasHost::Command command, QAction *entry)
{
    switch (command) {
    case CanvasHost::Command::ShowFullscreen:
        connect(entry, &QAction::triggered, this, &ViewCommands::onShowNodeFullscreen);
        return true;
    case CanvasHost::Command::Help:
        connect(entry, &QAction::triggered, this, &ViewCommands::onHelp);
        return true;
    default:
        return false;
    }
}

// Asked of the session each time rather than kept, so the commands work on whatever scene the
// session holds at that moment.
GraphScene *ViewCommands::scene() const
{
    return m_session->scene();
}

void ViewCommands::updateZoomActions()
{
    m_actions->zoomInAction()->setEnabled(m_panes.graphPane->canZoomIn());
    m_actions->zoomOutAction()->setEnabled(m_panes.graphPane->canZoomOut());
    // setChecked() emits toggled() but not triggered(), and the zoom-to-fit slot listens to
    // triggered(), so this update does not call back into the pane.
    m_actions->zoomFitAction()->setChecked(m_panes.graphPane->isAutoZoom());
}

void ViewCommands::onZoomToFitToggled(bool on)
{
    m_panes.graphPane->setAutoZoom(on);
}

void ViewCommands::onZoomIn()
{
    m_panes.graphPane->onZoomIn(5);
}

void ViewCommands::onZoomOut()
{
    m_panes.graphPane->onZoomOut(5);
}

void ViewCommands::onZoomSelected()
{
    m_panes.graphPane->zoomToSelection();
}

void ViewCommands::onMagnifyUnderCursor(bool on)
{
    m_panes.graphPane->onMagnifyUnderCursor(on);
}

void ViewCommands::onZoomButtonClicked()
{
    // Without a positive scale the zoom actions keep their present state.
    if (m_panes.graphPane->currentScale() > 0)
        updateZoomActions();
}

// Shows or hides the find window according to the action's check mark, which Qt has already
// flipped when triggered() arrives. Hiding keeps the window, so the next call shows the same one
// again; it is created on first use.
void ViewCommands::onFind()
{
    if (scene()->isRunning())
        return;
    if (!m_actions->findAction()->isChecked()) {
        if (m_findItemsDialog)
            m_findItemsDialog->hide();
        return;
    }
    if (!m_findItemsDialog) {
        m_findItemsDialog = new FindItemsDialog(m_window, scene());
        // If the window is destroyed by any other route, the slot clears the check mark, so the
        // action does not claim a window that is gone.
        connect(m_findItemsDialog, &QObject::destroyed, this,
                &ViewCommands::onFindItemsDialogDestroyed);
    }
    m_findItemsDialog->show();
    m_findItemsDialog->activateWindow();
}

FindItemsDialog *ViewCommands::findItemsDialog() const
{
    return m_findItemsDialog.data();
}

// The argument is ignored: when destroyed() is emitted the dialog part of the object no longer
// exists.
void ViewCommands::onFindItemsDialogDestroyed(QObject *)
{
    // Blocks the action's signals so that nothing listening to it takes this correction for a
    // user's choice.
    const QSignalBlocker blocker(m_actions->findAction());
    m_actions->findAction()->setChecked(false);
    m_findItemsDialog = nullptr;
}

void ViewCommands::onViewNodeSummary()
{
    if (scene()->isRunning())
        return;
    NodeSummaryDialog dialog(m_window, scene());
    dialog.exec();
}

// Switching on computes the bars from the present timings; switching off removes them from every
// node.
void ViewCommands::onViewTimingProfileToggled(bool on)
{
    if (on)
        updateTimingProfile();
    else
        hideTimingBars();
    m_panes.graphPane->viewport()->update();
}

// Needs two passes, because a share can only be given once the total is known. Processable,
// up-to-date nodes with times 300 and 100 sum to 400 and get bars of 0.75 and 0.25. It does not
// look at the menu action, so whether the profile is switched on is for the caller to know.
void ViewCommands::updateTimingProfile()
{
    const QList<Node *> nodes = scene()->nodes();
    qint64 sum = 0;
    for (const Node *node : nodes) {
        if (node->isProcessable() && node->status() == NodeStatus::UpToDate)
            sum += node->processingTime();
    }
    for (Node *node : nodes) {
        // The test of the sum avoids a division by zero when all times are 0. Nodes that no longer
        // qualify lose a bar left from an earlier call.
        if (sum >= 1 && node->isProcessable() && node->status() == NodeStatus::UpToDate)
            node->showTimingBar(double(node->processingTime()) / double(sum));
        else
            node->hideTimingBar();
    }
    m_panes.graphPane->viewport()->update();
}

void ViewCommands::hideTimingBars()
{
    const QList<Node *> nodes = scene()->nodes();
    for (Node *node : nodes)
        node->hideTimingBar();
}

// Replaces the selection with the nodes that show this status icon, then zooms to them. Clearing
// first keeps earlier selections out of the zoomed area.
void ViewCommands::onSelectIconsOfType(NodeStatusIcon icon)
{
    scene()->clearSelection();
    const QList<Node *> nodes = scene()->nodes();
    for (Node *node : nodes) {
        if (node->statusIcon() == icon)
            node->setSelected(true);
    }
    m_panes.graphPane->zoomToSelectionWide();
}

void ViewCommands::onCtrlKeyUp()
{
    m_panes.graphPane->selectNodeAbove();
}

void ViewCommands::onCtrlKeyDown()
{
    m_panes.graphPane->selectNodeBelow();
}

void ViewCommands::onCtrlKeyLeft()
{
    m_panes.graphPane->selectFirstInputNode();
}

void ViewCommands::onCtrlKeyRight()
{
    m_panes.graphPane->selectFirstOutputNode();
}

void ViewCommands::onSetFocusToTransformFilter()
{
    // The main window is activated first, since keyboard focus set inside an inactive window does
    // not receive the keys.
    m_window->activateWindow();
    m_panes.actionPane->focusKeywordFilter();
}

void ViewCommands::onShowNodeFullscreen()
{
    m_panes.itemPane->showItemFullScreen();
}

void ViewCommands::onHelp()
{
    // The item pane gets the first chance; only when it reports that it showed no help does the
    // general introduction open.
    if (!m_panes.itemPane->showItemHelp())
        requestHelpTopic(m_window, QStringLiteral("Introduction"));
}

// The index counts from 0, one less than the digit on the key.
void ViewCommands::onSelectByNumber(int index, bool output)
{
    if (output)
        scene()->selectOutputByIndex(index);
    else
        scene()->selectInputByIndex(index);
}

void ViewCommands::onCompareDatasets()
{
    // Like the header comparison below, this does nothing while the scene is running.
    if (!scene()->isRunning())
        scene()->onCompareDatasets();
}

void ViewCommands::onCompareHeaders()
{
    if (!scene()->isRunning())
        scene()->onCompareHeaders();
}

void ViewCommands::onSnapToGridToggled(bool on)
{
    // Lets the menu entry be brought in line with the scene without adding an undo step or marking
    // the document as modified.
    if (scene()->isSnapToGrid() == on)
        return;
    {
        // The scope holds both the switch and the node moves that follow from it, and closes
        // before the document is marked as modified.
        UndoScope undo(on ? QStringLiteral("snap on") : QStringLiteral("snap off"));
        scene()->setSnapToGrid(on);
        // Switching on passes every node to nodesMoved(); switching off leaves them where they
        // are.
        if (on)
            scene()->nodesMoved(scene()->nodes());
    }
    m_session->setModified(true);
}

void ViewCommands::onShowCommentsToggled(bool on)
{
    // Stored before the updates, so that whatever is redrawn afterwards finds the new value. Only
    // nodes with a comment need one.
    Settings::current()->setShowComments(on);
    for (Node *node : scene()->nodes()) {
        if (!node->comment().isEmpty())
            node->update();
    }
    m_panes.graphPane->viewport()->update();
}

void ViewCommands::onShowChangesToggled(bool on)
{
    Settings::current()->setShowChanges(on);
    for (Node *node : scene()->nodesOfType(Node::TransformType))
        node->update();
    m_panes.graphPane->viewport()->update();
}

void ViewCommands::onShowWarningsToggled(bool on)
{
    Settings::current()->setShowWarnings(on);
    for (Node *node : scene()->nodes()) {
        if (node->hasWarnings())
            node->update();
    }
    // Sent after the setting is stored, so listeners that read it get the new value. The comment
    // and change toggles have no such signal.
    emit statusIconsChanged();
    m_panes.graphPane->viewport()->update();
}

void ViewCommands::onShowCenterToolTipsOffToggled(bool on)
{
    // Switching from one tip level to another can also fire toggled(false) for the entry left
    // behind. Only the entry switched on stores its level: 0 for off, 1 for brief, 2 for detailed.
    if (!on)
        return;
    Settings::current()->setShowCenterPaneTips(0);
    m_panes.graphPane->resetToolTip();
}

void ViewCommands::onShowCenterToolTipsBriefToggled(bool on)
{
    if (!on)
        return;
    Settings::current()->setShowCenterPaneTips(1);
    m_panes.graphPane->resetToolTip();
}

void ViewCommands::onShowCenterToolTipsDetailedToggled(bool on)
{
    if (!on)
        return;
    Settings::current()->setShowCenterPaneTips(2);
    // Reset after the level is stored, as in the two slots above, so the pane does not go on with
    // a tip made for the old level.
    m_panes.graphPane->resetToolTip();
}
