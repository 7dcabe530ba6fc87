/*
 * Drives the status bar through its public calls and checks what its labels, buttons and progress
 * bar then show. Most tests build a bare StatusBar; the last one takes the bar from a MainWindow,
 * because it depends on the window's width. Memory readings come from a replaceable provider
 * function and limits from the current Settings. Both outlive a single test, so they are set
 * before the bar is used and cleanup() puts them back.
 */
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "canvas/NodeStatusWidget.h"
#include "data/ProcessMemory.h"
#include "settings/Settings.h"

#include "testmain.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

class TstStatusBar : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void memoryLabel_data();
    void memoryLabel();
    void progressShowsAndHides();
    void cellsSummaryAndMessages();
    void heartBeatCyclesAndRefreshesMemory();
    void introVideoButtonForNewUsers_data();
    void introVideoButtonForNewUsers();
    void mirrorsWindowActions();
};

// Runs after every test and data row. The heartbeat test's provider holds a reference to a local
// variable of that test, so it must not stay installed.
void TstStatusBar::cleanup()
{
    setProcessMemoryProvider(nullptr);
    Settings::current()->setMaxMemoryUsage(4);
}

void TstStatusBar::memoryLabel_data()
{
    QTest::addColumn<double>("usage");
    QTest::addColumn<double>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("attention");
    // The percentage is usage / limit: 3 / 4 = 75%, which already calls for attention, while 2.9 /
    // 4 = 72.5% does not. The two rows enclose the threshold.
    QTest::newRow("75%") << 3.0 << 4.0 << " Memory usage: 75% of 4GB" << true;
    QTest::newRow("72.5%") << 2.9 << 4.0 << " Memory usage: 72.5% of 4GB" << false;
    // 0.000001 / 4 is 0.000025%, which would round to zero; the label gives a lower bound instead.
    QTest::newRow("tiny") << 0.000001 << 4.0 << " Memory usage: <0.1% of 4GB" << false;
    QTest::newRow("limit 4.5") << 1.0 << 4.5 << " Memory usage: 22.2% of 4.5GB" << false;
    // Going over the limit is not capped at 100%, and the limit's own trailing zero must survive:
    // 10GB, not 1GB.
    QTest::newRow("limit 10") << 12.0 << 10.0 << " Memory usage: 120% of 10GB" << true;
}

void TstStatusBar::memoryLabel()
{
    QFETCH(double, usage);
    QFETCH(double, limit);
    QFETCH(QString, text);
    QFETCH(bool, attention);
    setProcessMemoryProvider([usage] { return usage; });
    Settings::current()->setMaxMemoryUsage(limit);
    StatusBar bar;
    bar.updateMemoryUsage();
    QCOMPARE(bar.memoryLabel()->text(), text);
    QCOMPARE(bar.memoryLabel()->styleSheet(),
             attention ? QStringLiteral("QLabel{ color: #fc3300; }") : QString());
    // The text starts with a space, so field 0 is empty, 1 is "Memory", 2 is "usage:" and 3 is the
    // percentage, such as "75%" or "<0.1%".
    const QString percent = text.section(QLatin1Char(' '), 3, 3);
    QCOMPARE(bar.memoryLabel()->toolTip(),
             QStringLiteral("%1 memory used of %2GB maximum. You can increase maximum memory in 'Preferences'.")
                 .arg(percent, QString::number(limit)));
    // The colour a user sees follows the style sheet.
    bar.show();
    // A style sheet reaches the palette when the widget is polished, so the colour is read only
    // after this.
    bar.memoryLabel()->ensurePolished();
    const QColor shown = bar.memoryLabel()->palette().color(QPalette::WindowText);
    // Works both ways: without attention the colour must differ from the warning red.
    QCOMPARE(shown == QColor(0xfc, 0x33, 0x00), attention);
}

void TstStatusBar::progressShowsAndHides()
{
    StatusBar bar;
    // isVisible() is true only when the parents are visible too, so the bar itself has to be shown
    // first.
    bar.show();
    bar.updateLocale();
    bar.updateMemoryUsage();
    bar.setProgress(30);
    QVERIFY(bar.progressBar()->isVisible());
    QVERIFY(bar.heartLabel()->isVisible());
    bar.setProgress(99);
    QVERIFY(bar.heartLabel()->isVisible());
    // At 100 the heart goes at once but the progress bar lingers. The QTRY checks below run the
    // event loop until it has gone and the two labels are back.
    bar.setProgress(100);
    QVERIFY(!bar.heartLabel()->isVisible());
    QVERIFY(bar.progressBar()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!bar.progressBar()->isVisible(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(bar.memoryLabel()->isVisible() && bar.localeLabel()->isVisible(), 2000);
    QCOMPARE(bar.localeLabel()->text(), QStringLiteral("%1/%2").arg(QLocale::languageToString(QLocale().language()),
                                                                   QLocale::countryToString(QLocale().country())));
}

void TstStatusBar::cellsSummaryAndMessages()
{
    StatusBar bar;
    bar.show();
    bar.updateLocale();
    bar.updateMemoryUsage();
    bar.showCellsSummary(QStringLiteral("Sum: 6"));
    QVERIFY(bar.cellsSummaryLabel()->isVisible());
    QCOMPARE(bar.cellsSummaryLabel()->text(), QStringLiteral("Sum: 6"));
    QVERIFY(!bar.memoryLabel()->isVisible());
    QVERIFY(!bar.localeLabel()->isVisible());

    // An empty message must not displace the summary; the non-empty one below does, and brings
    // back both labels.
    bar.showMessage(QString());
    QVERIFY(bar.cellsSummaryLabel()->isVisible());
    bar.showMessage(QStringLiteral("Processing completed"));
    QVERIFY(!bar.cellsSummaryLabel()->isVisible());
    QVERIFY(bar.memoryLabel()->isVisible());
    QVERIFY(bar.localeLabel()->isVisible());
}

void TstStatusBar::heartBeatCyclesAndRefreshesMemory()
{
    int reads = 0;
    // Installed before the bar is built, so a reading made during construction would be counted as
    // well.
    setProcessMemoryProvider([&reads] {
        ++reads;
        return 1.0;
    });
    StatusBar bar;
    QList<int> frames;
    for (int i = 0; i < 10; ++i) {
        bar.onHeartBeat();
        frames << bar.heartFrame();
    }
    // The frame starts at 0 and wraps after 3, so the first beat gives 1 and the fourth gives 0.
    QCOMPARE(frames, (QList<int>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
    // Ten beats cause three readings in total: memory is not read on every beat.
    QCOMPARE(reads, 3);
}

void TstStatusBar::introVideoButtonForNewUsers_data()
{
    QTest::addColumn<int>("sessions");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<bool>("shown");
    QTest::newRow("new user") << 0 << false << true;
    // Three sessions is the last count that still shows the button, four the first that does not.
    // A click hides it even at zero sessions.
    QTest::newRow("third session") << 3 << false << true;
    QTest::newRow("fourth session") << 4 << false << false;
    QTest::newRow("already watched") << 0 << true << false;
}

void TstStatusBar::introVideoButtonForNewUsers()
{
    QFETCH(int, sessions);
    QFETCH(bool, clicked);
    QFETCH(bool, shown);
    Settings *settings = Settings::current();
    // Both settings are stored before the bar is built, since the button is looked up straight
    // after construction. When it is not wanted the pointer is null, hence the guard below.
    settings->setValue(QStringLiteral("sessions"), sessions);
    settings->setIntroVideoClicked(clicked);
    StatusBar bar;
    QCOMPARE(bar.introVideoButton() != nullptr, shown);
    if (shown) {
        QCOMPARE(bar.introVideoButton()->text(), QStringLiteral("Watch intro video"));
        QCOMPARE(bar.introVideoButton()->styleSheet(), QStringLiteral("QPushButton{ color: #fc3300; }"));
    }
    // cleanup() does not cover these two settings, so they are put back here.
    settings->setIntroVideoClicked(false);
    settings->setValue(QStringLiteral("sessions"), 0);
}

void TstStatusBar::mirrorsWindowActions()
{
    MainWindow window;
    StatusBar *bar = window.statusBarWidget();
    QCOMPARE(bar->toolButtons().size(), 6);
    // Wide, the feedback button says what it is for.
    window.showNormal();
    window.resize(1600, 500);
    // The text follows the resize through the event loop, so it is awaited rather than compared at
    // once.
    QTRY_COMPARE(bar->feedbackButton()->text(), QStringLiteral("Email us questions/feedback"));
    bar->setItemStatusCounts(1, 2, 3, 4, 5);
    QCOMPARE(bar->itemStatusWidget()->counts(), (QList<int>{1, 2, 3, 4, 5}));
    bar->clearItemStatusCounts();
    // Clearing leaves five zeros, not an empty list.
    QCOMPARE(bar->itemStatusWidget()->counts(), (QList<int>{0, 0, 0, 0, 0}));

    // Narrow, the feedback button keeps its icon only.
    window.showNormal();
    window.resize(300, 400);
    QTRY_COMPARE(bar->feedbackButton()->text(), QString());
}

MIROVANE_TEST_MAIN(TstStatusBar)
#include "tst_statusbar.moc"
