/*
 * Turns a label into a button that shows a colour as its background and lets the user change it. A
 * mouse release emits clicked(), which the constructor ties to onChangeColor(); the keys call that
 * slot directly and emit no clicked(). Each route ends in setColor() followed by colorChanged().
 */
#include "widgets/ColorButton.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "widgets/InterfaceHelpers.h"

ColorButton::ColorButton(QWidget *parent, const QColor &color) : QLabel(parent)
{
    setFrameShape(QFrame::WinPanel);
    setFrameShadow(QFrame::Raised);
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(50);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // An invalid colour leaves the label unstyled and m_color invalid until one is set.
    if (color.isValid())
        setColor(color);
    connect(this, &ColorButton::clicked, this, &ColorButton::onChangeColor);
}

void ColorButton::setColor(const QColor &color)
{
    const QColor text = contrastingTextColor(color, false);
    // The ColorButton selector keeps the colours off child widgets, such as the dialog that
    // onChangeColor() parents to this label when it has no parent itself.
    setStyleSheet(QStringLiteral("ColorButton{background-color: rgb(%1, %2, %3); color: rgb(%4, %5, %6); }")
                      .arg(color.red())
                      .arg(color.green())
                      .arg(color.blue())
                      .arg(text.red())
                      .arg(text.green())
                      .arg(text.blue()));
    m_color = color;
}

void ColorButton::onChangeColor()
{
    QWidget *owner = parentWidget() ? parentWidget() : this;
    QColorDialog dialog(m_color, owner);
    const QColor chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : m_color;
    // Reached with an invalid colour when the user cancels before any colour was set.
    if (!chosen.isValid())
        return;
    setColor(chosen);
    emit colorChanged(chosen);
}

void ColorButton::mousePressEvent(QMouseEvent *event)
{
    setFrameShadow(QFrame::Plain);
    QLabel::mousePressEvent(event);
}

void ColorButton::mouseReleaseEvent(QMouseEvent *event)
{
    setFrameShadow(QFrame::Raised);
    QLabel::mouseReleaseEvent(event);
    // Emitted last, because the connected slot blocks in a modal dialog and the frame should be
    // raised again by then.
    emit clicked();
}

void ColorButton::keyPressEvent(QKeyEvent *event)
{
    QLabel::keyPressEvent(event);
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)
        onChangeColor();
}

void ColorButton::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignTop | Qt::AlignHCenter, QStringLiteral("\u2026"));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
