/*
 * Holds a document through an open, locked descriptor and saves by swapping in a complete new
 * file. open and close change the descriptor and the path together, so the two stay in step. A
 * save writes a temporary file beside the target and renames it into place. If the handle is open
 * on that path, the new file is locked before the rename, so the name does not point to an
 * unlocked file in between.
 */
#include "graph/DocumentHandle.h"

#include "data/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A whole-file lock tied to this open file: closing some other descriptor of the same file (as
// record locks would) does not release it.
bool lockWhole(int fd)
{
    // LOCK_NB makes a held lock an immediate failure instead of a wait.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

DocumentHandle::~DocumentHandle()
{
    close();
}

bool DocumentHandle::open(const QString &path, QString *errorMessage)
{
    // The earlier document is given up first, so a failed open does not leave the handle on the
    // old file.
    close();
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Can't open file '%1'.").arg(nativePath(path));
        return false;
    }
    if (!lockWhole(fd)) {
        ::close(fd);
        if (errorMessage)
            *errorMessage = QStringLiteral("File '%1' is in use by another process.").arg(nativePath(path));
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void DocumentHandle::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool DocumentHandle::replaceContents(const QString &path, const QByteArray &bytes, QString *errorMessage)
{
    const QFileInfo info(path);
    // The temporary file sits in the target's folder because rename cannot cross file systems.
    const QString tempPattern = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX");
    QByteArray tempName = QFile::encodeName(tempPattern);
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Can't open file '%1' to write.").arg(nativePath(path));
        return false;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Keep the permissions of the file being replaced (mkstemp makes it private).
    struct stat old;
    if (::stat(QFile::encodeName(path).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else
        ::fchmod(fd, 0644);

    // Absolute forms are compared so that a relative and a full spelling of one path match.
    const bool keepOpen = m_fd >= 0 && QFileInfo(m_path).absoluteFilePath() == info.absoluteFilePath();
    QString failure;
    // The messages take errno here, before the close and unlink below can change it.
    if (keepOpen && !lockWhole(fd))
        failure = QStringLiteral("Can't save to file. %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    else if (!writeFully(fd, bytes) || ::fsync(fd) != 0)
        failure = QStringLiteral("Can't save to file. %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    else if (::rename(tempName.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        failure = QStringLiteral("Can't commit to file. %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!failure.isEmpty()) {
        ::close(fd);
        ::unlink(tempName.constData());
        if (errorMessage)
            *errorMessage = failure;
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    if (keepOpen) {
        ::close(m_fd);
        m_fd = fd;
    } else {
        ::close(fd);
    }
    return true;
}

bool DocumentHandle::isLockedElsewhere(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A lock held through a handle in this same process counts too, since flock treats separate
    // opens as separate holders. Closing the probe gives back a lock it gained.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}
