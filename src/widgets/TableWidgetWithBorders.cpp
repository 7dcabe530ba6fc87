/*
 * Lets the table paint itself, then draws a line across the viewport at the top of each listed row
 * that exists and is not hidden.
 */
#include "widgets/TableWidgetWithBorders.h"

#include <QHeaderView>
#include <QPainter>

TableWidgetWithBorders::TableWidgetWithBorders(QWidget *parent) : QTableWidget(parent)
{
}

void TableWidgetWithBorders::paintEvent(QPaintEvent *event)
{
    QTableWidget::paintEvent(event);
    if (borderRows.isEmpty())
        return;
    QPainter painter(viewport());
    const QPalette &colors = palette();
    painter.setPen(QPen(colors.color(colors.currentColorGroup(), QPalette::Dark), 2, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    const int width = viewport()->width();
    for (int row : borderRows) {
        if (row < 0 || row >= rowCount() || isRowHidden(row))
            continue;
        // Plus 1 keeps the 2 pixel pen inside the row: for a top at 60, it covers 60 and 61.
        const int y = verticalHeader()->sectionViewportPosition(row) + 1;
        painter.drawLine(0, y, width, y);
    }
}
