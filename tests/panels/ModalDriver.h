#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// Acts on each modal dialog of the given class that opens while it lives (once per dialog), so that a
// test can drive code that runs its dialogs with exec(). Message boxes are left to BoxCatcher.
template <typename Dialog>
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(Dialog *)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            ++count;
            m_act(dialog);
        });
        m_timer.start(10);
    }

    int count = 0;

private:
    std::function<void(Dialog *)> m_act;
    QPointer<Dialog> m_last;
    QTimer m_timer;
};
