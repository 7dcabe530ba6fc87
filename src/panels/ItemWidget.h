#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include "document/AutoRunScheduler.h"

#include <memory>

class DataTableView;
class DelayedEditPlainTextEdit;
class DelayedFilterEdit;
class HeaderLabel;
class HelpButton;
class LabelWithEllipsis;
class Node;
class QBoxLayout;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

// The panel of the right pane for the single selected item. The base builds what every panel shares:
// the header with the view buttons, the options area with its registry of option rows, the tabs with
// the result table and its tools, and its part in auto run: the panel edits its item's options (the
// item tells the scheduler), tells the scheduler when the user is still at work or done, has its runs
// started there, and does its own work around them as the scheduler's client. The panel never owns
// its node.
class ItemWidget : public QFrame, public AutoRunClient
{
    Q_OBJECT

public:
    ItemWidget(QWidget *parent, Node *node);
    ~ItemWidget() override;

    Node *node() const { return m_node; }

    // The scheduler of the panel's runs; until it is given the window's, the panel has one of its
    // own for its item's scene.
    void setScheduler(AutoRunScheduler *scheduler);
    AutoRunScheduler *scheduler() const { return m_scheduler; }
    // AutoRunClient
    bool holdsRun() const override { return isEditorBusy(); }
    void runStarting() override;
    void runFinished() override;

    // Registers a row; it is shown by the next layoutOptions. An empty text gives a full-width row.
    void addOptionRow(const QString &text, QWidget *editor);
    QLabel *addOptionRow(const QString &text, QWidget *editor, QFormLayout *form);
    // Rebuilds every registered form from the registry; with hideDisabled, rows whose editor is
    // disabled are left out (they come back at their place on the next layout without it).
    void layoutOptions(bool hideDisabled);
    // The undo description of a change made in the editor ("'<row text>' change"), empty when the
    // editor is not registered or its row has no text.
    QString changeText(QWidget *editor) const;
    // Processing must wait for the user: a modal window or an open list of an option editor.
    bool isEditorBusy() const;
    // A handler of the panel has handed control to other code that may come back to the pane: a run
    // of the graph it started, or a modal window.
    bool isBusy() const;
    // The first enabled field of the options form takes the keyboard focus (Alt+Right).
    void focusFirstOption();
    void updateCaption();
    void updateHeaderColors();
    void showHelp();

    void setCurrentTab(const QString &text);
    QString currentTabText() const;
    QString selectionSummary() const;
    void setDataFont(const QFont &font);

    // Writes the node's table to path in the format of its extension (into a file only this user may
    // read, with privateFile) and shows the outcome: the writer's warnings, or why nothing was
    // written. False when the file was not written.
    static bool exportTable(QWidget *parent, const Node *node, const QString &path, bool privateFile = false);
    static void openWrittenFile(QWidget *parent, const QString &path);
    static void openWrittenFolder(QWidget *parent, const QString &path);

    virtual void refresh();
    virtual void nodeChanged(Node *node) = 0;
    // Takes the theme in force: the options' background, the header, and every themed icon and search
    // box of the panel, its editors and the windows it opened (rethemeIcons).
    void updateTheme();
    virtual void updateRunButton() = 0;
    virtual void insertTypedChar(QChar c);
    virtual void updateDataButtons() = 0;

    void updateStatus();
    void updateSizeText();
    void updateWarningsTab();
    void updateInfoTab();
    void updateDetails();
    void updateCommentTab();
    void updateEnabledState();

    // For tests and the right pane.
    QWidget *optionsArea() const { return m_optionsArea; }
    QFormLayout *optionsForm() const { return m_optionsForm; }
    QTabWidget *tabWidget() const { return m_tabs; }
    DataTableView *dataTableView() const { return m_dataTableView; }
    HeaderLabel *header() const { return m_header; }
    QToolButton *fullScreenButton() const { return m_fullScreenButton; }
    bool isFullScreenShown() const { return m_fullScreen; }

signals:
    void fullScreenReleased(ItemWidget *widget);
    void nodeStatusChanged();
    void nodeCommentChanged(Node *node);
    void warnOverwritingOutputMoreThanOnce();
    void selectedDataCellsChanged();
    void changeNeedsSave();
    void currentTabChanged(int index);

public slots:
    // Runs the item's changes now (held back while an editor's list is open).
    void onProcessChanges();
    virtual void onProcessSelected() = 0;
    virtual void onClickedRunButton();
    void showFullscreen(bool on);
    void onClickedFullscreen(bool on);
    void onClickedShowOptionsAndData();
    void onClickedShowOptions();
    void onClickedShowData();

    void onClickedClipboard();
    void onClickedEditTemp();
    void onClickedShowWhitespace();
    void onToggledDataFilterButton();
    void onDataFilterTextChanged();
    void onDataFilterComboChanged();
    void onFilterRowColContains(const QString &value, bool row);
    void onScrollXLeft();
    void onScrollLeft();
    void onScrollRight();
    void onScrollXRight();
    void onScrollTop();
    void onScrollUp();
    void onScrollDown();
    void onScrollBottom();
    void onUpdateDataScrollButtons();
    void onShowSelectedRowData();
    void onShowSelectedColData();
    void onUpdateRowValuesButtonStatus();
    void onUpdateColFrequencyButtonStatus();
    void onCommentChanged();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    void createMessageTabs();
    void createStatusRow(QBoxLayout *layout);
    QToolButton *createRunButton(QBoxLayout *layout);
    QToolButton *createClipboardButton(QBoxLayout *layout);
    QToolButton *createShowWhitespaceButton(QBoxLayout *layout);
    QToolButton *createColumnValuesButton(QBoxLayout *layout);
    QToolButton *createRowValuesButton(QBoxLayout *layout);
    void createFilterControls(QBoxLayout *layout);
    void createScrollButtons(QBoxLayout *layout);
    // Ends the row of data tools that a panel began with its own buttons: the tools every data
    // table has, the scroll buttons on the right; the row goes above the table.
    void addDataTools(QHBoxLayout *tools);
    void createDataTableView(Node *node);

    // A tool button with a themed icon that follows theme changes.
    QToolButton *createToolButton(const QString &iconName, const QString &toolTip);

    // Runs through the scheduler; false when the run has to wait.
    bool runScene();
    // The user is done here: a running delay ends now, or without one the item runs when it needs to.
    void runPendingNow();
    // The user is still at work here: a running delay starts anew.
    void userStillAtWork();
    // A change that runs at once is coming: a running delay is dropped, so that it cannot end
    // inside the change's own questions.
    void stopDelay();
    // The panel's own work around a run the scheduler starts.
    virtual void beforeRun() {}
    virtual void afterRun() {}
    // The item announced a change of its options (Node::optionAnnounced), whoever gave the value:
    // the panel shows it (the status, the header) and the document needs saving.
    virtual void showOptionChange();
    void restoreRememberedFocus();
    // After a run of an item that writes a file: the item is repainted, the focus goes back, and a
    // duplicate-output warning an edit asked for follows once.
    void finishWritingRun(Node *node, bool &duplicateCheckPending);
    void updateOptionsStretch();

    struct OptionRow
    {
        QLabel *label = nullptr;
        QWidget *editor = nullptr;
    };

    Node *m_node = nullptr;
    QToolButton *m_showOptionsAndDataButton = nullptr;
    QToolButton *m_showOptionsButton = nullptr;
    QToolButton *m_showDataButton = nullptr;
    HeaderLabel *m_header = nullptr;
    QWidget *m_optionsArea = nullptr;
    QVBoxLayout *m_optionsAreaLayout = nullptr;

    QToolButton *m_runButton = nullptr;
    QToolButton *m_clipboardButton = nullptr;
    QToolButton *m_showWhitespaceButton = nullptr;
    QToolButton *m_columnValuesButton = nullptr;
    QToolButton *m_rowValuesButton = nullptr;
    QToolButton *m_filterButton = nullptr;
    DelayedFilterEdit *m_filterEdit = nullptr;
    QComboBox *m_filterCombo = nullptr;
    QToolButton *m_scrollXLeftButton = nullptr;
    QToolButton *m_scrollLeftButton = nullptr;
    QToolButton *m_scrollRightButton = nullptr;
    QToolButton *m_scrollXRightButton = nullptr;
    QToolButton *m_scrollTopButton = nullptr;
    QToolButton *m_scrollUpButton = nullptr;
    QToolButton *m_scrollDownButton = nullptr;
    QToolButton *m_scrollBottomButton = nullptr;

    DataTableView *m_dataTableView = nullptr;
    QTextEdit *m_detailsView = nullptr;
    QPlainTextEdit *m_warningsView = nullptr;
    QPlainTextEdit *m_infoView = nullptr;
    DelayedEditPlainTextEdit *m_commentEdit = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QLabel *m_statusIconLabel = nullptr;
    QLabel *m_statusLabel = nullptr;

    QVBoxLayout *m_mainLayout = nullptr;
    QHBoxLayout *m_headerLayout = nullptr;
    QFormLayout *m_optionsForm = nullptr;

    QTabWidget *m_tabs = nullptr;
    QWidget *m_dataPage = nullptr;
    QVBoxLayout *m_dataLayout = nullptr;
    QWidget *m_charsPage = nullptr;
    QWidget *m_charsWidget = nullptr;
    QWidget *m_warningsPage = nullptr;
    QWidget *m_infoPage = nullptr;
    QWidget *m_commentPage = nullptr;
    QWidget *m_detailsPage = nullptr;

    QList<QFormLayout *> m_forms;
    QHash<QFormLayout *, QList<OptionRow>> m_optionRows;
    QPointer<QWidget> m_rememberedFocus;
    QWidget *m_homeParent = nullptr;
    QToolButton *m_fullScreenButton = nullptr;
    HelpButton *m_helpButton = nullptr;
    LabelWithEllipsis *m_descriptionLabel = nullptr;
    bool m_fullScreen = false;
    int m_runsStarted = 0;
    std::unique_ptr<AutoRunScheduler> m_ownScheduler;
    QPointer<AutoRunScheduler> m_scheduler;
};
