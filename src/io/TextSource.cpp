#include "io/TextSource.h"

#include "data/Parallel.h"
#include "data/Utf8Text.h"

#include <QIODevice>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The bytes an XML declaration is looked for in.
constexpr int declarationBytes = 1024;
// The bytes at the start of a file whose encoding is guessed that are looked at before it is read.
constexpr int headBytes = 1 << 20;

} // namespace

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
    settle(head);
}

TextSource::TextSource(QIODevice *device, Guess guess) : m_device(device)
{
    const QByteArray head = device->peek(4);
    QTextCodec *byMark = QTextCodec::codecForUtfText(head, nullptr);
    if (byMark) {
        m_codec = byMark->mibEnum() != 106 ? byMark : nullptr;
    } else {
        if (guess == Guess::Xml) {
            const QByteArray declaration = device->peek(declarationBytes);
            m_codec = declaredCodec(declaration);
            m_byDeclaration = m_codec != nullptr;
            const std::optional<QByteArray> name = xmlDeclaredEncoding(declaration);
            m_declaresUnknown = name && !name->isEmpty() && !QTextCodec::codecForName(*name);
        }
        if (!m_codec) {
            m_mayBeWindows1252 = true;
        }
        if (!m_codec && guess != Guess::Folded) {
            // The start of the file tells at once, before any of it is read, for nearly every
            // file that is not UTF-8: what reads it then sees the encoding from its first line.
            const QByteArray start = device->peek(headBytes);
            Utf8Check check;
            if (!check.add(start.constData(), start.size())
                || (start.size() >= device->size() && !check.finish()))
                switchToWindows1252();
        }
    }
    settle(head);
}

void TextSource::switchToWindows1252()
{
    if (m_notUtf8)
        return;
    m_codec = QTextCodec::codecForName("windows-1252");
    m_notUtf8 = m_codec != nullptr;
    m_state.reset();
}

void TextSource::settle(const QByteArray &head)
{
    if (!m_codec && head.startsWith("\xEF\xBB\xBF"))
        m_start = 3;
    const qint64 size = m_device->size();
    const QString name = codecName();
    if (name.contains(QLatin1String("-16")))
        m_totalLength = size / 2;
    else if (name.contains(QLatin1String("-32")))
        m_totalLength = size / 4;
    else
        m_totalLength = size;
}

namespace {

// Bytes in memory checked as UTF-8 on every core, in parts of at least this many.
constexpr qint64 bytesPerPart = qint64(4) << 20;

// The first position at or after at (below size) that holds no continuation byte, or at most
// four past at: no sequence of UTF-8 is cut there, and a part that starts on a fifth continuation
// byte in a row is no UTF-8 itself.
qint64 partBorder(const char *bytes, qint64 size, qint64 at)
{
    const qint64 last = std::min(size, at + 4);
    while (at < last && (uchar(bytes[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// A part never starts inside a well-formed sequence, nor one that a part before it could finish:
// the faults of the parts add up to those of the whole.
Utf8Faults bytesFaults(const QByteArray &bytes)
{
    const qint64 size = bytes.size();
    const char *data = bytes.constData();
    std::vector<Utf8Faults> parts(size_t(std::max(1, Parallel::rangeCount(size, bytesPerPart))));
    Parallel::forRanges(size, bytesPerPart, [&](qint64 begin, qint64 end, int part) {
        begin = begin == 0 ? 0 : partBorder(data, size, begin);
        end = end == size ? size : partBorder(data, size, end);
        if (begin < end)
            parts[size_t(part)].add(utf8Faults(data + begin, end - begin), begin);
    });
    Utf8Faults all;
    for (const Utf8Faults &part : parts)
        all.add(part, 0);
    return all;
}

bool bytesAreUtf8(const QByteArray &bytes)
{
    return bytesFaults(bytes).count == 0;
}

// The line ends of [p, end) as the parsers end rows (LF, CR LF, a CR alone; a CR that ends the
// piece counts alone, as a piece ends with one only at the end of the text).
template <typename Ch>
qint64 lineEnds(const Ch *p, const Ch *const end)
{
    qint64 count = 0;
    for (; p < end; ++p) {
        if (*p == Ch('\n') || (*p == Ch('\r') && !(p + 1 < end && p[1] == Ch('\n'))))
            ++count;
    }
    return count;
}

} // namespace

QTextCodec *TextSource::declaredCodec(const QByteArray &head)
{
    // Without a mark, a document in UTF-16 opens with "<?" in two bytes a character.
    if (head.startsWith(QByteArray("<\0?\0", 4)))
        return QTextCodec::codecForName("UTF-16LE");
    if (head.startsWith(QByteArray("\0<\0?", 4)))
        return QTextCodec::codecForName("UTF-16BE");
    const std::optional<QByteArray> name = xmlDeclaredEncoding(head);
    if (!name || name->isEmpty())
        return nullptr;
    QTextCodec *codec = QTextCodec::codecForName(*name);
    if (!codec)
        return nullptr;
    // UTF-8 is checked as an undeclared file is; a codec that does not write the declaration's
    // own characters as they stand (UTF-16 named in a file of single bytes) cannot be the file's.
    if (codec->mibEnum() == 106 || codec->fromUnicode(QStringLiteral("<?xml")) != "<?xml")
        return nullptr;
    return codec;
}

std::optional<QByteArray> xmlDeclaredEncoding(const QByteArray &head)
{
    if (!head.startsWith("<?xml"))
        return std::nullopt;
    const int end = head.indexOf("?>");
    const QByteArray declaration = head.left(end < 0 ? head.size() : end);
    // encoding = "name" or 'name', blanks allowed around the equals sign.
    const int key = declaration.indexOf("encoding");
    if (key < 0)
        return std::nullopt;
    int at = key + 8;
    auto skipBlanks = [&]() {
        while (at < declaration.size() && (declaration.at(at) == ' ' || declaration.at(at) == '\t'
                                            || declaration.at(at) == '\r' || declaration.at(at) == '\n'))
            ++at;
    };
    skipBlanks();
    if (at >= declaration.size() || declaration.at(at) != '=')
        return QByteArray();
    ++at;
    skipBlanks();
    if (at >= declaration.size() || (declaration.at(at) != '"' && declaration.at(at) != '\''))
        return QByteArray();
    const char quote = declaration.at(at);
    const int close = declaration.indexOf(quote, at + 1);
    if (close < 0)
        return QByteArray();
    return declaration.mid(at + 1, close - at - 1).trimmed();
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
    m_state.reset();
    m_heldHigh = 0;
    m_replacing = Replaced();
    m_charsOut = 0;
    if (m_device)
        m_device->seek(m_start);
}

qint64 TextSource::lineAt(qint64 at)
{
    rewind();
    qint64 line = 1;
    qint64 seen = 0;
    auto count = [&](const auto *p, qint64 size) {
        const qint64 upTo = std::min(size, at - seen);
        line += lineEnds(p, p + upTo);
        seen += upTo;
    };
    if (isBytes()) {
        QByteArray chunk;
        while (seen < at && next(chunk))
            count(chunk.constData(), chunk.size());
    } else {
        QString chunk;
        while (seen < at && next(chunk))
            count(reinterpret_cast<const char16_t *>(chunk.constData()), chunk.size());
    }
    rewind();
    return line;
}

namespace {

bool isUtf16(const QTextCodec *codec)
{
    const int mib = codec->mibEnum();
    return mib == 1013 || mib == 1014 || mib == 1015;
}

} // namespace

TextSource::Piece TextSource::decodePiece(const char *bytes, int size)
{
    if (!m_state)
        m_state = std::make_unique<QTextCodec::ConverterState>();
    QTextCodec *codec = m_codec ? m_codec : QTextCodec::codecForMib(106);
    const int invalidBefore = m_state->invalidChars;
    Piece piece;
    piece.text = codec->toUnicode(bytes, size, m_state.get());
    piece.made = m_state->invalidChars - invalidBefore;
    if (isUtf16(codec))
        replaceLoneSurrogates(piece);
    return piece;
}

void TextSource::replaceLoneSurrogates(Piece &piece)
{
    // A high surrogate held back from the piece before comes first.
    if (m_heldHigh) {
        piece.text.prepend(QChar(m_heldHigh));
        m_heldHigh = 0;
    }
    QString &text = piece.text;
    const int n = text.size();
    int i = 0;
    while (i < n && !QChar::isSurrogate(text.at(i).unicode()))
        ++i;
    if (i == n)
        return;
    QChar *p = text.data();
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (!QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && p[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            // Its low half may open the next piece.
            if (i + 1 == n) {
                m_heldHigh = c;
                text.chop(1);
                return;
            }
        }
        p[i] = QChar::ReplacementCharacter;
        if (piece.firstMade < 0)
            piece.firstMade = i;
        ++piece.made;
    }
}

TextSource::Piece TextSource::finishDecoding()
{
    Piece piece;
    if (!m_state || !m_codec || !isUtf16(m_codec))
        return piece;
    // A high surrogate that nothing followed, and an odd last byte, each read as U+FFFD.
    piece.made = (m_heldHigh ? 1 : 0) + (m_state->remainingChars ? 1 : 0);
    m_heldHigh = 0;
    m_state->remainingChars = 0;
    if (piece.made > 0) {
        if (!m_leavesOutUnfinishedEnd)
            piece.text = QString(piece.made, QChar::ReplacementCharacter);
        piece.firstMade = 0;
    }
    return piece;
}

void TextSource::tallyReplaced(const QString &piece, qint64 before, int madeByCodec, int firstMade)
{
    const int mib = m_codec ? m_codec->mibEnum() : 106;
    // UTF-8, UTF-16 and UTF-32 in their forms: a U+FFFD may be the text's own.
    const bool codecCounts = mib == 106 || (mib >= 1013 && mib <= 1019);
    if (codecCounts && madeByCodec == 0)
        return;
    const int first = firstMade >= 0 ? firstMade : piece.indexOf(QChar::ReplacementCharacter);
    if (!codecCounts && first < 0)
        return;
    if (m_replacing.count == 0)
        m_replacing.at = before + std::max(0, first);
    m_replacing.count += codecCounts ? madeByCodec : piece.count(QChar::ReplacementCharacter);
}

void TextSource::tallyUtf8(const QByteArray &bytes)
{
    const Utf8Faults faults = bytesFaults(bytes);
    m_replaced.count = faults.count;
    m_replaced.at = faults.first;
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
    chunk = m_carryText;
    m_carryText.clear();
    int madeByCodec = 0;
    int firstMade = -1;
    auto add = [&](const Piece &piece) {
        if (firstMade < 0 && piece.firstMade >= 0)
            firstMade = chunk.size() + piece.firstMade;
        madeByCodec += piece.made;
        chunk += piece.text;
    };
    while (true) {
        const QByteArray bytes = m_device->read(chunkBytes);
        if (bytes.isEmpty()) {
            add(finishDecoding());
            break;
        }
        m_consumed += bytes.size();
        add(decodePiece(bytes.constData(), bytes.size()));
        if (!chunk.isEmpty())
            break;
    }
    if (chunk.isEmpty()) {
        // The whole text is read: its tally holds (with what the end held, left out of the text).
        if (decided()) {
            tallyReplaced(chunk, m_charsOut, madeByCodec, firstMade);
            m_replaced = m_replacing;
        }
        return false;
    }
    if (chunk.endsWith(QLatin1Char('\r')) && !m_device->atEnd()) {
        chunk.chop(1);
        m_carryText = QStringLiteral("\r");
        if (chunk.isEmpty())
            return next(chunk);
    }
    if (decided())
        tallyReplaced(chunk, m_charsOut, madeByCodec, firstMade);
    m_charsOut += chunk.size();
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
        return decode(readRestOfBytes(between), between);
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
    if (isBytes()) {
        QByteArray bytes = readRestOfBytes(between);
        if (!checksUtf8() || bytesAreUtf8(bytes))
            return bytes;
        switchToWindows1252();
        return decodeWhole(bytes, between).toUtf8();
    }
    return readAll(between).toUtf8();
}

bool TextSource::asciiAsBytes() const
{
    if (!m_codec)
        return true;
    static const QString probe = QStringLiteral("\r\n \t:;=,.\\\"ABCXYZabcxyz0189");
    return m_codec->fromUnicode(probe) == probe.toLatin1();
}

QByteArray TextSource::readAllBytes(const std::function<void()> &between)
{
    rewind();
    return readRestOfBytes(between);
}

QString TextSource::decode(const QByteArray &bytes, const std::function<void()> &between)
{
    m_replaced = Replaced();
    if (m_codec) {
        m_state.reset();
        m_replacing = Replaced();
        QString out;
        out.reserve(bytes.size());
        auto add = [&](const Piece &piece) {
            if (decided())
                tallyReplaced(piece.text, out.size(), piece.made, piece.firstMade);
            out += piece.text;
        };
        for (int from = 0; from < bytes.size(); from += wholeTextPiece) {
            add(decodePiece(bytes.constData() + from, std::min(wholeTextPiece, bytes.size() - from)));
            if (between)
                between();
        }
        add(finishDecoding());
        m_state.reset();
        m_replaced = m_replacing;
        return out;
    }
    if (checksUtf8() && !bytesAreUtf8(bytes)) {
        switchToWindows1252();
        return decodeWhole(bytes, between);
    }
    if (decided())
        tallyUtf8(bytes);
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
        // A mark that opens the bytes is left out of them; one that opens a later piece is a
        // character of the text.
        if (from > 0 && to - from >= 3 && std::memcmp(data + from, "\xEF\xBB\xBF", 3) == 0)
            out += QChar(0xFEFF);
        out += QString::fromUtf8(data + from, to - from);
        from = to;
        between();
    }
    return out;
}

QString TextSource::decodeWhole(const QByteArray &bytes, const std::function<void()> &between)
{
    // A codec of one byte a character: the pieces may end anywhere.
    QString out;
    out.reserve(bytes.size());
    for (int from = 0; from < bytes.size(); from += wholeTextPiece) {
        out += m_codec->toUnicode(bytes.constData() + from, std::min(wholeTextPiece, bytes.size() - from));
        if (between)
            between();
    }
    return out;
}
