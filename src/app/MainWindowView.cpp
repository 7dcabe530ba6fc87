// What the window shows again when a command tells it so, the selection text and keeping the window
// on its screen.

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

// The command objects do not touch the window's displays themselves; they signal, and the window
// refreshes what it shows.
void MainWindow::connectCommandSignals()
{
    connect(m_documents, &DocumentCommands::documentEmptied, this, &MainWindow::showEmptiedDocument);
    connect(m_file, &FileCommands::documentEmptied, this, &MainWindow::showEmptiedDocument);
    connect(m_edit, &EditCommands::selectionDeleted, this, [this] {
        updateItemStatusCounts();
        onGraphSelectionChanged();
    });
    connect(m_view, &ViewCommands::statusIconsChanged, this, &MainWindow::updateItemStatusCounts);
    connect(m_preferences, &PreferencesCommands::leftPaneButtonsRestyled, this, &MainWindow::onGraphSelectionChanged);
}

void MainWindow::showEmptiedDocument()
{
    refreshAfterGraphChange();
    onGraphSelectionChanged();
}

// Zero counts are left out: 2 and 3 give "2 items + 3 connections selected", 2 and 0 give "2 items
// selected", and nothing selected gives a null string.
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

// Shrinks the rectangle to the available size first and moves it afterwards. Since it then fits,
// pulling in the right and bottom edges cannot push the left and top ones out for good. For 1800
// by 900 at (300, -20) on a 1920 by 1040 area at the origin, the right edge moves from 2099 to
// 1919 and the top to 0, giving (120, 0).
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
    // Without a native window handle the window's own screen is not known yet, so the primary one
    // is used.
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame counts: the whole window, title bar included, stays on the screen.
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect fitted = fittedGeometry(frame, available);
    if (fitted == frame)
        return;
    // Setting the geometry can bring another resizeEvent, which calls this method again; the flag
    // ends that inner call at once.
    m_keepingWithinScreen = true;
    const QRect inner = geometry();
    // The fitting was done on the outer frame, but setGeometry takes the inner area, so the
    // frame's thickness on each side is taken off. With a 30 pixel title bar, a frame fitted to
    // top 0 puts the inner area at 30.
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

// A move is only passed on; the fitting to the screen hangs on resizing alone.
void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
}
