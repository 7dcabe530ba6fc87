// XmlByteScanner: XML of the common form read straight from its UTF-8 bytes, each token checked
// as the stream reader checks it; anything else declines, for the stream reader to read.
#include "io/XmlByteScanner.h"

#include "data/ParallelWatch.h"
#include "io/XmlCharacters.h"

#include <cstring>

using namespace XmlCharacters;

namespace {

// Measured over the whole name, prefix and colon included. readName takes ASCII names only, so
// bytes and characters are the same number here; a name of exactly 1024 still passes.
constexpr qptrdiff longestName = 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What each byte is to the scan of a run of characters: one that runs on (Plain, or Space, which
// keeps a run white space), or one to look at (Special: markup, references, line ends and white
// space that the stream reader changes, control characters, the start of a multi-byte character,
// and the bytes that may begin the run's terminator).
enum ByteClass : unsigned char { Plain, Space, Special };

// A table for each kind of run, so that scanRun settles most bytes with one lookup and goes
// through its chain of tests only for the Special ones.
struct ByteClasses
{
    ByteClass table[256];
    ByteClasses(const char *specials, bool spacesSpecial)
    {
        for (int c = 0; c < 256; ++c)
            table[c] = c < 0x20 || c >= 0x80 ? Special : Plain;
        // These must come after the loop, which marked tab and line feed Special along with the
        // other controls. Carriage return is not lifted out again, so in each table it reaches
        // scanRun's slower tests, which note that the run needs decoding.
        table[int(' ')] = Space;
        table[int('\t')] = spacesSpecial ? Special : Space;
        table[int('\n')] = spacesSpecial ? Special : Space;
        for (const char *s = specials; *s; ++s)
            table[static_cast<unsigned char>(*s)] = Special;
    }
};

// '>' is Special in content only because of "]]>", which may not stand in text; a lone '>' is
// taken as it is.
const ByteClasses contentClasses("<&>", false);
// Either quote may end the value: the one that does not is taken as it stands.
const ByteClasses attributeClasses("<&\"'", true);
const ByteClasses commentClasses("-", false);
const ByteClasses cdataClasses("]", false);
const ByteClasses instructionClasses("?", false);

// Where literal first occurs in [from, end), or null.
const char *findLiteral(const char *from, const char *end, const char *literal)
{
    // The literal must not be empty, since its first byte is what memchr looks for.
    const size_t length = std::strlen(literal);
    while (end - from >= qptrdiff(length)) {
        const char *at = static_cast<const char *>(std::memchr(from, literal[0], size_t(end - from)));
        if (!at || end - at < qptrdiff(length))
            return nullptr;
        if (std::memcmp(at, literal, length) == 0)
            return at;
        // Goes on one byte after the failed match, not a whole literal further, so that
        // overlapping beginnings are found: "-->" in "--->" fails at offset 0 and matches at
        // offset 1.
        from = at + 1;
    }
    return nullptr;
}

// Moves out on by one unit, or by two for a surrogate pair: U+1F600 becomes D83D DE00. The caller
// must have room for both.
void appendCode(QChar *&out, uint code)
{
    if (code >= 0x10000) {
        *out++ = QChar(QChar::highSurrogate(code));
        *out++ = QChar(QChar::lowSurrogate(code));
    } else {
        *out++ = QChar(ushort(code));
    }
}

// The code point of the well-formed sequence of length bytes at p.
uint decodeSequence(const unsigned char *p, int length)
{
    // Checks nothing: scanRun has already refused malformed sequences by way of sequenceLength.
    // Each byte gives its payload bits, six for each continuation byte: E2 82 AC gives 0x2000 |
    // 0x80 | 0x2C = U+20AC. The default case is the length of four.
    switch (length) {
    case 2:
        return uint(p[0] & 0x1F) << 6 | uint(p[1] & 0x3F);
    case 3:
        return uint(p[0] & 0x0F) << 12 | uint(p[1] & 0x3F) << 6 | uint(p[2] & 0x3F);
    default:
        return uint(p[0] & 0x07) << 18 | uint(p[1] & 0x3F) << 12 | uint(p[2] & 0x3F) << 6 | uint(p[3] & 0x3F);
    }
}

// The ';' that ends the reference at amp, when it is one the stream reader takes; else null.
const char *referenceEnd(const char *amp, const char *end)
{
    // The ';' is looked for in the 15 bytes after the '&' at most, so a stray '&' costs no search
    // through the rest of the document. "&#x10FFFF;" takes 10 bytes; a reference padded with zeros
    // beyond the limit declines.
    const char *limit = end - amp > 16 ? amp + 16 : end;
    const char *semicolon = static_cast<const char *>(std::memchr(amp + 1, ';', size_t(limit - amp - 1)));
    if (!semicolon || !referenceCode(amp + 1, semicolon))
        return nullptr;
    return semicolon;
}

} // namespace

// Copies nothing. The names given out and the bounds of the current text point into these bytes,
// so the bytes must outlive the scanner's use and whatever names are kept from it.
XmlByteScanner::XmlByteScanner(const char *begin, const char *end) : m_begin(begin), m_p(begin), m_end(end) {}

void XmlByteScanner::skipSpace()
{
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
}

bool XmlByteScanner::startsWith(const char *literal) const
{
    const size_t length = std::strlen(literal);
    return size_t(m_end - m_p) >= length && std::memcmp(m_p, literal, length) == 0;
}

// Takes "a" or "a:b" and gives a view of the bytes. Each part needs a proper first character, so
// "a:" and ":b" fail, and so does "a:b:c", at its second colon. On failure m_p may already have
// moved; callers give up then and do not try another reading from there.
bool XmlByteScanner::readName(QLatin1String &name)
{
    const char *const from = m_p;
    bool colon = false;
    while (true) {
        if (m_p == m_end || !isNameStart(*m_p))
            return false;
        ++m_p;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        if (m_p < m_end && *m_p == ':' && !colon) {
            colon = true;
            ++m_p;
            continue;
        }
        break;
    }
    // A name that goes on past its ASCII characters or its second part is the stream reader's,
    // and so is a long one: it refuses names past a few thousand characters.
    if (m_p < m_end && (static_cast<unsigned char>(*m_p) >= 0x80 || *m_p == ':'))
        return false;
    if (m_p - from > longestName)
        return false;
    name = QLatin1String(from, int(m_p - from));
    return true;
}

// Scans from m_p up to the terminator and leaves m_p on it, for the caller to step over. It
// converts nothing: it checks the bytes and notes where the run lies, whether it can be taken as
// it stands (plain) and whether it is white space only; text() makes the string later. The fields
// are set on success alone.
template <XmlByteScanner::Run kind>
bool XmlByteScanner::scanRun(const char *terminator)
{
    const ByteClasses &classes = kind == Run::Content     ? contentClasses
                                 : kind == Run::Attribute ? attributeClasses
                                 : kind == Run::Comment   ? commentClasses
                                 : kind == Run::CData     ? cdataClasses
                                                          : instructionClasses;
    const char *const from = m_p;
    const char *p = m_p;
    bool plain = true;
    bool whitespace = true;
    while (true) {
        // Text may run to the end of the bytes: next() then finds m_p at m_end and decides by the
        // elements still open. The other kinds must meet their terminator.
        if (p == m_end) {
            if (kind != Run::Content)
                return false;
            break;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        const ByteClass byteClass = classes.table[c];
        if (byteClass == Plain) {
            whitespace = false;
            ++p;
            continue;
        }
        if (byteClass == Space) {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            const int length = sequenceLength(reinterpret_cast<const unsigned char *>(p),
                                              reinterpret_cast<const unsigned char *>(m_end));
            // A length of 0 means that the bytes here are no sequence to accept, which includes
            // one cut off by m_end.
            if (length == 0)
                return false;
            whitespace = false;
            p += length;
            continue;
        }
        // These bytes are white space still, but decode has to change them, so the run is no
        // longer plain.
        if (c == '\r' || (kind == Run::Attribute && (c == '\t' || c == '\n'))) {
            plain = false;
            ++p;
            continue;
        }
        if (c < 0x20) {
            if (c == '\t' || c == '\n') {
                ++p;
                continue;
            }
            return false;
        }
        // Compares a terminator of one to three characters without reading past m_end. It must
        // come before the test for '<' below: in content '<' ends the run, while in an attribute
        // value it makes the scan decline.
        if (p[0] == terminator[0] && (terminator[1] == 0 || (m_end - p > 1 && p[1] == terminator[1]))
            && (terminator[1] == 0 || terminator[2] == 0 || (m_end - p > 2 && p[2] == terminator[2])))
            break;
        // A special character that does not end the run is not white space, and neither is a
        // reference, even one that stands for a space such as "&#32;".
        whitespace = false;
        if (kind == Run::Content || kind == Run::Attribute) {
            if (c == '<')
                return false;
            if (c == '&') {
                const char *semicolon = referenceEnd(p, m_end);
                if (!semicolon)
                    return false;
                plain = false;
                // Steps over the whole reference, so what it stands for is never taken for markup:
                // "&lt;" does not end the text, nor "&quot;" a value.
                p = semicolon + 1;
                continue;
            }
            // The length test keeps the look back within this run.
            if (kind == Run::Content && c == '>' && p - from >= 2 && p[-1] == ']' && p[-2] == ']')
                return false;
        }
        ++p;
    }
    m_textFrom = from;
    m_textTo = p;
    m_plain = plain;
    m_whitespace = whitespace;
    m_textKind = kind;
    m_p = p;
    return true;
}

// Turns a run that scanRun accepted into a string, and relies on its checks. kind must be the kind
// it was scanned as, since line ends, white space and references are treated differently in each.
template <XmlByteScanner::Run kind>
QString XmlByteScanner::decode(const char *from, const char *to)
{
    // One unit for each byte is always room enough: sequences of two and three bytes give one
    // unit, those of four give two, and a reference is longer than what it stands for. The string
    // is cut to the units written at the end.
    QString out(int(to - from), Qt::Uninitialized);
    QChar *w = out.data();
    const char *p = from;
    while (p < to) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // "\r\n" and a lone "\r" both become one line feed, or one space in an attribute value:
        // "a\r\nb" gives "a\nb". A carriage return written as "&#13;" takes the reference branch
        // instead and is kept.
        if (c == '\r') {
            *w++ = QLatin1Char(kind == Run::Attribute ? ' ' : '\n');
            ++p;
            if (p < to && *p == '\n')
                ++p;
        } else if (kind == Run::Attribute && (c == '\t' || c == '\n')) {
            *w++ = QLatin1Char(' ');
            ++p;
        } else if ((kind == Run::Content || kind == Run::Attribute) && c == '&') {
            // The ';' is there and the code is not 0, because scanRun let the run pass only after
            // referenceEnd had found both.
            const char *semicolon = static_cast<const char *>(std::memchr(p, ';', size_t(to - p)));
            appendCode(w, referenceCode(p + 1, semicolon));
            p = semicolon + 1;
        } else if (c < 0x80) {
            *w++ = QLatin1Char(char(c));
            ++p;
        } else {
            const auto *bytes = reinterpret_cast<const unsigned char *>(p);
            const int length = sequenceLength(bytes, reinterpret_cast<const unsigned char *>(to));
            appendCode(w, decodeSequence(bytes, length));
            p += length;
        }
    }
    out.resize(int(w - out.constData()));
    return out;
}

// Works on the run scanned last, so it must be called before the next scan replaces the bounds.
// Runs whose text is not asked for cost no string.
QString XmlByteScanner::text() const
{
    // (Not for a text that opens with U+FEFF, which fromUtf8 would take for a byte-order mark.)
    if (m_plain && !(m_textTo - m_textFrom >= 3 && std::memcmp(m_textFrom, "\xEF\xBB\xBF", 3) == 0))
        return QString::fromUtf8(m_textFrom, int(m_textTo - m_textFrom));
    // A plain run that opens with U+FEFF goes to the instruction decoder whatever its kind: having
    // no carriage returns or references to change, it needs only its UTF-8 decoded, and the mark
    // is kept.
    switch (m_plain ? Run::Instruction : m_textKind) {
    case Run::Content:
        return decode<Run::Content>(m_textFrom, m_textTo);
    case Run::Attribute:
        return decode<Run::Attribute>(m_textFrom, m_textTo);
    case Run::Comment:
        return decode<Run::Comment>(m_textFrom, m_textTo);
    case Run::CData:
        return decode<Run::CData>(m_textFrom, m_textTo);
    case Run::Instruction:
        break;
    }
    return decode<Run::Instruction>(m_textFrom, m_textTo);
}

// Expects m_p on the '<', with a name start already seen after it. Each value is decoded at once,
// since all attributes share the one set of text bounds.
XmlByteScanner::Token XmlByteScanner::readStartTag()
{
    ++m_p;
    if (!readName(m_name))
        return declined();
    m_attributes.clear();
    while (true) {
        const char *const before = m_p;
        skipSpace();
        if (m_p == m_end)
            return declined();
        if (*m_p == '>') {
            ++m_p;
            m_open.push_back(m_name);
            m_token = StartElement;
            return m_token;
        }
        if (*m_p == '/') {
            if (m_end - m_p < 2 || m_p[1] != '>')
                return declined();
            m_p += 2;
            m_open.push_back(m_name);
            // "<a/>" is given as two tokens: the start now, the end at the following next(), which
            // takes the name back from m_open.
            m_pendingEnd = true;
            m_token = StartElement;
            return m_token;
        }
        // Attributes stand apart by white space.
        if (m_p == before || int(m_attributes.size()) >= mostAttributes)
            return declined();
        QLatin1String name;
        if (!readName(name))
            return declined();
        skipSpace();
        if (m_p == m_end || *m_p != '=')
            return declined();
        ++m_p;
        skipSpace();
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return declined();
        // Ended by a zero, so that scanRun sees a terminator of one character. The other kind of
        // quote then passes as part of the value.
        const char quote[2] = {*m_p, 0};
        ++m_p;
        if (!scanRun<Run::Attribute>(quote))
            return declined();
        ++m_p;
        // An attribute given twice declines. Names are compared as written, prefix included;
        // mostAttributes keeps this search of the list short.
        for (const Attribute &attribute : m_attributes) {
            if (attribute.name == name)
                return declined();
        }
        m_attributes.push_back(Attribute{name, text()});
    }
}

XmlByteScanner::Token XmlByteScanner::readEndTag()
{
    m_p += 2;
    QLatin1String name;
    if (!readName(name))
        return declined();
    skipSpace();
    // The end tag must name the innermost open element, spelled the same, prefix included. The
    // test for empty comes before back(), which needs an element.
    if (m_p == m_end || *m_p != '>' || m_open.empty() || m_open.back() != name)
        return declined();
    ++m_p;
    m_open.pop_back();
    m_name = name;
    m_token = EndElement;
    return m_token;
}

bool XmlByteScanner::readComment()
{
    // Steps over "<!--" before looking for the end, so the opening's own dashes cannot close it.
    // The scan stops at the first "--", hence "<!-- a --->" declines: the third character there is
    // '-', not '>'.
    m_p += 4;
    if (!scanRun<Run::Comment>("--"))
        return false;
    // "--" ends the comment, and only before '>'.
    if (m_end - m_p < 3 || m_p[2] != '>')
        return false;
    m_p += 3;
    return true;
}

// Leaves the target in m_name and the data as the current text. A target "xml" in any case is
// refused, so a declaration is accepted only where readProlog looks for one, at the very first
// byte.
bool XmlByteScanner::readInstruction()
{
    m_p += 2;
    if (!readName(m_name) || m_name.contains(QLatin1Char(':')) || m_name.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return false;
    // No data: the bounds are set to an empty run by hand, as no scan takes place and text() would
    // otherwise give the previous run.
    if (startsWith("?>")) {
        m_textFrom = m_textTo = m_p;
        m_plain = true;
        m_textKind = Run::Instruction;
        m_p += 2;
        return true;
    }
    if (m_p == m_end || !isSpace(*m_p))
        return false;
    // The white space after the target separates it from the data and is no part of the data.
    skipSpace();
    if (!scanRun<Run::Instruction>("?>"))
        return false;
    m_p += 2;
    return true;
}

// Called with m_p on "<?xml" and white space known to follow. Takes version, then optionally
// encoding, then optionally standalone, in that order and each at most once.
bool XmlByteScanner::readDeclaration()
{
    m_p += 5;
    // A quoted value after '=', its bytes in [from, to).
    const auto value = [this](const char *&from, const char *&to) {
        skipSpace();
        if (m_p == m_end || *m_p != '=')
            return false;
        ++m_p;
        skipSpace();
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const char quote = *m_p++;
        from = m_p;
        while (m_p < m_end && *m_p != quote) {
            if (*m_p == '<' || *m_p == '>' || *m_p == '?')
                return false;
            ++m_p;
        }
        if (m_p == m_end)
            return false;
        // to stays on the closing quote, which bounds the value, while m_p moves past it.
        to = m_p++;
        return true;
    };
    const auto is = [](const char *from, const char *to, const char *literal, Qt::CaseSensitivity cs) {
        return QLatin1String(from, int(to - from)).compare(QLatin1String(literal), cs) == 0;
    };
    skipSpace();
    const char *from = nullptr;
    const char *to = nullptr;
    if (!startsWith("version"))
        return false;
    m_p += 7;
    if (!value(from, to) || !is(from, to, "1.0", Qt::CaseSensitive))
        return false;
    bool encoding = false;
    bool standalone = false;
    while (true) {
        const char *const before = m_p;
        skipSpace();
        if (startsWith("?>")) {
            m_p += 2;
            return true;
        }
        // Each further part needs white space before it; only "?>" may follow a value directly,
        // which is why it is tested first.
        if (m_p == before)
            return false;
        // Having seen standalone also rules encoding out, which keeps the order. Only UTF-8 is
        // accepted, because the bytes are decoded as that whatever the declaration says.
        if (!encoding && !standalone && startsWith("encoding")) {
            m_p += 8;
            if (!value(from, to) || !is(from, to, "UTF-8", Qt::CaseInsensitive))
                return false;
            encoding = true;
        } else if (!standalone && startsWith("standalone")) {
            m_p += 10;
            if (!value(from, to) || !(is(from, to, "yes", Qt::CaseSensitive) || is(from, to, "no", Qt::CaseSensitive)))
                return false;
            standalone = true;
        } else {
            return false;
        }
    }
}

// Starts again from the first byte and gives the root's start tag as its token; comments and
// instructions before it are checked but not reported.
XmlByteScanner::Token XmlByteScanner::readProlog()
{
    m_p = m_begin;
    if (startsWith("\xEF\xBB\xBF"))
        return declined();
    // The white space test tells a declaration from an instruction whose target merely begins the
    // same, such as "<?xml-stylesheet", which is left to the loop.
    if (startsWith("<?xml") && m_end - m_p > 5 && isSpace(m_p[5]) && !readDeclaration())
        return declined();
    while (true) {
        skipSpace();
        if (m_end - m_p < 2 || *m_p != '<')
            return declined();
        if (startsWith("<!--")) {
            if (!readComment())
                return declined();
        } else if (m_p[1] == '?') {
            if (!readInstruction())
                return declined();
        } else if (isNameStart(m_p[1])) {
            return readStartTag();
        } else {
            // A document type declaration ends up here too, and declines.
            return declined();
        }
    }
}

XmlByteScanner::Token XmlByteScanner::next()
{
    // Declining is final: no later call goes on from the place where the scan stopped.
    if (m_token == Declined)
        return m_token;
    // Must come before the test for the end of the bytes: after a closing "<a/>" m_p is already at
    // m_end while the element's end is still owed.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = m_open.back();
        m_open.pop_back();
        m_token = EndElement;
        return m_token;
    }
    if (m_p == m_end) {
        // The bytes may end only where every element opened has been closed.
        m_token = m_open.empty() ? End : Declined;
        return m_token;
    }
    if (*m_p != '<') {
        if (!scanRun<Run::Content>("<"))
            return declined();
        m_token = Text;
        return m_token;
    }
    if (m_end - m_p < 2)
        return declined();
    const char c = m_p[1];
    if (c == '/')
        return readEndTag();
    if (c == '?') {
        if (!readInstruction())
            return declined();
        m_token = ProcessingInstruction;
        return m_token;
    }
    if (c == '!') {
        if (startsWith("<!--")) {
            if (!readComment())
                return declined();
            m_token = Comment;
            return m_token;
        }
        if (startsWith("<![CDATA[")) {
            m_p += 9;
            if (!scanRun<Run::CData>("]]>"))
                return declined();
            m_p += 3;
            m_token = CData;
            return m_token;
        }
        return declined();
    }
    if (isNameStart(c))
        return readStartTag();
    return declined();
}

// For a scanner placed at the root's end tag without having read its start tag: the root's name is
// put on the stack first, so that readEndTag finds something to match and checks the name as
// usual.
XmlByteScanner::Token XmlByteScanner::readEpilogue(QLatin1String name)
{
    m_open.push_back(name);
    if (!startsWith("</") || readEndTag() != EndElement)
        return declined();
    return readEndOfDocument();
}

// After the root only white space, comments and instructions may follow; they are checked without
// being reported, and another element or text declines.
XmlByteScanner::Token XmlByteScanner::readEndOfDocument()
{
    while (true) {
        skipSpace();
        if (m_p == m_end) {
            m_token = End;
            return m_token;
        }
        if (startsWith("<!--")) {
            if (!readComment())
                return declined();
        } else if (startsWith("<?")) {
            if (!readInstruction())
                return declined();
        } else {
            return declined();
        }
    }
}

// Finds where the root's child elements begin, without checking names or characters. begin must
// lie in the root's content, outside any markup. For "<a/><b>x</b></r>" starts gets offsets 0 and
// 4, and rootEnd is offset 12. Children are appended as they are met, so starts may hold some even
// when the result is false.
bool XmlByteScanner::childStarts(const char *begin, const char *end, std::vector<const char *> &starts,
                                 const char *&rootEnd)
{
    const char *p = begin;
    const char *looked = begin;
    qint64 depth = 0;
    while (true) {
        // Looks for a stop about every 4 MiB, between pieces of markup, so that a long search can
        // be broken off at little cost.
        if (p - looked >= (1 << 22)) {
            looked = p;
            Parallel::lookAtStop();
        }
        p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!p || end - p < 2)
            return false;
        const char c = p[1];
        if (c == '/') {
            // An end tag with no child open is the root's own.
            if (depth == 0) {
                rootEnd = p;
                return true;
            }
            --depth;
            p = static_cast<const char *>(std::memchr(p, '>', size_t(end - p)));
            if (!p)
                return false;
            ++p;
            continue;
        }
        if (c == '!' || c == '?') {
            const char *close = nullptr;
            // Comments, CDATA sections and instructions are skipped whole, since a '<' inside them
            // opens nothing. The closing is chosen by the third byte at first; the comparisons
            // below then ask for the full opening, so "<!DOCTYPE" leaves close null and gives
            // false.
            const char *closing = c == '?' ? "?>" : c == '!' && end - p > 2 && p[2] == '-' ? "-->" : "]]>";
            if (c == '?')
                close = findLiteral(p + 2, end, closing);
            else if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0)
                close = findLiteral(p + 4, end, closing);
            else if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0)
                close = findLiteral(p + 9, end, closing);
            if (!close)
                return false;
            p = close + std::strlen(closing);
            continue;
        }
        if (depth == 0)
            starts.push_back(p);
        // Looks for the tag's '>' outside quotes, because a value may hold one: in <a b="x>y"> the
        // first '>' does not end the tag.
        const char *q = p + 1;
        while (q < end && *q != '>') {
            if (*q == '"' || *q == '\'') {
                const char *quote = static_cast<const char *>(std::memchr(q + 1, *q, size_t(end - q - 1)));
                if (!quote)
                    return false;
                q = quote + 1;
            } else {
                ++q;
            }
        }
        if (q == end)
            return false;
        // Only a '/' right before the '>' closes the element at once. In <a b="/"> the byte there
        // is the quote, so the depth grows as it must.
        if (q[-1] != '/')
            ++depth;
        p = q + 1;
    }
}
