// SheetDataScanner: the cells of an xlsx sheet read straight from the part's UTF-8 bytes: finding
// the cell table, reading its rows, cells and inline strings whole or a piece at a time as the
// part is inflated, with only the predefined entities and character references decoded.
#include "io/workbook/SheetDataScanner.h"

#include "io/workbook/Workbook.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/XlsxText.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

using View = std::string_view;

// The colon counts as a name character, so readTag() takes a qualified name in one run and
// localName() splits it later. Bytes from 0x80 up pass without a check of the character they form.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'
        || c == '-' || c == '.' || (static_cast<unsigned char>(c) >= 0x80);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The part of a qualified name after its prefix: a view of the name's own bytes, as the name is of
// the cell data's.
View localName(View name)
{
    const size_t colon = name.rfind(':');
    return colon == View::npos ? name : name.substr(colon + 1);
}

// As QByteArray::trimmed() takes white space.
View trimmed(View v)
{
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!v.empty() && space(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && space(v.back()))
        v.remove_suffix(1);
    return v;
}

QString toQString(View v)
{
    return QString::fromUtf8(v.data(), int(v.size()));
}

// Finds text as a whole between p and end, or returns null. memchr() jumps to each candidate first
// character, and the rest is compared only where enough bytes remain, so nothing past end is read.
// A null p gives null.
const char *findText(const char *p, const char *end, const char *text)
{
    const size_t n = std::strlen(text);
    while (p && end - p >= qptrdiff(n)) {
        const char *hit = static_cast<const char *>(std::memchr(p, text[0], size_t(end - p)));
        if (!hit || end - hit < qptrdiff(n))
            return nullptr;
        if (std::memcmp(hit, text, n) == 0)
            return hit;
        p = hit + 1;
    }
    return nullptr;
}

// The whole view must be a number: 12 gives 12, while 12a, an empty view, a leading space or a
// value past int gives the fallback.
int toInt(View v, int fallback)
{
    int value = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
    return r.ec == std::errc() && r.ptr == v.data() + v.size() ? value : fallback;
}

bool toDouble(View v, double *out)
{
    const char *b = v.data();
    const char *e = b + v.size();
    while (b < e && isSpace(*b))
        ++b;
    while (e > b && isSpace(e[-1]))
        --e;
    if (b < e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, *out);
    // Trailing characters make the result false, but *out may already be written: 12x stores 12
    // first. Callers must not use it after false.
    return r.ec == std::errc() && r.ptr == e && b < e;
}

bool isTrue(View v)
{
    return v == "1" || v == "true";
}

} // namespace

// Tries a date with or without a time first and then a time alone, which is packed with a date of
// zeros. When neither fits, *number keeps its value.
bool SheetDataScanner::isoDateNumber(const Workbook &book, const QString &text, double *number)
{
    const QString value = text.trimmed();
    const QDateTime dateTime = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (dateTime.isValid()) {
        const QDate d = dateTime.date();
        const QTime t = dateTime.time();
        *number = book.packDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
        return true;
    }
    const QTime time = QTime::fromString(value, Qt::ISODateWithMs);
    if (!time.isValid())
        return false;
    *number = book.packDateTime(0, 0, 0, time.hour(), time.minute(), time.second(), time.msec());
    return true;
}

void SheetDataScanner::warnMissingText(Workbook &book, const QString &sheet)
{
    book.addWarning(QStringLiteral("Text cells of the sheet '%1' name shared strings that the workbook does not hold; "
                                   "they are read empty").arg(sheet));
}

void SheetDataScanner::warnNotADate(Workbook &book, const QString &sheet)
{
    book.addWarning(QStringLiteral("Date cells of the sheet '%1' hold texts that are neither a date nor a time; "
                                   "they are read empty").arg(sheet));
}

SheetDataScanner::SheetDataScanner(Workbook *book, Worksheet *sheet, int textCount)
    : m_book(book)
    , m_sheet(sheet)
    , m_textCount(textCount)
{
}

// Looks for the opening tag of the cell table in data that may still be arriving. Each hit of the
// bare name is checked backwards for the angle bracket or a prefix and forwards for the end of the
// name; other hits, such as end tags or longer names, are passed over. Unknown means that more
// bytes may change the answer, so it is returned only while complete is false. The out parameters
// are set only with Found.
SheetDataScanner::Start SheetDataScanner::locateStart(const QByteArray &xml, bool complete, int *elementStart,
                                                      int *contentStart, bool *selfClosing, QByteArray *prefix)
{
    int from = 0;
    for (;;) {
        const int hit = xml.indexOf("sheetData", from);
        if (hit < 0)
            return complete ? Start::Absent : Start::Unknown;
        from = hit + 9;
        // Must be a start tag: "<sheetData" or "<prefix:sheetData", followed by a space, "/" or ">".
        int lt = hit - 1;
        QByteArray pre;
        if (lt >= 0 && xml.at(lt) == ':') {
            // For x:sheetData right after a bracket at 0, the name is at 3 and the colon at 2. k
            // walks back to 0, and mid(1, 2) gives x: with its colon, so locate() can put it
            // straight before the name in the end tag.
            int k = lt - 1;
            while (k >= 0 && isNameChar(xml.at(k)) && xml.at(k) != ':')
                --k;
            if (k < 0 || xml.at(k) != '<' || k == lt - 1)
                continue;
            pre = xml.mid(k + 1, lt - k);
            lt = k;
        }
        if (lt < 0 || xml.at(lt) != '<')
            continue;
        // The name ends with the data, so whether it goes on as a longer name cannot be told yet.
        if (from >= xml.size()) {
            if (!complete)
                return Start::Unknown;
            continue;
        }
        const char next = xml.at(from);
        if (!isSpace(next) && next != '>' && next != '/')
            continue;
        const int close = xml.indexOf('>', from);
        if (close < 0)
            return complete ? Start::Absent : Start::Unknown;
        *elementStart = lt;
        *prefix = pre;
        *selfClosing = xml.at(close - 1) == '/';
        *contentStart = close + 1;
        return Start::Found;
    }
}

bool SheetDataScanner::locate(const QByteArray &xml, int *elementStart, int *contentStart, int *contentEnd,
                              int *elementEnd, QByteArray *prefix)
{
    bool selfClosing = false;
    if (locateStart(xml, true, elementStart, contentStart, &selfClosing, prefix) != Start::Found)
        return false;
    if (selfClosing) {
        *contentEnd = *elementEnd = *contentStart;
        return true;
    }
    const QByteArray endTag = "</" + *prefix + "sheetData";
    // The end tag is sought from the back, so the rows need not be run through. A miss is -1,
    // which the next test covers, as the content start is never negative.
    const int end = xml.lastIndexOf(endTag);
    if (end < *contentStart)
        return false;
    const int endClose = xml.indexOf('>', end);
    if (endClose < 0)
        return false;
    *contentEnd = end;
    *elementEnd = endClose + 1;
    return true;
}

// Keeps the first error only: a caller that fails because a deeper call failed cannot replace the
// more exact text. It returns false so that it can stand in a return statement.
bool SheetDataScanner::fail(const QString &text)
{
    if (m_error.isEmpty())
        m_error = text;
    return false;
}

// Finds an attribute of the tag read last by its local name, so r and x:r are the same here. A
// plain value is a view of the cell data; one with an ampersand is decoded into the buffer of its
// slot, so values of different attributes do not overwrite each other. The next readTag() replaces
// the list, so a value needed later must be fetched before it. A missing attribute gives an empty
// view.
View SheetDataScanner::attr(const char *name)
{
    const int n = int(std::strlen(name));
    for (int i = 0; i < m_attrCount; ++i) {
        const Attr &a = m_attrs[i];
        const char *local = a.name;
        int size = a.nameSize;
        const void *colon = std::memchr(a.name, ':', size_t(a.nameSize));
        if (colon) {
            local = static_cast<const char *>(colon) + 1;
            size = a.nameSize - int(local - a.name);
        }
        if (size == n && std::memcmp(local, name, size_t(n)) == 0) {
            if (!std::memchr(a.value, '&', size_t(a.valueSize)))
                return View(a.value, size_t(a.valueSize));
            std::string &decoded = m_decodedAttrs[i];
            decoded.clear();
            bool ok = true;
            decodeEntities(a.value, a.value + a.valueSize, &decoded, &ok);
            return decoded;
        }
    }
    return View();
}

// Copies runs between ampersands as they are and appends the character for each reference. On
// failure *ok turns false and out keeps what was decoded so far. *ok is never set to true, so the
// caller must do that first.
void SheetDataScanner::decodeEntities(const char *from, const char *to, std::string *out, bool *ok)
{
    while (from < to) {
        const char *amp = static_cast<const char *>(std::memchr(from, '&', size_t(to - from)));
        if (!amp) {
            out->append(from, size_t(to - from));
            return;
        }
        out->append(from, size_t(amp - from));
        const char *semi = static_cast<const char *>(std::memchr(amp, ';', size_t(std::min<qptrdiff>(to - amp, 12))));
        if (!semi) {
            *ok = false;
            return;
        }
        const QByteArray entity(amp + 1, int(semi - amp - 1));
        if (entity == "lt")
            out->push_back('<');
        else if (entity == "gt")
            out->push_back('>');
        else if (entity == "amp")
            out->push_back('&');
        else if (entity == "quot")
            out->push_back('"');
        else if (entity == "apos")
            out->push_back('\'');
        else if (entity.startsWith('#')) {
            bool good = false;
            const uint code = entity.startsWith("#x") ? entity.mid(2).toUInt(&good, 16) : entity.mid(1).toUInt(&good, 10);
            if (!good || code == 0 || code > 0x10FFFF) {
                *ok = false;
                return;
            }
            const char32_t c = code;
            out->append(QString::fromUcs4(&c, 1).toUtf8().constData());
        } else {
            // Only the predefined entities exist here; a declared one would need a document type.
            *ok = false;
            return;
        }
        from = semi + 1;
    }
}

// Reads from just after "<" to just after ">": the name, whether it is an end tag, and whether
// it closes itself. Attributes go into m_attrs.
bool SheetDataScanner::readTag(View *name, bool *closing, bool *selfClosing)
{
    *closing = false;
    *selfClosing = false;
    m_attrCount = 0;
    if (m_p >= m_end)
        return fail(QStringLiteral("unexpected end of the cell data"));
    if (*m_p == '/') {
        *closing = true;
        ++m_p;
    }
    const char *nameStart = m_p;
    while (m_p < m_end && isNameChar(*m_p))
        ++m_p;
    if (m_p == nameStart)
        return fail(QStringLiteral("malformed tag in the cell data"));
    *name = View(nameStart, size_t(m_p - nameStart));
    for (;;) {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p >= m_end)
            return fail(QStringLiteral("unexpected end of the cell data"));
        if (*m_p == '>') {
            ++m_p;
            return true;
        }
        if (*m_p == '/') {
            if (m_p + 1 >= m_end || m_p[1] != '>')
                return fail(QStringLiteral("malformed tag in the cell data"));
            m_p += 2;
            *selfClosing = true;
            return true;
        }
        if (*closing)
            return fail(QStringLiteral("malformed end tag in the cell data"));
        const char *attrName = m_p;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        const int attrNameSize = int(m_p - attrName);
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (attrNameSize == 0 || m_p >= m_end || *m_p != '=')
            return fail(QStringLiteral("malformed attribute in the cell data"));
        ++m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            return fail(QStringLiteral("malformed attribute in the cell data"));
        const char quote = *m_p++;
        const char *value = m_p;
        // The value runs to the same quote that opened it. An opening angle bracket before that is
        // refused, as XML does not allow one in a value; this also catches a missing quote that
        // would otherwise swallow the next tags.
        const char *valueEnd = static_cast<const char *>(std::memchr(m_p, quote, size_t(m_end - m_p)));
        if (!valueEnd || std::memchr(value, '<', size_t(valueEnd - value)))
            return fail(QStringLiteral("malformed attribute in the cell data"));
        m_p = valueEnd + 1;
        // Only 16 attributes have a slot. Further ones are still parsed, so the position stays
        // right, but attr() does not see them.
        if (m_attrCount < 16)
            m_attrs[m_attrCount++] = {attrName, attrNameSize, value, int(valueEnd - value)};
    }
}

// Text up to the next tag, with CDATA sections; leaves m_p at the "<" of that tag. The text is a
// view of the data when it needs no decoding (nearly always), else of buffer.
bool SheetDataScanner::readText(View *out, std::string &buffer)
{
    buffer.clear();
    bool buffered = false;
    for (;;) {
        const char *lt = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!lt)
            return fail(QStringLiteral("unexpected end of the cell data"));
        const bool entities = std::memchr(m_p, '&', size_t(lt - m_p)) != nullptr;
        const bool cdata = m_end - lt >= 9 && std::memcmp(lt, "<![CDATA[", 9) == 0;
        const bool comment = m_end - lt >= 4 && std::memcmp(lt, "<!--", 4) == 0;
        if (!buffered && !entities && !cdata && !comment) {
            *out = View(m_p, size_t(lt - m_p));
            m_p = lt;
            return true;
        }
        // From the first reference, CDATA section or comment on, all pieces go through buffer,
        // since the text is no longer one run of the data. For ab, then a CDATA section with cd,
        // then ef, the buffer grows to ab, abcd and abcdef. The view returned then lasts only
        // until buffer changes.
        buffered = true;
        if (entities) {
            bool ok = true;
            decodeEntities(m_p, lt, &buffer, &ok);
            if (!ok)
                return fail(QStringLiteral("unknown entity in the cell data"));
        } else {
            buffer.append(m_p, size_t(lt - m_p));
        }
        m_p = lt;
        if (cdata) {
            const char *close = findText(m_p + 9, m_end, "]]>");
            if (!close)
                return fail(QStringLiteral("unterminated CDATA in the cell data"));
            buffer.append(m_p + 9, size_t(close - m_p - 9));
            m_p = close + 3;
            continue;
        }
        if (comment) {
            const char *close = findText(m_p + 4, m_end, "-->");
            if (!close)
                return fail(QStringLiteral("unterminated comment in the cell data"));
            m_p = close + 3;
            continue;
        }
        *out = buffer;
        return true;
    }
}

// Steps over the content of an element whose start tag was just read, to after its end tag. Only
// the depth is counted, starting at 1 for that element; a self-closing child changes nothing. End
// tag names are not compared.
bool SheetDataScanner::skipElement()
{
    int depth = 1;
    View tag;
    while (depth > 0) {
        const char *lt = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!lt)
            return fail(QStringLiteral("unexpected end of the cell data"));
        m_p = lt + 1;
        if (m_p < m_end && (*m_p == '!' || *m_p == '?')) {
            const char *close = findText(m_p, m_end, *m_p == '?' ? "?>" : (m_end - m_p >= 3 && m_p[1] == '-' ? "-->" : "]]>"));
            if (!close)
                return fail(QStringLiteral("unexpected end of the cell data"));
            // Two characters cover the ending with a question mark whole. After the
            // three-character endings the position is left on the closing bracket, which the next
            // search for an opening one runs over.
            m_p = close + 2;
            continue;
        }
        bool closing = false, selfClosing = false;
        if (!readTag(&tag, &closing, &selfClosing))
            return false;
        if (closing)
            --depth;
        else if (!selfClosing)
            ++depth;
    }
    return true;
}

// Reads one item of the table, starting at its opening bracket. A row is only its start tag here:
// its cells come as later items and its end tag is merely passed, with m_row and m_column carrying
// the place between calls. A cell, or an element of another name, is read up to its end.
bool SheetDataScanner::readItem(const char *lt, View *endTag)
{
    m_p = lt + 1;
    if (m_p < m_end && (*m_p == '!' || *m_p == '?')) {
        const char *close = findText(m_p, m_end, *m_p == '?' ? "?>" : "-->");
        if (!close)
            return fail(QStringLiteral("unexpected end of the cell data"));
        m_p = close + 2;
        return true;
    }
    View name;
    bool closing = false, selfClosing = false;
    if (!readTag(&name, &closing, &selfClosing))
        return false;
    if (closing) {
        if (endTag)
            *endTag = name;
        return true;
    }
    const View local = localName(name);
    if (local == "row")
        return readRow();
    if (local == "c") {
        if (m_row < 0)
            return fail(QStringLiteral("a cell outside any row"));
        return readCell(selfClosing);
    }
    return selfClosing || skipElement();
}

bool SheetDataScanner::scan(const char *begin, const char *end)
{
    m_p = begin;
    m_end = end;
    while (m_p < m_end) {
        const char *lt = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!lt)
            break;
        if (!readItem(lt, nullptr))
            return false;
    }
    return m_error.isEmpty();
}

// Reads as many whole items as the piece holds. *stop tells how far that was: with More, the next
// piece has to begin with the bytes from there, followed by new ones; with Ended, it is the
// bracket of the wanted end tag. After Failed it is not to be relied on.
SheetDataScanner::Piece SheetDataScanner::scanPiece(const char *begin, const char *end, bool last,
                                                    const QByteArray &endName, const char **stop)
{
    m_p = begin;
    m_end = end;
    const View wanted(endName.constData(), size_t(endName.size()));
    for (;;) {
        const char *lt = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!lt) {
            *stop = m_end;
            return last ? Piece::Failed : Piece::More;
        }
        // An item cut off by the end of the piece changes only these before it fails.
        const int row = m_row;
        const int column = m_column;
        View endTag;
        if (!readItem(lt, &endTag)) {
            if (last)
                return Piece::Failed;
            // A cut item and a malformed one cannot be told apart yet, so the error is dropped and
            // the item is read again from its start with more data. A true error comes back when
            // last is set. The position goes back as well: a cell without a reference steps
            // m_column before its children are read and would otherwise be counted twice.
            m_error.clear();
            m_row = row;
            m_column = column;
            *stop = lt;
            return Piece::More;
        }
        if (!endTag.empty() && endTag == wanted) {
            *stop = lt;
            return Piece::Ended;
        }
    }
}

bool SheetDataScanner::readRow()
{
    const int r = toInt(attr("r"), 0);
    // Row numbers count from 1 and m_row from 0: an r of 5 gives 4. A row without a usable number
    // follows the one before.
    m_row = r > 0 ? r - 1 : m_row + 1;
    if (m_row < 0 || m_row >= Worksheet::MaxXlsxRows)
        return fail(QStringLiteral("a row beyond the last one allowed"));
    // Reset so that the first cell without a reference lands in column 0.
    m_column = -1;
    // The rows before this one are read, in a file whose rows come in order.
    m_sheet->handOnRowsBefore(m_row);
    Worksheet::Row &row = m_sheet->rowEntry(m_row);
    double height = -1.0;
    const View ht = attr("ht");
    if (!ht.empty() && !toDouble(ht, &height))
        height = -1.0;
    row.hidden = isTrue(attr("hidden"));
    row.height = height;
    row.hasLayout = row.hidden || row.height >= 0.0;
    if (isTrue(attr("customFormat")))
        row.format = quint32(std::max(0, toInt(attr("s"), 0)));
    return true;
}

// Takes the place, type and style from the start tag first, since reading any child replaces the
// attributes. It then gathers the value and formula from the children, and only at the end builds
// the cell and puts it in its row. A cell cut off before its end tag is therefore never stored.
bool SheetDataScanner::readCell(bool selfClosing)
{
    // The tag was just read: its attributes are current.
    const View ref = attr("r");
    int row = m_row;
    if (!ref.empty()) {
        if (!XlsxText::parseCellRef(ref.data(), int(ref.size()), &row, &m_column))
            return fail(QStringLiteral("a malformed cell reference"));
        if (row != m_row) {
            // A reference names its row; trust it over the enclosing element.
            m_row = row;
            m_sheet->rowEntry(m_row);
        }
    } else {
        ++m_column;
    }
    if (m_column >= Worksheet::MaxXlsxColumns)
        return fail(QStringLiteral("a column beyond the last one allowed"));
    // A copy: the type is looked at once the cell's children are read.
    const std::string type(attr("t"));
    const int style = std::max(0, toInt(attr("s"), 0));

    // Views of the data, or of the scanner's buffers when decoded: no copy per cell.
    View value, formula, tag;
    bool hasValue = false, hasFormula = false;
    if (!selfClosing) {
        for (;;) {
            View ignored;
            if (!readText(&ignored, m_scratch))
                return false;
            ++m_p; // past "<"
            bool closing = false, childSelfClosing = false;
            if (!readTag(&tag, &closing, &childSelfClosing))
                return false;
            const View local = localName(tag);
            if (closing) {
                if (local == "c")
                    break;
                return fail(QStringLiteral("an unexpected end tag in a cell"));
            }
            if (local == "v" || local == "f") {
                View text;
                if (!childSelfClosing) {
                    // Each has its own buffer, as both views must stay good until the cell is
                    // stored; m_scratch is overwritten between the children.
                    if (!readText(&text, local == "v" ? m_valueText : m_formulaText))
                        return false;
                    ++m_p;
                    bool endClosing = false, endSelf = false;
                    // fail() keeps an earlier error, so this text shows only when readTag()
                    // succeeded and found a start tag.
                    if (!readTag(&tag, &endClosing, &endSelf) || !endClosing)
                        return fail(QStringLiteral("an element inside a cell value"));
                }
                if (local == "v") {
                    value = text;
                    hasValue = true;
                } else {
                    formula = text;
                    hasFormula = true;
                }
            } else if (local == "is") {
                m_inlineText.clear();
                if (!childSelfClosing && !readInlineText(&m_inlineText))
                    return false;
                value = m_inlineText;
                hasValue = true;
            } else if (!childSelfClosing && !skipElement()) {
                return false;
            }
        }
    }

    std::vector<Worksheet::Cell> &cells = m_sheet->rowCells(m_row);
    Worksheet::Cell cell;
    cell.column = quint16(m_column);
    cell.format = quint32(style);
    cell.number = 0.0;
    // Without a value the cell is blank whatever its type says; it is still stored, as it may
    // carry a format or a formula.
    if (!hasValue) {
        cell.kind = Worksheet::BlankCell;
    } else if (type == "s") {
        const View index = trimmed(value);
        const int idx = toInt(index, -1);
        if (idx >= 0 && idx < m_textCount) {
            cell.kind = Worksheet::TextCell;
            cell.text = quint32(idx);
        } else {
            // A text cell of no index names no string: it is empty, as written.
            cell.kind = Worksheet::BlankCell;
            if (!index.empty())
                warnMissingText(*m_book, m_sheet->name());
        }
    } else if (type == "str" || type == "inlineStr") {
        cell.kind = Worksheet::TextCell;
        cell.text = m_book->internText(XlsxText::unescapeCodes(toQString(value)));
    } else if (type == "b") {
        cell.kind = Worksheet::BooleanCell;
        cell.number = isTrue(trimmed(value)) ? 1.0 : 0.0;
    } else if (type == "e") {
        cell.kind = Worksheet::ErrorCell;
        cell.text = m_book->internText(toQString(value));
    } else if (type == "d") {
        const QString text = toQString(value);
        if (isoDateNumber(*m_book, text, &cell.number)) {
            cell.kind = Worksheet::NumberCell;
        } else {
            cell.kind = Worksheet::ErrorCell;
            cell.text = m_book->internText(text);
            warnNotADate(*m_book, m_sheet->name());
        }
    } else {
        double number = 0.0;
        if (toDouble(value, &number)) {
            cell.kind = Worksheet::NumberCell;
            cell.number = number;
        } else if (trimmed(value).empty()) {
            cell.kind = Worksheet::BlankCell;
        } else {
            // Not a number a double holds (past its range, say): the value as the cell holds it.
            cell.kind = Worksheet::TextCell;
            cell.text = m_book->internText(toQString(trimmed(value)));
        }
    }
    if (hasFormula) {
        cell.hasFormula = 1;
        // The key packs both positions, the row above the low 16 bits: row 2 and column 1 give 2 *
        // 65536 + 1 = 131073.
        m_sheet->m_formulas.insert((quint64(quint32(m_row)) << 16) | quint64(m_column), toQString(formula));
    }
    // Cells stay sorted by column, and those that come in order are appended without a search.
    // With columns 0 and 2 present, column 1 goes in between, and a second cell for column 2
    // replaces the first.
    if (cells.empty() || cells.back().column < m_column) {
        cells.push_back(cell);
    } else {
        auto it = std::lower_bound(cells.begin(), cells.end(), m_column,
                                   [](const Worksheet::Cell &c, int col) { return c.column < col; });
        if (it != cells.end() && it->column == m_column)
            *it = cell;
        else
            cells.insert(it, cell);
    }
    return true;
}

// The text of the <t> elements of an inline string, leaving out phonetic runs.
bool SheetDataScanner::readInlineText(std::string *out)
{
    out->clear();
    View tag, text;
    // Counts the open rPh elements. Text is still read inside them, to move past it, but is
    // appended only when the count is 0: a run with ab followed by an rPh with x gives ab.
    int phonetic = 0;
    for (;;) {
        if (!readText(&text, m_scratch))
            return false;
        ++m_p;
        bool closing = false, selfClosing = false;
        if (!readTag(&tag, &closing, &selfClosing))
            return false;
        const View local = localName(tag);
        if (closing) {
            if (local == "is")
                return true;
            if (local == "rPh")
                --phonetic;
            continue;
        }
        if (selfClosing)
            continue;
        if (local == "rPh") {
            ++phonetic;
        } else if (local == "t") {
            if (!readText(&text, m_scratch))
                return false;
            if (phonetic == 0)
                out->append(text);
            ++m_p;
            bool endClosing = false, endSelf = false;
            if (!readTag(&tag, &endClosing, &endSelf) || !endClosing)
                return fail(QStringLiteral("an element inside a text"));
        }
    }
}
