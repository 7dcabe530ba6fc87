// The main window's side of the canvas: zooming, the magnifier, finding items, the item summary, the
// timing profile, selecting items by status, keyboard navigation, and the commands of the canvas's
// context menu.

#include "app/AddCommands.h"
#include "app/EditCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"

#include "app/StatusBar.h"
#include "app/ViewCommands.h"
#include "canvas/ActionPane.h"
#include "canvas/FindItemsDialog.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "canvas/NodeStatusWidget.h"
#include "canvas/NodeSummaryDialog.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "widgets/HelpRequest.h"

#include <QAction>
#include <QShortcut>

void MainWindow::connectCanvasCommands()
{
    m_graphPane->setHost(this);
    connect(m_graphPane, &GraphPane::zoomButtonClicked, m_view, &ViewCommands::onZoomButtonClicked);
    connect(m_actions->zoomFitAction(), &QAction::triggered, m_view, &ViewCommands::onZoomToFitToggled);
    connect(m_actions->zoomInAction(), &QAction::triggered, m_view, &ViewCommands::onZoomIn);
    connect(m_actions->zoomOutAction(), &QAction::triggered, m_view, &ViewCommands::onZoomOut);
    connect(m_actions->zoomSelectedAction(), &QAction::triggered, m_view, &ViewCommands::onZoomSelected);
    connect(m_actions->magnifyAction(), &QAction::toggled, m_view, &ViewCommands::onMagnifyUnderCursor);
    connect(m_actions->findAction(), &QAction::triggered, m_view, &ViewCommands::onFind);
    connect(m_actions->itemSummaryAction(), &QAction::triggered, m_view, &ViewCommands::onViewNodeSummary);
    connect(m_actions->timingProfileAction(), &QAction::toggled, m_view, &ViewCommands::onViewTimingProfileToggled);
    connect(m_actions->helpAction(), &QAction::triggered, m_view, &ViewCommands::onHelp);
    connect(m_statusBar->itemStatusWidget(), &NodeStatusWidget::selectIconsOfType, m_view,
            &ViewCommands::onSelectIconsOfType);
    connect(m_actions->snapToGridAction(), &QAction::toggled, m_view, &ViewCommands::onSnapToGridToggled);
    connect(m_actions->compareHeadersAction(), &QAction::triggered, m_view, &ViewCommands::onCompareHeaders);
    connect(m_actions->compareDataAction(), &QAction::triggered, m_view, &ViewCommands::onCompareDatasets);
    m_actions->snapToGridAction()->setChecked(m_scene->isSnapToGrid());

    using Slot = void (ViewCommands::*)();
    const struct {
        const char *key;
        Slot slot;
    } keys[] = {{"Ctrl+Up", &ViewCommands::onCtrlKeyUp},
                {"Ctrl+Down", &ViewCommands::onCtrlKeyDown},
                {"Ctrl+Left", &ViewCommands::onCtrlKeyLeft},
                {"Ctrl+Right", &ViewCommands::onCtrlKeyRight},
                {"Ctrl+K", &ViewCommands::onSetFocusToTransformFilter}};
    for (const auto &key : keys) {
        if (QShortcut *shortcut = m_actions->shortcut(QKeySequence(QLatin1String(key.key))))
            connect(shortcut, &QShortcut::activated, m_view, key.slot);
    }
    // Ctrl+1..9 selects the n-th input from the top, Ctrl+Shift+1..9 the n-th output.
    for (int i = 1; i <= 9; ++i) {
        if (QShortcut *input = m_actions->shortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(i))))
            connect(input, &QShortcut::activated, m_view, [this, i] { m_view->onSelectByNumber(i - 1, false); });
        if (QShortcut *output = m_actions->shortcut(QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(i))))
            connect(output, &QShortcut::activated, m_view, [this, i] { m_view->onSelectByNumber(i - 1, true); });
    }
}

// ---------------------------------------------------------------------------------------------
// CanvasHost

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
    if (!entry)
        return;
    const auto to = [entry](auto *receiver, auto slot) { connect(entry, &QAction::triggered, receiver, slot); };
    switch (command) {
    case Command::ShowFullscreen: to(m_view, &ViewCommands::onShowNodeFullscreen); break;
    case Command::Help: to(m_view, &ViewCommands::onHelp); break;
    case Command::InputFromFile: to(m_add, &AddCommands::onInputDataFromFile); break;
    case Command::InputFromClipboard: to(m_add, &AddCommands::onInputFromClipboard); break;
    case Command::OutputToFile: to(m_add, &AddCommands::onOutputDataToFile); break;
    case Command::OutputToChart: to(m_add, &AddCommands::onOutputDataToChart); break;
    case Command::NoteAuto: to(m_add, &AddCommands::onAddNoteAuto); break;
    case Command::NoteAbove: to(m_add, &AddCommands::onAddNoteAbove); break;
    case Command::NoteRight: to(m_add, &AddCommands::onAddNoteRight); break;
    case Command::NoteBelow: to(m_add, &AddCommands::onAddNoteBelow); break;
    case Command::NoteLeft: to(m_add, &AddCommands::onAddNoteLeft); break;
    case Command::Disconnect: to(m_edit, &EditCommands::onDisconnectSelected); break;
    case Command::DisconnectUpstream: to(m_edit, &EditCommands::onDisconnectToSelected); break;
    case Command::DisconnectDownstream: to(m_edit, &EditCommands::onDisconnectFromSelected); break;
    }
}

void MainWindow::dropFiles(const QList<QUrl> &urls, QPointF scenePos)
{
    m_add->addInputFiles(urls, scenePos);
}

void MainWindow::dropText(const QString &text, QPointF scenePos)
{
    m_add->addClipboardData(text, scenePos);
}

// ---------------------------------------------------------------------------------------------
// Zoom and the magnifier







// ---------------------------------------------------------------------------------------------
// Find, summary, timing profile and status icons









// ---------------------------------------------------------------------------------------------
// Keys and the context menu's window commands







