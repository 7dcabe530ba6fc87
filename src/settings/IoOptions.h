#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include "data/DelimitedText.h"
#include "settings/Options.h"

// The option vocabularies of input and output items. A conversion named ...FromInt keeps the values of
// its enumeration and maps every other integer, negative ones included, to the fallback named with it.

enum class Medium : int { File = 0, Clipboard = 1 };
QString mediumName(Medium medium, bool capitalised); // every value but 1 reads as file
Medium mediumFromInt(int value);                     // fallback File

enum class Delimiter : int {
    Automatic = 0,
    Comma = 1,
    Semicolon = 2,
    Colon = 3,
    Tab = 4,
    Pipe = 5,
    Caret = 6,
    Space = 7,
    Custom = 8,
    UnitSeparator = 9
};
// Display order: [Automatic], Comma, Semicolon, [Colon], Pipe, Caret, Tab, UnitSeparator, [Space], [Custom].
QList<Delimiter> delimiters(bool withAutomatic, bool withColonAndSpace, bool withCustom);
QString delimiterName(Delimiter delimiter);               // "Comma (,)" for other values
QChar delimiterChar(Delimiter delimiter, QChar custom);   // "," for Automatic and other values
Delimiter delimiterFromInt(int value);                    // fallback Automatic

enum class InputQuoting : int { Automatic = 0, Quoted = 1, Unquoted = 2 };
QList<InputQuoting> inputQuotings();
QString inputQuotingName(InputQuoting quoting); // empty for other values
InputQuoting inputQuotingFromInt(int value);    // fallback Automatic

QList<OutputQuoting> outputQuotings();
QString outputQuotingName(OutputQuoting quoting); // empty for other values
OutputQuoting outputQuotingFromInt(int value);    // fallback AsNeeded

QList<LineEnding> lineEndings();
// With resolveAutomatic, Automatic reads as the ending it writes ("Windows (CRLF)").
QString lineEndingName(LineEnding ending, bool resolveAutomatic = false); // empty for other values
LineEnding lineEndingFromInt(int value);   // fallback Automatic

enum class WriteMode : int { Disabled = 0, Overwrite = 1, Append = 2, New = 3 };
QList<WriteMode> writeModes();
QString writeModeName(WriteMode mode); // "Overwrite" for other values
WriteMode writeModeFromInt(int value); // fallback Overwrite

// Stored values are taken unchanged (no conversion with a fallback).
enum class OutputFilesMode : int { SingleFile = 0, MultipleFiles = 1 };
QList<OutputFilesMode> outputFilesModes();
QString outputFilesModeName(OutputFilesMode mode); // "Single file" for every value but 1

enum class LongOrWide : int { Wide = 0, Long = 1 };
QString longOrWideName(LongOrWide value); // empty for other values
LongOrWide longOrWideFromInt(int value);  // fallback Long

enum class MetaInfoPlacement : int { NotAdded = 0, AtStart = 1, AtEnd = 2, EveryRow = 3 };
QList<MetaInfoPlacement> metaInfoPlacements();
QString metaInfoPlacementName(MetaInfoPlacement placement); // "Not added" for other values
MetaInfoPlacement metaInfoPlacementFromInt(int value);      // fallback NotAdded

enum class FixedWidthColumnsMode : int { Manual = 0, Automatic = 1 };
QString fixedWidthColumnsModeName(FixedWidthColumnsMode mode); // empty for other values
FixedWidthColumnsMode fixedWidthColumnsModeFromInt(int value); // fallback Automatic

enum class ExcelCellFormat : int {
    Automatic = 0,
    Boolean = 1,
    Date = 2,
    General = 3,
    Number = 4,
    Text = 5,
    Formula = 6,
    Time = 7,
    Hyperlink = 8
};
QList<ExcelCellFormat> excelCellFormats();
QString excelCellFormatName(ExcelCellFormat format); // "Automatic" for other values
ExcelCellFormat excelCellFormatFromInt(int value);   // fallback Automatic
QList<int> excelCellFormatsToInts(const QList<ExcelCellFormat> &formats);

enum class ExcelFormatsMode : int { Automatic = 0, General = 1, Manual = 2 };
QList<ExcelFormatsMode> excelFormatsModes();
QString excelFormatsModeName(ExcelFormatsMode mode); // "Automatic" for other values
ExcelFormatsMode excelFormatsModeFromInt(int value); // fallback Automatic

enum class JsonValueType : int { Automatic = 0, Boolean = 1, Number = 2, String = 3, RawData = 4 };
QList<JsonValueType> jsonValueTypes();
QString jsonValueTypeName(JsonValueType type); // "Automatic" for other values
JsonValueType jsonValueTypeFromInt(int value); // fallback Automatic
QList<int> jsonValueTypesToInts(const QList<JsonValueType> &types);

enum class JsonTypesMode : int { Automatic = 0, String = 1, Manual = 2 };
QList<JsonTypesMode> jsonTypesModes();
QString jsonTypesModeName(JsonTypesMode mode); // "Automatic" for other values
JsonTypesMode jsonTypesModeFromInt(int value); // fallback Automatic
