// The main window as the canvas's host: the window's actions its context menu shows, the menu's
// other entries handed to the command that answers each, and what is dropped on the canvas.

#include "app/AddCommands.h"
#include "app/EditCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/ViewCommands.h"

#include <QAction>

QAction *MainWindow::windowAction(WindowAction which) const
{
    switch (which) {
    case WindowAction::RunChanges: return m_actions->runChangesAction();
    case WindowAction::RunSelected: return m_actions->runSelectedAction();
    case WindowAction::ZoomSelected: return m_actions->zoomSelectedAction();
    case WindowAction::CompareHeaders: return m_actions->compareHeadersAction();
    case WindowAction::CompareData: return m_actions->compareDataAction();
    case WindowAction::Delete: return m_actions->deleteAction();
    }
    return nullptr;
}

void MainWindow::connectCommand(Command command, QAction *entry)
{
    if (entry && !m_view->connectCanvasEntry(command, entry) && !m_add->connectCanvasEntry(command, entry))
        m_edit->connectCanvasEntry(command, entry);
}

void MainWindow::dropFiles(const QList<QUrl> &urls, QPointF scenePos)
{
    m_add->addInputFiles(urls, scenePos);
}

void MainWindow::dropText(const QString &text, QPointF scenePos)
{
    m_add->addClipboardData(text, scenePos);
}
