#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "settings/IoOptions.h"

// The formats that input items read and output items write. The value 11 (NoType) marks an extension
// whose type is not known yet in the extension maps; no function names it.
enum class FileType : int {
    DelimitedText = 0,
    ExcelXlsx = 1,
    ExcelXls = 2,
    FixedWidth = 3,
    Json = 4,
    Xml = 5,
    VCard = 6,
    Yaml = 7,
    Html = 8,
    Markdown = 9,
    PlainText = 10,
    NoType = 11
};

using FileTypeMap = QMap<QString, FileType>;

// Names are fixed texts: they are part of the settings keys of saved option defaults and of the
// save-dialog filters.
QString fileTypeName(FileType type);        // empty for NoType and other values
QString fileTypeExtension(FileType type);   // default extension; empty for other values
QString fileTypeDescription(FileType type); // empty for other values
FileType fileTypeFromInt(int value);        // the integer unchanged

// Display order. Inputs never read YAML, HTML or Markdown; outputs never write fixed-width text.
QList<FileType> inputFileTypes(bool withoutExcel = false);
QList<FileType> outputFileTypes();

// Built-in maps from a lower-case extension to a type, used while the settings hold none.
FileTypeMap defaultInputExtensionMap();
FileTypeMap defaultOutputExtensionMap();

bool isExcelFileType(FileType type);
bool isMarkupFileType(FileType type);        // XML, YAML, HTML, Markdown and any unknown value
// False for JSON, XML, vCard and YAML, which carry their own structure; every other type, known
// or not, has the header option.
bool fileTypeHasHeaderOption(FileType type);

// Defaults implied by a file's suffix: tab-separated and unquoted when the suffix starts with "t".
Delimiter defaultDelimiterForFile(const QString &path);
int defaultQuotingForFile(const QString &path);

// Guesses the type of a text that comes without a file name (clipboard text).
FileType guessInputType(const QString &text);
