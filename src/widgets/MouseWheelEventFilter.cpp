/*
 * Tells a focused box from an unfocused one by its focus policy, which FocusIn and FocusOut
 * switch, and lets wheel events through or turns them away accordingly.
 */
#include "widgets/MouseWheelEventFilter.h"

#include <QDoubleSpinBox>
#include <QComboBox>
#include <QSpinBox>
#include <QEvent>

MouseWheelEventFilter::MouseWheelEventFilter(QObject *parent)
    : QObject(parent)
{
}

bool MouseWheelEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool filtered = widget && (qobject_cast<QComboBox *>(widget) || qobject_cast<QSpinBox *>(widget) || qobject_cast<QDoubleSpinBox *>(widget));
    if (!filtered)
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::Wheel:
        if (widget->focusPolicy() == Qt::WheelFocus) {
            event->accept();
            return false;
        }
        // Returning true keeps the event from the box, and leaving it ignored lets Qt offer it to
        // the parent, which can then scroll.
        event->ignore();
        return true;
    case QEvent::FocusIn:
        widget->setFocusPolicy(Qt::WheelFocus);
        break;
    case QEvent::FocusOut:
        widget->setFocusPolicy(Qt::StrongFocus);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
