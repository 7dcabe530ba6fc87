// XlsxReader: the parts of an xlsx package read into its workbook.
//
// First the tools that only reading uses (a part split around its children, attribute values,
// RelationshipIndex and PackedTexts for a sheet's many links, RestCutter for the rest of a sheet
// read in pieces), then the book read on load (workbook, styles, shared strings) and a sheet read
// when first asked for: a piece at a time where it can, else whole, its cells through the fast
// scanner and the rest through the plain scanner or the XML reader.
#include "io/workbook/XlsxReader.h"

#include "io/workbook/PlainXmlScanner.h"
#include "io/workbook/SheetDataScanner.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/XlsxParts.h"
#include "io/workbook/XlsxText.h"

#include <QDateTime>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

using namespace XlsxParts;

namespace {

template <typename Name>
QString rootPrefix(const Name &qname)
{
    const int colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : toText(qname.left(colon + 1));
}

// What splitPart keeps of a top-level child once its reader is done with it.
enum class Keep { Text, NameOnly, Stop };

// Splits a part into its text up to the end of the root's start tag (head), the root's children
// and the rest (tail). readChild(name) is called on each child's start tag and reads the child
// through to its end tag; it answers whether to keep the child's text or only its name, or to stop
// there (false is then returned).
template <typename Reader, typename Split, typename ReadChild>
bool splitPart(Reader &r, Split &split, ReadChild readChild)
{
    int depth = 0;
    while (!r.atEnd()) {
        const auto t = r.next();
        if (t == Reader::EndElement) {
            if (depth == 1)
                split.tail = r.textAt(r.tokenStart());
            --depth;
            continue;
        }
        if (t != Reader::StartElement)
            continue;
        ++depth;
        if (depth == 1) {
            split.prefix = rootPrefix(r.qualifiedName());
            split.head = r.textAt(0, r.offset());
            continue;
        }
        const QString name = toText(r.name());
        const qint64 start = r.tokenStart();
        const Keep keep = readChild(name);
        if (keep == Keep::Stop)
            return false;
        --depth;
        const qint64 length = r.offset() - start;
        split.children.append({name, keep == Keep::Text ? r.bytesAt(start, length) : QByteArray()});
    }
    return true;
}

// Attribute values, of QXmlStreamAttributes or of PlainXmlScanner::Attributes.
template <typename Attributes>
double attrDouble(const Attributes &attrs, const char *name, double fallback)
{
    const auto v = attrs.value(QLatin1String(name));
    if (v.isEmpty())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}

template <typename Attributes>
int attrInt(const Attributes &attrs, const char *name, int fallback)
{
    const auto v = attrs.value(QLatin1String(name));
    if (v.isEmpty())
        return fallback;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : fallback;
}

template <typename Attributes>
bool attrBool(const Attributes &attrs, const char *name)
{
    const auto v = attrs.value(QLatin1String(name));
    return v == QLatin1String("1") || v == QLatin1String("true");
}

// Finds relationships by id; a repeated id names its last relationship. In nearly every package
// the ids are "rId" and a number, and are then found by that number without hashing.
class RelationshipIndex
{
public:
    RelationshipIndex() = default;
    template <typename Relationships>
    explicit RelationshipIndex(const Relationships &rels)
    {
        for (const auto &rel : rels)
            add(rel.id);
    }

    // The next relationship's id (its position is the count of those added before it).
    void add(const QString &id)
    {
        const int position = m_count++;
        if (m_numbered) {
            const int number = idNumber(id);
            if (number >= 0 && number <= 4 * m_count + 16) {
                if (size_t(number) >= m_byNumber.size())
                    m_byNumber.resize(size_t(number) + 1, -1);
                m_byNumber[size_t(number)] = position;
                return;
            }
            // Hashed from here on, those numbered so far among them.
            m_numbered = false;
            for (size_t n = 0; n < m_byNumber.size(); ++n) {
                if (m_byNumber[n] >= 0)
                    m_byId.insert(QStringLiteral("rId%1").arg(n), m_byNumber[n]);
            }
            m_byNumber = std::vector<int>();
        }
        m_byId.insert(id, position);
    }

    // The position of the relationship, or -1 (always for an empty id).
    int find(const QString &id) const
    {
        if (id.isEmpty())
            return -1;
        if (!m_numbered)
            return m_byId.value(id, -1);
        const int number = idNumber(id);
        return number >= 0 && size_t(number) < m_byNumber.size() ? m_byNumber[size_t(number)] : -1;
    }

private:
    // n of "rId<n>" with n written plainly (no sign, no leading zero, at most 9 digits), or -1.
    static int idNumber(const QString &id)
    {
        const int size = id.size();
        if (size < 4 || size > 12 || !id.startsWith(QLatin1String("rId")) || (id.at(3) == QLatin1Char('0') && size > 4))
            return -1;
        int number = 0;
        for (int i = 3; i < size; ++i) {
            const ushort c = id.at(i).unicode();
            if (c < '0' || c > '9')
                return -1;
            number = number * 10 + int(c - '0');
        }
        return number;
    }

    int m_count = 0;
    bool m_numbered = true;
    std::vector<int> m_byNumber;
    QHash<QString, int> m_byId;
};

// Texts held as their UTF-8 bytes one after another, each made again as a text when asked for:
// a sheet's links' targets, hundreds of thousands perhaps. Each is kept as the count of its first
// bytes that equal the text before it and the bytes that follow (links mostly share their start:
// a site, a folder), a group of 16 beginning whole, so that a text is made again from at most 16
// of them: 5 to 8 bytes a link of one site, where its whole bytes and their end took 30. A text
// UTF-8 cannot carry (not valid UTF-16) is kept aside as it is, and as empty among the bytes.
class PackedTexts
{
public:
    void append(const QString &text)
    {
        QByteArray bytes;
        if (Q_UNLIKELY(!QStringView(text).isValidUtf16()))
            m_aside.insert(m_count, text);
        else
            bytes = text.toUtf8();
        int shared = 0;
        if (m_count % groupSize == 0) {
            m_groupStarts.push_back(m_bytes.size());
        } else {
            const int most = std::min(bytes.size(), m_last.size());
            while (shared < most && bytes.at(shared) == m_last.at(shared))
                ++shared;
        }
        appendCount(shared);
        appendCount(bytes.size() - shared);
        m_bytes.append(bytes.constData() + shared, bytes.size() - shared);
        m_last = std::move(bytes);
        ++m_count;
    }

    // The bytes the texts take here, beside those kept aside.
    qint64 bytesHeld() const { return m_bytes.size() + qint64(m_groupStarts.size()) * qint64(sizeof(int)); }

    QString text(int index) const
    {
        if (Q_UNLIKELY(!m_aside.isEmpty()) && m_aside.contains(index))
            return m_aside.value(index);
        const char *data = m_bytes.constData();
        int at = m_groupStarts[size_t(index / groupSize)];
        QByteArray bytes;
        for (int i = index - index % groupSize; i <= index; ++i) {
            const int shared = readCount(data, at);
            const int more = readCount(data, at);
            bytes.truncate(shared);
            bytes.append(data + at, more);
            at += more;
        }
        return QString::fromUtf8(bytes);
    }

private:
    static constexpr int groupSize = 16;

    // A count in 7-bit groups, lowest first, the high bit set on all but the last.
    void appendCount(int count)
    {
        auto value = quint32(count);
        while (value >= 0x80) {
            m_bytes.append(char((value & 0x7f) | 0x80));
            value >>= 7;
        }
        m_bytes.append(char(value));
    }

    static int readCount(const char *data, int &at)
    {
        quint32 value = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = quint8(data[at++]);
            value |= quint32(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return int(value);
        }
    }

    QByteArray m_bytes;
    std::vector<int> m_groupStarts; // where each group of groupSize texts begins in m_bytes
    QByteArray m_last; // the bytes of the text appended last
    int m_count = 0;
    QHash<int, QString> m_aside;
};

// Cuts the rest of a worksheet's part after its cell table into documents of their own, each the
// root's start tag, what was cut and the end tags of what it left open: the cuts fall between
// the root's children or between the children of one of them, where nothing but that child's
// start tag is open. A sheet of many links or merged ranges is so read a piece at a time. Gives up
// (false) on what it does not follow: comments, declarations, processing instructions, a root
// closed too soon or not at all; the part is then to be read otherwise.
class RestCutter
{
public:
    explicit RestCutter(const QByteArray &rootStart) : m_rootStart(rootStart), m_rootEnd(endTagOf(rootStart)) {}

    // The end tag of the element that start tag opens.
    static QByteArray endTagOf(const QByteArray &startTag) { return "</" + tagName(startTag) + '>'; }

    // Scans what was appended to bytes since the last call; when it holds at least wanted bytes
    // up to a place to cut (or all of it, at the end), takes them off its front into document.
    bool cut(QByteArray &bytes, bool atEnd, int wanted, QByteArray *document)
    {
        document->clear();
        const char *data = bytes.constData();
        for (; m_at < bytes.size(); ++m_at) {
            const char c = data[m_at];
            if (m_quote) {
                if (c == m_quote)
                    m_quote = 0;
                continue;
            }
            if (m_inTag) {
                if (c == '"' || c == '\'') {
                    m_quote = c;
                } else if (c == '>') {
                    m_inTag = false;
                    if (!closeTag(bytes, m_at))
                        return false;
                } else if (c == '<') {
                    return false;
                }
                m_lastSlash = c == '/';
                continue;
            }
            if (c != '<')
                continue;
            if (m_at + 1 >= bytes.size()) {
                if (atEnd)
                    return false;
                break;
            }
            const char next = data[m_at + 1];
            if (next == '!' || next == '?' || m_depth == 0)
                return false;
            m_inTag = true;
            m_endTag = next == '/';
            m_lastSlash = false;
            m_tagStart = m_at;
        }
        if (atEnd && m_depth == 0 && !m_inTag) {
            // Blanks after the root go with it.
            int end = m_cutAt;
            while (end < bytes.size() && std::strchr(" \t\r\n", data[end]) && data[end])
                ++end;
            if (end == bytes.size())
                m_cutAt = end;
        }
        if (atEnd && (m_inTag || m_quote || m_depth != 0 || m_cutAt != bytes.size()))
            return false;
        if (m_cutAt == 0 || (!atEnd && m_cutAt < wanted))
            return true;
        *document = m_rootStart + m_openAtStart + QByteArray::fromRawData(data, m_cutAt);
        if (m_depthAtCut == 2)
            *document += endTagOf(m_openAtCut);
        if (m_depthAtCut >= 1)
            *document += m_rootEnd;
        bytes.remove(0, m_cutAt);
        m_at -= m_cutAt;
        m_tagStart -= m_cutAt;
        m_cutAt = 0;
        m_openAtStart = m_depthAtCut == 2 ? m_openAtCut : QByteArray();
        return true;
    }

private:
    static QByteArray tagName(const QByteArray &startTag)
    {
        int end = 1;
        while (end < startTag.size() && !std::strchr(" \t\r\n/>", startTag.at(end)))
            ++end;
        return startTag.mid(1, end - 1);
    }

    // The tag that ended at `end` opened or closed an element: a place to cut after it when no
    // more than one child of the root stands open.
    bool closeTag(const QByteArray &bytes, int end)
    {
        if (m_endTag) {
            if (--m_depth < 0)
                return false;
        } else if (!m_lastSlash) {
            ++m_depth;
            if (m_depth == 2)
                m_open = bytes.mid(m_tagStart, end + 1 - m_tagStart);
        }
        if (m_depth <= 2) {
            m_cutAt = end + 1;
            m_depthAtCut = m_depth;
            m_openAtCut = m_depth == 2 ? m_open : QByteArray();
        }
        return true;
    }

    QByteArray m_rootStart;
    QByteArray m_rootEnd;
    QByteArray m_open; // the start tag of the root's child open now, if any
    QByteArray m_openAtStart; // ... at the front of the bytes, left open by the last cut
    QByteArray m_openAtCut;
    int m_at = 0;
    int m_tagStart = 0;
    int m_cutAt = 0;
    int m_depth = 1; // elements open, the root among them
    int m_depthAtCut = 1;
    char m_quote = 0;
    bool m_inTag = false;
    bool m_endTag = false;
    bool m_lastSlash = false;
};

// The root element's start tag at the front of a part (after its declaration and blanks), or
// empty when something else stands before it.
QByteArray rootStartTag(const QByteArray &head)
{
    int at = 0;
    if (head.startsWith("<?xml")) {
        at = head.indexOf("?>");
        if (at < 0)
            return QByteArray();
        at += 2;
    }
    while (at < head.size() && std::strchr(" \t\r\n", head.at(at)) && head.at(at))
        ++at;
    if (at >= head.size() || head.at(at) != '<' || at + 1 >= head.size() || head.at(at + 1) == '!' || head.at(at + 1) == '?')
        return QByteArray();
    char quote = 0;
    for (int end = at + 1; end < head.size(); ++end) {
        const char c = head.at(end);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return head.at(end - 1) == '/' ? QByteArray() : head.mid(at, end + 1 - at);
        } else if (c == '<') {
            return QByteArray();
        }
    }
    return QByteArray();
}

// The texts of a shared-string part: each si's t elements, phonetic runs left out, each given to
// add in order.
template <typename Reader, typename Add>
void readSharedTexts(Reader &r, const Add &add)
{
    while (!r.atEnd()) {
        if (r.next() != Reader::StartElement || r.name() != QLatin1String("si"))
            continue;
        QString text;
        int d = 1;
        bool inPhonetic = false;
        while (d > 0 && !r.atEnd()) {
            const auto t = r.next();
            if (t == Reader::StartElement) {
                ++d;
                if (r.name() == QLatin1String("rPh"))
                    inPhonetic = true;
                else if (r.name() == QLatin1String("t") && !inPhonetic)
                    text += r.readElementText(), --d;
            } else if (t == Reader::EndElement) {
                --d;
                if (r.name() == QLatin1String("rPh"))
                    inPhonetic = false;
            }
        }
        add(XlsxText::unescapeCodes(text));
    }
}

// How many start tags of that local name (under any prefix) the XML holds, at most (text that
// only looks like one counts too): room for a list of such elements, made once.
int startTagCount(const QByteArray &xml, const char *localName)
{
    const QByteArray name(localName);
    int count = 0;
    for (int at = xml.indexOf(name); at >= 0; at = xml.indexOf(name, at + name.size())) {
        const char before = at > 0 ? xml.at(at - 1) : '\0';
        const char after = at + name.size() < xml.size() ? xml.at(at + name.size()) : '\0';
        if ((before == '<' || before == ':')
            && (after == ' ' || after == '/' || after == '>' || after == '\t' || after == '\n' || after == '\r'))
            ++count;
    }
    return count;
}

bool parseRange(const QString &ref, Worksheet::Range *range)
{
    const int colon = ref.indexOf(QLatin1Char(':'));
    QString a = colon < 0 ? ref : ref.left(colon);
    QString b = colon < 0 ? ref : ref.mid(colon + 1);
    a.remove(QLatin1Char('$'));
    b.remove(QLatin1Char('$'));
    int r1, c1, r2, c2;
    if (!XlsxText::parseCellRef(a, &r1, &c1) || !XlsxText::parseCellRef(b, &r2, &c2))
        return false;
    range->firstRow = std::min(r1, r2);
    range->lastRow = std::max(r1, r2);
    range->firstColumn = std::min(c1, c2);
    range->lastColumn = std::max(c1, c2);
    return true;
}

// What a look at the first bytes of a part found: what it looks for, or its absence, or not yet.
enum class Looked { Found, Absent, NotYet };

// Reads pieces of part into buffer until look(complete) finds in it what it looks for, looking
// again each time the bytes so far have doubled, and once the part is read whole (complete);
// false when it is absent, the part is UTF-16, or the part breaks off. held is told of each
// piece read.
template <typename Look, typename Held>
bool readPiecesUntilFound(PartPieces &part, QByteArray &buffer, const Look &look, const Held &held)
{
    for (int tried = 0;;) {
        const bool complete = part.atEnd();
        if ((buffer.size() >= 2 || complete) && isUtf16(buffer))
            return false;
        if (complete || buffer.size() >= 2 * tried) {
            tried = buffer.size();
            const Looked looked = look(complete);
            if (looked == Looked::Found)
                return true;
            if (looked == Looked::Absent || complete)
                return false;
        }
        if (!part.readTo(buffer))
            return false;
        held();
    }
}

} // namespace

XlsxReader::XlsxReader(XlsxPackage &package)
    : m_package(package)
    , m_book(package.m_book)
{
}

bool XlsxReader::readBook()
{
    QVector<Relationship> rootRels;
    bool present = false;
    if (!m_package.readRelationships(QString(), &rootRels, &present))
        return false;
    m_package.m_workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship &rel : qAsConst(rootRels)) {
        if (rel.type == QLatin1String(OfficeDocumentType) || rel.type.endsWith(QLatin1String("/officeDocument"))) {
            m_package.m_workbookPart = XlsxPackage::resolveTarget(QString(), rel.target);
            m_package.m_strict = isStrictRelationshipType(rel.type);
        }
    }
    // Parts are named as the archive spells them, whatever case the relationships use.
    m_package.m_workbookPart = m_package.entryName(m_package.m_workbookPart);
    if (!m_package.hasEntry(m_package.m_workbookPart))
        return m_package.fail(QStringLiteral("The file is not an xlsx workbook (no workbook part)"));
    if (!m_package.readRelationships(m_package.m_workbookPart, &m_package.m_workbookRels, &present))
        return false;
    for (const Relationship &rel : qAsConst(m_package.m_workbookRels)) {
        const QString part = m_package.entryName(XlsxPackage::resolveTarget(m_package.m_workbookPart, rel.target));
        if (isRelationshipType(rel.type, StylesType) && m_package.hasEntry(part))
            m_package.m_stylesPart = part;
        else if (isRelationshipType(rel.type, SharedStringsType) && m_package.hasEntry(part))
            m_package.m_sharedStringsPart = part;
    }
    if (!readWorkbook(m_package.m_workbookPart))
        return false;
    if (!m_package.m_stylesPart.isEmpty()) {
        if (!readStyles(m_package.m_stylesPart))
            return false;
    } else {
        m_package.m_fills = defaultFills();
        m_package.m_borders = defaultBorders();
    }
    if (m_book->m_formats.empty())
        m_book->createDefaultStyles();
    m_package.m_loadedFormatCount = int(m_book->m_formats.size());
    m_package.m_loadedFontCount = int(m_book->m_fonts.size());
    if (!m_package.m_sharedStringsPart.isEmpty()) {
        if (!readSharedStrings(m_package.m_sharedStringsPart))
            return false;
        tellNotUtf8(m_package.m_sharedStringsPart, QStringLiteral("the workbook's shared strings"));
    }
    m_package.m_loadedTextCount = int(m_book->textCount());
    m_package.m_workbookChanged = false;
    return true;
}

bool XlsxReader::readWorkbook(const QString &partName)
{
    QString xml;
    if (!m_package.readXml(partName, &xml))
        return false;
    QHash<QString, Relationship> rels;
    for (const Relationship &rel : qAsConst(m_package.m_workbookRels))
        rels.insert(rel.id, rel);
    OffsetReader r(xml);
    QXmlStreamReader &x = r.reader();
    // Every child is kept as it was; only the sheet list is ever rewritten.
    splitPart(r, m_package.m_workbookXml, [&](const QString &name) {
        if (name == QLatin1String("workbookPr"))
            m_book->m_date1904 = attrBool(x.attributes(), "date1904");
        if (name != QLatin1String("sheets")) {
            skipElement(r);
            return Keep::Text;
        }
        forEachInside(r, [&](int) {
            if (x.name() != QLatin1String("sheet"))
                return;
            const QXmlStreamAttributes a = x.attributes();
            Workbook::SheetEntry entry;
            entry.name = a.value(QLatin1String("name")).toString();
            entry.sheetId = attrInt(a, "sheetId", 0);
            entry.relId = relationshipId(a);
            entry.hidden = !a.value(QLatin1String("state")).isEmpty()
                && a.value(QLatin1String("state")) != QLatin1String("visible");
            const Relationship rel = rels.value(entry.relId);
            entry.partName = m_package.entryName(XlsxPackage::resolveTarget(partName, rel.target));
            if (rel.type == QLatin1String(WorksheetType) || rel.type.endsWith(QLatin1String("/worksheet")))
                entry.kind = Workbook::WorksheetKind;
            else if (rel.type == QLatin1String(ChartsheetType) || rel.type.endsWith(QLatin1String("/chartsheet")))
                entry.kind = Workbook::ChartSheetKind;
            else
                entry.kind = Workbook::OtherSheetKind;
            if (entry.kind != Workbook::WorksheetKind)
                entry.unreadable = Workbook::notReadReason(
                    entry.name, entry.kind,
                    rel.type.endsWith(QLatin1String("Macrosheet"), Qt::CaseInsensitive) ? Workbook::MacroSheet
                    : rel.type.endsWith(QLatin1String("/dialogsheet")) ? Workbook::DialogSheet
                                                                       : Workbook::UnknownSheet);
            m_book->m_sheets.push_back(std::move(entry));
        });
        return Keep::Text;
    });
    if (x.hasError())
        return m_package.fail(QStringLiteral("The workbook part is not valid XML: %1").arg(x.errorString()));
    if (m_package.m_workbookXml.tail.isEmpty())
        m_package.m_workbookXml.tail = QStringLiteral("</%1workbook>").arg(m_package.m_workbookXml.prefix);
    return true;
}

bool XlsxReader::readStyles(const QString &partName)
{
    QString xml;
    if (!m_package.readXml(partName, &xml))
        return false;
    OffsetReader r(xml);
    QXmlStreamReader &x = r.reader();
    QHash<int, QString> numberFormats;
    QVector<int> fontIds;
    struct XfData
    {
        int numFmtId = 0, fontId = 0, fillId = 0, borderId = 0, xfId = 0;
        QString alignment, protection;
    };
    QVector<XfData> xfs;
    splitPart(r, m_package.m_stylesXml, [&](const QString &name) {
        if (name == QLatin1String("numFmts")) {
            forEachInside(r, [&](int) {
                if (x.name() == QLatin1String("numFmt")) {
                    const QXmlStreamAttributes a = x.attributes();
                    numberFormats.insert(attrInt(a, "numFmtId", -1), a.value(QLatin1String("formatCode")).toString());
                }
            });
        } else if (name == QLatin1String("fonts")) {
            WorkbookFont *font = nullptr;
            forEachInside(r, [&](int level) {
                const QStringRef n = x.name();
                const QXmlStreamAttributes a = x.attributes();
                if (n == QLatin1String("font") && level == 1) {
                    // What the element leaves out the font has not: it takes nothing of another.
                    WorkbookFont blank;
                    blank.setName(QString());
                    blank.setFamily(0);
                    font = m_book->createFont(&blank);
                    return;
                }
                if (!font)
                    return;
                const QStringRef val = a.value(QLatin1String("val"));
                const bool on = val.isEmpty() || val == QLatin1String("1") || val == QLatin1String("true");
                if (n == QLatin1String("b"))
                    font->setBold(on);
                else if (n == QLatin1String("i"))
                    font->setItalic(on);
                else if (n == QLatin1String("strike"))
                    font->setStrikeOut(on);
                else if (n == QLatin1String("u"))
                    font->setUnderline(val != QLatin1String("none"));
                else if (n == QLatin1String("sz"))
                    font->setSize(attrDouble(a, "val", 11.0));
                else if (n == QLatin1String("name"))
                    font->setName(val.toString());
                else if (n == QLatin1String("family"))
                    font->setFamily(attrInt(a, "val", 0));
                else if (n == QLatin1String("scheme"))
                    font->setScheme(val.toString());
                else if (n == QLatin1String("color")) {
                    if (!a.value(QLatin1String("indexed")).isEmpty())
                        font->setColorIndex(attrInt(a, "indexed", -1));
                    else if (!a.value(QLatin1String("rgb")).isEmpty())
                        font->setColorRgb(a.value(QLatin1String("rgb")).toString());
                    else if (!a.value(QLatin1String("theme")).isEmpty())
                        font->setColorTheme(attrInt(a, "theme", -1), attrDouble(a, "tint", 0.0));
                }
            });
        } else if (name == QLatin1String("fills") || name == QLatin1String("borders")) {
            QStringList &list = name == QLatin1String("fills") ? m_package.m_fills : m_package.m_borders;
            list.clear();
            forEachInside(r, [&](int) { list.append(r.rawElement()); });
        } else if (name == QLatin1String("cellXfs")) {
            forEachInside(r, [&](int) {
                if (x.name() == QLatin1String("xf")) {
                    const QXmlStreamAttributes a = x.attributes();
                    XfData xf;
                    xf.numFmtId = attrInt(a, "numFmtId", 0);
                    xf.fontId = attrInt(a, "fontId", 0);
                    xf.fillId = attrInt(a, "fillId", 0);
                    xf.borderId = attrInt(a, "borderId", 0);
                    xf.xfId = attrInt(a, "xfId", 0);
                    xfs.append(xf);
                } else if (!xfs.isEmpty() && x.name() == QLatin1String("alignment")) {
                    xfs.last().alignment = r.rawElement();
                } else if (!xfs.isEmpty() && x.name() == QLatin1String("protection")) {
                    xfs.last().protection = r.rawElement();
                }
            });
        } else {
            skipElement(r);
        }
        return Keep::Text;
    });
    if (x.hasError())
        return m_package.fail(QStringLiteral("The workbook's styles are not valid XML: %1").arg(x.errorString()));
    if (m_book->m_fonts.empty())
        m_book->createFont();
    for (auto it = numberFormats.constBegin(); it != numberFormats.constEnd(); ++it)
        m_package.m_customNumberFormats.insert(it.value(), it.key());
    for (const XfData &xf : qAsConst(xfs)) {
        WorkbookFormat *format = m_book->createFormat();
        format->setFont(m_book->fontAt(xf.fontId) ? m_book->fontAt(xf.fontId) : m_book->fontAt(0));
        if (numberFormats.contains(xf.numFmtId)) {
            format->setNumberFormatCode(numberFormats.value(xf.numFmtId));
            format->setNumberFormatId(xf.numFmtId);
            format->setNumberFormatCode(numberFormats.value(xf.numFmtId));
        } else {
            format->setNumberFormatId(xf.numFmtId);
        }
        format->setFillXml(xf.fillId >= 0 && xf.fillId < m_package.m_fills.size() ? m_package.m_fills.at(xf.fillId) : QString());
        format->setBorderXml(xf.borderId >= 0 && xf.borderId < m_package.m_borders.size() ? m_package.m_borders.at(xf.borderId) : QString());
        format->setAlignmentXml(xf.alignment);
        format->setProtectionXml(xf.protection);
        format->setStyleXfId(xf.xfId);
    }
    m_book->m_stylesChanged = false;
    return true;
}

bool XlsxReader::readSharedStrings(const QString &partName)
{
    Workbook &book = *m_book;
    const auto add = [&book](QString text) { book.appendText(std::move(text)); };
    if (XlsxPackage::s_partPieces && XlsxPackage::s_plainScanning) {
        const quint32 before = book.textCount();
        if (readSharedStringsInPieces(partName))
            return true;
        book.truncateTexts(before);
    }
    QByteArray bytes;
    if (!m_package.readEntry(partName, &bytes))
        return false;
    ++XlsxPackage::s_wholePartsRead;
    notePartBytesHeld(XlsxPackage::s_mostPartBytesHeld, bytes.size());
    if (XlsxPackage::s_plainScanning && !isUtf16(bytes)) {
        const quint32 before = book.textCount();
        PlainXmlScanner scanner(bytes.constData(), bytes.constData() + bytes.size());
        readSharedTexts(scanner, add);
        if (!scanner.isUnusual())
            return true;
        book.truncateTexts(before);
    }
    const QString xml = partText(bytes);
    bytes = QByteArray();
    OffsetReader r(xml);
    QXmlStreamReader &x = r.reader();
    readSharedTexts(r, add);
    if (x.hasError())
        return m_package.fail(QStringLiteral("The workbook's shared strings are not valid XML: %1").arg(x.errorString()));
    return true;
}

bool XlsxReader::readSharedStringsInPieces(const QString &partName)
{
    PartPieces part = m_package.openPieces(partName);
    if (!part.isOpen())
        return false;
    QByteArray buffer;
    // The part up to the end of its root's start tag: each piece is read behind it, so that its
    // names mean what they mean in the whole part.
    QByteArray head;
    QByteArray rootName;
    const auto findRoot = [&](bool) {
        const int bom = buffer.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        PlainXmlScanner scanner(buffer.constData(), buffer.constData() + buffer.size());
        PlainXmlScanner::TokenType token = PlainXmlScanner::NoToken;
        while (!scanner.atEnd() && token != PlainXmlScanner::StartElement)
            token = scanner.readNext();
        if (token != PlainXmlScanner::StartElement)
            return Looked::NotYet;
        head = buffer.left(bom + int(scanner.offset()));
        rootName = QByteArray(scanner.qualifiedName().data(), scanner.qualifiedName().size());
        // Room for the texts the part says it holds, but for no more than one text in 16 bytes
        // of it, so never more than half its size: a part of shorter texts grows the list as it
        // goes.
        const auto attributes = scanner.attributes();
        QString said = attributes.value(QLatin1String("uniqueCount"));
        if (said.isEmpty())
            said = attributes.value(QLatin1String("count"));
        const qint64 count = std::min(said.toLongLong(), part.size() / 16);
        if (count > 0)
            m_book->reserveTexts(size_t(count));
        return Looked::Found;
    };
    if (!readPiecesUntilFound(part, buffer, findRoot, [&] { notePartBytesHeld(XlsxPackage::s_mostPartBytesHeld, buffer.size()); }))
        return false;
    // Pieces end after an si element's end tag (of the root's prefix), and are read as the whole
    // part would be with the root closed after them. Whatever falls otherwise (an si held in
    // another element, such an end tag inside a CDATA section) makes a piece unusual, and the
    // part is read whole.
    const int colon = rootName.indexOf(':');
    const QByteArray cutAfter = "</" + (colon < 0 ? QByteArray() : rootName.left(colon + 1)) + "si>";
    const QByteArray rootEnd = "</" + rootName + ">";
    int from = head.size();
    for (;;) {
        const bool last = part.atEnd();
        const int cut = last ? buffer.size() : buffer.lastIndexOf(cutAfter);
        if (cut >= from) {
            const int end = last ? cut : cut + cutAfter.size();
            QByteArray piece;
            piece.reserve(head.size() + end - from + rootEnd.size());
            piece += head;
            piece.append(buffer.constData() + from, end - from);
            if (!last)
                piece += rootEnd;
            notePartBytesHeld(XlsxPackage::s_mostPartBytesHeld, buffer.size() + piece.size());
            PlainXmlScanner scanner(piece.constData(), piece.constData() + piece.size());
            readSharedTexts(scanner, [this](QString text) { m_book->appendText(std::move(text)); });
            if (scanner.isUnusual())
                return false;
            if (last)
                return part.complete();
            buffer.remove(0, end);
            from = 0;
        }
        const int wanted = buffer.size() + 1;
        while (buffer.size() < wanted && part.readTo(buffer)) {
        }
        if (part.broken())
            return false;
        notePartBytesHeld(XlsxPackage::s_mostPartBytesHeld, buffer.size());
    }
}

bool XlsxReader::loadSheet(int index)
{
    try {
        if (!readSheet(index))
            return false;
        const Workbook::SheetEntry &entry = m_book->m_sheets[size_t(index)];
        if (entry.kind == Workbook::WorksheetKind)
            tellNotUtf8(entry.partName, QStringLiteral("the sheet '%1'").arg(entry.name));
        return true;
    } catch (const std::bad_alloc &) {
        return m_package.fail(QStringLiteral("The sheet is too big to read"));
    }
}

void XlsxReader::tellNotUtf8(const QString &partName, const QString &where)
{
    const qint64 count = m_package.notUtf8Bytes(partName);
    if (count == 1)
        m_book->addWarning(QStringLiteral("1 byte of %1 is not valid UTF-8: it is read as U+FFFD").arg(where));
    else if (count > 1)
        m_book->addWarning(QStringLiteral("%1 bytes of %2 are not valid UTF-8: each is read as U+FFFD").arg(QString::number(count), where));
}

bool XlsxReader::readSheet(int index)
{
    Workbook::SheetEntry &entry = m_book->m_sheets[size_t(index)];
    auto sheet = std::make_unique<Worksheet>(m_book, entry.name);
    sheet->m_taker = m_book->m_rowTaker;
    if (entry.kind != Workbook::WorksheetKind) {
        entry.sheet = std::move(sheet);
        return true;
    }
    // Of a sheet's relationships, hundreds of thousands perhaps, only the targets are held, packed,
    // and an index of their ids, for the links to find them; and those the sheet keeps, for
    // finishSheet. A sheet's links to outside the workbook get their relationships anew when it
    // is written: the loaded ones would only take room.
    struct SheetRelationships : RelationshipSink
    {
        void add(QString id, QString type, QString target, bool external) override
        {
            index.add(id);
            targets.append(target);
            if (!isRelationshipType(type, HyperlinkType))
                kept.append({std::move(id), std::move(type), std::move(target), external});
        }
        void clear() override
        {
            index = RelationshipIndex();
            targets = PackedTexts();
            kept.clear();
        }
        RelationshipIndex index;
        PackedTexts targets;
        QVector<Relationship> kept;
    } rels;
    bool present = false;
    if (!m_package.readRelationships(entry.partName, rels, &present))
        return false;
    XlsxPackage::s_linkTargetBytesHeld = rels.targets.bytesHeld();
    const QVector<Relationship> &kept = rels.kept;
    const auto targetOf = [&rels](const QString &id) {
        const int i = rels.index.find(id);
        return i < 0 ? QString() : rels.targets.text(i);
    };
    // The cell table goes through the fast scanner; the rest of the sheet, with an empty table in
    // its place, through the plain scanner or else the XML reader.
    QByteArray bytes;
    bool cellsRead = false;
    SplitXml split;
    bool restRead = false;
    if (XlsxPackage::s_partPieces) {
        const quint32 textCount = m_book->textCount();
        cellsRead = readSheetCellsInPieces(entry.partName, sheet.get(), &bytes, targetOf, &split, &restRead);
        if (cellsRead && restRead) {
            finishSheet(index, std::move(sheet), split, kept);
            return true;
        }
        if (!cellsRead) {
            sheet = std::make_unique<Worksheet>(m_book, entry.name);
            sheet->m_taker = m_book->m_rowTaker;
            if (sheet->m_taker)
                sheet->m_taker->restart();
            m_book->truncateTexts(textCount);
        }
    }
    if (!cellsRead) {
        if (!m_package.readEntry(entry.partName, &bytes))
            return false;
        ++XlsxPackage::s_wholePartsRead;
        notePartBytesHeld(XlsxPackage::s_mostPartBytesHeld, bytes.size());
        int elementStart = 0, contentStart = 0, contentEnd = 0, elementEnd = 0;
        QByteArray dataPrefix;
        if (!isUtf16(bytes)
            && SheetDataScanner::locate(bytes, &elementStart, &contentStart, &contentEnd, &elementEnd, &dataPrefix)) {
            SheetDataScanner scanner(m_book, sheet.get(), int(m_book->textCount()));
            if (!scanner.scan(bytes.constData() + contentStart, bytes.constData() + contentEnd))
                return m_package.fail(QStringLiteral("The sheet '%1' is not valid XML: %2").arg(entry.name, scanner.errorText()));
            // In place: the rest of a sheet of many links is tens of megabytes itself.
            bytes.replace(elementStart, elementEnd - elementStart, '<' + dataPrefix + "sheetData/>");
            cellsRead = true;
        }
    }
    if (cellsRead && sheet->m_taker)
        sheet->m_taker->cellsEnded(*sheet);
    // A sheet may merge or link hundreds of thousands of ranges: their lists take their room once.
    // A sheet read with a taker hands them on instead.
    if (!sheet->m_taker) {
        sheet->m_merges.reserve(startTagCount(bytes, "mergeCell"));
        sheet->m_links.reserve(startTagCount(bytes, "hyperlink"));
    }
    if (cellsRead && XlsxPackage::s_plainScanning && readPlainSheetRest(bytes, sheet.get(), targetOf, &split)) {
        finishSheet(index, std::move(sheet), split, kept);
        return true;
    }
    const QString xml = partText(bytes);
    bytes = QByteArray();
    OffsetReader r(xml);
    QXmlStreamReader &x = r.reader();
    const int textCount = int(m_book->textCount());
    const auto stop = [this](const QString &text) {
        m_package.fail(text);
        return Keep::Stop;
    };
    const bool read = splitPart(r, split, [&](const QString &name) {
        if (name == QLatin1String("sheetData")) {
            int rowIndex = -1;
            int column = -1;
            while (!x.atEnd()) {
                const QXmlStreamReader::TokenType st = r.next();
                if (st == QXmlStreamReader::EndElement && x.name() == QLatin1String("sheetData"))
                    break;
                if (st != QXmlStreamReader::StartElement)
                    continue;
                const QStringRef n = x.name();
                if (n == QLatin1String("row")) {
                    const QXmlStreamAttributes a = x.attributes();
                    const int rr = attrInt(a, "r", 0);
                    rowIndex = rr > 0 ? rr - 1 : rowIndex + 1;
                    if (rowIndex < 0 || rowIndex >= Worksheet::MaxXlsxRows)
                        return stop(QStringLiteral("The sheet '%1' has a row beyond the last one allowed").arg(entry.name));
                    column = -1;
                    Worksheet::Row &row = sheet->rowEntry(rowIndex);
                    const bool custom = attrBool(a, "customHeight");
                    const double height = attrDouble(a, "ht", -1.0);
                    row.hidden = attrBool(a, "hidden");
                    row.height = custom || row.hidden ? height : -1.0;
                    if (!custom && height >= 0.0)
                        row.height = height;
                    row.hasLayout = row.hidden || row.height >= 0.0;
                    if (attrBool(a, "customFormat"))
                        row.format = quint32(std::max(0, attrInt(a, "s", 0)));
                    continue;
                }
                if (n != QLatin1String("c") || rowIndex < 0)
                    continue;
                const QXmlStreamAttributes a = x.attributes();
                const QStringRef ref = a.value(QLatin1String("r"));
                int refRow = rowIndex;
                if (!ref.isEmpty()) {
                    if (!XlsxText::parseCellRef(ref, &refRow, &column))
                        return stop(QStringLiteral("The sheet '%1' has a malformed cell reference").arg(entry.name));
                } else {
                    ++column;
                }
                if (column >= Worksheet::MaxXlsxColumns)
                    return stop(QStringLiteral("The sheet '%1' has a column beyond the last one allowed").arg(entry.name));
                const QStringRef type = a.value(QLatin1String("t"));
                const int style = attrInt(a, "s", 0);
                QString value;
                bool hasValue = false;
                QString formula;
                bool hasFormula = false;
                forEachInside(r, [&](int) {
                    const QStringRef cn = x.name();
                    if (cn == QLatin1String("v")) {
                        value = x.readElementText();
                        hasValue = true;
                    } else if (cn == QLatin1String("f")) {
                        formula = x.readElementText();
                        hasFormula = true;
                    } else if (cn == QLatin1String("is")) {
                        value = r.elementText();
                        hasValue = true;
                    } else {
                        skipElement(r);
                    }
                });
                if (refRow != rowIndex && refRow >= 0) {
                    // A cell reference names its row; trust it over the enclosing element.
                    sheet->rowEntry(refRow);
                }
                std::vector<Worksheet::Cell> &cells = sheet->rowEntry(refRow).cells;
                Worksheet::Cell cell;
                cell.column = quint16(column);
                cell.format = quint32(std::max(0, style));
                cell.number = 0.0;
                if (!hasValue) {
                    cell.kind = Worksheet::BlankCell;
                } else if (type == QLatin1String("s")) {
                    bool ok = false;
                    const uint idx = value.toUInt(&ok);
                    if (ok && int(idx) < textCount) {
                        cell.kind = Worksheet::TextCell;
                        cell.text = idx;
                    } else {
                        // A text cell of no index names no string: it is empty, as written.
                        cell.kind = Worksheet::BlankCell;
                        if (!value.trimmed().isEmpty())
                            SheetDataScanner::warnMissingText(*m_book, entry.name);
                    }
                } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
                    cell.kind = Worksheet::TextCell;
                    cell.text = m_book->internText(XlsxText::unescapeCodes(value));
                } else if (type == QLatin1String("b")) {
                    cell.kind = Worksheet::BooleanCell;
                    cell.number = value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true") ? 1.0 : 0.0;
                } else if (type == QLatin1String("e")) {
                    cell.kind = Worksheet::ErrorCell;
                    cell.text = m_book->internText(value);
                } else if (type == QLatin1String("d")) {
                    if (SheetDataScanner::isoDateNumber(*m_book, value, &cell.number)) {
                        cell.kind = Worksheet::NumberCell;
                    } else {
                        cell.kind = Worksheet::ErrorCell;
                        cell.text = m_book->internText(value);
                        SheetDataScanner::warnNotADate(*m_book, entry.name);
                    }
                } else {
                    bool ok = false;
                    const QString number = value.trimmed();
                    cell.number = number.toDouble(&ok);
                    cell.kind = ok ? Worksheet::NumberCell : Worksheet::BlankCell;
                    if (!ok) {
                        cell.number = 0.0;
                        // Not a number a double holds (past its range, say): the value as the cell holds it.
                        if (!number.isEmpty()) {
                            cell.kind = Worksheet::TextCell;
                            cell.text = m_book->internText(number);
                        }
                    }
                }
                if (hasFormula) {
                    cell.hasFormula = 1;
                    sheet->m_formulas.insert((quint64(quint32(refRow)) << 16) | quint64(column), formula);
                }
                if (cells.empty() || cells.back().column < column) {
                    cells.push_back(cell);
                } else {
                    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                               [](const Worksheet::Cell &c, int col) { return c.column < col; });
                    if (it != cells.end() && it->column == column)
                        *it = cell;
                    else
                        cells.insert(it, cell);
                }
            }
            // The cell data is held by the sheet; keeping its text would only double the memory.
            return Keep::NameOnly;
        }
        return readSheetChild(r, name, sheet.get(), targetOf) ? Keep::Text : Keep::NameOnly;
    });
    if (!read)
        return false;
    if (x.hasError())
        return m_package.fail(QStringLiteral("The sheet '%1' is not valid XML: %2").arg(entry.name, x.errorString()));
    finishSheet(index, std::move(sheet), split, kept);
    return true;
}

bool XlsxReader::readSheetCellsInPieces(const QString &partName, Worksheet *sheet, QByteArray *rest,
                                         const std::function<QString(const QString &)> &targetOf, SplitXml *split,
                                         bool *restRead)
{
    *restRead = false;
    PartPieces part = m_package.openPieces(partName);
    if (!part.isOpen())
        return false;
    const auto readPiece = [&part](QByteArray &buffer) { return part.readTo(buffer); };
    QByteArray piece;
    const auto noteHeld = [&] { notePartBytesHeld(XlsxPackage::s_mostPartBytesHeld, piece.size() + rest->size()); };

    // The start tag of the cell table.
    int elementStart = 0, contentStart = 0;
    bool selfClosing = false;
    QByteArray prefix;
    const auto findTable = [&](bool complete) {
        const SheetDataScanner::Start start =
            SheetDataScanner::locateStart(piece, complete, &elementStart, &contentStart, &selfClosing, &prefix);
        return start == SheetDataScanner::Start::Found    ? Looked::Found
               : start == SheetDataScanner::Start::Absent ? Looked::Absent
                                                          : Looked::NotYet;
    };
    if (!readPiecesUntilFound(part, piece, findTable, noteHeld))
        return false;
    *rest = piece.left(elementStart) + '<' + prefix + "sheetData/>";
    piece.remove(0, contentStart);

    if (!selfClosing) {
        // The cells, as they come. An item cut off by the end of what has come is read again once
        // the bytes after it have doubled, so that no item is read more than a few times over.
        const QByteArray endName = prefix + "sheetData";
        SheetDataScanner scanner(m_book, sheet, int(m_book->textCount()));
        for (;;) {
            const char *stop = nullptr;
            const SheetDataScanner::Piece scanned =
                scanner.scanPiece(piece.constData(), piece.constData() + piece.size(), part.atEnd(), endName, &stop);
            if (scanned == SheetDataScanner::Piece::Failed)
                return false;
            piece.remove(0, int(stop - piece.constData()));
            if (scanned == SheetDataScanner::Piece::Ended)
                break;
            const int wanted = std::max(piece.size() * 2, piece.size() + 1);
            while (piece.size() < wanted && readPiece(piece)) {
            }
            if (part.broken())
                return false;
            noteHeld();
            sheet->m_shareRead = double(part.done()) / double(std::max<qint64>(1, part.size()));
        }
        // Past the end tag, which the scanner has read whole.
        piece.remove(0, piece.indexOf('>') + 1);
    }
    // A sheet read for a table keeps nothing of its part for saving: the rest is read a piece at
    // a time, the part before the cells first (links stored there come first).
    const QByteArray rootStart = sheet->m_taker && XlsxPackage::s_plainScanning ? rootStartTag(*rest) : QByteArray();
    if (!rootStart.isEmpty()) {
        sheet->m_taker->cellsEnded(*sheet);
        // Every cell is taken, and the workbook's texts serve nothing more of this read. Should the
        // rest not read this way, the sheet is read again, whole, from a workbook loaded anew.
        m_book->releaseTexts();
        *restRead = true;
        const auto readAgainWhole = [sheet] {
            sheet->m_rowChangedAfterHandedOn = true;
            return true;
        };
        RestCutter cutter(rootStart);
        const QByteArray head = *rest + RestCutter::endTagOf(rootStart);
        if (!readPlainSheetRest(head, sheet, targetOf, split))
            return readAgainWhole();
        *rest = QByteArray();
        SplitXml scratch;
        QByteArray document;
        for (;;) {
            const bool atEnd = !readPiece(piece);
            if (part.broken())
                return readAgainWhole();
            noteHeld();
            if (!cutter.cut(piece, atEnd, XlsxPackage::s_pieceBytes, &document))
                return readAgainWhole();
            if (!document.isEmpty()) {
                notePartBytesHeld(XlsxPackage::s_mostPartBytesHeld, piece.size() + document.size());
                scratch = SplitXml();
                if (!readPlainSheetRest(document, sheet, targetOf, &scratch))
                    return readAgainWhole();
            }
            if (atEnd)
                break;
        }
        if (!part.complete())
            return readAgainWhole();
        return true;
    }

    // The rest of the part, as it is. The whole part's reading ends the table at the last end tag
    // of that name: one further on must be left to it.
    const int tailStart = rest->size();
    // Room for all of it at once: the rest of a sheet of many links is tens of megabytes.
    rest->reserve(int(std::min<qint64>(qint64(rest->size()) + piece.size() + part.size() - part.done(), XlsxPackage::MaxPartBytes)));
    rest->append(piece);
    piece = QByteArray();
    while (readPiece(*rest))
        noteHeld();
    if (!part.complete())
        return false;
    return selfClosing || rest->indexOf("</" + prefix + "sheetData", tailStart) < 0;
}

template <typename TargetOf>
bool XlsxReader::readPlainSheetRest(const QByteArray &rest, Worksheet *sheet, const TargetOf &targetOf, SplitXml *split)
{
    PlainXmlScanner scanner(rest.constData(), rest.constData() + rest.size());
    const bool read = splitPart(scanner, *split, [&](const QString &name) {
        if (name == QLatin1String("sheetData")) {
            // Its cells were read already: here it stands empty, or the part is no plain one.
            bool empty = true;
            forEachInside(scanner, [&](int) { empty = false; });
            return empty ? Keep::NameOnly : Keep::Stop;
        }
        return readSheetChild(scanner, name, sheet, targetOf) ? Keep::Text : Keep::NameOnly;
    });
    if (read && !scanner.isUnusual())
        return true;
    // Links handed on cannot be taken back: the sheet is read again, whole, without a taker.
    if (sheet->m_linksHandedOn > 0)
        sheet->m_rowChangedAfterHandedOn = true;
    // Back to what the cell table left, for the XML reader to read the rest again.
    *split = SplitXml();
    const Worksheet fresh(m_book, QString());
    sheet->m_columns.clear();
    sheet->m_merges.clear();
    sheet->m_links.clear();
    sheet->m_defaultRowHeight = fresh.m_defaultRowHeight;
    sheet->m_defaultColumnWidth = fresh.m_defaultColumnWidth;
    return false;
}

template <typename Reader, typename TargetOf>
bool XlsxReader::readSheetChild(Reader &r, const QString &name, Worksheet *sheet, const TargetOf &targetOf)
{
    if (name == QLatin1String("cols")) {
        forEachInside(r, [&](int) {
            if (r.name() != QLatin1String("col"))
                return;
            const auto a = r.attributes();
            Worksheet::ColumnLayout layout;
            layout.first = std::max(0, attrInt(a, "min", 1) - 1);
            layout.last = std::min(Worksheet::MaxXlsxColumns - 1, attrInt(a, "max", layout.first + 1) - 1);
            if (layout.last < layout.first)
                return;
            layout.width = attrDouble(a, "width", -1.0);
            layout.hidden = attrBool(a, "hidden");
            layout.format = quint32(std::max(0, attrInt(a, "style", 0)));
            sheet->m_columns.append(layout);
        });
    } else if (name == QLatin1String("sheetFormatPr")) {
        const auto a = r.attributes();
        sheet->m_defaultRowHeight = attrDouble(a, "defaultRowHeight", 15.0);
        sheet->m_defaultColumnWidth = attrDouble(a, "defaultColWidth", attrDouble(a, "baseColWidth", 8.0) + 0.43);
        skipElement(r);
    } else if (name == QLatin1String("mergeCells")) {
        // A sheet read with a taker is read for its table alone, which merges nothing.
        if (sheet->m_taker) {
            skipElement(r);
            return false;
        }
        forEachInside(r, [&](int) {
            Worksheet::Range range;
            if (r.name() == QLatin1String("mergeCell") && parseRange(toText(r.attributes().value(QLatin1String("ref"))), &range))
                sheet->m_merges.append(range);
        });
        return false;
    } else if (name == QLatin1String("hyperlinks")) {
        forEachInside(r, [&](int) {
            if (r.name() != QLatin1String("hyperlink"))
                return;
            const auto a = r.attributes();
            Worksheet::Link link;
            if (!parseRange(toText(a.value(QLatin1String("ref"))), &link.range))
                return;
            const QString location = toText(a.value(QLatin1String("location")));
            link.address = targetOf(relationshipId(a));
            if (link.address.isEmpty())
                link.address = location;
            if (link.address.isEmpty())
                return;
            if (sheet->m_taker) {
                ++sheet->m_linksHandedOn;
                sheet->m_taker->takeLink(Worksheet::Link::followedAddress(link.address, location), link.range);
                return;
            }
            const QString tooltip = toText(a.value(QLatin1String("tooltip")));
            if (!location.isEmpty() || !tooltip.isEmpty()) {
                Worksheet::LinkExtra &extra = link.extraForWrite();
                extra.location = location;
                extra.tooltip = tooltip;
            }
            sheet->m_links.append(link);
        });
        return false;
    } else {
        skipElement(r);
    }
    return true;
}

void XlsxReader::finishSheet(int index, std::unique_ptr<Worksheet> sheet, SplitXml &split,
                              const QVector<Relationship> &kept)
{
    Workbook::SheetEntry &entry = m_book->m_sheets[size_t(index)];
    if (split.tail.isEmpty())
        split.tail = QStringLiteral("</%1worksheet>").arg(split.prefix);
    m_package.m_sheetXml.insert(entry.partName, split);
    m_package.m_sheetRels.insert(entry.partName, kept);
    sheet->m_changed = false;
    entry.sheet = std::move(sheet);
}
