#pragma once

#include "data/DelimitedText.h"
#include "io/OutputOptions.h"
#include "io/WriteProgress.h"
#include "settings/IoOptions.h"

#include <QChar>
#include <QString>

// How one table is written: everything a writer of any file type may ask for. The defaults are the
// fixed settings of a panel's export; an output item fills one from its own options.
struct WriteOptions
{
    QString codecName = QStringLiteral("UTF-8");
    bool bom = true;
    LineEnding lineEnding = LineEnding::Automatic;
    bool writeHeader = true;
    int indentWidth = 2;
    // HTML puts the title in its head; every commented format starts with the comment.
    QString title;
    QString comment;
    // Added to the end of the file (text) or below the sheet's used rows (Excel, with keepWorkbook)
    // instead of replacing what was there.
    bool append = false;

    Delimiter delimiter = Delimiter::Comma;
    QChar customDelimiter;
    OutputQuoting quoting = OutputQuoting::AsNeeded;
    bool htmlEncode = true;
    bool removeEmpty = true;
    QString xmlAboveRoot;
    QString xmlRoot = QStringLiteral("root");
    QString xmlBelowRoot;
    QString xmlRow = QStringLiteral("record");
    JsonTypeMap jsonTypes;

    // Excel: keepWorkbook keeps the other sheets of an existing workbook and replaces (or, with
    // append, extends) only this one.
    QString sheet = QStringLiteral("Mirovane");
    bool keepWorkbook = false;
    ExcelFormatMap excelFormats;
    DateFormatMap dateFormats;
    // Number columns whose values are numbers only where a number gives their text back (no
    // leading zero, at most 15 significant digits); their other values are written as text.
    ColumnSet exactNumbers;

    WriteProgress progress;
};
