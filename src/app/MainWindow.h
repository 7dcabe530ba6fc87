#pragma once

#include <QList>
#include <QLocale>
#include <QMainWindow>
#include <QPointF>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

#include "app/ApplicationContext.h"
#include "canvas/CanvasHost.h"
#include "graph/Node.h"

class ActionPane;
class AddCommands;
class AutoRunScheduler;
class DocumentCommands;
class EditCommands;
class FileCommands;
struct CommandLineArgs;
class CommandLineCommands;
class ConsoleReport;
class DocumentSession;
class HelpCommands;
class GraphPane;
class GraphScene;
class HowDoIButton;
class ItemPane;
class LogPane;
class MainActions;
class Node;
class PaneCommands;
class PreferencesCommands;
class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QSplitter;
class QTimer;
class QToolBar;
class StatusBar;
class Transform;
class ThemeCommands;
class TransformNode;
class ViewCommands;
struct WindowPanes;

// The program's main window: menus, tool bar, the panes around the graph, the log pane and the
// status bar, and the host of every run the user starts.
class MainWindow : public QMainWindow, public CanvasHost, public ProgramWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // A window for the arguments (without the program name), read as the program reads them.
    explicit MainWindow(const QStringList &arguments, QWidget *parent = nullptr);
    // The program's window for arguments already read, with the report their errors go to.
    MainWindow(const CommandLineArgs &args, std::unique_ptr<ConsoleReport> report, QWidget *parent = nullptr);
    ~MainWindow() override;

    // ---- Window, actions and runs (MainWindow.cpp, MainWindowActions.cpp, MainWindowRun.cpp) ----

    // Whether Run > Auto Run is checked.
    bool isAutoRun() const override;

    GraphPane *graphPane() const { return m_graphPane; }
    ActionPane *actionPane() const { return m_actionPane; }
    ItemPane *itemPane() const { return m_itemPane; }
    LogPane *logPane() const { return m_logPane; }
    // The splitter of the side panes and the canvas.
    QSplitter *splitter() const { return m_hSplitter; }
    StatusBar *statusBarWidget() const { return m_statusBar; }


    // Connects the live scene to the window and its panes.
    void connectScene();
    void updateCommandLineAction();
    void updateZoomActions();
    void updateMemoryUsage() override;
    void updateItemStatusCounts();
    // Enabled states that follow the number of items (after items are added or deleted, a run ends).
    void refreshAfterGraphChange();

    // The window icon shown during a run: the application icon with the progress painted over it.
    static QPixmap progressIcon(int percentage);
    // The first-start rectangle on a screen with the given available area; false (maximise) when
    // the screen is too small or unknown.
    static bool defaultGeometry(const QRect &available, QRect *geometry);

public slots:
    void onChangeNeedsSave();

    void onRunAutoToggled(bool on);
    void onRunChangesAction();
    void onRunSelectedAction();
    void onRunEverythingAction();
    void onRunStopAction();
    void onUpdateRunStatus();
    void onAllowUserInteraction(bool allow);
    void onShowProgress(int percentage);
    void onShowStatusBarMessage(const QString &message);
    void onShowTempMessage(const QString &message);
    void onShowWarningMessage(const QString &message);
    void onCompletedTransforms();
    void onNodeDataChanged(Node *node);
    void onNodeParameterChanged(TransformNode *node);
    void onNodesChanged();
    void onNodesPosChanged();
    void onNodeCommentChange(Node *node);
    void onGraphSelectionChanged();
    // A letter typed on the canvas with one note selected goes into the note's panel.
    void onAppendToNote(QChar c);

    void onShowLogMessage(const QString &message);
    void onShowLogMessage(Node *node);
    void onLogPaneSizeChanged();
    void onLogPaneVisibilityToggled(bool on);
    void onUpdateSelectedDataCellsSummary();

    void onFileExitAction();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The window's own actions: Exit, the Run menu and the log pane.
    void connectActions();
    void createPanes();
    // The panes as the commands are handed them.
    WindowPanes commandPanes() const;
    // The window's commands, made once the panes are there, in the order they need each other.
    void createCommands(const CommandLineArgs &args);
    // Each command connects the actions, keys and buttons it serves.
    void connectCommands();
    // A command emptied the document: the graph's and the selection's displays follow.
    void showEmptiedDocument();
    // The folders the file dialogs start in, as the last run left them.
    void loadRememberedFolders();
    // The right pane shown on a screen of its own (Two Screen Mode).
    bool isItemPaneDetached() const;
    void restoreWindowGeometry();
    // Puts the run controls of the Run menu and tool bar into the auto-run or manual layout.
    void applyRunLayout(bool autoRun);
    void runFromMenu(int mode);
    // After a run: once the rows transformed so far pass the next power of ten, a balloon says so.
    void announceRowsMilestone();
    // The text of that balloon for 10 to the power.
    static QString rowsMilestoneText(int power);
    // Every item's move is handled: the next position change of a selected item begins a new move.
    void endMoves();

    QSplitter *m_hSplitter = nullptr;
    QSplitter *m_vSplitter = nullptr;
    ItemPane *m_itemPane = nullptr;
    // Auto run's clock for the live scene: option changes start its delay, Undo and Redo too.
    AutoRunScheduler *m_autoRunScheduler = nullptr;
    LogPane *m_logPane = nullptr;
    GraphPane *m_graphPane = nullptr;
    ActionPane *m_actionPane = nullptr;
    StatusBar *m_statusBar = nullptr;
    // The layout of the run controls now shown (true: auto run); a switch of Auto Run during a
    // run is applied when the run ends.
    bool m_runLayoutAuto = true;

    // ---- The document and the command line (DocumentCommands, MainWindowCommandLine.cpp) ----
public:
    // The open document the window shows.
    DocumentSession *session() const override { return m_session; }
    QWidget *asWidget() override { return this; }
    // The live scene; never null.
    GraphScene *scene() const { return m_scene; }

    // The first plain argument, absolute against the working folder; empty when none.
    QString commandLineDocument() const;
    // Opens the command-line document when there is one.
    void openCommandLineDocument();

private:
    void connectItemPane();
    // Builds the window, in the order the program's start needs, for the arguments read.
    void build(const CommandLineArgs &args);
    void takeCommandLine(const CommandLineArgs &args);

    DocumentSession *m_session = nullptr;
    // The session's live scene, as the window shows it.
    GraphScene *m_scene = nullptr;
    std::unique_ptr<ConsoleReport> m_console;
    bool m_newWindow = false;
    QString m_commandLineDocument;
    // ---- end of the documents and command-line block ----

    // ---- Undo and the edit commands (MainWindowUndo.cpp, EditCommands) ----
public:
    EditCommands *edit() const { return m_edit; }
    // The delay after Undo or Redo is running: the swapped-in scene has not run yet.
    bool isUndoTimerActive() const;
    AutoRunScheduler *autoRunScheduler() const { return m_autoRunScheduler; }
    void updateUndoActions();

public slots:
    void onEditUndo();
    void onEditRedo();

private:
    // Hands the undo steps of every edit to this window and connects Undo and Redo.
    void initUndo();
    // Undo or Redo made another scene the live one: the window shows it instead.
    void showReplacedScene(GraphScene *leaving, GraphScene *arriving);

    EditCommands *m_edit = nullptr;
    // ---- end of the undo and edit commands block ----

    // ---- Adding items (AddCommands) ----
public:
    AddCommands *add() const { return m_add; }

private:
    AddCommands *m_add = nullptr;
    // ---- end of adding items ----

    // ---- The window as the canvas's host (MainWindowCanvas.cpp) ----
public:
    // CanvasHost
    QAction *windowAction(WindowAction which) const override;
    void connectCommand(Command command, QAction *entry) override;
    void dropFiles(const QList<QUrl> &urls, QPointF scenePos) override;
    void dropText(const QString &text, QPointF scenePos) override;
    // ---- end of the canvas block ----

    // ---- Auto-recovery, the view and the window on its screen (MainWindowRecovery.cpp, MainWindowView.cpp) ----
public:
    // Asks whether to open the recovery copy left by an earlier run; its path when the user agreed.
    QString offerAutoRecovery();

    // The status-bar text of a selection: "3 items + 1 conection selected"; empty for none.
    static QString selectionText(int items, int connections);
    // The geometry moved into the available area (and no larger than it).
    static QRect fittedGeometry(const QRect &geometry, const QRect &available);
    // Whether this is the program's own window (not one built inside a tool or a test): only that
    // window offers the recovery copy and makes the start-up choice.
    static bool isProgramWindow();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // What the window shows again when a command tells it so.
    void connectCommandSignals();
    // Keeps the window inside the available area of its screen.
    void keepWithinScreen();
    bool m_keepingWithinScreen = false;
    // ---- end of recovery and the view ----

    // ---- The window's commands, each a class of its own made by the window ----
public:
    // The window's actions, menus and tool bar.
    MainActions *actions() const { return m_actions; }
    ViewCommands *view() const { return m_view; }
    FileCommands *file() const { return m_file; }
    DocumentCommands *documents() const { return m_documents; }
    PaneCommands *panes() const { return m_panes; }
    ThemeCommands *theme() const { return m_theme; }
    CommandLineCommands *commandLine() const { return m_commandLine; }
    PreferencesCommands *preferences() const { return m_preferences; }

private:
    MainActions *m_actions = nullptr;
    ViewCommands *m_view = nullptr;
    FileCommands *m_file = nullptr;
    DocumentCommands *m_documents = nullptr;
    PaneCommands *m_panes = nullptr;
    ThemeCommands *m_theme = nullptr;
    CommandLineCommands *m_commandLine = nullptr;
    PreferencesCommands *m_preferences = nullptr;
    // ---- end of the window's commands ----

    // ---- Help, guidance and the update check (HelpCommands) ----
public:
    HelpCommands *help() const { return m_help; }
    HowDoIButton *howDoIButton() const { return m_howDoIButton; }

private:
    HelpCommands *m_help = nullptr;
    HowDoIButton *m_howDoIButton = nullptr;
    // The pane widths from before an empty canvas hid the right pane: what the window keeps for the
    // next start while the pane is hidden.
    QList<int> m_widthsBeforeRightPaneHidden;
    // ---- end of help, guidance and the update check ----
};
