// The View menu's pane switches: the tool bar, the left and right panes and their widths, the right
// pane on a second screen, and the keys that move the focus between the panes.

#include "app/PaneCommands.h"

#include "app/MainActions.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

PaneCommands::PaneCommands(QWidget *window, MainActions *actions, const WindowPanes &panes)
    : QObject(window)
    , m_window(window)
    , m_actions(actions)
    , m_panes(panes)
{
}

void PaneCommands::connectCommands()
{
    connect(m_actions->toolBarAction(), &QAction::toggled, this, &PaneCommands::onToolBarVisibilityToggled);
    connect(m_actions->mainToolBar(), &QToolBar::visibilityChanged, this, &PaneCommands::onToolBarVisibilityChanged);
    connect(m_actions->leftPaneAction(), &QAction::toggled, this, &PaneCommands::onActionPaneVisibilityToggled);
    connect(m_actions->rightPaneAction(), &QAction::toggled, this, &PaneCommands::onItemPaneVisibilityToggled);
    connect(m_panes.splitter, &QSplitter::splitterMoved, this, &PaneCommands::onHSplitterMoved);
    connect(m_actions->twoScreensAction(), &QAction::toggled, this, &PaneCommands::onTwoScreenModeToggled);
    connect(m_panes.itemPane, &ItemPane::closed, this, [this] { m_actions->twoScreensAction()->setChecked(false); });
    connect(qApp, &QGuiApplication::screenAdded, this, &PaneCommands::onEnableTwoScreenMode);
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] {
        // The list of screens changes after the signal.
        QTimer::singleShot(0, this, &PaneCommands::onEnableTwoScreenMode);
    });
    onEnableTwoScreenMode();
    connect(makeWindowShortcut(m_window, QStringLiteral("Alt+Left")), &QShortcut::activated, this,
            &PaneCommands::onCenterPaneFocus);
    connect(makeWindowShortcut(m_window, QStringLiteral("Alt+Right")), &QShortcut::activated, this,
            &PaneCommands::onRightPaneFocus);
}

void PaneCommands::onToolBarVisibilityToggled(bool on)
{
    m_actions->mainToolBar()->setVisible(on);
}

void PaneCommands::onToolBarVisibilityChanged()
{
    const QSignalBlocker blocker(m_actions->toolBarAction());
    m_actions->toolBarAction()->setChecked(m_actions->mainToolBar()->isVisible());
}

void PaneCommands::onActionPaneVisibilityToggled(bool on)
{
    QList<int> sizes = m_panes.splitter->sizes();
    if (sizes.size() < 3)
        return;
    if (on && sizes.at(0) == 0) {
        // It comes back as wide as it was, taken from the centre.
        const int width = m_leftPaneWidth > 0 ? m_leftPaneWidth
                                                        : m_panes.actionPane->sizeHint().width();
        sizes = {width, sizes.at(0) + sizes.at(1) - width, sizes.at(2)};
    } else if (!on && sizes.at(0) > 0) {
        m_leftPaneWidth = sizes.at(0);
        sizes = {0, sizes.at(0) + sizes.at(1), sizes.at(2)};
    } else {
        return;
    }
    m_panes.splitter->setSizes(sizes);
}

void PaneCommands::onItemPaneVisibilityToggled(bool on)
{
    QList<int> sizes = m_panes.splitter->sizes();
    if (sizes.size() != 3)
        return;
    if (on && sizes.at(2) == 0) {
        const int width = m_rightPaneWidth > 0 ? m_rightPaneWidth
                                                         : m_panes.itemPane->sizeHint().width();
        sizes = {sizes.at(0), sizes.at(1) + sizes.at(2) - width, width};
    } else if (!on && sizes.at(2) > 0) {
        m_rightPaneWidth = sizes.at(2);
        sizes = {sizes.at(0), sizes.at(1) + sizes.at(2), 0};
    } else {
        return;
    }
    m_panes.splitter->setSizes(sizes);
}

void PaneCommands::onHSplitterMoved(int pos, int index)
{
    Q_UNUSED(pos)
    const QList<int> sizes = m_panes.splitter->sizes();
    if (index == 1 && !sizes.isEmpty()) {
        const QSignalBlocker blocker(m_actions->leftPaneAction());
        m_actions->leftPaneAction()->setChecked(sizes.at(0) >= 1);
    } else if (index == 2 && sizes.size() == 3) {
        const QSignalBlocker blocker(m_actions->rightPaneAction());
        m_actions->rightPaneAction()->setChecked(sizes.at(2) >= 1);
    }
}

void PaneCommands::onEnableTwoScreenMode()
{
    const int screens = QGuiApplication::screens().size();
    if (screens < 2)
        m_actions->twoScreensAction()->setChecked(false);
    m_actions->twoScreensAction()->setEnabled(screens > 1);
}

void PaneCommands::onTwoScreenModeToggled(bool on)
{
    ItemPane *pane = m_panes.itemPane;
    const bool inSplitter = pane->parentWidget() == m_panes.splitter;
    if (on) {
        // A panel shown full screen covers a screen already: the pane stays where it is.
        if (inSplitter && !pane->isItemFullScreen())
            moveItemPaneToOtherScreen();
    } else if (!inSplitter) {
        // A panel shown full screen from the detached pane comes back with it.
        pane->leaveItemFullScreen();
        pane->setWindowFlags(Qt::Widget);
        m_panes.splitter->addWidget(pane);
        pane->show();
        restoreItemPaneWidth();
        // The pane is narrow again: the columns share out its width anew.
        pane->resizeDataColumns();
    }
    const bool nowInSplitter = pane->parentWidget() == m_panes.splitter;
    if (on && nowInSplitter) {
        // The switch was refused: the mode is off, in the menu and on the status bar alike.
        const QSignalBlocker blocker(m_actions->twoScreensAction());
        m_actions->twoScreensAction()->setChecked(false);
    }
    const QList<int> sizes = m_panes.splitter->sizes();
    const bool paneShown = nowInSplitter && sizes.size() == 3 && sizes.at(2) > 0;
    const QSignalBlocker blocker(m_actions->rightPaneAction());
    m_actions->rightPaneAction()->setChecked(paneShown);
    m_actions->rightPaneAction()->setEnabled(nowInSplitter);
}

void PaneCommands::moveItemPaneToOtherScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        return;
    QScreen *own =
        m_window->windowHandle() ? m_window->windowHandle()->screen() : QGuiApplication::primaryScreen();
    QScreen *target = screens.at(1) == own ? screens.at(0) : screens.at(1);
    ItemPane *pane = m_panes.itemPane;
    const QList<int> sizes = m_panes.splitter->sizes();
    m_detachedPaneWidth = sizes.size() == 3 ? sizes.at(2) : 0;
    pane->setParent(nullptr);
    pane->setWindowFlags(Qt::Window);
    pane->setGeometry(target->geometry());
    pane->showMaximized();
    if (pane->windowHandle())
        pane->windowHandle()->setScreen(target);
    // The columns were fitted to the narrow pane; a whole screen gives long values their width.
    pane->resizeDataColumns();
}

void PaneCommands::restoreItemPaneWidth()
{
    // Back in the splitter the pane would keep the width of the screen it left and crowd out the
    // canvas: it takes the width it left with, from the centre; a pane that left collapsed comes
    // back collapsed.
    QList<int> sizes = m_panes.splitter->sizes();
    if (sizes.size() != 3)
        return;
    const int width = std::max(0, m_detachedPaneWidth);
    sizes = {sizes.at(0), sizes.at(1) + sizes.at(2) - width, width};
    m_panes.splitter->setSizes(sizes);
}

void PaneCommands::onCenterPaneFocus()
{
    m_panes.graphPane->setFocus(Qt::ShortcutFocusReason);
}

void PaneCommands::onRightPaneFocus()
{
    m_panes.itemPane->focusFirstOption();
}
