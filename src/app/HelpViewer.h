#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class HelpSearch;
class QAction;
class QLayout;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

// The help pages live in the program's resources, one HTML page a topic at
// "<helpFilePath()>/<topic>.html", and are shown in one help window shared by the whole program.
// Web links on a page go to the default browser; links between pages stay in the window.

// The folder of the help pages.
QString helpFilePath();
// Topic names are plain words joined by underscores; anything else could address another resource.
bool isValidHelpTopicName(const QString &topic);
// Whether the topic has a page.
bool helpTopicExists(const QString &topic);
// Where the help window goes the first time it is shown: inset from the main window by a tenth of its
// width (at most 200), never above or left of the screen origin, at least 800 × 600.
// `mainPosition` is the main window's frame position, `mainSize` the size of its client area.
QRect helpWindowPlacement(const QPoint &mainPosition, const QSize &mainSize);
// Shows the topic in the help window; false, after a critical box over `parent`, when the name is not
// a topic name or has no page.
bool showHelpTopic(const QString &topic, QWidget *parent);
// Routes every help request of the program's widgets to showHelpTopic.
void installHelpViewer();

// The help window: Back, Forward and Home above the page; beside it the contents (the general pages,
// then the transform kinds by category) and a search over the text of every page.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // The one help window, made at the first call; it lives until the program ends.
    static HelpWindow *instance();
    // The window, or null before the first topic was shown.
    static HelpWindow *existing();
    ~HelpWindow() override;

    void showTopic(const QString &topic);
    QString currentTopic() const;
    QTextBrowser *browser() const { return m_browser; }

protected:
    void changeEvent(QEvent *event) override;

private:
    HelpWindow();

    QLayout *createButtons();
    QWidget *createContentsPage();
    QWidget *createSearchPage();
    void fillContents();
    void updateIcons();
    void showSource(const QUrl &url);
    // Selects the contents entry of the page shown, so that the tree always says where the reader is.
    void selectContentsEntry(const QUrl &url);
    void onContentsEntryChosen(QTreeWidgetItem *item);
    void onSearchTextChanged(const QString &text);
    void onSearchResultChosen(QListWidgetItem *item);
    void goHome();

    QTextBrowser *m_browser;
    QTreeWidget *m_contentsTree = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QListWidget *m_searchResults = nullptr;
    QAction *m_backAction = nullptr;
    QAction *m_forwardAction = nullptr;
    QAction *m_homeAction = nullptr;
    // Made at the first search: reading every page takes a moment.
    std::unique_ptr<HelpSearch> m_search;
};
