// The writers of a table as text: delimited, HTML, Markdown, plain text, YAML and vCard.
//
// First the escaping of each format, then the fast UTF-8 path of delimited text (blocks of rows
// encoded on the cores: ByteBlock, EncodedTexts, Utf8RowFormat, writeDelimitedUtf8) and
// DelimitedUtf8Rows, through which other writers write a row at a time; the writer of each format
// follows, one function each.
#include "io/TextWriters.h"

#include "data/Dataset.h"
#include "data/Parallel.h"
#include "io/JsonWriter.h"
#include "io/Utf8Encode.h"
#include "io/WriterBuffer.h"
#include "io/XmlWriter.h"

#include <QDate>
#include <QHash>
#include <QTextCodec>
#include <QTime>
#include <QTextStream>

#include <condition_variable>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

const QLatin1String HtmlStyle(
    "table,td,th{border:1px solid black;text-align:left;vertical-align:top;border-spacing:0px;"
    "border-color:gray;font-family:Verdana,sans-serif;}th{background-color:#E0E0E0;}td,th{padding:5px;}");

// A value that is markup itself, written without escaping but without the characters HTML cannot hold.
bool appendHtmlRaw(QString &out, QStringView text)
{
    for (const QChar c : text) {
        if (!isXmlCharacter(c))
            return appendWithoutControls(out, text);
    }
    out += text;
    return false;
}

// A line break ends a table row, so it is written as <br>; a "|" would end the cell early, so it is
// written escaped, and a backslash before punctuation (or before what a line break or "|" becomes)
// is doubled, which Markdown would otherwise read as an escape.
bool isAsciiPunctuation(ushort u)
{
    return (u >= '!' && u <= '/') || (u >= ':' && u <= '@') || (u >= '[' && u <= '`') || (u >= '{' && u <= '~');
}

bool doublesBackslash(QStringView text, int i)
{
    if (i + 1 >= text.size())
        return false;
    const ushort next = text.at(i + 1).unicode();
    return next == '\n' || next == '\r' || isAsciiPunctuation(next);
}

// Whether the text holds a character that Markdown writes otherwise: counted without a branch, so
// that the plain text of most cells is looked at quickly.
bool hasMarkdownSpecials(QStringView text)
{
    int specials = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        specials += int(u == '|') | int(u == '\n') | int(u == '\r') | int(u == '\\');
    }
    return specials != 0;
}

// Hands each piece of the value as Markdown writes it to put: a character as it stands, or the
// text that stands for it.
template <typename Put>
void forMarkdownPieces(QStringView text, Put &&put)
{
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '|': put(QLatin1String("\\|")); break;
        case '\n': put(QLatin1String("<br>")); break;
        case '\r':
            put(QLatin1String("<br>"));
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            break;
        case '\\': put(doublesBackslash(text, i) ? QLatin1String("\\\\") : QLatin1String("\\")); break;
        default: put(c);
        }
    }
}

void appendMarkdownEscaped(QString &out, QStringView text)
{
    if (!hasMarkdownSpecials(text)) {
        out += text;
        return;
    }
    forMarkdownPieces(text, [&out](auto piece) { out += piece; });
}

int unitsOf(QChar) { return 1; }
int unitsOf(QLatin1String text) { return text.size(); }

// The length of a value as appendMarkdownEscaped writes it, in UTF-16 units.
int markdownLength(QStringView text)
{
    if (!hasMarkdownSpecials(text))
        return int(text.size());
    int length = 0;
    forMarkdownPieces(text, [&length](auto piece) { length += unitsOf(piece); });
    return length;
}

void appendIndent(WriterBuffer &out, int indentWidth, int level)
{
    out.appendSpaces(indentWidth * level);
}

void appendLine(WriterBuffer &out, const QString &text, const QString &eol)
{
    out.append(text);
    out.append(eol);
}

// Characters a YAML reader refuses in a file (outside its printable set) or reads as a line break
// (besides LF and CR: NEL, LS and PS): a value holding one is written in double quotes with the
// character escaped, as are tab, LF and CR themselves.
Q_ALWAYS_INLINE bool isYamlEscaped(ushort u)
{
    if (u >= 0x20 && u < 0x7F)
        return false;
    if (u < 0x80)
        return true;
    return u <= 0x9F || u == 0x2028 || u == 0x2029 || u == 0xFEFF || u == 0xFFFE || u == 0xFFFF;
}

// Escaping inside a YAML double-quoted scalar.
void appendYamlDoubleQuoted(QString &out, QStringView text)
{
    static const char hex[] = "0123456789ABCDEF";
    out.reserve(out.size() + int(text.size()) + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (!isYamlEscaped(u)) {
                out += c;
            } else if (u < 0x100) {
                out += QLatin1String("\\x");
                out += QLatin1Char(hex[u >> 4]);
                out += QLatin1Char(hex[u & 0xF]);
            } else {
                out += QLatin1String("\\u");
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += QLatin1Char(hex[(u >> shift) & 0xF]);
            }
        }
    }
    out += QLatin1Char('"');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Reads n digits (at least one, at most n when exact is off) at i; false where there are none.
bool readDigits(QStringView text, int &i, int n, bool exact, int *value)
{
    const int start = i;
    int v = 0;
    while (i < text.size() && i - start < n && isAsciiDigit(text.at(i)))
        v = v * 10 + (text.at(i++).unicode() - '0');
    if (value)
        *value = v;
    return exact ? i - start == n : i > start;
}

// Whether the text has the form YAML 1.1 readers take for a date or a date and time; valid
// tells whether it is one (a reader refuses a file holding a date that does not exist).
bool isYamlTimestampForm(QStringView t, bool *valid)
{
    int i = 0;
    int year = 0, month = 0, day = 0;
    if (!readDigits(t, i, 4, true, &year) || i >= t.size() || t.at(i++) != QLatin1Char('-'))
        return false;
    if (t.size() == 10) {
        if (!readDigits(t, i, 2, true, &month) || i >= t.size() || t.at(i++) != QLatin1Char('-')
            || !readDigits(t, i, 2, true, &day) || i != t.size())
            return false;
        *valid = QDate::isValid(year, month, day);
        return true;
    }
    if (!readDigits(t, i, 2, false, &month) || i >= t.size() || t.at(i++) != QLatin1Char('-')
        || !readDigits(t, i, 2, false, &day) || i >= t.size())
        return false;
    if (t.at(i) == QLatin1Char('T') || t.at(i) == QLatin1Char('t')) {
        ++i;
    } else {
        const int spaces = i;
        while (i < t.size() && (t.at(i) == QLatin1Char(' ') || t.at(i) == QLatin1Char('\t')))
            ++i;
        if (i == spaces)
            return false;
    }
    int hour = 0, minute = 0, second = 0;
    if (!readDigits(t, i, 2, false, &hour) || i >= t.size() || t.at(i++) != QLatin1Char(':')
        || !readDigits(t, i, 2, true, &minute) || i >= t.size() || t.at(i++) != QLatin1Char(':')
        || !readDigits(t, i, 2, true, &second))
        return false;
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && isAsciiDigit(t.at(i)))
            ++i;
    }
    while (i < t.size() && (t.at(i) == QLatin1Char(' ') || t.at(i) == QLatin1Char('\t')))
        ++i;
    bool zoneValid = true;
    if (i < t.size() && t.at(i) == QLatin1Char('Z')) {
        ++i;
    } else if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        ++i;
        int zoneHours = 0, zoneMinutes = 0;
        if (!readDigits(t, i, 2, false, &zoneHours))
            return false;
        if (i < t.size() && t.at(i) == QLatin1Char(':')) {
            ++i;
            if (!readDigits(t, i, 2, true, &zoneMinutes))
                return false;
        }
        zoneValid = zoneHours < 24 && zoneMinutes < 60;
    }
    if (i != t.size())
        return false;
    *valid = QDate::isValid(year, month, day) && QTime::isValid(hour, minute, second) && zoneValid;
    return true;
}

// Words that YAML 1.1 or 1.2 readers take for a null, a truth value, or something else than text
// (a merge key, a value key), in any case.
bool isYamlWord(QStringView t)
{
    if (t.size() > 5)
        return false;
    // Most values start otherwise: only the words of their first character are compared.
    auto is = [t](const char *word) { return t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    const ushort first = t.at(0).unicode();
    switch (first) {
    case '~':
    case '=':
        return t.size() == 1;
    case '<':
        return is("<<");
    default:
        break;
    }
    switch (first | 0x20) {
    case 'y': return t.size() == 1 || is("yes");
    case 'n': return t.size() == 1 || is("no") || is("null");
    case 't': return is("true");
    case 'f': return is("false");
    case 'o': return is("on") || is("off");
    default: return false;
    }
}

// Whether a text that needs no quotes for its characters is still read as something else than
// itself: a first character that YAML reads as an indicator, a special word, a form of a number
// other than a plain decimal one (octal, hexadecimal, sexagesimal, with "_", infinity ...) or a
// decimal one beyond a double, or, for a name, any number or date.
bool yamlReadsOtherwise(QStringView t, bool name)
{
    const ushort first = t.at(0).unicode();
    switch (first) {
    case '-':
    case '?':
    case ':':
        if (t.size() == 1 || t.at(1) == QLatin1Char(' '))
            return true;
        break;
    case ',': case '[': case ']': case '{': case '}': case '#': case '&': case '*': case '!': case '|':
    case '>': case '\'': case '"': case '%': case '@': case '`':
        return true;
    default:
        break;
    }
    if (isYamlWord(t))
        return true;
    const bool numeric = (first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.';
    if (!numeric)
        return false;
    // A number a double does not hold would be read as infinity or zero.
    bool exponent = false;
    if (isPlainNumberText(t, &exponent))
        return name || !isFiniteNumberText(t, exponent);
    bool valid = false;
    if (isAsciiDigit(t.at(0)) && isYamlTimestampForm(t, &valid))
        return name || !valid;
    // Every other form a reader takes for a number is one word.
    for (const QChar c : t) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            return false;
    }
    return true;
}

enum class YamlQuotes { None, Single, Double };

// How a trimmed text is written as a YAML scalar so that a reader takes it back as the same text.
// A value stays bare where a reader reads it so (and where it is a decimal number or a date, which
// readers type); a name is always read back as text, so numbers and dates are quoted there too.
YamlQuotes yamlQuotes(QStringView t, bool name)
{
    if (t.isEmpty())
        return name ? YamlQuotes::Double : YamlQuotes::None;
    bool apostrophe = false;
    bool quote = false;
    const int n = int(t.size());
    const QChar *const chars = t.data();
    for (int i = 0; i < n; ++i) {
        const ushort u = chars[i].unicode();
        // Letters, digits and most punctuation: nothing to look at.
        if (u > '\'' && u < 0x7F && u != ':')
            continue;
        if (u >= 0x7F || u < 0x20) {
            if (isYamlEscaped(u)
                || (QChar::isSurrogate(u) && !(QChar::isHighSurrogate(u) && i + 1 < n && chars[i + 1].isLowSurrogate())))
                return YamlQuotes::Double;
            if (QChar::isHighSurrogate(u))
                ++i;
        } else if (u == '\'') {
            apostrophe = true;
        } else if (u == ':') {
            quote = quote || i + 1 == n || chars[i + 1] == QLatin1Char(' ');
        } else if (u == '#') {
            quote = quote || (i > 0 && chars[i - 1] == QLatin1Char(' '));
        }
    }
    if (name)
        return quote || apostrophe || t.contains(QLatin1Char(':')) || t.contains(QLatin1Char('#'))
                       || yamlReadsOtherwise(t, true)
                   ? YamlQuotes::Double
                   : YamlQuotes::None;
    return apostrophe || quote || yamlReadsOtherwise(t, false) ? YamlQuotes::Single : YamlQuotes::None;
}

// True when the value goes out unchanged in every quoting mode but Always: it holds no double
// quote, delimiter, CR or LF.
bool isPlainDelimitedValue(QStringView value, QChar d)
{
    const ushort delimiter = d.unicode();
    const ushort highest = qMax<ushort>(delimiter, '"');
    const ushort *p = reinterpret_cast<const ushort *>(value.data());
    const ushort *end = p + value.size();
    for (; p != end; ++p) {
        const ushort u = *p;
        if (u <= highest && (u == delimiter || u == '"' || u == '\n' || u == '\r'))
            return false;
    }
    return true;
}

QString replacedCharactersWarning(int replaced, QChar d)
{
    return QStringLiteral("Delimiter, Line Feed or Carriage Return characters were found within %1 "
                          "unquoted data value(s). These have been replaced with '%2'. You may want "
                          "to use a 'Replace' transform to replace these characters or output the "
                          "file with 'Quoting' set to '%3'.")
        .arg(QString::number(replaced), QString(delimiterReplacement(d)),
             outputQuotingName(OutputQuoting::AsNeeded));
}

// Encoded text that grows as rows are added and keeps its memory when cleared, so that one slot
// serves block after block. Each has a cache line of its own: threads filling neighbouring blocks
// would otherwise slow each other down at every row.
class alignas(64) ByteBlock
{
public:
    // Empties the bytes; the count of lone surrogates goes on.
    void clear() { m_size = 0; }
    const char *data() const { return m_bytes.constData(); }
    qint64 size() const { return m_size; }
    // Room for at least bytes more; hand the end of what was written to commit.
    char *room(qint64 bytes)
    {
        if (m_size + bytes > m_bytes.size())
            m_bytes.resize(int(qMax<qint64>(m_size + bytes, qint64(m_bytes.size()) * 2)));
        return m_bytes.data() + m_size;
    }
    void commit(const char *end) { m_size = end - m_bytes.constData(); }
    void reserve(qint64 bytes)
    {
        if (bytes <= m_bytes.size() || bytes > std::numeric_limits<int>::max() / 2)
            return;
        // A power of two, as growth by doubling makes it: memory handed from block to block then
        // serves the next one too, where a block a little larger would take fresh memory.
        qint64 size = 1;
        while (size < bytes)
            size *= 2;
        // Nothing written is lost: fresh memory rather than a copy of the old.
        if (m_size == 0)
            m_bytes = QByteArray();
        m_bytes.resize(int(size));
    }
    // Empties the block, handing its memory over for another, and takes another's.
    void swapMemory(QByteArray &memory)
    {
        m_bytes.swap(memory);
        m_size = 0;
    }
    // The surrogates that were not half of a pair, written as U+FFFD, since the block was made.
    qint64 &loneSurrogates() { return m_lone; }
    qint64 loneSurrogates() const { return m_lone; }

private:
    QByteArray m_bytes;
    qint64 m_size = 0;
    qint64 m_lone = 0;
};

// Encodes a value that needs neither quotes nor replacements, as encodeUtf8 does, and returns the
// end; null when the value holds the delimiter, a double quote, CR or LF, or a lone surrogate
// (what was written is then of no use). out must have room for three bytes per character.
Q_ALWAYS_INLINE char *encodePlainUtf8(char *out, QStringView value, ushort delimiter)
{
    const ushort *src = reinterpret_cast<const ushort *>(value.data());
    const ushort *const end = src + value.size();
#ifdef __SSE2__
    const __m128i notAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    // Only ASCII characters are looked at here: a delimiter beyond ASCII stands as a byte that
    // matches none of them.
    const __m128i separator = _mm_set1_epi8(char(delimiter < 0x80 ? delimiter : 0x80));
    // Whether every character of v is ASCII.
    auto ascii = [&](__m128i v) {
        return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, notAscii), zero)) == 0xFFFF;
    };
    // A bit for each special one of ASCII characters packed into bytes.
    auto specials = [&](__m128i bytes) {
        return _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, separator)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
    };
#endif
    while (src != end) {
#ifdef __SSE2__
        // Sixteen, then eight ASCII characters at a time, none of them special, while it lasts.
        // They are packed into bytes first: the special ones are then looked for sixteen at once.
        while (end - src >= 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 8));
            if (!ascii(_mm_or_si128(low, high)))
                break;
            const __m128i bytes = _mm_packus_epi16(low, high);
            if (specials(bytes) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), bytes);
            out += 16;
            src += 16;
        }
        while (end - src >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
            if (!ascii(v))
                break;
            const __m128i bytes = _mm_packus_epi16(v, v);
            if ((specials(bytes) & 0xFF) != 0)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), bytes);
            out += 8;
            src += 8;
        }
        if (src == end)
            break;
#endif
        const ushort u = *src++;
        if (u < 0x80) {
            if (u == delimiter || u == '"' || u == '\n' || u == '\r')
                return nullptr;
            *out++ = char(u);
        } else if (u == delimiter) {
            return nullptr;
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            out = encodeUtf8(out, reinterpret_cast<const QChar *>(src - 1), 2);
            ++src;
        } else {
            // Half a pair alone: the general way, which counts what it writes for it.
            return nullptr;
        }
    }
    return out;
}

// The UTF-8 of short texts written before, by the address of their characters. A column drawn
// from a few values holds the same few shared texts again and again; a text found here is copied
// in one move instead of being checked and encoded character by character. The table does not
// change while it is written, so an address stands for one text throughout. A column whose texts
// do not nearly always come again (ids, amounts, names) stops being looked up by the thread.
class EncodedTexts
{
public:
    // UTF-16 units of the longest text kept, and what a row's room needs beyond its encoding for
    // a found text to be copied whole.
    static constexpr int longest = 23;
    static constexpr int slack = 24;

    // Before the rows of a table of this many columns. What a column showed in the blocks this
    // thread encoded before holds for the next ones.
    void startBlock(int columns)
    {
        if (m_columns.size() < size_t(columns)) {
            m_lookedUp += int(size_t(columns) - m_columns.size());
            m_columns.resize(size_t(columns));
        }
    }

    // False once every column has stopped being looked up: the rows are then written as if
    // there were no texts kept at all.
    bool anyLookedUp() const { return m_lookedUp > 0; }

    // Writes the value's bytes at out and returns their end; null when they are not here.
    Q_ALWAYS_INLINE char *find(int column, CellView value, char *out)
    {
        if (value.isEmpty() || value.size() > longest || size_t(column) >= m_columns.size())
            return nullptr;
        Column &counts = m_columns[size_t(column)];
        if (counts.off)
            return nullptr;
        ++counts.lookups;
        const Slot *slot = &m_slots[slotOf(keyOf(value))];
        for (int way = 0; way < ways; ++way, ++slot) {
            if (slot->key == keyOf(value)) {
                ++counts.found;
                std::memcpy(out, slot->bytes, sizeof slot->bytes);
                return out + slot->length;
            }
        }
        // A miss costs the look-up and keeping the bytes beside the encoding, and each turn
        // between finding and missing a mispredicted branch; short texts encode quickly anyway:
        // only a column that nearly always repeats gains.
        // The first texts of a column are all new: it is judged from its next ones.
        if (counts.lookups >= 64) {
            if (!counts.warm)
                counts = Column{0, 0, false, true};
            else if (counts.found * 16 < counts.lookups * 15) {
                counts.off = true;
                --m_lookedUp;
            }
        }
        return nullptr;
    }

    // Keeps the bytes just written for the value, when its column is still looked up.
    Q_ALWAYS_INLINE void keep(int column, CellView value, const char *begin, const char *end)
    {
        if (value.isEmpty() || value.size() > longest || size_t(column) >= m_columns.size()
            || m_columns[size_t(column)].off || end - begin > qint64(sizeof(Slot::bytes)))
            return;
        // The newest of a set goes first; the oldest leaves.
        Slot *set = &m_slots[slotOf(keyOf(value))];
        for (int way = ways - 1; way > 0; --way)
            set[way] = set[way - 1];
        set->key = keyOf(value);
        set->length = quint8(end - begin);
        std::memcpy(set->bytes, begin, size_t(end - begin));
    }

private:
    struct Column
    {
        quint32 lookups = 0;
        quint32 found = 0;
        bool off = false;
        bool warm = false;
    };
    struct Slot
    {
        const void *key = nullptr;
        quint8 length = 0;
        char bytes[slack - 1] = {};
    };
    static_assert(sizeof(Slot::bytes) <= slack, "a found text is copied whole within the slack");

    static const void *keyOf(CellView value) { return value.storageKey(); }
    static size_t slotOf(const void *key)
    {
        return size_t((quint64(quintptr(key)) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - setBits)) * ways;
    }

    static constexpr int ways = 2;
    static constexpr int setBits = 9;
    std::vector<Slot> m_slots = std::vector<Slot>((size_t(1) << setBits) * ways);
    std::vector<Column> m_columns;
    int m_lookedUp = 0; // columns not off
};

// One delimited row as UTF-8, the same bytes as the row's text encoded by the stream. The delimiter
// is never a surrogate here: alone it could pair with a neighbouring value's half.
struct Utf8RowFormat
{
    QChar delimiter;
    QString eol;
    OutputQuoting quoting;

    // scratch holds the text of a row that needs quotes or replacements; replaced counts those.
    // encoded, when given, holds texts of the table being written (not of other lists). after:
    // bytes that go between the last value and the line end (see cells).
    void append(ByteBlock &out, RowView values, QString &scratch, int *replaced,
                EncodedTexts *encoded = nullptr, const QByteArray &after = QByteArray()) const
    {
        const int n = values.size();
        if (quoting != OutputQuoting::Always
            && appendPlain(out, n, [&values](int i) { return values.at(i); }, encoded, after))
            return;
        appendQuoted(out, values, scratch, replaced, after);
    }

    // The same for a row of a compact table: each cell's view is made once (out of line for a
    // compact row) rather than once for the row's length and again for its bytes.
    void appendCompact(ByteBlock &out, RowView values, QString &scratch, int *replaced,
                       EncodedTexts *encoded = nullptr) const
    {
        const int n = values.size();
        if (quoting == OutputQuoting::Always || n > HeldViews) {
            append(out, values, scratch, replaced, encoded);
            return;
        }
        union Views {
            Views() {}
            CellView at[HeldViews];
        } views;
        static_assert(std::is_trivially_copyable<CellView>::value && std::is_trivially_destructible<CellView>::value,
                      "views are copied into place and left without destruction");
        CellView *view = views.at;
        for (CellView value : values)
            new (view++) CellView(value);
        if (!appendPlain(out, n, [&views](int i) -> const CellView & { return views.at[i]; }, encoded, QByteArray()))
            appendQuoted(out, values, scratch, replaced, QByteArray());
    }
    // The bytes of the row when it needs no quoting and no replacement (most rows), encoded as the
    // cells stand; false, with nothing committed, when it does. cell(i) gives the i-th cell's view.
    template <typename Cell>
    bool appendPlain(ByteBlock &out, int n, const Cell &cell, EncodedTexts *encoded, const QByteArray &after) const
    {
        qint64 length = qMax(0, n - 1) + eol.size();
        for (int i = 0; i < n; ++i)
            length += cell(i).size();
        char *p = out.room(length * 3 + EncodedTexts::slack + after.size());
        const ushort d = delimiter.unicode();
        for (int i = 0; i < n && p; ++i) {
            if (i > 0)
                p = d < 0x80 ? (*p = char(d), p + 1) : encodeUtf8(p, &delimiter, 1);
            const CellView &value = cell(i);
            char *end = encoded ? encoded->find(i, value, p) : nullptr;
            if (!end) {
                end = encodePlainUtf8(p, value.chars(), d);
                if (end && encoded)
                    encoded->keep(i, value, p, end);
            }
            p = end;
        }
        if (!p)
            return false;
        p = appendBytes(p, after);
        out.commit(encodeUtf8(p, eol.constData(), eol.size()));
        return true;
    }

    void appendQuoted(ByteBlock &out, RowView values, QString &scratch, int *replaced, const QByteArray &after) const
    {
        const int n = values.size();
        scratch.resize(0);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                scratch += delimiter;
            const CellView value = values.at(i);
            appendDelimitedValue(scratch, value.chars(), delimiter, quoting, replaced);
        }
        char *p = out.room((qint64(scratch.size()) + eol.size()) * 3 + after.size());
        p = appendBytes(encodeUtf8(p, scratch.constData(), scratch.size(), &out.loneSurrogates()), after);
        out.commit(encodeUtf8(p, eol.constData(), eol.size()));
    }

    // The bytes of values that follow others in a row: each after a delimiter, encoded as append
    // encodes it (each value's bytes are its own, whatever its neighbours); lone counts the lone
    // surrogates among them.
    QByteArray cells(RowView values, int *replaced, qint64 *lone) const
    {
        QString text;
        for (CellView value : values) {
            text += delimiter;
            appendDelimitedValue(text, value.chars(), delimiter, quoting, replaced);
        }
        QByteArray bytes(text.size() * 3, Qt::Uninitialized);
        bytes.truncate(int(encodeUtf8(bytes.data(), text.constData(), text.size(), lone) - bytes.constData()));
        return bytes;
    }

private:
    // A compact row of up to this many cells has its views made once, on the stack.
    static constexpr int HeldViews = 64;

    static char *appendBytes(char *p, const QByteArray &bytes)
    {
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        return p + bytes.size();
    }
};

// What a thread encoding rows keeps from one row to the next.
struct RowScratch
{
    QString text; // a row that needs quotes or replacements
    EncodedTexts encoded;
};

// Rows are encoded in blocks of about this many cells (some 160 KB of text in a typical table) and
// of at most about this many characters, so that all the blocks in the window take some megabytes
// beside the table whatever its cells hold: blocks of long texts counted by their cells alone took
// megabytes each, every page of them a fault when first filled.
constexpr qint64 CellsPerBlock = qint64(1) << 14;
constexpr qint64 CharactersPerBlock = qint64(1) << 18;

// The rows of a block, judged by the characters of a few rows spread over the table.
qint64 rowsPerBlock(const Dataset &dataset)
{
    const qint64 byCells = qMax<qint64>(1, CellsPerBlock / qMax(1, dataset.columnCount()));
    const int rows = dataset.rowCount();
    const int samples = qMin(rows, 64);
    qint64 characters = 0;
    for (int i = 0; i < samples; ++i) {
        const RowView row = rowView(dataset, RowIndex(int(qint64(rows) * i / samples)));
        characters += row.size(); // the delimiters and the line end
        for (CellView value : row)
            characters += value.size();
    }
    if (characters == 0)
        return byCells;
    return qBound<qint64>(1, CharactersPerBlock * samples / characters, byCells);
}

// Writes the rows as UTF-8 straight to the device. The other threads encode blocks of rows as they
// come, at most a few blocks ahead of the writing; this thread writes the blocks in order and reports
// progress, and encodes the blocks itself when no other thread does. The text is one thread's.
void writeDelimitedUtf8(WriterBuffer &out, const Dataset &dataset, const Utf8RowFormat &format,
                        bool writeHeader, int *replaced, const WriteProgress &progress)
{
    // The lone surrogates written, by the block slot that met them (each slot one thread's at a time).
    qint64 lone = 0;
    const qint64 rows = dataset.rowCount();
    const qint64 override = Parallel::minimumRangeOverride();
    const qint64 blockRows = override > 0 ? override : rowsPerBlock(dataset);
    const int parts = Parallel::rangeCount(rows, blockRows);
    const qint64 blockCount = (rows + blockRows - 1) / blockRows;
    // Four blocks per encoding thread: blocks are written in order, so while this thread waits for
    // one whose thread was held up (another process took its core), the others keep encoding.
    const qint64 window = 4 * parts;
    std::vector<ByteBlock> blocks(static_cast<size_t>(window));
    // The block each slot holds, ready to be written; -1 for none.
    std::vector<qint64> readyBlock(static_cast<size_t>(window), -1);
    std::vector<int> replacedByPart(static_cast<size_t>(parts), 0);

    QString headerScratch;
    if (writeHeader) {
        const QStringList names = dataset.columnNames();
        format.append(blocks[0], RowView::of(names), headerScratch, replaced);
        out.writeBytes(blocks[0].data(), blocks[0].size());
        lone += blocks[0].loneSurrogates();
        blocks[0].loneSurrogates() = 0;
    }

    std::mutex mutex;
    std::condition_variable blockReady; // this thread waits for the next block
    std::condition_variable slotFree;   // the others wait for room in the window
    qint64 nextBlock = 0; // the first block nobody has taken
    qint64 written = 0;   // blocks written so far
    bool stopped = false; // a thread failed: the others stop as soon as they can
    int encoders = 0;     // threads encoding besides this one

    // In a table of very many columns each thread meets a column too seldom for its repeats to
    // pay for the look-ups that find them out.
    const bool keepEncoded = dataset.columnCount() <= 256;
    auto encode = [&](qint64 block, RowScratch &scratch, int part) {
        ByteBlock &bytes = blocks[size_t(block % window)];
        bytes.clear();
        int count = 0;
        scratch.encoded.startBlock(dataset.columnCount());
        EncodedTexts *encoded = keepEncoded && scratch.encoded.anyLookedUp() ? &scratch.encoded : nullptr;
        const qint64 end = qMin(rows, (block + 1) * blockRows);
        for (qint64 r = block * blockRows; r < end; ++r) {
            prefetchRows(dataset, int(r), true);
            format.appendCompact(bytes, rowView(dataset, RowIndex(int(r))), scratch.text, &count, encoded);
        }
        replacedByPart[size_t(part)] += count;
    };
    // With the mutex held: encodes a taken block without it, then marks the block ready.
    auto encodeTaken = [&](std::unique_lock<std::mutex> &lock, qint64 block, RowScratch &scratch, int part) {
        lock.unlock();
        encode(block, scratch, part);
        lock.lock();
        readyBlock[size_t(block % window)] = block;
    };
    // With the mutex held: a block to encode, or -1 while the window is full or all are taken.
    auto take = [&]() -> qint64 {
        if (nextBlock < blockCount && nextBlock < written + window)
            return nextBlock++;
        return -1;
    };

    const std::thread::id caller = std::this_thread::get_id();
    Parallel::forRanges(rows, blockRows, [&](qint64, qint64, int part) {
        // Without threads to be had the parts run here, one after another: the writing part then
        // encodes every block itself.
        if (part > 0 && std::this_thread::get_id() == caller)
            return;
        RowScratch scratch;
        scratch.text.reserve(256); // keeps its memory when emptied
        try {
            std::unique_lock<std::mutex> lock(mutex);
            if (part > 0) {
                ++encoders;
                for (;;) {
                    qint64 block = -1;
                    slotFree.wait(lock, [&] { return stopped || nextBlock >= blockCount || (block = take()) >= 0; });
                    if (block < 0)
                        return;
                    encodeTaken(lock, block, scratch, part);
                    blockReady.notify_one();
                }
            }
            for (qint64 block = 0; block < blockCount; ++block) {
                lock.unlock();
                if (progress)
                    progress(block * blockRows, rows);
                lock.lock();
                while (readyBlock[size_t(block % window)] != block) {
                    if (stopped)
                        return;
                    // Encoding here would hold up the writing, which the others cannot do.
                    const qint64 own = encoders == 0 ? take() : -1;
                    if (own < 0) {
                        blockReady.wait(lock);
                        continue;
                    }
                    encodeTaken(lock, own, scratch, part);
                }
                lock.unlock();
                const ByteBlock &bytes = blocks[size_t(block % window)];
                out.writeBytes(bytes.data(), bytes.size());
                lock.lock();
                written = block + 1;
                slotFree.notify_one();
            }
            // Those still waiting learn that every block is taken.
            slotFree.notify_all();
        } catch (...) {
            {
                const std::lock_guard<std::mutex> guard(mutex);
                stopped = true;
            }
            blockReady.notify_all();
            slotFree.notify_all();
            throw;
        }
    });
    for (int count : replacedByPart)
        *replaced += count;
    for (const ByteBlock &block : blocks)
        lone += block.loneSurrogates();
    out.noteLoneSurrogates(lone);
}

} // namespace

class DelimitedUtf8Rows::Private
{
public:
    Utf8RowFormat format;
    ByteBlock bytes;
    RowScratch scratch;
};

DelimitedUtf8Rows::DelimitedUtf8Rows(const WriteOptions &options)
    : d(new Private{Utf8RowFormat{delimiterChar(options.delimiter, options.customDelimiter),
                                  lineEndingText(options.lineEnding), options.quoting},
                    ByteBlock(), RowScratch()})
{
}

DelimitedUtf8Rows::~DelimitedUtf8Rows() = default;

bool DelimitedUtf8Rows::writes(const WriteOptions &options)
{
    // The names WriterBuffer gives the stream; an unknown one leaves the stream's own codec.
    const QTextCodec *codec = QTextCodec::codecForName(options.codecName.toLatin1());
    return codec && codec->mibEnum() == 106 && !delimiterChar(options.delimiter, options.customDelimiter).isSurrogate();
}

void DelimitedUtf8Rows::append(const QStringList &values, int *replaced)
{
    append(values, replaced, QByteArray());
}

void DelimitedUtf8Rows::append(const QStringList &values, int *replaced, const QByteArray &cellsAfter)
{
    EncodedTexts &encoded = d->scratch.encoded;
    encoded.startBlock(values.size());
    d->format.append(d->bytes, RowView::of(values), d->scratch.text, replaced,
                     encoded.anyLookedUp() ? &encoded : nullptr, cellsAfter);
}

void DelimitedUtf8Rows::append(RowView values, int *replaced)
{
    EncodedTexts &encoded = d->scratch.encoded;
    encoded.startBlock(values.size());
    d->format.appendCompact(d->bytes, values, d->scratch.text, replaced, encoded.anyLookedUp() ? &encoded : nullptr);
}

void DelimitedUtf8Rows::append(RowView values, int *replaced, const QByteArray &cellsAfter)
{
    EncodedTexts &encoded = d->scratch.encoded;
    encoded.startBlock(values.size());
    d->format.append(d->bytes, values, d->scratch.text, replaced, encoded.anyLookedUp() ? &encoded : nullptr,
                     cellsAfter);
}

QByteArray DelimitedUtf8Rows::cells(const QStringList &cells, int *replaced, qint64 *lone) const
{
    return d->format.cells(RowView::of(cells), replaced, lone);
}

qint64 DelimitedUtf8Rows::loneSurrogates() const
{
    return d->bytes.loneSurrogates();
}

void DelimitedUtf8Rows::noteLoneSurrogates(qint64 count)
{
    d->bytes.loneSurrogates() += count;
}

const char *DelimitedUtf8Rows::data() const
{
    return d->bytes.data();
}

qint64 DelimitedUtf8Rows::size() const
{
    return d->bytes.size();
}

void DelimitedUtf8Rows::clear()
{
    d->bytes.clear();
}

void DelimitedUtf8Rows::swapMemory(QByteArray &memory)
{
    d->bytes.swapMemory(memory);
}

void DelimitedUtf8Rows::reserve(qint64 bytes)
{
    d->bytes.reserve(bytes);
}

QString DelimitedUtf8Rows::replacedWarning(int replaced) const
{
    return replaced > 0 ? replacedCharactersWarning(replaced, d->format.delimiter) : QString();
}

QString formatDelimitedRow(const QStringList &values, QChar delimiterCharacter, int quoting, int *replacedCount)
{
    return formatDelimitedRow(values, delimiterCharacter, outputQuotingFromInt(quoting), replacedCount);
}

QStringList defaultColumnNames(const Dataset &dataset)
{
    if (dataset.hasHeader())
        return dataset.columnNames();
    QStringList names;
    names.reserve(dataset.columnCount());
    for (int c = 0; c < dataset.columnCount(); ++c)
        names << QStringLiteral("value%1").arg(c + 1);
    return names;
}

// Appends a cell as a YAML scalar, trimmed: in double quotes when it spans lines or holds a character
// that only an escape can give, in apostrophes (doubled inside) when it holds one or would be read
// as something else than itself, else bare.
static void appendYamlScalar(QString &out, QStringView text, bool name)
{
    const QStringView value = text.trimmed();
    switch (yamlQuotes(value, name)) {
    case YamlQuotes::Double:
        appendYamlDoubleQuoted(out, value);
        break;
    case YamlQuotes::Single:
        out += QLatin1Char('\'');
        for (const QChar c : value) {
            if (c == QLatin1Char('\''))
                out += QLatin1Char('\'');
            out += c;
        }
        out += QLatin1Char('\'');
        break;
    case YamlQuotes::None:
        out += value;
        break;
    }
}

// A cell as a YAML value: trimmed, and quoted where a YAML reader would not read it back as the
// same text (a decimal number or a date stays bare, so that readers type it).
static void appendYamlValue(QString &out, QStringView text)
{
    appendYamlScalar(out, text, false);
}

bool isUtfCodec(const QString &codecName)
{
    return codecName.contains(QLatin1String("utf"), Qt::CaseInsensitive);
}

void writeDelimited(QTextStream &stream, const Dataset &dataset, const WriteOptions &options, QStringList *warnings)
{
    WriterBuffer out(stream, options.bom, options.codecName);
    const QChar d = delimiterChar(options.delimiter, options.customDelimiter);
    const QString eol = lineEndingText(options.lineEnding);
    int replaced = 0;
    if (out.directDevice() && !d.isSurrogate()) {
        writeDelimitedUtf8(out, dataset, Utf8RowFormat{d, eol, options.quoting}, options.writeHeader, &replaced,
                           options.progress);
        out.finish();
        if (replaced > 0 && warnings)
            warnings->append(replacedCharactersWarning(replaced, d));
        out.appendEncodingWarning(warnings);
        return;
    }
    auto appendRow = [&](RowView values) {
        QString &text = out.text();
        const int n = values.size();
        // Most rows need no quoting and no replacement: they are copied in one piece.
        int length = qMax(0, n - 1) + eol.size();
        bool plain = options.quoting != OutputQuoting::Always;
        for (int i = 0; i < n && plain; ++i) {
            const CellView value = values.at(i);
            plain = isPlainDelimitedValue(value.chars(), d);
            length += value.size();
        }
        if (plain) {
            const int start = text.size();
            text.resize(start + length);
            QChar *p = text.data() + start;
            for (int i = 0; i < n; ++i) {
                if (i > 0)
                    *p++ = d;
                const CellView value = values.at(i);
                std::memcpy(static_cast<void *>(p), value.chars().data(), size_t(value.size()) * sizeof(QChar));
                p += value.size();
            }
            std::memcpy(static_cast<void *>(p), eol.constData(), size_t(eol.size()) * sizeof(QChar));
        } else {
            for (int i = 0; i < n; ++i) {
                if (i > 0)
                    text += d;
                const CellView value = values.at(i);
                appendDelimitedValue(text, value.chars(), d, options.quoting, &replaced);
            }
            text += eol;
        }
        out.flushIfFull();
    };
    if (options.writeHeader) {
        const QStringList names = dataset.columnNames();
        appendRow(RowView::of(names));
    }
    forEachRow(dataset, options.progress, appendRow);
    out.finish();
    if (replaced > 0 && warnings)
        warnings->append(replacedCharactersWarning(replaced, d));
    out.appendEncodingWarning(warnings);
}

void writeHtml(QTextStream &stream, const Dataset &dataset, const WriteOptions &options, QStringList *warnings)
{
    WriterBuffer out(stream, options.bom, options.codecName);
    out.setCharacterReferences(true);
    const QString eol = lineEndingText(options.lineEnding);
    auto line = [&](int level, const QString &text) {
        appendIndent(out, options.indentWidth, level);
        appendLine(out, text, eol);
    };
    if (!options.comment.isEmpty())
        line(0, markupComment(options.comment, true));
    line(0, QStringLiteral("<!DOCTYPE html>"));
    line(0, QStringLiteral("<html>"));
    line(1, QStringLiteral("<head>"));
    line(2, QStringLiteral("<meta charset=\"%1\"/>").arg(options.codecName));
    line(2, QLatin1String("<title>") + options.title.toHtmlEscaped() + QLatin1String("</title>"));
    line(2, QLatin1String("<style>") + HtmlStyle + QLatin1String("</style>"));
    line(1, QStringLiteral("</head>"));
    line(1, QStringLiteral("<body>"));
    line(2, QStringLiteral("<table>"));
    line(3, QStringLiteral("<tbody>"));
    // The columns whose names or values held characters left out.
    QVector<bool> leftOut(dataset.columnCount(), false);
    auto cells = [&](RowView values, QLatin1String open, QLatin1String close) {
        line(4, QStringLiteral("<tr>"));
        int c = 0;
        for (CellView value : values) {
            appendIndent(out, options.indentWidth, 5);
            out.append(open);
            const bool left = options.htmlEncode ? appendMarkupEscaped(out.text(), value.chars(), MarkupPlace::HtmlText)
                                                 : appendHtmlRaw(out.text(), value.chars());
            if (left && c < leftOut.size())
                leftOut[c] = true;
            out.append(close);
            out.append(eol);
            ++c;
        }
        line(4, QStringLiteral("</tr>"));
        out.flushIfFull();
    };
    if (options.writeHeader) {
        const QStringList names = dataset.columnNames();
        cells(RowView::of(names), QLatin1String("<th>"), QLatin1String("</th>"));
    }
    forEachRow(dataset, options.progress, [&](RowView values) {
        cells(values, QLatin1String("<td>"), QLatin1String("</td>"));
    });
    line(3, QStringLiteral("</tbody>"));
    line(2, QStringLiteral("</table>"));
    line(1, QStringLiteral("</body>"));
    line(0, QStringLiteral("</html>"));
    out.finish();
    addLeftOutWarning(warnings, QStringLiteral("HTML"), dataset.columnNames(), leftOut);
    out.appendEncodingWarning(warnings);
}

void writeMarkdown(QTextStream &stream, const Dataset &dataset, const WriteOptions &options, QStringList *warnings)
{
    WriterBuffer out(stream, options.bom, options.codecName);
    const QString eol = lineEndingText(options.lineEnding);
    const int columns = dataset.columnCount();
    const int rows = dataset.rowCount();
    const QStringList names = defaultColumnNames(dataset);

    // Widths are those of the text written: a character the encoding lacks is one "?" (a pair of
    // surrogates too). The lengths of the few cells written otherwise are kept for their padding,
    // by (row + 1) * columns + column (row -1 the header).
    QString scratch;
    QHash<qint64, int> writtenLengths;
    auto measure = [&](qint64 cell, QStringView text) {
        const QStringView written = out.asWritten(text, scratch);
        const int length = markdownLength(written);
        if (written.data() != text.data())
            writtenLengths.insert(cell, length);
        return length;
    };
    QVector<int> widths(columns, 3);
    for (int c = 0; c < columns; ++c) {
        if (options.writeHeader)
            widths[c] = qMax(widths[c], measure(c, names.at(c)));
        for (int r = 0; r < rows; ++r) {
            const CellView value = cellView(dataset, RowIndex(r), ColumnIndex(c));
            widths[c] = qMax(widths[c], measure(qint64(r + 1) * columns + c, value.chars()));
        }
    }
    qint64 row = options.writeHeader ? -1 : 0;
    auto appendRow = [&](RowView values) {
        for (int c = 0; c < columns; ++c) {
            const CellView value = c < values.size() ? values.at(c) : CellView();
            out.append(QLatin1String("| "));
            appendMarkdownEscaped(out.text(), value.chars());
            const auto written = writtenLengths.isEmpty() ? writtenLengths.constEnd()
                                                          : writtenLengths.constFind((row + 1) * columns + c);
            const int length = written != writtenLengths.constEnd() ? written.value() : markdownLength(value.chars());
            out.appendSpaces(widths.at(c) - length + 1);
        }
        ++row;
        out.append(QLatin1Char('|'));
        out.append(eol);
        out.flushIfFull();
    };

    if (!options.comment.isEmpty()) {
        appendLine(out, markupComment(options.comment, true), eol);
        out.append(eol);
    }
    if (options.writeHeader) {
        appendRow(RowView::of(names));
        for (int c = 0; c < columns; ++c) {
            out.append(QLatin1Char('|'));
            for (int i = 0; i < widths.at(c) + 2; ++i)
                out.append(QLatin1Char('-'));
        }
        out.append(QLatin1Char('|'));
        out.append(eol);
    }
    forEachRow(dataset, options.progress, appendRow);
    out.finish();
    out.appendEncodingWarning(warnings);
}

void writePlainText(QTextStream &stream, const Dataset &dataset, const WriteOptions &options, QStringList *warnings)
{
    WriterBuffer out(stream, options.bom, options.codecName);
    const QString eol = lineEndingText(options.lineEnding);
    auto appendRow = [&](RowView values) {
        for (CellView value : values)
            out.append(value.chars());
        out.append(eol);
        out.flushIfFull();
    };
    if (options.writeHeader) {
        const QStringList names = dataset.columnNames();
        appendRow(RowView::of(names));
    }
    forEachRow(dataset, options.progress, appendRow);
    out.finish();
    out.appendEncodingWarning(warnings);
}

namespace {

// A comment as YAML comment lines: one "#" line for each of its lines, without the characters a
// YAML reader refuses.
void appendYamlComment(WriterBuffer &out, const QString &comment, const QString &eol)
{
    QString line = QStringLiteral("#");
    const int n = comment.size();
    for (int i = 0; i < n; ++i) {
        const ushort u = comment.at(i).unicode();
        const bool lineBreak = u == '\n' || u == '\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
        if (lineBreak) {
            if (u == '\r' && i + 1 < n && comment.at(i + 1) == QLatin1Char('\n'))
                ++i;
            appendLine(out, line, eol);
            line = QStringLiteral("#");
        } else if (u == '\t' || !isYamlEscaped(u)) {
            line += comment.at(i);
        }
    }
    appendLine(out, line, eol);
}

// A column name as a property name: ASCII letters, digits and hyphens, every other character a
// hyphen; the names that frame a card are made extension names, so that no column ends its card.
QString vCardPropertyName(const QString &name)
{
    QString property = name;
    for (QChar &c : property) {
        const ushort u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'))
            c = QLatin1Char('-');
    }
    if (property.isEmpty())
        property = QStringLiteral("-");
    for (const char *framing : {"BEGIN", "END", "VERSION"}) {
        if (property.compare(QLatin1String(framing), Qt::CaseInsensitive) == 0)
            property.prepend(QLatin1String("X-"));
    }
    return property;
}

// A value escaped as vCard text: backslash, comma and semicolon escaped, each line break "\n".
void appendVCardValue(QString &out, QStringView value)
{
    const int n = int(value.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = value.at(i);
        switch (ch.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case ',': out += QLatin1String("\\,"); break;
        case ';': out += QLatin1String("\\;"); break;
        case '\r':
            if (i + 1 < n && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\\n");
            break;
        case '\n': out += QLatin1String("\\n"); break;
        default: out += ch;
        }
    }
}

} // namespace

void writeYaml(QTextStream &stream, const Dataset &dataset, const WriteOptions &options, QStringList *warnings)
{
    WriterBuffer out(stream, options.bom, options.codecName);
    const QString eol = lineEndingText(options.lineEnding);
    // Quoted as they will be written: a character the encoding lacks becomes a "?", which YAML
    // may read as an indicator (one that YAML escapes is written as its escape).
    QString scratch;
    QStringList names = defaultColumnNames(dataset);
    for (QString &name : names) {
        QString key;
        appendYamlScalar(key, out.asEncoded(name, scratch, isYamlEscaped), true);
        // A reader looks no further than this for the ":" that ends a key as it stands: a longer
        // key is marked as one by "?", its value following on a line of its own.
        constexpr int LongestPlainKey = 1024;
        if (key.size() > LongestPlainKey)
            name = QLatin1String("? ") + key + eol + QString(options.indentWidth, QLatin1Char(' ')) + QLatin1String(": ");
        else
            name = key + QLatin1String(": ");
    }
    if (!options.comment.isEmpty())
        appendYamlComment(out, options.comment, eol);
    appendLine(out, QStringLiteral("---"), eol);
    const int columns = dataset.columnCount();
    forEachRow(dataset, options.progress, [&](RowView values) {
        appendLine(out, QStringLiteral("-"), eol);
        for (int c = 0; c < columns && c < values.size(); ++c) {
            out.appendSpaces(options.indentWidth);
            out.append(names.at(c));
            const CellView value = values.at(c);
            appendYamlValue(out.text(), out.asEncoded(value.chars(), scratch, isYamlEscaped));
            out.append(eol);
        }
        out.flushIfFull();
    });
    out.finish();
    out.appendEncodingWarning(warnings);
}

void writeVCard(QTextStream &stream, const Dataset &dataset, const WriteOptions &options, QStringList *warnings)
{
    WriterBuffer out(stream, options.bom, options.codecName);
    const QString eol = lineEndingText(options.lineEnding);
    const QStringList columnNames = defaultColumnNames(dataset);
    QStringList names;
    QStringList changed;
    for (const QString &name : columnNames) {
        names << vCardPropertyName(name);
        if (names.last() != name)
            changed << QStringLiteral("'%1' as '%2'").arg(name, names.last());
    }
    const int columns = dataset.columnCount();
    forEachRow(dataset, options.progress, [&](RowView values) {
        appendLine(out, QStringLiteral("BEGIN:VCARD"), eol);
        appendLine(out, QStringLiteral("VERSION:3.0"), eol);
        for (int c = 0; c < columns && c < values.size(); ++c) {
            out.append(names.at(c));
            out.append(QLatin1Char(':'));
            const CellView value = values.at(c);
            appendVCardValue(out.text(), value.chars().trimmed());
            out.append(eol);
        }
        appendLine(out, QStringLiteral("END:VCARD"), eol);
        out.flushIfFull();
    });
    out.finish();
    if (warnings && !changed.isEmpty())
        warnings->append(QStringLiteral("vCard property names are made of letters, digits and hyphens: column(s) "
                                        "written with other names: %1.")
                             .arg(changed.join(QLatin1String(", "))));
    out.appendEncodingWarning(warnings);
}
