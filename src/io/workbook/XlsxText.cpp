/*
 * Converts strings, numbers and cell positions to and from the text they take in sheet XML.
 * Escaping and unescaping mirror each other: characters that XML text cannot carry become _xHHHH_
 * codes, and both directions use the same test for what counts as a code. The reference parsers
 * all end in one template and give zero-based positions, which the reference builders turn back
 * into one-based text. The write functions put characters at the caller's pointer and return the
 * new end without a terminator, so the caller must provide the room; the append functions grow a
 * byte array.
 */
#include "io/workbook/XlsxText.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isHex(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool looksLikeCode(const QString &text, int i)
{
    // A code takes seven characters, so this also keeps the at() calls below within the text.
    if (i + 6 >= text.size())
        return false;
    if (text.at(i) != QLatin1Char('_') || text.at(i + 1) != QLatin1Char('x') || text.at(i + 6) != QLatin1Char('_'))
        return false;
    return isHex(text.at(i + 2)) && isHex(text.at(i + 3)) && isHex(text.at(i + 4)) && isHex(text.at(i + 5));
}

char *writeHexCode(char *p, ushort code)
{
    static const char digits[] = "0123456789ABCDEF";
    *p++ = '_';
    *p++ = 'x';
    *p++ = digits[(code >> 12) & 0xF];
    *p++ = digits[(code >> 8) & 0xF];
    *p++ = digits[(code >> 4) & 0xF];
    *p++ = digits[code & 0xF];
    *p++ = '_';
    return p;
}

} // namespace

void XlsxText::appendEscaped(QByteArray &out, const QString &text)
{
    const QChar *data = text.constData();
    const int size = text.size();
    // What out already holds stays in front; the escaped text is written after it.
    const int start = out.size();
    // Worst case: every character becomes a seven-byte _xHHHH_ escape.
    out.resize(start + size * 7 + 8);
    char *p = out.data() + start;
    for (int i = 0; i < size; ++i) {
        const ushort c = data[i].unicode();
        if (c < 0x80) {
            if (c >= 0x20 && c != '<' && c != '>' && c != '&' && c != '"' && c != '_') {
                *p++ = char(c);
                continue;
            }
            switch (c) {
            case '<': std::memcpy(p, "&lt;", 4); p += 4; break;
            case '>': std::memcpy(p, "&gt;", 4); p += 4; break;
            case '&': std::memcpy(p, "&amp;", 5); p += 5; break;
            case '"': std::memcpy(p, "&quot;", 6); p += 6; break;
            case '\t': *p++ = '\t'; break;
            case '\n': *p++ = '\n'; break;
            // An XML parser turns a raw carriage return into a line feed, so only a character
            // reference brings it back unchanged.
            case '\r': std::memcpy(p, "&#13;", 5); p += 5; break;
            case '_':
                // Text that already looks like a code gets its underscore escaped, or reading
                // would decode it: _x0041_ is written as _x005F_x0041_ and comes back as _x0041_,
                // not as A.
                if (looksLikeCode(text, i)) {
                    std::memcpy(p, "_x005F_", 7);
                    p += 7;
                } else {
                    *p++ = '_';
                }
                break;
            // The remaining control characters below 0x20 have no legal form in XML 1.0, so 0x01
            // becomes _x0001_.
            default: p = writeHexCode(p, c); break;
            }
            continue;
        }
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && data[i + 1].unicode() >= 0xDC00
            && data[i + 1].unicode() <= 0xDFFF) {
            // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600, written as F0 9F 98 80.
            const uint code = 0x10000 + ((uint(c) - 0xD800) << 10) + (uint(data[i + 1].unicode()) - 0xDC00);
            *p++ = char(0xF0 | (code >> 18));
            *p++ = char(0x80 | ((code >> 12) & 0x3F));
            *p++ = char(0x80 | ((code >> 6) & 0x3F));
            *p++ = char(0x80 | (code & 0x3F));
            // The low surrogate is already used; without this step it would be written again as a
            // lone one.
            ++i;
            continue;
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            // A lone surrogate or a non-character cannot be written as XML text.
            p = writeHexCode(p, c);
            continue;
        }
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    }
    // Cuts the worst-case size back to the bytes really written.
    out.resize(int(p - out.constData()));
}

QString XlsxText::escaped(const QString &text)
{
    QByteArray out;
    appendEscaped(out, text);
    // Nothing is lost in decoding, since lone surrogates were written as codes and the bytes are
    // valid UTF-8.
    return QString::fromUtf8(out);
}

QString XlsxText::unescapeCodes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (looksLikeCode(text, i)) {
            out.append(QChar(ushort(text.midRef(i + 2, 4).toUInt(nullptr, 16))));
            // Together with the loop's own step this passes all seven characters, so a decoded
            // underscore is never taken as the start of another code.
            i += 6;
            continue;
        }
        out.append(text.at(i));
    }
    return out;
}

bool XlsxText::needsSpacePreserved(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Spaces inside the text do not count by themselves; a line feed or tab counts anywhere.
    return text.front().isSpace() || text.back().isSpace() || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\t'));
}

namespace {

// The reference in code units (UTF-16, or bytes read as Latin-1).
template <typename Unit>
bool parseCellRefUnits(const Unit *units, int size, int *row, int *column)
{
    int i = 0;
    qint64 col = 0;
    // Letters are read as base 26 with A as 1, so AB is 1 * 26 + 2 = 28, column 27. A fifth letter
    // is left for the digit loop, which rejects it.
    while (i < size && i < 4) {
        ushort c = ushort(units[i]);
        if (c >= 'a' && c <= 'z')
            c = ushort(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + (c - 'A' + 1);
        ++i;
    }
    if (i == 0)
        return false;
    while (i < size && ushort(units[i]) == '$')
        ++i;
    qint64 r = 0;
    const int digitsStart = i;
    // Eight digits at most keep the row within an int; a ninth leaves i short of size and the
    // reference fails.
    while (i < size && i - digitsStart < 8) {
        const ushort c = ushort(units[i]);
        if (c < '0' || c > '9')
            return false;
        r = r * 10 + (c - '0');
        ++i;
    }
    // Row and column are set only on success: B$12 gives row 11, column 1, while B, 12 and B0 fail
    // and leave them untouched.
    if (i != size || i == digitsStart || r < 1 || col < 1)
        return false;
    *row = int(r - 1);
    *column = int(col - 1);
    return true;
}

} // namespace

bool XlsxText::parseCellRef(const QStringRef &ref, int *row, int *column)
{
    // This overload does not strip a leading $, so $B$2 fails here; the other two remove it first.
    return parseCellRefUnits(reinterpret_cast<const ushort *>(ref.unicode()), ref.size(), row, column);
}

bool XlsxText::parseCellRef(const QString &ref, int *row, int *column)
{
    QString plain = ref;
    if (plain.startsWith(QLatin1Char('$')))
        plain.remove(0, 1);
    return parseCellRef(QStringRef(&plain), row, column);
}

bool XlsxText::parseCellRef(const char *ref, int size, int *row, int *column)
{
    if (size > 0 && *ref == '$') {
        ++ref;
        --size;
    }
    // Going through uchar keeps bytes above 0x7F from turning negative before they are widened.
    return parseCellRefUnits(reinterpret_cast<const uchar *>(ref), size, row, column);
}

void XlsxText::appendColumnName(QByteArray &out, int column)
{
    char buffer[8];
    int n = 0;
    // There is no zero digit in column names, hence the c - 1 in each step: column 27 starts as
    // 28, gives B, then 1 gives A, and the reversed buffer reads AB.
    int c = column + 1;
    while (c > 0 && n < 8) {
        const int rem = (c - 1) % 26;
        buffer[n++] = char('A' + rem);
        c = (c - 1) / 26;
    }
    while (n > 0)
        out.append(buffer[--n]);
}

QString XlsxText::cellRef(int row, int column)
{
    QByteArray out;
    appendColumnName(out, column);
    appendInt(out, row + 1);
    return QString::fromLatin1(out);
}

QString XlsxText::rangeRef(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    // A range of one cell is written as a plain reference, B2 rather than B2:B2.
    if (firstRow == lastRow && firstColumn == lastColumn)
        return cellRef(firstRow, firstColumn);
    return cellRef(firstRow, firstColumn) + QLatin1Char(':') + cellRef(lastRow, lastColumn);
}

void XlsxText::appendInt(QByteArray &out, qint64 value)
{
    char buffer[24];
    out.append(buffer, int(writeInt(buffer, value) - buffer));
}

void XlsxText::appendDouble(QByteArray &out, double value)
{
    char buffer[32];
    const int n = int(writeDouble(buffer, value) - buffer);
    out.append(buffer, n);
}

char *XlsxText::writeDouble(char *p, double value)
{
    // Whole numbers below 1e15 convert exactly to qint64 and are written as plain digits; larger
    // ones may come out with an exponent, as 1e+15 does.
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return writeInt(p, qint64(value));
    // Shortest text that reads back as the same double.
    return std::to_chars(p, p + 31, value).ptr;
}

char *XlsxText::writeInt(char *p, qint64 value)
{
    char buffer[24];
    int n = 0;
    // Adding one before negating avoids overflow for the smallest qint64, whose positive value
    // does not fit the signed type.
    quint64 v = value < 0 ? quint64(-(value + 1)) + 1 : quint64(value);
    // The do loop runs at least once, so zero still yields a digit.
    do {
        buffer[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        *p++ = '-';
    while (n > 0)
        *p++ = buffer[--n];
    return p;
}

char *XlsxText::writeColumnName(char *p, int column)
{
    char buffer[8];
    int n = 0;
    // Uses the same numbering as appendColumnName, so both must change together; a negative column
    // writes nothing.
    int c = column + 1;
    while (c > 0 && n < 8) {
        buffer[n++] = char('A' + (c - 1) % 26);
        c = (c - 1) / 26;
    }
    while (n > 0)
        *p++ = buffer[--n];
    return p;
}

QString XlsxText::numberText(double value)
{
    QByteArray out;
    appendDouble(out, value);
    return QString::fromLatin1(out);
}
