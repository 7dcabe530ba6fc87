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

// A panel with tabs that counts what the pane asks of it.
class FakePanel : public ItemPanel
{
public:
    FakePanel(ItemPane *pane, Node *node, QStringList *journal)
        : m_pane(pane)
        , m_journal(journal)
    {
        m_widget = new QWidget(pane);
        auto *layout = new QVBoxLayout(m_widget);
        m_tabs = new QTabWidget(m_widget);
        for (const char *text : {"Data", "Warnings", "Info"})
            m_tabs->addTab(new QWidget(m_tabs), QString::fromLatin1(text));
        layout->addWidget(m_tabs);
        QObject::connect(m_tabs, &QTabWidget::currentChanged, pane, &ItemPane::onItemCurrentTabChanged);
        m_name = node->defaultName();
    }
    ~FakePanel() override { m_journal->append(QStringLiteral("gone ") + m_name); }

    QWidget *widget() const override { return m_widget; }
    // Processing stops the pane's timer, as a real panel does when it starts.
    void processChanges() override
    {
        m_pane->onStopTimer();
        m_journal->append(QStringLiteral("process ") + m_name);
    }
    void refresh() override { m_journal->append(QStringLiteral("refresh ") + m_name); }
    void nodeChanged(Node *) override { m_journal->append(QStringLiteral("changed ") + m_name); }
    void setCurrentTab(const QString &text) override
    {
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
    ItemPane *m_pane = nullptr;
    QWidget *m_widget = nullptr;
    QStringList *m_journal = nullptr;
    QString m_name;
};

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
    void timerDelaysProcessing();
    void flushWithoutTimer_data();
    void flushWithoutTimer();
    void sharedSchedulerOutlivesOrPrecedesThePane();
    void switchingProcessesPendingChange();
    void operationsForwardOnlyToTheShownNode();
    void deadNodeDropsPanel();
    void closingOwnWindowKeepsPane();
};

void TstItemPane::init()
{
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
    f.last->m_tabs->setCurrentIndex(2);
    QCOMPARE(f.pane.storedTabText(), QStringLiteral("Info"));

    f.pane.setSelectedNodes({&first, &second});
    QVERIFY(!f.pane.hasPanel());
    QCOMPARE(f.journal, QStringList{"gone A"});

    f.pane.setSelectedNodes({&second});
    QCOMPARE(f.pane.shownNode(), &second);
    QCOMPARE(f.last->currentTabText(), QStringLiteral("Info"));

    // A kind without a panel leaves the pane empty.
    f.pane.setSelectedNodes({&chart});
    QVERIFY(!f.pane.hasPanel());
    QCOMPARE(f.pane.storedTabText(), QStringLiteral("Info"));
}

void TstItemPane::timerDelaysProcessing()
{
    Fixture f;
    FakeNode node(QStringLiteral("A"));
    f.pane.showNode(&node);
    f.pane.onRestartTimerIfActive();
    QVERIFY(!f.pane.isTimerActive());
    f.pane.onRestartTimer();
    QVERIFY(f.pane.isTimerActive());
    f.pane.onStopTimer();
    QVERIFY(!f.pane.isTimerActive());
    f.pane.onRestartTimer();
    f.pane.onRestartTimerIfActive();
    QVERIFY(f.journal.isEmpty());
    QTRY_COMPARE(f.journal, QStringList{"process A"});
    QVERIFY(!f.pane.isTimerActive());

    // A flush while the timer runs processes at once and stops it.
    f.pane.onRestartTimer();
    f.pane.onFlushTimer();
    QVERIFY(!f.pane.isTimerActive());
    QCOMPARE(f.journal, (QStringList{"process A", "process A"}));
}

void TstItemPane::flushWithoutTimer_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("processed");
    QTest::newRow("ready input needing update") << false << int(NodeStatus::NeedsUpdating) << true;
    QTest::newRow("ready input up to date") << false << int(NodeStatus::UpToDate) << false;
    QTest::newRow("note, never ready") << true << int(NodeStatus::NeedsUpdating) << false;
}

void TstItemPane::flushWithoutTimer()
{
    QFETCH(bool, note);
    QFETCH(int, status);
    QFETCH(bool, processed);
    Fixture f;
    std::unique_ptr<Node> node;
    if (note)
        node = std::make_unique<NoteNode>(-1, QStringLiteral("A"), 0, Qt::yellow);
    else
        node = std::make_unique<FakeNode>(QStringLiteral("A"));
    node->setStatus(NodeStatus(status), false);
    f.pane.showNode(node.get());
    f.pane.onFlushTimer();
    QCOMPARE(!f.journal.filter(QStringLiteral("process")).isEmpty(), processed);
    f.pane.clear();
}

void TstItemPane::sharedSchedulerOutlivesOrPrecedesThePane()
{
    FakeNode node(QStringLiteral("A"));
    auto scheduler = std::make_unique<AutoRunScheduler>();
    {
        Fixture f;
        f.pane.setScheduler(scheduler.get());
        f.pane.showNode(&node);
        f.pane.onRestartTimer();
        QVERIFY(scheduler->isActive());
        QVERIFY(scheduler->flush());
        QCOMPARE(f.journal, QStringList{"process A"});
        QVERIFY(!scheduler->isActive());

        // A delay still running when the pane goes has nothing left to process.
        f.pane.onRestartTimer();
    }
    QVERIFY(!scheduler->isActive());
    scheduler->restart();
    QVERIFY(scheduler->flush());

    // The scheduler going first leaves the pane without a delay, not with a dangling one.
    node.setStatus(NodeStatus::UpToDate, false);
    Fixture f;
    f.pane.setScheduler(scheduler.get());
    f.pane.showNode(&node);
    scheduler.reset();
    f.pane.onRestartTimer();
    QVERIFY(!f.pane.isTimerActive());
    f.pane.onFlushTimer();
    QVERIFY(f.journal.isEmpty());
}

void TstItemPane::switchingProcessesPendingChange()
{
    Fixture f;
    FakeNode first(QStringLiteral("A"));
    FakeNode second(QStringLiteral("B"));
    f.pane.showNode(&first);
    f.pane.onRestartTimer();
    f.pane.showNode(&second);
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
    f.pane.onRestartTimer();
    QPointer<QWidget> panel = f.pane.panelWidget();
    delete node;
    QVERIFY(!f.pane.hasPanel());
    QVERIFY(panel.isNull());
    QVERIFY(!f.pane.isTimerActive());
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
    QVERIFY(!event.isAccepted());
    QCOMPARE(closed.count(), 1);

    QWidget parent;
    ItemPane child(&parent);
    QSignalSpy childClosed(&child, &ItemPane::closed);
    QCloseEvent childEvent;
    QApplication::sendEvent(&child, &childEvent);
    QCOMPARE(childClosed.count(), 0);
}

MIROVANE_TEST_MAIN(TstItemPane)
#include "tst_itempane.moc"
