#include "io/WriterBuffer.h"

#include <QIODevice>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Text is sent to the disk in steps of this many bytes.
std::atomic<qint64> stepToDisk{qint64(32) << 20};

// Text written is handed to the disk at least this often, whatever the step: the sync before the
// file takes the old one's place then waits for a few megabytes at most rather than for up to a
// step of them, which the disk could have taken while the rest was made.
constexpr qint64 mostUnsent = qint64(4) << 20;

// A file synced on the way by the thread that writes it (where the syncs could have no thread of
// their own) is synced every this many steps.
constexpr qint64 syncedSteps = 4;

} // namespace

// Syncs of a file, one after the other on a thread of their own, as they are asked for. A sync
// asked for while one runs follows it (however many were asked for meanwhile): each covers all
// that was written before it started.
class WriterBuffer::Syncs
{
public:
    explicit Syncs(int handle) : m_handle(handle), m_thread([this]() { run(); }) {}
    ~Syncs() { stop(); }
    Syncs(const Syncs &) = delete;
    Syncs &operator=(const Syncs &) = delete;

    void ask()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_asked = true;
        }
        m_wake.notify_one();
    }

    // Waits for the sync running, if any, and ends the thread; a sync asked for and not begun is
    // left to the file's last one. Gives the error of the first sync that failed (0: none did).
    int stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this]() { return m_stopping || m_asked; });
            if (m_stopping)
                return;
            m_asked = false;
            lock.unlock();
            int error = 0;
#ifdef Q_OS_LINUX
            if (::fdatasync(m_handle) != 0)
                error = errno;
#endif
            lock.lock();
            if (error != 0 && m_error == 0)
                m_error = error;
        }
    }

    const int m_handle;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_stopping = false;
    int m_error = 0;
    // Last: it starts once the rest is made.
    std::thread m_thread;
};

qint64 WriterBuffer::diskStep()
{
    return stepToDisk.load(std::memory_order_relaxed);
}

void WriterBuffer::setDiskStep(qint64 bytes)
{
    stepToDisk.store(bytes, std::memory_order_relaxed);
}

WriterBuffer::WriterBuffer(QTextStream &stream, bool bom, const QString &codecName)
    : m_stream(stream)
{
    // An unknown codec name leaves the stream's codec as it is.
    if (QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1()))
        m_stream.setCodec(codec);
    m_text.reserve(FlushSize + 4096);
    if (m_stream.device() && m_stream.codec() && m_stream.codec()->mibEnum() == 106) {
        m_stream.flush();
        m_device = m_stream.device();
        if (auto *saveFile = qobject_cast<QSaveFile *>(m_device))
            m_syncedHandle = saveFile->handle();
        if (bom)
            writeToDevice("\xEF\xBB\xBF", 3);
        return;
    }
    m_stream.setGenerateByteOrderMark(bom);
}

WriterBuffer::~WriterBuffer()
{
    finish();
}

void WriterBuffer::appendSpaces(int n)
{
    for (int i = 0; i < n; ++i)
        m_text += QLatin1Char(' ');
}

void WriterBuffer::flush()
{
    if (m_text.isEmpty())
        return;
    if (m_device) {
        const QByteArray bytes = m_text.toUtf8();
        writeToDevice(bytes.constData(), bytes.size());
    }
    else
        m_stream << m_text;
    m_text.resize(0); // keeps the capacity for the next piece
}

void WriterBuffer::writeBytes(const char *data, qint64 size)
{
    flush();
    if (size > 0)
        writeToDevice(data, size);
}

void WriterBuffer::writeToDevice(const char *data, qint64 size)
{
    if (m_device->write(data, size) != size)
        m_failed = true;
    m_writtenBytes += size;
#ifdef Q_OS_LINUX
    // Only starts the writing to the disk; the sync at the end still waits for all of it. The
    // last bytes may still be in the device's buffer: asking for them too costs nothing.
    const qint64 step = diskStep();
    if (m_syncedHandle >= 0 && m_writtenBytes - m_sentToDisk >= std::min(step, mostUnsent)) {
        ::sync_file_range(m_syncedHandle, m_sentToDisk, m_writtenBytes - m_sentToDisk, SYNC_FILE_RANGE_WRITE);
        m_sentToDisk = m_writtenBytes;
        // What was sent two steps before is on the disk, or nearly: once it is, its pages leave
        // the cache, and the next steps' pages are made of theirs. A large file would otherwise
        // take memory the system has not touched for a while for every page it writes: under a
        // hypervisor that takes back idle memory, each such page costs tens of microseconds
        // before the first byte is copied into it, many times its copy.
        const qint64 settled = m_sentToDisk - 2 * step;
        if (settled > m_leftCache) {
            // The file's data is written to the disk now or never: an error shows here once, and
            // no more in the sync at the end.
            if (::sync_file_range(m_syncedHandle, m_leftCache, settled - m_leftCache,
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
                != 0)
                syncFailed(errno);
            ::posix_fadvise(m_syncedHandle, m_leftCache, settled - m_leftCache, POSIX_FADV_DONTNEED);
            m_leftCache = settled;
            // The blocks the file system gave the bytes written are recorded now, and the disk's
            // cache emptied, a step at a time, rather than all in the sync at the end (some tenths
            // of a second for a gigabyte, on the run's last stretch).
            if (m_syncedOnTheWay && settled - m_lastSynced >= step)
                syncOnTheWay(settled);
        }
    }
#endif
}

void WriterBuffer::syncOnTheWay(qint64 settled)
{
#ifdef Q_OS_LINUX
    if (!m_syncs && !m_noSyncThread) {
        try {
            m_syncs = std::make_unique<Syncs>(m_syncedHandle);
        } catch (const std::system_error &) {
            m_noSyncThread = true;
        }
    }
    if (m_syncs) {
        m_syncs->ask();
        m_lastSynced = settled;
    } else if (settled - m_lastSynced >= syncedSteps * diskStep()) {
        if (::fdatasync(m_syncedHandle) != 0)
            syncFailed(errno);
        m_lastSynced = settled;
    }
#else
    Q_UNUSED(settled)
#endif
}

void WriterBuffer::syncFailed(int error)
{
    // Only the disk's own errors: a file that cannot be synced at all (not a file on a disk) is
    // written as before.
    if (error == EIO || error == ENOSPC || error == EDQUOT)
        m_failed = true;
}

void WriterBuffer::finish()
{
    flush();
    m_stream.flush();
    if (m_syncs) {
        syncFailed(m_syncs->stop());
        m_syncs.reset();
    }
    // A failed device write shows in the stream's status, as it would for the stream's own writes.
    if (m_failed)
        m_stream.setStatus(QTextStream::WriteFailed);
}

void reportWriterProgress(const WriteProgress &progress, int row, int rowCount)
{
    if (progress && row % 1000 == 0)
        progress(row, rowCount);
}
