/*
 * Each change restarts one single-shot timer, so a burst ends in a single signal. Leaving the
 * field while the timer runs sends that signal early and stops the timer.
 */
#include "widgets/DelayedEditPlainTextEdit.h"

DelayedEditPlainTextEdit::DelayedEditPlainTextEdit(QWidget *parent, const QString &text) : QPlainTextEdit(parent)
{
    // Set before connecting, so that the initial text is no change.
    setPlainText(text);
    connect(this, &QPlainTextEdit::textChanged, this, &DelayedEditPlainTextEdit::onTextChanged);
    connect(&m_timer, &QTimer::timeout, this, &DelayedEditPlainTextEdit::onTimeOut);
}

void DelayedEditPlainTextEdit::onTextChanged()
{
    m_timer.stop();
    m_timer.setSingleShot(true);
    m_timer.start(delayMs);
}

void DelayedEditPlainTextEdit::onTimeOut()
{
    m_timer.stop();
    emit delayedEditTextChanged();
}

void DelayedEditPlainTextEdit::focusOutEvent(QFocusEvent *event)
{
    // An idle timer means the last change was already reported, so leaving the field emits
    // nothing.
    if (m_timer.isActive()) {
        m_timer.stop();
        emit delayedEditTextChanged();
    }
    QPlainTextEdit::focusOutEvent(event);
}
