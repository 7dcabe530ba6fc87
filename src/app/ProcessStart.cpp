/*
 * Points TZ at the system's zone file on Unix if it is unset and the file exists; elsewhere does
 * nothing.
 */
#include "app/ProcessStart.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

bool useSystemTimeZoneFile()
{
#ifdef Q_OS_UNIX
    static const char file[] = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QLatin1String(file)))
        return false;
    qputenv("TZ", QByteArray(":") + file);
    tzset();
    return true;
#else
    return false;
#endif
}
