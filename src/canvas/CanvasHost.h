#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QUrl>

class QAction;

// What the graph view asks of the window it sits in: the window's own actions that its context menu
// shows as they are, the window's commands behind the menu's other entries, and adding what is dropped
// on the canvas. The main window implements it and hands itself to the view.
class CanvasHost
{
public:
    // The window's actions the context menu shows unchanged (texts, shortcuts, enabled states).
    enum class WindowAction { RunChanges, RunSelected, ZoomSelected, CompareHeaders, CompareData, Delete };
    // The window's commands behind context-menu entries. The entries of inputs and notes carry the
    // clicked scene point as their data.
    enum class Command {
        ShowFullscreen,
        Help,
        InputFromFile,
        InputFromClipboard,
        OutputToFile,
        OutputToChart,
        NoteAuto,
        NoteAbove,
        NoteRight,
        NoteBelow,
        NoteLeft,
        Disconnect,
        DisconnectUpstream,
        DisconnectDownstream
    };

    virtual ~CanvasHost();

    // Null when the window has no such action.
    virtual QAction *windowAction(WindowAction which) const = 0;
    // Makes the entry, when triggered, run the window's command (the entry is the command's sender).
    virtual void connectCommand(Command command, QAction *entry) = 0;
    // Files or folders dropped at a scene point.
    virtual void dropFiles(const QList<QUrl> &urls, QPointF scenePos) = 0;
    // Text dropped at a scene point.
    virtual void dropText(const QString &text, QPointF scenePos) = 0;
};
