// The main window's side of the canvas: zooming, the magnifier, finding items, the item summary, the
// timing profile, selecting items by status, keyboard navigation, and the commands of the canvas's
// context menu.

#include "app/MainWindow.h"

#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/FindItemsDialog.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "canvas/NodeStatusWidget.h"
#include "canvas/NodeSummaryDialog.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "widgets/HelpRequest.h"

#include <QAction>
#include <QShortcut>

void MainWindow::connectCanvasCommands()
{
    m_graphPane->setHost(this);
    connect(m_graphPane, &GraphPane::zoomButtonClicked, this, &MainWindow::onZoomButtonClicked);
    connect(m_viewZoomFitAction, &QAction::triggered, this, &MainWindow::onZoomToFitToggled);
    connect(m_viewZoomInAction, &QAction::triggered, this, &MainWindow::onZoomIn);
    connect(m_viewZoomOutAction, &QAction::triggered, this, &MainWindow::onZoomOut);
    connect(m_viewZoomSelectedAction, &QAction::triggered, this, &MainWindow::onZoomSelected);
    connect(m_viewZoomMagnifyAction, &QAction::toggled, this, &MainWindow::onMagnifyUnderCursor);
    connect(m_viewFindAction, &QAction::triggered, this, &MainWindow::onFind);
    connect(m_viewNodeSummaryAction, &QAction::triggered, this, &MainWindow::onViewNodeSummary);
    connect(m_viewTimingProfileAction, &QAction::toggled, this, &MainWindow::onViewTimingProfileToggled);
    connect(m_helpAction, &QAction::triggered, this, &MainWindow::onHelp);
    connect(m_statusBar->itemStatusWidget(), &NodeStatusWidget::selectIconsOfType, this,
            &MainWindow::onSelectIconsOfType);

    using Slot = void (MainWindow::*)();
    const struct {
        const char *key;
        Slot slot;
    } keys[] = {{"Ctrl+Up", &MainWindow::onCtrlKeyUp},
                {"Ctrl+Down", &MainWindow::onCtrlKeyDown},
                {"Ctrl+Left", &MainWindow::onCtrlKeyLeft},
                {"Ctrl+Right", &MainWindow::onCtrlKeyRight},
                {"Ctrl+K", &MainWindow::onSetFocusToTransformFilter}};
    const QList<QShortcut *> shortcuts = findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly);
    for (QShortcut *shortcut : shortcuts) {
        for (const auto &key : keys) {
            if (shortcut->key() == QKeySequence(QLatin1String(key.key)))
                connect(shortcut, &QShortcut::activated, this, key.slot);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// CanvasHost

QAction *MainWindow::windowAction(WindowAction which) const
{
    switch (which) {
    case WindowAction::RunChanges: return m_runChangedAction;
    case WindowAction::RunSelected: return m_runSelectedAction;
    case WindowAction::ZoomSelected: return m_viewZoomSelectedAction;
    case WindowAction::CompareHeaders: return m_viewCompareHeadersAction;
    case WindowAction::CompareData: return m_viewCompareDataAction;
    case WindowAction::Delete: return m_editDeleteAction;
    }
    return nullptr;
}

void MainWindow::connectCommand(Command command, QAction *entry)
{
    using Slot = void (MainWindow::*)();
    Slot slot = nullptr;
    switch (command) {
    case Command::ShowFullscreen: slot = &MainWindow::onShowNodeFullscreen; break;
    case Command::Help: slot = &MainWindow::onHelp; break;
    case Command::InputFromFile: slot = &MainWindow::onInputDataFromFile; break;
    case Command::InputFromClipboard: slot = &MainWindow::onInputFromClipboard; break;
    case Command::OutputToFile: slot = &MainWindow::onOutputDataToFile; break;
    case Command::OutputToChart: slot = &MainWindow::onOutputDataToChart; break;
    case Command::NoteAuto: slot = &MainWindow::onAddNoteAuto; break;
    case Command::NoteAbove: slot = &MainWindow::onAddNoteAbove; break;
    case Command::NoteRight: slot = &MainWindow::onAddNoteRight; break;
    case Command::NoteBelow: slot = &MainWindow::onAddNoteBelow; break;
    case Command::NoteLeft: slot = &MainWindow::onAddNoteLeft; break;
    case Command::Disconnect: slot = &MainWindow::onDisconnectSelected; break;
    case Command::DisconnectUpstream: slot = &MainWindow::onDisconnectToSelected; break;
    case Command::DisconnectDownstream: slot = &MainWindow::onDisconnectFromSelected; break;
    }
    if (entry && slot)
        connect(entry, &QAction::triggered, this, slot);
}

void MainWindow::dropFiles(const QList<QUrl> &urls, QPointF scenePos)
{
    addInputFiles(urls, scenePos);
}

void MainWindow::dropText(const QString &text, QPointF scenePos)
{
    addClipboardData(text, scenePos);
}

// ---------------------------------------------------------------------------------------------
// Zoom and the magnifier

void MainWindow::onZoomToFitToggled(bool on)
{
    m_graphPane->setAutoZoom(on);
}

void MainWindow::onZoomIn()
{
    m_graphPane->onZoomIn(5);
}

void MainWindow::onZoomOut()
{
    m_graphPane->onZoomOut(5);
}

void MainWindow::onZoomSelected()
{
    m_graphPane->zoomToSelection();
}

void MainWindow::onMagnifyUnderCursor(bool on)
{
    m_graphPane->onMagnifyUnderCursor(on);
}

void MainWindow::onZoomButtonClicked()
{
    if (m_graphPane->currentScale() > 0)
        updateZoomActions();
}

// ---------------------------------------------------------------------------------------------
// Find, summary, timing profile and status icons

void MainWindow::onFind()
{
    if (m_scene->isRunning())
        return;
    if (!m_viewFindAction->isChecked()) {
        if (m_findItemsDialog)
            m_findItemsDialog->hide();
        return;
    }
    if (!m_findItemsDialog) {
        m_findItemsDialog = new FindItemsDialog(this, m_scene);
        connect(m_findItemsDialog, &QObject::destroyed, this, &MainWindow::onFindItemsDialogDestroyed);
    }
    m_findItemsDialog->show();
    m_findItemsDialog->activateWindow();
}

FindItemsDialog *MainWindow::findItemsDialog() const
{
    return m_findItemsDialog;
}

void MainWindow::onFindItemsDialogDestroyed(QObject *)
{
    const QSignalBlocker blocker(m_viewFindAction);
    m_viewFindAction->setChecked(false);
    m_findItemsDialog = nullptr;
}

void MainWindow::onViewNodeSummary()
{
    if (m_scene->isRunning())
        return;
    NodeSummaryDialog dialog(this, m_scene);
    dialog.exec();
}

void MainWindow::onViewTimingProfileToggled(bool on)
{
    if (on)
        updateTimingProfile();
    else
        hideTimingBars();
    m_graphPane->viewport()->update();
}

void MainWindow::updateTimingProfile()
{
    const QList<Node *> nodes = m_scene->nodes();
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
    m_graphPane->viewport()->update();
}

void MainWindow::hideTimingBars()
{
    const QList<Node *> nodes = m_scene->nodes();
    for (Node *node : nodes)
        node->hideTimingBar();
}

void MainWindow::onSelectIconsOfType(NodeStatusIcon icon)
{
    m_scene->clearSelection();
    const QList<Node *> nodes = m_scene->nodes();
    for (Node *node : nodes) {
        if (node->statusIcon() == icon)
            node->setSelected(true);
    }
    m_graphPane->zoomToSelectionWide();
}

// ---------------------------------------------------------------------------------------------
// Keys and the context menu's window commands

void MainWindow::onCtrlKeyUp()
{
    m_graphPane->selectNodeAbove();
}

void MainWindow::onCtrlKeyDown()
{
    m_graphPane->selectNodeBelow();
}

void MainWindow::onCtrlKeyLeft()
{
    m_graphPane->selectFirstInputNode();
}

void MainWindow::onCtrlKeyRight()
{
    m_graphPane->selectFirstOutputNode();
}

void MainWindow::onSetFocusToTransformFilter()
{
    activateWindow();
    m_actionPane->focusKeywordFilter();
}

void MainWindow::onShowNodeFullscreen()
{
    m_itemPane->showItemFullScreen();
}

void MainWindow::onHelp()
{
    if (!m_itemPane->showItemHelp())
        requestHelpTopic(this, QStringLiteral("Introduction"));
}
