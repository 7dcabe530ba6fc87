#pragma once

#include <QListWidget>

// A list of column names that the user puts in order by dragging; says "No columns" while empty.
class ReorderListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit ReorderListWidget(QWidget *parent = nullptr);

    // Tall enough for every row, between 50 pixels and the screen's available height.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
