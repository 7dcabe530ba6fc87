// The window's own actions (Exit, the Run menu, the log pane) and the enabled states that follow
// the items and the selection.

#include "app/HelpCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/ViewCommands.h"
#include "canvas/ItemPane.h"
#include "document/DocumentSession.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>

#include "app/Application.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "graph/GraphScene.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "widgets/InterfaceHelpers.h"

void MainWindow::connectActions()
{
    connect(m_actions->exitAction(), &QAction::triggered, this, &MainWindow::onFileExitAction);

    connect(m_actions->autoRunAction(), &QAction::toggled, this, &MainWindow::onRunAutoToggled);
    connect(m_actions->runChangesAction(), &QAction::triggered, this, &MainWindow::onRunChangesAction);
    connect(m_actions->runSelectedAction(), &QAction::triggered, this, &MainWindow::onRunSelectedAction);
    connect(m_actions->runEverythingAction(), &QAction::triggered, this, &MainWindow::onRunEverythingAction);
    connect(m_actions->runStopAction(), &QAction::triggered, this, &MainWindow::onRunStopAction);

    connect(m_actions->logPaneAction(), &QAction::toggled, this, &MainWindow::onLogPaneVisibilityToggled);
}

void MainWindow::updateCommandLineAction()
{
    if (m_actions->commandLineAction())
        m_actions->commandLineAction()->setEnabled(!m_session->path().isEmpty() && m_scene && !m_scene->nodes().isEmpty());
}

void MainWindow::updateZoomActions()
{
    if (m_view)
        m_view->updateZoomActions();
}

void MainWindow::refreshAfterGraphChange()
{
    const QList<Node *> nodes = m_scene ? m_scene->nodes() : QList<Node *>();
    const bool hasItems = !nodes.isEmpty();
    // The right pane has nothing to show without items; a pane moved to a window of its own stays.
    if (m_itemPane && m_itemPane->parentWidget() == m_hSplitter && m_itemPane->isHidden() == hasItems) {
        const QList<int> widths = m_hSplitter->sizes();
        if (!hasItems && widths.size() == 3 && !widths.contains(0))
            m_widthsBeforeRightPaneHidden = widths;
        m_itemPane->setVisible(hasItems);
        m_hSplitter->refresh();
    }
    if (m_scene)
        m_actionPane->updateForNodes(nodes);
    m_actions->batchProcessAction()->setEnabled(hasItems);
    m_actions->itemSummaryAction()->setEnabled(hasItems);
    updateCommandLineAction();
    m_help->offerGraphTip(nodes);
}

void MainWindow::onGraphSelectionChanged()
{
    // An undo or redo swaps scenes; the selection settles when its re-run starts.
    if (!m_scene || isUndoTimerActive())
        return;
    const QList<Node *> selected = m_scene->nodes(true);
    const QList<Connection *> selectedConnections = m_scene->connections(true);
    m_actionPane->updateForSelection(selected, selectedConnections);
    const bool anySelected = !selected.isEmpty() || !selectedConnections.isEmpty();
    m_actions->deleteAction()->setEnabled(anySelected);
    m_actions->zoomSelectedAction()->setEnabled(!selected.isEmpty());
    m_actions->compareHeadersAction()->setEnabled(selected.size() > 1 && m_scene->hasUpToDateSelection());
    m_actions->compareDataAction()->setEnabled(m_scene->hasTwoUpToDateSelected());
    onShowStatusBarMessage(selectionText(selected.size(), selectedConnections.size()));
    // The end of every run comes through here too, often while the shown panel is still inside the
    // handler that started the run: rebuilding it then would delete it under its own feet.
    const bool shownAlready =
        selected.size() == 1 && m_itemPane->hasPanel() && m_itemPane->shownNode() == selected.first();
    if (!shownAlready)
        m_itemPane->setSelectedNodes(selected);
    onUpdateRunStatus();
}
