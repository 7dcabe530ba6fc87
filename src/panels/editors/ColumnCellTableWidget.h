#pragma once

#include "widgets/TableWidget.h"

class SingleColumnFilteredWidget;

// The option tables whose rows choose a column in a cell: the choosers are compact single-column
// widgets whose choices are content changes of the table.
class ColumnCellTableWidget : public TableWidget
{
    Q_OBJECT

public:
    using TableWidget::TableWidget;

    // Replaces the cell's content by a chooser over names (with one sample fewer than names, entry 0
    // is a "no column" entry); index past the end selects entry 0.
    SingleColumnFilteredWidget *setColumnCell(int row, int column, const QStringList &names,
                                              const QStringList &samples, int currentIndex,
                                              const QString &toolTip, bool highlightNone);
    SingleColumnFilteredWidget *columnCell(int row, int column) const;
    // A drop-down or the filter field of a chooser in that column is open.
    bool isColumnPopupOpen(int column) const;
};
