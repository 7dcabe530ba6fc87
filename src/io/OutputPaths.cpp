/*
 * Fills placeholders in two texts at once, by plain text replacement in a fixed sequence: first
 * those of each input alias, then clock values, version, machine and user, and last the document's
 * name. Each step works on what the one before left, so a later step also sees values inserted
 * earlier. Values taken from names pass through the cleaning function first; an alias's folder is
 * inserted as a path.
 */
#include "io/OutputPaths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// Cuts at the first "[" only when a "]" exists too: "/data/in.xlsx[Q1]" gives "/data/in.xlsx",
// while a path lacking either bracket comes back whole.
QString textBeforeBracketOf(const QString &text)
{
    const int open = text.indexOf(QLatin1Char('['));
    if (open < 0 || !text.contains(QLatin1Char(']')))
        return text;
    return text.left(open);
}

// The sheet between the first "[" and the first "]", trimmed; empty when either bracket is absent,
// which callers take as no sheet.
QString bracketContentOf(const QString &text)
{
    const int open = text.indexOf(QLatin1Char('['));
    const int close = text.indexOf(QLatin1Char(']'));
    if (open < 0 || close < 0)
        return QString();
    return text.mid(open + 1, close - open - 1).trimmed();
}

void replaceBoth(QString &a, QString &b, const QString &placeholder, const QString &value)
{
    a.replace(placeholder, value);
    b.replace(placeholder, value);
}

// USERNAME is the variable Windows sets, tried when USER is unset or empty. With neither, the
// result is empty and the placeholder vanishes from the text.
QString userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

// Each placeholder reads the clock when it is replaced, as the user sees it happen in order.
void replaceClock(QString &a, QString &b, const QString &placeholder, const QString &format)
{
    if (a.contains(placeholder) || b.contains(placeholder))
        replaceBoth(a, b, placeholder, QDateTime::currentDateTime().toString(format));
}

} // namespace

QString cleanPlaceholderValue(const QString &value)
{
    QString clean = value;
    for (QChar &c : clean) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    // Only pairs of dots change, so "a.b" keeps its dot, while "a/../b", already "a_.._b" here,
    // ends as "a____b".
    clean.replace(QLatin1String(".."), QLatin1String("__"));
    return clean;
}

QString versionPlaceholderValue()
{
    QString version = QStringLiteral(MIROVANE_VERSION);
    version.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QLatin1Char('v') + version;
}

// Judges the text alone, without touching the disk: "C:" is enough, with or without a slash after
// it.
bool isForeignPath(const QString &path)
{
    if (path.startsWith(QLatin1String("\\\\")))
        return true;
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter();
}

void expandOutputPlaceholders(const QString &documentPath, const AliasPathMap &aliases, QString &text1,
                              QString &text2)
{
    // For alias "a" at "/data/sales.2024.xlsx[Q1]", "{a}" gives "sales.2024_Q1", "{a.fname}"
    // "sales.2024", "{a.folder}" "/data", "{a.ext}" "xlsx" and "{a.sheet}" "Q1".
    for (auto it = aliases.constBegin(); it != aliases.constEnd(); ++it) {
        const QString &alias = it.key();
        const QString filePath = textBeforeBracketOf(it.value());
        const QString sheet = bracketContentOf(it.value());
        const QFileInfo info(filePath);
        const QString base = cleanPlaceholderValue(info.completeBaseName());
        const QString cleanSheet = cleanPlaceholderValue(sheet);
        replaceBoth(text1, text2, QStringLiteral("{%1}").arg(alias),
                    sheet.isEmpty() ? base : base + QLatin1Char('_') + cleanSheet);
        replaceBoth(text1, text2, QStringLiteral("{%1.fname}").arg(alias), base);
        replaceBoth(text1, text2, QStringLiteral("{%1.folder}").arg(alias), info.absolutePath());
        replaceBoth(text1, text2, QStringLiteral("{%1.ext}").arg(alias), cleanPlaceholderValue(info.suffix()));
        replaceBoth(text1, text2, QStringLiteral("{%1.sheet}").arg(alias), cleanSheet);
    }
    // The closing brace is part of the search text, so "{date}" does not match inside
    // "{datetime}".
    replaceClock(text1, text2, QStringLiteral("{date}"), QStringLiteral("yyyy_MM_dd"));
    replaceClock(text1, text2, QStringLiteral("{time}"), QStringLiteral("HH_mm_ss_zzz"));
    replaceClock(text1, text2, QStringLiteral("{datetime}"), QStringLiteral("yyyy_MM_dd_HH_mm_ss_zzz"));
    replaceClock(text1, text2, QStringLiteral("{day}"), QStringLiteral("dd"));
    replaceClock(text1, text2, QStringLiteral("{month}"), QStringLiteral("MM"));
    replaceClock(text1, text2, QStringLiteral("{year}"), QStringLiteral("yyyy"));
    replaceClock(text1, text2, QStringLiteral("{hour}"), QStringLiteral("HH"));
    replaceClock(text1, text2, QStringLiteral("{minute}"), QStringLiteral("mm"));
    replaceClock(text1, text2, QStringLiteral("{second}"), QStringLiteral("ss"));
    replaceBoth(text1, text2, QStringLiteral("{version}"), versionPlaceholderValue());
    // The host name is looked up only when one of the texts asks for it.
    if (text1.contains(QLatin1String("{computername}")) || text2.contains(QLatin1String("{computername}")))
        replaceBoth(text1, text2, QStringLiteral("{computername}"),
                    cleanPlaceholderValue(QSysInfo::machineHostName()));
    if (text1.contains(QLatin1String("{username}")) || text2.contains(QLatin1String("{username}")))
        replaceBoth(text1, text2, QStringLiteral("{username}"), cleanPlaceholderValue(userName()));
    // An empty document path has an empty base name, so the placeholder is then simply removed.
    replaceBoth(text1, text2, QStringLiteral("{transformfname}"),
                cleanPlaceholderValue(QFileInfo(documentPath).completeBaseName()));
}
