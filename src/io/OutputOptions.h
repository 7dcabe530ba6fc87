#pragma once

#include "data/ColumnId.h"
#include "settings/IoOptions.h"

#include <QMap>
#include <QSet>
#include <QString>

// Per-column choices of an output, keyed by the column's identity so that they follow the column
// through re-runs and upstream edits.
using ExcelFormatTable = QMap<ColumnId, ExcelCellFormat>;
using JsonTypeTable = QMap<ColumnId, JsonValueType>;

// Per-column choices resolved for one table, keyed by column position.
using ExcelFormatMap = QMap<int, ExcelCellFormat>;
using DateFormatMap = QMap<int, QString>;
// Column positions.
using ColumnSet = QSet<int>;
// Column index to JSON value type; a column missing from the map counts as Automatic, which the
// JSON writer treats like String.
using JsonTypeMap = QMap<int, JsonValueType>;

// Excel overwrite mode: a new workbook replaces the file, or only the named sheet is replaced.
enum class ExcelOverwrite : int { File = 0, Sheet = 1 };

// The options of an output item beyond those of every file item. The document reader fills one
// (with the three column options as their stored texts) and hands it to the output's constructor.
struct OutputOptions
{
    // While set, the file-name column and both per-column tables are only known as the texts below,
    // which refer to columns by position and wait for the input's table.
    bool columnOptionsPending = false;
    OutputFilesMode singleOrMulti = OutputFilesMode::SingleFile;
    QString multiFileColumnText;
    ColumnId multiFileColumn;
    bool multiFileConfirm = true;
    ExcelFormatsMode excelOutput = ExcelFormatsMode::Automatic;
    QString excelFormatsText;
    ExcelFormatTable excelFormatTable;
    JsonTypesMode jsonTypes = JsonTypesMode::Automatic;
    QString jsonTypesText;
    JsonTypeTable jsonTypeTable;
    bool bom = true;
    WriteMode writeMode = WriteMode::Overwrite;
    int overwriteSheet = int(ExcelOverwrite::Sheet);
    QString xmlAboveRoot;
    QString xmlRoot = QStringLiteral("root");
    QString xmlBelowRoot;
    QString xmlRow = QStringLiteral("record");
    bool htmlEncode = true;
    bool removeEmpty = true;
    OutputQuoting quoting = OutputQuoting::AsNeeded;
    LineEnding lineEndings = LineEnding::Automatic;
    bool writeHeader = true;
    bool writeHeaderFirstAppendOnly = true;
    QString fileComment;
    bool excelUseStyleTemplate = false;
    QString excelStyleTemplatePath;
};
