// MainWindow: building the window (actions, menus and tool bar, the panes, then the commands in
// the order they need each other), connecting the live scene to it, its geometry and remembered
// folders, and the window's events: keys, the event filter and closing.
#include "app/CommandLineCommands.h"
#include "app/DocumentCommands.h"
#include "app/FileCommands.h"
#include "app/HelpCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/PaneCommands.h"
#include "app/PreferencesCommands.h"
#include "app/ThemeCommands.h"

#include "app/AddCommands.h"
#include "app/EditCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QWindow>
#include <QToolBar>

#include "app/Application.h"
#include "app/ApplicationContext.h"
#include "app/HowDoIButton.h"
#include "app/LogPane.h"
#include "app/Startup.h"
#include "app/StatusBar.h"
#include "app/UpdateCheck.h"
#include "app/ViewCommands.h"
#include "app/WindowPanes.h"
#include "canvas/ActionPane.h"
#include "canvas/FindItemsDialog.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "data/Dataset.h"
#include "data/FileLocations.h"
#include "data/SystemInfo.h"
#include "data/PathUtils.h"
#include "document/AutoRecovery.h"
#include "document/AutoRunScheduler.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/TransformNode.h"
#include "settings/Colors.h"
#include "settings/Fonts.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

namespace {

const int defaultWidth = 1400;
const int defaultHeight = 900;

// The folders the file dialogs start in, kept from one run of the program to the next.
struct RememberedFolder
{
    const char *key;
    QString (*get)();
    void (*set)(const QString &path);
};

const RememberedFolder rememberedFolders[] = {
    {"last_doc_dir", &lastDocDir, &setLastDocDir},
    {"last_data_dir", &lastDataDir, &setLastDataDir},
    {"last_output_data_dir", &lastOutputDir, &setLastOutputDir},
};

void openInstallPage()
{
    // Only a page on the update service's own domain, over https, ever goes to the browser.
    const QUrl page(UpdateCheck::installPageAddress());
    if (UpdateCheck::isAllowedDownloadPage(page, QUrl(UpdateCheck::serviceAddress(), QUrl::TolerantMode)))
        openWebPage(page.toString(QUrl::FullyEncoded));
}

} // namespace

#include "app/CommandLine.h"
#include "app/ConsoleReport.h"

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(QStringList(), parent)
{
}

MainWindow::MainWindow(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
    , m_console(std::make_unique<ConsoleReport>())
{
    build(parseCommandLine(arguments, *m_console));
}

MainWindow::MainWindow(const CommandLineArgs &args, std::unique_ptr<ConsoleReport> report, QWidget *parent)
    : QMainWindow(parent)
    , m_console(std::move(report))
{
    build(args);
}

void MainWindow::build(const CommandLineArgs &args)
{
    ApplicationContext::install();
    ApplicationContext::addWindow(this);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(tr("Mirovane") + QStringLiteral("[*]"));
    m_actions = new MainActions(this);
    m_actions->createActions();
    m_actions->createMenusAndToolBar();

    Settings *settings = Settings::current();
    const QLocale locale = applyStartPreferences();

    takeCommandLine(args);
    m_theme = new ThemeCommands(this, m_actions);
    m_theme->applyUiTheme();

    m_actions->applyToolbarIconSize();
    m_actions->mainToolBar()->addSeparator();
    m_howDoIButton = new HowDoIButton(m_actions->mainToolBar());
    m_actions->mainToolBar()->addWidget(m_howDoIButton);
    m_actions->mainToolBar()->addAction(m_actions->helpAction());

    createPanes();
    createCommands(args);

    if (locale != QLocale()) {
        QLocale::setDefault(locale);
        setLocale(locale);
        m_statusBar->updateMemoryUsage();
    }
    m_statusBar->updateLocale();

    show();
    restoreWindowGeometry();
    // The status bar's labels, progress bar and buttons together may want more room than the
    // screen has (a run adds the progress bar, a selection of cells its statistics); the window
    // would then widen past the screen's edge and keep that width. The bar clips them instead.
    m_statusBar->setMinimumWidth(1);

    connectActions();
    connect(m_itemPane, &ItemPane::nodeStatusChanged, this, &MainWindow::onUpdateRunStatus);
    connect(m_itemPane, &ItemPane::nodeCommentChanged, this, &MainWindow::onNodeCommentChange);
    connect(m_itemPane, &ItemPane::selectedDataCellsChanged, this, &MainWindow::onUpdateSelectedDataCellsSummary);
    connect(m_itemPane, &ItemPane::changeNeedsSave, this, &MainWindow::onChangeNeedsSave);
    connectItemPane();
    if (Application *app = Application::instance())
        connect(app, &Application::heartBeat, m_statusBar, &StatusBar::onHeartBeat);
    connect(m_logPane, &LogPane::sizeChange, this, &MainWindow::onLogPaneSizeChanged);
    connectScene();
    connect(m_session, &DocumentSession::modifiedChanged, this, &MainWindow::setWindowModified);
    connect(m_session, &DocumentSession::pathChanged, this, &MainWindow::updateCommandLineAction);
    connect(m_session, &DocumentSession::localeChanged, this, [this](const QLocale &locale) {
        setLocale(locale);
        m_statusBar->updateLocale();
        m_statusBar->updateMemoryUsage();
    });
    connect(m_session, &DocumentSession::savingRecoveryCopy, this,
            [this] { statusBar()->showMessage(tr("Saving auto recovery file"), 2000); });
    connectCommands();
    initUndo();

    loadRememberedFolders();
    m_file->loadRecentDocumentLists();
    connectCommandSignals();
    m_file->onUpdateRecentDocs();
    m_file->updateWindowTitle();
    if (m_actions->logPaneAction()->isChecked() != settings->logPaneShown())
        m_actions->logPaneAction()->setChecked(settings->logPaneShown());

    QCoreApplication::processEvents();

    // The start-up document: the one named on the command line, else the previous one when the
    // settings ask for it. A path that no longer exists opens nothing, silently.
    const QString recovery = offerAutoRecovery();
    if (!recovery.isEmpty()) {
        m_documents->openDocument(recovery);
    } else if (!commandLineDocument().isEmpty()) {
        openCommandLineDocument();
    } else if (!m_newWindow && settings->openPreviousAtStart() == StartupAction::OpenPrevious) {
        const QString previous = settings->previousPath();
        const QString path = previous.isEmpty() ? QString()
                                                : resolveRelativePath(previous, QCoreApplication::applicationDirPath());
        if (!path.isEmpty() && QFileInfo::exists(path)
            && QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) != m_session->path())
            m_documents->openDocument(path);
    } else if (!m_newWindow && settings->openPreviousAtStart() == StartupAction::ShowOpenRecent) {
        m_file->showOpenRecentAtStart();
    }

    refreshAfterGraphChange();
    onUpdateRunStatus();
    m_graphPane->onAutoZoom();
    m_actionPane->showInputButtonTip();
    updateZoomActions();
    {
        const QSignalBlocker blocker(m_actions->toolBarAction());
        m_actions->toolBarAction()->setChecked(m_actions->mainToolBar()->isVisible());
    }

    for (QMenu *menu : {m_actions->fileMenu(), m_actions->editMenu(), m_actions->runMenu(), m_actions->viewMenu(), m_actions->helpMenu()})
        m_actions->setStatusTipsFromToolTips(menu);
    m_actions->appendShortcutsToToolTips();
    m_statusBar->updateMemoryUsage();

    if (settings->storage() == SettingsStorage::PortableIni && !settings->isWritable()) {
        showCriticalBox(this, tr("Cannot write preferences to '%1'.\nMake sure the file and folder have write "
                                 "permission\nor store 'Preferences' in the %2.")
                                  .arg(settings->fileName(), settingsStorageName(SettingsStorage::Native)));
    }
    m_help->startGuidance();

    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    ApplicationContext::removeWindow(this);
    if (qApp)
        qApp->removeEventFilter(this);
    // The find window goes while the actions its end reports to still exist.
    if (m_view)
        delete m_view->findItemsDialog();
    Settings *settings = Settings::current();
    settings->incrementSessions();
    // The program's first run after an installation or update shows the maker's page about it.
    if (isProgramWindow() && settings->showInstallPage())
        openInstallPage();
    for (const RememberedFolder &folder : rememberedFolders)
        settings->setValue(QLatin1String(folder.key), folder.get());
    if (m_hSplitter) {
        // A hidden pane counts as width 0, which would make the next start forget all three widths.
        const bool emptyCanvasHidPane = m_itemPane && m_itemPane->parentWidget() == m_hSplitter && m_itemPane->isHidden()
                                        && m_widthsBeforeRightPaneHidden.size() == 3;
        settings->setSplitterWidths(emptyCanvasHidPane ? m_widthsBeforeRightPaneHidden : m_hSplitter->sizes());
    }
    settings->setLogPaneShown(m_actions->logPaneAction()->isChecked());
    if (m_autoRunScheduler)
        m_autoRunScheduler->stop();
    // The document goes first: deleting its items changes the selection, which must not reach a
    // window that is half destroyed.
    if (m_session) {
        disconnect(m_scene, nullptr, this, nullptr);
        disconnect(m_session, nullptr, this, nullptr);
        delete m_session;
        m_session = nullptr;
        m_scene = nullptr;
    }
    // A right pane on a screen of its own has no parent to take it along.
    if (isItemPaneDetached()) {
        delete m_itemPane;
        m_itemPane = nullptr;
    }
}

void MainWindow::createPanes()
{
    m_hSplitter = new QSplitter(Qt::Horizontal, this);
    m_hSplitter->setObjectName(QStringLiteral("m_hSplitter"));
    setCentralWidget(m_hSplitter);
    m_actionPane = new ActionPane(m_hSplitter);

    m_session = new DocumentSession(this);
    m_session->setAutoRunSource([this] { return isAutoRun(); });
    m_scene = m_session->scene();
    if (Application *app = Application::instance()) {
        if (app->colors())
            m_scene->setBackgroundBrush(app->colors()->color(ColorRole(1)));
    }

    m_vSplitter = new QSplitter(Qt::Vertical, m_hSplitter);
    m_vSplitter->setObjectName(QStringLiteral("m_vSplitter"));
    QSizePolicy policy(QSizePolicy::Expanding, m_vSplitter->sizePolicy().verticalPolicy());
    policy.setHorizontalStretch(1);
    m_vSplitter->setSizePolicy(policy);
    m_graphPane = new GraphPane(m_vSplitter);
    m_graphPane->setScene(m_scene);
    m_logPane = new LogPane(m_vSplitter);
    m_logPane->setVisible(m_actions->logPaneAction()->isChecked());
    m_itemPane = new ItemPane(m_hSplitter);
    m_autoRunScheduler = new AutoRunScheduler(this);
    m_itemPane->setScheduler(m_autoRunScheduler);

    const QList<int> widths = Settings::current()->splitterWidths();
    if (widths.size() == 3)
        m_hSplitter->setSizes(widths);

    m_statusBar = new StatusBar(this, {m_actions->localeAction(), m_actions->leftPaneAction(),
                                       m_actions->logPaneAction(), m_actions->rightPaneAction(),
                                       m_actions->twoScreensAction(), m_actions->toggleThemeAction()});
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(m_statusBar);
}

WindowPanes MainWindow::commandPanes() const
{
    WindowPanes panes;
    panes.graphPane = m_graphPane;
    panes.actionPane = m_actionPane;
    panes.itemPane = m_itemPane;
    panes.logPane = m_logPane;
    panes.statusBar = m_statusBar;
    panes.splitter = m_hSplitter;
    panes.howDoIButton = m_howDoIButton;
    return panes;
}

void MainWindow::createCommands(const CommandLineArgs &args)
{
    const WindowPanes panes = commandPanes();
    m_view = new ViewCommands(this, m_session, m_actions, panes);
    m_theme->setThemedPanes(panes, m_view);
    m_documents = new DocumentCommands(this, m_session, m_actions, panes, args.fileArguments, m_console.get());
    m_file = new FileCommands(this, m_session, m_actions, panes, m_autoRunScheduler, m_documents);
    m_add = new AddCommands(this, m_session, m_actionPane, m_file, m_documents);
    m_edit = new EditCommands(this, m_session, m_actions, m_actionPane, m_itemPane);
    m_panes = new PaneCommands(this, m_actions, panes);
    m_help = new HelpCommands(this, m_session, m_actions, panes);
    m_commandLine = new CommandLineCommands(this, m_session, m_actions);
    m_preferences = new PreferencesCommands(this, m_session, m_actions, panes, m_theme);
}

void MainWindow::connectCommands()
{
    // The canvas's context menu reaches the commands through the window (connectCommand).
    m_graphPane->setHost(this);
    m_add->connectCommands();
    m_commandLine->connectCommands();
    m_view->connectCommands();
    m_help->connectCommands();
    m_edit->connectCommands();
    m_file->connectCommands();
    m_documents->connectCommands();
    m_panes->connectCommands();
    m_preferences->connectCommands();
    m_theme->connectCommands();
}

void MainWindow::loadRememberedFolders()
{
    const Settings *settings = Settings::current();
    for (const RememberedFolder &folder : rememberedFolders) {
        const QString stored = settings->value(QLatin1String(folder.key)).toString();
        // The setters keep the folder of a file path: a folder is handed over as a path inside it.
        folder.set(stored.isEmpty() ? userFolder() : QDir(stored).filePath(QStringLiteral("_")));
    }
}

bool MainWindow::defaultGeometry(const QRect &available, QRect *geometry)
{
    if (!available.isValid() || available.width() < defaultWidth + 1 || available.height() < defaultHeight + 1)
        return false;
    if (geometry)
        *geometry = QRect((available.width() - defaultWidth) / 2, (available.height() - defaultHeight) / 2,
                          defaultWidth, defaultHeight);
    return true;
}

void MainWindow::restoreWindowGeometry()
{
    const Settings *settings = Settings::current();
    restoreState(settings->value(QStringLiteral("window_state")).toByteArray());
    if (restoreGeometry(settings->value(QStringLiteral("geometry")).toByteArray()))
        return;
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    QRect rect;
    if (screen && defaultGeometry(screen->availableGeometry(), &rect))
        setGeometry(rect);
    else
        showMaximized();
}

void MainWindow::connectScene()
{
    GraphScene *scene = m_scene;
    m_autoRunScheduler->setScene(scene);
    connect(scene, &GraphScene::selectionChanged, this, &MainWindow::onGraphSelectionChanged);
    connect(scene, &GraphScene::nodesAdded, this, &MainWindow::onNodesChanged);
    connect(scene, &GraphScene::nodeDataChanged, this, &MainWindow::onNodeDataChanged);
    connect(scene, &GraphScene::nodeParametersChanged, this, &MainWindow::onNodeParameterChanged);
    connect(scene, &GraphScene::nodesDeleted, this, &MainWindow::onNodesChanged);
    connect(scene, &GraphScene::nodesPosChanged, this, &MainWindow::onNodesPosChanged);
    // Redo may bring a scene back: its counts are connected once.
    connect(scene, &GraphScene::statusesChanged, this, &MainWindow::updateItemStatusCounts, Qt::UniqueConnection);
    connect(scene, &GraphScene::completedTransforms, this, &MainWindow::onCompletedTransforms);
    connect(scene, &GraphScene::showStatusBarMessage, this, &MainWindow::onShowStatusBarMessage);
    connect(scene, &GraphScene::showWarningMessage, this, &MainWindow::onShowWarningMessage);
    connect(scene, &GraphScene::showTempMessage, this, &MainWindow::onShowTempMessage);
    connect(scene, &GraphScene::showLogMessage, this,
            static_cast<void (MainWindow::*)(const QString &)>(&MainWindow::onShowLogMessage));
    connect(scene, &GraphScene::nodeProcessed, this,
            static_cast<void (MainWindow::*)(Node *)>(&MainWindow::onShowLogMessage));
    connect(scene, &GraphScene::showProgress, this, &MainWindow::onShowProgress);
    connect(scene, &GraphScene::allowUserInteraction, this, &MainWindow::onAllowUserInteraction);
    connect(scene, &GraphScene::nodesAdded, m_graphPane, &GraphPane::onNodesAdded);
    connect(scene, &GraphScene::nodesDeleted, m_graphPane, &GraphPane::onNodesDeleted);
    connect(scene, &GraphScene::toolTipOutdated, m_graphPane, &GraphPane::resetToolTip);
    connect(scene, &GraphScene::transformNodeAddedByUser, m_actionPane, &ActionPane::onTransformNodeAddedByUser);
    connect(scene, &GraphScene::doubleClickNode, m_view, &ViewCommands::onShowNodeFullscreen);
    // Undo and redo swap scenes: the find window searches the one shown.
    if (FindItemsDialog *find = m_view ? m_view->findItemsDialog() : nullptr)
        find->setScene(scene);
}

bool MainWindow::isAutoRun() const
{
    return m_actions->autoRunAction()->isChecked();
}

void MainWindow::onChangeNeedsSave()
{
    setWindowModified(true);
}

void MainWindow::updateMemoryUsage()
{
    if (m_statusBar)
        m_statusBar->updateMemoryUsage();
}

void MainWindow::onFileExitAction()
{
    // The run has the window until it ends.
    if (m_scene->isRunning())
        return;
    close();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Status tips of every widget of the program show in this window's status bar.
    if (event->type() == QEvent::StatusTip && watched != this) {
        QMainWindow::event(event);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    QMainWindow::keyPressEvent(event);
    const QString text = event->text();
    if (m_graphPane && m_graphPane->isVisible() && (text == QLatin1String("#") || text == QLatin1String("=")))
        m_graphPane->previewDataUnderCursor();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_file->askSaveChanges()) {
        event->ignore();
        return;
    }
    event->accept();
    // The right pane on a screen of its own is a window of its own: it goes with this one, back
    // into the window (which the panes' code expects to hold it as long as the window exists).
    if (isItemPaneDetached()) {
        const QSignalBlocker blocker(m_actions->twoScreensAction());
        m_actions->twoScreensAction()->setChecked(false);
        m_panes->onTwoScreenModeToggled(false);
    }
    // Only a close that goes ahead may take the copy: after a cancelled close the edits go on.
    removeAutoRecoveryFile();
    Settings *settings = Settings::current();
    settings->setValue(QStringLiteral("geometry"), saveGeometry());
    settings->setValue(QStringLiteral("window_state"), saveState(0));
    if (!m_session->path().isEmpty()) {
        const QString path = settings->storage() == SettingsStorage::PortableIni
                                 ? makeRelativePath(m_session->path(), QCoreApplication::applicationDirPath())
                                 : m_session->path();
        settings->setPreviousPath(path);
    }
}

bool MainWindow::isItemPaneDetached() const
{
    return m_itemPane && !m_itemPane->parentWidget();
}

void MainWindow::changeEvent(QEvent *event)
{
    // Coming back to the window brings the right pane on the other screen back into view as well.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isItemPaneDetached()
        && m_actions->twoScreensAction()->isChecked())
        m_itemPane->raise();
    QMainWindow::changeEvent(event);
    // The title's mark and the session's flag are one state, whichever side set it.
    if (event->type() == QEvent::ModifiedChange && m_session)
        m_session->setModified(isWindowModified());
}
