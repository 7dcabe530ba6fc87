#pragma once

#include <QPushButton>

// A push button that says when the mouse enters and leaves it.
class HoverButton : public QPushButton
{
    Q_OBJECT

public:
    explicit HoverButton(const QString &text, QWidget *parent = nullptr);

signals:
    void hoverStatusChange(bool on);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
