#include "io/workbook/XlsxPackage.h"

#include "io/WriterBuffer.h"
#include "io/workbook/PlainRelationships.h"
#include "io/workbook/PlainXmlScanner.h"
#include "io/workbook/SheetDataScanner.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/XlsxText.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <QTextCodec>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace {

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
const char XmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Top-level element order of a worksheet; new elements go where the format wants them.
int worksheetRank(const QString &name)
{
    static const QHash<QString, int> ranks = [] {
        const char *names[] = {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData",
                               "sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios",
                               "autoFilter", "sortState", "dataConsolidate", "customSheetViews",
                               "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
                               "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter",
                               "rowBreaks", "colBreaks", "customProperties", "cellWatches",
                               "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
                               "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
                               "webPublishItems", "tableParts", "extLst"};
        QHash<QString, int> h;
        int i = 0;
        for (const char *n : names)
            h.insert(QString::fromLatin1(n), ++i);
        return h;
    }();
    return ranks.value(name, -1);
}

int stylesRank(const QString &name)
{
    static const QHash<QString, int> ranks = [] {
        const char *names[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                               "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
        QHash<QString, int> h;
        int i = 0;
        for (const char *n : names)
            h.insert(QString::fromLatin1(n), ++i);
        return h;
    }();
    return ranks.value(name, -1);
}

// Wraps the reader so the text of any element can be cut from the source unchanged. It offers the
// same calls as PlainXmlScanner, so that the reading code below runs on either.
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

QString OffsetReader::rawElement()
{
    const qint64 start = m_start;
    skipElement(*this);
    if (m_reader.tokenType() == QXmlStreamReader::Invalid)
        return QString();
    return m_text.mid(int(start), int(m_reader.characterOffset() - start));
}

// Names and values of either reader as strings.
QString toText(const QStringRef &text)
{
    return text.toString();
}

QString toText(QLatin1String text)
{
    return QString(text);
}

QString toText(const QString &text)
{
    return text;
}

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

QString normalizedHead(const QString &head)
{
    QString rest = head;
    if (rest.startsWith(QLatin1String("<?xml"))) {
        const int end = rest.indexOf(QLatin1String("?>"));
        if (end >= 0)
            rest = rest.mid(end + 2);
    }
    while (!rest.isEmpty() && rest.front().isSpace())
        rest.remove(0, 1);
    return QString::fromLatin1(XmlDeclaration) + rest;
}

// Where each child goes: the old children in their order, the regenerated ones in their old place
// or, when new, before the first child the format wants after them.
QVector<QPair<QString, int>> orderChildren(const QStringList &original, const QStringList &generated,
                                           int (*rank)(const QString &))
{
    // Each entry: the name, and the index of the raw original child or -1 for a regenerated one.
    QVector<QPair<QString, int>> result;
    QSet<QString> placed;
    const QSet<QString> generatedSet(generated.begin(), generated.end());
    for (int i = 0; i < original.size(); ++i) {
        const QString &name = original.at(i);
        if (generatedSet.contains(name)) {
            if (!placed.contains(name)) {
                placed.insert(name);
                result.append({name, -1});
            }
            continue;
        }
        result.append({name, i});
    }
    for (const QString &name : generated) {
        if (placed.contains(name))
            continue;
        const int myRank = rank(name);
        int insertAt = result.size();
        int lastRank = 0;
        for (int i = 0; i < result.size(); ++i) {
            const int r = rank(result.at(i).first);
            const int effective = r < 0 ? lastRank : r;
            lastRank = effective;
            if (effective > myRank) {
                insertAt = i;
                break;
            }
        }
        result.insert(insertAt, {name, -1});
    }
    return result;
}

QStringList defaultFills()
{
    return QStringList() << QStringLiteral("<fill><patternFill patternType=\"none\"/></fill>")
                         << QStringLiteral("<fill><patternFill patternType=\"gray125\"/></fill>");
}

QStringList defaultBorders()
{
    return QStringList() << QStringLiteral("<border><left/><right/><top/><bottom/><diagonal/></border>");
}

void appendAttr(QByteArray &out, const char *name, const QString &value)
{
    out += ' ';
    out += name;
    out += "=\"";
    XlsxText::appendEscaped(out, value);
    out += '"';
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

bool isUtf16(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// The text of a part as the XML reader takes it: UTF-16 after that byte-order mark, else UTF-8;
// without its byte-order mark.
QString partText(const QByteArray &bytes)
{
    QString text = isUtf16(bytes) ? QTextCodec::codecForUtfText(bytes)->toUnicode(bytes) : QString::fromUtf8(bytes);
    if (!text.isEmpty() && text.front() == QChar(0xFEFF))
        text.remove(0, 1);
    return text;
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

// Each Relationship element's id, type, target and whether it is external, to add().
template <typename Reader, typename Add>
void readRelationshipElements(Reader &r, const Add &add)
{
    while (!r.atEnd()) {
        if (r.next() == Reader::StartElement && r.name() == QLatin1String("Relationship")) {
            const auto a = r.attributes();
            add(toText(a.value(QLatin1String("Id"))), toText(a.value(QLatin1String("Type"))),
                toText(a.value(QLatin1String("Target"))), a.value(QLatin1String("TargetMode")) == QLatin1String("External"));
        }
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

QString fontXml(const WorkbookFont &font, const QString &p)
{
    QByteArray out;
    out += '<' + p.toUtf8() + "font>";
    if (font.bold())
        out += '<' + p.toUtf8() + "b/>";
    if (font.italic())
        out += '<' + p.toUtf8() + "i/>";
    if (font.strikeOut())
        out += '<' + p.toUtf8() + "strike/>";
    if (font.underline())
        out += '<' + p.toUtf8() + "u/>";
    out += '<' + p.toUtf8() + "sz val=\"";
    XlsxText::appendDouble(out, font.size());
    out += "\"/>";
    if (font.colorIndex() >= 0) {
        out += '<' + p.toUtf8() + "color indexed=\"";
        XlsxText::appendInt(out, font.colorIndex());
        out += "\"/>";
    } else if (!font.colorRgb().isEmpty()) {
        out += '<' + p.toUtf8() + "color";
        appendAttr(out, "rgb", font.colorRgb());
        out += "/>";
    } else if (font.colorTheme() >= 0) {
        out += '<' + p.toUtf8() + "color theme=\"";
        XlsxText::appendInt(out, font.colorTheme());
        out += '"';
        if (font.colorTint() != 0.0) {
            out += " tint=\"";
            XlsxText::appendDouble(out, font.colorTint());
            out += '"';
        }
        out += "/>";
    }
    out += '<' + p.toUtf8() + "name";
    appendAttr(out, "val", font.name());
    out += "/>";
    if (font.family() > 0) {
        out += '<' + p.toUtf8() + "family val=\"";
        XlsxText::appendInt(out, font.family());
        out += "\"/>";
    }
    if (!font.scheme().isEmpty()) {
        out += '<' + p.toUtf8() + "scheme";
        appendAttr(out, "val", font.scheme());
        out += "/>";
    }
    out += "</" + p.toUtf8() + "font>";
    return QString::fromUtf8(out);
}

} // namespace

std::atomic<bool> XlsxPackage::s_plainScanning{true};
std::atomic<bool> XlsxPackage::s_partPieces{true};
std::atomic<int> XlsxPackage::s_pieceBytes{XlsxPackage::DefaultPieceBytes};
std::atomic<qint64> XlsxPackage::s_mostPartBytesHeld{0};
std::atomic<int> XlsxPackage::s_wholePartsRead{0};
std::atomic<qint64> XlsxPackage::s_linkTargetBytesHeld{0};

namespace {

void notePartBytesHeld(std::atomic<qint64> &most, qint64 held)
{
    qint64 seen = most.load();
    while (held > seen && !most.compare_exchange_weak(seen, held)) {
    }
}

// A part of the package inflated a piece at a time.
class PartPieces
{
public:
    PartPieces(zip *archive, zip_uint64_t index, qint64 maxBytes, int pieceBytes)
        : m_pieceBytes(pieceBytes)
    {
        open(archive, index, maxBytes);
    }
    // The part of that name among the package's entries; not open when there is none.
    PartPieces(zip *archive, const QHash<QString, int> &entries, const QString &name, qint64 maxBytes, int pieceBytes)
        : m_pieceBytes(pieceBytes)
    {
        const auto it = entries.constFind(name);
        if (archive && it != entries.constEnd())
            open(archive, zip_uint64_t(*it), maxBytes);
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
        m_done += got;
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
};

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

// Reads a relationships part as it is inflated, handing each relationship to add, as long as the
// part keeps to the form writers produce: the usual declaration, the root in its namespace, and
// Relationship elements with plain ASCII values in double quotes. Whatever this reads, the plain
// scanner reads alike. False on anything else (after adding some relationships perhaps), for
// the whole part's reading to take it.
template <typename Add>
bool readPlainRelationshipsInPieces(PartPieces &part, const Add &add, const std::function<void(qint64)> &held)
{
    QByteArray buffer;
    int p = 0;
    // At least n bytes from p, or false when the part ends before.
    const auto need = [&](int n) {
        while (buffer.size() - p < n) {
            if (p > 0 && p >= buffer.size() / 2) {
                buffer.remove(0, p);
                p = 0;
            }
            if (!part.readTo(buffer))
                return false;
            held(buffer.size());
        }
        return true;
    };
    const auto at = [&](const char *text) {
        const int n = int(std::strlen(text));
        return need(n) && std::memcmp(buffer.constData() + p, text, size_t(n)) == 0;
    };
    const auto skipSpace = [&] {
        do {
            while (p < buffer.size() && (buffer.at(p) == ' ' || buffer.at(p) == '\n'))
                ++p;
        } while (p == buffer.size() && need(1));
    };
    if (at("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"))
        p += 55;
    skipSpace();
    static const char root[] = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    if (!at(root))
        return false;
    p += int(sizeof root) - 1;
    for (;;) {
        skipSpace();
        if (at("</Relationships>")) {
            p += 16;
            break;
        }
        if (!at("<Relationship "))
            return false;
        // Values hold no ">": the element ends at the first one.
        int close = buffer.indexOf('>', p);
        while (close < 0) {
            const int searched = buffer.size() - p;
            if (!need(searched + 1))
                return false;
            close = buffer.indexOf('>', p + searched);
        }
        if (buffer.at(close - 1) != '/')
            return false;
        QString values[4]; // Id, Type, Target, TargetMode
        bool seen[4] = {};
        static const char *const names[4] = {"Id", "Type", "Target", "TargetMode"};
        const char *q = buffer.constData() + p + 13;
        const char *end = buffer.constData() + close - 1;
        while (q < end && *q == ' ') {
            while (q < end && *q == ' ')
                ++q;
            if (q == end)
                break;
            const char *name = q;
            while (q < end && ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z')))
                ++q;
            int which = 0;
            while (which < 4 && (std::strlen(names[which]) != size_t(q - name)
                                 || std::memcmp(names[which], name, size_t(q - name)) != 0))
                ++which;
            if (which == 4 || seen[which] || end - q < 2 || q[0] != '=' || q[1] != '"')
                return false;
            q += 2;
            const char *value = q;
            while (q < end && *q >= 0x20 && *q < 0x7F && *q != '"' && *q != '<' && *q != '&' && *q != ']'
                   && *q != '\'')
                ++q;
            if (q == end || *q != '"')
                return false;
            seen[which] = true;
            values[which] = QString::fromUtf8(value, int(q - value));
            ++q;
        }
        if (q != end)
            return false;
        add(values[0], values[1], values[2], values[3] == QLatin1String("External"));
        p = close + 1;
    }
    // Only white space after the root.
    for (;;) {
        while (p < buffer.size() && (buffer.at(p) == ' ' || buffer.at(p) == '\n'))
            ++p;
        if (p < buffer.size())
            return false;
        buffer.clear();
        p = 0;
        if (!part.readTo(buffer))
            break;
    }
    return part.complete();
}

} // namespace

void XlsxPackage::setPartPieces(bool on, int pieceBytes)
{
    s_partPieces = on;
    s_pieceBytes = std::max(1, pieceBytes);
}

XlsxPackage::XlsxPackage(Workbook *book)
    : m_book(book)
{
}

XlsxPackage::~XlsxPackage()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool XlsxPackage::fail(const QString &text)
{
    m_book->setError(text);
    return false;
}

void XlsxPackage::initEmpty()
{
    m_defaults = {{QStringLiteral("rels"), QString::fromLatin1(RelsContent)},
                  {QStringLiteral("xml"), QStringLiteral("application/xml")}};
    m_overrides = {{QStringLiteral("/xl/workbook.xml"), QString::fromLatin1(WorkbookContent)}};
    m_workbookPart = QStringLiteral("xl/workbook.xml");
    m_workbookRels.clear();
    m_workbookXml = SplitXml();
    m_workbookXml.head = QString::fromLatin1(XmlDeclaration)
        + QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\">").arg(QLatin1String(MainNs), QLatin1String(RelNs));
    m_workbookXml.children = {{QStringLiteral("bookViews"), QByteArrayLiteral("<bookViews><workbookView/></bookViews>")},
                              {QStringLiteral("sheets"), QByteArray()}};
    m_workbookXml.tail = QStringLiteral("</workbook>");
    m_stylesPart.clear();
    m_stylesXml = SplitXml();
    m_fills = defaultFills();
    m_borders = defaultBorders();
    m_sharedStringsPart.clear();
    m_workbookChanged = true;
}

bool XlsxPackage::hasEntry(const QString &name) const
{
    return m_entryIndex.contains(name);
}

bool XlsxPackage::checkEntries()
{
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    if (count < 0 || count > MaxEntries)
        return fail(QStringLiteral("The file holds too many parts to be a workbook"));
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(QStringLiteral("The workbook package is damaged"));
        const QString name = QString::fromUtf8(st.name);
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        // A zip bomb declares huge parts that pack into almost nothing.
        if (size > MaxPartBytes)
            return fail(QStringLiteral("The part '%1' of the workbook is too big to read").arg(name));
        if (size > 1024 * 1024 && size / std::max<qint64>(packed, 1) > Workbook::MaxCompressionRatio)
            return fail(QStringLiteral("The part '%1' of the workbook is compressed suspiciously well; not read").arg(name));
        total += size;
        if (total > Workbook::MaxUncompressedBytes)
            return fail(QStringLiteral("The workbook is too big to read"));
        m_entryIndex.insert(name, int(i));
        m_entries.append(name);
    }
    return true;
}

bool XlsxPackage::readEntry(const QString &name, QByteArray *out)
{
    const auto it = m_entryIndex.constFind(name);
    if (it == m_entryIndex.constEnd() || !m_zip)
        return fail(QStringLiteral("The workbook lacks its part '%1'").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(*it), 0, &st) != 0)
        return fail(QStringLiteral("The workbook package is damaged"));
    const qint64 size = qint64(st.size);
    if (size > MaxPartBytes)
        return fail(QStringLiteral("The part '%1' of the workbook is too big to read").arg(name));
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(*it), 0);
    if (!file)
        return fail(QStringLiteral("Cannot read the part '%1': %2").arg(name, QString::fromUtf8(zip_strerror(m_zip))));
    out->resize(int(size));
    qint64 done = 0;
    while (done < size) {
        const zip_int64_t n = zip_fread(file, out->data() + done, zip_uint64_t(size - done));
        if (n <= 0)
            break;
        done += n;
    }
    const bool ok = done == size;
    QString error = ok ? QString() : QString::fromUtf8(zip_file_strerror(file));
    zip_fclose(file);
    if (!ok)
        return fail(QStringLiteral("Cannot read the part '%1': %2").arg(name, error));
    return true;
}

bool XlsxPackage::readXml(const QString &name, QString *out)
{
    QByteArray bytes;
    if (!readEntry(name, &bytes))
        return false;
    *out = partText(bytes);
    return true;
}

QString XlsxPackage::relsPathFor(const QString &partName)
{
    const int slash = partName.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QString() : partName.left(slash + 1);
    const QString file = partName.mid(slash + 1);
    return dir + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

QString XlsxPackage::resolveTarget(const QString &sourcePart, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const int slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QString() : sourcePart.left(slash + 1);
    QString path = QDir::cleanPath(dir + target);
    while (path.startsWith(QLatin1String("../")))
        path = path.mid(3);
    return path;
}

QString XlsxPackage::relativeTarget(const QString &sourcePart, const QString &partName)
{
    const int slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QString() : sourcePart.left(slash + 1);
    if (!dir.isEmpty() && partName.startsWith(dir))
        return partName.mid(dir.size());
    return QLatin1Char('/') + partName;
}

QSet<QString> XlsxPackage::relIds(const QVector<Relationship> &rels)
{
    QSet<QString> ids;
    for (const Relationship &rel : rels)
        ids.insert(rel.id);
    return ids;
}

QString XlsxPackage::nextRelId(QSet<QString> &taken, int &next)
{
    for (;; ++next) {
        const QString id = QStringLiteral("rId%1").arg(next);
        if (!taken.contains(id)) {
            taken.insert(id);
            ++next;
            return id;
        }
    }
}

QString XlsxPackage::uniqueRelId(const QVector<Relationship> &rels)
{
    QSet<QString> taken = relIds(rels);
    int next = rels.size() + 1;
    return nextRelId(taken, next);
}

bool XlsxPackage::readRelationships(const QString &partName, QVector<Relationship> *rels, bool *present)
{
    // A sheet may link hundreds of thousands of cells, each through a relationship of the same
    // type: one text serves them all.
    struct List : RelationshipSink
    {
        explicit List(QVector<Relationship> *rels) : rels(rels) {}
        void add(QString id, QString type, QString target, bool external) override
        {
            if (!rels->isEmpty() && rels->constLast().type == type)
                type = rels->constLast().type;
            rels->append({std::move(id), std::move(type), std::move(target), external});
        }
        void clear() override { rels->clear(); }
        QVector<Relationship> *rels;
    } list(rels);
    return readRelationships(partName, list, present);
}

bool XlsxPackage::readRelationships(const QString &partName, RelationshipSink &sink, bool *present)
{
    sink.clear();
    const QString path = relsPathFor(partName);
    *present = hasEntry(path);
    if (!*present)
        return true;
    const auto add = [&sink](QString id, QString type, QString target, bool external) {
        sink.add(std::move(id), std::move(type), std::move(target), external);
    };
    if (s_plainScanning && s_partPieces) {
        PartPieces part(m_zip, zip_uint64_t(m_entryIndex.value(path)), MaxPartBytes, s_pieceBytes);
        if (part.isOpen()
            && readPlainRelationshipsInPieces(part, add, [](qint64 held) { notePartBytesHeld(s_mostPartBytesHeld, held); }))
            return true;
        sink.clear();
    }
    QByteArray bytes;
    if (!readEntry(path, &bytes))
        return false;
    ++s_wholePartsRead;
    notePartBytesHeld(s_mostPartBytesHeld, bytes.size());
    if (s_plainScanning && !isUtf16(bytes)) {
        PlainXmlScanner scanner(bytes.constData(), bytes.constData() + bytes.size());
        readRelationshipElements(scanner, add);
        if (!scanner.isUnusual())
            return true;
        sink.clear();
    }
    const QString xml = partText(bytes);
    bytes = QByteArray();
    QVector<PlainRelationships::Entry> plain;
    if (PlainRelationships::read(xml, &plain)) {
        for (const PlainRelationships::Entry &entry : qAsConst(plain))
            add(entry.id, entry.type, entry.target, entry.targetMode == QLatin1String("External"));
        return true;
    }
    OffsetReader r(xml);
    readRelationshipElements(r, add);
    if (r.reader().hasError())
        return fail(QStringLiteral("The part '%1' is not valid XML: %2").arg(path, r.reader().errorString()));
    return true;
}

bool XlsxPackage::readContentTypes()
{
    QString xml;
    if (!readXml(QStringLiteral("[Content_Types].xml"), &xml))
        return false;
    OffsetReader r(xml);
    m_defaults.clear();
    m_overrides.clear();
    while (!r.reader().atEnd()) {
        if (r.next() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = r.reader().attributes();
        if (r.reader().name() == QLatin1String("Default"))
            m_defaults.append({a.value(QLatin1String("Extension")).toString(), a.value(QLatin1String("ContentType")).toString()});
        else if (r.reader().name() == QLatin1String("Override"))
            m_overrides.append({a.value(QLatin1String("PartName")).toString(), a.value(QLatin1String("ContentType")).toString()});
    }
    if (r.reader().hasError())
        return fail(QStringLiteral("The workbook's content types are not valid XML: %1").arg(r.reader().errorString()));
    return true;
}

bool XlsxPackage::load(const QString &path)
{
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return fail(QStringLiteral("The file is not an xlsx workbook (%1)").arg(text));
    }
    m_path = path;
    if (!checkEntries() || !readContentTypes())
        return false;
    QVector<Relationship> rootRels;
    bool present = false;
    if (!readRelationships(QString(), &rootRels, &present))
        return false;
    m_workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship &rel : qAsConst(rootRels)) {
        if (rel.type == QLatin1String(OfficeDocumentType) || rel.type.endsWith(QLatin1String("/officeDocument")))
            m_workbookPart = resolveTarget(QString(), rel.target);
    }
    if (!hasEntry(m_workbookPart))
        return fail(QStringLiteral("The file is not an xlsx workbook (no workbook part)"));
    if (!readRelationships(m_workbookPart, &m_workbookRels, &present))
        return false;
    for (const Relationship &rel : qAsConst(m_workbookRels)) {
        const QString part = resolveTarget(m_workbookPart, rel.target);
        if (rel.type == QLatin1String(StylesType) && hasEntry(part))
            m_stylesPart = part;
        else if (rel.type == QLatin1String(SharedStringsType) && hasEntry(part))
            m_sharedStringsPart = part;
    }
    if (!readWorkbook(m_workbookPart))
        return false;
    if (!m_stylesPart.isEmpty()) {
        if (!readStyles(m_stylesPart))
            return false;
    } else {
        m_fills = defaultFills();
        m_borders = defaultBorders();
    }
    if (m_book->m_formats.empty())
        m_book->createDefaultStyles();
    m_loadedFormatCount = int(m_book->m_formats.size());
    m_loadedFontCount = int(m_book->m_fonts.size());
    if (!m_sharedStringsPart.isEmpty() && !readSharedStrings(m_sharedStringsPart))
        return false;
    m_loadedTextCount = int(m_book->textCount());
    m_workbookChanged = false;
    return true;
}

bool XlsxPackage::readWorkbook(const QString &partName)
{
    QString xml;
    if (!readXml(partName, &xml))
        return false;
    QHash<QString, Relationship> rels;
    for (const Relationship &rel : qAsConst(m_workbookRels))
        rels.insert(rel.id, rel);
    OffsetReader r(xml);
    QXmlStreamReader &x = r.reader();
    // Every child is kept as it was; only the sheet list is ever rewritten.
    splitPart(r, m_workbookXml, [&](const QString &name) {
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
            entry.relId = a.value(QLatin1String(RelNs), QLatin1String("id")).toString();
            entry.hidden = !a.value(QLatin1String("state")).isEmpty()
                && a.value(QLatin1String("state")) != QLatin1String("visible");
            const Relationship rel = rels.value(entry.relId);
            entry.partName = resolveTarget(partName, rel.target);
            if (rel.type == QLatin1String(WorksheetType) || rel.type.endsWith(QLatin1String("/worksheet")))
                entry.kind = Workbook::WorksheetKind;
            else if (rel.type == QLatin1String(ChartsheetType) || rel.type.endsWith(QLatin1String("/chartsheet")))
                entry.kind = Workbook::ChartSheetKind;
            else
                entry.kind = Workbook::OtherSheetKind;
            m_book->m_sheets.push_back(std::move(entry));
        });
        return Keep::Text;
    });
    if (x.hasError())
        return fail(QStringLiteral("The workbook part is not valid XML: %1").arg(x.errorString()));
    if (m_workbookXml.tail.isEmpty())
        m_workbookXml.tail = QStringLiteral("</%1workbook>").arg(m_workbookXml.prefix);
    return true;
}

bool XlsxPackage::readStyles(const QString &partName)
{
    QString xml;
    if (!readXml(partName, &xml))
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
    splitPart(r, m_stylesXml, [&](const QString &name) {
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
                    font = m_book->createFont();
                    font->setName(QString());
                    font->setFamily(0);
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
            QStringList &list = name == QLatin1String("fills") ? m_fills : m_borders;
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
        return fail(QStringLiteral("The workbook's styles are not valid XML: %1").arg(x.errorString()));
    if (m_book->m_fonts.empty())
        m_book->createFont();
    for (auto it = numberFormats.constBegin(); it != numberFormats.constEnd(); ++it)
        m_customNumberFormats.insert(it.value(), it.key());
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
        format->setFillXml(xf.fillId >= 0 && xf.fillId < m_fills.size() ? m_fills.at(xf.fillId) : QString());
        format->setBorderXml(xf.borderId >= 0 && xf.borderId < m_borders.size() ? m_borders.at(xf.borderId) : QString());
        format->setAlignmentXml(xf.alignment);
        format->setProtectionXml(xf.protection);
        format->setStyleXfId(xf.xfId);
    }
    m_book->m_stylesChanged = false;
    return true;
}

bool XlsxPackage::readSharedStrings(const QString &partName)
{
    Workbook &book = *m_book;
    const auto add = [&book](QString text) { book.appendText(std::move(text)); };
    if (s_partPieces && s_plainScanning) {
        const quint32 before = book.textCount();
        if (readSharedStringsInPieces(partName))
            return true;
        book.truncateTexts(before);
    }
    QByteArray bytes;
    if (!readEntry(partName, &bytes))
        return false;
    ++s_wholePartsRead;
    notePartBytesHeld(s_mostPartBytesHeld, bytes.size());
    if (s_plainScanning && !isUtf16(bytes)) {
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
        return fail(QStringLiteral("The workbook's shared strings are not valid XML: %1").arg(x.errorString()));
    return true;
}

bool XlsxPackage::readSharedStringsInPieces(const QString &partName)
{
    PartPieces part(m_zip, m_entryIndex, partName, MaxPartBytes, s_pieceBytes);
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
    if (!readPiecesUntilFound(part, buffer, findRoot, [&] { notePartBytesHeld(s_mostPartBytesHeld, buffer.size()); }))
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
            notePartBytesHeld(s_mostPartBytesHeld, buffer.size() + piece.size());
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
        notePartBytesHeld(s_mostPartBytesHeld, buffer.size());
    }
}

bool XlsxPackage::loadSheet(int index)
{
    try {
        return readSheet(index);
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("The sheet is too big to read"));
    }
}

bool XlsxPackage::readSheet(int index)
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
            if (type != QLatin1String(HyperlinkType))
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
    if (!readRelationships(entry.partName, rels, &present))
        return false;
    s_linkTargetBytesHeld = rels.targets.bytesHeld();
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
    if (s_partPieces) {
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
        if (!readEntry(entry.partName, &bytes))
            return false;
        ++s_wholePartsRead;
        notePartBytesHeld(s_mostPartBytesHeld, bytes.size());
        int elementStart = 0, contentStart = 0, contentEnd = 0, elementEnd = 0;
        QByteArray dataPrefix;
        if (!isUtf16(bytes)
            && SheetDataScanner::locate(bytes, &elementStart, &contentStart, &contentEnd, &elementEnd, &dataPrefix)) {
            SheetDataScanner scanner(m_book, sheet.get(), int(m_book->textCount()));
            if (!scanner.scan(bytes.constData() + contentStart, bytes.constData() + contentEnd))
                return fail(QStringLiteral("The sheet '%1' is not valid XML: %2").arg(entry.name, scanner.errorText()));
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
    if (cellsRead && s_plainScanning && readPlainSheetRest(bytes, sheet.get(), targetOf, &split)) {
        finishSheet(index, std::move(sheet), split, kept);
        return true;
    }
    const QString xml = partText(bytes);
    bytes = QByteArray();
    OffsetReader r(xml);
    QXmlStreamReader &x = r.reader();
    const int textCount = int(m_book->textCount());
    const auto stop = [this](const QString &text) {
        fail(text);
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
                        cell.kind = Worksheet::BlankCell;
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
                    const QDateTime dt = QDateTime::fromString(value, Qt::ISODateWithMs);
                    if (dt.isValid()) {
                        const QDate d0 = dt.date();
                        const QTime t0 = dt.time();
                        cell.kind = Worksheet::NumberCell;
                        cell.number = m_book->packDateTime(d0.year(), d0.month(), d0.day(), t0.hour(),
                                                           t0.minute(), t0.second(), t0.msec());
                    } else {
                        cell.kind = Worksheet::ErrorCell;
                        cell.text = m_book->internText(value);
                    }
                } else {
                    bool ok = false;
                    cell.number = value.trimmed().toDouble(&ok);
                    cell.kind = ok ? Worksheet::NumberCell : Worksheet::BlankCell;
                    if (!ok)
                        cell.number = 0.0;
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
        return fail(QStringLiteral("The sheet '%1' is not valid XML: %2").arg(entry.name, x.errorString()));
    finishSheet(index, std::move(sheet), split, kept);
    return true;
}

bool XlsxPackage::readSheetCellsInPieces(const QString &partName, Worksheet *sheet, QByteArray *rest,
                                         const std::function<QString(const QString &)> &targetOf, SplitXml *split,
                                         bool *restRead)
{
    *restRead = false;
    PartPieces part(m_zip, m_entryIndex, partName, MaxPartBytes, s_pieceBytes);
    if (!part.isOpen())
        return false;
    const auto readPiece = [&part](QByteArray &buffer) { return part.readTo(buffer); };
    QByteArray piece;
    const auto noteHeld = [&] { notePartBytesHeld(s_mostPartBytesHeld, piece.size() + rest->size()); };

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
    const QByteArray rootStart = sheet->m_taker && s_plainScanning ? rootStartTag(*rest) : QByteArray();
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
            if (!cutter.cut(piece, atEnd, s_pieceBytes, &document))
                return readAgainWhole();
            if (!document.isEmpty()) {
                notePartBytesHeld(s_mostPartBytesHeld, piece.size() + document.size());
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
    rest->reserve(int(std::min<qint64>(qint64(rest->size()) + piece.size() + part.size() - part.done(), MaxPartBytes)));
    rest->append(piece);
    piece = QByteArray();
    while (readPiece(*rest))
        noteHeld();
    if (!part.complete())
        return false;
    return selfClosing || rest->indexOf("</" + prefix + "sheetData", tailStart) < 0;
}

template <typename TargetOf>
bool XlsxPackage::readPlainSheetRest(const QByteArray &rest, Worksheet *sheet, const TargetOf &targetOf, SplitXml *split)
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
bool XlsxPackage::readSheetChild(Reader &r, const QString &name, Worksheet *sheet, const TargetOf &targetOf)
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
            link.address = targetOf(toText(a.value(QLatin1String(RelNs), QLatin1String("id"))));
            if (link.address.isEmpty())
                link.address = location;
            if (link.address.isEmpty())
                return;
            if (sheet->m_taker) {
                ++sheet->m_linksHandedOn;
                sheet->m_taker->takeLink(link.address, link.range);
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

void XlsxPackage::finishSheet(int index, std::unique_ptr<Worksheet> sheet, SplitXml &split,
                              const QVector<Relationship> &kept)
{
    Workbook::SheetEntry &entry = m_book->m_sheets[size_t(index)];
    if (split.tail.isEmpty())
        split.tail = QStringLiteral("</%1worksheet>").arg(split.prefix);
    m_sheetXml.insert(entry.partName, split);
    m_sheetRels.insert(entry.partName, kept);
    sheet->m_changed = false;
    entry.sheet = std::move(sheet);
}

void XlsxPackage::setOverride(const QString &partName, const QString &contentType)
{
    for (auto &o : m_overrides) {
        if (o.first == partName) {
            o.second = contentType;
            return;
        }
    }
    m_overrides.append({partName, contentType});
}

void XlsxPackage::removeOverride(const QString &partName)
{
    for (int i = m_overrides.size() - 1; i >= 0; --i) {
        if (m_overrides.at(i).first == partName)
            m_overrides.remove(i);
    }
}

QString XlsxPackage::addWorkbookPart(const QString &partName, const char *type, const char *contentType)
{
    Relationship rel;
    rel.id = uniqueRelId(m_workbookRels);
    rel.type = QString::fromLatin1(type);
    rel.target = relativeTarget(m_workbookPart, partName);
    m_workbookRels.append(rel);
    setOverride(QLatin1Char('/') + partName, QString::fromLatin1(contentType));
    m_workbookChanged = true;
    return rel.id;
}

QByteArray XlsxPackage::writeContentTypes() const
{
    QByteArray out = XmlDeclaration;
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (const auto &d : m_defaults) {
        out += "<Default";
        appendAttr(out, "Extension", d.first);
        appendAttr(out, "ContentType", d.second);
        out += "/>";
    }
    for (const auto &o : m_overrides) {
        out += "<Override";
        appendAttr(out, "PartName", o.first);
        appendAttr(out, "ContentType", o.second);
        out += "/>";
    }
    out += "</Types>";
    return out;
}

QByteArray XlsxPackage::writeRelationships(const QVector<Relationship> &rels) const
{
    QByteArray out = XmlDeclaration;
    out += "<Relationships xmlns=\"";
    out += PackageRelNs;
    out += "\">";
    for (const Relationship &rel : rels) {
        out += "<Relationship";
        appendAttr(out, "Id", rel.id);
        appendAttr(out, "Type", rel.type);
        appendAttr(out, "Target", rel.target);
        if (rel.external)
            out += " TargetMode=\"External\"";
        out += "/>";
    }
    out += "</Relationships>";
    return out;
}

QByteArray XlsxPackage::writeWorkbookXml() const
{
    const QString &p = m_workbookXml.prefix;
    const bool declaresR = m_workbookXml.head.contains(QLatin1String("xmlns:r=\"") + QLatin1String(RelNs));
    QByteArray sheets = '<' + p.toUtf8() + "sheets";
    if (!declaresR)
        appendAttr(sheets, "xmlns:r", QString::fromLatin1(RelNs));
    sheets += '>';
    for (const Workbook::SheetEntry &entry : m_book->m_sheets) {
        sheets += '<' + p.toUtf8() + "sheet";
        appendAttr(sheets, "name", entry.name);
        appendAttr(sheets, "sheetId", QString::number(entry.sheetId));
        if (entry.hidden)
            sheets += " state=\"hidden\"";
        appendAttr(sheets, "r:id", entry.relId);
        sheets += "/>";
    }
    sheets += "</" + p.toUtf8() + "sheets>";

    QStringList names;
    for (const Child &child : m_workbookXml.children)
        names.append(child.name);
    static const auto rank = [](const QString &name) -> int {
        static const QStringList order = {"fileVersion", "fileSharing", "workbookPr", "workbookProtection",
                                          "bookViews", "sheets", "functionGroups", "externalReferences",
                                          "definedNames", "calcPr", "oleSize", "customWorkbookViews",
                                          "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
                                          "fileRecoveryPr", "webPublishObjects", "extLst"};
        const int i = order.indexOf(name);
        return i < 0 ? -1 : i + 1;
    };
    QByteArray out = normalizedHead(m_workbookXml.head).toUtf8();
    for (const auto &child : orderChildren(names, {QStringLiteral("sheets")}, rank))
        out += child.second < 0 ? sheets : m_workbookXml.children.at(child.second).raw;
    out += m_workbookXml.tail.toUtf8();
    return out;
}

QByteArray XlsxPackage::writeStyles()
{
    const QString p = m_stylesXml.prefix;
    const QByteArray pb = p.toUtf8();
    // Number formats: keep the ids of loaded custom codes, give new codes free ids from 164.
    QHash<QString, int> codeIds = m_customNumberFormats;
    QSet<int> usedIds;
    for (int id : qAsConst(codeIds))
        usedIds.insert(id);
    int nextId = 164;
    QVector<QPair<int, QString>> numberFormats;
    QSet<QString> listed;
    auto idFor = [&](const QString &code) {
        auto it = codeIds.constFind(code);
        if (it != codeIds.constEnd())
            return *it;
        while (usedIds.contains(nextId))
            ++nextId;
        usedIds.insert(nextId);
        codeIds.insert(code, nextId);
        return nextId;
    };
    for (auto it = m_customNumberFormats.constBegin(); it != m_customNumberFormats.constEnd(); ++it) {
        numberFormats.append({it.value(), it.key()});
        listed.insert(it.key());
    }
    QHash<QString, int> fillIndex, borderIndex;
    for (int i = 0; i < m_fills.size(); ++i)
        fillIndex.insert(m_fills.at(i), i);
    for (int i = 0; i < m_borders.size(); ++i)
        borderIndex.insert(m_borders.at(i), i);
    auto indexIn = [](QStringList &list, QHash<QString, int> &index, const QString &xml) {
        if (xml.isEmpty())
            return 0;
        auto it = index.constFind(xml);
        if (it != index.constEnd())
            return *it;
        list.append(xml);
        index.insert(xml, list.size() - 1);
        return list.size() - 1;
    };

    QByteArray xfs = '<' + pb + "cellXfs count=\"";
    XlsxText::appendInt(xfs, qint64(m_book->m_formats.size()));
    xfs += "\">";
    for (const auto &format : m_book->m_formats) {
        int numFmtId = format->numberFormatId();
        if (!format->numberFormatCode().isEmpty()) {
            numFmtId = idFor(format->numberFormatCode());
            if (!listed.contains(format->numberFormatCode())) {
                listed.insert(format->numberFormatCode());
                numberFormats.append({numFmtId, format->numberFormatCode()});
            }
        }
        const int fontId = std::max(0, m_book->fontIndex(format->font()));
        const int fillId = indexIn(m_fills, fillIndex, format->fillXml());
        const int borderId = indexIn(m_borders, borderIndex, format->borderXml());
        xfs += '<' + pb + "xf numFmtId=\"";
        XlsxText::appendInt(xfs, numFmtId);
        xfs += "\" fontId=\"";
        XlsxText::appendInt(xfs, fontId);
        xfs += "\" fillId=\"";
        XlsxText::appendInt(xfs, fillId);
        xfs += "\" borderId=\"";
        XlsxText::appendInt(xfs, borderId);
        xfs += "\" xfId=\"";
        XlsxText::appendInt(xfs, format->styleXfId());
        xfs += '"';
        if (numFmtId != 0)
            xfs += " applyNumberFormat=\"1\"";
        if (fontId != 0)
            xfs += " applyFont=\"1\"";
        if (fillId != 0)
            xfs += " applyFill=\"1\"";
        if (borderId != 0)
            xfs += " applyBorder=\"1\"";
        if (!format->alignmentXml().isEmpty())
            xfs += " applyAlignment=\"1\"";
        if (!format->protectionXml().isEmpty())
            xfs += " applyProtection=\"1\"";
        if (format->alignmentXml().isEmpty() && format->protectionXml().isEmpty()) {
            xfs += "/>";
        } else {
            xfs += '>' + format->alignmentXml().toUtf8() + format->protectionXml().toUtf8() + "</" + pb + "xf>";
        }
    }
    xfs += "</" + pb + "cellXfs>";

    QHash<QString, QByteArray> generated;
    if (!numberFormats.isEmpty()) {
        QByteArray nf = '<' + pb + "numFmts count=\"";
        XlsxText::appendInt(nf, numberFormats.size());
        nf += "\">";
        for (const auto &f : qAsConst(numberFormats)) {
            nf += '<' + pb + "numFmt numFmtId=\"";
            XlsxText::appendInt(nf, f.first);
            nf += '"';
            appendAttr(nf, "formatCode", f.second);
            nf += "/>";
        }
        nf += "</" + pb + "numFmts>";
        generated.insert(QStringLiteral("numFmts"), nf);
    }
    QByteArray fonts = '<' + pb + "fonts count=\"";
    XlsxText::appendInt(fonts, qint64(m_book->m_fonts.size()));
    fonts += "\">";
    for (const auto &font : m_book->m_fonts)
        fonts += fontXml(*font, p).toUtf8();
    fonts += "</" + pb + "fonts>";
    generated.insert(QStringLiteral("fonts"), fonts);
    auto listXml = [&](const char *name, const QStringList &items) {
        QByteArray out = '<' + pb + name + " count=\"";
        XlsxText::appendInt(out, items.size());
        out += "\">";
        for (const QString &item : items)
            out += item.toUtf8();
        out += "</" + pb + name + '>';
        return out;
    };
    generated.insert(QStringLiteral("fills"), listXml("fills", m_fills));
    generated.insert(QStringLiteral("borders"), listXml("borders", m_borders));
    generated.insert(QStringLiteral("cellXfs"), xfs);

    QStringList names;
    for (const Child &child : qAsConst(m_stylesXml.children))
        names.append(child.name);
    if (!names.contains(QLatin1String("cellStyleXfs")))
        generated.insert(QStringLiteral("cellStyleXfs"),
                         '<' + pb + "cellStyleXfs count=\"1\"><" + pb + "xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></" + pb + "cellStyleXfs>");
    if (!names.contains(QLatin1String("cellStyles")))
        generated.insert(QStringLiteral("cellStyles"),
                         '<' + pb + "cellStyles count=\"1\"><" + pb + "cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></" + pb + "cellStyles>");
    QStringList order = {QStringLiteral("numFmts"), QStringLiteral("fonts"), QStringLiteral("fills"),
                         QStringLiteral("borders"), QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"),
                         QStringLiteral("cellStyles")};
    for (int i = order.size() - 1; i >= 0; --i) {
        if (!generated.contains(order.at(i)))
            order.removeAt(i);
    }
    QString head = m_stylesXml.head;
    QString tail = m_stylesXml.tail;
    if (head.isEmpty()) {
        head = QStringLiteral("<styleSheet xmlns=\"%1\">").arg(QLatin1String(MainNs));
        tail = QStringLiteral("</styleSheet>");
    }
    QByteArray out = normalizedHead(head).toUtf8();
    for (const auto &child : orderChildren(names, order, stylesRank))
        out += child.second < 0 ? generated.value(child.first) : m_stylesXml.children.at(child.second).raw;
    out += tail.toUtf8();
    return out;
}

QByteArray XlsxPackage::writeSharedStrings()
{
    const std::vector<QString> &texts = m_book->m_texts;
    QByteArray out;
    QString prefix;
    int from = 0;
    if (!m_sharedStringsPart.isEmpty() && hasEntry(m_sharedStringsPart) && m_loadedTextCount > 0) {
        // Keep the loaded entries as they were (rich text included); add the new ones at the end.
        QString xml;
        if (readXml(m_sharedStringsPart, &xml)) {
            const int close = xml.lastIndexOf(QLatin1String("</"));
            const int rootStart = xml.indexOf(QRegularExpression(QStringLiteral("<[A-Za-z_][\\w.-]*:?sst[\\s>]")));
            const int rootEnd = rootStart < 0 ? -1 : xml.indexOf(QLatin1Char('>'), rootStart);
            if (close > 0 && rootStart >= 0 && rootEnd > rootStart && rootEnd < close) {
                QString root = xml.mid(rootStart, rootEnd - rootStart + 1);
                const QStringRef tag = QStringRef(&root).mid(1);
                const int colon = root.indexOf(QLatin1Char(':'));
                if (colon > 0 && colon < root.indexOf(QLatin1String("sst")))
                    prefix = tag.left(colon).toString();
                root.replace(QRegularExpression(QStringLiteral("\\s(count|uniqueCount)=\"[^\"]*\"")), QString());
                root.insert(root.size() - (root.endsWith(QLatin1String("/>")) ? 2 : 1),
                            QStringLiteral(" count=\"%1\" uniqueCount=\"%1\"").arg(texts.size()));
                if (root.endsWith(QLatin1String("/>"))) {
                    root.chop(2);
                    root += QLatin1Char('>');
                    out = normalizedHead(xml.left(rootStart) + root).toUtf8();
                } else {
                    out = normalizedHead(xml.left(rootStart) + root).toUtf8() + xml.mid(rootEnd + 1, close - rootEnd - 1).toUtf8();
                }
                from = m_loadedTextCount;
            }
        }
    }
    const QByteArray pb = prefix.toUtf8();
    if (from == 0) {
        out = XmlDeclaration;
        out += "<sst xmlns=\"";
        out += MainNs;
        out += "\" count=\"";
        XlsxText::appendInt(out, qint64(texts.size()));
        out += "\" uniqueCount=\"";
        XlsxText::appendInt(out, qint64(texts.size()));
        out += "\">";
    }
    for (size_t i = size_t(from); i < texts.size(); ++i) {
        const QString &text = texts[i];
        out += '<' + pb + "si><" + pb + 't';
        if (XlsxText::needsSpacePreserved(text))
            out += " xml:space=\"preserve\"";
        out += '>';
        XlsxText::appendEscaped(out, text);
        out += "</" + pb + "t></" + pb + "si>";
    }
    out += "</" + pb + "sst>";
    return out;
}

QByteArray XlsxPackage::writeSheet(Worksheet *sheet, const QString &partName, QVector<Relationship> *rels)
{
    SplitXml split = m_sheetXml.value(partName);
    if (split.head.isEmpty()) {
        split.head = QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\">").arg(QLatin1String(MainNs), QLatin1String(RelNs));
        split.tail = QStringLiteral("</worksheet>");
        split.children = {{QStringLiteral("sheetFormatPr"), QByteArrayLiteral("<sheetFormatPr defaultRowHeight=\"15\"/>")},
                          {QStringLiteral("pageMargins"),
                           QByteArrayLiteral("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>")}};
    }
    const QByteArray pb = split.prefix.toUtf8();
    QHash<QString, QByteArray> generated;

    QByteArray dimension = '<' + pb + "dimension ref=\"";
    if (sheet->endRow() > 0)
        dimension += XlsxText::rangeRef(sheet->firstUsedRow(), sheet->firstUsedColumn(), sheet->endRow() - 1,
                                        sheet->endColumn() - 1).toLatin1();
    else
        dimension += "A1";
    dimension += "\"/>";
    generated.insert(QStringLiteral("dimension"), dimension);

    if (!sheet->m_columns.isEmpty()) {
        QByteArray cols = '<' + pb + "cols>";
        for (const Worksheet::ColumnLayout &c : qAsConst(sheet->m_columns)) {
            cols += '<' + pb + "col min=\"";
            XlsxText::appendInt(cols, c.first + 1);
            cols += "\" max=\"";
            XlsxText::appendInt(cols, c.last + 1);
            cols += "\" width=\"";
            XlsxText::appendDouble(cols, c.width >= 0.0 ? c.width : sheet->m_defaultColumnWidth);
            cols += '"';
            if (c.width >= 0.0)
                cols += " customWidth=\"1\"";
            if (c.hidden)
                cols += " hidden=\"1\"";
            if (c.format) {
                cols += " style=\"";
                XlsxText::appendInt(cols, c.format);
                cols += '"';
            }
            cols += "/>";
        }
        cols += "</" + pb + "cols>";
        generated.insert(QStringLiteral("cols"), cols);
    }

    if (!sheet->m_merges.isEmpty()) {
        QByteArray merges = '<' + pb + "mergeCells count=\"";
        XlsxText::appendInt(merges, sheet->m_merges.size());
        merges += "\">";
        for (const Worksheet::Range &m : qAsConst(sheet->m_merges)) {
            merges += '<' + pb + "mergeCell ref=\"";
            merges += XlsxText::rangeRef(m.firstRow, m.firstColumn, m.lastRow, m.lastColumn).toLatin1();
            merges += "\"/>";
        }
        merges += "</" + pb + "mergeCells>";
        generated.insert(QStringLiteral("mergeCells"), merges);
    }

    // Links to outside the workbook go through relationships; rebuild those, keep all others.
    for (int i = rels->size() - 1; i >= 0; --i) {
        if (rels->at(i).type == QLatin1String(HyperlinkType))
            rels->remove(i);
    }
    if (!sheet->m_links.isEmpty()) {
        const bool declaresR = split.head.contains(QLatin1String("xmlns:r=\"") + QLatin1String(RelNs));
        QByteArray links = '<' + pb + "hyperlinks";
        if (!declaresR)
            appendAttr(links, "xmlns:r", QString::fromLatin1(RelNs));
        links += '>';
        // The ids taken are gathered once for all the links, not once per link.
        QSet<QString> takenIds = relIds(*rels);
        int nextId = rels->size() + 1;
        for (const Worksheet::Link &link : qAsConst(sheet->m_links)) {
            links += '<' + pb + "hyperlink";
            appendAttr(links, "ref", XlsxText::rangeRef(link.range.firstRow, link.range.firstColumn,
                                                        link.range.lastRow, link.range.lastColumn));
            const QString location = link.location();
            const QString tooltip = link.tooltip();
            if (link.address != location) {
                Relationship rel;
                rel.id = nextRelId(takenIds, nextId);
                rel.type = QString::fromLatin1(HyperlinkType);
                rel.target = link.address;
                rel.external = true;
                rels->append(rel);
                appendAttr(links, "r:id", rel.id);
            }
            if (!location.isEmpty())
                appendAttr(links, "location", location);
            if (!tooltip.isEmpty())
                appendAttr(links, "tooltip", tooltip);
            links += "/>";
        }
        links += "</" + pb + "hyperlinks>";
        generated.insert(QStringLiteral("hyperlinks"), links);
    }

    QStringList names;
    for (const Child &child : qAsConst(split.children))
        names.append(child.name);
    const QStringList order = {QStringLiteral("dimension"), QStringLiteral("cols"), QStringLiteral("sheetData"),
                               QStringLiteral("mergeCells"), QStringLiteral("hyperlinks")};
    QStringList present;
    for (const QString &name : order) {
        if (name == QLatin1String("sheetData") || generated.contains(name))
            present.append(name);
    }

    QByteArray out;
    // About 28 bytes per cell is typical; reserving avoids repeated growth on big sheets.
    qint64 cellCount = 0;
    for (const Worksheet::Row &row : sheet->m_rows)
        cellCount += qint64(row.cells.size());
    out.reserve(int(std::min<qint64>(cellCount * 36 + qint64(sheet->m_rows.size()) * 24 + 4096, qint64(1) << 30)));
    out += normalizedHead(split.head).toUtf8();
    for (const auto &child : orderChildren(names, present, worksheetRank)) {
        if (child.second >= 0) {
            out += split.children.at(child.second).raw;
            continue;
        }
        if (child.first != QLatin1String("sheetData")) {
            out += generated.value(child.first);
            continue;
        }
        out += '<' + pb + "sheetData>";
        const QByteArray rowOpen = '<' + pb + "row r=\"";
        const QByteArray rowClose = "</" + pb + "row>";
        const QByteArray cellOpen = '<' + pb + "c r=\"";
        const QByteArray cellBare = '<' + pb + "c";
        const QByteArray cellClose = "</" + pb + "c>";
        const QByteArray valueOpen = '<' + pb + "v>";
        const QByteArray valueClose = "</" + pb + "v>";
        const int perCell = 96 + 4 * pb.size();
        auto put = [](char *p, const QByteArray &text) {
            std::memcpy(p, text.constData(), size_t(text.size()));
            return p + text.size();
        };
        // Cells are written straight into the buffer: room for a row is made once, then filled.
        char *p = nullptr;
        auto reserveRoom = [&](qint64 bytes) {
            const int start = out.size();
            out.resize(int(std::min<qint64>(qint64(start) + bytes, qint64(INT_MAX - 64))));
            p = out.data() + start;
        };
        auto settle = [&]() { out.resize(int(p - out.constData())); };
        for (size_t r = 0; r < sheet->m_rows.size(); ++r) {
            const Worksheet::Row &row = sheet->m_rows[r];
            if (row.cells.empty() && !row.hasLayout && !row.format)
                continue;
            char rowNumber[24];
            const int rowNumberSize = int(XlsxText::writeInt(rowNumber, qint64(r) + 1) - rowNumber);
            reserveRoom(160 + 2 * pb.size() + qint64(row.cells.size()) * perCell);
            p = put(p, rowOpen);
            std::memcpy(p, rowNumber, size_t(rowNumberSize));
            p += rowNumberSize;
            *p++ = '"';
            if (row.height >= 0.0) {
                std::memcpy(p, " ht=\"", 5);
                p = XlsxText::writeDouble(p + 5, row.height);
                std::memcpy(p, "\" customHeight=\"1\"", 18);
                p += 18;
            }
            if (row.hidden) {
                std::memcpy(p, " hidden=\"1\"", 11);
                p += 11;
            }
            if (row.format) {
                std::memcpy(p, " s=\"", 4);
                p = XlsxText::writeInt(p + 4, row.format);
                std::memcpy(p, "\" customFormat=\"1\"", 18);
                p += 18;
            }
            if (row.cells.empty()) {
                *p++ = '/';
                *p++ = '>';
                settle();
                continue;
            }
            *p++ = '>';
            int previousColumn = -1;
            for (size_t ci = 0; ci < row.cells.size(); ++ci) {
                const Worksheet::Cell &cell = row.cells[ci];
                // A cell right after the previous one needs no reference; readers count on.
                if (cell.column == previousColumn + 1) {
                    p = put(p, cellBare);
                } else {
                    p = put(p, cellOpen);
                    p = XlsxText::writeColumnName(p, cell.column);
                    std::memcpy(p, rowNumber, size_t(rowNumberSize));
                    p += rowNumberSize;
                    *p++ = '"';
                }
                previousColumn = cell.column;
                if (cell.format) {
                    std::memcpy(p, " s=\"", 4);
                    p = XlsxText::writeInt(p + 4, cell.format);
                    *p++ = '"';
                }
                const bool finite = cell.kind != Worksheet::NumberCell || std::isfinite(cell.number);
                if (cell.kind == Worksheet::TextCell) {
                    std::memcpy(p, " t=\"s\"", 6);
                    p += 6;
                } else if (cell.kind == Worksheet::BooleanCell) {
                    std::memcpy(p, " t=\"b\"", 6);
                    p += 6;
                } else if (cell.kind == Worksheet::ErrorCell || !finite) {
                    std::memcpy(p, " t=\"e\"", 6);
                    p += 6;
                }
                const bool hasValue = cell.kind == Worksheet::TextCell || cell.kind == Worksheet::BooleanCell
                    || cell.kind == Worksheet::ErrorCell || cell.kind == Worksheet::NumberCell;
                if (!hasValue && !cell.hasFormula) {
                    *p++ = '/';
                    *p++ = '>';
                    continue;
                }
                *p++ = '>';
                if (cell.hasFormula || cell.kind == Worksheet::ErrorCell) {
                    // Texts of any length: append, then make room again for the rest of the row.
                    settle();
                    if (cell.hasFormula) {
                        out += '<' + pb + "f>";
                        XlsxText::appendEscaped(out, sheet->m_formulas.value((quint64(quint32(r)) << 16) | quint64(cell.column)));
                        out += "</" + pb + "f>";
                    }
                    if (cell.kind == Worksheet::ErrorCell) {
                        out += valueOpen;
                        XlsxText::appendEscaped(out, m_book->textAt(cell.text));
                        out += valueClose;
                    }
                    reserveRoom(160 + 2 * pb.size() + qint64(row.cells.size() - ci) * perCell);
                    if (cell.kind == Worksheet::ErrorCell || !hasValue) {
                        p = put(p, cellClose);
                        continue;
                    }
                }
                p = put(p, valueOpen);
                switch (cell.kind) {
                case Worksheet::TextCell: p = XlsxText::writeInt(p, cell.text); break;
                case Worksheet::BooleanCell: *p++ = cell.number != 0.0 ? '1' : '0'; break;
                default:
                    if (finite) {
                        p = XlsxText::writeDouble(p, cell.number);
                    } else {
                        std::memcpy(p, "#NUM!", 5);
                        p += 5;
                    }
                    break;
                }
                p = put(p, valueClose);
                p = put(p, cellClose);
            }
            p = put(p, rowClose);
            settle();
        }
        out += "</" + pb + "sheetData>";
    }
    out += split.tail.toUtf8();
    if (!m_sheetXml.contains(partName))
        m_sheetXml.insert(partName, split);
    return out;
}

bool XlsxPackage::save(const QString &path)
{
    QHash<QString, QByteArray> generated;
    QSet<QString> removed;
    bool anySheetWritten = false;
    bool contentTypesChanged = m_workbookChanged;

    QSet<QString> partNames(m_entries.begin(), m_entries.end());
    int maxSheetId = 0;
    for (const Workbook::SheetEntry &entry : m_book->m_sheets)
        maxSheetId = std::max(maxSheetId, entry.sheetId);

    for (Workbook::SheetEntry &entry : m_book->m_sheets) {
        if (entry.kind != Workbook::WorksheetKind || !entry.sheet)
            continue;
        const bool isNew = entry.partName.isEmpty() || !hasEntry(entry.partName);
        if (!isNew && !entry.sheet->m_changed)
            continue;
        if (isNew && entry.partName.isEmpty()) {
            for (int n = 1;; ++n) {
                const QString candidate = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
                if (!partNames.contains(candidate) && !generated.contains(candidate)) {
                    entry.partName = candidate;
                    break;
                }
            }
            partNames.insert(entry.partName);
            entry.relId = addWorkbookPart(entry.partName, WorksheetType, WorksheetContent);
            entry.sheetId = ++maxSheetId;
            contentTypesChanged = true;
        }
        QVector<Relationship> rels = m_sheetRels.value(entry.partName);
        generated.insert(entry.partName, writeSheet(entry.sheet.get(), entry.partName, &rels));
        const QString relsPath = relsPathFor(entry.partName);
        if (!rels.isEmpty())
            generated.insert(relsPath, writeRelationships(rels));
        else if (hasEntry(relsPath))
            removed.insert(relsPath);
        m_sheetRels.insert(entry.partName, rels);
        anySheetWritten = true;
    }

    // A calculation chain naming cells that no longer hold formulas makes the file look damaged.
    if (anySheetWritten) {
        for (int i = m_workbookRels.size() - 1; i >= 0; --i) {
            if (m_workbookRels.at(i).type != QLatin1String(CalcChainType))
                continue;
            const QString part = resolveTarget(m_workbookPart, m_workbookRels.at(i).target);
            removed.insert(part);
            removeOverride(QLatin1Char('/') + part);
            m_workbookRels.remove(i);
            m_workbookChanged = true;
            contentTypesChanged = true;
        }
    }

    if (int(m_book->m_texts.size()) > m_loadedTextCount || (m_sharedStringsPart.isEmpty() && !m_book->m_texts.empty())) {
        if (m_sharedStringsPart.isEmpty()) {
            m_sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
            addWorkbookPart(m_sharedStringsPart, SharedStringsType, SharedStringsContent);
            contentTypesChanged = true;
        }
        generated.insert(m_sharedStringsPart, writeSharedStrings());
    }

    if (m_book->m_stylesChanged || m_stylesPart.isEmpty()) {
        if (m_stylesPart.isEmpty()) {
            m_stylesPart = QStringLiteral("xl/styles.xml");
            addWorkbookPart(m_stylesPart, StylesType, StylesContent);
            contentTypesChanged = true;
        }
        generated.insert(m_stylesPart, writeStyles());
    }

    if (m_workbookChanged) {
        generated.insert(m_workbookPart, writeWorkbookXml());
        generated.insert(relsPathFor(m_workbookPart), writeRelationships(m_workbookRels));
    }
    if (!hasEntry(QStringLiteral("_rels/.rels"))) {
        Relationship rel;
        rel.id = QStringLiteral("rId1");
        rel.type = QString::fromLatin1(OfficeDocumentType);
        rel.target = m_workbookPart;
        generated.insert(QStringLiteral("_rels/.rels"), writeRelationships({rel}));
    }
    bool hasRelsDefault = false;
    for (const auto &d : qAsConst(m_defaults))
        hasRelsDefault = hasRelsDefault || d.first.compare(QLatin1String("rels"), Qt::CaseInsensitive) == 0;
    if (!hasRelsDefault) {
        m_defaults.append({QStringLiteral("rels"), QString::fromLatin1(RelsContent)});
        contentTypesChanged = true;
    }
    if (contentTypesChanged || !hasEntry(QStringLiteral("[Content_Types].xml")))
        generated.insert(QStringLiteral("[Content_Types].xml"), writeContentTypes());

    // Write beside the target and rename, so a failed save leaves the old file as it was.
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    QTemporaryFile temp(dir + QStringLiteral("/.%1.XXXXXX").arg(info.fileName()));
    if (!temp.open())
        return fail(QStringLiteral("Cannot write in '%1': %2").arg(QDir::toNativeSeparators(dir), temp.errorString()));
    const QString tempPath = temp.fileName();
    temp.close();
    int error = 0;
    zip_t *out = zip_open(QFile::encodeName(tempPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!out)
        return fail(QStringLiteral("Cannot write '%1'").arg(QDir::toNativeSeparators(path)));

    QStringList order;
    const QString contentTypes = QStringLiteral("[Content_Types].xml");
    order.append(contentTypes);
    for (const QString &name : qAsConst(m_entries)) {
        if (name != contentTypes)
            order.append(name);
    }
    QStringList extra;
    for (auto it = generated.constBegin(); it != generated.constEnd(); ++it) {
        if (!hasEntry(it.key()) && it.key() != contentTypes)
            extra.append(it.key());
    }
    std::sort(extra.begin(), extra.end());
    order += extra;

    bool ok = true;
    for (const QString &name : qAsConst(order)) {
        if (removed.contains(name))
            continue;
        zip_source_t *source = nullptr;
        const auto gen = generated.constFind(name);
        if (gen != generated.constEnd()) {
            source = zip_source_buffer(out, gen->constData(), zip_uint64_t(gen->size()), 0);
        } else if (hasEntry(name) && m_zip) {
            source = zip_source_zip(out, m_zip, zip_uint64_t(m_entryIndex.value(name)), 0, 0, -1);
        } else {
            continue;
        }
        if (!source) {
            ok = false;
            break;
        }
        const zip_int64_t index = zip_file_add(out, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            ok = false;
            break;
        }
        if (gen != generated.constEnd())
            zip_set_file_compression(out, zip_uint64_t(index), ZIP_CM_DEFLATE, gen->size() > 1024 * 1024 ? 1 : 6);
    }
    QString zipError;
    if (ok && zip_close(out) != 0) {
        zipError = QString::fromUtf8(zip_strerror(out));
        ok = false;
    }
    if (!ok) {
        if (zipError.isEmpty())
            zipError = QString::fromUtf8(zip_strerror(out));
        zip_discard(out);
        QFile::remove(tempPath);
        return fail(QStringLiteral("Cannot write '%1': %2").arg(QDir::toNativeSeparators(path), zipError));
    }
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (info.exists())
        permissions = QFile::permissions(path);
    QFile::setPermissions(tempPath, permissions);
    // On the disk before it takes the old file's place, so that a crash never leaves a workbook
    // whose end was still in memory where the old one was.
    const QString notOnDisk = WriterBuffer::syncWholeFile(tempPath, path);
    if (!notOnDisk.isEmpty()) {
        QFile::remove(tempPath);
        return fail(QStringLiteral("Cannot write '%1': %2").arg(QDir::toNativeSeparators(path), notOnDisk));
    }
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(tempPath);
        return fail(QStringLiteral("Cannot write '%1': %2").arg(QDir::toNativeSeparators(path), reason));
    }

    // The saved file is now the package behind the book.
    if (m_zip)
        zip_discard(m_zip);
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    m_entries.clear();
    m_entryIndex.clear();
    if (m_zip && !checkEntries())
        return false;
    m_path = path;
    m_loadedTextCount = int(m_book->textCount());
    m_workbookChanged = false;
    m_book->m_stylesChanged = false;
    for (Workbook::SheetEntry &entry : m_book->m_sheets) {
        if (entry.sheet)
            entry.sheet->m_changed = false;
    }
    return true;
}
