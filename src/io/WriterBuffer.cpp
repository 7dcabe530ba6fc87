#include "io/WriterBuffer.h"

#include <QIODevice>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>
#include <atomic>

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

// A file synced on the way is synced every this many steps.
constexpr qint64 syncedSteps = 4;

} // namespace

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
            ::sync_file_range(m_syncedHandle, m_leftCache, settled - m_leftCache,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            ::posix_fadvise(m_syncedHandle, m_leftCache, settled - m_leftCache, POSIX_FADV_DONTNEED);
            m_leftCache = settled;
            // The blocks the file system gave the bytes written are recorded now, a few steps at a
            // time, rather than all in the sync at the end (some tenths of a second for a
            // gigabyte, on the run's last stretch).
            if (m_syncedOnTheWay && settled - m_lastSynced >= syncedSteps * step) {
                ::fdatasync(m_syncedHandle);
                m_lastSynced = settled;
            }
        }
    }
#endif
}

void WriterBuffer::finish()
{
    flush();
    m_stream.flush();
    // A failed device write shows in the stream's status, as it would for the stream's own writes.
    if (m_failed)
        m_stream.setStatus(QTextStream::WriteFailed);
}

void reportWriterProgress(const WriteProgress &progress, int row, int rowCount)
{
    if (progress && row % 1000 == 0)
        progress(row, rowCount);
}
