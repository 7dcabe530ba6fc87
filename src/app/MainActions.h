/*
 * Gives the rest of the program one place to reach the main window's commands as QAction objects.
 * MainWindow::build creates the object, calls createActions and then createMenusAndToolBar, and
 * hands the pointer to the command classes, which fetch what they need through the getters. The
 * tip methods run near the end of build, after the window has added its own tool bar entries, so
 * those entries are covered too. An action's checked and enabled flags are shared state: a change
 * made through one getter is seen by each holder of that action.
 */
#pragma once

#include <QObject>

// Only pointers and references to these types appear below, so declarations are enough; code that
// uses what a getter returns must include the Qt header itself.
class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QMenuBar;
class QShortcut;
class QString;
class QToolBar;
class QWidget;

// The actions, menus and tool bar of a main window: this makes and owns them (as children of the
// window), arranges them and keeps their tool and status tips in step with their shortcuts. Each
// command connects the actions it serves.
class MainActions : public QObject
{
    Q_OBJECT

public:
    // Needs a real window, since it becomes the parent of what is created later; the constructor
    // itself makes no actions.
    explicit MainActions(QMainWindow *window);

    // The window's actions, then its menus and tool bar.
    void createActions();
    // Call it once and after createActions, whose pointers it places on the menus and the bar.
    void createMenusAndToolBar();
    // Each entry of the menu (and its submenus) shows its tool tip in the status bar.
    void setStatusTipsFromToolTips(QMenu *menu);
    // The tool bar's tool tips name the entry's shortcut.
    void appendShortcutsToToolTips();
    // The tool bar's icons in the size the preferences ask for.
    void applyToolbarIconSize();

    // The getters return plain pointers that stay owned by Qt's parent tree: callers must not
    // delete them, and they get null before the create methods have run.
    QMenuBar *menuBar() const { return m_menuBar; }
    QMenu *fileMenu() const { return m_menuFile; }
    // A submenu of the File menu, created without entries; the code that tracks recent documents
    // fills it.
    QMenu *recentDocumentsMenu() const { return m_fileRecentDocsMenu; }
    QMenu *editMenu() const { return m_menuEdit; }
    // Holds the auto-run layout at first, and its contents change when Auto Run is switched off,
    // so callers should not rely on fixed positions in it.
    QMenu *runMenu() const { return m_menuRun; }
    QMenu *viewMenu() const { return m_menuView; }
    QMenu *helpMenu() const { return m_menuHelp; }
    // The bar itself; toolBarAction is the menu entry that shows or hides it.
    QToolBar *mainToolBar() const { return m_mainToolBar; }
    QAction *newAction() const { return m_fileNewAction; }
    QAction *openAction() const { return m_fileOpenAction; }
    QAction *openRecentAction() const { return m_fileOpenRecentAction; }
    QAction *newWindowAction() const { return m_fileNewWindowAction; }
    QAction *notesAction() const { return m_fileNotesAction; }
    QAction *saveAction() const { return m_fileSaveAction; }
    QAction *saveAsAction() const { return m_fileSaveAsAction; }
    QAction *batchProcessAction() const { return m_fileBatchProcessAction; }
    QAction *commandLineAction() const { return m_fileCommandLineAction; }
    QAction *exitAction() const { return m_fileExitAction; }
    QAction *undoAction() const { return m_editUndoAction; }
    QAction *redoAction() const { return m_editRedoAction; }
    QAction *snapToGridAction() const { return m_editSnapToGridAction; }
    QAction *selectAllAction() const { return m_editSelectAllAction; }
    QAction *deleteAction() const { return m_editDeleteAction; }
    QAction *localeAction() const { return m_editLocaleAction; }
    QAction *preferencesAction() const { return m_editPreferencesAction; }
    // Its checked state answers whether changes run by themselves; there is no separate flag in
    // this class.
    QAction *autoRunAction() const { return m_runAutoAction; }
    // The entry reads "Run Unprocessed" on screen, while the member behind it is called
    // m_runChangedAction.
    QAction *runChangesAction() const { return m_runChangedAction; }
    QAction *runSelectedAction() const { return m_runSelectedAction; }
    QAction *runEverythingAction() const { return m_runEverythingAction; }
    QAction *runStopAction() const { return m_runStopAction; }
    QAction *zoomFitAction() const { return m_viewZoomFitAction; }
    QAction *zoomInAction() const { return m_viewZoomInAction; }
    QAction *zoomOutAction() const { return m_viewZoomOutAction; }
    QAction *zoomSelectedAction() const { return m_viewZoomSelectedAction; }
    QAction *magnifyAction() const { return m_viewZoomMagnifyAction; }
    QAction *findAction() const { return m_viewFindAction; }
    QAction *compareHeadersAction() const { return m_viewCompareHeadersAction; }
    QAction *compareDataAction() const { return m_viewCompareDataAction; }
    // The command the user sees as Item Summary; its member says node where the getter says item.
    QAction *itemSummaryAction() const { return m_viewNodeSummaryAction; }
    QAction *timingProfileAction() const { return m_viewTimingProfileAction; }
    QAction *commentsAction() const { return m_viewCommentsAction; }
    QAction *changesAction() const { return m_viewChangesAction; }
    QAction *warningsAction() const { return m_viewWarningsAction; }
    // The three tip levels exclude each other: checking one through its getter unchecks the
    // others.
    QAction *toolTipsOffAction() const { return m_viewToolTipsOff; }
    QAction *toolTipsBriefAction() const { return m_viewToolTipsBrief; }
    QAction *toolTipsDetailedAction() const { return m_viewToolTipsDetailed; }
    QAction *toolBarAction() const { return m_viewToolBarAction; }
    // The left pane is the action pane and, two lines below, the right pane is the item pane; the
    // getters use the screen side, the members the pane's name.
    QAction *leftPaneAction() const { return m_viewActionPaneAction; }
    QAction *logPaneAction() const { return m_viewLogAction; }
    QAction *rightPaneAction() const { return m_viewItemPaneAction; }
    QAction *toggleThemeAction() const { return m_viewToggleThemeAction; }
    // MainWindow::closeEvent unchecks it with signals blocked when the right pane is detached, and
    // then calls the pane code directly.
    QAction *twoScreensAction() const { return m_viewTwoScreensAction; }
    QAction *helpAction() const { return m_helpAction; }
    QAction *introVideoAction() const { return m_helpIntroVideoAction; }
    QAction *quickStartAction() const { return m_helpQuickStartAction; }
    QAction *expertTipsAction() const { return m_helpExpertTipsAction; }
    QAction *keyboardShortcutsAction() const { return m_helpKeyboardShortcutsAction; }
    QAction *faqAction() const { return m_helpFAQAction; }
    QAction *forumAction() const { return m_helpForumAction; }
    QAction *supportAction() const { return m_helpSupportAction; }
    QAction *checkForUpdatesAction() const { return m_helpCheckForUpdatesAction; }
    QAction *newsletterAction() const { return m_helpSubscribeToNewsletterAction; }
    QAction *aboutAction() const { return m_helpAboutAction; }

private:
    // Parent of the actions, menu bar and tool bar. It is also this object's own parent, so it is
    // not owned here.
    QMainWindow *m_window;

    QMenuBar *m_menuBar = nullptr;
    QMenu *m_menuFile = nullptr;
    QMenu *m_fileRecentDocsMenu = nullptr;
    QMenu *m_menuEdit = nullptr;
    QMenu *m_menuRun = nullptr;
    QMenu *m_menuView = nullptr;
    // Has no getter: it is reached as a submenu of the View menu.
    QMenu *m_menuShowToolTips = nullptr;
    QMenu *m_menuHelp = nullptr;
    QToolBar *m_mainToolBar = nullptr;
    // Keeps a single tip level checked. It has no getter, as the exclusion works without help from
    // callers.
    QActionGroup *m_toolTipsGroup = nullptr;
    // The action members from here on are null until createActions fills them. Each name is
    // repeated there as the action's object name.
    QAction *m_fileNewAction = nullptr;
    QAction *m_fileOpenAction = nullptr;
    QAction *m_fileOpenRecentAction = nullptr;
    QAction *m_fileNewWindowAction = nullptr;
    QAction *m_fileNotesAction = nullptr;
    QAction *m_fileSaveAction = nullptr;
    QAction *m_fileSaveAsAction = nullptr;
    QAction *m_fileBatchProcessAction = nullptr;
    QAction *m_fileCommandLineAction = nullptr;
    QAction *m_fileExitAction = nullptr;
    QAction *m_editUndoAction = nullptr;
    QAction *m_editRedoAction = nullptr;
    QAction *m_editSnapToGridAction = nullptr;
    QAction *m_editSelectAllAction = nullptr;
    QAction *m_editDeleteAction = nullptr;
    QAction *m_editLocaleAction = nullptr;
    QAction *m_editPreferencesAction = nullptr;
    QAction *m_runAutoAction = nullptr;
    // This action and the next two are created with the others but get no place on a menu or the
    // tool bar in createMenusAndToolBar.
    QAction *m_runChangedAction = nullptr;
    QAction *m_runSelectedAction = nullptr;
    QAction *m_runEverythingAction = nullptr;
    QAction *m_runStopAction = nullptr;
    QAction *m_viewZoomFitAction = nullptr;
    QAction *m_viewZoomInAction = nullptr;
    QAction *m_viewZoomOutAction = nullptr;
    QAction *m_viewZoomSelectedAction = nullptr;
    QAction *m_viewZoomMagnifyAction = nullptr;
    QAction *m_viewFindAction = nullptr;
    QAction *m_viewCompareHeadersAction = nullptr;
    QAction *m_viewCompareDataAction = nullptr;
    QAction *m_viewNodeSummaryAction = nullptr;
    QAction *m_viewTimingProfileAction = nullptr;
    QAction *m_viewCommentsAction = nullptr;
    QAction *m_viewChangesAction = nullptr;
    QAction *m_viewWarningsAction = nullptr;
    QAction *m_viewToolTipsOff = nullptr;
    QAction *m_viewToolTipsBrief = nullptr;
    QAction *m_viewToolTipsDetailed = nullptr;
    QAction *m_viewToolBarAction = nullptr;
    QAction *m_viewActionPaneAction = nullptr;
    QAction *m_viewLogAction = nullptr;
    QAction *m_viewItemPaneAction = nullptr;
    QAction *m_viewToggleThemeAction = nullptr;
    QAction *m_viewTwoScreensAction = nullptr;
    QAction *m_helpAction = nullptr;
    QAction *m_helpIntroVideoAction = nullptr;
    QAction *m_helpQuickStartAction = nullptr;
    QAction *m_helpExpertTipsAction = nullptr;
    QAction *m_helpKeyboardShortcutsAction = nullptr;
    QAction *m_helpFAQAction = nullptr;
    QAction *m_helpForumAction = nullptr;
    QAction *m_helpSupportAction = nullptr;
    QAction *m_helpCheckForUpdatesAction = nullptr;
    QAction *m_helpSubscribeToNewsletterAction = nullptr;
    QAction *m_helpAboutAction = nullptr;
};

// A key of the window that lives on no menu entry (focus, selection and duplication keys), made by
// the command that answers it; it works wherever the focus is in the program.
QShortcut *makeWindowShortcut(QWidget *window, const QString &key);
