#pragma once

#include <QTimer>

#include "widgets/HighlightEmptyLineEdit.h"

// A text field that reports the user's typing once, a second after the last key, or at once when the
// field loses the focus. Text set by code is never reported.
class DelayedEditLineEdit : public HighlightEmptyLineEdit
{
    Q_OBJECT

public:
    explicit DelayedEditLineEdit(QWidget *parent = nullptr);

    static constexpr int delayMs = 1000;
    bool isEditPending() const { return m_timer.isActive(); }

signals:
    void delayedEditTextChanged(const QString &text);
    void escapePressed();

public slots:
    void onTextChanged();
    void onTimeOut();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTimer m_timer;
};
