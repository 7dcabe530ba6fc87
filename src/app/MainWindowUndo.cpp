// Whole-scene undo: snapshots of the live scene taken before each edit, and Undo and Redo
// swapping a snapshot in as the live scene.

#include "app/MainWindow.h"
#include "canvas/ItemPane.h"

#include "app/Application.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "data/WaitCursor.h"
#include "graph/GraphScene.h"
#include "graph/UndoScope.h"
#include "settings/Colors.h"
#include "settings/Settings.h"

#include <QAction>
#include <QSignalBlocker>
#include <QTimer>

namespace {

constexpr int maxUndoScenes = 10;

// The window whose undo list receives the steps of every edit.
MainWindow *s_undoWindow = nullptr;

} // namespace

void MainWindow::initUndoAndEditCommands()
{
    m_undoTimer = new QTimer(this);
    m_undoTimer->setSingleShot(true);
    connect(m_undoTimer, &QTimer::timeout, this, &MainWindow::onProcessUndoRedoChanges);
    connect(m_editUndoAction, &QAction::triggered, this, &MainWindow::onEditUndo);
    connect(m_editRedoAction, &QAction::triggered, this, &MainWindow::onEditRedo);
    s_undoWindow = this;
    UndoScope::setHandlers(
        [](const QString &hint) {
            if (s_undoWindow)
                s_undoWindow->onPrepareUndo(hint);
        },
        [] {
            if (s_undoWindow)
                s_undoWindow->onFinishUndo();
        });
    connectEditCommands();
    connectPaletteToScene();
    updateUndoActions();
}

void MainWindow::releaseUndo()
{
    if (s_undoWindow == this) {
        s_undoWindow = nullptr;
        UndoScope::setHandlers(nullptr, nullptr);
    }
    if (m_undoTimer)
        m_undoTimer->stop();
    // Before the live scene goes: it may be one of the snapshots.
    const QList<GraphScene *> scenes = m_undoScenes;
    m_undoScenes.clear();
    m_undoIndex = -1;
    for (GraphScene *scene : scenes) {
        if (scene != m_scene)
            delete scene;
    }
}

bool MainWindow::isUndoTimerActive() const
{
    return m_undoTimer && m_undoTimer->isActive();
}

void MainWindow::onPrepareUndo(const QString &hint)
{
    if (!m_scene)
        return;
    // The copy holds the document as it was before this edit.
    saveAutoRecovery();
    WaitCursor waitCursor;
    if (m_undoIndex >= 0) {
        // The user edits after undoing: the states that Redo would return to are gone.
        for (int i = 0; i <= m_undoIndex && !m_undoScenes.isEmpty(); ++i) {
            GraphScene *scene = m_undoScenes.takeFirst();
            if (scene != m_scene)
                delete scene;
        }
        m_undoIndex = -1;
    }
    GraphScene *snapshot = m_scene->clone();
    snapshot->setUndoHint(hint);
    m_undoScenes.prepend(snapshot);
    while (m_undoScenes.size() > maxUndoScenes) {
        GraphScene *oldest = m_undoScenes.takeLast();
        if (oldest != m_scene)
            delete oldest;
    }
}

void MainWindow::onFinishUndo()
{
    WaitCursor waitCursor;
    if (!m_undoScenes.isEmpty() && m_undoIndex == -1 && m_undoScenes.first() != m_scene
        && m_scene->isSameAs(m_undoScenes.first())) {
        // The edit changed nothing.
        delete m_undoScenes.takeFirst();
    }
    updateUndoActions();
}

void MainWindow::onEditUndo()
{
    if (!m_scene || m_scene->isRunning())
        return;
    // A pending edit becomes its own step before the list moves, never a step inside the restore.
    m_itemPane->clear();
    if (m_scene->isRunning()) {
        onGraphSelectionChanged();
        return;
    }
    GraphScene *before = m_scene;
    WaitCursor waitCursor;
    if (m_undoIndex == -1) {
        // Keep the present state, so that Redo can come back to it.
        onPrepareUndo(QString());
        if (m_undoScenes.size() >= 2)
            m_undoIndex = 1;
    } else if (m_undoIndex < m_undoScenes.size() - 1) {
        ++m_undoIndex;
    }
    if (m_undoIndex >= 0 && m_undoIndex < m_undoScenes.size())
        restoreUndoSnapshot();
    updateUndoActions();
    // Nothing to undo: the selection stands, and so does its panel.
    if (m_scene == before)
        onGraphSelectionChanged();
}

void MainWindow::onEditRedo()
{
    if (!m_scene || m_scene->isRunning())
        return;
    // A pending edit becomes its own step before the list moves, never a step inside the restore.
    m_itemPane->clear();
    if (m_scene->isRunning()) {
        onGraphSelectionChanged();
        return;
    }
    GraphScene *before = m_scene;
    WaitCursor waitCursor;
    if (m_undoIndex > 0 && m_undoIndex < m_undoScenes.size()) {
        --m_undoIndex;
        restoreUndoSnapshot();
    }
    updateUndoActions();
    if (m_scene == before)
        onGraphSelectionChanged();
}

void MainWindow::restoreUndoSnapshot()
{
    if (m_undoIndex < 0 || m_undoIndex >= m_undoScenes.size())
        return;
    GraphScene *leaving = m_scene;
    GraphScene *arriving = m_undoScenes.at(m_undoIndex);
    if (leaving == arriving)
        return;
    m_itemPane->clear();
    // A user who zoomed by hand keeps the view; otherwise the swapped-in graph is fitted.
    const bool autoZoom = m_graphPane->isAutoZoom();
    const QRectF visible = m_graphPane->visibleSceneRect();
    if (m_undoScenes.contains(leaving)) {
        leaving->disconnect();
        disconnect(m_actionPane, nullptr, leaving, nullptr);
        leaving->setFileWatching(false);
        leaving->clearSelection();
    }
    m_scene = arriving;
    if (Application *app = Application::instance()) {
        if (app->colors())
            m_scene->setBackgroundBrush(app->colors()->color(ColorRole(1)));
    }
    m_scene->clearSelection();
    m_graphPane->setScene(m_scene);
    if (!m_undoScenes.contains(leaving))
        delete leaving;
    connectScene();
    connectPaletteToScene();
    {
        const QSignalBlocker blocker(m_editSnapToGridAction);
        m_editSnapToGridAction->setChecked(m_scene->isSnapToGrid());
    }
    m_scene->setFileWatching(true);
    m_graphPane->onZoomToFit();
    if (!autoZoom) {
        m_graphPane->setAutoZoom(false);
        m_graphPane->zoomToRect(visible);
    }
    onGraphSelectionChanged();
    m_graphPane->viewport()->update();
    m_undoTimer->stop();
    m_undoTimer->start(static_cast<int>(Settings::current()->processingDelay() * 1000));
}

void MainWindow::onProcessUndoRedoChanges()
{
    m_undoTimer->stop();
    if (!m_scene)
        return;
    m_scene->runChangesIfAutoRun();
    m_scene->clearSelection();
}

void MainWindow::clearUndoSnapshots()
{
    while (!m_undoScenes.isEmpty()) {
        GraphScene *scene = m_undoScenes.takeFirst();
        if (scene != m_scene)
            delete scene;
    }
    m_undoIndex = -1;
    updateUndoActions();
}

void MainWindow::updateUndoActions()
{
    const int n = m_undoScenes.size();
    const int i = m_undoIndex;
    if (n > 0 && i < n - 1) {
        m_editUndoAction->setText(QStringLiteral("&Undo %1").arg(m_undoScenes.at(i + 1)->undoHint()));
        m_editUndoAction->setEnabled(true);
    } else {
        m_editUndoAction->setText(QStringLiteral("&Undo"));
        m_editUndoAction->setEnabled(false);
    }
    if (i > 0 && i < n) {
        m_editRedoAction->setText(QStringLiteral("&Redo %1").arg(m_undoScenes.at(i)->undoHint()));
        m_editRedoAction->setEnabled(true);
    } else {
        m_editRedoAction->setText(QStringLiteral("&Redo"));
        m_editRedoAction->setEnabled(false);
    }
}
