// PlainXmlScanner: the tokens of an XML part read straight from its UTF-8 bytes while the part
// keeps to the plain form writers produce (declaration, tags, attributes, text, references,
// CDATA); anything else ends the scan as unusual, for the general XML reader to read.
#include "io/workbook/PlainXmlScanner.h"

#include "io/XmlCharacters.h"

#include <QRegularExpression>

#include <cstring>

using namespace XmlCharacters;

namespace {

// declared() wraps these bytes without copying them, which works because the array lives as long
// as the program.
const char XmlNamespace[] = "http://www.w3.org/XML/1998/namespace";

// A carriage return does not count, so it is not passed over between tags or attributes and the
// scan stops there as unusual.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Bytes that plain text cannot simply run over: markup, references, "]]>", quotes, control
// characters (carriage returns too: the general reader changes them) and the start of multi-byte
// characters. Content may hold tabs and line breaks; an attribute value may not, as the general
// reader would turn them into spaces.
struct SpecialBytes
{
    bool table[256];
    explicit SpecialBytes(bool inAttribute)
    {
        for (int c = 0; c < 256; ++c)
            table[c] = c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == ']' || c == '"' || c == '\'';
        table[int('\t')] = inAttribute;
        table[int('\n')] = inAttribute;
    }
};

const SpecialBytes contentBytes(false);
const SpecialBytes attributeBytes(true);

// Writes one code point as one to four UTF-8 bytes: the first byte carries the length and the top
// bits, each later byte six more bits. For U+00E9, 0xE9 >> 6 is 3 and the low six bits are 0x29,
// which gives C3 A9.
void appendUtf8(QByteArray &out, uint code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

PlainXmlScanner::PlainXmlScanner(const char *begin, const char *end)
    : m_begin(begin)
    , m_p(begin)
    , m_end(end)
    , m_tokenStart(begin)
{
    // m_begin moves too, so offsets count from the first byte after the mark, and a declaration
    // right behind the mark still counts as being at the start.
    if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
        m_begin = m_p = m_tokenStart = begin + 3;
}

QString PlainXmlScanner::textAt(qint64 from, qint64 length) const
{
    // A negative length stands for the rest: with 100 bytes and from at 40, size is 60. The range
    // is not checked, so from and length must lie within the bytes.
    const qint64 size = length < 0 ? (m_end - m_begin) - from : length;
    return QString::fromUtf8(m_begin + from, int(size));
}

QByteArray PlainXmlScanner::bytesAt(qint64 from, qint64 length) const
{
    return QByteArray(m_begin + from, int(length));
}

PlainXmlScanner::TokenType PlainXmlScanner::unusual()
{
    // Setting the token is all it takes to end the scan: atEnd() then holds, and readNext() keeps
    // returning Unusual without reading on.
    m_token = Unusual;
    return m_token;
}

// Each call moves from one token to the next. The first bytes decide which reader runs; when that
// reader returns false, whatever it refused becomes Unusual, so the position it stopped at does
// not matter.
PlainXmlScanner::TokenType PlainXmlScanner::readNext()
{
    if (atEnd())
        return m_token;
    // A self-closing tag yields two tokens from one piece of text. Its end comes here without
    // reading anything: the names are still those of the start tag, and tokenStart() equals
    // offset().
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_tokenStart = m_p;
        m_open.pop_back();
        // Declarations belong to the depth of the element that made them. When an element at depth
        // 3 closes, two stay open, and declarations with depth 3 go out of scope.
        while (!m_declarations.empty() && m_declarations.back().depth > int(m_open.size()))
            m_declarations.pop_back();
        m_token = EndElement;
        return m_token;
    }
    // Taken before white space is skipped, as a declaration counts only at the very first byte.
    const bool atStart = m_p == m_begin;
    if (m_open.empty()) {
        // Outside the root only white space, and the declaration before it.
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end) {
            m_tokenStart = m_p;
            // Bytes that hold no root element are no document, so they end as unusual rather than
            // as a finished scan.
            m_token = m_rootSeen ? EndDocument : Unusual;
            return m_token;
        }
    }
    m_tokenStart = m_p;
    if (*m_p != '<') {
        if (m_open.empty())
            return unusual();
        m_textBegin = m_p;
        if (!scanText(false, 0))
            return unusual();
        m_textEnd = m_p;
        m_token = Characters;
        return m_token;
    }
    if (m_end - m_p >= 2 && m_p[1] == '/')
        return readEndTag() ? m_token = EndElement : unusual();
    if (m_end - m_p >= 2 && m_p[1] == '?') {
        if (!atStart || m_rootSeen || !readDeclaration())
            return unusual();
        // Recurses once at most: the position is now past the start, so a second such tag is
        // refused above.
        return readNext();
    }
    if (m_end - m_p >= 9 && std::memcmp(m_p, "<![CDATA[", 9) == 0 && !m_open.empty()) {
        const char *from = m_p + 9;
        m_p = from;
        // A single bracket may be part of the text, so the search goes from one to the next until
        // two of them are followed by the closing angle bracket. In a]b the first stop is at the
        // bracket after a, only a is checked, and the search resumes at b.
        for (;;) {
            const char *bracket = static_cast<const char *>(std::memchr(m_p, ']', size_t(m_end - m_p)));
            if (!bracket)
                return unusual();
            // The section's characters must be plain too.
            const char *check = m_p;
            while (check < bracket) {
                const unsigned char c = static_cast<unsigned char>(*check);
                if (c < 0x20 && c != '\t' && c != '\n')
                    return unusual();
                if (c >= 0x80) {
                    const int length = sequenceLength(reinterpret_cast<const unsigned char *>(check),
                                                      reinterpret_cast<const unsigned char *>(bracket));
                    if (!length)
                        return unusual();
                    check += length;
                } else {
                    ++check;
                }
            }
            if (m_end - bracket >= 3 && bracket[1] == ']' && bracket[2] == '>') {
                m_textBegin = from;
                m_textEnd = bracket;
                // Ampersands in a CDATA section are plain characters, so text() must not decode
                // them.
                m_textReferences = false;
                m_p = bracket + 3;
                m_token = Characters;
                return m_token;
            }
            m_p = bracket + 1;
        }
    }
    if (m_end - m_p >= 2 && m_p[1] == '!')
        return unusual();
    if (m_open.empty() && m_rootSeen)
        return unusual();
    return readStartTag() ? m_token = StartElement : unusual();
}

bool PlainXmlScanner::readDeclaration()
{
    const char *close = nullptr;
    for (const char *p = m_p; p + 1 < m_end && p - m_p < 200; ++p) {
        if (p[0] == '?' && p[1] == '>') {
            close = p + 2;
            break;
        }
    }
    if (!close)
        return false;
    static const QRegularExpression usual(QStringLiteral(
        R"(^<\?xml version=(["'])1\.0\1(?: encoding=(["'])(?:UTF-8|utf-8)\2)?(?: standalone=(["'])(?:yes|no)\3)?\?>$)"));
    if (!usual.match(QString::fromLatin1(m_p, int(close - m_p))).hasMatch())
        return false;
    m_p = close;
    return true;
}

bool PlainXmlScanner::readName(QLatin1String *qualified, QLatin1String *local)
{
    const char *from = m_p;
    const char *localFrom = m_p;
    // At most two parts, prefix and local name. For r:id, qualified is r:id and local is id; for
    // a:b:c the loop ends after b, and the colon still ahead makes the last line return false.
    for (int part = 0; part < 2; ++part) {
        if (m_p == m_end || !isNameStart(*m_p))
            return false;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        if (m_p == m_end || *m_p != ':' || part == 1)
            break;
        localFrom = ++m_p;
    }
    *qualified = QLatin1String(from, int(m_p - from));
    *local = QLatin1String(localFrom, int(m_p - localFrom));
    return m_p < m_end && *m_p != ':';
}

bool PlainXmlScanner::readStartTag()
{
    if (int(m_open.size()) >= MaxDepth)
        return false;
    ++m_p;
    QLatin1String qualified, local;
    if (!readName(&qualified, &local))
        return false;
    const int depth = int(m_open.size()) + 1;
    m_attributeCount = 0;
    for (;;) {
        const char *before = m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end)
            return false;
        if (*m_p == '>' || *m_p == '/') {
            if (*m_p == '/') {
                if (m_end - m_p < 2 || m_p[1] != '>')
                    return false;
                m_pendingEnd = true;
                ++m_p;
            }
            ++m_p;
            break;
        }
        // Attributes need white space between them, and the fixed array has no room beyond
        // MaxAttributes.
        if (m_p == before || m_attributeCount == MaxAttributes)
            return false;
        Attribute attribute;
        attribute.name = m_p;
        QLatin1String attributeName, attributeLocal;
        if (!readName(&attributeName, &attributeLocal))
            return false;
        attribute.nameSize = attributeName.size();
        // For r:id the sizes are 4 and 2, so the colon is at 4 - 2 - 1 = 1. Without a prefix it is
        // -1, and colon + 1 is then 0: the local name starts at that index either way.
        attribute.colon = attributeName.size() == attributeLocal.size() ? -1 : attributeName.size() - attributeLocal.size() - 1;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end || *m_p != '=')
            return false;
        ++m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const char quote = *m_p++;
        attribute.value = m_p;
        if (!scanText(true, quote))
            return false;
        attribute.valueSize = int(m_p - attribute.value);
        attribute.references = m_textReferences;
        ++m_p;
        // Repeated names, also under other prefixes, are left to the general reader.
        for (int i = 0; i < m_attributeCount; ++i) {
            const Attribute &earlier = m_attributes[i];
            const QLatin1String earlierLocal(earlier.name + earlier.colon + 1, earlier.nameSize - earlier.colon - 1);
            if (earlierLocal == attributeLocal)
                return false;
        }
        m_attributes[m_attributeCount++] = attribute;
    }
    // Namespace declarations: taken out of the attributes into the scope of this element.
    int kept = 0;
    for (int i = 0; i < m_attributeCount; ++i) {
        const Attribute &a = m_attributes[i];
        const QLatin1String name(a.name, a.nameSize);
        // The default namespace is dropped unrecorded; nothing here looks up names without a
        // prefix.
        if (name == QLatin1String("xmlns")) {
            continue;
        }
        if (a.colon == 5 && name.startsWith(QLatin1String("xmlns:"))) {
            const QByteArray prefix(a.name + 6, a.nameSize - 6);
            // Namespaces in XML 1.0 do not let a prefix be bound to an empty name, and xml and
            // xmlns are reserved.
            if (a.valueSize == 0 || prefix == "xml" || prefix == "xmlns")
                return false;
            m_declarations.push_back({prefix, decoded(a.value, a.value + a.valueSize, a.references).toUtf8(), depth});
            continue;
        }
        m_attributes[kept++] = a;
    }
    m_attributeCount = kept;
    // Prefixes are checked only now, as a tag may use one before the attribute that declares it.
    // The uri found is not needed, only whether there is one.
    QByteArray uri;
    if (qualified.size() != local.size()
        && !declared(QLatin1String(qualified.data(), qualified.size() - local.size() - 1), &uri))
        return false;
    for (int i = 0; i < m_attributeCount; ++i) {
        const Attribute &a = m_attributes[i];
        if (a.colon >= 0 && !declared(QLatin1String(a.name, a.colon), &uri))
            return false;
    }
    m_open.push_back(qualified);
    m_qualifiedName = qualified;
    m_name = local;
    m_rootSeen = true;
    return true;
}

bool PlainXmlScanner::readEndTag()
{
    if (m_open.empty())
        return false;
    m_p += 2;
    QLatin1String qualified, local;
    if (!readName(&qualified, &local) || qualified != m_open.back())
        return false;
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
    if (m_p == m_end || *m_p != '>')
        return false;
    ++m_p;
    m_open.pop_back();
    while (!m_declarations.empty() && m_declarations.back().depth > int(m_open.size()))
        m_declarations.pop_back();
    m_qualifiedName = qualified;
    m_name = local;
    return true;
}

// Runs over text up to "<" (content) or the closing quote (attribute value), checking that each
// character is plain; m_textReferences tells whether references were met.
bool PlainXmlScanner::scanText(bool inAttribute, char quote)
{
    m_textReferences = false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(m_p);
    const unsigned char *end = reinterpret_cast<const unsigned char *>(m_end);
    const bool *special = inAttribute ? attributeBytes.table : contentBytes.table;
    for (;;) {
        while (p < end && !special[*p])
            ++p;
        // Neither kind of text may run to the end of the bytes: content still needs its end tag, a
        // value its quote.
        if (p == end) {
            m_p = m_end;
            return false;
        }
        const unsigned char c = *p;
        if (c == '<') {
            m_p = reinterpret_cast<const char *>(p);
            return !inAttribute;
        }
        if (c == '"' || c == '\'') {
            if (inAttribute && c == static_cast<unsigned char>(quote)) {
                m_p = reinterpret_cast<const char *>(p);
                return true;
            }
            ++p;
        } else if (c == '&') {
            // scanReference() works on m_p, so the position is handed over and taken back past the
            // semicolon.
            m_p = reinterpret_cast<const char *>(p);
            if (!scanReference())
                return false;
            m_textReferences = true;
            p = reinterpret_cast<const unsigned char *>(m_p);
        } else if (c == ']') {
            if (!inAttribute && end - p >= 3 && p[1] == ']' && p[2] == '>')
                return false;
            ++p;
        } else if (c >= 0x80) {
            const int length = sequenceLength(p, end);
            if (!length)
                return false;
            p += length;
        } else {
            // A control character, or a tab or line break in a value, which the reader would
            // turn into a space.
            return false;
        }
    }
}

bool PlainXmlScanner::scanReference()
{
    const char *from = m_p + 1;
    // The semicolon must come within 12 bytes after the ampersand, which leaves room for a form as
    // long as #x10FFFF; with its 9.
    const char *limit = m_end - from > 12 ? from + 12 : m_end;
    const char *semicolon = static_cast<const char *>(std::memchr(from, ';', size_t(limit - from)));
    if (!semicolon || !referenceCode(from, semicolon))
        return false;
    m_p = semicolon + 1;
    return true;
}

bool PlainXmlScanner::declared(QLatin1String prefix, QByteArray *uri) const
{
    if (prefix == QLatin1String("xml")) {
        *uri = QByteArray::fromRawData(XmlNamespace, int(sizeof(XmlNamespace) - 1));
        return true;
    }
    // Newest first, so an inner declaration of a prefix hides an outer one.
    for (auto it = m_declarations.rbegin(); it != m_declarations.rend(); ++it) {
        if (it->prefix.size() == prefix.size() && std::memcmp(it->prefix.constData(), prefix.data(), size_t(prefix.size())) == 0) {
            *uri = it->uri;
            return true;
        }
    }
    return false;
}

QString PlainXmlScanner::decoded(const char *from, const char *to, bool references)
{
    if (!references)
        return QString::fromUtf8(from, int(to - from));
    QByteArray bytes;
    bytes.reserve(int(to - from));
    while (from < to) {
        const char *amp = static_cast<const char *>(std::memchr(from, '&', size_t(to - from)));
        if (!amp) {
            bytes.append(from, int(to - from));
            break;
        }
        bytes.append(from, int(amp - from));
        // The semicolon is not tested for null: scanText() has already checked each reference in
        // the bytes passed here with references set.
        const char *semicolon = static_cast<const char *>(std::memchr(amp, ';', size_t(to - amp)));
        appendUtf8(bytes, referenceCode(amp + 1, semicolon));
        from = semicolon + 1;
    }
    return QString::fromUtf8(bytes);
}

QString PlainXmlScanner::text() const
{
    return m_token == Characters ? decoded(m_textBegin, m_textEnd, m_textReferences) : QString();
}

// Text may come as several tokens, for example characters, then a CDATA section, then characters
// again, so they are joined until the end tag. The end reached is this element's own, because a
// child ends the scan. A text cut short by something unusual is still returned, so callers must
// check isUnusual() before using it.
QString PlainXmlScanner::readElementText()
{
    QString result;
    if (m_token != StartElement)
        return result;
    for (;;) {
        switch (readNext()) {
        case Characters:
            result += text();
            break;
        case EndElement:
            return result;
        case StartElement:
            unusual();
            return result;
        default:
            return result;
        }
    }
}

PlainXmlScanner::Attributes PlainXmlScanner::attributes() const
{
    Attributes a;
    a.m_scanner = this;
    return a;
}

QString PlainXmlScanner::Attributes::value(QLatin1String qualifiedName) const
{
    for (int i = 0; i < m_scanner->m_attributeCount; ++i) {
        const Attribute &a = m_scanner->m_attributes[i];
        if (QLatin1String(a.name, a.nameSize) == qualifiedName)
            return decoded(a.value, a.value + a.valueSize, a.references);
    }
    return QString();
}

QString PlainXmlScanner::Attributes::value(QLatin1String namespaceUri, QLatin1String localName) const
{
    for (int i = 0; i < m_scanner->m_attributeCount; ++i) {
        const Attribute &a = m_scanner->m_attributes[i];
        // An attribute without a prefix is in no namespace, so it never matches here.
        if (a.colon < 0 || QLatin1String(a.name + a.colon + 1, a.nameSize - a.colon - 1) != localName)
            continue;
        QByteArray uri;
        // Prefixes are resolved rather than compared, so r:id and rel:id both match when their
        // prefixes are bound to the same namespace. This needs the declarations still in scope,
        // hence the start tag must be the current token.
        if (m_scanner->declared(QLatin1String(a.name, a.colon), &uri) && uri == QByteArray(namespaceUri.data(), namespaceUri.size()))
            return decoded(a.value, a.value + a.valueSize, a.references);
    }
    return QString();
}
