#include "widgets/BalloonTip.h"

#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>

namespace {

BalloonTip *s_current = nullptr;

bool isWithin(const QWidget *ancestor, const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

} // namespace

BalloonTip::BalloonTip(QWidget *target, const QString &title, const QString &text)
    : QWidget(target, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_target(target)
    , m_title(title)
    , m_text(text)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto *textLabel = new QLabel(text, this);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *layout = new QGridLayout(this);
    layout->addWidget(titleLabel, 0, 0);
    layout->addWidget(textLabel, 1, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(10, 10, 10, 10);
    setAccessibleName(title);
    setAccessibleDescription(text);
    auto *check = new QTimer(this);
    connect(check, &QTimer::timeout, this, &BalloonTip::onCheckParentVis);
    check->start(250);
}

BalloonTip::~BalloonTip()
{
    if (s_current == this)
        s_current = nullptr;
}

void BalloonTip::showBalloon(QWidget *target, const QString &title, const QString &text, int msecs, bool showArrow)
{
    Q_UNUSED(showArrow)
    hideCurrent();
    if (!target)
        return;
    s_current = new BalloonTip(target, title, text);
    connect(target, &QObject::destroyed, s_current, &QWidget::hide);
    s_current->adjustSize();
    s_current->move(target->mapToGlobal(target->rect().center()));
    s_current->m_timerId = s_current->startTimer(msecs < 0 ? 10000 : msecs, Qt::CoarseTimer);
    s_current->show();
}

void BalloonTip::hideCurrent()
{
    if (!s_current)
        return;
    BalloonTip *balloon = s_current;
    s_current = nullptr;
    balloon->hide();
    balloon->deleteLater();
}

bool BalloonTip::isShowing()
{
    return s_current != nullptr;
}

BalloonTip *BalloonTip::current()
{
    return s_current;
}

void BalloonTip::onCheckParentVis()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!m_target || !m_target->isVisible() || (modal && !isWithin(modal, m_target)))
        close();
}

void BalloonTip::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    killTimer(m_timerId);
    m_timerId = -1;
    if (!underMouse())
        close();
}

void BalloonTip::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    close();
}

bool showBalloonTipOnce(QWidget *target, QScrollArea *scrollArea, const QString &tipKey, const QString &title,
                        const QString &text, const QString &prerequisiteKey, int msecs, bool showArrow,
                        bool allowUnderModal, bool allowDisabled)
{
    // Runs without a window (command line, tools) never show hints.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    if (AppContext::current()->isCommandLineMode())
        return false;
    Settings *settings = Settings::current();
    if (!settings || BalloonTip::isShowing())
        return false;
    if (!prerequisiteKey.isEmpty() && !settings->flag(prerequisiteKey))
        return false;
    if (!target)
        return false;
    QWidget *modal = QApplication::activeModalWidget();
    if (!allowUnderModal && modal && !isWithin(modal, target))
        return false;
    if (!target->isVisible() || (!allowDisabled && !target->isEnabled()) || target->width() <= 0
        || target->height() <= 0)
        return false;
    if (settings->flag(tipKey))
        return false;
    settings->setFlag(tipKey);
    if (scrollArea)
        scrollArea->ensureWidgetVisible(target, 50, 50);
    BalloonTip::showBalloon(target, title, text, msecs, showArrow);
    return true;
}

void markBalloonTipShown(const QString &tipKey)
{
    if (Settings *settings = Settings::current())
        settings->setFlag(tipKey);
}

void hideBalloonTip()
{
    BalloonTip::hideCurrent();
}
