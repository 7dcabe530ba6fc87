#pragma once

#include <QPointer>

class QWidget;

// Switches off the repainting of one widget for the life of the guard, when it was on. A guard nested
// inside another on the same widget finds the updates off and leaves them alone. A widget destroyed
// while the guard lives is skipped at its end.
class UpdateBlocker
{
public:
    explicit UpdateBlocker(QWidget *widget);
    virtual ~UpdateBlocker();

    UpdateBlocker(const UpdateBlocker &) = delete;
    UpdateBlocker &operator=(const UpdateBlocker &) = delete;

private:
    QPointer<QWidget> m_widget;
    bool m_disabledHere = false;
};
