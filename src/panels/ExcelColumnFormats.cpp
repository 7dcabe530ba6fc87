/*
 * Supplies the Excel wording and the conversion between enums and plain integers for the general
 * column choice editors. The base classes work with names and numbers only; a mode or format
 * becomes an int on the way in, and formats() turns the numbers back into formats on the way out.
 */
#include "panels/ExcelColumnFormats.h"

// The table receives these names and, separately, plain numbers, with nothing else to link them.
// The order of excelCellFormats() therefore has to agree with the numbers that
// excelCellFormatFromInt() reads.
QStringList excelCellFormatNames()
{
    QStringList names;
    for (ExcelCellFormat format : excelCellFormats())
        names.append(excelCellFormatName(format));
    return names;
}

namespace {

QStringList excelFormatsModeNames()
{
    QStringList names;
    for (ExcelFormatsMode mode : excelFormatsModes())
        names.append(excelFormatsModeName(mode));
    return names;
}

} // namespace

ExcelColumnFormatsWidget::ExcelColumnFormatsWidget(QWidget *parent, ExcelFormatsMode mode)
    : ColumnChoiceModeWidget(parent, excelFormatsModeNames(), int(mode), int(ExcelFormatsMode::Manual),
                             tr("Choose whether to set Excel cell formats automatically (based on column contents), "
                                "to 'General' format or choose by column."),
                             tr("Set the Excel cell formats by column."))
{
}

ExcelColumnFormatsTableWidget::ExcelColumnFormatsTableWidget(QWidget *parent)
    : ColumnChoiceTableWidget(parent, tr("Excel Format"), excelCellFormatNames())
{
}

// The table is made without a parent because the dialog's base is not yet constructed at this
// point.
ExcelColumnFormatsDialog::ExcelColumnFormatsDialog(QWidget *parent, const QStringList &names,
                                                   const QList<ExcelCellFormat> &formats)
    : ColumnChoiceDialog(parent,
                         {tr("Excel Column Formats"),
                          tr("Set the Excel cell format for each column.\nFormula values should start with =."),
                          tr("Quickly set Excel cell formats for multiple columns."), tr("Excel cell format to set."),
                          QStringLiteral("excel_col_formats_window_geometry")},
                         new ExcelColumnFormatsTableWidget(nullptr), names, excelCellFormatsToInts(formats))
{
    setObjectName(QStringLiteral("ExcelColumnFormatsDialog"));
}

// Entry i belongs to row i, as values() delivers them.
QList<ExcelCellFormat> ExcelColumnFormatsDialog::formats() const
{
    QList<ExcelCellFormat> result;
    const QList<int> indexes = values();
    result.reserve(indexes.size());
    for (int index : indexes)
        result.append(excelCellFormatFromInt(index));
    return result;
}
