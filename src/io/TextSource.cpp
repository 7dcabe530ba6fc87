#include "io/TextSource.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextDecoder>

#include <algorithm>
#include <cstring>
#include <limits>

TextSource::TextSource(const QString &text) : m_text(text), m_totalLength(text.size()) {}

TextSource::TextSource(QIODevice *device, QTextCodec *codec, bool detectUnicode) : m_device(device)
{
    const QByteArray head = device->peek(4);
    if (detectUnicode) {
        QTextCodec *byMark = QTextCodec::codecForUtfText(head, nullptr);
        m_codec = (byMark && byMark->mibEnum() != 106) ? byMark : nullptr;
    } else {
        m_codec = codec ? codec : QTextCodec::codecForLocale();
        if (m_codec && m_codec->mibEnum() == 106)
            m_codec = nullptr;
    }
    if (!m_codec && head.startsWith("\xEF\xBB\xBF"))
        m_start = 3;
    const qint64 size = device->size();
    const QString name = codecName();
    if (name.contains(QLatin1String("-16")))
        m_totalLength = size / 2;
    else if (name.contains(QLatin1String("-32")))
        m_totalLength = size / 4;
    else
        m_totalLength = size;
}

TextSource::~TextSource() = default;

bool TextSource::isBytes() const
{
    return m_device && !m_codec && !m_decodeAlways;
}

QString TextSource::codecName() const
{
    if (!m_device)
        return QString();
    return m_codec ? QString::fromLatin1(m_codec->name()) : QStringLiteral("UTF-8");
}

void TextSource::rewind()
{
    m_textPos = 0;
    m_consumed = 0;
    m_carry.clear();
    m_carryText.clear();
    m_decoder.reset();
    if (m_device)
        m_device->seek(m_start);
}

int TextSource::readInto(char *dest, int maxBytes)
{
    maxBytes = std::max(1, maxBytes);
    const int carried = m_carry.size();
    if (carried)
        std::memcpy(dest, m_carry.constData(), size_t(carried));
    m_carry.clear();
    const qint64 got = m_device->read(dest + carried, maxBytes);
    int size = carried + int(std::max<qint64>(0, got));
    if (size == 0)
        return 0;
    // Hold a final CR back until the next chunk shows whether a LF follows.
    if (got > 0 && dest[size - 1] == '\r' && !m_device->atEnd()) {
        --size;
        m_carry = QByteArray(1, '\r');
        if (size == 0)
            return readInto(dest, maxBytes);
    }
    m_consumed += size;
    return size;
}

bool TextSource::next(QByteArray &chunk)
{
    // The caller's buffer is reused from chunk to chunk: no allocation per chunk.
    chunk.resize(chunkBytes + 1);
    chunk.resize(readInto(chunk.data(), chunkBytes));
    return !chunk.isEmpty();
}

bool TextSource::next(QString &chunk)
{
    if (!m_device) {
        if (m_textPos >= m_text.size())
            return false;
        const int n = int(std::min<qint64>(chunkBytes, m_text.size() - m_textPos));
        int end = int(m_textPos) + n;
        if (end < m_text.size() && m_text.at(end - 1) == QLatin1Char('\r'))
            ++end;
        chunk = m_text.mid(int(m_textPos), end - int(m_textPos));
        m_textPos = end;
        m_consumed = end;
        return true;
    }
    if (!m_decoder) {
        QTextCodec *codec = m_codec ? m_codec : QTextCodec::codecForMib(106);
        m_decoder.reset(codec->makeDecoder());
    }
    chunk = m_carryText;
    m_carryText.clear();
    while (true) {
        const QByteArray bytes = m_device->read(chunkBytes);
        if (bytes.isEmpty())
            break;
        m_consumed += bytes.size();
        chunk += m_decoder->toUnicode(bytes);
        if (!chunk.isEmpty())
            break;
    }
    if (chunk.isEmpty())
        return false;
    if (chunk.endsWith(QLatin1Char('\r')) && !m_device->atEnd()) {
        chunk.chop(1);
        m_carryText = QStringLiteral("\r");
        if (chunk.isEmpty())
            return next(chunk);
    }
    return true;
}

QString TextSource::sample(int n)
{
    rewind();
    QString out;
    if (isBytes()) {
        // Enough bytes for n characters of any UTF-8 text.
        const QByteArray bytes = m_device->read(qint64(n) * 4);
        out = QString::fromUtf8(bytes.constData(), bytes.size()).left(n);
    } else {
        QString chunk;
        while (out.size() < n && next(chunk))
            out += chunk;
        out.truncate(n);
    }
    rewind();
    return out;
}

namespace {

// The pieces a whole text is read and decoded in, each followed by the caller's report.
constexpr int wholeTextPiece = 4 << 20;

} // namespace

QByteArray TextSource::readRestOfBytes(const std::function<void()> &between)
{
    const qint64 left = m_device->size() - m_device->pos();
    // A text larger than an array holds, or a device of no known size, is read as it always was
    // (and refused where it is too large).
    if (!between || left <= 0 || left >= qint64(std::numeric_limits<int>::max()) - wholeTextPiece
        || m_device->isSequential())
        return m_device->readAll();
    // Room for the whole file at once: an array grown past its room is copied whole, which for a
    // file of a gigabyte takes seconds without a report.
    QByteArray bytes;
    bytes.reserve(int(left));
    while (true) {
        const int size = bytes.size();
        const int room = bytes.capacity() - size;
        // A file that grew while it was read goes on past its room.
        if (room <= 0 && m_device->atEnd())
            break;
        const int piece = room > 0 ? std::min(room, wholeTextPiece) : wholeTextPiece;
        bytes.resize(size + piece);
        const qint64 got = m_device->read(bytes.data() + size, piece);
        bytes.resize(size + int(std::max<qint64>(0, got)));
        m_consumed += std::max<qint64>(0, got);
        if (got <= 0)
            break;
        between();
    }
    return bytes;
}

QString TextSource::readAll(const std::function<void()> &between)
{
    rewind();
    if (!m_device)
        return m_text;
    if (isBytes()) {
        // With its length: a NUL byte must not end the text and lose the rest of the file.
        const QByteArray bytes = readRestOfBytes(between);
        if (!between || bytes.size() <= wholeTextPiece)
            return QString::fromUtf8(bytes.constData(), bytes.size());
        // Decoded a piece at a time, each ending at a line feed: no character, valid or not, spans
        // two pieces, so the text is that of decoding the bytes at once.
        QString out;
        out.reserve(bytes.size());
        const char *data = bytes.constData();
        int from = 0;
        while (from < bytes.size()) {
            int to = std::min(bytes.size(), from + wholeTextPiece);
            if (to < bytes.size()) {
                const void *feed = std::memchr(data + to, '\n', size_t(bytes.size() - to));
                to = feed ? int(static_cast<const char *>(feed) - data) + 1 : bytes.size();
            }
            out += QString::fromUtf8(data + from, to - from);
            from = to;
            between();
        }
        return out;
    }
    QString out;
    QString chunk;
    qint64 reported = 0;
    while (next(chunk)) {
        out += chunk;
        if (between && m_consumed - reported >= wholeTextPiece) {
            reported = m_consumed;
            between();
        }
    }
    return out;
}

QByteArray TextSource::readAllUtf8(const std::function<void()> &between)
{
    rewind();
    if (isBytes())
        return readRestOfBytes(between);
    return readAll(between).toUtf8();
}
