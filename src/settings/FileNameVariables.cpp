/*
 * Builds names and paths by replacing variables in braces, changing the texts in place. The
 * processing variables live in one table that serves both to list and to expand them, while the
 * alias variables are built from the alias and paired by position with values taken from the
 * input's stored location. Alias expansion runs first and then hands both texts to the processing
 * expansion, so an alias called date takes {date} before the clock does.
 */
#include "settings/FileNameVariables.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "data/PathUtils.h"
#include "data/SystemInfo.h"
#include "data/TextHelpers.h"

QString dateVariable()
{
    return QStringLiteral("{date}");
}

QString timeVariable()
{
    return QStringLiteral("{time}");
}

QString dateTimeVariable()
{
    return QStringLiteral("{datetime}");
}

QString versionVariable()
{
    return QStringLiteral("{version}");
}

// The closing brace is part of the match, so replacing {a} leaves {a.fname} and {ab} alone.
QString aliasVariable(const QString &alias)
{
    return QStringLiteral("{%1}").arg(alias);
}

QString aliasFnameVariable(const QString &alias)
{
    return QStringLiteral("{%1.fname}").arg(alias);
}

QString aliasFolderVariable(const QString &alias)
{
    return QStringLiteral("{%1.folder}").arg(alias);
}

QString aliasExtVariable(const QString &alias)
{
    return QStringLiteral("{%1.ext}").arg(alias);
}

QString aliasSheetVariable(const QString &alias)
{
    return QStringLiteral("{%1.sheet}").arg(alias);
}

namespace {

// Replaces all occurrences, not just the first.
void replaceIfPresent(QString &text, const QString &variable, const QString &value)
{
    if (text.contains(variable))
        text.replace(variable, value);
}

// One processing variable and what it becomes at a moment, for a document.
struct ProcessingVariable
{
    const char *text;
    // A plain function pointer, so the lambdas in the table cannot capture; whatever a value
    // depends on must come in through these two parameters.
    QString (*value)(const QDateTime &now, const QString &documentPath);
};

// In the order they are replaced; each value is made only when its variable is there.
const ProcessingVariable processing[] = {
    {"{date}", [](const QDateTime &now, const QString &) { return now.toString(QStringLiteral("yyyy_MM_dd")); }},
    {"{time}", [](const QDateTime &now, const QString &) { return now.toString(QStringLiteral("HH_mm_ss_zzz")); }},
    {"{datetime}",
     [](const QDateTime &now, const QString &) { return now.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss_zzz")); }},
    {"{day}", [](const QDateTime &now, const QString &) { return now.toString(QStringLiteral("dd")); }},
    {"{month}", [](const QDateTime &now, const QString &) { return now.toString(QStringLiteral("MM")); }},
    {"{year}", [](const QDateTime &now, const QString &) { return now.toString(QStringLiteral("yyyy")); }},
    {"{hour}", [](const QDateTime &now, const QString &) { return now.toString(QStringLiteral("HH")); }},
    {"{minute}", [](const QDateTime &now, const QString &) { return now.toString(QStringLiteral("mm")); }},
    {"{second}", [](const QDateTime &now, const QString &) { return now.toString(QStringLiteral("ss")); }},
    {"{version}",
     [](const QDateTime &, const QString &) {
         // Underscores stand where a version normally has dots: 2.3.1 becomes v2_3_1.
         const QVersionNumber version = programVersion();
         return QStringLiteral("v%1_%2_%3")
             .arg(version.majorVersion())
             .arg(version.minorVersion())
             .arg(version.microVersion());
     }},
    {"{computername}", [](const QDateTime &, const QString &) { return safePathComponent(machineHostName()); }},
    {"{username}", [](const QDateTime &, const QString &) { return safePathComponent(userName()); }},
    {"{transformfname}",
     [](const QDateTime &, const QString &documentPath) {
         // baseName stops at the first dot, so report.v2.xyz gives report. The alias stems use
         // completeBaseName instead, which would give report.v2.
         return safePathComponent(QFileInfo(documentPath).baseName());
     }},
};

} // namespace

QStringList processingVariables()
{
    QStringList variables;
    // Reading the names from the table keeps this list in step with what expandFileNameVariables
    // replaces.
    for (const ProcessingVariable &variable : processing)
        variables << QLatin1String(variable.text);
    return variables;
}

QStringList aliasVariables(const QString &alias)
{
    // The order is a contract with the list of values in expandAliasVariables, which is matched by
    // index; a new variable must be added at the same position in both.
    return {aliasVariable(alias), aliasFnameVariable(alias), aliasFolderVariable(alias), aliasExtVariable(alias),
            aliasSheetVariable(alias)};
}

void expandFileNameVariables(const QString &documentPath, QString &text)
{
    if (!text.contains(QLatin1Char('{')))
        return;
    // One reading for the whole text keeps {date} and {time} consistent when midnight passes
    // during the loop.
    const QDateTime now = QDateTime::currentDateTime();
    // Each value is replaced once and never scanned again for earlier variables.
    for (const ProcessingVariable &variable : processing) {
        const QLatin1String name(variable.text);
        if (text.contains(name))
            text.replace(name, variable.value(now, documentPath));
    }
}

void expandAliasVariables(const QString &documentPath, const QHash<QString, QString> &locations, QString &first,
                          QString &second)
{
    // A document that was not saved has no folder; relative locations then stay as they are, and
    // QFileInfo takes them from the working directory.
    const QString documentFolder = documentPath.isEmpty() ? QString() : QFileInfo(documentPath).absolutePath();
    for (auto it = locations.constBegin(); it != locations.constEnd(); ++it) {
        const QString &alias = it.key();
        // For alias A stored as data/in.xlsx[Sheet1], the path is data/in.xlsx and the sheet
        // Sheet1. With names that need no cleaning, {A} becomes in_Sheet1, {A.fname} in, {A.ext}
        // xlsx and {A.sheet} Sheet1.
        const QString path = textBeforeBracket(it.value());
        const QString sheet = it.value().contains(QLatin1Char('[')) ? bracketContent(it.value()).trimmed() : QString();
        const QFileInfo info(documentFolder.isEmpty() ? path : resolveRelativePath(path, documentFolder));
        const QString stem = safePathComponent(info.completeBaseName());
        const QString safeSheet = safePathComponent(sheet);
        // Without a sheet the underscore is left out too, so {A} and {A.fname} give the same text.
        const QString plain = safeSheet.isEmpty() ? stem : stem + QLatin1Char('_') + safeSheet;
        // The folder must keep its separators, so it is normalised with cleanPath and not passed
        // through safePathComponent like the other values.
        const QString folder = QDir::cleanPath(info.absolutePath());
        const QString extension = safePathComponent(info.suffix());
        // In the order of aliasVariables.
        const QStringList variables = aliasVariables(alias);
        const QStringList values{plain, stem, folder, extension, safeSheet};
        for (QString *text : {&first, &second}) {
            // Tested again for each alias, since an earlier one may have replaced the last
            // variable in the text.
            if (!text->contains(QLatin1Char('{')))
                continue;
            for (int i = 0; i < variables.size(); ++i)
                replaceIfPresent(*text, variables.at(i), values.at(i));
        }
    }
    // The processing variables come last, so an alias of the same name wins. Each call reads the
    // clock for itself, so {time} can differ slightly between the two texts.
    expandFileNameVariables(documentPath, first);
    expandFileNameVariables(documentPath, second);
}

QString documentRelativePath(const QString &documentPath, const QString &expandedPath)
{
    if (documentPath.isEmpty())
        return expandedPath;
    return resolveRelativePath(expandedPath, QFileInfo(documentPath).absolutePath());
}

QString fileNameVariablesHelp(const QStringList &aliases, const QMap<QString, bool> &isExcel)
{
    QStringList lines;
    for (const QString &alias : aliases) {
        // Checked before an alias is added, not after. One alias adds four lines, or five with a
        // sheet, so the second still passes the test and leaves eight to ten lines; the third
        // meets the limit and becomes "etc...".
        if (lines.size() >= 6) {
            lines.append(QStringLiteral("\n  etc..."));
            break;
        }
        // The two-argument form of arg fills both places in one pass, so an alias that contains %1
        // is not itself expanded.
        lines.append(QStringLiteral("\n  %1 is replaced with the file stem (and Excel sheet, if Excel) of the input "
                                    "with alias '%2'")
                         .arg(aliasVariable(alias), alias));
        lines.append(QStringLiteral("\n  %1 is replaced with the file stem of the input with alias '%2'")
                         .arg(aliasFnameVariable(alias), alias));
        lines.append(QStringLiteral("\n  %1 is replaced with the folder of the input with alias '%2'")
                         .arg(aliasFolderVariable(alias), alias));
        lines.append(QStringLiteral("\n  %1 is replaced with the file extension of the input with alias '%2'")
                         .arg(aliasExtVariable(alias), alias));
        // An alias missing from the map counts as not Excel and gets no sheet line.
        if (isExcel.value(alias, false))
            lines.append(QStringLiteral("\n  %1 is replaced with the Excel sheet of the input with alias '%2'")
                             .arg(aliasSheetVariable(alias), alias));
    }
    lines.append(QStringLiteral("\n  %1, %2 and %3 are replaced by the processing date, time and datetime.")
                     .arg(dateVariable(), timeVariable(), dateTimeVariable()));
    // Each line brings its own leading line break, so they are joined with nothing between and the
    // help text starts on a new line.
    return lines.join(QString());
}
