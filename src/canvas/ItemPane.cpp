// ItemPane: the right pane, which shows the panel of the one selected item: making it through the
// installed factory, dropping it (its pending auto-run changes run first, and a panel inside one of
// its own handlers goes later), and passing runs, refreshes, themes and fonts on to it.
#include "canvas/ItemPane.h"

#include "document/AutoRunScheduler.h"
#include "graph/Node.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

ItemPane::ItemPane(QWidget *parent)
    : QWidget(parent)
{
    UpdateBlocker blocker(this);
    setObjectName(QStringLiteral("ItemPane"));
    setMinimumWidth(510);
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_ownScheduler = std::make_unique<AutoRunScheduler>();
    setScheduler(m_ownScheduler.get());
}

ItemPane::~ItemPane()
{
    // The panel goes before the pane's members, while its node still stands; nothing may be due
    // for a pane that is gone.
    if (m_scheduler)
        m_scheduler->stop();
    dropPanel();
}

void ItemPane::setScheduler(AutoRunScheduler *scheduler)
{
    m_scheduler = scheduler;
}

AutoRunScheduler *ItemPane::scheduler() const
{
    return m_scheduler.data();
}

QString ItemPane::placeholderText()
{
    return tr("Select 1 item in the Center pane to view");
}

void ItemPane::setPanelFactory(ItemPanelFactory factory)
{
    m_factory = std::move(factory);
}

QWidget *ItemPane::panelWidget() const
{
    return m_panel ? m_panel->widget() : nullptr;
}

void ItemPane::setSelectedNodes(const QList<Node *> &nodes)
{
    if (nodes.size() == 1)
        showNode(nodes.first());
    else
        clear();
    update();
}

void ItemPane::showNode(Node *node)
{
    clear();
    if (!node || !m_factory)
        return;
    {
        WaitCursor waitCursor;
        m_panel = m_factory(this, node);
    }
    if (!m_panel || !m_panel->widget()) {
        m_panel.reset();
        return;
    }
    m_node = node;
    m_panelWidget = m_panel->widget();
    // A node deleted by some other path (a run that replaces items, a scene torn down) must not
    // leave the panel editing freed memory.
    m_nodeDestroyed = connect(node, &QObject::destroyed, this, &ItemPane::onNodeDestroyed);
    m_layout->addWidget(m_panelWidget);
    m_panel->setCurrentTab(m_currentTabText);
    m_panelWidget->show();
}

void ItemPane::clear()
{
    if (!m_panel)
        return;
    // A field with a delayed edit delivers it when it loses focus; that edit may start the timer.
    // The panel's focus field gets the focus-out even while another window is active.
    if (QWidget *focus = m_panelWidget ? m_panelWidget->focusWidget() : nullptr) {
        if (focus->hasFocus()) {
            focus->clearFocus();
        } else {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(focus, &out);
        }
    }
    if (m_panel && m_scheduler)
        m_scheduler->flush();
    dropPanel();
}

void ItemPane::dropPanel()
{
    // Handles of deferred panels whose widgets have gone since.
    m_retired.erase(std::remove_if(m_retired.begin(), m_retired.end(),
                                   [](const std::unique_ptr<ItemPanel> &retired) { return !retired->widget(); }),
                    m_retired.end());
    if (m_nodeDestroyed)
        disconnect(m_nodeDestroyed);
    m_nodeDestroyed = {};
    std::unique_ptr<ItemPanel> panel = std::move(m_panel);
    if (m_panelInRun == panel.get())
        m_panelInRun = nullptr;
    QPointer<QWidget> widget = m_panelWidget;
    m_panelWidget = nullptr;
    m_node = nullptr;
    if (widget) {
        widget->hide();
        m_layout->removeWidget(widget);
        if (panel && (panel->isBusy() || m_dropsDeferred > 0)) {
            // The run or window its handler started has come back here (the end of a run settles the
            // selection again), or Qt is walking every widget: the panel goes once control is back
            // in the event loop, after that handler or walk has returned, and nothing it says on the
            // way out reaches the pane. Its handle stays as long, for a call into it that may still
            // be on the stack.
            widget->disconnect(this);
            widget->deleteLater();
            m_retired.push_back(std::move(panel));
        } else {
            delete widget.data();
        }
    }
    panel.reset();
    update();
}

ItemPane::DeferredDrops::DeferredDrops(ItemPane *pane)
    : m_pane(pane)
{
    if (m_pane)
        ++m_pane->m_dropsDeferred;
}

ItemPane::DeferredDrops::~DeferredDrops()
{
    if (m_pane)
        --m_pane->m_dropsDeferred;
}

void ItemPane::onNodeDestroyed()
{
    // Nothing may be processed any more: the node is gone.
    if (m_scheduler)
        m_scheduler->stop();
    dropPanel();
}

void ItemPane::notifyNodeChanged(Node *node)
{
    if (m_panel && node && node == m_node)
        m_panel->nodeChanged(node);
}

void ItemPane::refreshNode(Node *node)
{
    if (m_panel && node && node == m_node)
        m_panel->refresh();
}

void ItemPane::runStarting()
{
    m_panelInRun = m_panel.get();
    if (m_panelInRun)
        m_panelInRun->runStarting();
}

void ItemPane::runFinished()
{
    ItemPanel *const told = std::exchange(m_panelInRun, nullptr);
    if (told && told == m_panel.get())
        told->runFinished();
}

void ItemPane::focusFirstOption()
{
    if (m_panel)
        m_panel->focusFirstOption();
}

void ItemPane::showItemFullScreen()
{
    if (m_panel && !m_panel->isFullScreen())
        m_panel->setFullScreen(true);
}

void ItemPane::leaveItemFullScreen()
{
    if (m_panel && m_panel->isFullScreen())
        m_panel->setFullScreen(false);
}

bool ItemPane::isItemFullScreen() const
{
    return m_panel && m_panel->isFullScreen();
}

void ItemPane::resizeDataColumns()
{
    if (m_panel)
        m_panel->resizeDataColumns();
}

QString ItemPane::selectedCellsSummary() const
{
    if (m_panel && m_panelWidget && m_panelWidget->isVisible())
        return m_panel->selectionSummary();
    return QString();
}

void ItemPane::setDataFont(const QFont &font)
{
    if (m_panel)
        m_panel->setDataFont(font);
}

bool ItemPane::showItemHelp()
{
    if (!m_panel)
        return false;
    m_panel->showHelp();
    return true;
}

void ItemPane::updateItemColors()
{
    if (!m_panel)
        return;
    m_panel->updateHeaderColors();
    repaint();
}

void ItemPane::updateTheme()
{
    if (m_panel)
        m_panel->updateTheme();
}

void ItemPane::updateRunButton()
{
    if (m_panel)
        m_panel->updateRunButton();
}

void ItemPane::insertTypedChar(QChar c)
{
    if (m_panel)
        m_panel->insertTypedChar(c);
}

void ItemPane::onItemCurrentTabChanged()
{
    if (m_panel)
        m_currentTabText = m_panel->currentTabText();
}

void ItemPane::onFullScreenReleased(QWidget *widget)
{
    if (widget && widget == m_panelWidget) {
        widget->setParent(this);
        m_layout->addWidget(widget);
        widget->show();
    }
}

void ItemPane::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_panel)
        paintCenteredMessage(this, placeholderText(), false);
}

void ItemPane::closeEvent(QCloseEvent *event)
{
    if (parentWidget()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    emit closed();
}

void ItemPane::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !parentWidget()) {
        // The two windows come to the front together.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != this && top->inherits("QMainWindow") && top->isVisible())
                top->raise();
        }
    }
    QWidget::changeEvent(event);
}
