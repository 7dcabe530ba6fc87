/*
 * Drives an ItemPane with fake panels and checks which panel it shows, which calls reach that
 * panel and what becomes of a pending run. The pane gets its panels from the factory that Fixture
 * installs, and the panels write to one shared journal, so a test compares a whole sequence of
 * events, order included. A panel registers with the pane's scheduler when built and releases
 * itself when destroyed; restarting that scheduler plays a change that waits to be processed.
 * Pane, node and scheduler are destroyed in different orders to check that none is left pointing
 * at another.
 */
#include "canvas/ItemPane.h"
#include "document/AutoRunScheduler.h"
#include "graph/NoteNode.h"
#include "settings/Settings.h"

#include "graph/FakeNode.h"
#include "testmain.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A panel with tabs that counts what the pane asks of it; like a real panel it is the client of the
// pane's scheduler, and writes down the runs it saw.
class FakePanel : public ItemPanel, public AutoRunClient
{
public:
    // Takes the scheduler the pane has at this moment, so a test that shares its own must call
    // setScheduler before showNode.
    FakePanel(ItemPane *pane, Node *node, QStringList *journal)
        : m_journal(journal)
        , m_scheduler(pane->scheduler())
    {
        if (m_scheduler)
            m_scheduler->setClient(this);
        m_widget = new QWidget(pane);
        auto *layout = new QVBoxLayout(m_widget);
        m_tabs = new QTabWidget(m_widget);
        for (const char *text : {"Data", "Warnings", "Info"})
            m_tabs->addTab(new QWidget(m_tabs), QString::fromLatin1(text));
        layout->addWidget(m_tabs);
        // Connected after the tabs are in: adding the first tab makes it current and emits
        // currentChanged, which would reach the pane as if a tab had been chosen.
        QObject::connect(m_tabs, &QTabWidget::currentChanged, pane, &ItemPane::onItemCurrentTabChanged);
        m_name = node->defaultName();
    }
    ~FakePanel() override
    {
        // Null once the scheduler has been destroyed first; otherwise the scheduler would keep a
        // client that no longer exists.
        if (m_scheduler)
            m_scheduler->releaseClient(this);
        m_journal->append(QStringLiteral("gone ") + m_name);
    }

    bool holdsRun() const override { return false; }
    void runStarting() override {}
    void runFinished() override { m_journal->append(QStringLiteral("process ") + m_name); }

    QWidget *widget() const override { return m_widget; }
    void refresh() override { m_journal->append(QStringLiteral("refresh ") + m_name); }
    void nodeChanged(Node *) override { m_journal->append(QStringLiteral("changed ") + m_name); }
    void setCurrentTab(const QString &text) override
    {
        // A text that matches no tab falls back to index 0, "Data".
        int index = 0;
        for (int i = 0; i < m_tabs->count(); ++i) {
            if (m_tabs->tabText(i) == text)
                index = i;
        }
        m_tabs->setCurrentIndex(index);
    }
    QString currentTabText() const override { return m_tabs->tabText(m_tabs->currentIndex()); }
    bool isFullScreen() const override { return false; }
    void setFullScreen(bool) override {}
    void resizeDataColumns() override {}
    QString selectionSummary() const override { return QStringLiteral("Sum: 1"); }
    void setDataFont(const QFont &) override {}
    void showHelp() override { m_journal->append(QStringLiteral("help ") + m_name); }
    void updateHeaderColors() override {}
    void updateTheme() override {}
    void updateRunButton() override {}
    void insertTypedChar(QChar c) override { m_journal->append(QStringLiteral("typed ") + c); }

    QTabWidget *m_tabs = nullptr;

private:
    // Owned through its Qt parent, the pane; the destructor here leaves it alone.
    QWidget *m_widget = nullptr;
    QStringList *m_journal = nullptr;
    QPointer<AutoRunScheduler> m_scheduler;
    QString m_name;
};

// The order of the members matters: journal is declared before pane, so it is destroyed after it
// and can still take the "gone" line of a panel that dies with the pane.
struct Fixture
{
    Fixture()
    {
        pane.setPanelFactory([this](ItemPane *owner, Node *node) -> std::unique_ptr<ItemPanel> {
            if (node->type() == Node::ChartType)
                return nullptr;
            auto panel = std::make_unique<FakePanel>(owner, node, &journal);
            last = panel.get();
            return panel;
        });
    }
    QStringList journal;
    ItemPane pane;
    // Not owned, and stale as soon as the pane drops the panel; read it only while that panel is
    // shown.
    FakePanel *last = nullptr;
};

} // namespace

class TstItemPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void constructionAndPlaceholder();
    void selectionBuildsPanelOnRememberedTab();
    void sharedSchedulerOutlivesOrPrecedesThePane();
    void switchingProcessesPendingChange();
    void operationsForwardOnlyToTheShownNode();
    void deadNodeDropsPanel();
    void closingOwnWindowKeepsPane();
};

void TstItemPane::init()
{
    // Runs before each test. The tests end the delay with flush() or look at isActive(), so none
    // of them waits for it.
    Settings::current()->setProcessingDelay(0.05);
}

void TstItemPane::constructionAndPlaceholder()
{
    Fixture f;
    QCOMPARE(f.pane.objectName(), QStringLiteral("ItemPane"));
    QCOMPARE(f.pane.minimumWidth(), 510);
    QCOMPARE(f.pane.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(f.pane.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QVERIFY(f.pane.updatesEnabled());
    QVERIFY(!f.pane.hasPanel());
    QVERIFY(!f.pane.showItemHelp());
    f.pane.resize(600, 400);
    f.pane.grab(); // paints the placeholder without a panel
}

void TstItemPane::selectionBuildsPanelOnRememberedTab()
{
    Fixture f;
    FakeNode first(QStringLiteral("A"));
    FakeNode second(QStringLiteral("B"));
    FakeNode chart(QStringLiteral("C"), Node::ChartType);
    f.pane.setSelectedNodes({&first});
    QVERIFY(f.pane.hasPanel());
    QCOMPARE(f.last->currentTabText(), QStringLiteral("Data"));
    // Index 2 is "Info"; the change of tab travels through currentChanged to the pane, which
    // stores the text.
    f.last->m_tabs->setCurrentIndex(2);
    QCOMPARE(f.pane.storedTabText(), QStringLiteral("Info"));

    f.pane.setSelectedNodes({&first, &second});
    QVERIFY(!f.pane.hasPanel());
    // Dropping a panel with no run pending leaves just the "gone" line, without a refresh or a
    // run.
    QCOMPARE(f.journal, QStringList{"gone A"});

    f.pane.setSelectedNodes({&second});
    QCOMPARE(f.pane.shownNode(), &second);
    // A new FakePanel starts on "Data", so "Info" here shows that the pane applied the stored tab
    // to it.
    QCOMPARE(f.last->currentTabText(), QStringLiteral("Info"));

    // A kind without a panel leaves the pane empty.
    f.pane.setSelectedNodes({&chart});
    QVERIFY(!f.pane.hasPanel());
    QCOMPARE(f.pane.storedTabText(), QStringLiteral("Info"));
}

void TstItemPane::sharedSchedulerOutlivesOrPrecedesThePane()
{
    FakeNode node(QStringLiteral("A"));
    auto scheduler = std::make_unique<AutoRunScheduler>();
    {
        // The inner scope destroys pane and panel while the scheduler lives on.
        Fixture f;
        f.pane.setScheduler(scheduler.get());
        f.pane.showNode(&node);
        scheduler->restart();
        QVERIFY(scheduler->isActive());
        QVERIFY(scheduler->flush());
        QCOMPARE(f.journal, QStringList{"process A"});
        QVERIFY(!scheduler->isActive());

        // A delay still running when the pane goes has nothing left to process.
        scheduler->restart();
    }
    // The panel released itself on the way out, so the scheduler has neither a running delay nor a
    // client, yet can still be restarted and flushed.
    QVERIFY(!scheduler->isActive());
    QVERIFY(!scheduler->client());
    scheduler->restart();
    QVERIFY(scheduler->flush());

    // The scheduler going first leaves the pane without a delay, not with a dangling one.
    node.setStatus(NodeStatus::UpToDate, false);
    Fixture f;
    f.pane.setScheduler(scheduler.get());
    f.pane.showNode(&node);
    scheduler.reset();
    QVERIFY(!f.pane.scheduler());
    f.pane.clear();
    // With its QPointer null, the panel's destructor skips releaseClient and still writes its
    // line.
    QCOMPARE(f.journal, QStringList{"gone A"});
}

void TstItemPane::switchingProcessesPendingChange()
{
    Fixture f;
    FakeNode first(QStringLiteral("A"));
    FakeNode second(QStringLiteral("B"));
    f.pane.showNode(&first);
    f.pane.scheduler()->restart();
    f.pane.showNode(&second);
    // The run has to come before "gone A": it is the old panel, as the scheduler's client, that
    // records it.
    QCOMPARE(f.journal, (QStringList{"process A", "gone A"}));
    // Without a pending change, nothing is processed on the way out.
    f.pane.clear();
    QCOMPARE(f.journal, (QStringList{"process A", "gone A", "gone B"}));
}

void TstItemPane::operationsForwardOnlyToTheShownNode()
{
    Fixture f;
    FakeNode shown(QStringLiteral("A"));
    FakeNode other(QStringLiteral("B"));
    f.pane.showNode(&shown);
    // The panel writes the name of its own node, so a call wrongly forwarded for the other node
    // would show up as an extra "changed A", not as "changed B".
    f.pane.notifyNodeChanged(&other);
    f.pane.refreshNode(&other);
    f.pane.notifyNodeChanged(&shown);
    f.pane.refreshNode(&shown);
    f.pane.insertTypedChar(QLatin1Char('q'));
    QVERIFY(f.pane.showItemHelp());
    QCOMPARE(f.journal, (QStringList{"changed A", "refresh A", "typed q", "help A"}));
    // The summary comes only from a panel on screen.
    QCOMPARE(f.pane.selectedCellsSummary(), QString());
    f.pane.show();
    QCOMPARE(f.pane.selectedCellsSummary(), QStringLiteral("Sum: 1"));
}

void TstItemPane::deadNodeDropsPanel()
{
    Fixture f;
    auto *node = new FakeNode(QStringLiteral("A"));
    f.pane.showNode(node);
    f.pane.scheduler()->restart();
    QPointer<QWidget> panel = f.pane.panelWidget();
    delete node;
    QVERIFY(!f.pane.hasPanel());
    QVERIFY(panel.isNull());
    // Unlike a switch to another node, which processes the pending change, the death of the node
    // cancels it.
    QVERIFY(!f.pane.scheduler()->isActive());
    // Nothing is processed for a node that is gone.
    QCOMPARE(f.journal, QStringList{"gone A"});
}

void TstItemPane::closingOwnWindowKeepsPane()
{
    Fixture f;
    QSignalSpy closed(&f.pane, &ItemPane::closed);
    f.pane.show();
    QCloseEvent event;
    QApplication::sendEvent(&f.pane, &event);
    // A close event starts out accepted, so this shows that the pane refused it and emitted
    // closed() instead.
    QVERIFY(!event.isAccepted());
    QCOMPARE(closed.count(), 1);

    QWidget parent;
    // With a parent the pane is not a window of its own, and the same event emits nothing.
    ItemPane child(&parent);
    QSignalSpy childClosed(&child, &ItemPane::closed);
    QCloseEvent childEvent;
    QApplication::sendEvent(&child, &childEvent);
    QCOMPARE(childClosed.count(), 0);
}

MIROVANE_TEST_MAIN(TstItemPane)
#include "tst_itempane.moc"
