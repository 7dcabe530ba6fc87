#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// Variables in braces that output paths, sheet names, chart image paths, file comments and the batch
// log name may hold: the processing date and time and their parts, the program version, the computer
// and user names, the document's file name and, per input alias, the stem, folder, extension and sheet
// of the input that bears the alias. Matched exactly and case-sensitively; a brace text that names no
// variable stays as it is. Substituted values cannot add path separators or ".." (the folder variable,
// a path by design, excepted).

QString dateVariable();     // "{date}"
QString timeVariable();     // "{time}"
QString dateTimeVariable(); // "{datetime}"
QString versionVariable();  // "{version}"

QString aliasVariable(const QString &alias);       // "{alias}"
QString aliasFnameVariable(const QString &alias);  // "{alias.fname}"
QString aliasFolderVariable(const QString &alias); // "{alias.folder}"
QString aliasExtVariable(const QString &alias);    // "{alias.ext}"
QString aliasSheetVariable(const QString &alias);  // "{alias.sheet}"

// The processing variables, in the order they are replaced: "{date}", "{time}", "{datetime}", "{day}",
// "{month}", "{year}", "{hour}", "{minute}", "{second}", "{version}", "{computername}", "{username}",
// "{transformfname}".
QStringList processingVariables();
// The variables of the input that bears the alias, in the order they are replaced: the stem (with the
// sheet after "_" for a workbook), the stem alone, the folder, the extension and the sheet.
QStringList aliasVariables(const QString &alias);

// Replaces the processing variables in the text. The clock is read once, so every date and time
// variable of one text comes from the same moment.
void expandFileNameVariables(const QString &documentPath, QString &text);

// Replaces the alias variables of every alias in both texts (locations: alias to stored input location,
// a path optionally followed by "[sheet]"), then the processing variables in both.
void expandAliasVariables(const QString &documentPath, const QHash<QString, QString> &locations, QString &first,
                          QString &second);

// A path whose variables were expanded, made absolute against the folder of the document where it
// is still relative (and the document was saved), as a relative path in a document counts from
// there. Expanded before it is resolved, a path may take its folder from a variable.
QString documentRelativePath(const QString &documentPath, const QString &expandedPath);

// The help text listing the variables of at most two aliases, then the date and time variables.
QString fileNameVariablesHelp(const QStringList &aliases, const QMap<QString, bool> &isExcel);
