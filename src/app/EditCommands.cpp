#include "app/EditCommands.h"

#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/ViewCommands.h"

#include "canvas/ActionPane.h"
#include "canvas/ItemPane.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/UndoScope.h"
#include "settings/Prompter.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QKeySequence>
#include <QShortcut>

EditCommands::EditCommands(MainWindow *window) : QObject(window), m_window(window) {}

void EditCommands::connectCommands()
{
    connect(m_window->actions()->deleteAction(), &QAction::triggered, this, &EditCommands::onEditDeleteAction);
    connect(m_window->actions()->selectAllAction(), &QAction::triggered, this, &EditCommands::onEditSelectAllAction);
    connect(m_window->actions()->snapToGridAction(), &QAction::toggled, m_window->view(),
            &ViewCommands::onSnapToGridToggled);
    connect(m_window->actions()->compareHeadersAction(), &QAction::triggered, m_window->view(),
            &ViewCommands::onCompareHeaders);
    connect(m_window->actions()->compareDataAction(), &QAction::triggered, m_window->view(),
            &ViewCommands::onCompareDatasets);

    // The window's shortcuts exist already; they are found by their keys.
    const QList<QShortcut *> shortcuts =
        m_window->findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly);
    for (QShortcut *shortcut : shortcuts) {
        const QKeySequence key = shortcut->key();
        if (key == QKeySequence(QStringLiteral("Ctrl+D")))
            connect(shortcut, &QShortcut::activated, this, &EditCommands::onDuplicateBranch);
        for (int i = 1; i <= 9; ++i) {
            if (key == QKeySequence(QStringLiteral("Ctrl+%1").arg(i)))
                connect(shortcut, &QShortcut::activated, m_window->view(),
                        [this, i] { m_window->view()->onSelectByNumber(i - 1, false); });
            else if (key == QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(i)))
                connect(shortcut, &QShortcut::activated, m_window->view(),
                        [this, i] { m_window->view()->onSelectByNumber(i - 1, true); });
        }
    }
    if (m_window->scene())
        m_window->actions()->snapToGridAction()->setChecked(m_window->scene()->isSnapToGrid());
}

void EditCommands::connectPaletteToScene()
{
    // Hovering a transform button in the palette highlights the items of that kind.
    connect(m_window->actionPane(), &ActionPane::highlightTransformNodes, m_window->scene(),
            &GraphScene::onHighlightTransformNodes);
}

void EditCommands::onEditDeleteAction()
{
    if (!m_window->scene() || m_window->scene()->isRunning())
        return;
    // The panel delivers its pending edit while its item still stands.
    m_window->itemPane()->clear();
    m_window->scene()->deleteSelected();
    m_window->updateItemStatusCounts();
    m_window->onGraphSelectionChanged();
}

void EditCommands::disconnectSelection(int mode)
{
    if (!m_window->scene())
        return;
    const int atRisk = m_window->scene()->columnOptionsAtRisk(mode != Node::Outgoing);
    if (atRisk >= 1) {
        const QString question =
            QStringLiteral(
                "This disconnection may reset %1 column related option(s) downstream. Are you sure you want "
                "to do that?\n\nNote that you can insert a transform by selecting an exiting connection "
                "then adding a transform.")
                .arg(atRisk);
        if (!Prompter::current()->confirmDisconnect(m_window, question))
            return;
    }
    WaitCursor waitCursor;
    UndoScope undo(QStringLiteral("disconnect"));
    m_window->scene()->disconnectSelected(mode);
}

void EditCommands::onDisconnectFromSelected()
{
    disconnectSelection(Node::Outgoing);
}

void EditCommands::onDisconnectToSelected()
{
    disconnectSelection(Node::Incoming);
}

void EditCommands::onDisconnectSelected()
{
    disconnectSelection(Node::AllConnections);
}

void EditCommands::onDuplicateBranch()
{
    if (!m_window->scene() || m_window->scene()->isRunning())
        return;
    m_window->scene()->onDuplicateBranch();
}

void EditCommands::onEditSelectAllAction()
{
    if (!m_window->scene() || m_window->scene()->isRunning())
        return;
    WaitCursor waitCursor;
    // The right pane would rebuild its panel at every item's selection.
    UpdateBlocker blocker(m_window->itemPane());
    m_window->scene()->selectAll();
}
