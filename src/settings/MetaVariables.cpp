/*
 * Replaces the "$(Name)" placeholders of a meta text with facts about the file, the table, the
 * machine and the moment. substituteMetaVariables reads the clock once, walks the list that
 * metaVariables builds and asks valueAt for the value of each variable found in the text.
 * metaVariable alone spells a placeholder, so the list and the comparisons in valueAt agree. A
 * name added to the list also needs its branch in valueAt.
 */
#include "settings/MetaVariables.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/SystemInfo.h"

namespace {

const QString isoDateTime = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
const QString isoDate = QStringLiteral("yyyy-MM-dd");

QDateTime creationTime(const QFileInfo &info)
{
    // Not every file system records a birth time; the last change of the content is the closest fact.
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.lastModified();
}

QString valueAt(const QString &variable, const QString &filePath, const QString &sheetName, const Dataset &data,
                const QDateTime &now)
{
    if (variable == metaVariable(QStringLiteral("CurrentDateTime")))
        return now.toString(isoDateTime);
    if (variable == metaVariable(QStringLiteral("CurrentDate")))
        return now.toString(isoDate);
    if (variable == metaVariable(QStringLiteral("ComputerName")))
        return machineHostName();
    if (variable == metaVariable(QStringLiteral("UserName")))
        return userName();
    if (variable == metaVariable(QStringLiteral("DataRows")))
        return formatInteger(data.rowCount(), true);
    if (variable == metaVariable(QStringLiteral("DataColumns")))
        return formatInteger(data.columnCount(), true);
    // Both counts are widened before they are multiplied: 100,000 rows by 50,000 columns give
    // 5,000,000,000, more than a 32-bit product holds.
    if (variable == metaVariable(QStringLiteral("DataValues")))
        return formatInteger(qint64(data.rowCount()) * qint64(data.columnCount()), true);

    // The branches above need no source file and must stay before this check; those below describe
    // the file.
    if (filePath.isEmpty())
        return QString();
    const QFileInfo info(filePath);
    // A path that no longer exists gives this text for every file variable, the sheet name
    // included.
    if (!info.exists())
        return QStringLiteral("(file not found)");
    if (variable == metaVariable(QStringLiteral("FilePath")))
        return QDir::toNativeSeparators(info.absoluteFilePath());
    if (variable == metaVariable(QStringLiteral("FileName")))
        return info.fileName();
    if (variable == metaVariable(QStringLiteral("FileSizeBytes")))
        return formatInteger(info.size(), true);
    if (variable == metaVariable(QStringLiteral("FileCreatedDateTime")))
        return creationTime(info).toString(isoDateTime);
    if (variable == metaVariable(QStringLiteral("FileUpdatedDateTime")))
        return info.lastModified().toString(isoDateTime);
    if (variable == metaVariable(QStringLiteral("FileCreatedDate")))
        return creationTime(info).toString(isoDate);
    if (variable == metaVariable(QStringLiteral("FileUpdatedDate")))
        return info.lastModified().toString(isoDate);
    if (variable == metaVariable(QStringLiteral("FileSheetName")))
        return sheetName;
    return QString();
}

} // namespace

QString metaVariable(const QString &name)
{
    return QStringLiteral("$(%1)").arg(name);
}

QStringList metaVariables(bool withFileVariables)
{
    static const QStringList names{
        QStringLiteral("ComputerName"),        QStringLiteral("CurrentDate"),     QStringLiteral("CurrentDateTime"),
        QStringLiteral("DataColumns"),         QStringLiteral("DataRows"),        QStringLiteral("DataValues"),
        QStringLiteral("FileCreatedDate"),     QStringLiteral("FileCreatedDateTime"), QStringLiteral("FileName"),
        QStringLiteral("FilePath"),            QStringLiteral("FileSheetName"),   QStringLiteral("FileSizeBytes"),
        QStringLiteral("FileUpdatedDate"),     QStringLiteral("FileUpdatedDateTime"), QStringLiteral("UserName")};
    QStringList variables;
    for (const QString &name : names) {
        // The prefix alone marks a file variable, so a new name starting with "File" is left out
        // when there is no file.
        if (withFileVariables || !name.startsWith(QLatin1String("File")))
            variables.append(metaVariable(name));
    }
    return variables;
}

QString substituteMetaVariables(const QString &metaText, const QString &filePath, const QString &sheetName,
                                const Dataset &data)
{
    QString result = metaText;
    if (!result.contains(QLatin1String("$(")))
        return result;
    // One reading serves the whole text, so a date and a date-time in it cannot fall on two sides
    // of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // Without a path the file variables are not in the list, and "$(FileName)" stays in the text
    // as typed.
    const QStringList variables = metaVariables(!filePath.isEmpty());
    for (const QString &variable : variables) {
        if (result.contains(variable))
            result.replace(variable, valueAt(variable, filePath, sheetName, data, now));
        // Ends the walk once no placeholder can be left.
        if (!result.contains(QLatin1String("$(")))
            break;
    }
    return result;
}
