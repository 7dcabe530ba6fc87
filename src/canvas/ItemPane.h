#pragma once

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AutoRunScheduler;
class Node;
class QVBoxLayout;

// What the right pane needs of an item's panel. The panels live beside this folder, so the pane
// reaches them only through this handle, made by the factory the main window installs.
class ItemPanel
{
public:
    virtual ~ItemPanel() = default;

    // The panel itself; the pane parents, shows and deletes it.
    virtual QWidget *widget() const = 0;
    virtual void refresh() = 0;
    virtual void nodeChanged(Node *node) = 0;
    virtual void setCurrentTab(const QString &text) = 0;
    virtual QString currentTabText() const = 0;
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual void resizeDataColumns() = 0;
    virtual QString selectionSummary() const = 0;
    virtual void setDataFont(const QFont &font) = 0;
    virtual void showHelp() = 0;
    virtual void updateHeaderColors() = 0;
    virtual void updateTheme() = 0;
    virtual void updateRunButton() = 0;
    virtual void insertTypedChar(QChar c) = 0;
    // The panel is inside one of its own handlers that hands control to other code (a run of the
    // graph, a modal window): deleting it now would pull it from under that handler.
    virtual bool isBusy() const { return false; }
    // A run of the graph begins and ends: the panel shows afterwards what the run made.
    virtual void runStarting() {}
    virtual void runFinished() {}
    // The first enabled field of the options takes the keyboard focus.
    virtual void focusFirstOption() {}
};

class ItemPane;

// Builds the panel for node with the pane as parent and wires the panel's signals to the pane's
// slots and signals; null when the node's kind has no panel.
using ItemPanelFactory = std::function<std::unique_ptr<ItemPanel>(ItemPane *pane, Node *node)>;

// The right pane: hosts the panel of the one selected item. A panel on its way out first has the
// changes the auto-run scheduler waits for run, so that no edit is left behind.
class ItemPane : public QWidget
{
    Q_OBJECT

public:
    explicit ItemPane(QWidget *parent = nullptr);
    ~ItemPane() override;

    void setPanelFactory(ItemPanelFactory factory);
    // The scheduler of the panels' runs (not owned; the pane has one of its own until it is given
    // the window's). The factory hands it to each panel it makes.
    void setScheduler(AutoRunScheduler *scheduler);
    AutoRunScheduler *scheduler() const;

    void setSelectedNodes(const QList<Node *> &nodes);
    void showNode(Node *node);
    // Runs what the panel's edits started the delay for, then deletes the panel.
    void clear();
    bool hasPanel() const { return m_panel != nullptr; }
    QWidget *panelWidget() const;
    Node *shownNode() const { return m_node; }
    QString storedTabText() const { return m_currentTabText; }

    // The item's options or data changed outside the panel.
    void notifyNodeChanged(Node *node);
    // Shows the item's state again when the pane shows it.
    virtual void refreshNode(Node *node);
    void showItemFullScreen();
    void leaveItemFullScreen();
    bool isItemFullScreen() const;
    // Fits the columns of the panel's data table to their contents and the room the pane has now.
    void resizeDataColumns();
    // Simple statistics of the cells selected in the data table; empty when none are selected.
    QString selectedCellsSummary() const;
    void setDataFont(const QFont &font);
    // False without a panel, so that the caller can show general help instead.
    bool showItemHelp();
    void updateItemColors();
    void updateTheme();
    void updateRunButton();
    void insertTypedChar(QChar c);
    // Every run of the graph, whoever started it, is announced to the panel shown, so that its
    // options follow the columns the run gave their sources.
    void runStarting();
    void runFinished();
    // The first enabled field of the shown panel's options takes the keyboard focus.
    void focusFirstOption();

    static QString placeholderText();

    // While Qt takes a change to every widget of the program (a new style or font), a panel dropped
    // on the way (the canvas replays a held mouse as the style reaches it, which can move the
    // selection) is hidden then and deleted only once control is back in the event loop: the walk
    // holds a list of all widgets and would deliver the rest of the change to freed ones.
    class DeferredDrops
    {
    public:
        explicit DeferredDrops(ItemPane *pane);
        ~DeferredDrops();
        DeferredDrops(const DeferredDrops &) = delete;
        DeferredDrops &operator=(const DeferredDrops &) = delete;

    private:
        QPointer<ItemPane> m_pane;
    };

signals:
    void nodeStatusChanged();
    void nodeCommentChanged(Node *node);
    void closed();
    void selectedDataCellsChanged();
    void changeNeedsSave();
    // The panel asks to report output files written more than once.
    void warnOverwritingOutputMoreThanOnce();

public slots:
    void onItemCurrentTabChanged();
    void onFullScreenReleased(QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void dropPanel();
    void onNodeDestroyed();

    QVBoxLayout *m_layout = nullptr;
    std::unique_ptr<ItemPanel> m_panel;
    std::vector<std::unique_ptr<ItemPanel>> m_retired;
    QPointer<QWidget> m_panelWidget;
    Node *m_node = nullptr;
    // The panel told of the run under way, which alone hears of its end.
    ItemPanel *m_panelInRun = nullptr;
    QMetaObject::Connection m_nodeDestroyed;
    std::unique_ptr<AutoRunScheduler> m_ownScheduler;
    QPointer<AutoRunScheduler> m_scheduler;
    int m_dropsDeferred = 0;
    QString m_currentTabText;
    ItemPanelFactory m_factory;
};
