#include "panels/editors/ColumnsTableWidget.h"

#include <QHeaderView>
#include <QPainter>

#include "widgets/InterfaceHelpers.h"

ColumnsTableWidget::ColumnsTableWidget(QWidget *parent) : TableWidget(parent, false)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    verticalHeader()->hide();
}

void ColumnsTableWidget::paintEvent(QPaintEvent *event)
{
    TableWidget::paintEvent(event);
    if (rowCount() > 0)
        return;
    paintCenteredMessage(viewport(), tr("No columns"), false);
    if (!isEnabled())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(QBrush(QColor(0xfc3300)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
}
