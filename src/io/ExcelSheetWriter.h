#pragma once

#include "io/OutputOptions.h"
#include "io/WriteProgress.h"
#include "settings/FileType.h"

#include <QString>

class Dataset;

// Writes the dataset as one sheet of an xlsx or xls workbook. keepWorkbook keeps an existing
// workbook and its other sheets: the named sheet is then cleared (or, with appendRows, written
// below its used rows); without it a new workbook replaces the file. Each column is written by its
// cell format (a column missing from the map is Text); Date columns parse by their date format.
// A workbook that must be kept but cannot be loaded is left alone and the write fails.
// On failure returns false with error set (but for an empty path).
bool writeExcelSheet(FileType fileType, const QString &path, const QString &sheetName, bool keepWorkbook,
                     bool appendRows, const Dataset &dataset, const ExcelFormatMap &columnFormats,
                     const DateFormatMap &dateFormats, bool writeHeader, QString *error, const WriteProgress &progress);

// Copies column widths, row heights, hidden rows and columns, merged ranges and cell formats of
// the template sheet onto the output sheet (found by name ignoring case); cell values stay.
bool applyStyleTemplate(FileType templateFileType, const QString &templatePath, const QString &templateSheet,
                        FileType fileType, const QString &path, const QString &sheet, QString *error);

// Whether the sheet (by name ignoring case, or by 1-based number) of the workbook can be read
// and holds at least one row and column.
bool excelSheetHasColumns(FileType fileType, const QString &path, const QString &sheet);
