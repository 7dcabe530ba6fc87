// The actions, menus, tool bar and shortcuts of a main window. The actions stay the window's; this
// makes them, arranges them and keeps their tool and status tips in step with their shortcuts.

#include "app/MainActions.h"

#include "app/MainWindow.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>

namespace {

struct ActionSpec {
    const char *text;
    const char *shortcut;
    const char *toolTip;
    const char *icon;
};

} // namespace

MainActions::MainActions(MainWindow *window)
    : QObject(window)
    , m_window(window)
{
}
void MainActions::createActions()
{
    const auto make = [this](const char *objectName, const ActionSpec &spec) {
        auto *action = new QAction(m_window);
        action->setObjectName(QLatin1String(objectName));
        action->setText(tr(spec.text));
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
    const auto checkable = [](QAction *action, bool checked) {
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };

    m_window->m_fileNewAction = make("m_fileNewAction", {"&New", "Ctrl+N", "Create a new .transform document.", "document-corner"});
    m_window->m_fileOpenAction = make("m_fileOpenAction", {"&Open...", "Ctrl+O", "Open an existing .transform document.", "folder-open"});
    m_window->m_fileOpenRecentAction = make("m_fileOpenRecentAction", {"Open &Recent...", "Ctrl+Shift+O", "Open a recent .transform document.", "folder-open-time"});
    m_window->m_fileNewWindowAction = make("m_fileNewWindowAction", {"New &Window", "Ctrl+Shift+N", "Start a new Mirovane instance in a new window.", nullptr});
    m_window->m_fileNotesAction = make("m_fileNotesAction", {"No&tes...", nullptr, "Notes for this .transform document.", nullptr});
    m_window->m_fileSaveAction = make("m_fileSaveAction", {"&Save", "Ctrl+S", "Save the current .transform document.", "save"});
    m_window->m_fileSaveAsAction = make("m_fileSaveAsAction", {"Save &As...", nullptr, "Save the current .transform document to a different name/location.", nullptr});
    m_window->m_fileBatchProcessAction = make("m_fileBatchProcessAction", {"&Batch Process...", "Ctrl+B", "Perform the current .transform document in batch mode.", "pages-stack"});
    m_window->m_fileCommandLineAction = make("m_fileCommandLineAction", {"&Command Line...", nullptr, "Get text to use on the command line.", nullptr});
    m_window->m_fileExitAction = make("m_fileExitAction", {"E&xit", nullptr, "Exit.", nullptr});

    m_window->m_editUndoAction = make("m_editUndoAction", {"&Undo", "Ctrl+Z", "Undo change", "command-undo"});
    m_window->m_editUndoAction->setEnabled(false);
    m_window->m_editRedoAction = make("m_editRedoAction", {"&Redo", "Ctrl+Y", "Redo undone change", "command-redo"});
    m_window->m_editRedoAction->setEnabled(false);
    m_window->m_editSnapToGridAction = checkable(make("m_editSnapToGridAction", {"Snap To &Grid", nullptr, "Snap items to a grid.", "grid"}), true);
    m_window->m_editSelectAllAction = make("m_editSelectAllAction", {"Select &All", "Ctrl+A", "Select All items in the center pane.", nullptr});
    m_window->m_editDeleteAction = make("m_editDeleteAction", {"&Delete", "Del", "Delete the items selected in the center pane.", "remove-button"});
    m_window->m_editDeleteAction->setEnabled(false);
    m_window->m_editLocaleAction = make("m_editLocaleAction", {"&Locale...", "Ctrl+Alt+L", "", "locale"});
    m_window->m_editLocaleAction->setToolTip(tr("Change the locale of the current .transform file.") + QLatin1Char('\n')
                                   + tr("E.g. from 'English/United States' to 'German/Germany'.") + QLatin1Char('\n')
                                   + tr("Locale affects how dates, numbers etc are interpreted."));
    m_window->m_editPreferencesAction = make("m_editPreferencesAction", {"&Preferences...", "Ctrl+,", "Show the 'Preferences' window.", "settings"});

    m_window->m_runAutoAction = checkable(make("m_runAutoAction", {"&Auto Run", nullptr, "Automatically run changes.", "run-auto"}), true);
    m_window->m_runChangedAction = make("m_runChangedAction", {"Run &Unprocessed", "Ctrl+R", "Run items that need processing.", "run-all"});
    m_window->m_runChangedAction->setEnabled(false);
    m_window->m_runSelectedAction = make("m_runSelectedAction", {"Run &Selected", "Ctrl+Shift+R", "Run selected items (whether changed or not).", "run-selected"});
    m_window->m_runSelectedAction->setEnabled(false);
    m_window->m_runEverythingAction = make("m_runEverythingAction", {"Run &All", "F5", "Run all items (whether changed or not). You should usually use 'Run changed' or 'Run selected'.", nullptr});
    m_window->m_runStopAction = make("m_runStopAction", {"S&top Run", "Ctrl+\\", "Stop the current run.", "run-stop"});
    m_window->m_runStopAction->setEnabled(false);

    m_window->m_viewZoomFitAction = checkable(make("m_viewZoomFitAction", {"Zoom &Fit", "Ctrl+=", "Toggle on to automatically zoom so all items in the center pane fit on screen.", "zoom"}), true);
    m_window->m_viewZoomInAction = make("m_viewZoomInAction", {"Zoom &In", "Ctrl++", "Zoom In on the center pane.", "zoom-in"});
    m_window->m_viewZoomInAction->setEnabled(false);
    m_window->m_viewZoomOutAction = make("m_viewZoomOutAction", {"Zoom &Out", "Ctrl+-", "Zoom out from the center pane.", "zoom-out"});
    m_window->m_viewZoomOutAction->setEnabled(false);
    m_window->m_viewZoomSelectedAction = make("m_viewZoomSelectedAction", {"&Zoom Selected", "Ctrl+/", "Zoom in to selected items on the center pane.", "zoom-selected"});
    m_window->m_viewZoomMagnifyAction = checkable(make("m_viewZoomMagnifyAction", {"&Magnify Cursor", "Ctrl+M", "Toggle cursor magnification for the center pane.", "zoom-cursor"}), false);
    m_window->m_viewFindAction = checkable(make("m_viewFindAction", {"Fin&d Items...", "Ctrl+F", "Find items in the center pane that match search terms.", "zoom-item"}), false);
    m_window->m_viewCompareHeadersAction = make("m_viewCompareHeadersAction", {"Compare &Headers...", "Ctrl+H", "Compare the headers of 2 or more selected items.", nullptr});
    m_window->m_viewCompareDataAction = make("m_viewCompareDataAction", {"Compare &Data...", "Alt+D", "Compare the data of 2 selected items, side-by-side, row by row.", nullptr});
    m_window->m_viewNodeSummaryAction = make("m_viewNodeSummaryAction", {"Item &Summary...", "Ctrl+;", "View a summary of all items.", "summary"});
    m_window->m_viewTimingProfileAction = checkable(make("m_viewTimingProfileAction", {"Timing &Profile", "Ctrl+.", "Show a timing profile in the center pane.", "time"}), false);
    m_window->m_viewCommentsAction = checkable(make("m_viewCommentsAction", {"Show &Comments", nullptr, "Show item comments in the center pane.", nullptr}), false);
    m_window->m_viewChangesAction = checkable(make("m_viewChangesAction", {"Show &Row/Col Changes", nullptr, "Show changes to the number of rows and columns by transforms in the center pane.", nullptr}), false);
    m_window->m_viewWarningsAction = checkable(make("m_viewWarningsAction", {"Show &Warnings", nullptr, "Show warnings in the center pane.", nullptr}), false);
    m_window->m_viewToolTipsOff = checkable(make("m_viewToolTipsOff", {"&Off", nullptr, "Turn center pane tool tips off.", nullptr}), false);
    m_window->m_viewToolTipsBrief = checkable(make("m_viewToolTipsBrief", {"&Brief", nullptr, "Show brief center pane tool tips.", nullptr}), false);
    m_window->m_viewToolTipsDetailed = checkable(make("m_viewToolTipsDetailed", {"&Detailed", nullptr, "Show detailed center pane tool tips.", nullptr}), false);
    m_window->m_viewToolBarAction = checkable(make("m_viewToolBarAction", {"&Tool bar", nullptr, "Show/hide the toolbar.", nullptr}), false);
    m_window->m_viewActionPaneAction = checkable(make("m_viewActionPaneAction", {"L&eft Pane", "Ctrl+E", "Show/hide the Left Pane.", "left-pane"}), true);
    m_window->m_viewLogAction = checkable(make("m_viewLogAction", {"&Log Pane", "Ctrl+L", "Show/hide the Log pane.", "bottom-pane"}), false);
    m_window->m_viewLogAction->setIconText(tr("Log pane"));
    m_window->m_viewItemPaneAction = checkable(make("m_viewItemPaneAction", {"Ri&ght Pane", "Ctrl+G", "Show/hide the Right pane.", "right-pane"}), true);
    m_window->m_viewToggleThemeAction = make("m_viewToggleThemeAction", {"Toggle &UI Theme", "Ctrl+U", "Toggle the user interface between light and dark themes.", "theme"});
    m_window->m_viewTwoScreensAction = checkable(make("m_viewTwoScreensAction", {"Two &Screen Mode", "Ctrl+T", "Display the right pane on a second screen, if available.", "screens"}), false);

    m_window->m_helpAction = make("m_helpAction", {"Mirovane &Help", "F1", "View the help documentation.", "question-mark-button"});
    m_window->m_helpIntroVideoAction = make("m_helpIntroVideoAction", {"Short Introduction &Video", nullptr, "Show a short introduction video.", "movie"});
    m_window->m_helpQuickStartAction = make("m_helpQuickStartAction", {"&Quick Start Guide", nullptr, "View the 'Quick start' guide.", "execute"});
    m_window->m_helpExpertTipsAction = make("m_helpExpertTipsAction", {"&Expert Tips", nullptr, "View 'Expert tips' in the help.", nullptr});
    m_window->m_helpKeyboardShortcutsAction = make("m_helpKeyboardShortcutsAction", {"&Keyboard shortcuts", nullptr, "View 'Keyboard shortcuts' in the help.", nullptr});
    m_window->m_helpFAQAction = make("m_helpFAQAction", {"&FAQ Page", nullptr, "View the 'Frequently Asked Questions' page.", nullptr});
    m_window->m_helpForumAction = make("m_helpForumAction", {"Foru&m", nullptr, "Go to the Mirovane forum.", nullptr});
    m_window->m_helpSupportAction = make("m_helpSupportAction", {"Technical &Support", nullptr, "Find out how to contact technical support.", nullptr});
    m_window->m_helpCheckForUpdatesAction = make("m_helpCheckForUpdatesAction", {"Check For &Updates", nullptr, "Check online for updates.", "cloud-download"});
    m_window->m_helpSubscribeToNewsletterAction = make("m_helpSubscribeToNewsletterAction", {"Subscribe to &Newsletter", nullptr, "Subscribe to our email newsletter.", nullptr});
    m_window->m_helpAboutAction = make("m_helpAboutAction", {"&About", nullptr, "Show the 'About' window.", nullptr});

    m_window->m_toolTipsGroup = new QActionGroup(m_window);
    m_window->m_toolTipsGroup->setExclusive(true);
    m_window->m_toolTipsGroup->addAction(m_window->m_viewToolTipsOff);
    m_window->m_toolTipsGroup->addAction(m_window->m_viewToolTipsBrief);
    m_window->m_toolTipsGroup->addAction(m_window->m_viewToolTipsDetailed);

    const Settings *settings = Settings::current();
    m_window->m_viewCommentsAction->setChecked(settings->showComments());
    m_window->m_viewChangesAction->setChecked(settings->showChanges());
    m_window->m_viewWarningsAction->setChecked(settings->showWarnings());
    switch (settings->showCenterPaneTips()) {
    case 0:
        m_window->m_viewToolTipsOff->setChecked(true);
        break;
    case 1:
        m_window->m_viewToolTipsBrief->setChecked(true);
        break;
    default:
        m_window->m_viewToolTipsDetailed->setChecked(true);
        break;
    }
}

void MainActions::createMenusAndToolBar()
{
    m_window->m_menuBar = new QMenuBar(m_window);
    m_window->m_menuBar->setObjectName(QStringLiteral("m_menuBar"));
    m_window->setMenuBar(m_window->m_menuBar);

    const auto menu = [this](const char *objectName, const char *title, const char *toolTip) {
        auto *result = new QMenu(tr(title), m_window->m_menuBar);
        result->setObjectName(QLatin1String(objectName));
        if (toolTip)
            result->setToolTip(tr(toolTip));
        return result;
    };
    m_window->m_menuFile = menu("m_menuFile", "&File", "File menu.");
    m_window->m_fileRecentDocsMenu = menu("m_fileRecentDocsMenu", "&Recent", "Open recent .transform documents.");
    m_window->m_fileRecentDocsMenu->setParent(m_window->m_menuFile, m_window->m_fileRecentDocsMenu->windowFlags());
    m_window->m_menuEdit = menu("m_menuEdit", "&Edit", "Edit menu.");
    m_window->m_menuRun = menu("m_menuRun", "&Run", nullptr);
    m_window->m_menuView = menu("m_menuView", "&View", "View menu.");
    m_window->m_menuShowToolTips = menu("menuShowToolTips", "Show Too&l Tips", "Level of detail to show in Center pane tool tips.");
    m_window->m_menuShowToolTips->setParent(m_window->m_menuView, m_window->m_menuShowToolTips->windowFlags());
    m_window->m_menuHelp = menu("m_menuHelp", "&Help", "Help menu.");

    m_window->m_menuFile->addActions({m_window->m_fileNewAction, m_window->m_fileOpenAction, m_window->m_fileOpenRecentAction});
    m_window->m_menuFile->addMenu(m_window->m_fileRecentDocsMenu);
    m_window->m_fileRecentDocsMenu->menuAction()->setStatusTip(QString());
    m_window->m_menuFile->addSeparator();
    m_window->m_menuFile->addAction(m_window->m_fileNewWindowAction);
    m_window->m_menuFile->addSeparator();
    m_window->m_menuFile->addAction(m_window->m_fileNotesAction);
    m_window->m_menuFile->addSeparator();
    m_window->m_menuFile->addActions({m_window->m_fileSaveAction, m_window->m_fileSaveAsAction});
    m_window->m_menuFile->addSeparator();
    m_window->m_menuFile->addActions({m_window->m_fileBatchProcessAction, m_window->m_fileCommandLineAction});
    m_window->m_menuFile->addSeparator();
    m_window->m_menuFile->addAction(m_window->m_fileExitAction);

    m_window->m_menuEdit->addActions({m_window->m_editUndoAction, m_window->m_editRedoAction});
    m_window->m_menuEdit->addSeparator();
    m_window->m_menuEdit->addActions({m_window->m_editSnapToGridAction, m_window->m_editSelectAllAction});
    m_window->m_menuEdit->addSeparator();
    m_window->m_menuEdit->addAction(m_window->m_editDeleteAction);
    m_window->m_menuEdit->addSeparator();
    m_window->m_menuEdit->addAction(m_window->m_editLocaleAction);
    m_window->m_menuEdit->addSeparator();
    m_window->m_menuEdit->addAction(m_window->m_editPreferencesAction);

    // The auto-run layout of the form; the manual layout is built when Auto Run is switched off.
    m_window->m_menuRun->addSeparator();
    m_window->m_menuRun->addAction(m_window->m_runAutoAction);
    m_window->m_menuRun->addSeparator();
    m_window->m_menuRun->addAction(m_window->m_runStopAction);

    m_window->m_menuView->addActions({m_window->m_viewZoomFitAction, m_window->m_viewZoomInAction, m_window->m_viewZoomOutAction, m_window->m_viewZoomSelectedAction,
                            m_window->m_viewZoomMagnifyAction, m_window->m_viewFindAction});
    m_window->m_menuView->addSeparator();
    m_window->m_menuView->addActions({m_window->m_viewCompareHeadersAction, m_window->m_viewCompareDataAction});
    m_window->m_menuView->addSeparator();
    m_window->m_menuView->addActions({m_window->m_viewNodeSummaryAction, m_window->m_viewTimingProfileAction});
    m_window->m_menuView->addSeparator();
    m_window->m_menuView->addActions({m_window->m_viewCommentsAction, m_window->m_viewChangesAction, m_window->m_viewWarningsAction});
    m_window->m_menuView->addMenu(m_window->m_menuShowToolTips);
    m_window->m_menuShowToolTips->addActions({m_window->m_viewToolTipsOff, m_window->m_viewToolTipsBrief, m_window->m_viewToolTipsDetailed});
    m_window->m_menuView->addSeparator();
    m_window->m_menuView->addActions({m_window->m_viewToolBarAction, m_window->m_viewActionPaneAction, m_window->m_viewLogAction, m_window->m_viewItemPaneAction});
    m_window->m_menuView->addSeparator();
    m_window->m_menuView->addAction(m_window->m_viewToggleThemeAction);
    m_window->m_menuView->addSeparator();
    m_window->m_menuView->addAction(m_window->m_viewTwoScreensAction);

    m_window->m_menuHelp->addActions({m_window->m_helpAction, m_window->m_helpIntroVideoAction, m_window->m_helpQuickStartAction, m_window->m_helpExpertTipsAction,
                            m_window->m_helpKeyboardShortcutsAction, m_window->m_helpFAQAction, m_window->m_helpForumAction, m_window->m_helpSupportAction});
    m_window->m_menuHelp->addSeparator();
    m_window->m_menuHelp->addActions({m_window->m_helpCheckForUpdatesAction, m_window->m_helpSubscribeToNewsletterAction, m_window->m_helpAboutAction});

    m_window->m_menuBar->addMenu(m_window->m_menuFile);
    m_window->m_menuBar->addMenu(m_window->m_menuEdit);
    m_window->m_menuBar->addMenu(m_window->m_menuRun);
    m_window->m_menuBar->addMenu(m_window->m_menuView);
    m_window->m_menuBar->addMenu(m_window->m_menuHelp);

    m_window->m_mainToolBar = new QToolBar(tr("Tool bar"), m_window);
    m_window->m_mainToolBar->setObjectName(QStringLiteral("m_mainToolBar"));
    m_window->m_mainToolBar->setIconSize(QSize(24, 24));
    m_window->m_mainToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_window->m_mainToolBar->setFloatable(false);
    m_window->addToolBar(Qt::TopToolBarArea, m_window->m_mainToolBar);
    m_window->m_mainToolBar->addActions({m_window->m_fileNewAction, m_window->m_fileOpenAction, m_window->m_fileOpenRecentAction, m_window->m_fileSaveAction});
    m_window->m_mainToolBar->addSeparator();
    m_window->m_mainToolBar->addActions({m_window->m_runAutoAction, m_window->m_runStopAction, m_window->m_viewNodeSummaryAction, m_window->m_viewTimingProfileAction});
    m_window->m_mainToolBar->addSeparator();
    m_window->m_mainToolBar->addActions({m_window->m_editUndoAction, m_window->m_editRedoAction});
    m_window->m_mainToolBar->addSeparator();
    m_window->m_mainToolBar->addAction(m_window->m_fileBatchProcessAction);
    m_window->m_mainToolBar->addSeparator();
    m_window->m_mainToolBar->addActions({m_window->m_viewZoomFitAction, m_window->m_viewZoomInAction, m_window->m_viewZoomOutAction, m_window->m_viewZoomMagnifyAction,
                               m_window->m_viewFindAction, m_window->m_editSnapToGridAction});
    m_window->m_mainToolBar->addSeparator();
    m_window->m_mainToolBar->addAction(m_window->m_editDeleteAction);
}

void MainActions::createShortcuts()
{
    // Keys that live on no menu entry; their commands come with the view and selection commands.
    const char *keys[] = {"Ctrl+D", "Alt+Left", "Alt+Right", "Ctrl+K", "Ctrl+Left", "Ctrl+Right", "Ctrl+Up", "Ctrl+Down"};
    for (const char *key : keys) {
        auto *shortcut = new QShortcut(QKeySequence(QLatin1String(key)), m_window);
        shortcut->setContext(Qt::ApplicationShortcut);
    }
    for (int i = 1; i <= 9; ++i) {
        auto *input = new QShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(i)), m_window);
        input->setContext(Qt::ApplicationShortcut);
        auto *output = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(i)), m_window);
        output->setContext(Qt::ApplicationShortcut);
    }
}

void MainActions::setStatusTipsFromToolTips(QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        if (action->menu()) {
            setStatusTipsFromToolTips(action->menu());
            continue;
        }
        action->setStatusTip(action->toolTip());
    }
}

void MainActions::appendShortcutsToToolTips()
{
    const QList<QAction *> actions = m_window->m_mainToolBar->actions();
    for (QAction *action : actions) {
        if (action->isSeparator() || action->shortcut().isEmpty())
            continue;
        const QString suffix = QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
        action->setToolTip(action->toolTip() + suffix);
        action->setStatusTip(action->statusTip() + suffix);
    }
}

void MainActions::applyToolbarIconSize()
{
    switch (Settings::current()->toolbarIconSize()) {
    case IconSize::Small:
        m_window->m_mainToolBar->setIconSize(QSize(16, 16));
        break;
    case IconSize::Medium:
        m_window->m_mainToolBar->setIconSize(QSize(24, 24));
        break;
    case IconSize::Large:
        m_window->m_mainToolBar->setIconSize(QSize(32, 32));
        break;
    default:
        break;
    }
}
