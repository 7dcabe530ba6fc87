// BalloonTip: the one hint window pointing at a widget: where it goes on the screen and how its
// arrow points, when it closes (a click, its time, its target gone), and the tips shown once per
// settings store.
#include "widgets/BalloonTip.h"

#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

#include <QApplication>
#include <QBitmap>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

// The balloon put up last, or null. It does not own the balloon, whose parent is the target. A
// closed balloon is deleted by the event loop a little later, and until then it still counts as
// showing.
BalloonTip *s_current = nullptr;

// A widget counts as within itself, and a null widget is within nothing. The walk passes window
// borders, so a dialog opened from the ancestor is within it too.
bool isWithin(const QWidget *ancestor, const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

} // namespace

namespace {

// Room kept free above or below the balloon's body for the arrow, in pixels.
const int kArrowHeight = 36;
const int kArrowWidth = 18;
// Distance of the arrow's tip from the nearer side of the balloon; place shifts the window by as
// much to bring the tip to the target.
const int kArrowOffset = 18;
const int kRadius = 7;

} // namespace

// Builds the contents only: the balloon has no place, shape or close timer until balloon() is
// called.
BalloonTip::BalloonTip(QWidget *target, const QString &title, const QString &text)
    : QWidget(target, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_target(target)
    , m_title(title)
    , m_text(text)
{
    // Whatever closes the balloon also frees it, and the destructor then clears s_current.
    setAttribute(Qt::WA_DeleteOnClose);
    if (target)
        connect(target, &QObject::destroyed, this, &QWidget::close);
    auto *titleLabel = new QLabel(title, this);
    // Both labels take plain text, so that characters such as "<" appear as written and are not
    // read as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::Bold);
    titleLabel->setFont(bold);
    auto *closeButton = new QPushButton(this);
    closeButton->setIcon(themedIcon(QStringLiteral("close_18.png")));
    closeButton->setIconSize(QSize(18, 18));
    closeButton->setFixedSize(18, 18);
    closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    closeButton->setFlat(true);
    closeButton->setAccessibleName(tr("Close"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto *textLabel = new QLabel(text, this);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto *layout = new QGridLayout(this);
    const QIcon info = style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this);
    if (!info.isNull()) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setPixmap(info.pixmap(15, 15));
        iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        iconLabel->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(iconLabel, 0, 0);
        layout->addWidget(titleLabel, 0, 1);
    } else {
        // Without an icon the title also takes the icon's column, so the close button stays in
        // column 2 either way.
        layout->addWidget(titleLabel, 0, 0, 1, 2);
    }
    layout->addWidget(closeButton, 0, 2);
    layout->addWidget(textLabel, 1, 0, 1, 3);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(10, 10, 10, 10);

    if (uiTheme() != UiTheme::Dark) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(255, 255, 225));
        setPalette(pal);
    }
    m_parentPos = target ? target->mapToGlobal(QPoint(0, 0)) : QPoint();
    // The target's place and visibility are polled four times a second, because a widget gets no
    // move event when only its window or another ancestor moves.
    auto *check = new QTimer(this);
    connect(check, &QTimer::timeout, this, &BalloonTip::onCheckParentVis);
    check->start(250);
    setAccessibleName(title);
    setAccessibleDescription(text);
}

BalloonTip::~BalloonTip()
{
    // hideCurrent deletes late, so a newer balloon may already be the current one when this one
    // goes; its pointer must stay.
    if (s_current == this)
        s_current = nullptr;
}

// The old balloon goes even when the target is null. With msecs 0 no close timer starts, and the
// balloon stays until it is clicked or its target goes.
void BalloonTip::showBalloon(QWidget *target, const QString &title, const QString &text, int msecs, bool showArrow)
{
    hideCurrent();
    if (!target)
        return;
    s_current = new BalloonTip(target, title, text);
    s_current->balloon(s_current->targetCentre(), msecs < 0 ? 10000 : msecs, showArrow);
}

// Works from its arguments alone and touches no widget. The arrow goes on top, with the body below
// the target, if that fits above the screen's bottom, and on the left if the body fits to the
// right.
BalloonTip::Placement BalloonTip::place(const QPoint &pos, const QSize &firstSize, const QSize &size,
                                        const QRect &screen, bool showArrow)
{
    Placement placement;
    placement.arrowAtTop = pos.y() + firstSize.height() + kArrowHeight < screen.bottom();
    placement.arrowAtLeft = pos.x() + firstSize.width() - kArrowOffset < screen.right();
    const bool top = placement.arrowAtTop;
    const bool left = placement.arrowAtLeft;
    const int w = size.width();
    const int h = size.height();
    // The body's edges without the arrow's room. For a height of 102 the body runs from 36 to 101
    // with the arrow on top, and from 0 to 65 with it below. The 1 taken off keeps the outline's
    // line inside the window.
    const int mt = top ? kArrowHeight : 0;
    const int mr = w - 1;
    const int mb = top ? h - 1 : h - kArrowHeight - 1;
    const int d = 2 * kRadius;

    // The outline runs clockwise from the top left, each arc turning by -90 degrees in a box of
    // twice the radius. The arrow is three points set into the top or bottom edge, its tip in line
    // with its upright side.
    QPainterPath path;
    path.moveTo(kRadius, mt);
    if (top && showArrow) {
        if (left) {
            path.lineTo(kArrowOffset, mt);
            path.lineTo(kArrowOffset, 0);
            path.lineTo(kArrowOffset + kArrowWidth, mt);
        } else {
            path.lineTo(w - kArrowOffset - kArrowWidth - 1, mt);
            path.lineTo(w - kArrowOffset - 1, 0);
            path.lineTo(w - kArrowOffset - 1, mt);
        }
    }
    path.lineTo(w - kRadius - 1, mt);
    path.arcTo(QRect(mr - d, mt, d, d), 90, -90);
    path.lineTo(mr, mb - kRadius);
    path.arcTo(QRect(mr - d, mb - d, d, d), 0, -90);
    if (!top && showArrow) {
        if (!left) {
            path.lineTo(w - kArrowOffset - 1, mb);
            path.lineTo(w - kArrowOffset - 1, mb + kArrowHeight);
            path.lineTo(w - kArrowOffset - kArrowWidth - 1, mb);
        } else {
            path.lineTo(kArrowOffset + kArrowWidth, mb);
            path.lineTo(kArrowOffset, mb + kArrowHeight);
            path.lineTo(kArrowOffset, mb);
        }
    }
    path.lineTo(kRadius, mb);
    path.arcTo(QRect(0, mb - d, d, d), 270, -90);
    path.lineTo(0, mt + kRadius);
    path.arcTo(QRect(0, mt, d, d), 180, -90);
    placement.outline = path;

    // The window is shifted so that the tip meets pos, and kept 2 pixels inside the screen's
    // sides. For pos (1800, 1000), a size of 208x102 and a screen of 1920x1080 from 0, with the
    // arrow at the bottom right, x is min(1610, 1709) = 1610 and y is 898; the tip then lies at
    // (1799, 999).
    const int x = left ? std::max(pos.x() - kArrowOffset, screen.left() + 2)
                       : std::min(pos.x() - w + kArrowOffset, screen.right() - w - 2);
    const int y = top ? pos.y() : pos.y() - h;
    placement.topLeft = QPoint(x, y);
    return placement;
}

void BalloonTip::balloon(const QPoint &pos, int msecs, bool showArrow)
{
    QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        return;
    m_showArrow = showArrow;
    const QRect available = screen->availableGeometry();
    const QSize firstSize = sizeHint();
    // The same test as place makes for arrowAtTop. The two must agree, or the arrow would be drawn
    // on the side whose margin has no room for it.
    const bool top = pos.y() + firstSize.height() + kArrowHeight < available.bottom();
    if (top)
        setContentsMargins(4, kArrowHeight + 3, 4, 3);
    else
        setContentsMargins(4, 3, 4, kArrowHeight + 3);
    // Read again because the new margins enlarge the balloon; the mask, the pixmap and the window
    // all use this size.
    const QSize size = sizeHint();
    const Placement placement = place(pos, firstSize, size, available, showArrow);

    QBitmap mask(size);
    // A new bitmap's content is undefined, so it is cleared first; only the pixels then drawn in
    // color1 belong to the window.
    mask.clear();
    {
        // The inner block ends the painter before the bitmap is used.
        QPainter painter(&mask);
        painter.setBrush(QBrush(Qt::color1));
        painter.setPen(QPen(Qt::color1, 1));
        painter.drawPath(placement.outline);
    }
    setMask(mask);

    // Painted here once with the mask's outline and size, so that the border line falls on the
    // window's edge; paintEvent only copies it. Pixels outside the outline are never filled, and
    // the mask hides them.
    m_pixmap = QPixmap(size);
    {
        QPainter painter(&m_pixmap);
        painter.setPen(QPen(uiTheme() == UiTheme::Dark ? Qt::white : Qt::black, 1));
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawPath(placement.outline);
    }
    resize(size);
    move(placement.topLeft);
    update();
    // With 0 a running close timer goes on as it is, so a balloon that follows its moving target
    // gets no extra time.
    if (msecs > 0) {
        if (m_timerId != -1)
            killTimer(m_timerId);
        m_timerId = startTimer(msecs, Qt::CoarseTimer);
    }
    show();
}

QPoint BalloonTip::targetCentre() const
{
    return m_target ? m_target->mapToGlobal(m_target->rect().center()) : QPoint();
}

void BalloonTip::hideCurrent()
{
    if (!s_current)
        return;
    // The pointer is cleared first, so the balloon no longer counts as current while it hides.
    // Deletion waits for the event loop, as the call may come from within one of the balloon's own
    // handlers.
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
    // m_target turns null by itself once the target is destroyed. A target outside the active
    // modal window cannot be used, so its hint goes as well.
    if (!m_target || !m_target->isVisible() || (modal && !isWithin(modal, m_target))) {
        close();
        return;
    }
    const QPoint now = m_target->mapToGlobal(QPoint(0, 0));
    if (now != m_parentPos) {
        m_parentPos = now;
        // Placed again as a whole, so that the arrow keeps pointing at the target's centre.
        balloon(targetCentre(), 0, m_showArrow);
    }
}

void BalloonTip::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    // Timers of this kind repeat, so it is stopped at its first firing. If the mouse is over the
    // balloon then, no new timer starts.
    killTimer(m_timerId);
    m_timerId = -1;
    if (!underMouse())
        close();
}

// Presses on the two labels arrive here too, since plain-text labels leave them to their parent.
void BalloonTip::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    close();
}

void BalloonTip::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.drawPixmap(rect(), m_pixmap);
}

// Each condition is checked before the flag is set, so a tip refused now can still be shown at a
// later call.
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
    // A target scrolled out of view still counts as visible; it is scrolled into view below.
    if (!target->isVisible() || (!allowDisabled && !target->isEnabled()) || target->width() <= 0
        || target->height() <= 0)
        return false;
    if (settings->flag(tipKey))
        return false;
    settings->setFlag(tipKey);
    // Scrolling comes before showBalloon, which reads the target's place on the screen at once.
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
