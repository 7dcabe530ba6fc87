#pragma once

#include <QObject>

// Lets the mouse wheel change a combo box or spin box only once the box has focus; otherwise the wheel
// scrolls the area around it. Create it with the filtered widget as its parent.
class MouseWheelEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit MouseWheelEventFilter(QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
