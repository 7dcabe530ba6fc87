/*
 * Drives the help window with simulated clicks and key presses, then checks the topic it reports,
 * the text of its page, the selected contents entry and the state of its buttons. init() opens the
 * window at the Introduction and keeps it in m_window, through which the helpers and tests reach
 * it; cleanup() deletes it. Child widgets are looked up by object name, so renaming one in the
 * window breaks the lookups here. Tests that start from a dialog's Help button first install the
 * help viewer and take it out again after the click.
 */
#include "app/CommandLineDialog.h"
#include "app/HelpViewer.h"
#include "explore/CompareDatasetsDialog.h"
#include "explore/ExploreDuplicatesDialog.h"
#include "explore/ExploreKeysDialog.h"
#include "graph/FakeNode.h"
#include "settings/FileNameVariables.h"
#include "settings/Settings.h"
#include "widgets/BrowseFileWidget.h"
#include "widgets/BrowseImageFileWidget.h"
#include "widgets/HelpRequest.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"

#include "testmain.h"

#include <QDialogButtonBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

// The help window as a reader uses it: links followed by a click, Back, Forward and Home by button
// and key, the contents tree and the search field beside the page.
class TstHelpWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each data row of
    // the tests that have a _data function.
    void init();
    void cleanup();
    void backAndForwardRetraceTheLinksFollowed();
    void contentsEntriesShowTheirPages();
    void searchShowsTheChosenPage();
    void usableOverTheModalDialogThatAskedForIt();
    void exploreWindowsOpenTheirPages_data();
    void exploreWindowsOpenTheirPages();
    void fileNameTooltipsLeadToTheirPage();
    void searchFindsEveryFileNameVariable_data();
    void searchFindsEveryFileNameVariable();

private:
    // Set by init() and valid until cleanup(); the tests count on the window staying the same
    // object when a dialog asks for another page.
    HelpWindow *m_window = nullptr;

    QTextBrowser *browser() const { return m_window->browser(); }
    // Gives null when no child has that object name, so a renamed button shows up as a null
    // pointer here.
    QToolButton *button(const char *name) const { return m_window->findChild<QToolButton *>(QLatin1String(name)); }
    QTreeWidget *tree() const { return m_window->findChild<QTreeWidget *>(QStringLiteral("m_contentsTree")); }
    // By default a failed check inside a helper returns from the helper only; the test that called
    // it carries on with its next line.
    void clickLink(const QString &text);
    void clickTab(const QString &text);
    QTreeWidgetItem *contentsEntry(const QString &title, QTreeWidgetItem *parent = nullptr) const;
    void clickEntry(QTreeWidgetItem *item);
    // Empty when there is no current entry, or when the current one is not also selected: a tree
    // can keep a current item without highlighting it.
    QString selectedEntry() const;
};

void TstHelpWindow::init()
{
    Settings::current()->setFirstHelpShow(false);
    QVERIFY(showHelpTopic(QStringLiteral("Introduction"), nullptr));
    m_window = HelpWindow::existing();
    QVERIFY(m_window);
    // The window must be on screen before it can be activated, and it must be active before focus
    // and key presses behave as they do for a reader.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TstHelpWindow::cleanup()
{
    // Each test starts from a window of its own, with no history.
    delete HelpWindow::existing();
    // The window is gone, so the pointer is cleared; if the next init() stops early, no stale
    // address is left behind.
    m_window = nullptr;
}

// Clicks the first link whose text is the given one, where the page shows it.
void TstHelpWindow::clickLink(const QString &text)
{
    QTextDocument *document = browser()->document();
    // The search ignores case and stops at the first match, so the text must not stand earlier in
    // the page outside a link.
    const QTextCursor found = document->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor inside(document);
    // A cursor reports the format of the character before it. With a match starting at 40,
    // position 41 gives the format of the link's first letter, while 40 could give that of the
    // text in front of the link.
    inside.setPosition(found.selectionStart() + 1);
    QVERIFY2(inside.charFormat().isAnchor(), qPrintable(text));
    // cursorRect() is in viewport coordinates, which is why the click goes to the viewport.
    // Nothing is scrolled here, so a link below the visible part of the page fails the check
    // instead of being missed by the click.
    const QPoint point = browser()->cursorRect(inside).center();
    QVERIFY2(browser()->viewport()->rect().contains(point), qPrintable(text));
    QTest::mouseClick(browser()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

void TstHelpWindow::clickTab(const QString &text)
{
    auto *tabs = m_window->findChild<QTabWidget *>(QStringLiteral("m_sideTabs"));
    QVERIFY(tabs);
    QTabBar *bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) == text) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
            // Confirms that the click really switched the page, since the callers go on to use
            // widgets that are on it.
            QCOMPARE(tabs->currentIndex(), i);
            return;
        }
    }
    // Reached only when no tab has the text, because a match returns from inside the loop.
    QFAIL(qPrintable(text));
}

QTreeWidgetItem *TstHelpWindow::contentsEntry(const QString &title, QTreeWidgetItem *parent) const
{
    // Looks at one level only, either the children of the parent or the top level, and never
    // descends. An entry inside a category is therefore found only when that category is passed
    // in; a title that is not there gives null, which clickEntry() reports.
    const int count = parent ? parent->childCount() : tree()->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *item = parent ? parent->child(i) : tree()->topLevelItem(i);
        if (item->text(0) == title)
            return item;
    }
    return nullptr;
}

void TstHelpWindow::clickEntry(QTreeWidgetItem *item)
{
    QVERIFY(item);
    // Scrolling comes first because the rectangle taken next is relative to what the viewport
    // shows now. It also opens collapsed parents, without which a nested entry would have no valid
    // rectangle to click.
    tree()->scrollToItem(item);
    const QRect rect = tree()->visualItemRect(item);
    QVERIFY(rect.isValid());
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

QString TstHelpWindow::selectedEntry() const
{
    QTreeWidgetItem *item = tree()->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

void TstHelpWindow::backAndForwardRetraceTheLinksFollowed()
{
    QToolButton *back = button("m_backButton");
    QToolButton *forward = button("m_forwardButton");
    QToolButton *home = button("m_homeButton");
    QVERIFY(back && forward && home);
    // A new window has one page and no history, so neither direction can be open yet.
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());

    clickLink(QStringLiteral("Quick start guide"));
    // Following a link is given time to finish, whereas the buttons and keys further down must
    // have changed the topic by the time the simulated event returns.
    QTRY_COMPARE(m_window->currentTopic(), QStringLiteral("Quick_start_guide"));
    clickLink(QStringLiteral("Output data"));
    QTRY_COMPARE(m_window->currentTopic(), QStringLiteral("Output_data"));
    QCOMPARE(selectedEntry(), QStringLiteral("Output data"));

    // The history is now Introduction, Quick start guide, Output data, with the last one current.
    // Two steps back reach the first page, where Back must switch off, and one step forward lands
    // on the second.
    QVERIFY(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Quick_start_guide"));
    QCOMPARE(selectedEntry(), QStringLiteral("Quick start guide"));
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Introduction"));
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Quick_start_guide"));

    // The keys work wherever the focus is in the window, the page included.
    browser()->setFocus();
    QTest::keyClick(browser(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Output_data"));
    // Output data was the last page visited, so Forward has nowhere left to go.
    QVERIFY(!forward->isEnabled());
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Quick_start_guide"));

    // Home goes to the introduction, as a new step that Back can undo.
    QTest::mouseClick(home, Qt::LeftButton);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Introduction"));
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Quick_start_guide"));
    QCOMPARE(back->toolTip(), QStringLiteral("Back (Alt+Left)"));
    QCOMPARE(forward->toolTip(), QStringLiteral("Forward (Alt+Right)"));
}

void TstHelpWindow::contentsEntriesShowTheirPages()
{
    clickTab(QStringLiteral("Contents"));
    QCOMPARE(selectedEntry(), QStringLiteral("Introduction"));
    clickEntry(contentsEntry(QStringLiteral("Batch processing")));
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Batch_processing"));
    QVERIFY(browser()->toPlainText().startsWith(QStringLiteral("Batch processing")));

    // A category shows its part of the index of transforms; its kinds open under it.
    QTreeWidgetItem *rows = contentsEntry(QStringLiteral("Row transforms"));
    QVERIFY(rows);
    // The entry has to start closed: on an open one, the Right key pressed below would move to the
    // first child instead of expanding it.
    QVERIFY(!rows->isExpanded());
    clickEntry(rows);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Transforms"));
    // The whole index is one topic, so only the fragment of the address tells which category's
    // part is shown.
    QCOMPARE(browser()->source().fragment(), QStringLiteral("Row"));
    QCOMPARE(selectedEntry(), QStringLiteral("Row transforms"));
    QTest::keyClick(tree(), Qt::Key_Right);
    QVERIFY(rows->isExpanded());
    // The title and topic expected below are read from the registered transform, not written out,
    // so the contents and the page must agree with the program's own names.
    const TransformRegistry registry = allTransformKinds();
    const Transform *dedupe = registry.find(QStringLiteral("Dedupe"));
    QVERIFY(dedupe);
    clickEntry(contentsEntry(dedupe->displayName(), rows));
    QCOMPARE(m_window->currentTopic(), dedupe->helpTopic());
    QVERIFY(browser()->toPlainText().startsWith(dedupe->displayName()));

    // Back returns to the category's place in the index, and the tree follows.
    QTest::mouseClick(button("m_backButton"), Qt::LeftButton);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Transforms"));
    // The topic names just the index as a whole; the selected entry shows that the category was
    // restored too.
    QCOMPARE(selectedEntry(), QStringLiteral("Row transforms"));
}

void TstHelpWindow::searchShowsTheChosenPage()
{
    clickTab(QStringLiteral("Search"));
    auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("m_searchEdit"));
    auto *results = m_window->findChild<QListWidget *>(QStringLiteral("m_searchResults"));
    QVERIFY(field && results);
    QVERIFY(field->isVisible());
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("locale"));
    // The list is read straight after typing, without waiting, so the search has to fill it while
    // the keys are being handled.
    QVERIFY(results->count() > 0);
    // The page named after the word comes first.
    QCOMPARE(results->item(0)->text(), QStringLiteral("Locale"));
    QListWidgetItem *batch = nullptr;
    for (int i = 0; i < results->count() && !batch; ++i) {
        if (results->item(i)->text() == QLatin1String("Input data"))
            batch = results->item(i);
    }
    // The title of this page does not contain the word, so its presence shows that the search
    // looks beyond titles.
    QVERIFY(batch);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, Qt::NoModifier, results->visualItemRect(batch).center());
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Input_data"));
    // The word is marked where it first stands in the page.
    QCOMPARE(browser()->textCursor().selectedText().toLower(), QStringLiteral("locale"));

    // More words narrow the list; Enter shows the best page.
    QTest::keyClicks(field, QStringLiteral(" zzqx"));
    // The field now holds "locale zzqx". Pages with the first word alone no longer count, so the
    // list must be empty.
    QCOMPARE(results->count(), 0);
    // Selects the old text so that typing replaces it; otherwise the new words would be added to
    // the end of "locale zzqx".
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("keyboard shortcuts"));
    QVERIFY(results->count() > 0);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("Keyboard_shortcuts"));
}

// A dialog's Help button opens the help while the dialog is up; the help window must take clicks then,
// though the dialog blocks every other window.
void TstHelpWindow::usableOverTheModalDialogThatAskedForIt()
{
    installHelpViewer();
    CommandLineDialog dialog(nullptr, QStringLiteral("'prog' 'doc' -cli -verbose"), QString());
    // The topics are stored and compared only after the dialog has closed. A failed check inside
    // the lambda would return before reject(), and exec() would never end.
    QString shownByHelp;
    QString shownAfterHome;
    // Queued before exec(), so it runs once the dialog's own event loop is going and the dialog is
    // already modal.
    QTimer::singleShot(0, &dialog, [&] {
        QPushButton *help = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help);
        QTest::mouseClick(help, Qt::LeftButton);
        shownByHelp = m_window->currentTopic();
        // Clicked as the window system hands a click over, where a modal dialog would stop it.
        QToolButton *home = button("m_homeButton");
        // The event goes to the native window, so the button's centre has to be translated into
        // window coordinates first.
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          home->mapTo(m_window, home->rect().center()));
        shownAfterHome = m_window->currentTopic();
        dialog.reject();
    });
    dialog.exec();
    // The viewer is removed before the comparisons, since a failed one leaves the function and
    // would keep it installed for later tests.
    setHelpTopicViewer(HelpTopicViewer());
    QCOMPARE(shownByHelp, QStringLiteral("Command_line_arguments"));
    QCOMPARE(shownAfterHome, QStringLiteral("Introduction"));
}

void TstHelpWindow::exploreWindowsOpenTheirPages_data()
{
    // The window column picks the dialog to build. The title serves three times, as the start of
    // the page, as the contents entry and as the search result, and the words are what is typed to
    // find it.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("words");
    QTest::newRow("Explore Duplicates") << "duplicates" << "Explore_duplicates" << "Explore Duplicates"
                                        << "hide rows with no duplicates";
    QTest::newRow("Explore Keys") << "keys" << "Explore_keys" << "Explore Keys" << "non-matching keys";
    QTest::newRow("Compare Data") << "compare" << "Compare_data" << "Compare Data" << "synchronize scroll";
}

// The Help button of each exploring window, clicked, shows the window's page; the page is among
// the contents and found by the search.
void TstHelpWindow::exploreWindowsOpenTheirPages()
{
    QFETCH(QString, window);
    QFETCH(QString, topic);
    QFETCH(QString, title);
    QFETCH(QString, words);
    installHelpViewer();
    // Declared before the dialog, so that on any early return the dialog is destroyed first, while
    // the nodes and datasets it was given still exist.
    FakeNode top(QStringLiteral("top"));
    FakeNode bottom(QStringLiteral("bottom"));
    for (FakeNode *node : {&top, &bottom}) {
        // Both nodes get the rows a,1 and a,2, so the key column holds a repeated value and the
        // two datasets are equal.
        node->dataset().setColumnCount(2);
        node->dataset().setHeader({QStringLiteral("key"), QStringLiteral("n")});
        node->dataset().appendRow({QStringLiteral("a"), QStringLiteral("1")});
        node->dataset().appendRow({QStringLiteral("a"), QStringLiteral("2")});
    }
    std::unique_ptr<QDialog> dialog;
    if (window == QLatin1String("duplicates"))
        dialog = std::make_unique<ExploreDuplicatesDialog>(nullptr, top.dataset(), QList<int>{1}, 100, true, false, false);
    else if (window == QLatin1String("keys"))
        dialog = std::make_unique<ExploreKeysDialog>(nullptr, &top, 1, &bottom, 1, true);
    else
        dialog = std::make_unique<CompareDatasetsDialog>(nullptr, QList<Node *>{&top, &bottom});
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // A dialog may have several button boxes; the one wanted is the one with a Help button.
    QPushButton *help = nullptr;
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
        if (box->button(QDialogButtonBox::Help))
            help = box->button(QDialogButtonBox::Help);
    }
    QVERIFY(help && help->isVisible());
    QTest::mouseClick(help, Qt::LeftButton);
    setHelpTopicViewer(HelpTopicViewer());
    QCOMPARE(m_window->currentTopic(), topic);
    QVERIFY(browser()->toPlainText().startsWith(title));
    dialog.reset();

    // The dialog took the activation when it was shown, so the help window has to get it back
    // before it is used further.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    clickTab(QStringLiteral("Contents"));
    QCOMPARE(selectedEntry(), title);
    // Leaves the page first. It is already showing, so without this step the topic check below
    // would pass even if the click on the entry did nothing.
    QTest::mouseClick(button("m_homeButton"), Qt::LeftButton);
    clickEntry(contentsEntry(title));
    QCOMPARE(m_window->currentTopic(), topic);

    clickTab(QStringLiteral("Search"));
    auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("m_searchEdit"));
    auto *results = m_window->findChild<QListWidget *>(QStringLiteral("m_searchResults"));
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, words);
    QListWidgetItem *found = nullptr;
    for (int i = 0; i < results->count() && !found; ++i) {
        if (results->item(i)->text() == title)
            found = results->item(i);
    }
    QVERIFY2(found, qPrintable(words));
}

// The tooltips of the file fields of outputs and charts send the reader to a page by its name: that
// name stands in the contents, and its entry opens the page.
void TstHelpWindow::fileNameTooltipsLeadToTheirPage()
{
    BrowseFileWidget output(nullptr, QString(), BrowseFileWidget::Write, false);
    BrowseImageFileWidget chart(nullptr, QString());
    // Captures what stands between the single quotes: "See 'File name variables' in the help"
    // gives File name variables.
    static const QRegularExpression see(QStringLiteral("See '([^']+)' in the help"));
    QStringList named;
    // What the pointer shows over each field where the path is typed.
    auto *chartPath = chart.findChild<QLineEdit *>(QStringLiteral("m_pathEdit"));
    QVERIFY(chartPath);
    for (const QString &tip : {output.toolTip(), chartPath->toolTip()}) {
        const QRegularExpressionMatch match = see.match(tip);
        QVERIFY2(match.hasMatch(), qPrintable(tip));
        named << match.captured(1);
    }
    // Both tooltips must name the same page, which is why following the first name below is enough
    // for the two of them.
    QCOMPARE(named, (QStringList{"File name variables", "File name variables"}));
    clickTab(QStringLiteral("Contents"));
    QTreeWidgetItem *entry = contentsEntry(named.first());
    QVERIFY(entry);
    clickEntry(entry);
    QCOMPARE(m_window->currentTopic(), QStringLiteral("File_name_variables"));
    QVERIFY(browser()->toPlainText().startsWith(named.first()));
    QCOMPARE(selectedEntry(), named.first());
}

void TstHelpWindow::searchFindsEveryFileNameVariable_data()
{
    // The rows come from the program's own lists, so a variable added there is tested without an
    // edit here.
    QTest::addColumn<QString>("variable");
    // Every variable the program replaces in file names, as it names them; an input's variables
    // for the alias the page's examples use.
    for (const QString &variable : processingVariables() + aliasVariables(QStringLiteral("alias")))
        QTest::newRow(qPrintable(variable)) << variable;
}

// Each variable typed into the search field finds the page, which shows it where the word is marked.
void TstHelpWindow::searchFindsEveryFileNameVariable()
{
    QFETCH(QString, variable);
    clickTab(QStringLiteral("Search"));
    auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("m_searchEdit"));
    auto *results = m_window->findChild<QListWidget *>(QStringLiteral("m_searchResults"));
    QVERIFY(field && results);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, variable);
    QListWidgetItem *page = nullptr;
    for (int i = 0; i < results->count() && !page; ++i) {
        if (results->item(i)->text() == QLatin1String("File name variables"))
            page = results->item(i);
    }
    QVERIFY2(page, qPrintable(variable));
    QTest::mouseClick(results->viewport(), Qt::LeftButton, Qt::NoModifier, results->visualItemRect(page).center());
    QCOMPARE(m_window->currentTopic(), QStringLiteral("File_name_variables"));
    // Compared with its exact case, unlike the word in searchShowsTheChosenPage(), so the marked
    // text must be the variable as the program spells it.
    QCOMPARE(browser()->textCursor().selectedText(), variable);
}

// The class is declared with Q_OBJECT in a source file, so moc's output is included below; without
// it the program would not link.
MIROVANE_TEST_MAIN(TstHelpWindow)
#include "tst_helpwindow.moc"
