// What the main window's View menu, keys and status bar do to the canvas: zoom and the magnifier,
// finding items, the item summary, the timing profile, selecting items by status or number, the
// grid, comparisons, and what the canvas shows (comments, changes, warnings, tool tips).

#include "app/ViewCommands.h"

#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/FindItemsDialog.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "canvas/NodeSummaryDialog.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/UndoScope.h"
#include "settings/Settings.h"
#include "widgets/HelpRequest.h"

#include <QAction>
#include <QSignalBlocker>

ViewCommands::ViewCommands(MainWindow *window) : QObject(window), m_window(window) {}

void ViewCommands::onZoomToFitToggled(bool on)
{
    m_window->graphPane()->setAutoZoom(on);
}

void ViewCommands::onZoomIn()
{
    m_window->graphPane()->onZoomIn(5);
}

void ViewCommands::onZoomOut()
{
    m_window->graphPane()->onZoomOut(5);
}

void ViewCommands::onZoomSelected()
{
    m_window->graphPane()->zoomToSelection();
}

void ViewCommands::onMagnifyUnderCursor(bool on)
{
    m_window->graphPane()->onMagnifyUnderCursor(on);
}

void ViewCommands::onZoomButtonClicked()
{
    if (m_window->graphPane()->currentScale() > 0)
        m_window->updateZoomActions();
}

void ViewCommands::onFind()
{
    if (m_window->scene()->isRunning())
        return;
    if (!m_window->actions()->findAction()->isChecked()) {
        if (m_findItemsDialog)
            m_findItemsDialog->hide();
        return;
    }
    if (!m_findItemsDialog) {
        m_findItemsDialog = new FindItemsDialog(m_window, m_window->scene());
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

void ViewCommands::onFindItemsDialogDestroyed(QObject *)
{
    const QSignalBlocker blocker(m_window->actions()->findAction());
    m_window->actions()->findAction()->setChecked(false);
    m_findItemsDialog = nullptr;
}

void ViewCommands::onViewNodeSummary()
{
    if (m_window->scene()->isRunning())
        return;
    NodeSummaryDialog dialog(m_window, m_window->scene());
    dialog.exec();
}

void ViewCommands::onViewTimingProfileToggled(bool on)
{
    if (on)
        updateTimingProfile();
    else
        hideTimingBars();
    m_window->graphPane()->viewport()->update();
}

void ViewCommands::updateTimingProfile()
{
    const QList<Node *> nodes = m_window->scene()->nodes();
    qint64 sum = 0;
    for (const Node *node : nodes) {
        if (node->isProcessable() && node->status() == NodeStatus::UpToDate)
            sum += node->processingTime();
    }
    for (Node *node : nodes) {
        if (sum >= 1 && node->isProcessable() && node->status() == NodeStatus::UpToDate)
            node->showTimingBar(double(node->processingTime()) / double(sum));
        else
            node->hideTimingBar();
    }
    m_window->graphPane()->viewport()->update();
}

void ViewCommands::hideTimingBars()
{
    const QList<Node *> nodes = m_window->scene()->nodes();
    for (Node *node : nodes)
        node->hideTimingBar();
}

void ViewCommands::onSelectIconsOfType(NodeStatusIcon icon)
{
    m_window->scene()->clearSelection();
    const QList<Node *> nodes = m_window->scene()->nodes();
    for (Node *node : nodes) {
        if (node->statusIcon() == icon)
            node->setSelected(true);
    }
    m_window->graphPane()->zoomToSelectionWide();
}

void ViewCommands::onCtrlKeyUp()
{
    m_window->graphPane()->selectNodeAbove();
}

void ViewCommands::onCtrlKeyDown()
{
    m_window->graphPane()->selectNodeBelow();
}

void ViewCommands::onCtrlKeyLeft()
{
    m_window->graphPane()->selectFirstInputNode();
}

void ViewCommands::onCtrlKeyRight()
{
    m_window->graphPane()->selectFirstOutputNode();
}

void ViewCommands::onSetFocusToTransformFilter()
{
    m_window->activateWindow();
    m_window->actionPane()->focusKeywordFilter();
}

void ViewCommands::onShowNodeFullscreen()
{
    m_window->itemPane()->showItemFullScreen();
}

void ViewCommands::onHelp()
{
    if (!m_window->itemPane()->showItemHelp())
        requestHelpTopic(m_window, QStringLiteral("Introduction"));
}

void ViewCommands::onSelectByNumber(int index, bool output)
{
    if (output)
        m_window->scene()->selectOutputByIndex(index);
    else
        m_window->scene()->selectInputByIndex(index);
}

void ViewCommands::onCompareDatasets()
{
    if (m_window->scene() && !m_window->scene()->isRunning())
        m_window->scene()->onCompareDatasets();
}

void ViewCommands::onCompareHeaders()
{
    if (m_window->scene() && !m_window->scene()->isRunning())
        m_window->scene()->onCompareHeaders();
}

void ViewCommands::onSnapToGridToggled(bool on)
{
    if (!m_window->scene() || m_window->scene()->isSnapToGrid() == on)
        return;
    {
        UndoScope undo(on ? QStringLiteral("snap on") : QStringLiteral("snap off"));
        m_window->scene()->setSnapToGrid(on);
        if (on)
            m_window->scene()->nodesMoved(m_window->scene()->nodes());
    }
    m_window->setWindowModified(true);
}

void ViewCommands::onShowCommentsToggled(bool on)
{
    Settings::current()->setShowComments(on);
    for (Node *node : m_window->scene()->nodes()) {
        if (!node->comment().isEmpty())
            node->update();
    }
    m_window->graphPane()->viewport()->update();
}

void ViewCommands::onShowChangesToggled(bool on)
{
    Settings::current()->setShowChanges(on);
    for (Node *node : m_window->scene()->nodesOfType(Node::TransformType))
        node->update();
    m_window->graphPane()->viewport()->update();
}

void ViewCommands::onShowWarningsToggled(bool on)
{
    Settings::current()->setShowWarnings(on);
    for (Node *node : m_window->scene()->nodes()) {
        if (node->hasWarnings())
            node->update();
    }
    m_window->updateItemStatusCounts();
    m_window->graphPane()->viewport()->update();
}

void ViewCommands::onShowCenterToolTipsOffToggled(bool on)
{
    if (!on)
        return;
    Settings::current()->setShowCenterPaneTips(0);
    m_window->graphPane()->resetToolTip();
}

void ViewCommands::onShowCenterToolTipsBriefToggled(bool on)
{
    if (!on)
        return;
    Settings::current()->setShowCenterPaneTips(1);
    m_window->graphPane()->resetToolTip();
}

void ViewCommands::onShowCenterToolTipsDetailedToggled(bool on)
{
    if (!on)
        return;
    Settings::current()->setShowCenterPaneTips(2);
    m_window->graphPane()->resetToolTip();
}
