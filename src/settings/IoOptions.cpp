// The option vocabularies of input and output items (mediums, delimiters, quoting, line endings,
// write modes, meta information, Excel formats, JSON types, ...): the lists in display order,
// their names, and the conversions from stored integers with a fallback for any other value.
#include "settings/IoOptions.h"

QString mediumName(Medium medium, bool capitalised)
{
    if (medium == Medium::Clipboard)
        return capitalised ? QStringLiteral("Clipboard") : QStringLiteral("clipboard");
    // A value that is not Clipboard is called a file, in line with the fallback of mediumFromInt.
    return capitalised ? QStringLiteral("File") : QStringLiteral("file");
}

Medium mediumFromInt(int value)
{
    // The 2 is the number of mediums. A new medium needs it raised, or its stored integer would
    // read back as File.
    return enumFromInt(value, 2, Medium::File);
}

// With all three flags off the list holds comma, semicolon, pipe, caret, tab and unit separator,
// which are the candidates guessInputType counts. A delimiter added without a flag would therefore
// also change that guess.
QList<Delimiter> delimiters(bool withAutomatic, bool withColonAndSpace, bool withCustom)
{
    QList<Delimiter> list;
    if (withAutomatic)
        list.append(Delimiter::Automatic);
    list.append(Delimiter::Comma);
    list.append(Delimiter::Semicolon);
    // One flag governs both colon and space, but they are added at separate places to keep the
    // display order.
    if (withColonAndSpace)
        list.append(Delimiter::Colon);
    list.append(Delimiter::Pipe);
    list.append(Delimiter::Caret);
    list.append(Delimiter::Tab);
    list.append(Delimiter::UnitSeparator);
    if (withColonAndSpace)
        list.append(Delimiter::Space);
    if (withCustom)
        list.append(Delimiter::Custom);
    return list;
}

QString delimiterName(Delimiter delimiter)
{
    switch (delimiter) {
    case Delimiter::Automatic: return QStringLiteral("Automatic");
    // Comma leaves the switch to share the final return, so an integer that names no delimiter is
    // also shown as comma.
    case Delimiter::Comma: break;
    case Delimiter::Semicolon: return QStringLiteral("Semi-colon (;)");
    case Delimiter::Colon: return QStringLiteral("Colon (:)");
    // The doubled backslash puts a visible \t in the label, not a tab character.
    case Delimiter::Tab: return QStringLiteral("Tab (\\t)");
    case Delimiter::Pipe: return QStringLiteral("Pipe (|)");
    case Delimiter::Caret: return QStringLiteral("Caret (^)");
    case Delimiter::Space: return QStringLiteral("Space ( )");
    case Delimiter::Custom: return QStringLiteral("Custom");
    case Delimiter::UnitSeparator: return QStringLiteral("Unit separator (0x1F)");
    }
    return QStringLiteral("Comma (,)");
}

QChar delimiterChar(Delimiter delimiter, QChar custom)
{
    switch (delimiter) {
    // Automatic has no character of its own and yields a comma, just like an unknown value. A
    // caller that wants the delimiter detected must deal with Automatic before it asks for the
    // character.
    case Delimiter::Automatic:
    case Delimiter::Comma: break;
    case Delimiter::Semicolon: return QLatin1Char(';');
    case Delimiter::Colon: return QLatin1Char(':');
    case Delimiter::Tab: return QLatin1Char('\t');
    case Delimiter::Pipe: return QLatin1Char('|');
    case Delimiter::Caret: return QLatin1Char('^');
    case Delimiter::Space: return QLatin1Char(' ');
    // Handed back unchecked, so a null QChar comes out as null. For the other delimiters the
    // custom argument is ignored.
    case Delimiter::Custom: return custom;
    case Delimiter::UnitSeparator: return QChar(0x1F);
    }
    return QLatin1Char(',');
}

Delimiter delimiterFromInt(int value)
{
    // The 10 covers all delimiters named in delimiterName, including Automatic and Custom.
    return enumFromInt(value, 10, Delimiter::Automatic);
}

QList<InputQuoting> inputQuotings()
{
    // The count must equal the one in inputQuotingFromInt; if only this one grew, the list would
    // offer a choice that reads back as Automatic.
    return enumValuesUpTo<InputQuoting>(3);
}

QString inputQuotingName(InputQuoting quoting)
{
    switch (quoting) {
    case InputQuoting::Automatic: return QStringLiteral("Automatic");
    case InputQuoting::Quoted: return QStringLiteral("Quoted");
    case InputQuoting::Unquoted: return QStringLiteral("Unquoted");
    }
    // Unlike delimiterName, an unknown value gets an empty name here and not that of the fallback.
    return QString();
}

InputQuoting inputQuotingFromInt(int value)
{
    return enumFromInt(value, 3, InputQuoting::Automatic);
}

QList<OutputQuoting> outputQuotings()
{
    return enumValuesUpTo<OutputQuoting>(3);
}

QString outputQuotingName(OutputQuoting quoting)
{
    switch (quoting) {
    case OutputQuoting::AsNeeded: return QStringLiteral("As needed");
    case OutputQuoting::Always: return QStringLiteral("Always");
    case OutputQuoting::Never: return QStringLiteral("Never");
    }
    return QString();
}

OutputQuoting outputQuotingFromInt(int value)
{
    // Also the way back for the integers that defaultQuotingForFile returns.
    return enumFromInt(value, 3, OutputQuoting::AsNeeded);
}

QList<LineEnding> lineEndings()
{
    return enumValuesUpTo<LineEnding>(5);
}

QString lineEndingName(LineEnding ending, bool resolveAutomatic)
{
    switch (ending) {
    case LineEnding::Automatic:
        // With resolveAutomatic set, the name tells what Automatic stands for, Windows (CRLF),
        // instead of the word Automatic. The inner call goes one level deep, since the Windows
        // case returns directly.
        if (!resolveAutomatic)
            return QStringLiteral("Automatic");
        return lineEndingName(LineEnding::Windows);
    case LineEnding::Windows: return QStringLiteral("Windows (CRLF)");
    case LineEnding::Unix: return QStringLiteral("Mac\\Unix (LF)");
    case LineEnding::OldMac: return QStringLiteral("Old Mac (CR)");
    case LineEnding::RecordSeparator: return QStringLiteral("Record separator (0x1E)");
    }
    return QString();
}


LineEnding lineEndingFromInt(int value)
{
    // The fallback is Automatic, which lineEndingName resolves to the Windows ending.
    return enumFromInt(value, 5, LineEnding::Automatic);
}

QList<WriteMode> writeModes()
{
    return enumValuesUpTo<WriteMode>(4);
}

QString writeModeName(WriteMode mode)
{
    switch (mode) {
    case WriteMode::Disabled: return QStringLiteral("Disabled");
    // Overwrite shares the final return with unknown values, so the name shown agrees with what
    // writeModeFromInt would make of them.
    case WriteMode::Overwrite: break;
    case WriteMode::Append: return QStringLiteral("Append");
    case WriteMode::New: return QStringLiteral("New");
    }
    return QStringLiteral("Overwrite");
}

WriteMode writeModeFromInt(int value)
{
    // An integer that is no write mode becomes Overwrite, not Disabled.
    return enumFromInt(value, 4, WriteMode::Overwrite);
}

QList<OutputFilesMode> outputFilesModes()
{
    return {OutputFilesMode::SingleFile, OutputFilesMode::MultipleFiles};
}

QString outputFilesModeName(OutputFilesMode mode)
{
    // Only MultipleFiles is tested, so an unknown value is shown as a single file.
    return mode == OutputFilesMode::MultipleFiles ? QStringLiteral("Multiple files") : QStringLiteral("Single file");
}

QString longOrWideName(LongOrWide value)
{
    switch (value) {
    case LongOrWide::Wide: return QStringLiteral("Wide (more columns)");
    case LongOrWide::Long: return QStringLiteral("Long (more rows)");
    }
    return QString();
}

LongOrWide longOrWideFromInt(int value)
{
    // The fallback is Long, whereas longOrWideName gives an unknown value an empty name; convert a
    // stored integer here before asking for its name.
    return enumFromInt(value, 2, LongOrWide::Long);
}

QList<MetaInfoPlacement> metaInfoPlacements()
{
    return enumValuesUpTo<MetaInfoPlacement>(4);
}

QString metaInfoPlacementName(MetaInfoPlacement placement)
{
    switch (placement) {
    // NotAdded is both the shared return for unknown values and the fallback of
    // metaInfoPlacementFromInt, so a bad integer adds no meta information.
    case MetaInfoPlacement::NotAdded: break;
    case MetaInfoPlacement::AtStart: return QStringLiteral("At start");
    case MetaInfoPlacement::AtEnd: return QStringLiteral("At end");
    case MetaInfoPlacement::EveryRow: return QStringLiteral("Every row");
    }
    return QStringLiteral("Not added");
}

MetaInfoPlacement metaInfoPlacementFromInt(int value)
{
    return enumFromInt(value, 4, MetaInfoPlacement::NotAdded);
}

QString fixedWidthColumnsModeName(FixedWidthColumnsMode mode)
{
    switch (mode) {
    case FixedWidthColumnsMode::Manual: return QStringLiteral("Manual");
    case FixedWidthColumnsMode::Automatic: return QStringLiteral("Automatic");
    }
    return QString();
}

FixedWidthColumnsMode fixedWidthColumnsModeFromInt(int value)
{
    // A value outside the two modes becomes Automatic, not Manual.
    return enumFromInt(value, 2, FixedWidthColumnsMode::Automatic);
}

QList<ExcelCellFormat> excelCellFormats()
{
    // The 9 counts the formats named in excelCellFormatName. A new format needs its name there and
    // a higher count both here and in excelCellFormatFromInt.
    return enumValuesUpTo<ExcelCellFormat>(9);
}

QString excelCellFormatName(ExcelCellFormat format)
{
    switch (format) {
    case ExcelCellFormat::Automatic: break;
    case ExcelCellFormat::Boolean: return QStringLiteral("Boolean");
    case ExcelCellFormat::Date: return QStringLiteral("Date");
    case ExcelCellFormat::General: return QStringLiteral("General");
    case ExcelCellFormat::Number: return QStringLiteral("Number");
    case ExcelCellFormat::Text: return QStringLiteral("Text");
    case ExcelCellFormat::Formula: return QStringLiteral("Formula");
    case ExcelCellFormat::Time: return QStringLiteral("Time");
    case ExcelCellFormat::Hyperlink: return QStringLiteral("Hyperlink");
    }
    return QStringLiteral("Automatic");
}

ExcelCellFormat excelCellFormatFromInt(int value)
{
    return enumFromInt(value, 9, ExcelCellFormat::Automatic);
}

// Order and duplicates are kept, so entry i of the result still belongs to entry i of the formats;
// an empty list gives an empty list. excelCellFormatFromInt turns single entries back.
QList<int> excelCellFormatsToInts(const QList<ExcelCellFormat> &formats)
{
    QList<int> ints;
    ints.reserve(formats.size());
    for (ExcelCellFormat format : formats)
        ints.append(static_cast<int>(format));
    return ints;
}

QList<ExcelFormatsMode> excelFormatsModes()
{
    return enumValuesUpTo<ExcelFormatsMode>(3);
}

QString excelFormatsModeName(ExcelFormatsMode mode)
{
    switch (mode) {
    // Automatic is also the name for integers outside the three modes, matching
    // excelFormatsModeFromInt.
    case ExcelFormatsMode::Automatic: break;
    case ExcelFormatsMode::General: return QStringLiteral("General");
    case ExcelFormatsMode::Manual: return QStringLiteral("Manual");
    }
    return QStringLiteral("Automatic");
}

ExcelFormatsMode excelFormatsModeFromInt(int value)
{
    return enumFromInt(value, 3, ExcelFormatsMode::Automatic);
}

QList<JsonValueType> jsonValueTypes()
{
    // The same 5 stands in jsonValueTypeFromInt, and the two must change together.
    return enumValuesUpTo<JsonValueType>(5);
}

QString jsonValueTypeName(JsonValueType type)
{
    switch (type) {
    case JsonValueType::Automatic: break;
    case JsonValueType::Boolean: return QStringLiteral("Boolean");
    case JsonValueType::Number: return QStringLiteral("Number");
    case JsonValueType::String: return QStringLiteral("String");
    case JsonValueType::RawData: return QStringLiteral("Raw data");
    }
    return QStringLiteral("Automatic");
}

JsonValueType jsonValueTypeFromInt(int value)
{
    return enumFromInt(value, 5, JsonValueType::Automatic);
}

// The counterpart of excelCellFormatsToInts, with the same one-to-one order; jsonValueTypeFromInt
// reads single entries back.
QList<int> jsonValueTypesToInts(const QList<JsonValueType> &types)
{
    QList<int> ints;
    ints.reserve(types.size());
    for (JsonValueType type : types)
        ints.append(static_cast<int>(type));
    return ints;
}

QList<JsonTypesMode> jsonTypesModes()
{
    // These three modes are a separate enum from the five value types, though both have Automatic
    // and String; their integers must not be mixed.
    return enumValuesUpTo<JsonTypesMode>(3);
}

QString jsonTypesModeName(JsonTypesMode mode)
{
    switch (mode) {
    case JsonTypesMode::Automatic: break;
    case JsonTypesMode::String: return QStringLiteral("String");
    case JsonTypesMode::Manual: return QStringLiteral("Manual");
    }
    return QStringLiteral("Automatic");
}

JsonTypesMode jsonTypesModeFromInt(int value)
{
    // Falls back to the mode that jsonTypesModeName also shows for unknown values.
    return enumFromInt(value, 3, JsonTypesMode::Automatic);
}
