#include "data/FileLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "data/PathUtils.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Folders
{
    QString doc;
    QString data;
    QString output;
};

Folders &folders()
{
    static Folders value;
    return value;
}

QString withClosingSeparator(QString folder)
{
    folder = QDir::toNativeSeparators(folder);
    appendDirSeparator(folder);
    return folder;
}

// The folder of the path, or the user's own folder when it does not exist, with a closing separator.
QString folderToRemember(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    return QFileInfo(folder).isDir() ? withClosingSeparator(folder) : userFolder();
}

QStringList &temporaryFiles()
{
    static QStringList files;
    return files;
}

void deleteTemporaryFiles()
{
    // A file that cannot be deleted is left.
    for (const QString &path : qAsConst(temporaryFiles()))
        QFile::remove(path);
    temporaryFiles().clear();
}

void registerTemporaryFileCleanup()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qAddPostRoutine(deleteTemporaryFiles);
}

} // namespace

QString programFolder()
{
    return withClosingSeparator(QDir(QCoreApplication::applicationDirPath()).absolutePath());
}

QString userFolder()
{
    // Many systems name a Documents folder that was never made; a dialog there would open anywhere.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return withClosingSeparator(documents);
    return withClosingSeparator(QDir::homePath());
}

QString lastDocDir()
{
    return folders().doc;
}

QString lastDataDir()
{
    return folders().data;
}

QString lastOutputDir()
{
    return folders().output;
}

void setLastDocDir(const QString &path)
{
    folders().doc = folderToRemember(path);
}

void setLastDataDir(const QString &path)
{
    folders().data = folderToRemember(path);
}

void setLastOutputDir(const QString &path)
{
    folders().output = folderToRemember(path);
}

bool isPrivateFolder(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

bool ensurePrivateFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat info;
    if (::lstat(QFile::encodeName(absolute).constData(), &info) != 0) {
        QDir().mkpath(QFileInfo(absolute).absolutePath());
        // mkdir with the mode itself: the folder is never open to others, not even for a moment.
        if (::mkdir(QFile::encodeName(absolute).constData(), 0700) != 0 && errno != EEXIST)
            return false;
        ::chmod(QFile::encodeName(absolute).constData(), 0700);
    }
    return isPrivateFolder(absolute);
}

// Other users cannot plant or read files there: a folder of the expected name that someone else
// made (or a link to elsewhere) is passed over for a fresh one with an unpredictable name.
QString privateTempFolder()
{
    static QString fresh;
    if (!fresh.isEmpty() && isPrivateFolder(fresh))
        return fresh;
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::tempPath();
    const QString folder = QDir(base).filePath(QStringLiteral("mirovane-%1").arg(::geteuid()));
    if (ensurePrivateFolder(folder))
        return folder;
    QByteArray pattern = QFile::encodeName(folder + QLatin1String("-XXXXXX"));
    if (::mkdtemp(pattern.data())) {
        fresh = QFile::decodeName(pattern);
        return fresh;
    }
    pattern = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("mirovane-%1-XXXXXX").arg(::geteuid())));
    if (::mkdtemp(pattern.data()))
        fresh = QFile::decodeName(pattern);
    return fresh;
}

QString newTempFilePath(const QString &suffix)
{
    const QDir folder(privateTempFolder());
    for (int n = 1;; ++n) {
        const QString path = QDir::toNativeSeparators(
            folder.filePath(QStringLiteral("mirovane_%1.%2").arg(n).arg(suffix)));
        if (QFileInfo::exists(path))
            continue;
        if (temporaryFiles().contains(path))
            continue;
        temporaryFiles().append(path);
        registerTemporaryFileCleanup();
        return path;
    }
}

bool writeFully(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}
