// The View commands for panes and display switches, the focus keys, the selection text and keeping
// the window on its screen; and the wiring of the document commands.

#include "app/FileCommands.h"
#include "app/MainWindow.h"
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
    connect(m_fileNewAction, &QAction::triggered, m_file, &FileCommands::onFileNewAction);
    connect(m_fileNewWindowAction, &QAction::triggered, m_file, &FileCommands::onFileNewWindowAction);
    connect(m_fileOpenAction, &QAction::triggered, m_file, &FileCommands::onFileOpenAction);
    connect(m_fileOpenRecentAction, &QAction::triggered, m_file, &FileCommands::onFileOpenRecentAction);
    connect(m_fileNotesAction, &QAction::triggered, m_file, &FileCommands::onFileNotesAction);
    connect(m_fileBatchProcessAction, &QAction::triggered, this, &MainWindow::onBatchProcessAction);
    connect(m_scene, &GraphScene::fileOpen, m_file, &FileCommands::onFileOpen);

    connect(m_viewCommentsAction, &QAction::toggled, m_view, &ViewCommands::onShowCommentsToggled);
    connect(m_viewChangesAction, &QAction::toggled, m_view, &ViewCommands::onShowChangesToggled);
    connect(m_viewWarningsAction, &QAction::toggled, m_view, &ViewCommands::onShowWarningsToggled);
    connect(m_viewToolTipsOff, &QAction::toggled, m_view, &ViewCommands::onShowCenterToolTipsOffToggled);
    connect(m_viewToolTipsBrief, &QAction::toggled, m_view, &ViewCommands::onShowCenterToolTipsBriefToggled);
    connect(m_viewToolTipsDetailed, &QAction::toggled, m_view, &ViewCommands::onShowCenterToolTipsDetailedToggled);
    connect(m_viewToolBarAction, &QAction::toggled, this, &MainWindow::onToolBarVisibilityToggled);
    connect(m_mainToolBar, &QToolBar::visibilityChanged, this, &MainWindow::onToolBarVisibilityChanged);
    connect(m_viewActionPaneAction, &QAction::toggled, this, &MainWindow::onActionPaneVisibilityToggled);
    connect(m_viewItemPaneAction, &QAction::toggled, this, &MainWindow::onItemPaneVisibilityToggled);
    connect(m_hSplitter, &QSplitter::splitterMoved, this, &MainWindow::onHSplitterMoved);
    connect(m_viewTwoScreensAction, &QAction::toggled, this, &MainWindow::onTwoScreenModeToggled);
    connect(m_itemPane, &ItemPane::closed, this, [this] { m_viewTwoScreensAction->setChecked(false); });
    connect(qApp, &QGuiApplication::screenAdded, this, &MainWindow::onEnableTwoScreenMode);
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] {
        // The list of screens changes after the signal.
        QTimer::singleShot(0, this, &MainWindow::onEnableTwoScreenMode);
    });
    onEnableTwoScreenMode();

    // The status bar's labels, progress bar and buttons together may want more room than the
    // screen has (a run adds the progress bar, a selection of cells its statistics); the window
    // would then widen past the screen's edge and keep that width. The bar clips them instead.
    m_statusBar->setMinimumWidth(1);

    // The focus keys were made with the window's other shortcuts; they are found by their keys.
    const QList<QShortcut *> shortcuts = findChildren<QShortcut *>();
    for (QShortcut *shortcut : shortcuts) {
        const QKeySequence key = shortcut->key();
        if (key == QKeySequence(QStringLiteral("Alt+Left")))
            connect(shortcut, &QShortcut::activated, this, &MainWindow::onCenterPaneFocus);
        else if (key == QKeySequence(QStringLiteral("Alt+Right")))
            connect(shortcut, &QShortcut::activated, this, &MainWindow::onRightPaneFocus);
    }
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







void MainWindow::onToolBarVisibilityToggled(bool on)
{
    m_mainToolBar->setVisible(on);
}

void MainWindow::onToolBarVisibilityChanged()
{
    const QSignalBlocker blocker(m_viewToolBarAction);
    m_viewToolBarAction->setChecked(m_mainToolBar->isVisible());
}

void MainWindow::onActionPaneVisibilityToggled(bool on)
{
    QList<int> sizes = m_hSplitter->sizes();
    if (sizes.size() < 3)
        return;
    if (on && sizes.at(0) == 0) {
        // It comes back as wide as it was, taken from the centre.
        const int width = m_leftPaneWidth > 0 ? m_leftPaneWidth : m_actionPane->sizeHint().width();
        sizes = {width, sizes.at(0) + sizes.at(1) - width, sizes.at(2)};
    } else if (!on && sizes.at(0) > 0) {
        m_leftPaneWidth = sizes.at(0);
        sizes = {0, sizes.at(0) + sizes.at(1), sizes.at(2)};
    } else {
        return;
    }
    m_hSplitter->setSizes(sizes);
}

void MainWindow::onItemPaneVisibilityToggled(bool on)
{
    QList<int> sizes = m_hSplitter->sizes();
    if (sizes.size() != 3)
        return;
    if (on && sizes.at(2) == 0) {
        const int width = m_rightPaneWidth > 0 ? m_rightPaneWidth : m_itemPane->sizeHint().width();
        sizes = {sizes.at(0), sizes.at(1) + sizes.at(2) - width, width};
    } else if (!on && sizes.at(2) > 0) {
        m_rightPaneWidth = sizes.at(2);
        sizes = {sizes.at(0), sizes.at(1) + sizes.at(2), 0};
    } else {
        return;
    }
    m_hSplitter->setSizes(sizes);
}

void MainWindow::onHSplitterMoved(int pos, int index)
{
    Q_UNUSED(pos)
    const QList<int> sizes = m_hSplitter->sizes();
    if (index == 1 && !sizes.isEmpty()) {
        const QSignalBlocker blocker(m_viewActionPaneAction);
        m_viewActionPaneAction->setChecked(sizes.at(0) >= 1);
    } else if (index == 2 && sizes.size() == 3) {
        const QSignalBlocker blocker(m_viewItemPaneAction);
        m_viewItemPaneAction->setChecked(sizes.at(2) >= 1);
    }
}

void MainWindow::onEnableTwoScreenMode()
{
    const int screens = QGuiApplication::screens().size();
    if (screens < 2)
        m_viewTwoScreensAction->setChecked(false);
    m_viewTwoScreensAction->setEnabled(screens > 1);
}

void MainWindow::onTwoScreenModeToggled(bool on)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const bool inSplitter = m_itemPane->parentWidget() == m_hSplitter;
    if (on) {
        if (inSplitter && screens.size() > 1) {
            QScreen *own = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
            QScreen *target = screens.at(1) == own ? screens.at(0) : screens.at(1);
            m_itemPane->setParent(nullptr);
            m_itemPane->setWindowFlags(Qt::Window);
            m_itemPane->setGeometry(target->geometry());
            m_itemPane->showMaximized();
            if (m_itemPane->windowHandle())
                m_itemPane->windowHandle()->setScreen(target);
        }
    } else if (!inSplitter) {
        // A panel shown full screen from the detached pane comes back with it.
        m_itemPane->leaveItemFullScreen();
        m_itemPane->setWindowFlags(Qt::Widget);
        m_hSplitter->addWidget(m_itemPane);
        m_itemPane->show();
    }
    const bool nowInSplitter = m_itemPane->parentWidget() == m_hSplitter;
    const QSignalBlocker blocker(m_viewItemPaneAction);
    m_viewItemPaneAction->setChecked(nowInSplitter);
    m_viewItemPaneAction->setEnabled(nowInSplitter);
}

void MainWindow::onCenterPaneFocus()
{
    m_graphPane->setFocus(Qt::ShortcutFocusReason);
}

void MainWindow::onRightPaneFocus()
{
    // The first enabled field of the panel's options.
    const QList<QWidget *> widgets = m_itemPane->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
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
