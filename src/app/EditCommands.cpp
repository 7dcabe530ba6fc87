/*
 * Turns menu actions, the Ctrl+D shortcut and canvas menu entries into edits of the live scene's
 * selection. The commands ask the session for the scene each time they run, so their connections
 * outlast a change of scene; the palette's connection is bound to one scene object and has to be
 * made again for the next. The three disconnect slots share one routine and differ only in the
 * mode they pass. Delete, duplicate and select all do nothing while the scene is running.
 */
#include "app/EditCommands.h"

#include "app/MainActions.h"

#include "canvas/ActionPane.h"
#include "canvas/ItemPane.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/UndoScope.h"
#include "settings/Prompter.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QShortcut>
#include <QWidget>

EditCommands::EditCommands(QWidget *window, DocumentSession *session, MainActions *actions, ActionPane *palette,
                           ItemPane *itemPane)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_actions(actions)
    , m_palette(palette)
    , m_itemPane(itemPane)
{
}

GraphScene *EditCommands::scene() const
{
    return m_session->scene();
}

void EditCommands::connectCommands()
{
    connect(m_actions->deleteAction(), &QAction::triggered, this, &EditCommands::onEditDeleteAction);
    connect(m_actions->selectAllAction(), &QAction::triggered, this, &EditCommands::onEditSelectAllAction);
    connect(makeWindowShortcut(m_window, QStringLiteral("Ctrl+D")), &QShortcut::activated, this,
            &EditCommands::onDuplicateBranch);
}

bool EditCommands::connectCanvasEntry(CanvasHost::Command command, QAction *entry)
{
    switch (command) {
    case CanvasHost::Command::Disconnect:
        connect(entry, &QAction::triggered, this, &EditCommands::onDisconnectSelected);
        return true;
    case CanvasHost::Command::DisconnectUpstream:
        connect(entry, &QAction::triggered, this, &EditCommands::onDisconnectToSelected);
        return true;
    case CanvasHost::Command::DisconnectDownstream:
        connect(entry, &QAction::triggered, this, &EditCommands::onDisconnectFromSelected);
        return true;
    // Nothing was connected here, so the caller can still give the entry to another handler.
    default:
        return false;
    }
}

void EditCommands::connectPaletteToScene()
{
    // The connection is to the scene itself: it goes with the scene when another one takes its place.
    connect(m_palette, &ActionPane::highlightTransformNodes, scene(), &GraphScene::onHighlightTransformNodes);
}

void EditCommands::onEditDeleteAction()
{
    if (scene()->isRunning())
        return;
    // The panel delivers its pending edit while its item still stands.
    m_itemPane->clear();
    scene()->deleteSelected();
    emit selectionDeleted();
}

void EditCommands::disconnectSelection(int mode)
{
    // The argument is false for Outgoing alone and true for the two modes that also cut incoming
    // connections. A count of 0 skips the question and disconnects at once.
    const int atRisk = scene()->columnOptionsAtRisk(mode != Node::Outgoing);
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
    // Opened after the question, so a refusal leaves no undo scope behind. It lasts until the
    // function returns and so spans the whole disconnection.
    UndoScope undo(QStringLiteral("disconnect"));
    scene()->disconnectSelected(mode);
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
    if (scene()->isRunning())
        return;
    scene()->onDuplicateBranch();
}

void EditCommands::onEditSelectAllAction()
{
    if (scene()->isRunning())
        return;
    // Declared before the blocker and therefore destroyed after it: the wait cursor still covers
    // what the pane does when its updates are released.
    WaitCursor waitCursor;
    // The right pane would rebuild its panel at every item's selection.
    UpdateBlocker blocker(m_itemPane);
    scene()->selectAll();
}
