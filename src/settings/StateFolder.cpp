/*
 * Resolves the per-user state folder and returns it only once ensurePrivateFolder accepts it, so
 * callers must check for an empty result before building a path from it.
 */
#include "settings/StateFolder.h"

#include "data/FileLocations.h"

#include <QDir>
#include <QtGlobal>

QString userStateFolder()
{
    // An unset variable reads as empty and takes the home default.
    QString base = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    // The XDG rule: a relative value is invalid and ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    const QString folder = QDir::cleanPath(QDir(base).filePath(QStringLiteral("mirovane")));
    if (!ensurePrivateFolder(folder)) {
        qWarning("Not using '%s': it is not a private folder of this user", qPrintable(folder));
        return QString();
    }
    return folder;
}
