#pragma once

#include "canvas/CanvasHost.h"

#include <QObject>

class ActionPane;
class DocumentSession;
class GraphScene;
class ItemPane;
class MainActions;
class QAction;
class QWidget;

// The edit commands of the main window that work on the live scene's selection: delete, disconnect,
// duplicate a branch, select all; and the palette's highlighting of the items of a kind.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the questions asked. The palette is the left pane, whose transform
    // buttons highlight the items of their kind; the right pane shows the selected item's panel.
    EditCommands(QWidget *window, DocumentSession *session, MainActions *actions, ActionPane *palette,
                 ItemPane *itemPane);

    // Connects Delete, Select All and the duplication key (Ctrl+D, made here) to the commands.
    void connectCommands();
    // A context-menu entry of the canvas that this answers goes to its command; false for others.
    bool connectCanvasEntry(CanvasHost::Command command, QAction *entry);
    // Hovering a transform button in the palette highlights the live scene's items of that kind;
    // again after Undo or Redo put another scene in place.
    void connectPaletteToScene();
    // Removes the selection's connections (0 outgoing, 1 incoming, 2 all) after asking when
    // column options downstream may be reset.
    void disconnectSelection(int mode);

public slots:
    void onEditDeleteAction();
    void onEditSelectAllAction();
    void onDisconnectFromSelected();
    void onDisconnectToSelected();
    void onDisconnectSelected();
    void onDuplicateBranch();

signals:
    // Delete took the selected items and connections away: the status counts and what follows the
    // selection are shown again.
    void selectionDeleted();

private:
    // The live scene: Undo and Redo put another one in place.
    GraphScene *scene() const;

    QWidget *m_window;
    DocumentSession *m_session;
    MainActions *m_actions;
    ActionPane *m_palette;
    ItemPane *m_itemPane;
};
