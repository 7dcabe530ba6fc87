#pragma once

#include "panels/TableWindows.h"

// The windows a result table opens as the program has them: the row values, column values and
// drill-down windows of explore/, which the panels cannot include themselves. Each is modal over the
// asking view and reads its own copy of the table.
class ExploreTableWindows : public TableWindows
{
public:
    void showRowValues(QWidget *parent, DataTableModel *model, int row) override;
    void showColumnValues(QWidget *parent, DataTableModel *model, int column) override;
    void showDrilldown(QWidget *parent, const Dataset &source, const QList<RowIndex> &rows) override;
};
