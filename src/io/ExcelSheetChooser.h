#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Lets the user choose among the worksheets of a workbook: one (single) or several. Problems and the
// choice go through the current Prompter, so that runs without a window show nothing and take its
// non-destructive answer.
namespace ExcelSheetChooser {

// The chosen sheet names in the order chosen; empty when there is nothing to choose, on failure
// or when the user cancels.
QStringList chooseExcelSheets(QWidget *parent, int fileType, const QString &path, bool single,
                              const QString &labelSuffix, const QString &preselectedSheet);

} // namespace ExcelSheetChooser
