#pragma once

#include <QObject>

class MainWindow;

// The View menu's pane switches: the tool bar, the left and right panes and their widths, the right
// pane on a second screen, and the keys that move the focus between the panes.
class PaneCommands : public QObject
{
    Q_OBJECT

public:
    explicit PaneCommands(MainWindow *window);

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
    MainWindow *m_window;
    // The widths of the side panes when they were hidden; a collapsed pane keeps no width of its own.
    int m_leftPaneWidth = 0;
    int m_rightPaneWidth = 0;
};
