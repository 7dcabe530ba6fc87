#pragma once

#include <QList>
#include <QTableWidget>

// A table that draws a separator line at the top of chosen rows (between groups of rows).
class TableWidgetWithBorders : public QTableWidget
{
public:
    explicit TableWidgetWithBorders(QWidget *parent = nullptr);

    // Rows with a line at their top edge; the owner fills the list.
    QList<int> borderRows;
    void setBorderRows(const QList<int> &rows) { borderRows = rows; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
