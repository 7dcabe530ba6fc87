#pragma once

#include <QObject>

class MainWindow;
class QMenu;

// The actions, menus, tool bar and shortcuts of a main window. The actions stay the window's; this
// makes them, arranges them and keeps their tool and status tips in step with their shortcuts.
class MainActions : public QObject
{
    Q_OBJECT

public:
    explicit MainActions(MainWindow *window);

    // The window's actions, then its menus and tool bar, then the keys that live on no menu entry.
    void createActions();
    void createMenusAndToolBar();
    void createShortcuts();
    // Each entry of the menu (and its submenus) shows its tool tip in the status bar.
    void setStatusTipsFromToolTips(QMenu *menu);
    // The tool bar's tool tips name the entry's shortcut.
    void appendShortcutsToToolTips();
    // The tool bar's icons in the size the preferences ask for.
    void applyToolbarIconSize();

private:
    MainWindow *m_window;
};
