#pragma once

#include "app/WindowPanes.h"
#include "canvas/CanvasHost.h"
#include "graph/Node.h"

#include <QObject>
#include <QPointer>

class DocumentSession;
class FindItemsDialog;
class GraphScene;
class MainActions;
class QAction;
class QWidget;

// What the main window's View menu, keys and status bar do to the canvas: zoom and the magnifier,
// finding items, the item summary, the timing profile, selecting items by status or number, the
// grid, comparisons, and what the canvas shows (comments, changes, warnings, tool tips).
class ViewCommands : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the find window and the dialogs.
    ViewCommands(QWidget *window, DocumentSession *session, MainActions *actions, const WindowPanes &panes);

    // Connects the View menu's actions, the zoom button, the status icons and the selection keys
    // (Ctrl+arrows, Ctrl+K, Ctrl+1..9, made here) to the commands.
    void connectCommands();
    // A context-menu entry of the canvas that this answers goes to its command; false for others.
    bool connectCanvasEntry(CanvasHost::Command command, QAction *entry);

    FindItemsDialog *findItemsDialog() const;
    // Zoom In and Zoom Out as far as the canvas can go, Zoom to Fit as the canvas now fits.
    void updateZoomActions();
    // Every processable, up-to-date item shows its share of their summed processing time.
    void updateTimingProfile();
    void hideTimingBars();

public slots:
    void onZoomToFitToggled(bool on);
    void onZoomIn();
    void onZoomOut();
    void onZoomSelected();
    void onMagnifyUnderCursor(bool on);
    void onZoomButtonClicked();
    void onFind();
    void onFindItemsDialogDestroyed(QObject *object);
    void onViewNodeSummary();
    void onViewTimingProfileToggled(bool on);
    void onSelectIconsOfType(NodeStatusIcon icon);
    void onCtrlKeyUp();
    void onCtrlKeyDown();
    void onCtrlKeyLeft();
    void onCtrlKeyRight();
    void onSetFocusToTransformFilter();
    void onShowNodeFullscreen();
    void onHelp();
    // Ctrl+1..9 selects the n-th input from the top, Ctrl+Shift+1..9 the n-th output (index from 0).
    void onSelectByNumber(int index, bool output);
    void onCompareDatasets();
    void onCompareHeaders();
    void onSnapToGridToggled(bool on);
    void onShowCommentsToggled(bool on);
    void onShowChangesToggled(bool on);
    void onShowWarningsToggled(bool on);
    void onShowCenterToolTipsOffToggled(bool on);
    void onShowCenterToolTipsBriefToggled(bool on);
    void onShowCenterToolTipsDetailedToggled(bool on);

signals:
    // Warnings are shown or no longer: the items' status icons count differently.
    void statusIconsChanged();

private:
    // The live scene: Undo and Redo put another one in place.
    GraphScene *scene() const;

    QWidget *m_window;
    DocumentSession *m_session;
    MainActions *m_actions;
    WindowPanes m_panes;
    QPointer<FindItemsDialog> m_findItemsDialog;
};
