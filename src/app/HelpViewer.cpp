// The help window: topics checked and shown from the program's resources, where the window goes
// the first time, Back, Forward and Home, the contents tree kept on the page shown, and the search
// over every page's text. Web links go to the default browser.
#include "app/HelpViewer.h"

#include "app/HelpContents.h"
#include "settings/Settings.h"
#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The QPointer turns null when the window is deleted, so instance can tell that it has to build a
// new one.
QPointer<HelpWindow> &theWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

// The path as QFile takes it, such as ":/help/Expert_tips.html".
QString pagePath(const QString &topic)
{
    return QStringLiteral("%1/%2.html").arg(helpFilePath(), topic);
}

QUrl pageUrl(const QString &topic, const QString &anchor = QString())
{
    // Resource paths start with a colon, so putting "qrc" in front gives the URL form:
    // ":/help/Expert_tips.html" becomes "qrc:/help/Expert_tips.html".
    QUrl url(QStringLiteral("qrc") + pagePath(topic));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

// Undoes pageUrl. The path leaves out the fragment, so "qrc:/help/Expert_tips.html#keys" gives
// "Expert_tips".
QString topicOfUrl(const QUrl &url)
{
    const QString file = url.path().section(QLatin1Char('/'), -1);
    return file.endsWith(QLatin1String(".html")) ? file.chopped(5) : file;
}

// A help window asked for by a modal dialog (its Help button) must stay usable while the dialog is
// up: a modal dialog does not block the windows that stand over it.
void standOverModalDialog(QWidget *window)
{
    QWidget *modal = QApplication::activeModalWidget();
    QWindow *over = modal && modal != window ? modal->windowHandle() : nullptr;
    // Asking for the id creates the native window; before that windowHandle returns null for a
    // window not yet shown.
    window->winId();
    QWindow *handle = window->windowHandle();
    // Without a modal dialog over is null, which also removes the tie to a dialog that asked
    // earlier.
    if (handle && handle->transientParent() != over)
        handle->setTransientParent(over);
}

// The page Home shows: the one the program's own Help command opens.
const char *const homeTopic = "Introduction";

// The data roles under which an entry keeps its target; the search results use the topic role too.
const int topicRole = Qt::UserRole;
const int anchorRole = Qt::UserRole + 1;

// Builds the tree depth first: a null parent makes top-level items, and each item then serves as
// the parent for its children.
void addContentsEntries(QTreeWidget *tree, QTreeWidgetItem *parent, const QList<HelpContentsEntry> &entries)
{
    for (const HelpContentsEntry &entry : entries) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, entry.title);
        item->setData(0, topicRole, entry.topic);
        item->setData(0, anchorRole, entry.anchor);
        addContentsEntries(tree, item, entry.children);
    }
}

// The window the help window is laid over: the main window, else the asking widget's window.
QWidget *referenceWindow(QWidget *parent)
{
    if (QWidget *main = mainWindow())
        return main;
    // Null when there is neither a main window nor an asking widget; showHelpTopic then leaves the
    // window where it is.
    return parent ? parent->window() : nullptr;
}

} // namespace

QString helpFilePath()
{
    return QStringLiteral(":/help");
}

bool isValidHelpTopicName(const QString &topic)
{
    // Allows letters, digits and underscores and needs at least one character. Slashes and dots
    // are refused, so a topic cannot lead pagePath out of the help folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(topic).hasMatch();
}

bool helpTopicExists(const QString &topic)
{
    return isValidHelpTopicName(topic) && QFile::exists(pagePath(topic));
}

// Insets the help window by a tenth of the main window's width, at most 200, on all sides. A main
// window at (100, 50) of 1920 x 1080 gives an inset of 192 and so a window at (292, 242) of 1536 x
// 696. For 1000 x 700 the inset is 100, and the height of 500 is raised to the minimum of 600.
// Negative positions are moved to 0.
QRect helpWindowPlacement(const QPoint &mainPosition, const QSize &mainSize)
{
    const int inset = std::min(mainSize.width() / 10, 200);
    const int x = std::max(mainPosition.x() + inset, 0);
    const int y = std::max(mainPosition.y() + inset, 0);
    const int width = std::max(mainSize.width() - 2 * inset, 800);
    const int height = std::max(mainSize.height() - 2 * inset, 600);
    return QRect(x, y, width, height);
}

// Returns false, after telling the user, if the topic has no page. Otherwise the one help window
// is reused: it is tied to a modal dialog if there is one, given the page, placed if this is the
// first show, and brought to the front.
bool showHelpTopic(const QString &topic, QWidget *parent)
{
    WaitCursor waitCursor;
    if (!helpTopicExists(topic)) {
        showCriticalBox(parent, QStringLiteral("Unable to display topic '%1' in Help file '%2'.\nThis can be due to "
                                               "unusual characters (such as '%') in the name of the folder where %3 "
                                               "is installed.")
                                    .arg(topic, helpFilePath(), QStringLiteral("Mirovane")));
        return false;
    }
    HelpWindow *window = HelpWindow::instance();
    standOverModalDialog(window);
    window->showTopic(topic);
    Settings *settings = Settings::current();
    QWidget *reference = referenceWindow(parent);
    // The flag is used up only when there was a window to place the help over; otherwise the
    // placement waits for a later call. After that the user's own position and size are left
    // alone.
    if (settings->firstHelpShow() && reference) {
        // The position includes the frame because move places the frame as well; the size is the
        // one without it, as resize expects.
        const QRect placement = helpWindowPlacement(reference->frameGeometry().topLeft(), reference->size());
        window->move(placement.topLeft());
        window->resize(placement.size());
        settings->setFirstHelpShow(false);
    }
    window->show();
    // The window may already be open behind others, where show alone would change nothing.
    window->raise();
    window->activateWindow();
    return true;
}

// Gives the widgets a callback, so they can ask for help without depending on this window. Whether
// the topic could be shown is not passed on.
void installHelpViewer()
{
    setHelpTopicViewer([](QWidget *asker, const QString &topic) { showHelpTopic(topic, asker); });
}

// Creates the window on first use. Closing it only hides it, so the next call returns the same
// window with its page history.
HelpWindow *HelpWindow::instance()
{
    QPointer<HelpWindow> &window = theWindow();
    if (!window) {
        window = new HelpWindow;
        // Widgets must go before the application object does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] { delete theWindow().data(); });
    }
    return window;
}

// Does not create a window, so the result may be null.
HelpWindow *HelpWindow::existing()
{
    return theWindow();
}

// The order matters. The browser exists before createButtons connects to it, and the actions and
// the tree must exist before the connections, fillContents and updateIcons at the end use them.
HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Mirovane Help"));
    // An open help window must not keep the program running once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_browser->setObjectName(QStringLiteral("m_browser"));
    m_browser->setOpenLinks(true);
    m_browser->document()->setDocumentMargin(12);
    // Web links go to the default browser; links between pages are followed in place.
    m_browser->setOpenExternalLinks(true);

    auto *sideTabs = new QTabWidget(this);
    sideTabs->setObjectName(QStringLiteral("m_sideTabs"));
    sideTabs->addTab(createContentsPage(), tr("Contents"));
    sideTabs->addTab(createSearchPage(), tr("Search"));
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("m_splitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(sideTabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    // The two widths add up to the 800 of the initial size; on resizing, the stretch factor lets
    // the browser take the change.
    splitter->setSizes({240, 560});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(createButtons());
    layout->addWidget(splitter, 1);

    connect(m_browser, &QTextBrowser::backwardAvailable, m_backAction, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forwardAction, &QAction::setEnabled);
    // Emitted for every change of page, whether by link, Back, Forward, search or Home, so the
    // tree follows all of them through one connection.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::selectContentsEntry);
    fillContents();
    updateIcons();
    resize(800, 600);
}

HelpWindow::~HelpWindow() = default;

QLayout *HelpWindow::createButtons()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    // The actions belong to the window, so that their keys work wherever the focus is in it.
    const auto addButton = [this, row](const QString &text, const QList<QKeySequence> &keys, const QString &name) {
        auto *action = new QAction(text, this);
        action->setObjectName(name + QStringLiteral("Action"));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // value(0) gives an empty sequence where the platform has no key for the command, instead
        // of reading past the end of the list.
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys.value(0).toString(QKeySequence::NativeText)));
        addAction(action);
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("m_%1Button").arg(name));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        row->addWidget(button);
        return action;
    };
    // Back and Forward take the platform's usual keys, which can be several; the tooltip names the
    // first.
    m_backAction = addButton(tr("Back"), QKeySequence::keyBindings(QKeySequence::Back), QStringLiteral("back"));
    m_forwardAction =
        addButton(tr("Forward"), QKeySequence::keyBindings(QKeySequence::Forward), QStringLiteral("forward"));
    m_homeAction = addButton(tr("Home"), {QKeySequence(Qt::ALT + Qt::Key_Home)}, QStringLiteral("home"));
    row->addStretch();
    // There is no history yet; from here on the browser's signals switch the two actions.
    m_backAction->setEnabled(false);
    m_forwardAction->setEnabled(false);
    connect(m_backAction, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forwardAction, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_homeAction, &QAction::triggered, this, &HelpWindow::goHome);
    return row;
}

QWidget *HelpWindow::createContentsPage()
{
    m_contentsTree = new QTreeWidget(this);
    m_contentsTree->setObjectName(QStringLiteral("m_contentsTree"));
    m_contentsTree->setHeaderHidden(true);
    m_contentsTree->setColumnCount(1);
    m_contentsTree->setRootIsDecorated(true);
    m_contentsTree->setUniformRowHeights(true);
    // Clicks come from the mouse, activation from Enter or a double click. Where one gesture sends
    // both, the slot runs again for the same entry.
    connect(m_contentsTree, &QTreeWidget::itemClicked, this, &HelpWindow::onContentsEntryChosen);
    connect(m_contentsTree, &QTreeWidget::itemActivated, this, &HelpWindow::onContentsEntryChosen);
    return m_contentsTree;
}

QWidget *HelpWindow::createSearchPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    m_searchEdit = new QLineEdit(page);
    m_searchEdit->setObjectName(QStringLiteral("m_searchEdit"));
    m_searchEdit->setPlaceholderText(tr("Search the help"));
    m_searchEdit->setClearButtonEnabled(true);
    m_searchEdit->setToolTip(tr("Words to look for in every help page. Pages holding them all are listed below."));
    m_searchResults = new QListWidget(page);
    m_searchResults->setObjectName(QStringLiteral("m_searchResults"));
    layout->addWidget(m_searchEdit);
    layout->addWidget(m_searchResults, 1);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &HelpWindow::onSearchTextChanged);
    // Enter in the field shows the best page.
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] {
        // With an empty list Enter does nothing. The first item is the best because find returns
        // the hits ranked.
        if (m_searchResults->count() > 0)
            onSearchResultChosen(m_searchResults->item(0));
    });
    connect(m_searchResults, &QListWidget::itemClicked, this, &HelpWindow::onSearchResultChosen);
    connect(m_searchResults, &QListWidget::itemActivated, this, &HelpWindow::onSearchResultChosen);
    return page;
}

void HelpWindow::fillContents()
{
    // Cleared first, so that filling the tree again does not double its entries.
    m_contentsTree->clear();
    addContentsEntries(m_contentsTree, nullptr, helpContents());
}

void HelpWindow::updateIcons()
{
    m_backAction->setIcon(themedIcon(QStringLiteral("arrow-left@2x.png")));
    m_forwardAction->setIcon(themedIcon(QStringLiteral("arrow-right@2x.png")));
    m_homeAction->setIcon(themedIcon(QStringLiteral("home@2x.png")));
}

void HelpWindow::changeEvent(QEvent *event)
{
    // A change of the theme restyles every widget.
    if (event->type() == QEvent::StyleChange)
        updateIcons();
    QWidget::changeEvent(event);
}

void HelpWindow::showTopic(const QString &topic)
{
    showSource(pageUrl(topic));
}

// Goes through the browser's setSource, which records the page in the history and reports it, so
// selectContentsEntry marks it in the tree.
void HelpWindow::showSource(const QUrl &url)
{
    m_browser->setSource(url);
}

QString HelpWindow::currentTopic() const
{
    return topicOfUrl(m_browser->source());
}

// Looks for the tree entry of the page just shown. Selecting it does not load a page again, as
// only clicks and activation are connected to onContentsEntryChosen.
void HelpWindow::selectContentsEntry(const QUrl &url)
{
    const QString topic = topicOfUrl(url);
    const QString anchor = url.fragment();
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItemIterator it(m_contentsTree); *it; ++it) {
        if ((*it)->data(0, topicRole).toString() != topic)
            continue;
        const QString itemAnchor = (*it)->data(0, anchorRole).toString();
        // An entry for the exact place wins; the page's own entry (no anchor) otherwise.
        if (itemAnchor == anchor) {
            found = *it;
            break;
        }
        // Remembers the first entry for the whole page but keeps looking, since one with the right
        // anchor may follow. For a URL ending in "#keys", an entry with the anchor "keys" wins
        // even if the page's own entry comes before it.
        if (!found && itemAnchor.isEmpty())
            found = *it;
    }
    // A page without an entry leaves nothing marked; otherwise the tree would still point at the
    // previous page.
    if (!found) {
        m_contentsTree->setCurrentItem(nullptr);
        m_contentsTree->clearSelection();
        return;
    }
    // Opens all levels above the entry, which could otherwise be hidden in a collapsed branch.
    for (QTreeWidgetItem *parent = found->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    m_contentsTree->setCurrentItem(found);
    m_contentsTree->scrollToItem(found);
}

void HelpWindow::onContentsEntryChosen(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString topic = item->data(0, topicRole).toString();
    // Entries without a page of their own, such as those with an empty topic, fail the check and
    // do nothing but stay selectable.
    if (helpTopicExists(topic))
        showSource(pageUrl(topic, item->data(0, anchorRole).toString()));
}

// Runs on each keystroke and rebuilds the list from scratch; blank text just leaves it empty.
void HelpWindow::onSearchTextChanged(const QString &text)
{
    m_searchResults->clear();
    if (text.trimmed().isEmpty())
        return;
    // Reading all pages takes time, so the search is built at the first real input, under a wait
    // cursor, and kept for the life of the window.
    if (!m_search) {
        WaitCursor waitCursor;
        m_search = std::make_unique<HelpSearch>();
    }
    const QList<HelpSearch::Hit> hits = m_search->find(text);
    for (const HelpSearch::Hit &hit : hits) {
        // Passing the list as the parent both inserts the item and gives the list ownership.
        auto *item = new QListWidgetItem(hit.title, m_searchResults);
        item->setData(topicRole, hit.topic);
    }
}

void HelpWindow::onSearchResultChosen(QListWidgetItem *item)
{
    if (!item)
        return;
    showTopic(item->data(topicRole).toString());
    // Show where the first word stands in the page.
    const QStringList words = HelpSearch::queryWords(m_searchEdit->text());
    if (words.isEmpty())
        return;
    // find searches from the cursor onwards, and the cursor may be anywhere if the page was
    // already open. A word that stands only in the page's title is not found, and the view then
    // stays at the top.
    m_browser->moveCursor(QTextCursor::Start);
    // Without flags the search ignores case, which it must, because queryWords returns lower-case
    // words.
    m_browser->find(words.first());
}

void HelpWindow::goHome()
{
    showTopic(QLatin1String(homeTopic));
}
