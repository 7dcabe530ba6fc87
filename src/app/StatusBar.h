#pragma once

#include <QList>
#include <QStatusBar>

class NodeStatusWidget;
class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

// The main window's status bar: messages on the left; on the right the busy heart, the run's
// progress, the item counts, memory against its limit, the locale, the selected cells' statistics,
// buttons that mirror main-window actions, and the feedback and intro-video buttons.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    // The attention colour of the memory label at 75 % of the limit or more.
    static const char *const AttentionColor;
    // Where the feedback tooltip sends people.
    static const char *const SupportAddress;

    // mirrored: the window's actions shown as buttons, in that order.
    explicit StatusBar(QWidget *parent = nullptr, const QList<QAction *> &mirrored = {});

    void setProgress(int percentage);
    void showCellsSummary(const QString &text);
    void setItemStatusCounts(int upToDate, int needsUpdate, int warnings, int errors, int empty);
    void clearItemStatusCounts();
    void updateLocale();
    void updateMemoryUsage();
    void updateIcons();

    // For tests and the window: the widgets it shows.
    QLabel *heartLabel() const { return m_heartLabel; }
    int heartFrame() const { return m_heartFrame; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QLabel *cellsSummaryLabel() const { return m_cellsSummaryLabel; }
    NodeStatusWidget *itemStatusWidget() const { return m_itemStatusWidget; }
    QLabel *localeLabel() const { return m_localeLabel; }
    QLabel *memoryLabel() const { return m_memoryLabel; }
    QPushButton *feedbackButton() const { return m_feedbackButton; }
    QPushButton *introVideoButton() const { return m_introVideoButton; }
    QList<QToolButton *> toolButtons() const { return m_toolButtons; }

public slots:
    void onHeartBeat();
    void onStatusMessageChanged(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showMemoryAndLocale(bool show);

    int m_heartFrame = 0;
    QLabel *m_heartLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_cellsSummaryLabel = nullptr;
    NodeStatusWidget *m_itemStatusWidget = nullptr;
    QLabel *m_localeLabel = nullptr;
    QWidget *m_localeSpacer = nullptr;
    QLabel *m_memoryLabel = nullptr;
    QList<QToolButton *> m_toolButtons;
    QPushButton *m_feedbackButton = nullptr;
    QPushButton *m_introVideoButton = nullptr;
};
