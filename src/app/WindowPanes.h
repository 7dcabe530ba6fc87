#pragma once

class ActionPane;
class GraphPane;
class HowDoIButton;
class ItemPane;
class LogPane;
class QSplitter;
class StatusBar;

// The widgets of a main window that its commands act on, as the window made them. The window hands
// a copy to each command that works on them; each lives as long as the window.
struct WindowPanes
{
    GraphPane *graphPane = nullptr;       // the canvas, in the centre
    ActionPane *actionPane = nullptr;     // the left pane: inputs, transforms, outputs, charts
    ItemPane *itemPane = nullptr;         // the right pane: the panel of the selected item
    LogPane *logPane = nullptr;           // below the canvas
    StatusBar *statusBar = nullptr;
    QSplitter *splitter = nullptr;        // holds the left pane, the centre and the right pane
    HowDoIButton *howDoIButton = nullptr; // on the tool bar
};
