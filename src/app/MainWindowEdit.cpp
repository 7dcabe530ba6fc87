// The edit commands of the main window that work on the live scene's selection: delete,
// disconnect, duplicate a branch, snap to grid, select all and by number, compare.

#include "app/MainWindow.h"
#include "app/ViewCommands.h"

#include "canvas/ActionPane.h"
#include "canvas/ItemPane.h"
#include "data/UpdateBlocker.h"
#include "data/WaitCursor.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/UndoScope.h"
#include "settings/Prompter.h"

#include <QAction>
#include <QKeySequence>
#include <QShortcut>

void MainWindow::connectEditCommands()
{
    connect(m_editDeleteAction, &QAction::triggered, this, &MainWindow::onEditDeleteAction);
    connect(m_editSelectAllAction, &QAction::triggered, this, &MainWindow::onEditSelectAllAction);
    connect(m_editSnapToGridAction, &QAction::toggled, m_view, &ViewCommands::onSnapToGridToggled);
    connect(m_viewCompareHeadersAction, &QAction::triggered, m_view, &ViewCommands::onCompareHeaders);
    connect(m_viewCompareDataAction, &QAction::triggered, m_view, &ViewCommands::onCompareDatasets);

    // The window's shortcuts exist already; they are found by their keys.
    const QList<QShortcut *> shortcuts = findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly);
    for (QShortcut *shortcut : shortcuts) {
        const QKeySequence key = shortcut->key();
        if (key == QKeySequence(QStringLiteral("Ctrl+D")))
            connect(shortcut, &QShortcut::activated, this, &MainWindow::onDuplicateBranch);
        for (int i = 1; i <= 9; ++i) {
            if (key == QKeySequence(QStringLiteral("Ctrl+%1").arg(i)))
                connect(shortcut, &QShortcut::activated, m_view, [this, i] { m_view->onSelectByNumber(i - 1, false); });
            else if (key == QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(i)))
                connect(shortcut, &QShortcut::activated, m_view, [this, i] { m_view->onSelectByNumber(i - 1, true); });
        }
    }
    if (m_scene)
        m_editSnapToGridAction->setChecked(m_scene->isSnapToGrid());
}

void MainWindow::connectPaletteToScene()
{
    // Hovering a transform button in the palette highlights the items of that kind.
    connect(m_actionPane, &ActionPane::highlightTransformNodes, m_scene, &GraphScene::onHighlightTransformNodes);
}

void MainWindow::onEditDeleteAction()
{
    if (!m_scene || m_scene->isRunning())
        return;
    // The panel delivers its pending edit while its item still stands.
    m_itemPane->clear();
    m_scene->deleteSelected();
    updateItemStatusCounts();
    onGraphSelectionChanged();
}

void MainWindow::disconnectSelection(int mode)
{
    if (!m_scene)
        return;
    const int atRisk = m_scene->columnOptionsAtRisk(mode != Node::Outgoing);
    if (atRisk >= 1) {
        const QString question =
            QStringLiteral("This disconnection may reset %1 column related option(s) downstream. Are you sure you want "
                           "to do that?\n\nNote that you can insert a transform by selecting an exiting connection "
                           "then adding a transform.")
                .arg(atRisk);
        if (!Prompter::current()->confirmDisconnect(this, question))
            return;
    }
    WaitCursor waitCursor;
    UndoScope undo(QStringLiteral("disconnect"));
    m_scene->disconnectSelected(mode);
}

void MainWindow::onDisconnectFromSelected()
{
    disconnectSelection(Node::Outgoing);
}

void MainWindow::onDisconnectToSelected()
{
    disconnectSelection(Node::Incoming);
}

void MainWindow::onDisconnectSelected()
{
    disconnectSelection(Node::AllConnections);
}

void MainWindow::onDuplicateBranch()
{
    if (!m_scene || m_scene->isRunning())
        return;
    m_scene->onDuplicateBranch();
}


void MainWindow::onEditSelectAllAction()
{
    if (!m_scene || m_scene->isRunning())
        return;
    WaitCursor waitCursor;
    // The right pane would rebuild its panel at every item's selection.
    UpdateBlocker blocker(m_itemPane);
    m_scene->selectAll();
}



