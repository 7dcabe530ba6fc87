/*
 * Gathers facts about the machine and the program as display texts and builds the links handed to
 * the desktop. The functions keep no state and work out their result anew on each call. The
 * version flows from programVersion into versionText, the default file comment and the web link's
 * query, so these agree on one number. The two open functions pass on what the matching URL
 * builder returns.
 */
#include "data/SystemInfo.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QSysInfo>
#include <QStringList>
#include <QUrlQuery>

QString platformName()
{
    return QStringLiteral("Linux");
}

QVersionNumber programVersion()
{
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(MIROVANE_VERSION));
    // Keeps three numbers only: a suffix or a fourth number is dropped and an absent one reads as
    // 0, so "1.2" gives 1.2.0.
    return QVersionNumber(version.majorVersion(), version.minorVersion(), version.microVersion());
}

QString userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

QString machineHostName()
{
    return QSysInfo::machineHostName().replace(QLatin1Char('.'), QLatin1Char('_'));
}

QString machineUniqueId()
{
    return QString::fromUtf8(QSysInfo::machineUniqueId());
}

QString osName()
{
    const QString product = QSysInfo::prettyProductName();
    // A missing name and "unknown" in any letter case both fall back to the platform name.
    if (product.isEmpty() || product.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
        return platformName();
    return product;
}

QString versionText()
{
    const QVersionNumber version = programVersion();
    return QStringLiteral("v%1.%2.%3").arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion());
}

QString defaultFileComment()
{
    // Read once, so that the date and the time below belong to the same moment even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("File created by %1 %2 at %3 %4.")
        .arg(QStringLiteral("Mirovane"), versionText(), now.date().toString(Qt::ISODate),
             now.time().toString(Qt::TextDate));
}

QString buildTimestamp()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(__DATE__), QLatin1String(__TIME__));
}

QUrl mailToUrl(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
               const QString &body)
{
    // Each field is fully percent-encoded, so "&", "=", "#" or "+" inside a text cannot end the field
    // early, add a recipient or move the rest into a fragment.
    const auto field = [](const char *name, const QString &text) {
        return QLatin1String(name) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    // The subject is added even when empty, as "subject="; the other fields are left out when
    // empty.
    QStringList items{field("subject", subject)};
    if (!body.isEmpty())
        items.append(field("body", body));
    if (!cc.isEmpty())
        items.append(field("cc", cc));
    if (!bcc.isEmpty())
        items.append(field("bcc", bcc));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // The text is encoded already: setPath's default mode would take each "%" as a plain character
    // and encode it again as "%25".
    url.setPath(QString::fromLatin1(QUrl::toPercentEncoding(to, "@")), QUrl::StrictMode);
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

bool openMailTo(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
                const QString &body)
{
    return QDesktopServices::openUrl(mailToUrl(to, cc, bcc, subject, body));
}

QUrl webPageUrl(const QString &pageAddress)
{
    const QVersionNumber version = programVersion();
    // Added to a query the page already has, and before any fragment.
    QUrl url(pageAddress, QUrl::TolerantMode);
    // Holds a copy of the query, so the added items reach the URL only through setQuery below.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("desktop"));
    query.addQueryItem(QStringLiteral("v"), QStringLiteral("%1_%2_%3")
                                                .arg(version.majorVersion())
                                                .arg(version.minorVersion())
                                                .arg(version.microVersion()));
    url.setQuery(query);
    return url;
}

bool openWebPage(const QString &pageAddress)
{
    // The result tells whether the desktop took the link, not whether the page loaded.
    return QDesktopServices::openUrl(webPageUrl(pageAddress));
}
