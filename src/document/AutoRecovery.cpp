/*
 * Keeps one recovery copy of the open document in the user's state folder, reports its age, and
 * counts running instances of the program. The functions that touch the copy start from the same
 * path and treat an empty path as having no usable place for it. Reading its age, offering it and
 * replacing it also require a regular file owned by the effective user. Saving goes through a
 * temporary file that is renamed over the copy.
 */
#include "document/AutoRecovery.h"

#include "data/FileLocations.h"
#include "document/DocumentWriter.h"
#include "settings/StateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtMath>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The function-local static is built on first use and shared by the setter and
// runningInstanceCount(); while it is empty, /proc is scanned instead.
std::function<int()> &instanceCounter()
{
    static std::function<int()> counter;
    return counter;
}

// lstat of the copy: true only for the user's own regular file.
bool ownRegularFile(const QString &path, struct stat *info)
{
    // lstat does not follow a symbolic link, so a link at this path fails S_ISREG even when its
    // target is the user's own file.
    if (::lstat(QFile::encodeName(path).constData(), info) != 0)
        return false;
    return S_ISREG(info->st_mode) && info->st_uid == ::geteuid();
}


// The processes whose executable is the same file as this one's.
int countInstancesFromProc()
{
    // stat follows the exe link to the executable itself, so device and inode together identify
    // the program whatever path started it. A result of 0 means the count could not be made.
    struct stat self;
    if (::stat("/proc/self/exe", &self) != 0)
        return 0;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return 0;
    int count = 0;
    while (const dirent *entry = ::readdir(proc)) {
        const char *name = entry->d_name;
        // Only all-digit names are process folders: "1234" has a span of 4 and a length of 4,
        // while "12a" has 2 against 3 and is skipped.
        if (!*name || std::strspn(name, "0123456789") != std::strlen(name))
            continue;
        const QByteArray exe = QByteArray("/proc/") + name + "/exe";
        struct stat other;
        // Processes of other users cannot be inspected; they are not this user's instances.
        if (::stat(exe.constData(), &other) == 0 && other.st_dev == self.st_dev && other.st_ino == self.st_ino)
            ++count;
    }
    ::closedir(proc);
    return count;
}

} // namespace

QString autoRecoveryPath()
{
    const QString folder = userStateFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1String("/MRVAutoRecovery.transform");
}

bool isAutoRecoveryPath(const QString &path)
{
    const QString recovery = autoRecoveryPath();
    if (recovery.isEmpty() || path.isEmpty())
        return false;
    // The comparison is textual: relative paths are completed from the current directory, but
    // symbolic links are not resolved.
    return QFileInfo(path).absoluteFilePath() == QFileInfo(recovery).absoluteFilePath();
}

bool autoRecoveryFileUsable()
{
    const QString path = autoRecoveryPath();
    struct stat info;
    return !path.isEmpty() && ownRegularFile(path, &info);
}

qint64 secondsSinceAutoRecoverySave()
{
    const QString path = autoRecoveryPath();
    struct stat info;
    if (path.isEmpty() || !ownRegularFile(path, &info))
        return -1;
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
    return modified.secsTo(QDateTime::currentDateTime());
}

void removeAutoRecoveryFile()
{
    const QString path = autoRecoveryPath();
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}

bool writeAutoRecoveryFile(const GraphScene &scene, const QString &notes, const BatchSettings &batch, bool autoRun,
                           QString *errorMessage)
{
    const QString path = autoRecoveryPath();
    if (path.isEmpty()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("the state folder is not a private folder of this user");
        return false;
    }
    struct stat existing;
    // A missing copy passes, since there is nothing to replace; only an existing entry that fails
    // the ownership or file type test stops the save.
    if (::lstat(QFile::encodeName(path).constData(), &existing) == 0 && !ownRegularFile(path, &existing)) {
        if (errorMessage)
            *errorMessage = QStringLiteral("the file is not a regular file of this user");
        return false;
    }
    const QByteArray text = DocumentWriter::documentText(scene, notes, batch, path, autoRun);

    // mkstemp creates the file with mode 0600; the rename makes the new copy appear whole or not at all.
    QByteArray tempName = QFile::encodeName(path + QLatin1String(".XXXXXX"));
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        if (errorMessage)
            *errorMessage = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0600);
    // The data is flushed before the rename, so the final name is not given to contents still
    // waiting to be written.
    bool written = writeFully(fd, text) && ::fsync(fd) == 0;
    // errno is saved at once because close may overwrite it before the message is made.
    int failure = written ? 0 : errno;
    ::close(fd);
    // The temporary name is the path plus a suffix, so both lie in one folder and rename can
    // replace the copy in a single step. On failure the former copy stays and the temporary file
    // is removed.
    if (written && ::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) {
        if (errorMessage)
            *errorMessage = QString::fromLocal8Bit(std::strerror(failure));
        ::unlink(tempName.constData());
        return false;
    }
    return true;
}

int runningInstanceCount()
{
    if (instanceCounter())
        return instanceCounter()();
    return countInstancesFromProc();
}

void setRunningInstanceCounter(std::function<int()> counter)
{
    instanceCounter() = std::move(counter);
}

// The unit is chosen before rounding, so 3599 seconds is 59.98 minutes and gives "60 minute(s)",
// while 5400 seconds is 1.5 hours and gives "2 hour(s)".
QString durationText(qint64 seconds)
{
    double x = double(seconds);
    if (x < 60)
        return QStringLiteral("%1 second(s)").arg(qRound64(x));
    x /= 60;
    if (x < 60)
        return QStringLiteral("%1 minute(s)").arg(qRound64(x));
    if (x / 60 < 24)
        return QStringLiteral("%1 hour(s)").arg(qRound64(x / 60));
    return QStringLiteral("%1 day(s)").arg(qRound64(x / 60 / 24));
}
