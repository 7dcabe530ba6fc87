/*
 * Checks what guides a new user through the program: the question button and its file, the
 * first-start dialog, the animated hint, the help menu, the status bar buttons, and the tips and
 * panes that follow the canvas. The tests put values into the shared settings, build a real
 * button, dialog or main window, act on it, and read back the topic on show, the addresses
 * UrlCatcher collected, or the settings. The settings, the help window and the guidance switch
 * outlive a single test, so tests set the values they depend on. Those that change the canvas call
 * refreshAfterGraphChange() before they look at the outcome.
 */
#include "app/GettingStartedDialog.h"
#include "app/HelpCommands.h"
#include "app/HelpViewer.h"
#include "app/HowDoIButton.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/MovieDlg.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/ItemPane.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"
#include "widgets/BalloonTip.h"

#include "BoxCatcher.h"
#include "UrlCatcher.h"
#include "testmain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QPushButton>
#include <QTemporaryFile>
#include <QToolBar>

namespace {

// The returned path is good only while the caller keeps the QTemporaryFile: closing it leaves the
// file on disk, but its destructor deletes it. The name is asked for after open(), because a
// temporary file gets its unique name only then.
QString writeQuestions(QTemporaryFile &file, const QByteArray &text)
{
    file.open();
    file.write(text);
    file.close();
    return file.fileName();
}

// An empty string means that no help is on screen, whether the window was never made or is only
// hidden. Visibility counts because a hidden window can still hold the topic of an earlier test.
QString shownTopic()
{
    HelpWindow *window = HelpWindow::existing();
    return window && window->isVisible() ? window->currentTopic() : QString();
}

// release() gives up the smart pointer's ownership of the clone, so the raw pointer handed to the
// node is the only one left. The registry is used within this single expression, so even a
// temporary one lives until the copy is made.
TransformNode *addTransform(GraphScene *scene)
{
    auto *node = new TransformNode(allTransformKinds().find(QStringLiteral("Sort"))->clone().release());
    scene->addNode(node);
    return node;
}

} // namespace

class TstGuidance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installHelpViewer();
        // No window of these tests may ask the update service.
        Settings::current()->setValue(QStringLiteral("auto_update_interval"), 3);
    }

    // Runs after each test and also after each row of a data-driven one. The rows of
    // helpMenuCommands() need that: "shortcuts" leaves a topic on show, and "video" after it
    // expects shownTopic() to be empty.
    void cleanup()
    {
        hideBalloonTip();
        if (HelpWindow *window = HelpWindow::existing())
            window->hide();
    }

    // A usable line has exactly three parts split by "^", and its first part is "all" or the
    // running platform, which these rows take to be Linux. Letter case in the platform and blanks
    // around the parts do not matter, and the topic may be empty.
    void questionLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("topic");
        QTest::newRow("all") << "all^How do I sort?^Sort" << true << "How do I sort?" << "Sort";
        QTest::newRow("this platform") << "linux^How do I sort?^Sort" << true << "How do I sort?" << "Sort";
        QTest::newRow("case and blanks") << "  LINUX ^ How do I sort? ^ Sort  " << true << "How do I sort?" << "Sort";
        QTest::newRow("empty topic") << "all^Question^" << true << "Question" << "";
        QTest::newRow("other platform") << "win^How do I sort?^Sort" << false << "" << "";
        QTest::newRow("mac") << "mac^How do I sort?^Sort" << false << "" << "";
        QTest::newRow("two parts") << "all^How do I sort?" << false << "" << "";
        QTest::newRow("four parts") << "all^How do I sort?^Sort^x" << false << "" << "";
        QTest::newRow("blank") << "   " << false << "" << "";
        // This line also splits into three parts, so counting the parts would not be enough to
        // refuse it.
        QTest::newRow("comment") << "# platform^question^topic, one a line" << false << "" << "";
    }

    void questionLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, used);
        QFETCH(QString, question);
        QFETCH(QString, topic);
        QString readQuestion;
        QString readTopic;
        QCOMPARE(parseHowDoILine(line, &readQuestion, &readTopic), used);
        // For a refused line only the return value counts; the empty question and topic in those
        // rows are placeholders.
        if (used) {
            QCOMPARE(readQuestion, question);
            QCOMPARE(readTopic, topic);
        }
    }

    void menuFollowsTheFile()
    {
        QTemporaryFile file;
        // Of these five lines the button keeps four questions, as the "mac" line is for another
        // platform. The menu then shows three, because the question without a topic gets no entry.
        const QString path = writeQuestions(file, "all^How do I sort?^Sort\n"
                                                  "mac^How do I quit?^Introduction\n"
                                                  "all^Question without topic^\n"
                                                  "linux^How do I filter?^Filter\n"
                                                  "all^How do I sort?^Expert_tips\n");
        HowDoIButton button(path, nullptr);
        QCOMPARE(button.text(), QStringLiteral("How Do I?"));
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
        QCOMPARE(button.questions(),
                 (QStringList{"How do I sort?", "Question without topic", "How do I filter?", "How do I sort?"}));
        // The menu is made without a parent, so the unique_ptr alone is responsible for deleting
        // it.
        std::unique_ptr<QMenu> menu(button.createMenu(nullptr));
        const QList<QAction *> actions = menu->actions();
        QStringList texts;
        QStringList topics;
        for (QAction *action : actions) {
            texts.append(action->text());
            topics.append(action->data().toString());
        }
        // A repeated question gives two entries, both leading to the topic of the later line.
        QCOMPARE(texts, (QStringList{"How do I sort?", "How do I filter?", "How do I sort?"}));
        QCOMPARE(topics, (QStringList{"Expert_tips", "Filter", "Expert_tips"}));

        // Entry 1 is the filter question: the one without a topic, which stands before it in the
        // file, takes up no place in the menu.
        actions.at(1)->trigger();
        QCOMPARE(shownTopic(), QStringLiteral("Filter"));
    }

    void missingFileGivesAnEmptyMenu()
    {
        HowDoIButton button(QStringLiteral("/nonexistent/howdoi.txt"), nullptr);
        QVERIFY(button.questions().isEmpty());
        std::unique_ptr<QMenu> menu(button.createMenu(nullptr));
        QVERIFY(menu->actions().isEmpty());
    }

    // The colour lasts through the tenth session and is gone at the eleventh. A click ends it
    // earlier, as the last row shows with only 2 sessions.
    void highlightUntilClicked_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("new user") << 0 << false << true;
        QTest::newRow("tenth start") << 10 << false << true;
        QTest::newRow("eleventh start") << 11 << false << false;
        QTest::newRow("clicked before") << 2 << true << false;
    }

    void highlightUntilClicked()
    {
        QFETCH(int, sessions);
        QFETCH(bool, clicked);
        QFETCH(bool, highlighted);
        Settings *settings = Settings::current();
        settings->setValue(QStringLiteral("sessions"), sessions);
        settings->setHowDoIClicked(clicked);
        HowDoIButton button(QStringLiteral("/nonexistent/howdoi.txt"), nullptr);
        QCOMPARE(button.styleSheet(), highlighted ? QStringLiteral("QPushButton{ color: #fc3300; }") : QString());
        // A button without the highlight has nothing to lose by a click, so the rest runs only for
        // the "new user" and "tenth start" rows.
        if (!highlighted)
            return;
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The menu is modal: close it as soon as it is up.
        QTimer::singleShot(50, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        // This call returns only after the menu has closed, so the timer that closes it has to be
        // started beforehand.
        button.click();
        QCOMPARE(button.styleSheet(), QString());
        QVERIFY(settings->howDoIClicked());
        // Opening the menu also marks the balloon tip about this button as given, the same flag
        // that graphTips() watches.
        QVERIFY(settings->flag(QStringLiteral("tip_how_do_I")));
        // A second button has only the stored setting to go by, so this shows that the click is
        // remembered and not just applied to the first button.
        HowDoIButton later(QStringLiteral("/nonexistent/howdoi.txt"), nullptr);
        QCOMPARE(later.styleSheet(), QString());
        settings->setHowDoIClicked(false);
    }

    void gettingStarted()
    {
        UrlCatcher urls;
        Settings::current()->setIntroVideoClicked(false);
        MainWindow window;
        // The dialogs are declared after the window they are given, so they are destroyed before
        // it and the window does not try to delete objects that live on the stack.
        GettingStartedDialog dialog(&window, window.help());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Getting Started"));
        QVERIFY(!dialog.imageLabel()->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(dialog.imageLabel()->margin(), 25);
        QVERIFY(dialog.videoButton()->font().bold());
        // As the default button, the video is what the Enter key chooses.
        QVERIFY(dialog.videoButton()->isDefault());
        QVERIFY(!dialog.quickStartButton()->isDefault());

        dialog.show();
        dialog.videoButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(urls.urls.size(), 1);
        QCOMPARE(urls.urls.first().scheme(), QStringLiteral("https"));
        // Only the scheme and the path are compared, which leaves the host and any query open.
        QCOMPARE(urls.urls.first().path(), QStringLiteral("/intro-video-1-25-0.html"));
        QVERIFY(Settings::current()->introVideoClicked());

        GettingStartedDialog second(&window, window.help());
        second.show();
        second.quickStartButton()->click();
        QCOMPARE(second.result(), int(QDialog::Accepted));
        QCOMPARE(shownTopic(), QStringLiteral("Quick_start_guide"));

        GettingStartedDialog third(&window, window.help());
        third.show();
        third.continueButton()->click();
        QCOMPARE(third.result(), int(QDialog::Accepted));
        // Still the one address from the video button: neither the quick start guide nor Continue
        // opened anything in the browser.
        QCOMPARE(urls.urls.size(), 1);
    }

    void gettingStartedAtTheFirstStartOnly()
    {
        // The switch is static and so applies to every window made from here on; it is turned off
        // again at the end for the tests that follow.
        HelpCommands::setShowsGuidance(true);
        Settings::current()->remove(QStringLiteral("show_getting_started"));
        {
            MainWindow first;
            auto *dialog = first.findChild<GettingStartedDialog *>();
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->isModal());
            // The fallback is true, so a missing key would fail here. The check passes only if the
            // first window has itself stored false, and that is what keeps the second window
            // quiet.
            QVERIFY(!Settings::current()->value(QStringLiteral("show_getting_started"), true).toBool());
        }
        {
            MainWindow second;
            QVERIFY(!second.findChild<GettingStartedDialog *>());
        }
        HelpCommands::setShowsGuidance(false);
    }

    // The override cursor belongs to the whole application, so the dialog must take back on
    // destruction what it set on construction. The inner block ends its life between the two
    // checks.
    void transformHint()
    {
        QVERIFY(!QApplication::overrideCursor());
        {
            MovieDlg dialog;
            QCOMPARE(dialog.windowTitle(), QStringLiteral("How To Add Transforms"));
            QVERIFY(dialog.textLabel1()->text().startsWith(QStringLiteral("Click a transform button")));
            QCOMPARE(dialog.textLabel2()->text(), QStringLiteral("Check 'show advanced' to see all transforms available."));
            QMovie *movie = dialog.movieLabel()->movie();
            QVERIFY(movie);
            QVERIFY(movie->isValid());
            // More than one frame proves a real animation; a still picture would also count as a
            // valid movie.
            QVERIFY(movie->frameCount() > 1);
            QCOMPARE(movie->state(), QMovie::Running);
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    // The first input on a canvas without transforms brings up the hint, once.
    void transformHintComesOnce()
    {
        HelpCommands::setShowsGuidance(true);
        // Keeps the Getting Started dialog away, as guidance is switched on and this test is about
        // the other hint.
        Settings::current()->setValue(QStringLiteral("show_getting_started"), false);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.scene()->addNode(new InputNode(int(FileType::DelimitedText), QStringLiteral("a,b\n1,2\n")));
        window.refreshAfterGraphChange();
        auto *hint = window.findChild<MovieDlg *>();
        QVERIFY(hint);
        QVERIFY(hint->isVisible());
        hint->close();
        // The closed dialog need not be gone at once, so this keeps the event loop turning until
        // the window no longer has it as a child.
        QTRY_VERIFY(!window.findChild<MovieDlg *>());
        window.refreshAfterGraphChange();
        QVERIFY(!window.findChild<MovieDlg *>());
        HelpCommands::setShowsGuidance(false);
    }

    // A widget on a tool bar is reached through the action that stands for it. The expected order
    // is separator, button, Help action; the check for at least 2 keeps both steps back inside the
    // list and also fails when Help is missing, as indexOf() then gives -1.
    void howDoIButtonOnTheToolBar()
    {
        MainWindow window;
        HowDoIButton *button = window.howDoIButton();
        QVERIFY(button);
        const QList<QAction *> actions = window.actions()->mainToolBar()->actions();
        const int help = actions.indexOf(window.actions()->helpAction());
        QVERIFY(help >= 2);
        QCOMPARE(window.actions()->mainToolBar()->widgetForAction(actions.at(help - 1)), button);
        QVERIFY(actions.at(help - 2)->isSeparator());
    }

    // Each row fills either the topic or the page, and the empty one is checked too: a command for
    // a topic must open no address, and a command for a web page must leave the help window
    // hidden.
    void helpMenuCommands_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("page");
        QTest::newRow("help") << "m_helpAction" << "Introduction" << "";
        QTest::newRow("quick start") << "m_helpQuickStartAction" << "Quick_start_guide" << "";
        QTest::newRow("expert tips") << "m_helpExpertTipsAction" << "Expert_tips" << "";
        QTest::newRow("shortcuts") << "m_helpKeyboardShortcutsAction" << "Keyboard_shortcuts" << "";
        QTest::newRow("video") << "m_helpIntroVideoAction" << "" << "https://www.mirovane.example/intro-video-1-25-0.html";
        QTest::newRow("faq") << "m_helpFAQAction" << "" << "https://www.mirovane.example/faq.html";
        QTest::newRow("forum") << "m_helpForumAction" << "" << "https://forum.mirovane.example";
        QTest::newRow("support") << "m_helpSupportAction" << "" << "https://www.mirovane.example/support.html";
        QTest::newRow("newsletter") << "m_helpSubscribeToNewsletterAction" << ""
                                    << "https://www.mirovane.example/subscribe.html";
    }

    void helpMenuCommands()
    {
        QFETCH(QString, actionName);
        QFETCH(QString, topic);
        QFETCH(QString, page);
        UrlCatcher urls;
        MainWindow window;
        QAction *action = nullptr;
        for (QAction *entry : window.help()->helpMenuActions()) {
            if (entry->objectName() == actionName)
                action = entry;
        }
        QVERIFY(action);
        action->trigger();
        QCOMPARE(shownTopic(), topic);
        QCOMPARE(urls.urls.size(), page.isEmpty() ? 0 : 1);
        // The query is cut off before comparing, so whatever the program appends after the page
        // name does not matter here.
        if (!page.isEmpty())
            QCOMPARE(urls.urls.first().toString(QUrl::RemoveQuery), page);
    }

    void statusBarButtons()
    {
        UrlCatcher urls;
        Settings *settings = Settings::current();
        settings->setIntroVideoClicked(false);
        // An early session with the video not yet clicked is the state in which the status bar is
        // expected to offer the video button.
        settings->setValue(QStringLiteral("sessions"), 1);
        MainWindow window;
        window.statusBarWidget()->feedbackButton()->click();
        QCOMPARE(urls.urls.size(), 1);
        QCOMPARE(urls.urls.first().toString(), QStringLiteral("mailto:support@mirovane.example?subject=Feedback"));
        QPushButton *video = window.statusBarWidget()->introVideoButton();
        QVERIFY(video);
        video->click();
        // The catcher keeps adding to one list, so the feedback address is still at 0 and the
        // video comes at 1.
        QCOMPARE(urls.urls.size(), 2);
        QCOMPARE(urls.urls.at(1).path(), QStringLiteral("/intro-video-1-25-0.html"));
        QVERIFY(settings->introVideoClicked());
    }

    void rightPaneFollowsTheItems()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // isHidden() tells the pane's own state, whereas isVisible() would also depend on the
        // windows around it.
        QVERIFY(window.itemPane()->isHidden());
        auto *input = new InputNode(int(FileType::DelimitedText), QStringLiteral("a,b\n1,2\n"));
        window.scene()->addNode(input);
        window.refreshAfterGraphChange();
        QVERIFY(!window.itemPane()->isHidden());
        window.scene()->removeAllItems();
        window.refreshAfterGraphChange();
        QVERIFY(window.itemPane()->isHidden());
    }

    // An empty canvas at the end must not make the next start forget the pane widths.
    void paneWidthsSurviveAnEmptyCanvas_data()
    {
        QTest::addColumn<bool>("itemsOnceShown");
        QTest::newRow("empty from the start") << false;
        QTest::newRow("items added and removed") << true;
    }

    void paneWidthsSurviveAnEmptyCanvas()
    {
        QFETCH(bool, itemsOnceShown);
        Settings *settings = Settings::current();
        // The three widths add up to 1300, the width the window is given below.
        settings->setSplitterWidths({250, 700, 350});
        {
            MainWindow window;
            window.resize(1300, 800);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            if (itemsOnceShown) {
                window.scene()->addNode(new InputNode(int(FileType::DelimitedText), QStringLiteral("a,b\n1,2\n")));
                window.refreshAfterGraphChange();
                window.scene()->removeAllItems();
                window.refreshAfterGraphChange();
            }
            // A splitter reports a width of 0 for a hidden pane, so storing its sizes as they are
            // here would lose the right pane's 350.
            QVERIFY(window.itemPane()->isHidden());
        }
        const QList<int> widths = settings->splitterWidths();
        // The settings are read after the inner block has destroyed the window. Only the outer
        // widths must be above 0; their exact values may shift with the layout.
        QCOMPARE(widths.size(), 3);
        QVERIFY(widths.at(0) > 0 && widths.at(2) > 0);
    }

    // Each refresh offers at most one tip, the first of the list whose time has come.
    void graphTips()
    {
        Settings *settings = Settings::current();
        // The flags are cleared first because earlier tests can have set them, as
        // highlightUntilClicked() does with "tip_how_do_I".
        for (const char *key : {"tip_select_multiple", "tip_how_do_I", "tip_output_button", "tip_chart_button"})
            settings->setCachedValue(QLatin1String(key), false);
        MainWindow window;
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        GraphScene *scene = window.scene();
        const auto input = [] { return new InputNode(int(FileType::DelimitedText), QStringLiteral("a,b\n1,2\n")); };

        // The steps go from no tip with one input, to the selection tip with two, to the "How Do
        // I?" tip with three. Each tip already given makes way for the next in the list at the
        // following refresh.
        scene->addNode(input());
        window.refreshAfterGraphChange();
        QVERIFY(!settings->flag(QStringLiteral("tip_select_multiple")));

        scene->addNode(input());
        window.refreshAfterGraphChange();
        QVERIFY(settings->flag(QStringLiteral("tip_select_multiple")));
        QVERIFY(!settings->flag(QStringLiteral("tip_how_do_I")));
        hideBalloonTip();

        scene->addNode(input());
        window.refreshAfterGraphChange();
        QVERIFY(settings->flag(QStringLiteral("tip_how_do_I")));
        QVERIFY(!settings->flag(QStringLiteral("tip_output_button")));
        hideBalloonTip();

        for (int i = 0; i < 3; ++i)
            addTransform(scene);
        window.refreshAfterGraphChange();
        // The output tip is expected exactly when its button can be seen, so the two are compared
        // with each other instead of with a fixed value. Either way this refresh must not reach
        // the chart tip.
        QCOMPARE(settings->flag(QStringLiteral("tip_output_button")), window.actionPane()->toFileButton()->isVisible());
        QVERIFY(!settings->flag(QStringLiteral("tip_chart_button")));
    }
};

MIROVANE_TEST_MAIN(TstGuidance)
#include "tst_guidance.moc"
