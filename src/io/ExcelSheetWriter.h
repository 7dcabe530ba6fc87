#pragma once

#include "io/WriteOptions.h"
#include "settings/FileType.h"

#include <QString>
#include <QStringList>

class Dataset;

// Writes the dataset as one sheet (options.sheet) of an xlsx or xls workbook. options.keepWorkbook
// keeps an existing workbook and its other sheets: the named sheet is then cleared (or, with
// options.append, written below its used rows); without it a new workbook replaces the file. Each
// column is written by its cell format in options.excelFormats (a column missing from the map is
// Text); Date columns parse by their format in options.dateFormats. A workbook that must be kept but
// cannot be loaded is left alone and the write fails.
// A text longer than a cell holds is cut to its length, said once in warnings. On failure returns
// false with error set (but for an empty path).
bool writeExcelSheet(FileType fileType, const QString &path, const Dataset &dataset, const WriteOptions &options,
                     QString *error, QStringList *warnings = nullptr);

// The sheet name a workbook is written with: half a surrogate pair alone, which no reader takes,
// is U+FFFD (each counted in lone, when given).
QString writtenSheetName(const QString &name, int *lone = nullptr);
// One text for all the names that name one sheet of a book as the writer finds it: in any case,
// letters beyond ASCII too, as written (writtenSheetName).
QString sheetNameKey(const QString &name);

// Copies column widths, row heights, hidden rows and columns, merged ranges and cell formats of
// the template sheet onto the output sheet (found by name ignoring case); cell values stay.
bool applyStyleTemplate(FileType templateFileType, const QString &templatePath, const QString &templateSheet,
                        FileType fileType, const QString &path, const QString &sheet, QString *error);

// Whether the sheet (by name ignoring case, or by 1-based number) of the workbook can be read
// and holds at least one row and column.
bool excelSheetHasColumns(FileType fileType, const QString &path, const QString &sheet);
