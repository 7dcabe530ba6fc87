/*
 * Supplies the item pane with the panel that fits a node, and passes characters typed on the
 * canvas for a note on to that pane. connectItemPane() installs createItemPanel() as the pane's
 * factory. For a given node the factory creates the widget for its type, connects the widget's
 * signals to the pane and returns a PanelHandle, through which the pane then works the widget
 * without knowing its class.
 */
#include "app/MainWindow.h"

#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "charts/ChartNode.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "panels/ChartItemWidget.h"
#include "panels/DataTableView.h"
#include "panels/InputItemWidget.h"
#include "panels/ItemWidget.h"
#include "panels/NoteItemWidget.h"
#include "panels/OutputItemWidget.h"
#include "panels/TransformItemWidget.h"

#include <QPointer>

namespace {

// Hands the pane the operations of an item panel.
class PanelHandle : public ItemPanel
{
public:
    // The handle doesn't own the widget: destroying the handle leaves the widget standing.
    explicit PanelHandle(ItemWidget *widget)
        : m_widget(widget)
    {
    }

    // Null once the widget is gone. The other calls check for that too: actions then do nothing,
    // texts come back empty and the yes-or-no questions answer false.
    QWidget *widget() const override { return m_widget; }
    void refresh() override { if (m_widget) m_widget->refresh(); }
    void nodeChanged(Node *node) override { if (m_widget) m_widget->nodeChanged(node); }
    void setCurrentTab(const QString &text) override { if (m_widget) m_widget->setCurrentTab(text); }
    QString currentTabText() const override { return m_widget ? m_widget->currentTabText() : QString(); }
    bool isFullScreen() const override { return m_widget && m_widget->isFullScreenShown(); }
    void setFullScreen(bool on) override { if (m_widget) m_widget->onClickedFullscreen(on); }
    void resizeDataColumns() override
    {
        // A panel may have no data table, so the view is checked as well as the widget.
        if (m_widget && m_widget->dataTableView())
            m_widget->dataTableView()->resizeColumnsToContents();
    }
    QString selectionSummary() const override { return m_widget ? m_widget->selectionSummary() : QString(); }
    void setDataFont(const QFont &font) override { if (m_widget) m_widget->setDataFont(font); }
    void showHelp() override { if (m_widget) m_widget->showHelp(); }
    void updateHeaderColors() override { if (m_widget) m_widget->updateHeaderColors(); }
    void updateTheme() override { if (m_widget) m_widget->updateTheme(); }
    void updateRunButton() override { if (m_widget) m_widget->updateRunButton(); }
    void insertTypedChar(QChar c) override { if (m_widget) m_widget->insertTypedChar(c); }
    bool isBusy() const override { return m_widget && m_widget->isBusy(); }
    void runStarting() override { if (m_widget) m_widget->runStarting(); }
    void runFinished() override { if (m_widget) m_widget->runFinished(); }
    void focusFirstOption() override { if (m_widget) m_widget->focusFirstOption(); }

private:
    // QPointer turns null when the widget is destroyed, so the handle may outlive it without
    // keeping a dangling pointer.
    QPointer<ItemWidget> m_widget;
};

// The type picks the case and qobject_cast confirms the class. An unknown type, or a node whose
// class doesn't match its type, gives null instead of a wrong panel. A new kind of node needs a
// case here to get a panel.
ItemWidget *createItemWidget(ItemPane *pane, Node *node)
{
    switch (node->type()) {
    case Node::InputType:
        if (auto *input = qobject_cast<InputNode *>(node))
            return new InputItemWidget(pane, input);
        break;
    case Node::TransformType:
        if (auto *transform = qobject_cast<TransformNode *>(node))
            return new TransformItemWidget(pane, transform);
        break;
    case Node::NoteType:
        if (auto *note = qobject_cast<NoteNode *>(node))
            return new NoteItemWidget(pane, note);
        break;
    case Node::OutputType:
        if (auto *output = qobject_cast<OutputNode *>(node))
            return new OutputItemWidget(pane, output);
        break;
    case Node::ChartType:
        if (auto *chart = qobject_cast<ChartNode *>(node))
            return new ChartItemWidget(pane, chart);
        break;
    default:
        break;
    }
    return nullptr;
}

// Null tells the pane that there is no panel for this node. Otherwise the scheduler and the
// connections are in place before the handle is returned, so the pane receives a widget that
// already reports to it.
std::unique_ptr<ItemPanel> createItemPanel(ItemPane *pane, Node *node)
{
    ItemWidget *widget = createItemWidget(pane, node);
    if (!widget)
        return nullptr;
    // The panel's runs and the user's activity in it go to the window's one scheduler.
    widget->setScheduler(pane->scheduler());
    // Naming the pane as context ends the connection when either side is destroyed, so the lambda
    // can't run with a captured pane that no longer exists.
    QObject::connect(widget, &ItemWidget::fullScreenReleased, pane,
                     [pane](ItemWidget *released) { pane->onFullScreenReleased(released); });
    QObject::connect(widget, &ItemWidget::nodeStatusChanged, pane, &ItemPane::nodeStatusChanged);
    QObject::connect(widget, &ItemWidget::nodeCommentChanged, pane, &ItemPane::nodeCommentChanged);
    QObject::connect(widget, &ItemWidget::warnOverwritingOutputMoreThanOnce, pane,
                     &ItemPane::warnOverwritingOutputMoreThanOnce);
    QObject::connect(widget, &ItemWidget::selectedDataCellsChanged, pane, &ItemPane::selectedDataCellsChanged);
    QObject::connect(widget, &ItemWidget::currentTabChanged, pane, &ItemPane::onItemCurrentTabChanged);
    QObject::connect(widget, &ItemWidget::changeNeedsSave, pane, &ItemPane::changeNeedsSave);
    return std::make_unique<PanelHandle>(widget);
}

} // namespace

void MainWindow::connectItemPane()
{
    // Has to run before the pane is asked to show a node, since the factory reaches it here.
    m_itemPane->setPanelFactory(createItemPanel);
    connect(m_graphPane, &GraphPane::typedCharInNote, this, &MainWindow::onAppendToNote);
}

// The character goes to the item pane, not to the note itself, so it takes the same way as input
// into the open panel: PanelHandle::insertTypedChar() hands it to the widget, or drops it if the
// widget is gone.
void MainWindow::onAppendToNote(QChar c)
{
    m_itemPane->insertTypedChar(c);
}
