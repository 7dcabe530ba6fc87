/*
 * Shows the program's running state along the bottom of the window. Memory use and locale share
 * their room with the summary of selected cells: showing one side hides the other. A progress bar
 * and a beating heart appear during a run, and the heart's beat also drives the memory figure. The
 * last part to adapt is the feedback button, whose text depends on the width left over after each
 * resize.
 */
#include "app/StatusBar.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/Application.h"
#include "canvas/NodeStatusWidget.h"
#include "data/Conversion.h"
#include "data/ProcessMemory.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

const char *const StatusBar::AttentionColor = "#fc3300";
const char *const StatusBar::SupportAddress = "support@mirovane.example";

namespace {

QWidget *spacer(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setFixedWidth(5);
    return widget;
}

// Frames 1 and 3 share a picture, so counting 0, 1, 2, 3 shows pictures 0, 1, 2, 1 and the heart
// swells and shrinks without a jump.
QString heartPixmapName(int frame)
{
    switch (frame) {
    case 0:
        return QStringLiteral("heart_24px_0.png");
    case 2:
        return QStringLiteral("heart_24px_2.png");
    default:
        return QStringLiteral("heart_24px_1.png");
    }
}

} // namespace

StatusBar::StatusBar(QWidget *parent, const QList<QAction *> &mirrored)
    : QStatusBar(parent)
    , m_heartLabel(new QLabel(this))
    , m_progressBar(new QProgressBar(this))
    , m_cellsSummaryLabel(new QLabel(this))
    , m_itemStatusWidget(new NodeStatusWidget(this))
    , m_localeLabel(new QLabel(this))
    , m_localeSpacer(spacer(this))
    , m_memoryLabel(new QLabel(this))
{
    m_heartLabel->setPixmap(themedPixmap(heartPixmapName(0)));
    m_heartLabel->hide();
    m_progressBar->setMinimum(0);
    m_progressBar->setMaximum(100);
    m_progressBar->setMaximumWidth(300);
    m_progressBar->hide();
    m_localeLabel->setToolTip(tr("The current locale. You can change locale in 'Preferences'."));
    m_cellsSummaryLabel->setToolTip(tr("Simple statistics on up to %1 selected cells in the data table.")
                                        .arg(formatInteger(100000, true)));

    // Permanent widgets line up in the order they are added, and a temporary message does not
    // cover them.
    addPermanentWidget(m_heartLabel, 0);
    addPermanentWidget(m_progressBar, 0);
    addPermanentWidget(m_itemStatusWidget, 0);
    addPermanentWidget(m_memoryLabel, 0);
    addPermanentWidget(m_localeSpacer, 0);
    addPermanentWidget(m_localeLabel, 0);
    addPermanentWidget(m_cellsSummaryLabel, 0);
    addPermanentWidget(spacer(this), 0);

    for (QAction *action : mirrored) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        addPermanentWidget(button, 0);
        // Kept in the order of mirrored, because resizeEvent picks buttons by their index.
        m_toolButtons.append(button);
    }
    addPermanentWidget(spacer(this), 0);

    m_feedbackButton = new QPushButton(tr("Email us questions/feedback"), this);
    m_feedbackButton->setToolTip(
        tr("Email questions or feedback on Mirovane to %1.").arg(QLatin1String(SupportAddress)));
    m_feedbackButton->setIcon(themedIcon(QStringLiteral("mail-back@2x.png")));
    // The text comes and goes with the bar's width (resizeEvent), so it must not hold the window
    // wide: the button may shrink to its icon.
    m_feedbackButton->setText(QString());
    // Measured while the text is empty, so the minimum covers the icon alone; the text is put back
    // afterwards.
    m_feedbackButton->setMinimumWidth(m_feedbackButton->sizeHint().width());
    m_feedbackButton->setText(tr("Email us questions/feedback"));
    addPermanentWidget(m_feedbackButton, 0);

    const Settings *settings = Settings::current();
    // The offer stands while the session count is at most 3 and the video has not been clicked: a
    // count of 3 still shows it, 4 does not.
    if (!settings->introVideoClicked() && settings->sessions() <= 3) {
        m_introVideoButton = new QPushButton(tr("Watch intro video"), this);
        m_introVideoButton->setToolTip(tr("Click to watch a short introduction video (recommended)."));
        m_introVideoButton->setIcon(themedIcon(QStringLiteral("movie_red@2x.png")));
        m_introVideoButton->setStyleSheet(
            QStringLiteral("QPushButton{ color: %1; }").arg(QColor(0xFC, 0x33, 0x00).name()));
        addPermanentWidget(m_introVideoButton, 0);
    }

    connect(this, &QStatusBar::messageChanged, this, &StatusBar::onStatusMessageChanged);
}

void StatusBar::setProgress(int percentage)
{
    m_progressBar->setValue(percentage);
    // isHidden() is about the bar's own state, so this also works while the window itself is not
    // on screen. The summary makes room only when the bar first appears, not at every step.
    if (m_progressBar->isHidden()) {
        m_cellsSummaryLabel->hide();
        m_progressBar->show();
    }
    // The full bar stays for half a second so that the end can be seen, and the labels return 100
    // ms after it has gone. Each timer is tied to its widget, so it is dropped if the widget is
    // deleted first.
    if (percentage >= 100) {
        QTimer::singleShot(500, m_progressBar, &QWidget::hide);
        QTimer::singleShot(600, m_localeLabel, &QWidget::show);
        QTimer::singleShot(600, m_localeSpacer, &QWidget::show);
        QTimer::singleShot(600, m_memoryLabel, &QWidget::show);
    }
    m_heartLabel->setVisible(percentage < 100);
}

void StatusBar::showMemoryAndLocale(bool show)
{
    m_memoryLabel->setVisible(show);
    m_localeSpacer->setVisible(show);
    m_localeLabel->setVisible(show);
}

// An empty text means no summary: the label goes and memory and locale come back.
void StatusBar::showCellsSummary(const QString &text)
{
    showMemoryAndLocale(text.isEmpty());
    m_cellsSummaryLabel->setText(text);
    m_cellsSummaryLabel->setVisible(!text.isEmpty());
}

void StatusBar::setItemStatusCounts(int upToDate, int needsUpdate, int warnings, int errors, int empty)
{
    m_itemStatusWidget->setCounts(upToDate, needsUpdate, warnings, errors, empty);
}

void StatusBar::clearItemStatusCounts()
{
    m_itemStatusWidget->setCounts(0, 0, 0, 0, 0);
}

void StatusBar::updateLocale()
{
    // QLocale() is the default locale at this moment, so a new default has to be set before this
    // call.
    m_localeLabel->setText(localeDisplayName(QLocale()));
    m_localeLabel->show();
    m_localeSpacer->show();
}

void StatusBar::updateMemoryUsage()
{
    // A refresh of the memory figure takes the room back from the summary.
    m_cellsSummaryLabel->hide();
    const double usage = processMemoryGiB();
    const double limit = Settings::current()->maxMemoryUsage();
    // A limit of 0 (a broken store) would divide by zero; every usage then counts as over it.
    const double fraction = limit > 0 ? usage / limit : 1.0;
    const QString percent = formatPercent(fraction, 0.1, 1, true);
    // With a limit of 4, a usage of 3 gives 0.75 and is already coloured; below that the sheet is
    // empty, which restores the normal colour.
    const QString styleSheet =
        fraction >= 0.75 ? QStringLiteral("QLabel{ color: %1; }").arg(QLatin1String(AttentionColor)) : QString();
    // Setting a style sheet makes Qt restyle the label even if the text is the same, so it is set
    // only on a change.
    if (m_memoryLabel->styleSheet() != styleSheet)
        m_memoryLabel->setStyleSheet(styleSheet);
    // The 'g' format drops trailing zeros: 4.0 shows as 4 and 1.5 as 1.5.
    const QString limitText = QString::number(limit, 'g', -1);
    // Both texts go in with one arg() call, so a percent sign in the first cannot be read as a
    // place marker.
    m_memoryLabel->setText(tr(" Memory usage: %1 of %2GB").arg(percent, limitText));
    m_memoryLabel->setToolTip(
        tr("%1 memory used of %2GB maximum. You can increase maximum memory in 'Preferences'.").arg(percent, limitText));
    m_memoryLabel->show();
}

void StatusBar::updateIcons()
{
    m_feedbackButton->setIcon(themedIcon(QStringLiteral("mail-back@2x.png")));
}

void StatusBar::onHeartBeat()
{
    // The frame runs from 0 to 3 and wraps. Memory is measured at frame 2 only, once in four
    // beats.
    m_heartFrame = (m_heartFrame + 1) % 4;
    m_heartLabel->setPixmap(themedPixmap(heartPixmapName(m_heartFrame)));
    if (m_heartFrame == 2)
        updateMemoryUsage();
}

void StatusBar::onStatusMessageChanged(const QString &message)
{
    // Qt also sends this signal with an empty text when a message is cleared, which needs no
    // change here.
    if (message.isEmpty())
        return;
    showCellsSummary(QString());
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    // The button is made late in the constructor, after the other widgets, so a resize must not
    // count on it.
    if (!m_feedbackButton)
        return;
    // A bar narrower than its contents squeezes them: count what each needs at least.
    const auto room = [](const QWidget *widget) { return qMax(widget->width(), widget->minimumSizeHint().width()); };
    int sum = room(m_itemStatusWidget) + room(m_localeLabel) + room(m_memoryLabel);
    // The buttons of the log pane, two-screen and theme actions.
    for (int i : {2, 4, 5}) {
        // The indexes follow the order of the mirrored actions, so a change in that order changes
        // which buttons are counted. A shorter list just counts fewer.
        if (i < m_toolButtons.size())
            sum += room(m_toolButtons[i]);
    }
    // The text needs more than twice the counted width: with a sum of 400 it shows from 801
    // pixels, and at 800 only the icon is left.
    m_feedbackButton->setText(width() > 2 * sum ? tr("Email us questions/feedback") : QString());
}
