#pragma once

#include <QTimer>

#include "widgets/FilterEdit.h"

// A search box that reports its text 400 ms after the last change, or at once when it loses the
// focus. Every change counts: typing, clearing and text set by code.
class DelayedFilterEdit : public FilterEdit
{
    Q_OBJECT

public:
    DelayedFilterEdit(QWidget *parent, const QString &hint, bool small);

    static constexpr int delayMs = 400;
    bool isEditPending() const { return m_timer.isActive(); }

signals:
    void delayedEditTextChanged();

public slots:
    void onTextChanged();
    void onTimeOut();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QTimer m_timer;
};
