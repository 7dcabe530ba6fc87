/*
 * Lets the base class handle enter and leave first, then reports them as true and false through
 * one signal.
 */
#include "widgets/HoverButton.h"

HoverButton::HoverButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setObjectName(QStringLiteral("ActionButton"));
    setAttribute(Qt::WA_MacSmallSize);
}

void HoverButton::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    emit hoverStatusChange(true);
}

void HoverButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    emit hoverStatusChange(false);
}
