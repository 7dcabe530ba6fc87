/*
 * Each text change restarts one single-shot timer whose expiry emits the signal. Losing the focus
 * with the timer running stops it and emits at once, so a pending change is reported once and not
 * again later.
 */
#include "widgets/DelayedFilterEdit.h"

DelayedFilterEdit::DelayedFilterEdit(QWidget *parent, const QString &hint, bool small)
    : FilterEdit(parent, hint, small)
{
    connect(this, &QLineEdit::textChanged, this, &DelayedFilterEdit::onTextChanged);
    connect(&m_timer, &QTimer::timeout, this, &DelayedFilterEdit::onTimeOut);
}

void DelayedFilterEdit::onTextChanged()
{
    m_timer.stop();
    m_timer.setSingleShot(true);
    m_timer.start(delayMs);
}

void DelayedFilterEdit::onTimeOut()
{
    m_timer.stop();
    emit delayedEditTextChanged();
}

void DelayedFilterEdit::focusOutEvent(QFocusEvent *event)
{
    if (m_timer.isActive()) {
        m_timer.stop();
        emit delayedEditTextChanged();
    }
    QLineEdit::focusOutEvent(event);
}
