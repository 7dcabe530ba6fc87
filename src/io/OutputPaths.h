#pragma once

#include <QMap>
#include <QString>

// Placeholders of output paths, sheet names and file comments: "{date}", "{time}", "{datetime}",
// "{day}", "{month}", "{year}", "{hour}", "{minute}", "{second}", "{version}", "{computername}",
// "{username}", "{transformfname}", and per input alias "{a}", "{a.fname}", "{a.folder}", "{a.ext}"
// and "{a.sheet}". All are case-sensitive; an unknown one stays as it is.
//
// A substituted value comes from outside the output's own settings (file names, sheet names, the
// machine), so it may not steer where a file goes: "/", "\", ":" and control characters in it
// become "_" and ".." becomes "__". Only "{a.folder}" is a path by design and is kept.

// Alias to the input's path, followed by its sheet in square brackets when it has one.
using AliasPathMap = QMap<QString, QString>;

// Expands the placeholders in both texts in place.
void expandOutputPlaceholders(const QString &documentPath, const AliasPathMap &aliases, QString &text1,
                              QString &text2);

// The value of a placeholder made safe for a path (see above).
QString cleanPlaceholderValue(const QString &value);

// The program version as the "{version}" placeholder writes it: "v1_2_3".
QString versionPlaceholderValue();

// True for a path in a form only Windows can open: a drive letter or a network prefix.
bool isForeignPath(const QString &path);
