// The wiring of the File and View commands, what the window shows again when a command tells it
// so, the selection text and keeping the window on its screen.

#include "app/DocumentCommands.h"
#include "app/EditCommands.h"
#include "app/FileCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/PaneCommands.h"
#include "app/PreferencesCommands.h"
#include "app/ViewCommands.h"

#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

void MainWindow::connectDocumentAndViewCommands()
{
    connect(m_actions->newAction(), &QAction::triggered, m_file, &FileCommands::onFileNewAction);
    connect(m_actions->newWindowAction(), &QAction::triggered, m_file, &FileCommands::onFileNewWindowAction);
    connect(m_actions->openAction(), &QAction::triggered, m_file, &FileCommands::onFileOpenAction);
    connect(m_actions->openRecentAction(), &QAction::triggered, m_file, &FileCommands::onFileOpenRecentAction);
    connect(m_actions->notesAction(), &QAction::triggered, m_file, &FileCommands::onFileNotesAction);
    connect(m_actions->batchProcessAction(), &QAction::triggered, this, &MainWindow::onBatchProcessAction);

    connect(m_actions->commentsAction(), &QAction::toggled, m_view, &ViewCommands::onShowCommentsToggled);
    connect(m_actions->changesAction(), &QAction::toggled, m_view, &ViewCommands::onShowChangesToggled);
    connect(m_actions->warningsAction(), &QAction::toggled, m_view, &ViewCommands::onShowWarningsToggled);
    connect(m_actions->toolTipsOffAction(), &QAction::toggled, m_view, &ViewCommands::onShowCenterToolTipsOffToggled);
    connect(m_actions->toolTipsBriefAction(), &QAction::toggled, m_view, &ViewCommands::onShowCenterToolTipsBriefToggled);
    connect(m_actions->toolTipsDetailedAction(), &QAction::toggled, m_view, &ViewCommands::onShowCenterToolTipsDetailedToggled);
    connect(m_actions->toolBarAction(), &QAction::toggled, m_panes, &PaneCommands::onToolBarVisibilityToggled);
    connect(m_actions->mainToolBar(), &QToolBar::visibilityChanged, m_panes, &PaneCommands::onToolBarVisibilityChanged);
    connect(m_actions->leftPaneAction(), &QAction::toggled, m_panes, &PaneCommands::onActionPaneVisibilityToggled);
    connect(m_actions->rightPaneAction(), &QAction::toggled, m_panes, &PaneCommands::onItemPaneVisibilityToggled);
    connect(m_hSplitter, &QSplitter::splitterMoved, m_panes, &PaneCommands::onHSplitterMoved);
    connect(m_actions->twoScreensAction(), &QAction::toggled, m_panes, &PaneCommands::onTwoScreenModeToggled);
    connect(m_itemPane, &ItemPane::closed, this, [this] { m_actions->twoScreensAction()->setChecked(false); });
    connect(qApp, &QGuiApplication::screenAdded, m_panes, &PaneCommands::onEnableTwoScreenMode);
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] {
        // The list of screens changes after the signal.
        QTimer::singleShot(0, m_panes, &PaneCommands::onEnableTwoScreenMode);
    });
    m_panes->onEnableTwoScreenMode();

    // The status bar's labels, progress bar and buttons together may want more room than the
    // screen has (a run adds the progress bar, a selection of cells its statistics); the window
    // would then widen past the screen's edge and keep that width. The bar clips them instead.
    m_statusBar->setMinimumWidth(1);

    // The focus keys were made with the window's other shortcuts; they are found by their keys.
    const QList<QShortcut *> shortcuts = findChildren<QShortcut *>();
    for (QShortcut *shortcut : shortcuts) {
        const QKeySequence key = shortcut->key();
        if (key == QKeySequence(QStringLiteral("Alt+Left")))
            connect(shortcut, &QShortcut::activated, m_panes, &PaneCommands::onCenterPaneFocus);
        else if (key == QKeySequence(QStringLiteral("Alt+Right")))
            connect(shortcut, &QShortcut::activated, m_panes, &PaneCommands::onRightPaneFocus);
    }
}

void MainWindow::connectCommandSignals()
{
    connect(m_documents, &DocumentCommands::documentEmptied, this, &MainWindow::showEmptiedDocument);
    connect(m_documents, &DocumentCommands::documentEmptied, m_file, &FileCommands::updateWindowTitle);
    connect(m_file, &FileCommands::documentEmptied, this, &MainWindow::showEmptiedDocument);
    connect(m_edit, &EditCommands::selectionDeleted, this, [this] {
        updateItemStatusCounts();
        onGraphSelectionChanged();
    });
    connect(m_view, &ViewCommands::statusIconsChanged, this, &MainWindow::updateItemStatusCounts);
    connect(m_preferences, &PreferencesCommands::leftPaneButtonsRestyled, this, &MainWindow::onGraphSelectionChanged);
    connect(m_actions->preferencesAction(), &QAction::triggered, m_preferences, &PreferencesCommands::onEditPreferences);
    connect(m_actions->localeAction(), &QAction::triggered, m_preferences, &PreferencesCommands::onEditLocale);
}

void MainWindow::showEmptiedDocument()
{
    refreshAfterGraphChange();
    onGraphSelectionChanged();
}

QString MainWindow::selectionText(int items, int connections)
{
    QStringList parts;
    if (items != 0)
        parts.append(QStringLiteral("%1 %2").arg(items).arg(items == 1 ? QStringLiteral("item") : QStringLiteral("items")));
    if (connections != 0)
        parts.append(QStringLiteral("%1 %2").arg(connections).arg(connections == 1 ? QStringLiteral("conection")
                                                                                  : QStringLiteral("connections")));
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("%1 selected").arg(parts.join(QStringLiteral(" + ")));
}
















QRect MainWindow::fittedGeometry(const QRect &geometry, const QRect &available)
{
    if (!available.isValid())
        return geometry;
    QRect result = geometry;
    result.setWidth(qMin(result.width(), available.width()));
    result.setHeight(qMin(result.height(), available.height()));
    if (result.right() > available.right())
        result.moveRight(available.right());
    if (result.bottom() > available.bottom())
        result.moveBottom(available.bottom());
    if (result.left() < available.left())
        result.moveLeft(available.left());
    if (result.top() < available.top())
        result.moveTop(available.top());
    return result;
}

void MainWindow::keepWithinScreen()
{
    // Windows built inside tools and tests keep the geometry their code gives them.
    if (m_keepingWithinScreen || !isProgramWindow() || !isVisible() || isMaximized() || isFullScreen())
        return;
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame counts: the whole window, title bar included, stays on the screen.
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect fitted = fittedGeometry(frame, available);
    if (fitted == frame)
        return;
    m_keepingWithinScreen = true;
    const QRect inner = geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    setGeometry(fitted.marginsRemoved(margins));
    m_keepingWithinScreen = false;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    keepWithinScreen();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
}
