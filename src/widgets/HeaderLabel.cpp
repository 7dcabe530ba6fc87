/*
 * Paints a label whose colours come from a generated style sheet and whose optional border is
 * drawn by hand on top. The collapsible variant adds a chevron over that and keeps a list of
 * widgets, which a mouse press shows or hides together. Changing the colours rebuilds the style
 * sheet, while the border and the chevron read the stored colours at the next paint.
 */
#include "widgets/HeaderLabel.h"

#include <QPainter>
#include <QPen>

#include "widgets/InterfaceHelpers.h"

HeaderLabel::HeaderLabel(const QString &text, const QColor &background, const QColor &textColor,
                         const QColor &border, QWidget *parent)
    : QLabel(parent), m_background(background), m_textColor(textColor), m_border(border)
{
    setTextFormat(Qt::PlainText);
    setText(QLatin1Char(' ') + text);
    QSizePolicy policy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    setContentsMargins(3, 3, 3, 3);
    setFrameStyle(QFrame::Panel | QFrame::Plain);
    setAutoFillBackground(false);
    updateStyle();
}

HeaderLabel::~HeaderLabel() = default;

void HeaderLabel::setColors(const QColor &background, const QColor &textColor, const QColor &border)
{
    m_background = background;
    m_textColor = textColor;
    m_border = border;
    updateStyle();
}

void HeaderLabel::updateStyle()
{
    // name() yields #RRGGBB, so an alpha value in either colour is dropped.
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; font-weight: 500; }")
                      .arg(m_background.name(), m_textColor.name()));
    update();
}

int HeaderLabel::borderWidth() const
{
    // Integer division: a height of 22 gives 5.
    return m_border.isValid() ? height() / 4 : 0;
}

QSize HeaderLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    hint.setWidth(qMin(hint.width(), 250));
    return hint;
}

void HeaderLabel::paintEvent(QPaintEvent *event)
{
    // While the layouts settle a header can be squeezed below its own margins for a moment;
    // there is nothing to show then, and the frame would be drawn inside out.
    if (!contentsRect().isValid())
        return;
    QLabel::paintEvent(event);
    if (!m_border.isValid())
        return;
    QPainter painter(this);
    // The pen is centred on the widget's edge, so about half of its width falls outside and is
    // clipped.
    painter.setPen(QPen(m_border, borderWidth()));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect());
}

CollapsibleHeaderLabel::CollapsibleHeaderLabel(const QString &text, const QColor &background,
                                               const QColor &textColor, const QColor &border, QWidget *parent)
    : HeaderLabel(text, background, textColor, border, parent)
{
}

CollapsibleHeaderLabel::~CollapsibleHeaderLabel() = default;

void CollapsibleHeaderLabel::addWidget(QWidget *widget)
{
    m_widgets.append(widget);
}

int CollapsibleHeaderLabel::chevronSize() const
{
    // Clearing the lowest bit makes the number even: a height of 23 gives 21, then 20. At height 1
    // the result would be negative, hence the lower bound of 0.
    return qMax(0, (height() - 2) & ~1);
}

QPixmap CollapsibleHeaderLabel::chevronPixmap(int size, bool open, bool lightBackground)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const int grey = lightBackground ? 108 : 154;
    painter.setPen(QPen(QColor(grey, grey, grey), 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // For size 20, f is 10, g is 4 and l is 2. The open chevron then runs from (5, 7) to (9, 11)
    // and from (10, 11) to (14, 7). The even size lets the two strokes mirror each other around
    // the middle; the closed one swaps the axes.
    const int f = size / 2;
    const int g = int(size * 0.22);
    const int l = int(size * 0.12);
    if (open) {
        painter.drawLine(QPointF(f - 1 - g, f - 1 - l), QPointF(f - 1, f - 1 + l));
        painter.drawLine(QPointF(f, f - 1 + l), QPointF(f + g, f - 1 - l));
    } else {
        painter.drawLine(QPointF(f - 1 - l, f - 1 - g), QPointF(f - 1 + l, f - 1));
        painter.drawLine(QPointF(f - 1 + l, f), QPointF(f - 1 - l, f + g));
    }
    return pixmap;
}

void CollapsibleHeaderLabel::mousePressEvent(QMouseEvent *event)
{
    HeaderLabel::mousePressEvent(event);
    m_open = !m_open;
    for (const QPointer<QWidget> &widget : qAsConst(m_widgets)) {
        // The pointer turns null when its widget is deleted elsewhere, so such entries are
        // skipped.
        if (widget)
            widget->setVisible(m_open);
    }
    if (m_open)
        emit opened();
    update();
}

void CollapsibleHeaderLabel::paintEvent(QPaintEvent *event)
{
    HeaderLabel::paintEvent(event);
    const int size = chevronSize();
    // The base paint returns early for a squeezed header, but only from its own body, so the same
    // test is needed here before the chevron is drawn.
    if (size <= 0 || !contentsRect().isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(3, (height() - size) / 2, chevronPixmap(size, m_open, isLightColor(backgroundColor())));
}
