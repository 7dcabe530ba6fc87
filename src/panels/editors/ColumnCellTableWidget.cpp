/*
 * Fills table cells with compact column choosers, finds a chooser again by its cell and reports
 * whether a chooser in a given column has its popup open.
 */
#include "panels/editors/ColumnCellTableWidget.h"

#include "widgets/SingleColumnFilteredWidget.h"

SingleColumnFilteredWidget *ColumnCellTableWidget::setColumnCell(int row, int column, const QStringList &names,
                                                                 const QStringList &samples, int currentIndex,
                                                                 const QString &toolTip, bool highlightNone)
{
    clearCell(row, column);
    auto *chooser = new SingleColumnFilteredWidget(this, true);
    chooser->setHighlightNoneSelected(highlightNone);
    chooser->setItems(names, samples, currentIndex);
    chooser->setComboToolTip(toolTip);
    setCellWidget(row, column, chooser);
    // An event filter sees just the events of the object it is installed on, so the chooser's
    // inner widgets, found at any depth, need it too.
    for (QWidget *child : chooser->findChildren<QWidget *>())
        child->installEventFilter(this);
    connect(chooser, &SingleColumnFilteredWidget::currentIndexChanged, this, &TableWidget::contentChanged);
    return chooser;
}

SingleColumnFilteredWidget *ColumnCellTableWidget::columnCell(int row, int column) const
{
    // Null when the cell is empty or holds another kind of widget; callers have to test for it.
    return qobject_cast<SingleColumnFilteredWidget *>(cellWidget(row, column));
}

bool ColumnCellTableWidget::isColumnPopupOpen(int column) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (SingleColumnFilteredWidget *chooser = columnCell(row, column)) {
            if (chooser->isPopupOpen())
                return true;
        }
    }
    return false;
}
