#pragma once

// What the package, its reader and its writer share: the names the format gives its namespaces,
// relationships and content types; the text of a part and a reader that cuts any element out of
// it unchanged; a part inflated a piece at a time; and the writing of an attribute.

#include "data/Utf8Text.h"
#include "io/workbook/XlsxText.h"

#include <QByteArray>
#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <functional>

namespace XlsxParts {

const char MainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char RelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char PackageRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
const char OfficeDocumentType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char WorksheetType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char ChartsheetType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet";
const char StylesType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const char SharedStringsType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
const char HyperlinkType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
const char CalcChainType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
const char WorksheetContent[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char WorkbookContent[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char StylesContent[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
const char SharedStringsContent[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
const char RelsContent[] = "application/vnd.openxmlformats-package.relationships+xml";
// The Strict form of the format names its namespaces and relationship types otherwise; its parts
// and elements are the same.
const char StrictRelNs[] = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// Whether a relationship's type is the one given (a name of the list above), in either form.
bool isRelationshipType(const QString &type, const char *transitional);
// Whether it is a type of the Strict form.
bool isStrictRelationshipType(const QString &type);

const char XmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Wraps the reader so the text of any element can be cut from the source unchanged. It offers the
// same calls as PlainXmlScanner, so that the reading code runs on either.
class OffsetReader
{
public:
    using TokenType = QXmlStreamReader::TokenType;
    static constexpr TokenType StartElement = QXmlStreamReader::StartElement;
    static constexpr TokenType EndElement = QXmlStreamReader::EndElement;

    explicit OffsetReader(const QString &text)
        : m_text(text)
        , m_reader(text)
    {
        m_reader.setNamespaceProcessing(true);
    }
    TokenType next()
    {
        m_start = m_reader.characterOffset();
        const QXmlStreamReader::TokenType t = m_reader.readNext();
        // A document type declaration could declare entities; package parts never carry one.
        if (t == QXmlStreamReader::DTD)
            m_reader.raiseError(QStringLiteral("document type declarations are not allowed"));
        return m_reader.tokenType();
    }
    TokenType tokenType() const { return m_reader.tokenType(); }
    bool atEnd() const { return m_reader.atEnd(); }
    QStringRef name() const { return m_reader.name(); }
    QStringRef qualifiedName() const { return m_reader.qualifiedName(); }
    QXmlStreamAttributes attributes() const { return m_reader.attributes(); }
    QString readElementText() { return m_reader.readElementText(); }
    qint64 tokenStart() const { return m_start; }
    qint64 offset() const { return m_reader.characterOffset(); }
    // The source from, and length long (to the end when negative), as text and as UTF-8.
    QString textAt(qint64 from, qint64 length = -1) const { return m_text.mid(int(from), int(length)); }
    QByteArray bytesAt(qint64 from, qint64 length) const { return textAt(from, length).toUtf8(); }
    const QString &text() const { return m_text; }
    QXmlStreamReader &reader() { return m_reader; }
    // From the start of the current start element to the end of its end element; empty when the
    // element is not well-formed.
    QString rawElement();
    // Text content of the current element, its children's text included.
    QString elementText()
    {
        QString text;
        int depth = 1;
        while (depth > 0 && !m_reader.atEnd()) {
            const QXmlStreamReader::TokenType t = next();
            if (t == QXmlStreamReader::StartElement)
                ++depth;
            else if (t == QXmlStreamReader::EndElement)
                --depth;
            else if (t == QXmlStreamReader::Characters)
                text += m_reader.text();
        }
        return text;
    }

private:
    const QString &m_text;
    QXmlStreamReader m_reader;
    qint64 m_start = 0;
};

// Reads on to the end of the current element and hands each element inside it, on its start
// tag, to visit(level): level 1 for a child, 2 for a grandchild and so on. visit may read its
// element through to the end tag (rawElement(), skipElement(), readElementText()); the walk
// then goes on after it, or else into it.
template <typename Reader, typename Visit>
void forEachInside(Reader &r, Visit visit)
{
    int depth = 1;
    while (depth > 0 && !r.atEnd()) {
        const auto t = r.next();
        if (t == Reader::StartElement) {
            visit(depth);
            if (r.tokenType() == Reader::StartElement)
                ++depth;
        } else if (t == Reader::EndElement) {
            --depth;
        }
    }
}

template <typename Reader>
void skipElement(Reader &r)
{
    forEachInside(r, [](int) {});
}

// Names and values of either reader as strings.
inline QString toText(const QStringRef &text)
{
    return text.toString();
}

inline QString toText(QLatin1String text)
{
    return QString(text);
}

inline QString toText(const QString &text)
{
    return text;
}

// The relationship id an element names in its r:id attribute, in either form.
template <typename Attributes>
QString relationshipId(const Attributes &attributes)
{
    const auto id = attributes.value(QLatin1String(RelNs), QLatin1String("id"));
    if (!id.isEmpty())
        return toText(id);
    return toText(attributes.value(QLatin1String(StrictRelNs), QLatin1String("id")));
}

// The fills and borders every styles part starts with.
QStringList defaultFills();
QStringList defaultBorders();

inline void appendAttr(QByteArray &out, const char *name, const QString &value)
{
    out += ' ';
    out += name;
    out += "=\"";
    XlsxText::appendEscaped(out, value);
    out += '"';
}

inline bool isUtf16(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// The text of a part as the XML reader takes it: UTF-16 after that byte-order mark, else UTF-8;
// without its byte-order mark.
QString partText(const QByteArray &bytes);

inline void notePartBytesHeld(std::atomic<qint64> &most, qint64 held)
{
    qint64 seen = most.load();
    while (held > seen && !most.compare_exchange_weak(seen, held)) {
    }
}

// What a part read to its end holds that it should not: bytes that are not UTF-8 (each read as
// U+FFFD; a part in UTF-16 is not looked at), and whether its bytes give the checksum the archive
// holds for them.
struct PartCheck
{
    qint64 notUtf8 = 0;
    bool checksumMatches = true;
};

// Whether the part read from file has given all its bytes with the checksum the archive holds for
// them: a read past its end fails when they do not.
inline bool checksumMatches(zip_file_t *file)
{
    char more;
    if (zip_fread(file, &more, 1) >= 0)
        return true;
    return zip_error_code_zip(zip_file_get_error(file)) != ZIP_ER_CRC;
}

// The check of the bytes of a part read whole.
inline PartCheck checkOfWhole(const QByteArray &bytes, zip_file_t *file)
{
    PartCheck check;
    check.notUtf8 = isUtf16(bytes) ? 0 : utf8Faults(bytes.constData(), bytes.size()).count;
    check.checksumMatches = checksumMatches(file);
    return check;
}

// A part of the package inflated a piece at a time. Read to its end, it tells checked what was
// found of its bytes (PartCheck).
class PartPieces
{
public:
    using Checked = std::function<void(const PartCheck &)>;
    // The entry of the archive at that index; not open for a negative index (no such part).
    PartPieces(zip *archive, int entry, qint64 maxBytes, int pieceBytes, Checked checked = Checked())
        : m_pieceBytes(pieceBytes)
        , m_checked(std::move(checked))
    {
        if (archive && entry >= 0)
            open(archive, zip_uint64_t(entry), maxBytes);
    }
    ~PartPieces()
    {
        if (m_file)
            zip_fclose(m_file);
    }
    PartPieces(const PartPieces &) = delete;
    PartPieces &operator=(const PartPieces &) = delete;

    bool isOpen() const { return m_file; }
    // Appends the next piece to buffer; false once the part is read, or when it breaks off.
    bool readTo(QByteArray &buffer)
    {
        const int wanted = int(std::min<qint64>(m_pieceBytes, m_size - m_done));
        if (!m_file || wanted <= 0 || m_broken)
            return false;
        const int old = buffer.size();
        buffer.resize(old + wanted);
        const zip_int64_t got = zip_fread(m_file, buffer.data() + old, zip_uint64_t(wanted));
        if (got <= 0) {
            buffer.resize(old);
            m_broken = true;
            return false;
        }
        buffer.resize(old + int(got));
        if (m_done == 0)
            m_utf16 = isUtf16(buffer.mid(old, 2));
        if (!m_utf16)
            m_tally.add(buffer.constData() + old, got);
        m_done += got;
        if (m_done == m_size) {
            m_tally.finish();
            PartCheck check;
            check.notUtf8 = m_tally.faults().count;
            check.checksumMatches = checksumMatches(m_file);
            if (m_checked)
                m_checked(check);
        }
        return true;
    }
    bool atEnd() const { return m_done == m_size; }
    // Bytes of the part read so far.
    qint64 done() const { return m_done; }
    bool broken() const { return m_broken; }
    // Bytes of the whole part.
    qint64 size() const { return m_size; }
    // Read to its end, intact.
    bool complete() const { return m_file && !m_broken && m_done == m_size; }

private:
    void open(zip *archive, zip_uint64_t index, qint64 maxBytes)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || qint64(st.size) > maxBytes)
            return;
        m_size = qint64(st.size);
        m_file = zip_fopen_index(archive, index, 0);
    }

    zip_file_t *m_file = nullptr;
    qint64 m_size = 0;
    qint64 m_done = 0;
    int m_pieceBytes;
    bool m_broken = false;
    bool m_utf16 = false;
    Utf8Tally m_tally;
    Checked m_checked;
};

} // namespace XlsxParts
