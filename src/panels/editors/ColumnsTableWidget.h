#pragma once

#include "widgets/TableWidget.h"
#include "widgets/WarningFramed.h"

// The base of the table editors with one row per column. While it has no rows it says "No columns"
// and, while enabled, wears the warning frame.
class ColumnsTableWidget : public WarningFramed<TableWidget>
{
    Q_OBJECT

public:
    explicit ColumnsTableWidget(QWidget *parent = nullptr);

protected:
    bool wantsInput() const override { return rowCount() == 0; }
    QString emptyHint() const override;
};
