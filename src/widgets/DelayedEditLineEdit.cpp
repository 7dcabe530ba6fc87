/*
 * Each user edit restarts one single-shot timer, and the text goes out when it expires. Losing the
 * focus while the timer runs sends it at once, before the base class handles the event, and stops
 * the timer so that the same edit is not reported twice.
 */
#include "widgets/DelayedEditLineEdit.h"

#include <QKeyEvent>

DelayedEditLineEdit::DelayedEditLineEdit(QWidget *parent) : HighlightEmptyLineEdit(parent)
{
    // textEdited, not textChanged: only the user's edits count.
    connect(this, &QLineEdit::textEdited, this, &DelayedEditLineEdit::onTextChanged);
    connect(&m_timer, &QTimer::timeout, this, &DelayedEditLineEdit::onTimeOut);
}

void DelayedEditLineEdit::onTextChanged()
{
    m_timer.stop();
    m_timer.setSingleShot(true);
    m_timer.start(delayMs);
}

void DelayedEditLineEdit::onTimeOut()
{
    m_timer.stop();
    emit delayedEditTextChanged(text());
}

void DelayedEditLineEdit::focusOutEvent(QFocusEvent *event)
{
    if (m_timer.isActive()) {
        m_timer.stop();
        emit delayedEditTextChanged(text());
    }
    HighlightEmptyLineEdit::focusOutEvent(event);
}

void DelayedEditLineEdit::keyPressEvent(QKeyEvent *event)
{
    // The key still goes on to the base class after the signal.
    if (event->key() == Qt::Key_Escape)
        emit escapePressed();
    HighlightEmptyLineEdit::keyPressEvent(event);
}
