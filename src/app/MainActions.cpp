// The actions, menus and tool bar of a main window: made and owned here, arranged here, with their
// tool and status tips kept in step with their shortcuts.

#include "app/MainActions.h"

#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>

namespace {

// The fixed data one action is made from, as plain C strings that make turns into QStrings. A null
// shortcut or icon means the action has none, and an empty string counts the same; text and
// toolTip are passed to tr unconditionally, so they must not be null.
struct ActionSpec {
    const char *text;
    const char *shortcut;
    const char *toolTip;
    const char *icon;
};

} // namespace

// The window is both QObject parent and m_window, so this object is deleted with the window and
// m_window stays valid for as long as this object lives. Nothing is built here: the action, menu
// and tool bar pointers stay null until the two create methods run.
MainActions::MainActions(QMainWindow *window)
    : QObject(window)
    , m_window(window)
{
}
// Builds the actions from literal specs, sets their starting state, then overlays what the
// settings remember. In MainWindow::build this runs before the command objects exist, so the
// setChecked calls here reach none of their slots. A second call would make a second set of
// actions and leave the first one owned by the window but unreachable through the getters.
void MainActions::createActions()
{
    // Makes one action as a child of the window. The object name passed in is the name of the
    // member that receives the result, so a renamed member needs its string changed too. An
    // action's shortcut answers only once the action sits on a widget such as a menu or tool bar,
    // which is left to createMenusAndToolBar.
    const auto make = [this](const char *objectName, const ActionSpec &spec) {
        auto *action = new QAction(m_window);
        action->setObjectName(QLatin1String(objectName));
        action->setText(tr(spec.text));
        // Null is tested before the first character is read, so both a null and an empty shortcut
        // leave the action without a key. The text is parsed in Qt's portable form, where Ctrl
        // stands for the Command key on macOS.
        if (spec.shortcut && *spec.shortcut)
            action->setShortcut(QKeySequence(QLatin1String(spec.shortcut)));
        action->setToolTip(tr(spec.toolTip));
        if (spec.icon && *spec.icon) {
            // Icons are found by base name in the current theme's set.
            action->setProperty("iconName", QLatin1String(spec.icon));
            action->setIcon(themedIcon(QLatin1String(spec.icon) + QLatin1String("@2x.png")));
        }
        return action;
    };
    // Turns a made action into a toggle and returns it, so the call can wrap make in one
    // expression. setCheckable comes first because a checked state only counts on a checkable
    // action.
    const auto checkable = [](QAction *action, bool checked) {
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };

    m_fileNewAction = make("m_fileNewAction", {"&New", "Ctrl+N", "Create a new .transform document.", "document-corner"});
    m_fileOpenAction = make("m_fileOpenAction", {"&Open...", "Ctrl+O", "Open an existing .transform document.", "folder-open"});
    m_fileOpenRecentAction = make("m_fileOpenRecentAction", {"Open &Recent...", "Ctrl+Shift+O", "Open a recent .transform document.", "folder-open-time"});
    m_fileNewWindowAction = make("m_fileNewWindowAction", {"New &Window", "Ctrl+Shift+N", "Start a new Mirovane instance in a new window.", nullptr});
    m_fileNotesAction = make("m_fileNotesAction", {"No&tes...", nullptr, "Notes for this .transform document.", nullptr});
    m_fileSaveAction = make("m_fileSaveAction", {"&Save", "Ctrl+S", "Save the current .transform document.", "save"});
    m_fileSaveAsAction = make("m_fileSaveAsAction", {"Save &As...", nullptr, "Save the current .transform document to a different name/location.", nullptr});
    m_fileBatchProcessAction = make("m_fileBatchProcessAction", {"&Batch Process...", "Ctrl+B", "Perform the current .transform document in batch mode.", "pages-stack"});
    m_fileCommandLineAction = make("m_fileCommandLineAction", {"&Command Line...", nullptr, "Get text to use on the command line.", nullptr});
    m_fileExitAction = make("m_fileExitAction", {"E&xit", nullptr, "Exit.", nullptr});

    m_editUndoAction = make("m_editUndoAction", {"&Undo", "Ctrl+Z", "Undo change", "command-undo"});
    // Starts disabled, as there is nothing to undo yet. This class never enables an action again,
    // so for this and the others disabled below, the code that tracks the state must do it.
    m_editUndoAction->setEnabled(false);
    m_editRedoAction = make("m_editRedoAction", {"&Redo", "Ctrl+Y", "Redo undone change", "command-redo"});
    m_editRedoAction->setEnabled(false);
    m_editSnapToGridAction = checkable(make("m_editSnapToGridAction", {"Snap To &Grid", nullptr, "Snap items to a grid.", "grid"}), true);
    m_editSelectAllAction = make("m_editSelectAllAction", {"Select &All", "Ctrl+A", "Select All items in the center pane.", nullptr});
    m_editDeleteAction = make("m_editDeleteAction", {"&Delete", "Del", "Delete the items selected in the center pane.", "remove-button"});
    m_editDeleteAction->setEnabled(false);
    m_editLocaleAction = make("m_editLocaleAction", {"&Locale...", "Ctrl+Alt+L", "", "locale"});
    // Replaces the tip given in the spec. The three sentences are translated one by one and joined
    // with line breaks, so each can be translated without the breaks in it.
    m_editLocaleAction->setToolTip(tr("Change the locale of the current .transform file.") + QLatin1Char('\n')
                                   + tr("E.g. from 'English/United States' to 'German/Germany'.") + QLatin1Char('\n')
                                   + tr("Locale affects how dates, numbers etc are interpreted."));
    // A comma at the very end of the text is read as the comma key; elsewhere Qt takes it as the
    // separator between the strokes of a multi-key shortcut.
    m_editPreferencesAction = make("m_editPreferencesAction", {"&Preferences...", "Ctrl+,", "Show the 'Preferences' window.", "settings"});

    // The checked state is itself the auto-run setting of the window: MainWindow::isAutoRun reads
    // it, and the document session asks through that.
    m_runAutoAction = checkable(make("m_runAutoAction", {"&Auto Run", nullptr, "Automatically run changes.", "run-auto"}), true);
    m_runChangedAction = make("m_runChangedAction", {"Run &Unprocessed", "Ctrl+R", "Run items that need processing.", "run-all"});
    m_runChangedAction->setEnabled(false);
    m_runSelectedAction = make("m_runSelectedAction", {"Run &Selected", "Ctrl+Shift+R", "Run selected items (whether changed or not).", "run-selected"});
    m_runSelectedAction->setEnabled(false);
    m_runEverythingAction = make("m_runEverythingAction", {"Run &All", "F5", "Run all items (whether changed or not). You should usually use 'Run changed' or 'Run selected'.", nullptr});
    // The doubled backslash is C++ escaping; the shortcut is Ctrl with a single backslash.
    m_runStopAction = make("m_runStopAction", {"S&top Run", "Ctrl+\\", "Stop the current run.", "run-stop"});
    m_runStopAction->setEnabled(false);

    // Starts checked while Zoom In and Zoom Out start disabled, so the three agree from the
    // beginning.
    m_viewZoomFitAction = checkable(make("m_viewZoomFitAction", {"Zoom &Fit", "Ctrl+=", "Toggle on to automatically zoom so all items in the center pane fit on screen.", "zoom"}), true);
    m_viewZoomInAction = make("m_viewZoomInAction", {"Zoom &In", "Ctrl++", "Zoom In on the center pane.", "zoom-in"});
    m_viewZoomInAction->setEnabled(false);
    m_viewZoomOutAction = make("m_viewZoomOutAction", {"Zoom &Out", "Ctrl+-", "Zoom out from the center pane.", "zoom-out"});
    m_viewZoomOutAction->setEnabled(false);
    m_viewZoomSelectedAction = make("m_viewZoomSelectedAction", {"&Zoom Selected", "Ctrl+/", "Zoom in to selected items on the center pane.", "zoom-selected"});
    m_viewZoomMagnifyAction = checkable(make("m_viewZoomMagnifyAction", {"&Magnify Cursor", "Ctrl+M", "Toggle cursor magnification for the center pane.", "zoom-cursor"}), false);
    m_viewFindAction = checkable(make("m_viewFindAction", {"Fin&d Items...", "Ctrl+F", "Find items in the center pane that match search terms.", "zoom-item"}), false);
    m_viewCompareHeadersAction = make("m_viewCompareHeadersAction", {"Compare &Headers...", "Ctrl+H", "Compare the headers of 2 or more selected items.", nullptr});
    m_viewCompareDataAction = make("m_viewCompareDataAction", {"Compare &Data...", "Alt+D", "Compare the data of 2 selected items, side-by-side, row by row.", nullptr});
    m_viewNodeSummaryAction = make("m_viewNodeSummaryAction", {"Item &Summary...", "Ctrl+;", "View a summary of all items.", "summary"});
    m_viewTimingProfileAction = checkable(make("m_viewTimingProfileAction", {"Timing &Profile", "Ctrl+.", "Show a timing profile in the center pane.", "time"}), false);
    m_viewCommentsAction = checkable(make("m_viewCommentsAction", {"Show &Comments", nullptr, "Show item comments in the center pane.", nullptr}), false);
    m_viewChangesAction = checkable(make("m_viewChangesAction", {"Show &Row/Col Changes", nullptr, "Show changes to the number of rows and columns by transforms in the center pane.", nullptr}), false);
    m_viewWarningsAction = checkable(make("m_viewWarningsAction", {"Show &Warnings", nullptr, "Show warnings in the center pane.", nullptr}), false);
    // The three tip levels start unchecked; the settings switch at the end of this method picks
    // one once they share a group.
    m_viewToolTipsOff = checkable(make("m_viewToolTipsOff", {"&Off", nullptr, "Turn center pane tool tips off.", nullptr}), false);
    m_viewToolTipsBrief = checkable(make("m_viewToolTipsBrief", {"&Brief", nullptr, "Show brief center pane tool tips.", nullptr}), false);
    m_viewToolTipsDetailed = checkable(make("m_viewToolTipsDetailed", {"&Detailed", nullptr, "Show detailed center pane tool tips.", nullptr}), false);
    // Unchecked only for now: at the end of MainWindow::build it is set from the tool bar's real
    // visibility, with its signals blocked.
    m_viewToolBarAction = checkable(make("m_viewToolBarAction", {"&Tool bar", nullptr, "Show/hide the toolbar.", nullptr}), false);
    m_viewActionPaneAction = checkable(make("m_viewActionPaneAction", {"L&eft Pane", "Ctrl+E", "Show/hide the Left Pane.", "left-pane"}), true);
    // Starting unchecked keeps the log pane hidden when MainWindow::createPanes reads this state.
    // The remembered setting is applied later in build, once the pane is connected.
    m_viewLogAction = checkable(make("m_viewLogAction", {"&Log Pane", "Ctrl+L", "Show/hide the Log pane.", "bottom-pane"}), false);
    // Without this Qt would derive the icon text from the menu text, giving "Log Pane". Tool
    // buttons that show an action's words use the icon text.
    m_viewLogAction->setIconText(tr("Log pane"));
    m_viewItemPaneAction = checkable(make("m_viewItemPaneAction", {"Ri&ght Pane", "Ctrl+G", "Show/hide the Right pane.", "right-pane"}), true);
    m_viewToggleThemeAction = make("m_viewToggleThemeAction", {"Toggle &UI Theme", "Ctrl+U", "Toggle the user interface between light and dark themes.", "theme"});
    m_viewTwoScreensAction = checkable(make("m_viewTwoScreensAction", {"Two &Screen Mode", "Ctrl+T", "Display the right pane on a second screen, if available.", "screens"}), false);

    m_helpAction = make("m_helpAction", {"Mirovane &Help", "F1", "View the help documentation.", "question-mark-button"});
    m_helpIntroVideoAction = make("m_helpIntroVideoAction", {"Short Introduction &Video", nullptr, "Show a short introduction video.", "movie"});
    m_helpQuickStartAction = make("m_helpQuickStartAction", {"&Quick Start Guide", nullptr, "View the 'Quick start' guide.", "execute"});
    m_helpExpertTipsAction = make("m_helpExpertTipsAction", {"&Expert Tips", nullptr, "View 'Expert tips' in the help.", nullptr});
    m_helpKeyboardShortcutsAction = make("m_helpKeyboardShortcutsAction", {"&Keyboard shortcuts", nullptr, "View 'Keyboard shortcuts' in the help.", nullptr});
    m_helpFAQAction = make("m_helpFAQAction", {"&FAQ Page", nullptr, "View the 'Frequently Asked Questions' page.", nullptr});
    m_helpForumAction = make("m_helpForumAction", {"Foru&m", nullptr, "Go to the Mirovane forum.", nullptr});
    m_helpSupportAction = make("m_helpSupportAction", {"Technical &Support", nullptr, "Find out how to contact technical support.", nullptr});
    m_helpCheckForUpdatesAction = make("m_helpCheckForUpdatesAction", {"Check For &Updates", nullptr, "Check online for updates.", "cloud-download"});
    m_helpSubscribeToNewsletterAction = make("m_helpSubscribeToNewsletterAction", {"Subscribe to &Newsletter", nullptr, "Subscribe to our email newsletter.", nullptr});
    m_helpAboutAction = make("m_helpAboutAction", {"&About", nullptr, "Show the 'About' window.", nullptr});

    // An exclusive group lets at most one of its actions be checked, so choosing a level clears
    // the previous one without further code. The group is owned by the window, as the actions are.
    m_toolTipsGroup = new QActionGroup(m_window);
    m_toolTipsGroup->setExclusive(true);
    m_toolTipsGroup->addAction(m_viewToolTipsOff);
    m_toolTipsGroup->addAction(m_viewToolTipsBrief);
    m_toolTipsGroup->addAction(m_viewToolTipsDetailed);

    // The settings are read once here and override the unchecked defaults above; later changes to
    // them do not come back through this method.
    const Settings *settings = Settings::current();
    m_viewCommentsAction->setChecked(settings->showComments());
    m_viewChangesAction->setChecked(settings->showChanges());
    m_viewWarningsAction->setChecked(settings->showWarnings());
    // 0 selects Off and 1 selects Brief; other values, such as 2 or an out-of-range number, select
    // Detailed. One level is therefore checked whatever was stored.
    switch (settings->showCenterPaneTips()) {
    case 0:
        m_viewToolTipsOff->setChecked(true);
        break;
    case 1:
        m_viewToolTipsBrief->setChecked(true);
        break;
    default:
        m_viewToolTipsDetailed->setChecked(true);
        break;
    }
}

// Places the actions on menus and the tool bar. createActions must have run first, because the
// action pointers are null until then. The widgets share the same QAction objects, so enabling,
// checking or re-iconing an action shows in its menu entry and its tool button at once.
void MainActions::createMenusAndToolBar()
{
    m_menuBar = new QMenuBar(m_window);
    m_menuBar->setObjectName(QStringLiteral("m_menuBar"));
    m_window->setMenuBar(m_menuBar);

    // Creates a menu as a child of the menu bar, which settles ownership only: a menu appears on
    // the bar, or inside another menu, when addMenu is called. A null toolTip leaves the menu's
    // tip unset.
    const auto menu = [this](const char *objectName, const char *title, const char *toolTip) {
        auto *result = new QMenu(tr(title), m_menuBar);
        result->setObjectName(QLatin1String(objectName));
        if (toolTip)
            result->setToolTip(tr(toolTip));
        return result;
    };
    m_menuFile = menu("m_menuFile", "&File", "File menu.");
    m_fileRecentDocsMenu = menu("m_fileRecentDocsMenu", "&Recent", "Open recent .transform documents.");
    // The submenu moves under the File menu, which then owns it. The window flags are passed along
    // because setParent without them clears the window type, and the menu would stop being a
    // popup.
    m_fileRecentDocsMenu->setParent(m_menuFile, m_fileRecentDocsMenu->windowFlags());
    m_menuEdit = menu("m_menuEdit", "&Edit", "Edit menu.");
    m_menuRun = menu("m_menuRun", "&Run", nullptr);
    m_menuView = menu("m_menuView", "&View", "View menu.");
    m_menuShowToolTips = menu("menuShowToolTips", "Show Too&l Tips", "Level of detail to show in Center pane tool tips.");
    // Moved under the View menu with its popup flags kept, as with the recent documents menu.
    m_menuShowToolTips->setParent(m_menuView, m_menuShowToolTips->windowFlags());
    m_menuHelp = menu("m_menuHelp", "&Help", "Help menu.");

    m_menuFile->addActions({m_fileNewAction, m_fileOpenAction, m_fileOpenRecentAction});
    // The submenu goes in empty; its entries are not made in this class.
    m_menuFile->addMenu(m_fileRecentDocsMenu);
    // The submenu's own entry shows nothing in the status bar. setStatusTipsFromToolTips keeps it
    // that way, since it descends into a submenu without touching the entry that opens it.
    m_fileRecentDocsMenu->menuAction()->setStatusTip(QString());
    m_menuFile->addSeparator();
    m_menuFile->addAction(m_fileNewWindowAction);
    m_menuFile->addSeparator();
    m_menuFile->addAction(m_fileNotesAction);
    m_menuFile->addSeparator();
    m_menuFile->addActions({m_fileSaveAction, m_fileSaveAsAction});
    m_menuFile->addSeparator();
    m_menuFile->addActions({m_fileBatchProcessAction, m_fileCommandLineAction});
    m_menuFile->addSeparator();
    m_menuFile->addAction(m_fileExitAction);

    m_menuEdit->addActions({m_editUndoAction, m_editRedoAction});
    m_menuEdit->addSeparator();
    m_menuEdit->addActions({m_editSnapToGridAction, m_editSelectAllAction});
    m_menuEdit->addSeparator();
    m_menuEdit->addAction(m_editDeleteAction);
    m_menuEdit->addSeparator();
    m_menuEdit->addAction(m_editLocaleAction);
    m_menuEdit->addSeparator();
    m_menuEdit->addAction(m_editPreferencesAction);

    // The auto-run layout of the form; the manual layout is built when Auto Run is switched off.
    m_menuRun->addSeparator();
    // Run Unprocessed, Run Selected and Run All are placed on neither a menu nor the tool bar by
    // this method. Until they are added to a widget, their shortcuts do not answer.
    m_menuRun->addAction(m_runAutoAction);
    m_menuRun->addSeparator();
    m_menuRun->addAction(m_runStopAction);

    m_menuView->addActions({m_viewZoomFitAction, m_viewZoomInAction, m_viewZoomOutAction, m_viewZoomSelectedAction,
                            m_viewZoomMagnifyAction, m_viewFindAction});
    m_menuView->addSeparator();
    m_menuView->addActions({m_viewCompareHeadersAction, m_viewCompareDataAction});
    m_menuView->addSeparator();
    m_menuView->addActions({m_viewNodeSummaryAction, m_viewTimingProfileAction});
    m_menuView->addSeparator();
    m_menuView->addActions({m_viewCommentsAction, m_viewChangesAction, m_viewWarningsAction});
    m_menuView->addMenu(m_menuShowToolTips);
    m_menuShowToolTips->addActions({m_viewToolTipsOff, m_viewToolTipsBrief, m_viewToolTipsDetailed});
    m_menuView->addSeparator();
    m_menuView->addActions({m_viewToolBarAction, m_viewActionPaneAction, m_viewLogAction, m_viewItemPaneAction});
    m_menuView->addSeparator();
    m_menuView->addAction(m_viewToggleThemeAction);
    m_menuView->addSeparator();
    m_menuView->addAction(m_viewTwoScreensAction);

    m_menuHelp->addActions({m_helpAction, m_helpIntroVideoAction, m_helpQuickStartAction, m_helpExpertTipsAction,
                            m_helpKeyboardShortcutsAction, m_helpFAQAction, m_helpForumAction, m_helpSupportAction});
    m_menuHelp->addSeparator();
    m_menuHelp->addActions({m_helpCheckForUpdatesAction, m_helpSubscribeToNewsletterAction, m_helpAboutAction});

    // The order of these calls is the order on the bar. The recent documents and tool tip menus
    // are left out because they hang under File and View.
    m_menuBar->addMenu(m_menuFile);
    m_menuBar->addMenu(m_menuEdit);
    m_menuBar->addMenu(m_menuRun);
    m_menuBar->addMenu(m_menuView);
    m_menuBar->addMenu(m_menuHelp);

    m_mainToolBar = new QToolBar(tr("Tool bar"), m_window);
    // QMainWindow's saveState and restoreState recognise a tool bar by its object name. MainWindow
    // stores that state on closing, so with another name the remembered position would no longer
    // be found.
    m_mainToolBar->setObjectName(QStringLiteral("m_mainToolBar"));
    // The same as the Medium size; applyToolbarIconSize replaces it with the preferred one.
    m_mainToolBar->setIconSize(QSize(24, 24));
    // The buttons show no words, so the tool tip is where a user reads a button's purpose and,
    // after appendShortcutsToToolTips, its key.
    m_mainToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The bar can still be dragged to another edge of the window, but it cannot be dropped as a
    // window of its own.
    m_mainToolBar->setFloatable(false);
    m_window->addToolBar(Qt::TopToolBarArea, m_mainToolBar);
    m_mainToolBar->addActions({m_fileNewAction, m_fileOpenAction, m_fileOpenRecentAction, m_fileSaveAction});
    m_mainToolBar->addSeparator();
    m_mainToolBar->addActions({m_runAutoAction, m_runStopAction, m_viewNodeSummaryAction, m_viewTimingProfileAction});
    m_mainToolBar->addSeparator();
    m_mainToolBar->addActions({m_editUndoAction, m_editRedoAction});
    m_mainToolBar->addSeparator();
    m_mainToolBar->addAction(m_fileBatchProcessAction);
    m_mainToolBar->addSeparator();
    m_mainToolBar->addActions({m_viewZoomFitAction, m_viewZoomInAction, m_viewZoomOutAction, m_viewZoomMagnifyAction,
                               m_viewFindAction, m_editSnapToGridAction});
    m_mainToolBar->addSeparator();
    m_mainToolBar->addAction(m_editDeleteAction);
}

// Walks the menu recursively and copies tool tips to status tips. It covers the entries present at
// the time of the call, so entries added afterwards need another call.
void MainActions::setStatusTipsFromToolTips(QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        // An entry that opens a submenu is only a way in: its entries are handled by the recursive
        // call and its own status tip is left as it is.
        if (action->menu()) {
            setStatusTipsFromToolTips(action->menu());
            continue;
        }
        action->setStatusTip(action->toolTip());
    }
}

// Adds the key to both tips of the tool bar's actions. It appends to what is there, so it should
// run once: a second call would end a tip in "(Ctrl+S) (Ctrl+S)". It also expects the status tips
// to be filled already; on an empty one the result would be just the key in brackets. Actions that
// are only on menus, such as Select All, keep their plain tips.
void MainActions::appendShortcutsToToolTips()
{
    const QList<QAction *> actions = m_mainToolBar->actions();
    for (QAction *action : actions) {
        // Separators and actions without a key are passed over; Auto Run, for example, has no
        // shortcut and keeps its tip unchanged.
        if (action->isSeparator() || action->shortcut().isEmpty())
            continue;
        // NativeText spells the key as the platform does. On Windows or Linux, Save's tip becomes
        // "Save the current .transform document. (Ctrl+S)".
        const QString suffix = QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
        action->setToolTip(action->toolTip() + suffix);
        action->setStatusTip(action->statusTip() + suffix);
    }
}

// Reads the preference afresh on each call, so it can be called again after the preference
// changes. The tool bar must exist already.
void MainActions::applyToolbarIconSize()
{
    switch (Settings::current()->toolbarIconSize()) {
    case IconSize::Small:
        m_mainToolBar->setIconSize(QSize(16, 16));
        break;
    case IconSize::Medium:
        m_mainToolBar->setIconSize(QSize(24, 24));
        break;
    case IconSize::Large:
        m_mainToolBar->setIconSize(QSize(32, 32));
        break;
    // A value outside the three known sizes leaves the bar at its present size, which is 24 pixels
    // if none was applied before.
    default:
        break;
    }
}

// The window becomes the shortcut's parent and deletes it; the caller connects its activated
// signal.
QShortcut *makeWindowShortcut(QWidget *window, const QString &key)
{
    auto *shortcut = new QShortcut(QKeySequence(key), window);
    // Qt's default context answers only while the parent's window is active. The application-wide
    // one also answers from the program's other windows, such as a right pane moved to a second
    // screen. If another shortcut active at the same time has the same key, Qt emits
    // activatedAmbiguously instead of activated.
    shortcut->setContext(Qt::ApplicationShortcut);
    return shortcut;
}
