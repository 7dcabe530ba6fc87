/*
 * Draws a search icon and a hint over an ordinary line edit and places a clear button inside its
 * right end. styleSearchLineEdit() loads the pixmaps, computes m_offset and sets the paddings;
 * painting and resizing then use those values to place icon, hint and button. Text changes show or
 * hide the button, while a click on it or Escape clears the text.
 */
#include "widgets/FilterEdit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include "widgets/InterfaceHelpers.h"

namespace {

// Pixmaps of "@2x" files report twice their shown size.
QSize shownSize(const QPixmap &pixmap)
{
    // A 32 x 32 pixmap with a ratio of 2 gives 16 x 16. A null pixmap counts as having no size, so
    // it adds nothing to the paddings.
    return pixmap.isNull() ? QSize(0, 0) : pixmap.size() / pixmap.devicePixelRatio();
}

} // namespace

FilterEdit::FilterEdit(QWidget *parent, const QString &hint, bool small) : QLineEdit(parent), m_hint(hint), m_small(small)
{
    m_clearButton = new QToolButton(this);
    m_clearButton->setObjectName(QStringLiteral("m_clearButton"));
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->setAutoFillBackground(false);
    m_clearButton->hide();
    connect(m_clearButton, &QToolButton::clicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &FilterEdit::updateCloseButton);
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    if (small)
        setAttribute(Qt::WA_MacSmallSize);
    // Must come after the button is created, since the styling sets the button's icon and size.
    styleSearchLineEdit(this);
}

FilterEdit::~FilterEdit() = default;

void FilterEdit::setPlaceholder(const QString &hint)
{
    m_hint = hint;
    update();
}

void FilterEdit::updateCloseButton(const QString &text)
{
    m_clearButton->setVisible(!text.isEmpty());
}

void FilterEdit::keyPressEvent(QKeyEvent *event)
{
    // The base class sees the key first; clear() then changes the text, which also hides the
    // button through textChanged.
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape)
        clear();
}

void FilterEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    const QSize search = shownSize(m_searchPixmap);
    if (!m_searchPixmap.isNull())
        painter.drawPixmap(m_offset - 4, (height() - search.height()) / 2, m_searchPixmap);
    if (text().isEmpty() && !hasFocus()) {
        painter.setPen(QColor(Qt::darkGray));
        painter.drawText(rect().adjusted(search.width() + m_offset + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         m_hint);
    }
}

void FilterEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const QSize clear = shownSize(m_clearPixmap);
    // With a width of 200, an offset of 11 and an icon 16 wide, the button's left edge is at 199 -
    // 11 - 16 + 6 = 178.
    m_clearButton->move((width() - 1) - m_offset - clear.width() + 6, (height() - clear.height()) / 2);
}

void styleSearchLineEdit(FilterEdit *box)
{
    if (!box)
        return;
    box->m_searchPixmap = themedPixmap(QStringLiteral("search.png"));
    box->m_clearPixmap = themedPixmap(QStringLiteral("search_cancel.png"));
    const QSize search = shownSize(box->m_searchPixmap);
    const QSize clear = shownSize(box->m_clearPixmap);

    QToolButton *button = box->m_clearButton;
    button->setIcon(QIcon(box->m_clearPixmap));
    button->setIconSize(clear);
    button->setMaximumSize(clear);
    button->setStyleSheet(
        QStringLiteral("QToolButton{ border: none; padding: 0px; height: %1px; width: %2px; margin: 0px; }")
            .arg(clear.height())
            .arg(clear.width()));

    // About half the natural height, used both as corner radius and as side spacing: a hint of 24
    // gives 11. The lower bound keeps it from going negative.
    box->m_offset = qMax(0, box->sizeHint().height() / 2 - 1);
    const bool dark = uiTheme() == UiTheme::Dark;
    // The paddings keep typed text clear of the icon at the left and the button at the right,
    // which both lie within the box.
    box->setStyleSheet(QStringLiteral("QLineEdit{ padding-left: %1px;padding-right: %2px;background-color: %3;"
                                      "border-width: 1px;border-style: solid;border-color: %4;border-radius: %5px; }")
                           .arg(search.width() + box->m_offset)
                           .arg(clear.width() + box->m_offset)
                           .arg(dark ? QStringLiteral("#201F1F") : QStringLiteral("white"),
                                dark ? QStringLiteral("#201F1F") : QStringLiteral("gray"))
                           .arg(box->m_offset));

    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The box must stay tall enough for the button plus the frame above and below it.
    const int least = button->sizeHint().height() + 2 * frame + 2;
    const QSize hint = box->minimumSizeHint();
    box->setMinimumSize(qMax(hint.width(), least), qMax(hint.height(), least));
    box->update();
}
