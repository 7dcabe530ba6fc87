#pragma once

#include <QPlainTextEdit>
#include <QTimer>

// A multi-line text field that reports a burst of changes once, a second after the last one, or at
// once when the field loses the focus. Every change counts, also text set by code after construction:
// block the field's signals for such changes, or pass the text to the constructor.
class DelayedEditPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    DelayedEditPlainTextEdit(QWidget *parent, const QString &text);

    static constexpr int delayMs = 1000;
    bool isEditPending() const { return m_timer.isActive(); }

signals:
    // The receiver reads the text with toPlainText().
    void delayedEditTextChanged();

public slots:
    void onTextChanged();
    void onTimeOut();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QTimer m_timer;
};
