#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Dataset;
class Workbook;
class Worksheet;

// Reading worksheets of xlsx and xls workbooks into tables of texts, and listing the sheets a
// user can choose. Widget-free (the sheet choice with its message boxes is ExcelSheetChooser).
namespace ExcelSheetReader {

// How much of the time of day the date cells of a column show.
enum ExcelDateKind { DateUndecided = 0, DateOnly = 1, HoursMinutes = 2, HoursMinutesSeconds = 3, WithMilliseconds = 4 };

// File types as stored: 1 Excel XLSX, 2 Excel XLS.
constexpr int ExcelXlsxType = 1;
constexpr int ExcelXlsType = 2;

// A book for the xls format when fileType is 2, else for xlsx; none for an empty path.
std::unique_ptr<Workbook> createWorkbook(int fileType, const QString &path);

struct Counters
{
    int emptyRowsIgnored = 0;
    int hiddenColumnsIgnored = 0;
    int hiddenRowsIgnored = 0;
    // What the workbook could not tell of itself (the book's own warnings, each once).
    QStringList warnings;
};

using Progress = std::function<void(double)>;

// Reads one sheet, found by name ignoring case or by its 1-based number (empty: the first). A
// missing file or empty path fails without a message; other failures set error.
bool readExcelSheet(int fileType, const QString &path, const QString &sheetName, bool trim, bool simplify,
                    bool ignoreEmptyRows, int startRow, bool ignoreHiddenColumns, bool ignoreHiddenRows,
                    Dataset &dataset, Counters &counters, QString &error, const Progress &progress = Progress());

// An xlsx sheet's rows go into the table as its part is read; off, once it is read whole. For
// tests that compare the two.
void setRowsTakenAsRead(bool on);

// Worksheets with a used range and a name, in workbook order; empty when the book cannot be read.
QStringList excelSheetNames(int fileType, const QString &path);

} // namespace ExcelSheetReader
