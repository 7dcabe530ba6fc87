#pragma once

#include <QList>

#include "data/RowIndex.h"

class DataTableModel;
class Dataset;
class QWidget;

// The windows that a result table opens on one of its rows or columns, or on the input rows behind a
// cell, belong to the exploration tools. The application installs them at start; tests install their
// own. Without them nothing opens. Rows and columns are the dataset's, not shown positions.
class TableWindows
{
public:
    virtual ~TableWindows();

    // The values of one row, as Column / Value pairs.
    virtual void showRowValues(QWidget *parent, DataTableModel *model, int row);
    // The value frequencies and metrics of one column.
    virtual void showColumnValues(QWidget *parent, DataTableModel *model, int column);
    // The rows of the source dataset behind a cell, labelled with their row numbers.
    virtual void showDrilldown(QWidget *parent, const Dataset &source, const QList<RowIndex> &rows);

    // The windows in use; never null.
    static TableWindows *current();
    // Installs windows (not owned; null restores the default that opens nothing).
    static void setCurrent(TableWindows *windows);
};
