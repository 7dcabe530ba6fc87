/*
 * Exercises a main button paired with a small help button: tooltip text, shortcut, enabling, hover
 * and the help topics asked for. Help requests pass through one program-wide viewer set with
 * setHelpTopicViewer; HelpLog takes that place while it lives and notes the topics, so a test
 * creates the log before it clicks. ActionButton is examined through mainButton() and
 * helpButton(), and HelpButton is also tried alone, once with a fixed topic and once with a node
 * that supplies it.
 */
#include "testmain.h"

#include <QKeySequence>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "graph/FakeNode.h"
#include "widgets/ActionButton.h"
#include "widgets/HelpButton.h"
#include "widgets/HelpRequest.h"
#include "widgets/HoverButton.h"

namespace {

// The %1 marks where the shortcut's text goes; the expected tooltips are built from this same
// template.
const char *const chartToolTip =
    "Output a dataset to a chart. (%1)\n\nSelect 1 input/transform item in the center pane and then click this "
    "button to add a chart.";

// Help requests as the application's viewer would receive them.
struct HelpLog {
    QStringList topics;
    HelpLog()
    {
        // The lambda holds a pointer to this log, so the log must not be copied or moved while it
        // is the viewer's target.
        setHelpTopicViewer([this](QWidget *, const QString &topic) { topics << topic; });
    }
    // Clears the viewer, since a later request would otherwise call into a destroyed log.
    ~HelpLog() { setHelpTopicViewer(nullptr); }
};

// Its topic differs from its name "Sort", so a test can tell which of the two the help button
// asked for.
class TopicNode : public FakeNode
{
public:
    TopicNode() : FakeNode(QStringLiteral("Sort")) {}
    QString helpTopic() const override { return QStringLiteral("Sort_transform"); }
};

} // namespace

class TstActionButton : public QObject
{
    Q_OBJECT

private slots:
    void toolTipNamesTheShortcut_data();
    void toolTipNamesTheShortcut();
    void shortcutClicksTheMainButton();
    void disabledButtonStillOffersHelp();
    void hoverIsPassedOn();
    void helpButtonAsksForItsTopic_data();
    void helpButtonAsksForItsTopic();
    void helpButtonFollowsItsItem();
};

void TstActionButton::toolTipNamesTheShortcut_data()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("expected");
    const QString hint = QStringLiteral("\nClick the ? button for more details.");
    // The native form differs between platforms, so the test asks Qt for it.
    const QString altC = QKeySequence(QStringLiteral("Alt+C")).toString(QKeySequence::NativeText);
    // Where the native form is Alt+C, the expected text begins "Output a dataset to a chart.
    // (Alt+C)" and ends with the hint on a line of its own.
    QTest::newRow("Alt+C") << "Alt+C" << QString::fromLatin1(chartToolTip).replace(QLatin1String("%1"), altC) + hint;
    // Nothing replaces the marker in this row, so the expected text keeps %1 as it stands.
    QTest::newRow("no shortcut") << "" << QString::fromLatin1(chartToolTip) + hint;
    // The shortcut is handed over in portable form but expected in native form, so the button has
    // to convert it.
    const QString insert = QKeySequence(Qt::Key_Insert).toString(QKeySequence::PortableText);
    QTest::newRow("Insert key") << insert
                                << QString::fromLatin1(chartToolTip)
                                           .replace(QLatin1String("%1"),
                                                    QKeySequence(Qt::Key_Insert).toString(QKeySequence::NativeText))
                                       + hint;
}

void TstActionButton::toolTipNamesTheShortcut()
{
    QFETCH(QString, shortcut);
    QFETCH(QString, expected);
    ActionButton button(nullptr, QStringLiteral("To Chart"), QString::fromLatin1(chartToolTip),
                        QStringLiteral("Chart_data"), shortcut);
    QCOMPARE(button.text(), QStringLiteral("To Chart"));
    QCOMPARE(button.mainButton()->toolTip(), expected);
    QCOMPARE(button.helpButton()->toolTip(), expected);
    QCOMPARE(button.mainButton()->shortcut(), QKeySequence(shortcut));
    QCOMPARE(button.mainButton()->objectName(), QStringLiteral("ActionButton"));
    QVERIFY(!button.helpButton()->icon().isNull());
}

void TstActionButton::shortcutClicksTheMainButton()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new ActionButton(&window, QStringLiteral("To Chart"), QString::fromLatin1(chartToolTip),
                                    QStringLiteral("Chart_data"), QStringLiteral("Alt+C"));
    layout->addWidget(button);
    QSignalSpy clicked(button, &ActionButton::clicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A button's shortcut works only while its window is active, so activation is awaited before
    // the key is sent.
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    // Qt answers a button's shortcut by pressing it and releasing it a little later, so the signal
    // is awaited.
    QTRY_COMPARE(clicked.count(), 1);
}

void TstActionButton::disabledButtonStillOffersHelp()
{
    HelpLog help;
    ActionButton button(nullptr, QStringLiteral("To Chart"), QString::fromLatin1(chartToolTip),
                        QStringLiteral("Chart_data"), QString());
    QSignalSpy clicked(&button, &ActionButton::clicked);
    // Disabling the whole must reach the main button but leave the help button usable, as the two
    // clicks below show.
    button.setEnabled(false);
    QVERIFY(!button.mainButton()->isEnabled());
    QVERIFY(button.helpButton()->isEnabled());
    QTest::mouseClick(button.mainButton(), Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(button.helpButton(), Qt::LeftButton);
    QCOMPARE(help.topics, QStringList({"Chart_data"}));
}

void TstActionButton::hoverIsPassedOn()
{
    ActionButton button(nullptr, QStringLiteral("From File"), QStringLiteral("Input."), QStringLiteral("Input"),
                        QString());
    QSignalSpy hover(&button, &ActionButton::hoverStatusChange);
    QEvent enter(QEvent::Enter);
    // Sent straight to the main button, so no window or pointer is needed; sendEvent delivers at
    // once, and the spy can be read without waiting.
    QCoreApplication::sendEvent(button.mainButton(), &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button.mainButton(), &leave);
    QCOMPARE(hover.count(), 2);
    QCOMPARE(hover.at(0).at(0).toBool(), true);
    QCOMPARE(hover.at(1).at(0).toBool(), false);
}

void TstActionButton::helpButtonAsksForItsTopic_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("topic") << "Filter" << QStringList{"Filter"};
    QTest::newRow("empty topic asks nothing") << "" << QStringList{};
}

void TstActionButton::helpButtonAsksForItsTopic()
{
    QFETCH(QString, topic);
    HelpLog help;
    HelpButton button(nullptr, topic);
    QVERIFY(button.autoRaise());
    // With TabFocus a click does not take the focus, so asking for help leaves it where it was.
    QCOMPARE(button.focusPolicy(), Qt::TabFocus);
    QTest::mouseClick(&button, Qt::LeftButton);
    // QTEST compares with the "asked" column of the current row, which is why that column is not
    // fetched above.
    QTEST(help.topics, "asked");

    // Without a viewer (tests, tools) a request goes nowhere.
    setHelpTopicViewer(nullptr);
    QTest::mouseClick(&button, Qt::LeftButton);
}

void TstActionButton::helpButtonFollowsItsItem()
{
    HelpLog help;
    // Has no parent and is deleted below while the button still exists.
    auto *node = new TopicNode;
    HelpButton button(nullptr, node);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(help.topics, QStringList({"Sort_transform"}));
    // The item may go first; the button then has no topic left.
    delete node;
    QTest::mouseClick(&button, Qt::LeftButton);
    // The one topic comes from the first click; the second has added none.
    QCOMPARE(help.topics.size(), 1);
}

MIROVANE_TEST_MAIN(TstActionButton)
#include "tst_actionbutton.moc"
