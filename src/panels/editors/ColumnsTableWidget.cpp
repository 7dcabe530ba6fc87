/*
 * Sets up a table that opens cells on any edit trigger and shows a hint while empty.
 */
#include "panels/editors/ColumnsTableWidget.h"

#include <QHeaderView>

ColumnsTableWidget::ColumnsTableWidget(QWidget *parent) : WarningFramed(parent, false)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    verticalHeader()->hide();
}

QString ColumnsTableWidget::emptyHint() const
{
    return rowCount() == 0 ? tr("No columns") : QString();
}
