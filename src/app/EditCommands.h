#pragma once

#include <QObject>

class MainWindow;

// The edit commands of the main window that work on the live scene's selection: delete, disconnect,
// duplicate a branch, select all; and the palette's highlighting of the items of a kind.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    explicit EditCommands(MainWindow *window);

    void connectCommands();
    // Hovering a transform button in the palette highlights the live scene's items of that kind.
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

private:
    MainWindow *m_window;
};
