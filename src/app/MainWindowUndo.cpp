// Undo and Redo: the session keeps the snapshots and swaps them in, the items the step left as
// they were keeping their results; the window shows the scene that became live, and the auto-run
// scheduler runs what kept none after the processing delay.

#include "app/EditCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/ItemPane.h"

#include "app/Application.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "document/AutoRunScheduler.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "settings/Colors.h"

#include <QAction>
#include <QSignalBlocker>

void MainWindow::initUndo()
{
    connect(m_actions->undoAction(), &QAction::triggered, this, &MainWindow::onEditUndo);
    connect(m_actions->redoAction(), &QAction::triggered, this, &MainWindow::onEditRedo);
    connect(m_session, &DocumentSession::undoStepsChanged, this, &MainWindow::updateUndoActions);
    connect(m_session, &DocumentSession::sceneReplaced, this, &MainWindow::showReplacedScene);
    m_session->receiveUndoSteps();
    m_edit->connectPaletteToScene();
    updateUndoActions();
}

bool MainWindow::isUndoTimerActive() const
{
    return m_autoRunScheduler && m_autoRunScheduler->isSettlingSwap();
}

void MainWindow::onEditUndo()
{
    if (m_scene->isRunning())
        return;
    // A pending edit becomes its own step before the list moves, never a step inside the restore.
    m_itemPane->clear();
    if (m_scene->isRunning()) {
        onGraphSelectionChanged();
        return;
    }
    // Nothing to undo: the selection stands, and so does its panel.
    if (!m_session->undo())
        onGraphSelectionChanged();
}

void MainWindow::onEditRedo()
{
    if (m_scene->isRunning())
        return;
    // A pending edit becomes its own step before the list moves, never a step inside the restore.
    m_itemPane->clear();
    if (m_scene->isRunning()) {
        onGraphSelectionChanged();
        return;
    }
    if (!m_session->redo())
        onGraphSelectionChanged();
}

void MainWindow::showReplacedScene(GraphScene *leaving, GraphScene *arriving)
{
    m_itemPane->clear();
    // A user who zoomed by hand keeps the view; otherwise the swapped-in graph is fitted.
    const bool autoZoom = m_graphPane->isAutoZoom();
    const QRectF visible = m_graphPane->visibleSceneRect();
    disconnect(m_actionPane, nullptr, leaving, nullptr);
    m_scene = arriving;
    if (Application *app = Application::instance()) {
        if (app->colors())
            m_scene->setBackgroundBrush(app->colors()->color(ColorRole(1)));
    }
    m_graphPane->setScene(m_scene);
    connectScene();
    m_edit->connectPaletteToScene();
    {
        const QSignalBlocker blocker(m_actions->snapToGridAction());
        m_actions->snapToGridAction()->setChecked(m_scene->isSnapToGrid());
    }
    m_graphPane->onZoomToFit();
    if (!autoZoom) {
        m_graphPane->setAutoZoom(false);
        m_graphPane->zoomToRect(visible);
    }
    onGraphSelectionChanged();
    updateItemStatusCounts();
    m_graphPane->viewport()->update();
    m_autoRunScheduler->restartAfterSwap();
}

void MainWindow::updateUndoActions()
{
    const bool canUndo = m_session->canUndo();
    m_actions->undoAction()->setText(canUndo ? QStringLiteral("&Undo %1").arg(m_session->undoHint())
                                      : QStringLiteral("&Undo"));
    m_actions->undoAction()->setEnabled(canUndo);
    const bool canRedo = m_session->canRedo();
    m_actions->redoAction()->setText(canRedo ? QStringLiteral("&Redo %1").arg(m_session->redoHint())
                                      : QStringLiteral("&Redo"));
    m_actions->redoAction()->setEnabled(canRedo);
}
