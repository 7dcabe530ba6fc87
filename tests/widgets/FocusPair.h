#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// Two widgets in a shown, active window, so that the focus can move from the
// first to the other and focus-out handling runs as it does for a user.
struct FocusPair {
    QWidget window;
    QLineEdit *other = nullptr;
    explicit FocusPair(QWidget *first)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
    }
};
