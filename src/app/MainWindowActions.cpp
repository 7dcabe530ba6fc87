#include "app/AddCommands.h"
#include "app/CommandLineCommands.h"
#include "app/FileCommands.h"
#include "app/HelpCommands.h"
#include "app/MainWindow.h"
#include "canvas/ItemPane.h"
#include "document/DocumentSession.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>

#include "app/Application.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "graph/GraphScene.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"





void MainWindow::connectActions()
{
    connect(m_fileSaveAction, &QAction::triggered, m_file, &FileCommands::onFileSaveAction);
    connect(m_fileSaveAsAction, &QAction::triggered, m_file, &FileCommands::onFileSaveAsAction);
    connect(m_fileCommandLineAction, &QAction::triggered, m_commandLine, &CommandLineCommands::onCommandLineAction);
    connect(m_fileExitAction, &QAction::triggered, this, &MainWindow::onFileExitAction);

    connect(m_runAutoAction, &QAction::toggled, this, &MainWindow::onRunAutoToggled);
    connect(m_runChangedAction, &QAction::triggered, this, &MainWindow::onRunChangesAction);
    connect(m_runSelectedAction, &QAction::triggered, this, &MainWindow::onRunSelectedAction);
    connect(m_runEverythingAction, &QAction::triggered, this, &MainWindow::onRunEverythingAction);
    connect(m_runStopAction, &QAction::triggered, this, &MainWindow::onRunStopAction);

    connect(m_viewLogAction, &QAction::toggled, this, &MainWindow::onLogPaneVisibilityToggled);
    m_add->connectCommands();
}




void MainWindow::updateCommandLineAction()
{
    if (m_fileCommandLineAction)
        m_fileCommandLineAction->setEnabled(!m_session->path().isEmpty() && m_scene && !m_scene->nodes().isEmpty());
}

void MainWindow::updateZoomActions()
{
    if (!m_graphPane)
        return;
    m_viewZoomInAction->setEnabled(m_graphPane->canZoomIn());
    m_viewZoomOutAction->setEnabled(m_graphPane->canZoomOut());
    m_viewZoomFitAction->setChecked(m_graphPane->isAutoZoom());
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
    m_fileBatchProcessAction->setEnabled(hasItems);
    m_viewNodeSummaryAction->setEnabled(hasItems);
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
    m_editDeleteAction->setEnabled(anySelected);
    m_viewZoomSelectedAction->setEnabled(!selected.isEmpty());
    m_viewCompareHeadersAction->setEnabled(selected.size() > 1 && m_scene->hasUpToDateSelection());
    m_viewCompareDataAction->setEnabled(m_scene->hasTwoUpToDateSelected());
    onShowStatusBarMessage(selectionText(selected.size(), selectedConnections.size()));
    // The end of every run comes through here too, often while the shown panel is still inside the
    // handler that started the run: rebuilding it then would delete it under its own feet.
    const bool shownAlready =
        selected.size() == 1 && m_itemPane->hasPanel() && m_itemPane->shownNode() == selected.first();
    if (!shownAlready)
        m_itemPane->setSelectedNodes(selected);
    onUpdateRunStatus();
}
