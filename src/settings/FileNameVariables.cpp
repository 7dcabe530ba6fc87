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

void replaceIfPresent(QString &text, const QString &variable, const QString &value)
{
    if (text.contains(variable))
        text.replace(variable, value);
}

} // namespace

void expandFileNameVariables(const QString &documentPath, QString &text)
{
    if (!text.contains(QLatin1Char('{')))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QVersionNumber version = programVersion();
    // Each value is replaced once and never scanned again for earlier variables.
    replaceIfPresent(text, dateVariable(), now.toString(QStringLiteral("yyyy_MM_dd")));
    replaceIfPresent(text, timeVariable(), now.toString(QStringLiteral("HH_mm_ss_zzz")));
    replaceIfPresent(text, dateTimeVariable(), now.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss_zzz")));
    replaceIfPresent(text, QStringLiteral("{day}"), now.toString(QStringLiteral("dd")));
    replaceIfPresent(text, QStringLiteral("{month}"), now.toString(QStringLiteral("MM")));
    replaceIfPresent(text, QStringLiteral("{year}"), now.toString(QStringLiteral("yyyy")));
    replaceIfPresent(text, QStringLiteral("{hour}"), now.toString(QStringLiteral("HH")));
    replaceIfPresent(text, QStringLiteral("{minute}"), now.toString(QStringLiteral("mm")));
    replaceIfPresent(text, QStringLiteral("{second}"), now.toString(QStringLiteral("ss")));
    replaceIfPresent(text, versionVariable(),
                     QStringLiteral("v%1_%2_%3")
                         .arg(version.majorVersion())
                         .arg(version.minorVersion())
                         .arg(version.microVersion()));
    if (text.contains(QLatin1String("{computername}")))
        text.replace(QLatin1String("{computername}"), safePathComponent(machineHostName()));
    if (text.contains(QLatin1String("{username}")))
        text.replace(QLatin1String("{username}"), safePathComponent(userName()));
    if (text.contains(QLatin1String("{transformfname}")))
        text.replace(QLatin1String("{transformfname}"), safePathComponent(QFileInfo(documentPath).baseName()));
}

void expandAliasVariables(const QString &documentPath, const QHash<QString, QString> &locations, QString &first,
                          QString &second)
{
    const QString documentFolder = documentPath.isEmpty() ? QString() : QFileInfo(documentPath).absolutePath();
    for (auto it = locations.constBegin(); it != locations.constEnd(); ++it) {
        const QString &alias = it.key();
        const QString path = textBeforeBracket(it.value());
        const QString sheet = it.value().contains(QLatin1Char('[')) ? bracketContent(it.value()).trimmed() : QString();
        const QFileInfo info(documentFolder.isEmpty() ? path : resolveRelativePath(path, documentFolder));
        const QString stem = safePathComponent(info.completeBaseName());
        const QString safeSheet = safePathComponent(sheet);
        const QString plain = safeSheet.isEmpty() ? stem : stem + QLatin1Char('_') + safeSheet;
        const QString folder = QDir::cleanPath(info.absolutePath());
        const QString extension = safePathComponent(info.suffix());
        for (QString *text : {&first, &second}) {
            if (!text->contains(QLatin1Char('{')))
                continue;
            replaceIfPresent(*text, aliasVariable(alias), plain);
            replaceIfPresent(*text, aliasFnameVariable(alias), stem);
            replaceIfPresent(*text, aliasFolderVariable(alias), folder);
            replaceIfPresent(*text, aliasExtVariable(alias), extension);
            replaceIfPresent(*text, aliasSheetVariable(alias), safeSheet);
        }
    }
    expandFileNameVariables(documentPath, first);
    expandFileNameVariables(documentPath, second);
}

QString fileNameVariablesHelp(const QStringList &aliases, const QMap<QString, bool> &isExcel)
{
    QStringList lines;
    for (const QString &alias : aliases) {
        if (lines.size() >= 6) {
            lines.append(QStringLiteral("\n  etc..."));
            break;
        }
        lines.append(QStringLiteral("\n  %1 is replaced with the file stem (and Excel sheet, if Excel) of the input "
                                    "with alias '%2'")
                         .arg(aliasVariable(alias), alias));
        lines.append(QStringLiteral("\n  %1 is replaced with the file stem of the input with alias '%2'")
                         .arg(aliasFnameVariable(alias), alias));
        lines.append(QStringLiteral("\n  %1 is replaced with the folder of the input with alias '%2'")
                         .arg(aliasFolderVariable(alias), alias));
        lines.append(QStringLiteral("\n  %1 is replaced with the file extension of the input with alias '%2'")
                         .arg(aliasExtVariable(alias), alias));
        if (isExcel.value(alias, false))
            lines.append(QStringLiteral("\n  %1 is replaced with the Excel sheet of the input with alias '%2'")
                             .arg(aliasSheetVariable(alias), alias));
    }
    lines.append(QStringLiteral("\n  %1, %2 and %3 are replaced by the processing date, time and datetime.")
                     .arg(dateVariable(), timeVariable(), dateTimeVariable()));
    return lines.join(QString());
}
