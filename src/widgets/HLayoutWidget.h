#pragma once

#include <QWidget>

class QHBoxLayout;

// Several controls side by side in one row of a form.
class HLayoutWidget : public QWidget
{
public:
    explicit HLayoutWidget(QWidget *parent = nullptr);

    void addWidget(QWidget *widget);
    QHBoxLayout *hLayout() const { return m_layout; }

private:
    QHBoxLayout *m_layout = nullptr;
};
