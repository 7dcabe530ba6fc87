#pragma once

#include <QObject>

#include "app/WindowPanes.h"

class MainActions;
class QWidget;

// The View menu's pane switches: the tool bar, the left and right panes and their widths, the right
// pane on a second screen, and the keys that move the focus between the panes.
class PaneCommands : public QObject
{
    Q_OBJECT

public:
    // window: the window whose screen the right pane leaves for the other one.
    PaneCommands(QWidget *window, MainActions *actions, const WindowPanes &panes);
    // Connects the View menu's pane switches, the splitter, the screens and the focus keys
    // (Alt+Left, Alt+Right, made here) to the commands.
    void connectCommands();

public slots:
    void onToolBarVisibilityToggled(bool on);
    void onToolBarVisibilityChanged();
    void onActionPaneVisibilityToggled(bool on);
    void onItemPaneVisibilityToggled(bool on);
    void onHSplitterMoved(int pos, int index);
    void onEnableTwoScreenMode();
    void onTwoScreenModeToggled(bool on);
    void onCenterPaneFocus();
    void onRightPaneFocus();

private:
    // Takes the right pane out of the splitter as a maximised window of its own on the screen the
    // main window is not on; nothing happens with a single screen.
    void moveItemPaneToOtherScreen();
    // The right pane, back in the splitter, takes the width it had before it left.
    void restoreItemPaneWidth();

    QWidget *m_window;
    MainActions *m_actions;
    WindowPanes m_panes;
    // The widths of the side panes when they were hidden; a collapsed pane keeps no width of its own.
    int m_leftPaneWidth = 0;
    int m_rightPaneWidth = 0;
    // The width of the right pane in the splitter when it left for a screen of its own.
    int m_detachedPaneWidth = 0;
};
