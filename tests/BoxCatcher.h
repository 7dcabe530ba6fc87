#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers every message box that opens while it lives and keeps the texts, so that a test can
// drive code that asks questions through modal boxes. It presses the given button, or the box's
// first one when the box has no such button. The last box's buttons are kept too.
class BoxCatcher : public QObject
{
public:
    explicit BoxCatcher(QMessageBox::StandardButton press = QMessageBox::NoButton) : m_press(press)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts.append(box->text());
            buttons = box->standardButtons();
            QAbstractButton *button = m_press == QMessageBox::NoButton ? nullptr : box->button(m_press);
            if (!button)
                button = box->buttons().value(0);
            button->click();
        });
        m_timer.start(10);
    }

    QStringList texts;
    QMessageBox::StandardButtons buttons;

private:
    QTimer m_timer;
    QMessageBox::StandardButton m_press;
};
