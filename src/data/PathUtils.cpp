/*
 * Splits, joins and converts stored path text; only uniqueFilePath checks whether a file exists.
 * The functions keep no state between calls, so they can be called in any order. rebasePath chains
 * makeRelativePath and resolveRelativePath, which both hand back the trimmed path when they cannot
 * work on it. isSameFilePath and uniqueFilePath compare through comparablePath, so both judge
 * equality alike.
 */
#include "data/PathUtils.h"

#include <QDir>
#include <QFileInfo>

void appendDirSeparator(QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return;
    path.append(QDir::separator());
}

QString fileSuffixLower(const QString &path)
{
    return QFileInfo(path).suffix().trimmed().toLower();
}

QString pathDirectoryPart(const QString &path)
{
    // A "/" anywhere wins over a later "\": "a/b\c" gives "a/".
    int index = path.lastIndexOf(QLatin1Char('/'));
    if (index < 0)
        index = path.lastIndexOf(QLatin1Char('\\'));
    if (index < 0 || index == path.size() - 1)
        return path;
    return path.left(index + 1);
}

bool isWindowsShapedPath(const QString &path)
{
    if (path.startsWith(QLatin1String("\\\\")))
        return true;
    // A bare "C:" passes, while "C:x" does not, since a third character must be a separator.
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter()
        && (path.size() == 2 || path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'));
}

QString normalizeStoredPath(const QString &path)
{
    if (!path.contains(QLatin1Char('\\')) || isWindowsShapedPath(path))
        return path;
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString resolveRelativePath(const QString &path, const QString &baseFolder)
{
    const QString p = path.trimmed();
    // On Unix QDir does not count "C:\x" as absolute, so without the last test it would be joined
    // to the base folder.
    if (p.isEmpty() || QDir::isAbsolutePath(p) || isWindowsShapedPath(p))
        return p;
    const QString base = baseFolder.trimmed();
    if (!QDir::isAbsolutePath(base))
        return p;
    return QDir::cleanPath(QDir(base).absoluteFilePath(p));
}

QString makeRelativePath(const QString &path, const QString &baseFolder)
{
    const QString p = path.trimmed();
    if (!QDir::isAbsolutePath(p))
        return p;
    const QString base = baseFolder.trimmed();
    if (!QDir::isAbsolutePath(base))
        return p;
    return QDir(base).relativeFilePath(p);
}

QString rebasePath(const QString &path, const QString &oldBaseFolder, const QString &newBaseFolder)
{
    if (path.isEmpty())
        return QString();
    if (oldBaseFolder.isEmpty() || newBaseFolder.isEmpty())
        return path;
    if (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\")))
        return path;
    // "/a/x/f" moved from "/a" to "/b" becomes "x/f", then "/b/x/f". A path that is already
    // relative passes the first step unchanged and is resolved against the new base.
    return resolveRelativePath(makeRelativePath(path, oldBaseFolder), newBaseFolder);
}

namespace {

QString comparablePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool isSameFilePath(const QString &a, const QString &b)
{
    return comparablePath(a) == comparablePath(b);
}

QString uniqueFilePath(const QString &folder, const QString &baseName, const QString &suffix,
                       const QStringList &takenPaths)
{
    QString prefix = QFileInfo(folder).absoluteFilePath();
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix.append(QLatin1Char('/'));
    const QString ending = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;

    // Converted once up front, so that each candidate needs only its own conversion.
    QStringList taken;
    taken.reserve(takenPaths.size());
    for (const QString &path : takenPaths)
        taken.append(comparablePath(path));

    // Returning a taken name would let the caller overwrite a file, so the count has no upper bound.
    for (qint64 i = 0;; ++i) {
        const QString name = i == 0 ? baseName : baseName + QString::number(i);
        const QString candidate = prefix + name + ending;
        // A taken path may not exist on disk yet, so both tests are needed.
        if (!taken.contains(comparablePath(candidate)) && !QFileInfo::exists(candidate))
            return candidate;
    }
}

QString safePathComponent(const QString &value)
{
    QString result = value;
    for (QChar &c : result) {
        const ushort u = c.unicode();
        if (u == '/' || u == '\\' || u == ':' || u < 0x20 || u == 0x7F)
            c = QLatin1Char('_');
    }
    // Pairs are replaced from the left: "..." becomes "__." and a single dot stays.
    result.replace(QLatin1String(".."), QLatin1String("__"));
    return result;
}
