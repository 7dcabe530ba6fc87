#pragma once

#include "panels/ColumnChoiceEditors.h"
#include "settings/IoOptions.h"

// How an Excel output formats its cells: automatically, all General, or chosen per column in
// ExcelColumnFormatsDialog (the "…" button, shown for Manual only).
class ExcelColumnFormatsWidget : public ColumnChoiceModeWidget
{
    Q_OBJECT

public:
    ExcelColumnFormatsWidget(QWidget *parent, ExcelFormatsMode mode);

    ExcelFormatsMode mode() const { return excelFormatsModeFromInt(currentMode()); }
};

class ExcelColumnFormatsTableWidget : public ColumnChoiceTableWidget
{
    Q_OBJECT

public:
    explicit ExcelColumnFormatsTableWidget(QWidget *parent);
};

// The Excel cell format of each column; formats() gives them in row order after the dialog ran.
class ExcelColumnFormatsDialog : public ColumnChoiceDialog
{
    Q_OBJECT

public:
    ExcelColumnFormatsDialog(QWidget *parent, const QStringList &names, const QList<ExcelCellFormat> &formats);

    QList<ExcelCellFormat> formats() const;
};

QStringList excelCellFormatNames();
