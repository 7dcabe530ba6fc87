// WriterBuffer: the text of many rows handed to the stream in large pieces, or UTF-8 written
// straight to the device; a file that replaces another is sent to the disk in steps and synced
// on a thread of its own as it is written, so that the last sync before it takes the old one's
// place is short, and only the disk's own errors fail the write.
#include "io/WriterBuffer.h"

#include "io/Utf8Encode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QSysInfo>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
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

// The error every sync fails with, for tests (0: the system's own outcome).
std::atomic<int> failingSyncs{0};

// Makes the file's data stay on the disk; gives the error number of a failure (0: none).
int syncData(int handle)
{
    if (const int error = failingSyncs.load(std::memory_order_relaxed))
        return error;
#ifdef Q_OS_LINUX
    if (::fdatasync(handle) != 0)
        return errno;
#else
    Q_UNUSED(handle)
#endif
    return 0;
}

#ifdef Q_OS_LINUX
// Waits until the range is on the disk, having it written first where it is not; gives the error
// number of a failure (0: none).
int waitForRange(int handle, qint64 from, qint64 bytes)
{
    if (const int error = failingSyncs.load(std::memory_order_relaxed))
        return error;
    if (::sync_file_range(handle, from, bytes,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
        != 0)
        return errno;
    return 0;
}
#endif

// The error text of a device, which its class sets only for itself.
class ErrorText : public QIODevice
{
public:
    static void set(QIODevice &device, const QString &text) { (device.*(&ErrorText::setErrorString))(text); }
};

// Codecs that encode every character.
bool isUnicodeCodec(const QTextCodec *codec)
{
    switch (codec->mibEnum()) {
    case 106: // UTF-8
    case 1013: // UTF-16BE
    case 1014: // UTF-16LE
    case 1015: // UTF-16
    case 1017: // UTF-32
    case 1018: // UTF-32BE
    case 1019: // UTF-32LE
    case 114: // GB18030
        return true;
    default:
        return false;
    }
}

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
            const int error = syncData(m_handle);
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

void WriterBuffer::setFailingSyncs(int error)
{
    failingSyncs.store(error, std::memory_order_relaxed);
}

WriterBuffer::WriterBuffer(QTextStream &stream, bool bom, const QString &codecName)
    : m_stream(stream)
{
    // An unknown codec name leaves the stream's codec as it is.
    if (QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1()))
        m_stream.setCodec(codec);
    m_text.reserve(FlushSize + 4096);
    m_replaced = qobject_cast<QSaveFile *>(m_stream.device());
    if (m_stream.device() && m_stream.codec() && m_stream.codec()->mibEnum() == 106) {
        m_stream.flush();
        m_device = m_stream.device();
        if (m_replaced)
            m_syncedHandle = m_replaced->handle();
        if (bom)
            writeToDevice("\xEF\xBB\xBF", 3);
        return;
    }
    if (m_stream.device() && m_stream.codec()) {
        m_stream.flush();
        m_device = m_stream.device();
        m_codec = m_stream.codec();
        if (m_replaced)
            m_syncedHandle = m_replaced->handle();
        // A Unicode codec writes its byte-order mark with its first piece, unless told not to.
        m_state = std::make_unique<QTextCodec::ConverterState>(bom ? QTextCodec::DefaultConversion
                                                                   : QTextCodec::IgnoreHeader);
        m_checkEncodable = !isUnicodeCodec(m_codec);
        if (m_checkEncodable)
            findAsciiLacked();
        const int mib = m_codec->mibEnum();
        m_utf32 = mib == 1017 || mib == 1018 || mib == 1019;
        m_utf32BigEndian = mib == 1018 || (mib == 1017 && QSysInfo::ByteOrder == QSysInfo::BigEndian);
        m_utf32Mark = bom;
        return;
    }
    m_stream.setGenerateByteOrderMark(bom);
}

WriterBuffer::~WriterBuffer()
{
    // Not made to stay on the disk: a writer that went without finishing, ended by a stop or the
    // memory limit, leaves its file to be dropped, and should end at once.
    finish(false);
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
    m_durable = false;
    if (m_codec) {
        // A codec short of Unicode looks at every character beyond ASCII, lone surrogates among
        // them; for the others only these are looked for, in place (U+FFFD takes the one unit).
        QString replaced;
        bool changed = false;
        if (m_checkEncodable)
            changed = replaceLacking(m_text, replaced, m_references);
        else
            m_loneSurrogates += replaceLoneSurrogates(m_text);
        const QString &text = changed ? replaced : m_text;
        const QByteArray bytes = m_utf32 ? encodeUtf32(text) : m_codec->fromUnicode(text.constData(), text.size(), m_state.get());
        writeToDevice(bytes.constData(), bytes.size());
    } else if (m_device) {
        // Encoded here, lone surrogates as U+FFFD as they are met, into memory kept for the next piece.
        const size_t room = size_t(m_text.size()) * 3;
        if (m_utf8Room < room) {
            m_utf8.reset(new char[room]);
            m_utf8Room = room;
        }
        const char *end = encodeUtf8(m_utf8.get(), m_text.constData(), m_text.size(), &m_loneSurrogates);
        writeToDevice(m_utf8.get(), end - m_utf8.get());
    } else {
        m_loneSurrogates += replaceLoneSurrogates(m_text);
        m_stream << m_text;
    }
    m_text.resize(0); // keeps the capacity for the next piece
}

void WriterBuffer::findAsciiLacked()
{
    // An encoding of ASCII writes its printable characters as themselves.
    m_asciiBased = true;
    for (ushort u = 0x20; u < 0x7F && m_asciiBased; ++u) {
        const QChar c(u);
        const QByteArray bytes = m_codec->fromUnicode(&c, 1);
        m_asciiBased = bytes.size() == 1 && uchar(bytes.at(0)) == u;
    }
    // The controls U+0080 to U+009F are bytes of their own only where every byte of that range
    // reads as the control of its value (the ISO 8859 encodings): elsewhere a reader takes their
    // byte for another character, or for the first byte of one, or refuses it.
    m_holdsC1 = true;
    for (int b = 0x80; b < 0xA0 && m_holdsC1; ++b) {
        const QString read = m_codec->toUnicode(QByteArray(1, char(b)));
        m_holdsC1 = read.size() == 1 && read.at(0).unicode() == b;
    }
    m_holdsPrintableAscii = true;
    for (ushort u = 0; u < 0x80; ++u) {
        const QChar c(u);
        const bool lacked = !m_codec->canEncode(c) || !readsBack(QStringView(&c, 1));
        m_asciiLacked[u] = lacked ? 1 : 0;
        m_anyAsciiLacked = m_anyAsciiLacked || lacked;
        if (lacked && u >= 0x20 && u < 0x7F)
            m_holdsPrintableAscii = false;
    }
}

const QChar *WriterBuffer::skipHeldAscii(const QChar *p, const QChar *end) const
{
    if (!m_holdsPrintableAscii)
        return p;
    const ushort *u = reinterpret_cast<const ushort *>(p);
    const ushort *const e = reinterpret_cast<const ushort *>(end);
#ifdef __SSE2__
    // Compared as signed: units from 0x8000 on are below 0x20 too.
    const __m128i below = _mm_set1_epi16(0x20);
    const __m128i above = _mm_set1_epi16(0x7E);
    while (e - u >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u));
        const __m128i outside = _mm_or_si128(_mm_cmplt_epi16(v, below), _mm_cmpgt_epi16(v, above));
        if (_mm_movemask_epi8(outside) != 0)
            break;
        u += 8;
    }
#endif
    while (u != e && *u >= 0x20 && *u < 0x7F)
        ++u;
    return reinterpret_cast<const QChar *>(u);
}

bool WriterBuffer::readsBack(QStringView character)
{
    const QByteArray bytes = m_codec->fromUnicode(character.data(), int(character.size()));
    if (m_codec->toUnicode(bytes) != character)
        return false;
    const ushort u = character.at(0).unicode();
    if (m_asciiBased) {
        // A byte of ASCII is that character to every reader of an encoding of ASCII.
        const bool asciiByte = bytes.size() == 1 && uchar(bytes.at(0)) < 0x80;
        if (u < 0x80 ? !(asciiByte && uchar(bytes.at(0)) == u) : asciiByte)
            return false;
    }
    return !(u >= 0x80 && u <= 0x9F) || m_holdsC1;
}

bool WriterBuffer::canEncode(const QChar *c, int units)
{
    if (units == 1) {
        if (c->unicode() < 0x80)
            return !m_asciiLacked[c->unicode()];
        if (m_encodable.isEmpty())
            m_encodable = QByteArray(0x10000, '\0');
        char &known = m_encodable.data()[c->unicode()];
        if (known == 0)
            known = m_codec->canEncode(*c) && readsBack(QStringView(c, 1)) ? 1 : 2;
        return known == 1;
    }
    const uint code = QChar::surrogateToUcs4(c[0], c[1]);
    auto found = m_encodableBeyond.constFind(code);
    if (found == m_encodableBeyond.constEnd()) {
        const QStringView pair(c, 2);
        found = m_encodableBeyond.insert(code, m_codec->canEncode(pair) && readsBack(pair));
    }
    return found.value();
}

namespace {

// The UTF-16 units of the character at p: 2 for a pair of surrogates, else 1 (half a pair alone is
// no character, and every codec writes it as "?").
int unitsAt(const QChar *p, const QChar *end)
{
    return p->isHighSurrogate() && p + 1 != end && p[1].isLowSurrogate() ? 2 : 1;
}

} // namespace

bool WriterBuffer::holds(QStringView character)
{
    if (character.isEmpty() || (character.size() == 1 && character.at(0).isSurrogate()))
        return false;
    if (!m_checkEncodable)
        return true;
    return canEncode(character.data(), int(character.size()));
}

void WriterBuffer::appendLoneReplacement(QString &out, bool references, bool counted)
{
    if (counted)
        ++m_loneSurrogates;
    const QChar replacement(QChar::ReplacementCharacter);
    if (canEncode(&replacement, 1)) {
        out += replacement;
    } else if (references) {
        out += QLatin1String("&#xFFFD;");
    } else {
        out += QLatin1Char('?');
        if (counted)
            m_loneAsQuestionMark = true;
    }
}

bool WriterBuffer::replaceLacking(QStringView text, QString &replaced, bool references, bool counted,
                                  bool (*escaped)(ushort))
{
    const QChar *const begin = text.data();
    const QChar *const end = begin + text.size();
    // Half a pair alone is lacked too: no codec holds it.
    auto lacked = [&](const QChar *p, int units) {
        const ushort u = p->unicode();
        if (u < 0x80 && (!m_anyAsciiLacked || !m_asciiLacked[u]))
            return false;
        if (escaped && units == 1 && escaped(u))
            return false;
        return (units == 1 && p->isSurrogate()) || !canEncode(p, units);
    };
    // Most text holds no character the codec lacks: it is looked at once, and left as it is.
    const QChar *p = begin;
    int units = 1;
    for (; p != end; p += units) {
        p = skipHeldAscii(p, end);
        if (p == end)
            break;
        units = p->unicode() < 0x80 ? 1 : unitsAt(p, end);
        if (lacked(p, units))
            break;
    }
    if (p == end)
        return false;
    replaced.clear();
    replaced.reserve(int(text.size()) + 64);
    replaced.append(begin, int(p - begin));
    for (; p != end; p += units) {
        units = p->unicode() < 0x80 ? 1 : unitsAt(p, end);
        if (!lacked(p, units)) {
            replaced.append(p, units);
        } else if (units == 1 && p->isSurrogate()) {
            appendLoneReplacement(replaced, references, counted);
        } else if (references) {
            const uint code = units == 2 ? QChar::surrogateToUcs4(p[0], p[1]) : p->unicode();
            replaced += QLatin1String("&#x");
            replaced += QString::number(code, 16).toUpper();
            replaced += QLatin1Char(';');
        } else {
            // One "?" for a character, whichever codec.
            replaced += QLatin1Char('?');
            if (counted)
                ++m_replacedCharacters;
        }
    }
    return true;
}

QStringView WriterBuffer::asEncoded(QStringView text, QString &scratch, bool (*escaped)(ushort))
{
    if (!m_checkEncodable || !replaceLacking(text, scratch, false, true, escaped))
        return text;
    return scratch;
}

QStringView WriterBuffer::asWritten(QStringView text, QString &scratch)
{
    if (!m_checkEncodable || !replaceLacking(text, scratch, m_references, false))
        return text;
    return scratch;
}

// Qt's UTF-32 codec leaves four bytes of whatever the memory held at the end of its output for
// every pair of surrogates it meets: UTF-32 is encoded here (the byte-order mark first, when asked
// for; half a pair as U+FFFD, as the codec writes it).
QByteArray WriterBuffer::encodeUtf32(const QString &text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 4);
    auto put = [&](uint code) {
        const char b[4] = {char(code >> 24), char((code >> 16) & 0xFF), char((code >> 8) & 0xFF), char(code & 0xFF)};
        if (m_utf32BigEndian)
            bytes.append(b, 4);
        else
            bytes.append(b[3]).append(b[2]).append(b[1]).append(b[0]);
    };
    if (m_utf32Mark) {
        put(0xFEFF);
        m_utf32Mark = false;
    }
    const QChar *const end = text.constData() + text.size();
    for (const QChar *p = text.constData(); p != end; ++p) {
        if (p->isHighSurrogate() && p + 1 != end && p[1].isLowSurrogate()) {
            put(QChar::surrogateToUcs4(p[0], p[1]));
            ++p;
        } else {
            put(p->isSurrogate() ? 0xFFFD : p->unicode());
        }
    }
    return bytes;
}

QString WriterBuffer::encodingWarning() const
{
    QStringList parts;
    if (m_replacedCharacters > 0)
        parts << QStringLiteral("%1 character(s) that the encoding '%2' cannot hold were written as '?'")
                     .arg(QString::number(m_replacedCharacters), QString::fromLatin1(m_stream.codec()->name()));
    if (m_loneSurrogates > 0)
        parts << loneSurrogatesText(m_loneSurrogates,
                                    m_loneAsQuestionMark ? QStringLiteral("'?'") : QStringLiteral("U+FFFD"));
    return parts.isEmpty() ? QString() : parts.join(QLatin1String("; ")) + QLatin1Char('.');
}

void WriterBuffer::appendEncodingWarning(QStringList *warnings) const
{
    const QString warning = encodingWarning();
    if (warnings && !warning.isEmpty())
        warnings->append(warning);
}

namespace {

// The first surrogate from p on, end when there is none: most text holds none, and is looked at
// eight units at a time.
const ushort *firstSurrogate(const ushort *p, const ushort *end)
{
#ifdef __SSE2__
    const __m128i mask = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    while (end - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, mask), surrogate)) != 0)
            break;
        p += 8;
    }
#endif
    for (; p != end; ++p) {
        if ((*p & 0xF800) == 0xD800)
            return p;
    }
    return end;
}

} // namespace

int replaceLoneSurrogates(QString &text, QChar replacement)
{
    const ushort *units = reinterpret_cast<const ushort *>(text.constData());
    const qsizetype size = text.size();
    const ushort *p = firstSurrogate(units, units + size);
    int count = 0;
    ushort *changed = nullptr; // the text's own units, once it holds one to replace
    while (p != units + size) {
        if (QChar::isHighSurrogate(*p) && p + 1 != units + size && QChar::isLowSurrogate(p[1])) {
            p += 2;
        } else {
            const qsizetype at = p - units;
            if (!changed) {
                changed = reinterpret_cast<ushort *>(text.data());
                units = changed;
            }
            changed[at] = replacement.unicode();
            ++count;
            p = units + at + 1;
        }
        p = firstSurrogate(p, units + size);
    }
    return count;
}

QString loneSurrogatesText(qint64 count, const QString &writtenAs)
{
    if (count <= 0)
        return QString();
    return QStringLiteral("%1 lone surrogate(s) (half of a character of two UTF-16 units, which no encoding holds) "
                          "were written as %2")
        .arg(QString::number(count), writtenAs);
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
    m_durable = false;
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
            if (const int error = waitForRange(m_syncedHandle, m_leftCache, settled - m_leftCache))
                syncFailed(error);
            ::posix_fadvise(m_syncedHandle, m_leftCache, settled - m_leftCache, POSIX_FADV_DONTNEED);
            m_leftCache = settled;
            // The blocks the file system gave the bytes written are recorded now, and the disk's
            // cache emptied, a step at a time, rather than all in the sync at the end (some tenths
            // of a second for a gigabyte, on the run's last stretch).
            if (settled - m_lastSynced >= step)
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
        // No thread to be had: this one syncs, fewer times, and waits for it.
        syncFailed(syncData(m_syncedHandle));
        m_lastSynced = settled;
    }
#else
    Q_UNUSED(settled)
#endif
}

namespace {

// Only the disk's own errors fail a write: a file that cannot be synced at all (not a file on a
// disk) is written as before.
bool isDiskError(int error)
{
    return error == EIO || error == ENOSPC || error == EDQUOT;
}

QString diskErrorText(const QString &path, int error)
{
    return QStringLiteral("Could not write '%1' to the disk: %2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), qt_error_string(error));
}

} // namespace

QString WriterBuffer::syncWholeFile(int handle, const QString &path)
{
    const int error = syncData(handle);
    return isDiskError(error) ? diskErrorText(path, error) : QString();
}

QString WriterBuffer::syncWholeFile(const QString &path, const QString &target)
{
#ifdef Q_OS_LINUX
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return QString(); // nothing to sync where it cannot be opened: the rename will tell
    const QString error = syncWholeFile(handle, target);
    ::close(handle);
    return error;
#else
    Q_UNUSED(path)
    Q_UNUSED(target)
    return QString();
#endif
}

void WriterBuffer::syncFailed(int error)
{
    if (!isDiskError(error))
        return;
    m_failed = true;
    if (m_syncError == 0)
        m_syncError = error;
}

void WriterBuffer::finish()
{
    finish(true);
}

void WriterBuffer::finish(bool durable)
{
    flush();
    m_stream.flush();
    if (m_syncs) {
        syncFailed(m_syncs->stop());
        m_syncs.reset();
    }
    // The sync of the file before it takes the old one's place is this one: the file's own sync
    // at its commit reports no failure, and the file would replace the old one though its end
    // never reached the disk. The bytes the device still holds go first.
    if (durable && m_replaced && m_replaced->isOpen() && !m_failed && !m_durable) {
        if (!m_replaced->flush())
            m_failed = true;
        else
            syncFailed(syncData(m_replaced->handle()));
        m_durable = !m_failed;
    }
    if (m_syncError != 0 && m_replaced)
        ErrorText::set(*m_replaced, diskErrorText(m_replaced->fileName(), m_syncError));
    // A failed device write shows in the stream's status, as it would for the stream's own writes.
    if (m_failed)
        m_stream.setStatus(QTextStream::WriteFailed);
}

void reportWriterProgress(const WriteProgress &progress, int row, int rowCount)
{
    if (progress && row % 1000 == 0)
        progress(row, rowCount);
}
