/*
 * Hands a result table's requests to the windows of explore/, dropping a row or column request
 * that has no dataset or an index outside it.
 */
#include "app/ExploreTableWindows.h"

#include "explore/ColFrequenciesDialog.h"
#include "explore/DrilldownDialog.h"
#include "explore/RowValuesDialog.h"
#include "panels/DataTableModel.h"

void ExploreTableWindows::showRowValues(QWidget *parent, DataTableModel *model, int row)
{
    // Evaluated left to right, so the row count is read only once model and dataset exist. With 5
    // rows, 0 to 4 pass; -1 and 5 open nothing.
    if (!model || !model->dataset() || row < 0 || row >= model->dataset()->rowCount())
        return;
    RowValuesDialog::open(parent, *model->dataset(), row, model->showWhitespace());
}

void ExploreTableWindows::showColumnValues(QWidget *parent, DataTableModel *model, int column)
{
    if (!model || !model->dataset() || column < 0 || column >= model->dataset()->columnCount())
        return;
    ColFrequenciesDialog::open(parent, *model->dataset(), column, model->showWhitespace());
}

void ExploreTableWindows::showDrilldown(QWidget *parent, const Dataset &source, const QList<RowIndex> &rows)
{
    DrilldownDialog::open(parent, source, rows);
}
