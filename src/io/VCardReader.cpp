#include "io/VCardReader.h"

#include "data/HexDigit.h"
#include "data/ParallelWatch.h"
#include "data/ReadTable.h"
#include "data/Utf8Text.h"
#include "io/InputText.h"
#include "io/TreeColumns.h"

#include <QHash>
#include <QTextCodec>

#include <algorithm>
#include <cstring>

namespace VCardReader {

namespace {

// A look at the stop of the read every this many bytes: the lines of a large file take a second
// to go through.
constexpr qint64 lookBlock = 1 << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// ASCII letters compared without regard to case.
bool equalsNoCase(std::string_view text, std::string_view key)
{
    if (text.size() != key.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (upper(text[i]) != upper(key[i]))
            return false;
    }
    return true;
}

bool isMarker(std::string_view line, std::string_view marker)
{
    return equalsNoCase(trimmed(line), marker);
}

const std::string_view beginMarker = "BEGIN:VCARD";
const std::string_view endMarker = "END:VCARD";

bool isNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Where the property's name (its parameters included) ends: the first colon outside a quoted
// parameter value. Quotes count only among the parameters, after a semicolon; a quote that never
// closes leaves the first colon of all. npos without a colon.
std::size_t nameEnd(std::string_view line)
{
    bool parameters = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ':' && !quoted)
            return i;
        if (c == ';')
            parameters = true;
        else if (c == '"' && parameters)
            quoted = !quoted;
    }
    return quoted ? line.find(':') : std::string_view::npos;
}

// The value of the parameter key (CHARSET, ENCODING) among the name's; empty when absent.
std::string_view parameterOf(std::string_view name, std::string_view key)
{
    std::size_t from = name.find(';');
    while (from != std::string_view::npos) {
        std::size_t to = from + 1;
        bool quoted = false;
        while (to < name.size() && (quoted || name[to] != ';')) {
            if (name[to] == '"')
                quoted = !quoted;
            ++to;
        }
        const std::string_view item = trimmed(name.substr(from + 1, to - from - 1));
        const std::size_t equals = item.find('=');
        if (equals != std::string_view::npos && equalsNoCase(trimmed(item.substr(0, equals)), key)) {
            std::string_view value = trimmed(item.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
        from = to < name.size() ? to : std::string_view::npos;
    }
    return std::string_view();
}

bool isQuotedPrintable(std::string_view name)
{
    const std::string_view quotedPrintable = "QUOTED-PRINTABLE";
    if (equalsNoCase(parameterOf(name, "ENCODING"), quotedPrintable))
        return true;
    // vCard 2.1 also names the encoding alone.
    std::size_t from = name.find(';');
    while (from != std::string_view::npos) {
        const std::size_t to = name.find(';', from + 1);
        if (equalsNoCase(trimmed(name.substr(from + 1, to == std::string_view::npos ? to : to - from - 1)),
                         quotedPrintable))
            return true;
        from = to;
    }
    return false;
}

// The byte that "=" and two hexadecimal digits at i of value stand for, -1 where no two digits
// follow (the "=" then stays as written).
int escapedByte(std::string_view value, std::size_t i)
{
    if (value[i] != '=' || i + 2 >= value.size())
        return -1;
    const int high = hexDigitValue(value[i + 1]);
    const int low = high >= 0 ? hexDigitValue(value[i + 2]) : -1;
    return low < 0 ? -1 : high * 16 + low;
}

QByteArray quotedPrintableBytes(std::string_view value)
{
    QByteArray bytes;
    bytes.reserve(int(value.size()));
    for (std::size_t i = 0; i < value.size(); ++i) {
        const int byte = escapedByte(value, i);
        if (byte < 0) {
            bytes += value[i];
        } else {
            bytes += char(byte);
            i += 2;
        }
    }
    return bytes;
}

// Where the character of a quoted-printable value stands that gave the byte at `byte` of its
// bytes.
qint64 sourceOfByte(std::string_view value, qint64 byte)
{
    qint64 made = 0;
    for (std::size_t i = 0; i < value.size(); ++i, ++made) {
        if (made == byte)
            return qint64(i);
        if (escapedByte(value, i) >= 0)
            i += 2;
    }
    return 0;
}

bool writesAsciiAsBytes(const QTextCodec *codec)
{
    static const QString probe = QStringLiteral("\r\n \t:;=ABCXYZabcxyz0189");
    return codec->fromUnicode(probe) == probe.toLatin1();
}

const QTextCodec *codecNamed(std::string_view name)
{
    return name.empty() ? nullptr : QTextCodec::codecForName(QByteArray(name.data(), int(name.size())));
}

// The character set a value that is not quoted-printable names, where it is read in it: one
// that writes ASCII as bytes of their own, as the line around the value is.
const QTextCodec *rawCharset(std::string_view name)
{
    const QTextCodec *codec = codecNamed(name);
    return codec && writesAsciiAsBytes(codec) ? codec : nullptr;
}

const QTextCodec *windows1252()
{
    static const QTextCodec *const codec = QTextCodec::codecForName("windows-1252");
    return codec;
}

// Bytes read in codec (null: UTF-8); where told is on, the bytes it does not hold are counted.
Decoded decodeIn(const QTextCodec *codec, const char *p, int n, bool told)
{
    Decoded decoded;
    if (!codec || codec->mibEnum() == 106) {
        decoded.text = textFromUtf8(p, n);
        if (told && !isAsciiUtf8(p, n)) {
            const Utf8Faults faults = utf8Faults(p, n);
            if (faults.count > 0) {
                decoded.faults = faults.count;
                decoded.encoding = codec ? QString::fromLatin1(codec->name()) : QStringLiteral("UTF-8");
                decoded.firstAt = faults.first;
            }
        }
        return decoded;
    }
    QTextCodec::ConverterState state;
    decoded.text = codec->toUnicode(p, n, &state);
    if (!told)
        return decoded;
    const int mib = codec->mibEnum();
    // The codecs of the Unicode encodings say how many they replaced; other encodings hold no
    // U+FFFD of their own.
    const bool counts = mib >= 1013 && mib <= 1019;
    const int first = decoded.text.indexOf(QChar::ReplacementCharacter);
    const qint64 faults = counts ? state.invalidChars + (state.remainingChars > 0 ? 1 : 0)
                                 : decoded.text.count(QChar::ReplacementCharacter);
    if (faults > 0) {
        decoded.faults = faults;
        decoded.encoding = QString::fromLatin1(codec->name());
        decoded.firstAt = first < 0 ? 0 : codec->fromUnicode(decoded.text.left(first)).size();
    }
    return decoded;
}

Decoded decodeIn(const QTextCodec *codec, std::string_view bytes, bool told)
{
    return decodeIn(codec, bytes.data(), int(bytes.size()), told);
}

bool decided(const FileEncoding &file)
{
    return file.by == FileEncoding::By::Mark || file.by == FileEncoding::By::Name;
}

// Undoes the escapes of vCard 3.0 and 4.0 in place: backslash n (or N) is a line feed, and a
// backslash before a comma, semicolon, colon or backslash stands for that character (this
// program's own files once wrote a colon so). vCard 2.1, which writes line breaks in
// quoted-printable, keeps backslash n as written. Any other backslash stays.
void unescape(QString &value, bool lineFeeds)
{
    int i = value.indexOf(QLatin1Char('\\'));
    if (i < 0)
        return;
    QChar *p = value.data();
    const int n = value.size();
    int kept = i;
    while (i < n) {
        const QChar c = p[i];
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar next = p[i + 1];
            if (lineFeeds && (next == QLatin1Char('n') || next == QLatin1Char('N'))) {
                p[kept++] = QLatin1Char('\n');
                i += 2;
                continue;
            }
            if (next == QLatin1Char(',') || next == QLatin1Char(';') || next == QLatin1Char(':')
                || next == QLatin1Char('\\')) {
                p[kept++] = next;
                i += 2;
                continue;
            }
        }
        p[kept++] = c;
        ++i;
    }
    value.truncate(kept);
}

// The line a place stands on among starts: where each line of the file starts, and its number.
qint64 lineAmong(const std::vector<std::pair<qint64, qint64>> &starts, qint64 at)
{
    if (starts.empty())
        return 1;
    auto after = std::upper_bound(starts.begin(), starts.end(), at,
                                  [](qint64 place, const std::pair<qint64, qint64> &start) { return place < start.first; });
    return after == starts.begin() ? starts.front().second : (after - 1)->second;
}

} // namespace

qint64 Lines::Line::lineAt(qint64 at) const
{
    return m_starts.empty() ? m_firstLine : lineAmong(m_starts, at);
}

qint64 Lines::lineEndAt(qint64 i)
{
    const char *p = m_bytes.data();
    const qint64 n = qint64(m_bytes.size());
    if (p[i] == '\n')
        return 1;
    if (p[i] != '\r')
        return 0;
    if (i < m_runFrom || i >= m_runTo) {
        m_runFrom = i;
        m_runTo = i;
        while (m_runTo < n && p[m_runTo] == '\r')
            ++m_runTo;
        m_runEndsInFeed = m_runTo < n && p[m_runTo] == '\n';
    }
    // CRs then LF end one line; CRs that no LF follows end one each.
    return m_runEndsInFeed ? m_runTo + 1 - i : 1;
}

bool Lines::next(Line &line)
{
    const char *p = m_bytes.data();
    const qint64 n = qint64(m_bytes.size());
    if (m_at >= n)
        return false;
    if (m_at >= m_nextLook) {
        Parallel::lookAtStop();
        m_nextLook = m_at + lookBlock;
    }
    if (n - m_at >= 3 && std::memcmp(p + m_at, "\xEF\xBB\xBF", 3) == 0)
        m_at += 3;
    line.m_folded = false;
    line.m_endsInBlankLine = false;
    line.m_joined.clear();
    line.m_firstLine = m_line;
    line.m_from = m_at;
    line.m_starts.clear();
    if (m_recordsStarts)
        line.m_starts.emplace_back(0, m_line);
    qint64 from = m_at;
    for (;;) {
        // The next line end: LF found once for every CR before it.
        if (m_feed < from) {
            const void *feed = std::memchr(p + from, '\n', std::size_t(n - from));
            m_feed = feed ? static_cast<const char *>(feed) - p : n;
        }
        const void *cr = std::memchr(p + from, '\r', std::size_t(m_feed - from));
        const qint64 end = cr ? static_cast<const char *>(cr) - p : m_feed;
        const qint64 endLength = end < n ? lineEndAt(end) : 0;
        const qint64 after = end + endLength;
        m_line += endLength > 0;
        const bool fold = endLength > 0 && after < n && isBlank(p[after]);
        if (!fold && !line.m_folded) {
            line.m_view = std::string_view(p + from, std::size_t(end - from));
            m_at = after;
            return true;
        }
        line.m_joined.append(p + from, std::size_t(end - from));
        line.m_endsInBlankLine = line.m_folded && std::all_of(p + from, p + end, isBlank);
        if (!fold) {
            m_at = after;
            return true;
        }
        line.m_folded = true;
        from = after + 1;
        if (m_recordsStarts)
            line.m_starts.emplace_back(qint64(line.m_joined.size()), m_line);
    }
}

bool endsInSoftBreak(std::string_view line, std::size_t &cut)
{
    std::size_t end = line.size();
    while (end > 0 && isBlank(line[end - 1]))
        --end;
    if (end == 0 || line[end - 1] != '=')
        return false;
    cut = end - 1;
    return true;
}

bool continuesValue(std::string_view line, bool afterBlankLines)
{
    if (isMarker(line, beginMarker) || isMarker(line, endMarker))
        return false;
    if (!afterBlankLines)
        return true;
    std::size_t i = 0;
    while (i < line.size() && isNameCharacter(line[i]))
        ++i;
    if (i == 0)
        return true;
    if (i < line.size() && line[i] == '.') {
        const std::size_t group = ++i;
        while (i < line.size() && isNameCharacter(line[i]))
            ++i;
        if (i == group)
            return true;
    }
    if (i >= line.size() || (line[i] != ';' && line[i] != ':'))
        return true;
    // A line without a colon is no property: it would be dropped as one.
    return nameEnd(line) == std::string_view::npos;
}

std::string_view Properties::Property::name() const
{
    return m_line.text().substr(0, m_colon);
}

std::string_view Properties::Property::value() const
{
    return m_joined ? std::string_view(m_value) : m_line.text().substr(m_colon + 1);
}

std::string_view Properties::Property::parameter(const char *key) const
{
    return parameterOf(name(), key);
}

qint64 Properties::Property::valueLineAt(qint64 at) const
{
    if (m_recorded)
        return lineAmong(m_starts, at);
    Properties again(m_bytes.substr(std::size_t(m_line.from())), true, m_line.firstLine());
    Property property;
    return again.next(property) ? property.valueLineAt(at) : m_line.firstLine();
}

bool Properties::nextLine(Lines::Line &line, bool &passedOver)
{
    passedOver = false;
    while (m_lines.next(line)) {
        const std::string_view text = line.text();
        if (!std::all_of(text.begin(), text.end(), isBlank))
            return true;
        passedOver = true;
    }
    return false;
}

bool Properties::next(Property &property)
{
    Lines::Line &line = property.m_line;
    for (;;) {
        if (m_hasAhead) {
            std::swap(line, m_ahead);
            m_hasAhead = false;
        } else if (!m_lines.next(line)) {
            return false;
        }
        const std::string_view text = line.text();
        if (text.empty())
            continue;
        if (isMarker(text, beginMarker) || isMarker(text, endMarker)) {
            property.kind = isMarker(text, beginMarker) ? Kind::Begin : Kind::End;
            return true;
        }
        const std::size_t colon = nameEnd(text);
        if (colon == std::string_view::npos)
            continue;
        property.kind = Kind::Property;
        property.m_colon = colon;
        property.m_joined = false;
        property.m_quotedPrintable = isQuotedPrintable(text.substr(0, colon));
        property.m_bytes = m_bytes;
        property.m_recorded = m_recordsStarts;
        // Where the lines of the file start in the value.
        std::vector<std::pair<qint64, qint64>> &starts = property.m_starts;
        starts.clear();
        const qint64 valueFrom = qint64(colon) + 1;
        for (const auto &[at, number] : line.starts()) {
            if (at > valueFrom)
                starts.emplace_back(at - valueFrom, number);
            else if (starts.empty())
                starts.emplace_back(0, number);
            else
                starts.back() = {0, number};
        }
        std::size_t cut = 0;
        if (!property.m_quotedPrintable || !endsInSoftBreak(text.substr(colon + 1), cut))
            return true;
        // The value goes on past its soft line breaks, over lines empty or blank, up to a line
        // that begins a card, or a property past such lines.
        property.m_joined = true;
        property.m_value.assign(text.substr(colon + 1, cut));
        bool blankLineBefore = line.endsInBlankLine();
        bool passedOver = false;
        while (nextLine(m_ahead, passedOver)) {
            const std::string_view more = m_ahead.text();
            if (!continuesValue(more, passedOver || blankLineBefore)) {
                m_hasAhead = true;
                break;
            }
            for (const auto &[at, number] : m_ahead.starts())
                starts.emplace_back(qint64(property.m_value.size()) + at, number);
            const bool goesOn = endsInSoftBreak(more, cut);
            property.m_value.append(goesOn ? more.substr(0, cut) : more);
            blankLineBefore = m_ahead.endsInBlankLine();
            if (!goesOn)
                break;
        }
        return true;
    }
}

Decoded decodeValue(std::string_view value, bool quotedPrintable, std::string_view charset, const FileEncoding &file)
{
    if (!quotedPrintable) {
        if (file.by != FileEncoding::By::Text) {
            if (const QTextCodec *own = rawCharset(charset))
                return decodeIn(own, value, true);
        }
        return decodeIn(file.codec, value, decided(file));
    }
    const QByteArray bytes = quotedPrintableBytes(value);
    Decoded decoded;
    if (const QTextCodec *named = codecNamed(charset)) {
        decoded = decodeIn(named, bytes.constData(), bytes.size(), true);
    } else if (file.by == FileEncoding::By::Name) {
        decoded = decodeIn(file.codec, bytes.constData(), bytes.size(), true);
    } else {
        // Read as a file is: UTF-8 where the bytes are UTF-8, else Windows-1252.
        const Utf8Faults faults = utf8Faults(bytes.constData(), bytes.size());
        if (faults.count == 0) {
            decoded.text = textFromUtf8(bytes.constData(), bytes.size());
        } else {
            decoded.text = windows1252()->toUnicode(bytes);
            decoded.windows1252 = true;
            decoded.firstAt = faults.first;
        }
    }
    if (decoded.firstAt >= 0)
        decoded.firstAt = sourceOfByte(value, decoded.firstAt);
    return decoded;
}

bool isUtf8(const QByteArray &bytes)
{
    // Nearly every file: all its bytes are UTF-8.
    Utf8Check check;
    bool all = true;
    for (qint64 from = 0; from < bytes.size() && all; from += lookBlock) {
        all = check.add(bytes.constData() + from, std::min<qint64>(lookBlock, bytes.size() - from));
        Parallel::lookAtStop();
    }
    if (all && check.finish())
        return true;
    Properties properties(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    Properties::Property property;
    bool inCard = false;
    while (properties.next(property)) {
        if (property.kind != Properties::Kind::Property) {
            inCard = property.kind == Properties::Kind::Begin;
            continue;
        }
        if (!inCard)
            continue;
        const std::string_view name = property.name();
        if (!isValidUtf8(name.data(), qint64(name.size())))
            return false;
        const std::string_view value = property.value();
        if (!property.quotedPrintable() && !rawCharset(property.parameter("CHARSET"))
            && !isValidUtf8(value.data(), qint64(value.size())))
            return false;
    }
    return true;
}

Result read(const QByteArray &bytes, const FileEncoding &file, bool trim, bool simplify, const Progress &progress,
            ReadTable::CompactRowsAsRead *rowsAsRead)
{
    Result result;
    Properties properties(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    Properties::Property property;
    // Names are matched without regard to case (by their upper-case form); a column is named as
    // its name was first written. Positions by name without a node per name: a card may hold a
    // million properties.
    TreeColumns columns;
    QStringList names;
    // The card that last filled each column, and for a name repeated in this card the number of
    // its last repeat: a second and later value of a name goes to the column "name 2", "name 3"
    // and so on (the first of those this card has not filled).
    std::vector<int> filledBy;
    QHash<int, int> repeats;
    int card = 0;
    auto columnOf = [&](const QString &name, const QString &key) {
        const int column = columns.add(key);
        if (column == names.size()) {
            names.append(name);
            filledBy.push_back(-1);
        }
        return column;
    };
    // Bytes replaced, by the character set they were read in.
    auto tellReplaced = [&](const Decoded &decoded, qint64 line) {
        auto known = std::find_if(result.replaced.begin(), result.replaced.end(),
                                  [&](const Tally &t) { return t.encoding == decoded.encoding; });
        if (known == result.replaced.end()) {
            result.replaced.append(Tally{decoded.encoding, 0, line});
            known = result.replaced.end() - 1;
        }
        known->count += decoded.faults;
    };
    QStringList record;
    // Where the rows are handed over as they are read, the card's texts go straight into the
    // table's store as they are read, its row made there: a card of a million properties does not
    // hold its texts twice.
    CompactRow compactRecord;
    bool inCard = false;
    bool version21 = false;
    for (qint64 i = 0; properties.next(property); ++i) {
        if (progress && i % 100 == 0)
            progress(properties.done() / 100 * 100, bytes.size());
        if (property.kind == Properties::Kind::Begin) {
            inCard = true;
            version21 = false;
            ++result.begins;
            continue;
        }
        if (property.kind == Properties::Kind::End) {
            if (rowsAsRead)
                rowsAsRead->add(compactRecord);
            else
                result.records.append(record);
            record.clear();
            inCard = false;
            ++card;
            repeats.clear();
            ++result.ends;
            continue;
        }
        if (!inCard)
            continue;
        const Decoded name = decodeIn(file.codec, trimmed(property.name()), decided(file));
        if (name.faults > 0)
            tellReplaced(name, property.nameLine());
        if (name.text.compare(QLatin1String("VERSION"), Qt::CaseInsensitive) == 0) {
            version21 = trimmed(property.value()) == "2.1";
            continue;
        }
        Decoded decoded =
            decodeValue(property.value(), property.quotedPrintable(), property.parameter("CHARSET"), file);
        if (decoded.windows1252) {
            Tally &tally = result.readAsWindows1252;
            if (tally.count++ == 0)
                tally.line = property.valueLineAt(decoded.firstAt);
        } else if (decoded.faults > 0) {
            tellReplaced(decoded, property.valueLineAt(decoded.firstAt));
        }
        QString value = std::move(decoded.text);
        unescape(value, !version21);
        InputText::clean(value, trim, simplify);
        const QString key = name.text.toUpper();
        int column = columnOf(name.text, key);
        if (filledBy[size_t(column)] == card) {
            const int first = column;
            int number = repeats.value(first, 1);
            do {
                ++number;
                const QString suffix = QLatin1Char(' ') + QString::number(number);
                column = columnOf(names.at(first) + suffix, key + suffix);
            } while (filledBy[size_t(column)] == card);
            repeats.insert(first, number);
        }
        filledBy[size_t(column)] = card;
        if (rowsAsRead) {
            rowsAsRead->setCell(compactRecord, column, value);
            continue;
        }
        InputText::shareCommon(value);
        while (record.size() < names.size())
            record.append(QString());
        record[column] = std::move(value);
    }
    result.columns = names;
    for (QStringList &row : result.records) {
        while (row.size() < result.columns.size())
            row.append(QString());
    }
    return result;
}

Result read(QString text, bool trim, bool simplify, const Progress &progress, ReadTable::CompactRowsAsRead *rowsAsRead)
{
    const QByteArray bytes = text.toUtf8();
    text = QString();
    return read(bytes, FileEncoding(), trim, simplify, progress, rowsAsRead);
}

} // namespace VCardReader
