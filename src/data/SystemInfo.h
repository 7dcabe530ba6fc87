#pragma once

#include <QString>
#include <QUrl>
#include <QVersionNumber>

// Facts about the machine and the program that file-name variables, meta information, stamps, the
// about box and the update check show.

// The name of the platform in texts that name the operating system.
QString platformName();

// The program's version (major, minor, patch).
QVersionNumber programVersion();

// The environment variable USER when set and not empty, else USERNAME (empty when neither is set).
QString userName();
// The host name with "." replaced by "_", so that it can stand in a file name.
QString machineHostName();
// The operating system's machine identifier as text; empty when the system gives none. Treat it as
// confidential: never send or show it as it is.
QString machineUniqueId();
// The platform name, or the operating system's own product name and version when it is known.
QString osName();
// "v%1.%2.%3" with the version numbers.
QString versionText();
// The comment a table written to a file carries: "File created by Mirovane v1.2.3 at <date> <time>."
QString defaultFileComment();
// The build date and time, "Mar 26 2026 16:38:50".
QString buildTimestamp();

// The mail link that openMailTo hands over; every field is percent-encoded so that no text can add a
// recipient or a field of its own.
QUrl mailToUrl(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
               const QString &body);
bool openMailTo(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
                const QString &body);

// The page address with "utm_source=desktop&v=<major>_<minor>_<patch>" added to its query.
QUrl webPageUrl(const QString &pageAddress);
bool openWebPage(const QString &pageAddress);
