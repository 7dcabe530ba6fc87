#pragma once

#include "widgets/TableWidget.h"

// The base of the table editors with one row per column. While it has no rows it says "No columns"
// and, while enabled, wears the warning frame.
class ColumnsTableWidget : public TableWidget
{
    Q_OBJECT

public:
    explicit ColumnsTableWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
