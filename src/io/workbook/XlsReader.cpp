// XlsReader: an xls workbook (the BIFF8 or BIFF5 stream of a compound file) read into a Workbook.
//
// First the helpers of the record stream (RecordCursor, and ContinuedReader for a record that goes
// on in CONTINUE records), then XlsBookParser, which reads the workbook's globals (fonts, formats,
// shared strings, the list of sheets) and each sheet's cells, formulas, layout and links, of the
// BIFF8 form and of the older BIFF5 form. XlsReader itself comes last.
#include "io/workbook/XlsReader.h"

#include "io/workbook/BiffFormula.h"
#include "io/workbook/BiffRecords.h"
#include "io/workbook/CompoundFile.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/XlsKeep.h"

#include <QFile>
#include <QSet>
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace Biff;

namespace {

// Packs a position into the key form shared by m_formulas, keep.formulas and keep.richTexts, so
// one key finds the same cell in each table. Row 2, column 3 gives (2 << 16) | 3 = 131075. The
// column has 16 bits, which fits the 256 columns of an xls sheet.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 16) | quint64(quint16(column));
}

// Unpacks the four-byte number form of RK and MULRK records. Bit 0 asks for a division by 100 and
// bit 1 tells an integer from the top of a double. An rk of 49383 is (12345 << 2) | 3, so it reads
// as 12345 / 100 = 123.45.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        // The shift is done on the signed value so that a negative integer keeps its sign; an
        // unsigned shift would turn it into a large positive one.
        value = double(qint32(rk) >> 2);
    } else {
        // The two flag bits are masked off and the rest becomes the upper half of a double whose
        // lower half is zero. 0x3FF00000 gives 1.0, and 0x3FF00001 gives 0.01 once the division
        // below is done.
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

// One record of a substream with the CONTINUE records after it.
struct Record
{
    quint16 type = 0;
    // For a record filled in by RecordCursor, this and the entries of continues are views into the
    // stream without bytes of their own. Whatever must outlive the stream has to be copied out of
    // them.
    QByteArray body;
    QVector<QByteArray> continues;
    int start = 0; // offset of its header in the stream
    int end = 0; // offset after its last CONTINUE
};

// Steps through type, length and body records, joining the CONTINUE records to the one they
// extend. It holds the stream by reference, so the stream must outlive both the cursor and the
// records it hands out.
class RecordCursor
{
public:
    // Records from offset up to end (the stream's end when negative).
    RecordCursor(const QByteArray &stream, int offset, int end = -1)
        : m_stream(stream)
        , m_pos(offset)
        , m_end(end < 0 ? stream.size() : std::min(end, stream.size()))
    {
    }

    // Fills record and moves past it and its CONTINUE records. False means that fewer than four
    // header bytes are left or that the body runs past m_end, so a record cut off by the end is
    // not handed out in part.
    bool next(Record *record)
    {
        if (m_pos < 0 || m_pos + 4 > m_end)
            return false;
        record->start = m_pos;
        record->type = u16At(m_stream, m_pos);
        const int length = u16At(m_stream, m_pos + 2);
        if (m_pos + 4 + length > m_end)
            return false;
        // No bytes are copied here, which matters for a stream that may be large and whose records
        // are mostly looked at once.
        record->body = QByteArray::fromRawData(m_stream.constData() + m_pos + 4, length);
        record->continues.clear();
        m_pos += 4 + length;
        while (m_pos + 4 <= m_end && u16At(m_stream, m_pos) == ContinueRecord) {
            const int more = u16At(m_stream, m_pos + 2);
            // A CONTINUE record that is cut off is left where it stands. The record before it is
            // still returned, and the next call meets the same length check and returns false.
            if (m_pos + 4 + more > m_end)
                break;
            record->continues.append(QByteArray::fromRawData(m_stream.constData() + m_pos + 4, more));
            m_pos += 4 + more;
        }
        // The end lies after the last whole CONTINUE record, so wholeRecords can copy the record
        // and its continuations as one run of bytes.
        record->end = m_pos;
        return true;
    }

private:
    const QByteArray &m_stream;
    int m_pos;
    int m_end;
};

// Reads across a record and its CONTINUE records; the characters of a string that cross into a
// CONTINUE record start there with a new flags byte.
class ContinuedReader
{
public:
    explicit ContinuedReader(const Record &record)
    {
        // The body and the continuations become parts read one after the other. Numbers and plain
        // bytes cross from part to part unnoticed; the characters of a string do not, see
        // characters.
        m_parts.append(record.body);
        for (const QByteArray &c : record.continues)
            m_parts.append(c);
    }

    bool atEnd()
    {
        // Empty parts at the current place are passed first, so a record followed only by empty
        // CONTINUE records counts as ended.
        settle();
        return m_part >= m_parts.size();
    }

    bool u8(quint8 *v)
    {
        settle();
        if (m_part >= m_parts.size())
            return false;
        *v = quint8(m_parts.at(m_part).at(m_pos++));
        return true;
    }

    bool u16(quint16 *v)
    {
        // Built from single bytes, because the two halves of a number may lie in different
        // records.
        quint8 a, b;
        if (!u8(&a) || !u8(&b))
            return false;
        *v = quint16(a | (b << 8));
        return true;
    }

    bool u32(quint32 *v)
    {
        quint16 a, b;
        if (!u16(&a) || !u16(&b))
            return false;
        *v = quint32(a) | (quint32(b) << 16);
        return true;
    }

    // Passes over count bytes across record boundaries. The count is 64-bit so that a length read
    // as quint32 keeps its value; one larger than the data left ends in false after at most one
    // step per part.
    bool skip(qint64 count)
    {
        while (count > 0) {
            settle();
            if (m_part >= m_parts.size())
                return false;
            const int n = int(std::min<qint64>(count, m_parts.at(m_part).size() - m_pos));
            m_pos += n;
            count -= n;
        }
        return true;
    }

    // A string's characters: one or two bytes each, switching at record boundaries.
    bool characters(int count, bool wide, QString *text)
    {
        text->reserve(count);
        while (count > 0) {
            // settle is not used here: it would move into the next part without a trace, and the
            // flags byte waiting there would be read as a character. This test notices the
            // crossing instead.
            if (m_pos >= m_parts.at(std::min(m_part, m_parts.size() - 1)).size() || m_part >= m_parts.size()) {
                ++m_part;
                m_pos = 0;
                if (m_part >= m_parts.size() || m_parts.at(m_part).isEmpty())
                    return false;
                // The width may change in the middle of a string. With five characters to read and
                // two one-byte ones at the end of a record, the next record can begin with flags 1
                // and give the other three in two bytes each.
                wide = m_parts.at(m_part).at(0) & 0x01;
                m_pos = 1;
            }
            const QByteArray &part = m_parts.at(m_part);
            if (wide) {
                while (count > 0 && m_pos + 2 <= part.size()) {
                    text->append(QChar(u16At(part, m_pos)));
                    m_pos += 2;
                    --count;
                }
                if (count > 0 && m_pos + 1 == part.size())
                    return false; // a character split across records
            } else {
                // One-byte characters are the low halves of UTF-16 units, which is what Latin-1
                // gives, so a whole run is appended at once.
                const int n = std::min(count, part.size() - m_pos);
                text->append(QString::fromLatin1(part.constData() + m_pos, n));
                m_pos += n;
                count -= n;
            }
        }
        return true;
    }

    bool bytes(int count, QByteArray *out)
    {
        // On false, out holds the bytes found before the data ended, so a caller that wants whole
        // data or none must clear it.
        out->clear();
        while (count > 0) {
            settle();
            if (m_part >= m_parts.size())
                return false;
            const int n = std::min(count, m_parts.at(m_part).size() - m_pos);
            out->append(m_parts.at(m_part).constData() + m_pos, n);
            m_pos += n;
            count -= n;
        }
        return true;
    }

    // An XLUnicodeRichExtendedString of the shared strings, with its formatting runs when it
    // has any; its phonetic data is passed over.
    bool unicodeString(QString *text, QByteArray *runBytes)
    {
        // The counts of formatting runs and of phonetic bytes stand before the characters, while
        // their data stands after them. Both counts must therefore be read first, and both blocks
        // passed afterwards, or the next string would be read from the wrong place.
        quint16 count;
        quint8 flags;
        if (!u16(&count) || !u8(&flags))
            return false;
        quint16 runs = 0;
        quint32 extra = 0;
        if ((flags & 0x08) && !u16(&runs))
            return false;
        if ((flags & 0x04) && !u32(&extra))
            return false;
        text->clear();
        if (!characters(count, flags & 0x01, text))
            return false;
        // A run takes four bytes, so 3 runs are 12 bytes. The phonetic block is skipped by its own
        // size, and a string whose data ends early gives false.
        return bytes(runs * 4, runBytes) && skip(extra);
    }

private:
    void settle()
    {
        // Moves to the next part that has a byte left. Afterwards either m_part is past the last
        // part or m_pos is a valid index into the current one, which u8, skip and bytes rely on.
        while (m_part < m_parts.size() && m_pos >= m_parts.at(m_part).size()) {
            ++m_part;
            m_pos = 0;
        }
    }

    QVector<QByteArray> m_parts;
    int m_part = 0;
    int m_pos = 0;
};

// A ShortXLUnicodeString (8-bit length) or XLUnicodeString (16-bit) inside one record.
QString shortString(const QByteArray &b, int at, bool longLength, int *end = nullptr)
{
    // Needs the length and the flags byte; without them the result is empty and *end is left as
    // the caller set it.
    if (at + (longLength ? 3 : 2) > b.size())
        return QString();
    const int count = longLength ? u16At(b, at) : quint8(b.at(at));
    at += longLength ? 2 : 1;
    const bool wide = b.at(at) & 0x01;
    ++at;
    QString text;
    // The stored length is cut down to what the record holds, so a text that ends early gives its
    // beginning. With a length of 10, two-byte characters and 12 bytes left, 6 characters are
    // read.
    const int available = (b.size() - at) / (wide ? 2 : 1);
    const int n = std::min(count, available);
    text.reserve(n);
    for (int i = 0; i < n; ++i)
        text.append(QChar(wide ? u16At(b, at + 2 * i) : quint8(b.at(at + i))));
    if (end)
        *end = at + n * (wide ? 2 : 1);
    return text;
}

QByteArray wholeRecords(const QByteArray &stream, const Record &r)
{
    // Headers and CONTINUE records are included, so the bytes can later be written back as they
    // are. The result has its own hold on the data, unlike the body of the record.
    return stream.mid(r.start, r.end - r.start);
}

// A UTF-16 string of the hyperlink record: its length in characters (the closing zero included),
// then the characters.
bool hyperlinkString(const QByteArray &b, int *at, QString *text)
{
    if (*at + 4 > b.size())
        return false;
    const quint32 count = u32At(b, *at);
    *at += 4;
    // The length is compared in characters against half the bytes left, before it is doubled.
    // Doubling an unchecked 32-bit length could overflow and pass the test.
    if (count > quint32(b.size() - *at) / 2)
        return false;
    text->clear();
    // The text stops at the first zero, but the place moves on by the full stored length below, so
    // the field after it is found whatever follows the zero.
    for (quint32 i = 0; i < count; ++i) {
        const quint16 c = u16At(b, *at + int(2 * i));
        if (c == 0)
            break;
        text->append(QChar(c));
    }
    *at += int(2 * count);
    return true;
}

// Compared below with the 16 bytes that name the kind of link target. Both tables hold zero bytes,
// so the QByteArray made of them needs its length given; taken as a C string it would end too
// soon.
const char UrlMoniker[16] = {'\xE0', '\xC9', '\xEA', '\x79', '\xF9', '\xBA', '\xCE', '\x11',
                             '\x8C', '\x82', '\x00', '\xAA', '\x00', '\x4B', '\xA9', '\x0B'};
const char FileMoniker[16] = {'\x03', '\x03', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00',
                              '\xC0', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x46'};

} // namespace

// Reads one workbook stream in two steps. globals() gathers fonts, formats, shared strings, names
// and the sheet list, and sheets() then uses these tables to fill the sheets; setStreamCut must
// come before both. The stream and the keep are not owned and must outlive the parser. What the
// book models goes to the Workbook, and the rest goes to the keep, in file order.
class XlsBookParser
{
public:
    // A stream of Excel 5 and 95 (BIFF5 and BIFF7) is read for the book alone: its records are
    // of an older form, which nothing keeps for writing.
    XlsBookParser(Workbook *book, Xls::BookKeep *keep, const QByteArray &stream, bool biff5 = false)
        : m_book(book)
        , m_keep(keep)
        , m_stream(stream)
        , m_biff5(biff5)
    {
    }

    // The globals substream; false with the book's error set on a damaged or locked file.
    bool globals();
    // Why the file holds only the first part of the stream ("The file is cut short"), empty when
    // it holds all of it: what is said of the records that end early begins with it.
    void setStreamCut(const QString &cause) { m_cut = cause; }
    // A record of a BIFF5 globals substream read as that form has it; false for one read as
    // BIFF8's are.
    bool globalOfBiff5(const Record &r);
    // Appends an entry to the book for each listed sheet that can be read or kept. It needs
    // m_bound, m_xfs and m_sst as globals() left them.
    void sheets();

private:
    // One entry per XF record, in file order, so that the XF number in a cell record is an index
    // into m_xfs.
    struct XfInfo
    {
        bool style = false;
        int format = 0; // the book's format, for cell formats
    };
    // A line of the sheet list. The offset counts from the start of the stream and should point at
    // the BOF record of the sheet.
    struct BoundSheet
    {
        quint32 offset = 0;
        quint8 visibility = 0;
        quint8 type = 0;
        QString name;
    };
    // A shared or array formula with the inclusive range it covers. Cells of the range can refer
    // to it instead of holding the expression themselves.
    struct Shared
    {
        int firstRow, lastRow, firstColumn, lastColumn;
        QByteArray tokens, extra;
    };
    // A formula waiting to be turned into text. That is done after the last record of the sheet,
    // because the shared formula it refers to is stored after the cell that first uses it.
    struct PendingFormula
    {
        int row, column;
        QByteArray tokens, extra;
        bool ownId; // the record of this form's own id, whose tokens are of this form
    };

    // Neighbouring raw records are joined into one piece. Two unknown records, a FONT and another
    // unknown record give three pieces: both unknown ones together, the Fonts marker, then the
    // last one.
    void addRaw(Xls::Layout &layout, const QByteArray &records)
    {
        if (!layout.isEmpty() && layout.last().marker == Xls::RawRecords)
            layout.last().records += records;
        else
            layout.append({Xls::RawRecords, records});
    }
    // Marks where the first record of a kind stood; later ones of the kind add nothing. Raw
    // records found between two FONT records therefore come after the single Fonts marker, where
    // the fonts are written together.
    void addMarker(Xls::Layout &layout, int marker)
    {
        for (const Xls::Piece &p : qAsConst(layout)) {
            if (p.marker == marker)
                return;
        }
        layout.append({marker, QByteArray()});
    }

    void readFont(const QByteArray &b);
    void readXfs();
    void readSharedStrings(const Record &r);
    bool sheet(const BoundSheet &bound, Workbook::SheetEntry *entry);
    // Turns an XF number of the file into a format index of the book. A number out of range, or
    // one that belongs to a cell style, gives 0, so that a damaged cell still gets a format.
    quint32 formatOf(int xf) const
    {
        return xf >= 0 && xf < m_xfs.size() && !m_xfs.at(xf).style ? quint32(m_xfs.at(xf).format) : 0u;
    }
    BiffFormula::Context decompileContext(const QVector<Shared> *shared) const;
    static bool parseHyperlink(const QByteArray &b, Worksheet::Link *link);

    // A text of the older records: its length in lengthBytes (1 or 2) at at, then its characters
    // in the book's code page; *end after them.
    // Bytes the code page does not hold read as U+FFFD, each counted in m_notInCodePage.
    QString byteString(const QByteArray &b, int at, int lengthBytes, int *end = nullptr);
    void setCodePage(int codePage);
    // What says how many bytes of the texts read since the last call the code page did not hold,
    // of which part of the book; empty when it held them all.
    QString notInCodePage(const QString &where);

    Workbook *m_book;
    Xls::BookKeep *m_keep;
    // A reference, not a copy: the records of the sheets are still read from it after globals()
    // has returned.
    const QByteArray &m_stream;
    const bool m_biff5;
    QTextCodec *m_codec = nullptr; // BIFF5: the code page of the book's texts
    qint64 m_notInCodePage = 0; // the bytes of those texts it does not hold, not told yet
    // Collected while the globals are read and turned into formats by readXfs afterwards, once the
    // fonts and number formats they refer to are known.
    QVector<QByteArray> m_xfBodies;
    QVector<XfInfo> m_xfs;
    QHash<int, QString> m_formatCodes;
    QVector<quint32> m_sst; // shared string index to the book's text index
    // Keyed by the index in the file's table, not by the book's text index: two strings may have
    // the same text and yet different runs.
    QHash<int, QByteArray> m_sstRuns; // formatting runs of the rich shared strings
    // In file order and complete, including sheets that are later left out, because sheet
    // references in formulas count by this list.
    QVector<BoundSheet> m_bound;
    int m_sheetEnd = 0; // where the records of the sheet being read end
    bool m_sheetClosed = false; // the sheet just read ended with its EOF record
    QString m_cut; // why the stream ends early, when it does
};

// The address and place of a hyperlink record; false when the record cannot be read.
bool XlsBookParser::parseHyperlink(const QByteArray &b, Worksheet::Link *link)
{
    // The fixed part takes 32 bytes: the cell range first and the option flags at 28. What follows
    // depends on the flags and has no offsets, so each optional field must be stepped over in
    // order to reach the next.
    if (b.size() < 32)
        return false;
    link->range.firstRow = u16At(b, 0);
    link->range.lastRow = u16At(b, 2);
    link->range.firstColumn = u16At(b, 4);
    link->range.lastColumn = u16At(b, 6);
    const quint32 flags = u32At(b, 28);
    int at = 32;
    QString ignored;
    // This text and the next one are not kept. They are read because the address begins where they
    // end.
    if ((flags & 0x10) && !hyperlinkString(b, &at, &ignored))
        return false;
    if ((flags & 0x80) && !hyperlinkString(b, &at, &ignored))
        return false;
    QString address;
    if (flags & 0x01) {
        if (flags & 0x100) {
            if (!hyperlinkString(b, &at, &address))
                return false;
        } else {
            if (at + 16 > b.size())
                return false;
            const QByteArray clsid = b.mid(at, 16);
            at += 16;
            if (clsid == QByteArray(UrlMoniker, 16)) {
                if (at + 4 > b.size())
                    return false;
                const quint32 bytes = u32At(b, at);
                at += 4;
                if (bytes > quint32(b.size() - at))
                    return false;
                // The length is in bytes, two to a character, and an odd last byte is ignored. The
                // address ends at the first zero; with 8 bytes for "abc" and its zero, the loop
                // takes three characters and stops at i = 6.
                for (quint32 i = 0; i + 1 < bytes; i += 2) {
                    const quint16 c = u16At(b, at + int(i));
                    if (c == 0)
                        break;
                    address.append(QChar(c));
                }
                // Moves on by the stored size, not by the characters taken, since more data may
                // follow the closing zero within it.
                at += int(bytes);
            } else if (clsid == QByteArray(FileMoniker, 16)) {
                if (at + 6 > b.size())
                    return false;
                // How many folders the path goes up from the book's own. It is put before the path
                // as "../" below: 2 with "a.xls" gives "../../a.xls". The repetition is held to 64
                // so that a damaged count cannot make a huge text.
                const int up = u16At(b, at);
                const quint32 ansiLength = u32At(b, at + 2);
                at += 6;
                if (ansiLength > quint32(b.size() - at))
                    return false;
                QString path = QString::fromLatin1(b.constData() + at, int(ansiLength));
                const int zero = path.indexOf(QChar(0));
                if (zero >= 0)
                    path.truncate(zero);
                // Passes the one-byte path and the 24 fixed bytes after it. This may lead past the
                // end of the record, which is why each later read compares the place with the size
                // first.
                at += int(ansiLength) + 24;
                if (at + 4 <= b.size()) {
                    const quint32 unicodeSize = u32At(b, at);
                    at += 4;
                    if (unicodeSize > 0 && at + 6 <= b.size()) {
                        const quint32 bytes = u32At(b, at);
                        at += 6;
                        if (bytes <= quint32(b.size() - at)) {
                            // The two-byte form of the path replaces the one-byte one, which may
                            // lack characters outside its code page. When this form is missing or
                            // does not fit, the one-byte path stands.
                            path.clear();
                            for (quint32 i = 0; i + 1 < bytes; i += 2)
                                path.append(QChar(u16At(b, at + int(i))));
                            at += int(bytes);
                        }
                    }
                }
                address = QStringLiteral("../").repeated(std::min(up, 64)) + path;
            } else {
                return false;
            }
        }
    }
    QString location;
    if ((flags & 0x08) && !hyperlinkString(b, &at, &location))
        return false;
    if (!location.isEmpty())
        link->extraForWrite().location = location;
    // A link to a place in this workbook has no target of its own, so the place serves as its
    // address too. Link::followed sees the two equal and does not add the place a second time.
    // With neither, the link counts as unreadable.
    link->address = address.isEmpty() ? location : address;
    return !link->address.isEmpty();
}

// The stored length is cut to the bytes left in the record. When even the length does not fit, the
// text is empty and *end is the size of the record, so a caller going on from there finds nothing
// more.
QString XlsBookParser::byteString(const QByteArray &b, int at, int lengthBytes, int *end)
{
    if (at + lengthBytes > b.size()) {
        if (end)
            *end = b.size();
        return QString();
    }
    const int count = std::min(lengthBytes == 2 ? int(u16At(b, at)) : int(quint8(b.at(at))), b.size() - at - lengthBytes);
    at += lengthBytes;
    if (end)
        *end = at + count;
    if (!m_codec)
        return QString::fromLatin1(b.constData() + at, count);
    // A code page holds no U+FFFD of its own: each one read stands for bytes it does not hold.
    QString text = m_codec->toUnicode(b.constData() + at, count);
    m_notInCodePage += text.count(QChar(QChar::ReplacementCharacter));
    return text;
}

// The count is set back once told, so the globals and each sheet report their own bytes. Texts of
// BIFF8 do not pass through byteString, and for them the result is empty.
QString XlsBookParser::notInCodePage(const QString &where)
{
    if (m_notInCodePage == 0 || !m_codec)
        return QString();
    const QString codePage = QString::fromLatin1(m_codec->name());
    // The parts go into the message in one arg call, the number as text too. With chained calls, a
    // sheet name that itself contains "%1" would be taken for a place to fill.
    const QString text =
        m_notInCodePage == 1
            ? QStringLiteral("1 byte of %1 is not of the workbook's code page (%2): it is read as U+FFFD").arg(where, codePage)
            : QStringLiteral("%1 bytes of %2 are not of the workbook's code page (%3): each is read as U+FFFD")
                  .arg(QString::number(m_notInCodePage), where, codePage);
    m_notInCodePage = 0;
    return text;
}

void XlsBookParser::setCodePage(int codePage)
{
    // 1252 unless the book says otherwise; the Macintosh books say 10000 or 32768.
    QTextCodec *codec = nullptr;
    if (codePage == 10000 || codePage == 32768)
        codec = QTextCodec::codecForName("Apple Roman");
    // Codecs are registered under different spellings, so three are tried and the first found is
    // kept. For 1251 "windows-1251" is asked for first; for 437 the names tried are "windows-437",
    // "cp437" and "IBM437".
    for (const char *form : {"windows-%1", "cp%1", "IBM%1"}) {
        if (!codec && codePage > 0)
            codec = QTextCodec::codecForName(QByteArray(form).replace("%1", QByteArray::number(codePage)));
    }
    // The codec applies to texts read from here on. An unknown code page falls back to 1252
    // instead of failing the load.
    m_codec = codec ? codec : QTextCodec::codecForName("windows-1252");
}

// Makes one font of the book for each FONT record. They must be made in file order, without
// leaving any out, because the XF records name fonts by position.
void XlsBookParser::readFont(const QByteArray &b)
{
    // Made from nothing of another font: a record of the automatic colour reads without one.
    const WorkbookFont blank;
    WorkbookFont *font = m_book->createFont(&blank);
    // Sizes are stored in twentieths of a point: 200 is 10 points. A stored 0 is raised to 1, so
    // the size stays above zero, and a record too short for a size gives 10 points.
    font->setSize(b.size() >= 2 ? std::max(1, int(u16At(b, 0))) / 20.0 : 10.0);
    const quint16 flags = u16At(b, 2);
    font->setItalic(flags & 0x02);
    font->setStrikeOut(flags & 0x08);
    const quint16 colour = u16At(b, 4);
    // 0x7FFF stands for the automatic colour. It is left unset rather than stored as a palette
    // index.
    if (colour != 0x7FFF)
        font->setColorIndex(colour);
    // The weight is a number, not a flag: 400 is normal and 700 is bold, and from 700 up the font
    // is bold.
    font->setBold(u16At(b, 6) >= 700);
    font->setUnderline(b.size() > 10 && b.at(10) != 0);
    font->setFamily(b.size() > 11 ? quint8(b.at(11)) : 0);
    font->setName(m_biff5 ? byteString(b, 14, 1) : shortString(b, 14, false));
    font->setScheme(QString());
    // The fixed bytes before the name are copied, since b is a view into a stream that goes away
    // after loading while the font stays with the book.
    font->setBiffFont(QByteArray(b.constData(), std::min(b.size(), 14)));
}

// Turns the collected XF records into formats of the book and fills m_xfs. It must run after the
// last FONT and FORMAT record is read and before the first cell, since formatOf looks into m_xfs.
void XlsBookParser::readXfs()
{
    if (m_book->m_fonts.empty()) {
        // A file without fonts gets the default one; the default format comes from the file.
        m_book->createDefaultStyles();
        m_book->m_formats.clear();
        m_book->m_formatIndex.clear();
    }
    // Font 4 does not exist in the format: the fifth FONT record is number 5.
    auto fontOf = [&](int fileIndex) {
        // Records 0 to 3 keep their number and those from 5 up move down by one: file number 5 is
        // the font at 4. The number 4, which should not occur, takes the first font.
        const int index = fileIndex < 4 ? fileIndex : fileIndex - 1;
        return m_book->fontAt(fileIndex == 4 ? 0 : index);
    };
    for (const QByteArray &b : qAsConst(m_xfBodies)) {
        XfInfo info;
        // Style records describe named cell styles. They are kept for saving, while cells get
        // their look from the other XF records.
        info.style = u16At(b, 4) & 0x0004;
        if (info.style) {
            m_keep->styleXfs.append(b);
        } else {
            WorkbookFormat *format = m_book->createFormat();
            if (WorkbookFont *font = fontOf(u16At(b, 0)))
                format->setFont(font);
            // Ids below 50 are built in; a book of the older form, or another writer, may give
            // codes of its own to those from 50 up, which Excel leaves to a locale.
            const int id = u16At(b, 2);
            // With a code stored for it, id 164 takes that code, and so does id 50. Id 14 in a
            // BIFF8 book keeps its built-in meaning even if the file has a code for it. An id from
            // 164 up without a code leaves the number format of the new format untouched.
            if ((id >= 50 || m_biff5) && m_formatCodes.contains(id))
                format->setNumberFormatCode(m_formatCodes.value(id));
            else if (id < 164)
                format->setNumberFormatId(id);
            if (!m_biff5)
                format->setBiffXf(b);
            info.format = m_book->formatIndex(format);
        }
        // Styles are appended as well. Leaving them out would shift the numbers of the XF records
        // after them and give cells the wrong formats.
        m_xfs.append(info);
    }
}

void XlsBookParser::readSharedStrings(const Record &r)
{
    ContinuedReader reader(r);
    quint32 total, unique;
    if (!reader.u32(&total) || !reader.u32(&unique))
        return;
    qint64 bytes = r.body.size();
    for (const QByteArray &c : r.continues)
        bytes += c.size();
    // The count comes from the file and may be wrong. A string takes at least three bytes, two for
    // its length and one for its flags, so 300 bytes of data reserve room for at most 101 strings,
    // whatever the count says.
    m_sst.reserve(int(std::min<qint64>(unique, bytes / 3 + 1)));
    QString text;
    QByteArray runs;
    for (quint32 i = 0; i < unique; ++i) {
        // Reading stops at the first string that does not come out whole, since the place of the
        // next one is then unknown. Strings read before it stay, and cells that name a missing one
        // get an empty text.
        if (reader.atEnd() || !reader.unicodeString(&text, &runs))
            break;
        // The size before the append is the index this string is about to get.
        if (!runs.isEmpty())
            m_sstRuns.insert(m_sst.size(), runs);
        m_sst.append(m_book->internText(text));
    }
}

// Reads records up to the globals' EOF. Those the book models are taken apart and leave a marker
// in the layout; the others are kept as bytes in the same order, so that saving can put both
// together again.
bool XlsBookParser::globals()
{
    RecordCursor cursor(m_stream, 0);
    Record r;
    if (!cursor.next(&r) || r.type != BofRecord) {
        m_book->setError(QStringLiteral("Cannot read the xls workbook: the workbook stream is damaged"));
        return false;
    }
    Xls::Layout &layout = m_keep->globals;
    addMarker(layout, Xls::GlobalsBof);
    // Set before the first text is read, for books without a CODEPAGE record; such a record
    // replaces it.
    if (m_biff5)
        setCodePage(1252);
    bool sawEof = false;
    while (cursor.next(&r)) {
        // Records whose form differs in BIFF5 are dealt with there. Fonts, XF records and the date
        // system go on to the switch below, which serves both forms.
        if (m_biff5 && globalOfBiff5(r))
            continue;
        switch (r.type) {
        case EofRecord:
            addMarker(layout, Xls::GlobalsEof);
            sawEof = true;
            break;
        case FilepassRecord:
            // The records after this one are encrypted, so nothing more can be read from them as
            // it stands.
            m_book->setError(QStringLiteral("Cannot read the xls workbook: it is protected by a password"));
            return false;
        case DateModeRecord:
            m_book->setUses1904Dates(u16At(r.body, 0) == 1);
            addMarker(layout, Xls::DateMode);
            break;
        case FontRecord:
            addMarker(layout, Xls::Fonts);
            readFont(r.body);
            break;
        case FormatRecord:
            addMarker(layout, Xls::Formats);
            m_formatCodes.insert(u16At(r.body, 0), shortString(r.body, 2, true));
            break;
        case XfRecord:
            addMarker(layout, Xls::Xfs);
            // The body is copied, as the view would not outlast the stream, and filled up with
            // zeros to 20 bytes. A record cut to 6 bytes thus gets 14 zeros and can be read like a
            // full one.
            m_xfBodies.append(r.body.size() >= 20 ? QByteArray(r.body.constData(), 20)
                                                   : QByteArray(r.body) + QByteArray(20 - r.body.size(), '\0'));
            break;
        case BoundSheetRecord: {
            addMarker(layout, Xls::Sheets);
            BoundSheet bound;
            bound.offset = u32At(r.body, 0);
            bound.visibility = r.body.size() > 4 ? quint8(r.body.at(4)) : 0;
            bound.type = r.body.size() > 5 ? quint8(r.body.at(5)) : 0;
            bound.name = shortString(r.body, 6, false);
            m_bound.append(bound);
            break;
        }
        case SupBookRecord:
            addMarker(layout, Xls::Externs);
            // The book's own sheets are the SUPBOOK of four bytes: a sheet count and 0x0401.
            if (r.body.size() == 4 && u16At(r.body, 2) == 0x0401 && m_keep->internalSupbook < 0)
                m_keep->internalSupbook = m_keep->supbooks.size();
            // internalSupbook was set from the size before this append, so it is the index of this
            // very record. Formulas compare it with the table number of a sheet range to tell the
            // book's own sheets from those of others.
            m_keep->supbooks.append(wholeRecords(m_stream, r));
            break;
        case ExternNameRecord:
        case CrnRecord:
            // These records describe the SUPBOOK before them and are stored with it. Without one
            // they belong to nothing and are kept as raw bytes.
            if (m_keep->supbooks.isEmpty())
                addRaw(layout, wholeRecords(m_stream, r));
            else
                m_keep->supbooks.last() += wholeRecords(m_stream, r);
            break;
        case ExternSheetRecord: {
            addMarker(layout, Xls::Externs);
            ContinuedReader reader(r);
            quint16 count = 0;
            reader.u16(&count);
            // The count may promise more ranges than the record holds; the whole ones are taken
            // and the loop ends.
            for (int i = 0; i < count; ++i) {
                Xls::BookKeep::SheetRange range;
                if (!reader.u16(&range.supbook) || !reader.u16(&range.first) || !reader.u16(&range.last))
                    break;
                m_keep->sheetRanges.append(range);
            }
            break;
        }
        case NameRecord: {
            // Kept whole for saving. The name is also read, because formulas refer to defined
            // names by their number.
            addRaw(layout, wholeRecords(m_stream, r));
            const quint16 flags = u16At(r.body, 0);
            const int length = r.body.size() > 3 ? quint8(r.body.at(3)) : 0;
            QString name;
            if (r.body.size() > 15) {
                const bool wide = r.body.at(14) & 0x01;
                for (int i = 0; i < length && 15 + (wide ? 2 * i + 1 : i) < r.body.size(); ++i)
                    name.append(QChar(wide ? u16At(r.body, 15 + 2 * i) : quint8(r.body.at(15 + i))));
            }
            // A built-in name is stored as one character whose value is a code: 6 reads as
            // "Print_Area". A code from 14 up is not in the table and gives an empty name.
            if ((flags & 0x0020) && name.size() == 1) {
                static const char *const builtIn[] = {"Consolidate_Area", "Auto_Open", "Auto_Close", "Extract",
                                                      "Database", "Criteria", "Print_Area", "Print_Titles",
                                                      "Recorder", "Data_Form", "Auto_Activate", "Auto_Deactivate",
                                                      "Sheet_Title", "_FilterDatabase"};
                const int code = name.at(0).unicode();
                name = code < 14 ? QString::fromLatin1(builtIn[code]) : QString();
            }
            // Appended even when the name is empty, so that the names after it keep their numbers.
            m_keep->names.append(name);
            break;
        }
        case SstRecord:
            addMarker(layout, Xls::SharedStrings);
            readSharedStrings(r);
            break;
        case ExtSstRecord:
        case BofRecord:
            break; // offsets into the old file; written anew
        default:
            addRaw(layout, wholeRecords(m_stream, r));
            break;
        }
        // The break in the switch leaves the switch alone, hence the flag. Reading on would take
        // the records of the first sheet for globals.
        if (sawEof)
            break;
    }
    // Without an EOF in a stream known to be cut, the cut fell within the globals, so there are no
    // sheets to read. The cause is written in lower case as it stands inside the sentence here.
    if (!sawEof && !m_cut.isEmpty()) {
        m_book->setError(QStringLiteral("Cannot read the xls workbook: %1, before the first of its sheets").arg(m_cut.toLower()));
        return false;
    }
    // Waits for the end of the loop so that the order of the FONT, FORMAT and XF records in the
    // file does not matter.
    readXfs();
    const QString names = notInCodePage(QStringLiteral("the workbook's names and formats"));
    if (!names.isEmpty())
        m_book->addWarning(names);
    return true;
}

// True tells globals() that the record is done with, false that the common switch should read it.
// No markers are set here, because the keep of a BIFF5 book is not handed to the book in the end.
bool XlsBookParser::globalOfBiff5(const Record &r)
{
    switch (r.type) {
    case CodepageRecord:
        // Affects the texts read after this record; those before it were read with 1252.
        setCodePage(u16At(r.body, 0));
        return true;
    case FormatRecord:
        m_formatCodes.insert(u16At(r.body, 0), byteString(r.body, 2, 1));
        return true;
    case BoundSheetRecord: {
        BoundSheet bound;
        bound.offset = u32At(r.body, 0);
        bound.visibility = r.body.size() > 4 ? quint8(r.body.at(4)) : 0;
        bound.type = r.body.size() > 5 ? quint8(r.body.at(5)) : 0;
        bound.name = byteString(r.body, 6, 1);
        m_bound.append(bound);
        return true;
    }
    case SupBookRecord:
    case ExternNameRecord:
    case CrnRecord:
    case ExternSheetRecord:
    case NameRecord:
    case SstRecord:
        // Of another form, or not of it at all; only the formulas, which are not read, use them.
        return true;
    default:
        return false;
    }
}

BiffFormula::Context XlsBookParser::decompileContext(const QVector<Shared> *shared) const
{
    BiffFormula::Context context;
    context.sheetName = [this](int reference) {
        if (reference < 0 || reference >= m_keep->sheetRanges.size())
            return QString();
        const Xls::BookKeep::SheetRange &range = m_keep->sheetRanges.at(reference);
        // A name is given for a reference to a single sheet of this book. A span of several
        // sheets, another book or a number beyond the list gives an empty name.
        if (int(range.supbook) != m_keep->internalSupbook || range.first != range.last || range.first >= m_bound.size())
            return QString();
        return m_bound.at(range.first).name;
    };
    context.definedName = [this](int index) {
        // Formulas count names from 1, the list from 0: index 1 is names.at(0). Index 0 or one
        // past the end gives an empty name.
        return index >= 1 && index <= m_keep->names.size() ? m_keep->names.at(index - 1) : QString();
    };
    context.sharedFormula = [shared](int row, int column, QByteArray *tokens, QByteArray *extra) {
        // Both bounds belong to the range, and the first range that holds the cell is taken.
        for (const Shared &s : *shared) {
            if (row >= s.firstRow && row <= s.lastRow && column >= s.firstColumn && column <= s.lastColumn) {
                *tokens = s.tokens;
                *extra = s.extra;
                return true;
            }
        }
        return false;
    };
    return context;
}

void XlsBookParser::sheets()
{
    // Each sheet's records end where the next sheet's begin, and a place is read once: a damaged
    // sheet list cannot make the reader go over the same records again and again.
    QVector<quint32> starts;
    for (const BoundSheet &bound : qAsConst(m_bound))
        starts.append(bound.offset);
    std::sort(starts.begin(), starts.end());
    QSet<quint32> read;
    for (const BoundSheet &bound : qAsConst(m_bound)) {
        if (read.contains(bound.offset))
            continue;
        read.insert(bound.offset);
        // upper_bound passes over equal offsets to the next larger one. With starts at 100, 500,
        // 500 and 900, the sheet at 500 ends at 900 and the last sheet ends with the stream.
        const auto next = std::upper_bound(starts.begin(), starts.end(), bound.offset);
        m_sheetEnd = next == starts.end() ? m_stream.size() : int(std::min<quint32>(*next, quint32(m_stream.size())));
        Workbook::SheetEntry entry;
        entry.name = bound.name;
        entry.loaded = true;
        entry.hidden = bound.visibility != 0;
        // hidden knows two states, while the stored value may have more, so the value itself is
        // kept beside it.
        entry.xlsVisibility = bound.visibility;
        entry.xlsType = bound.type;
        m_sheetClosed = false;
        const bool read = sheet(bound, &entry);
        if (!m_cut.isEmpty() && bound.offset >= quint32(m_stream.size()) && bound.type == 0) {
            // Listed, but past the end of what the file holds: a sheet that cannot be read, and says why.
            entry.kind = Workbook::WorksheetKind;
            entry.unreadable = QStringLiteral("%1: it ends before the sheet '%2'").arg(m_cut, bound.name);
            m_book->m_saveRefusal = m_cut;
            m_book->m_sheets.push_back(std::move(entry));
            continue;
        }
        // sheet() returns false before it has filled in anything, so such an entry has neither
        // cells nor bytes and is left out of the book.
        if (!read && !entry.sheet && entry.xlsStream.isEmpty())
            continue; // nothing there to keep
        // Sheets that lie wholly before the cut have met their EOF and get no warning. The one the
        // cut falls in keeps the rows read, says so, and makes the book refuse to be saved, which
        // would make the loss permanent.
        if (!m_cut.isEmpty() && !m_sheetClosed) {
            entry.warnings.append(entry.kind == Workbook::WorksheetKind
                                      ? QStringLiteral("%1: the sheet '%2' ends early, its later rows may be missing")
                                            .arg(m_cut, bound.name)
                                      : QStringLiteral("%1: the sheet '%2' ends early").arg(m_cut, bound.name));
            m_book->m_saveRefusal = m_cut;
        }
        m_book->m_sheets.push_back(std::move(entry));
    }
}

// Reads the substream at the sheet's offset, within m_sheetEnd. A worksheet is taken apart into
// cells, layout and links, with formulas turned into text at the end; another kind of sheet is
// stored as bytes. False means that no substream begins there.
bool XlsBookParser::sheet(const BoundSheet &bound, Workbook::SheetEntry *entry)
{
    // Checked while still unsigned: an offset above the range of int would turn negative in the
    // conversion below.
    if (bound.offset >= quint32(m_stream.size()))
        return false;
    RecordCursor cursor(m_stream, int(bound.offset), m_sheetEnd);
    Record r;
    if (!cursor.next(&r) || r.type != BofRecord)
        return false;
    const int start = r.start;
    const quint16 kind = u16At(r.body, 2);
    if (bound.type != 0 || kind != 0x0010) {
        // Charts, macro and dialog sheets are kept whole, up to the EOF that closes them.
        entry->kind = bound.type == 2 || kind == 0x0020 ? Workbook::ChartSheetKind : Workbook::OtherSheetKind;
        entry->unreadable = Workbook::notReadReason(bound.name, entry->kind,
                                                    bound.type == 1 || kind == 0x0040 ? Workbook::MacroSheet
                                                                                      : Workbook::UnknownSheet);
        // The BOF of the sheet is read already, so the count starts at 1. A substream inside
        // raises it and its EOF lowers it again, and the sheet ends at 0.
        int depth = 1;
        while (depth > 0 && cursor.next(&r)) {
            if (r.type == BofRecord)
                ++depth;
            else if (r.type == EofRecord)
                --depth;
        }
        m_sheetClosed = depth == 0;
        // A call of next() that fails does not touch r.end, so a sheet that ends early is copied
        // up to its last whole record.
        entry->xlsStream = m_stream.mid(start, r.end - start);
        return true;
    }
    entry->kind = Workbook::WorksheetKind;
    entry->sheet = std::make_unique<Worksheet>(m_book, bound.name);
    Worksheet *sheet = entry->sheet.get();
    sheet->m_xls = std::make_unique<Xls::SheetKeep>();
    Xls::SheetKeep &keep = *sheet->m_xls;
    Xls::Layout &layout = keep.layout;
    addMarker(layout, Xls::SheetBof);
    QVector<Shared> shared;
    QVector<PendingFormula> pending;
    // All bits set means that no formula came before. No cell has this key, as rows and columns
    // take just the low 32 bits.
    quint64 lastFormula = ~quint64(0);
    std::vector<Worksheet::Row> &rows = sheet->m_rows;

    // The cells of values the sheet does not get: in a record too short to hold them or of a kind
    // not read, or beyond the sheet's last row or column. (A blank cell holds a look alone.)
    int cellsSkipped = 0;
    // Makes or replaces the cell at a position and returns it with its format set but no kind yet,
    // or null when the position is outside the sheet. The pointer holds until the next call, which
    // may move the cells of the row or the rows themselves.
    auto put = [&](int row, int column, int xf, bool blank = false) -> Worksheet::Cell * {
        if (row < 0 || row >= Worksheet::MaxXlsRows || column < 0 || column >= Worksheet::MaxXlsColumns) {
            if (!blank)
                ++cellsSkipped;
            return nullptr;
        }
        if (size_t(row) >= rows.size())
            rows.resize(size_t(row) + 1);
        std::vector<Worksheet::Cell> &cells = rows[size_t(row)].cells;
        Worksheet::Cell *cell;
        // Writers mostly store cells from left to right, and then the new cell goes at the end
        // without a search. Otherwise the place is searched for, which keeps the row sorted as
        // findCell needs it.
        if (cells.empty() || cells.back().column < column) {
            cells.emplace_back();
            cell = &cells.back();
        } else {
            auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                       [](const Worksheet::Cell &c, int col) { return c.column < col; });
            if (it == cells.end() || it->column != column)
                it = cells.insert(it, Worksheet::Cell());
            cell = &*it;
            // A position given twice takes the later record. What hung on the earlier one, its
            // expression, tokens and formatting runs, goes with it, or it would be applied to the
            // new value.
            if (cell->hasFormula)
                sheet->m_formulas.remove(cellKey(row, column));
            keep.formulas.remove(cellKey(row, column));
            keep.richTexts.remove(cellKey(row, column));
            *cell = Worksheet::Cell();
        }
        cell->column = quint16(column);
        cell->number = 0.0;
        cell->format = formatOf(xf);
        return cell;
    };
    // Takes null as well, so the result of put can be handed on without a test of its own.
    auto setNumber = [](Worksheet::Cell *cell, double value) {
        if (cell) {
            cell->kind = Worksheet::NumberCell;
            cell->number = value;
        }
    };

    int depth = 1;
    while (depth > 0 && cursor.next(&r)) {
        const QByteArray &b = r.body;
        // Records inside an embedded substream can have the same types as those of the sheet. They
        // must be kept aside before the switch, or a chart's records would be read as the sheet's
        // cells and layout.
        if (depth > 1 || r.type == BofRecord) {
            // An embedded substream (a chart on the sheet) stays as it is.
            if (r.type == BofRecord)
                ++depth;
            else if (r.type == EofRecord)
                --depth;
            addRaw(layout, wholeRecords(m_stream, r));
            continue;
        }
        switch (r.type) {
        case EofRecord:
            addMarker(layout, Xls::SheetEof);
            depth = 0;
            m_sheetClosed = true;
            break;
        case DimensionsRecord:
            // The stored bounds are not used, just their place among the records. The used range
            // is worked out from the cells, see m_usedRangeValid at the end.
            addMarker(layout, Xls::Dimensions);
            break;
        case RowRecord: {
            addMarker(layout, Xls::Cells);
            if (b.size() < 16)
                break;
            const int row = u16At(b, 0);
            // No test against the last row is needed: a 16-bit number is at most 65535, which is
            // the last row of an xls sheet.
            if (size_t(row) >= rows.size())
                rows.resize(size_t(row) + 1);
            Worksheet::Row &layoutRow = rows[size_t(row)];
            const quint32 flags = u32At(b, 12);
            layoutRow.hidden = flags & 0x20;
            // Heights are in twentieths of a point, so 300 is 15 points. Without the flag 0x40 the
            // height is not the row's own and is left as default.
            layoutRow.height = (flags & 0x40) ? (u16At(b, 6) & 0x7FFF) / 20.0 : -1.0;
            layoutRow.format = (flags & 0x80) ? formatOf(int((flags >> 16) & 0x0FFF)) : 0;
            // Leaves the bits the row does not model. Flags of 0x001500C2 mean a height of its own
            // (0x40) and a format (0x80) with XF number 0x15 = 21; once these are masked off, 0x2
            // remains.
            layoutRow.xlsFlags = flags & ~quint32(0x0FFF01E0);
            layoutRow.hasLayout = layoutRow.hidden || (flags & 0x40) || (flags & 0x80) || layoutRow.xlsFlags;
            break;
        }
        case LabelSstRecord:
            addMarker(layout, Xls::Cells);
            if (b.size() >= 10) {
                const quint32 index = u32At(b, 6);
                if (Worksheet::Cell *cell = put(u16At(b, 0), u16At(b, 2), u16At(b, 4))) {
                    cell->kind = Worksheet::TextCell;
                    // An index beyond the table, as after a table that was cut short, gives an
                    // empty text, so the cell and its format are still there.
                    cell->text = index < quint32(m_sst.size()) ? m_sst.at(int(index)) : m_book->internText(QString());
                    const auto runs = m_sstRuns.constFind(int(index));
                    if (runs != m_sstRuns.constEnd())
                        keep.richTexts.insert(cellKey(u16At(b, 0), u16At(b, 2)), *runs);
                }
            } else {
                ++cellsSkipped;
            }
            break;
        case LabelRecord:
        case RStringRecord:
            addMarker(layout, Xls::Cells);
            // In BIFF5 the text is in the code page and has no flags byte. Formatting runs are
            // passed over, since nothing keeps them for this form.
            if (m_biff5) {
                if (b.size() >= 8) {
                    if (Worksheet::Cell *cell = put(u16At(b, 0), u16At(b, 2), u16At(b, 4))) {
                        cell->kind = Worksheet::TextCell;
                        cell->text = m_book->internText(byteString(b, 6, 2));
                    }
                } else {
                    ++cellsSkipped;
                }
                break;
            }
            if (b.size() >= 9) {
                Record tail = r;
                // The body now begins at the text, while the CONTINUE records stay attached, so a
                // long text is read across them.
                tail.body = b.mid(6);
                ContinuedReader reader(tail);
                quint16 count;
                quint8 flags;
                QString text;
                if (reader.u16(&count) && reader.u8(&flags))
                    reader.characters(count, flags & 0x01, &text);
                // A text with formatting runs (of older writers in this form): the runs, four
                // bytes each, after their count.
                quint16 runCount = 0;
                QByteArray runs;
                // Runs that end early are dropped altogether; the text is used without them.
                if (r.type == RStringRecord && reader.u16(&runCount) && !reader.bytes(runCount * 4, &runs))
                    runs.clear();
                const int row = u16At(b, 0), column = u16At(b, 2);
                if (Worksheet::Cell *cell = put(row, column, u16At(b, 4))) {
                    cell->kind = Worksheet::TextCell;
                    cell->text = m_book->internText(text);
                    if (!runs.isEmpty())
                        keep.richTexts.insert(cellKey(row, column), runs);
                }
            } else {
                ++cellsSkipped;
            }
            break;
        case RkRecord:
            addMarker(layout, Xls::Cells);
            if (b.size() >= 10)
                setNumber(put(u16At(b, 0), u16At(b, 2), u16At(b, 4)), rkValue(u32At(b, 6)));
            else
                ++cellsSkipped;
            break;
        case MulRkRecord: {
            addMarker(layout, Xls::Cells);
            // Four bytes of row and first column, six for each cell, and two for the last column
            // at the end. Three cells make 4 + 18 + 2 = 24 bytes, and (24 - 6) / 6 = 3. A body too
            // short for one cell gives 0 or less, and the loop does not run.
            const int count = (b.size() - 6) / 6;
            const int row = u16At(b, 0), first = u16At(b, 2);
            for (int i = 0; i < count; ++i)
                setNumber(put(row, first + i, u16At(b, 4 + 6 * i)), rkValue(u32At(b, 6 + 6 * i)));
            break;
        }
        case NumberRecord:
            addMarker(layout, Xls::Cells);
            if (b.size() >= 14)
                setNumber(put(u16At(b, 0), u16At(b, 2), u16At(b, 4)), f64At(b, 6));
            else
                ++cellsSkipped;
            break;
        case BoolErrRecord:
            addMarker(layout, Xls::Cells);
            if (b.size() >= 8) {
                if (Worksheet::Cell *cell = put(u16At(b, 0), u16At(b, 2), u16At(b, 4))) {
                    // Byte 7 tells an error from a boolean, and byte 6 is the value. A boolean is
                    // held as 1.0 or 0.0 in the number.
                    cell->kind = b.at(7) ? Worksheet::ErrorCell : Worksheet::BooleanCell;
                    cell->number = b.at(6) ? 1.0 : 0.0;
                }
            } else {
                ++cellsSkipped;
            }
            break;
        case BlankRecord:
            addMarker(layout, Xls::Cells);
            if (b.size() >= 6) {
                if (Worksheet::Cell *cell = put(u16At(b, 0), u16At(b, 2), u16At(b, 4), true))
                    cell->kind = Worksheet::BlankCell;
            }
            break;
        case MulBlankRecord: {
            addMarker(layout, Xls::Cells);
            // As for several numbers, but with two bytes a cell: three blanks make 4 + 6 + 2 = 12
            // bytes, and (12 - 6) / 2 = 3.
            const int count = (b.size() - 6) / 2;
            const int row = u16At(b, 0), first = u16At(b, 2);
            for (int i = 0; i < count; ++i) {
                if (Worksheet::Cell *cell = put(row, first + i, u16At(b, 4 + 2 * i), true))
                    cell->kind = Worksheet::BlankCell;
            }
            break;
        }
        case FormulaRecord:
        case Formula3Record:
        case Formula4Record: {
            // Older writers give the formula of this form the ids of the forms before it.
            addMarker(layout, Xls::Cells);
            // Forgotten before the record is checked. If this formula is then left out, a STRING
            // or shared formula record after it must not be given to the formula before.
            lastFormula = ~quint64(0);
            if (b.size() < 22) {
                ++cellsSkipped;
                break;
            }
            const int row = u16At(b, 0), column = u16At(b, 2);
            Worksheet::Cell *cell = put(row, column, u16At(b, 4));
            if (!cell)
                break;
            // These are the top two bytes of the stored double. Set to 0xFFFF they cannot be a
            // normal number, and the result is instead of the kind given in byte 6.
            if (u16At(b, 12) == 0xFFFF) {
                switch (quint8(b.at(6))) {
                case 0: // a text, in the STRING record that follows
                case 3: // an empty text
                    cell->kind = Worksheet::TextCell;
                    // Stays empty unless a STRING record follows with the text.
                    cell->text = m_book->internText(QString());
                    break;
                case 1:
                    cell->kind = Worksheet::BooleanCell;
                    cell->number = b.at(8) ? 1.0 : 0.0;
                    break;
                case 2:
                    cell->kind = Worksheet::ErrorCell;
                    break;
                default:
                    cell->kind = Worksheet::EmptyCell;
                    break;
                }
            } else {
                const double value = f64At(b, 6);
                cell->kind = std::isfinite(value) ? Worksheet::NumberCell : Worksheet::ErrorCell;
                cell->number = std::isfinite(value) ? value : 0.0;
            }
            cell->hasFormula = 1;
            const int length = std::min<int>(u16At(b, 20), b.size() - 22);
            const quint64 key = cellKey(row, column);
            Xls::SheetKeep::Formula formula;
            formula.tokens = b.mid(14) + QByteArray();
            for (const QByteArray &c : r.continues)
                formula.tokens += c;
            keep.formulas.insert(key, formula);
            // An empty expression marks the cell as a formula until the text is known. It stays
            // empty if the tokens of a FORMULA record cannot be turned into text.
            sheet->m_formulas.insert(key, QString());
            pending.append({row, column, b.mid(22, length), b.mid(22 + length), r.type == FormulaRecord});
            lastFormula = key;
            break;
        }
        case Integer2Record:
        case Number2Record:
        case Label2Record:
        case BoolErr2Record:
            // Values of the first form, which no writer of this form should give.
            ++cellsSkipped;
            addRaw(layout, wholeRecords(m_stream, r));
            break;
        case StringRecord:
            addMarker(layout, Xls::Cells);
            // The text is the result of the formula before it. With no such formula, or one that
            // was left out, the record has no cell to go to.
            if (lastFormula != ~quint64(0)) {
                ContinuedReader reader(r);
                quint16 count;
                quint8 flags;
                QString text;
                bool read = false;
                if (m_biff5) {
                    text = byteString(b, 0, 2);
                    read = b.size() >= 2;
                } else {
                    read = reader.u16(&count) && reader.u8(&flags) && reader.characters(count, flags & 0x01, &text);
                }
                if (read) {
                    // The cell is looked up again from its key, row in the upper bits and column
                    // in the low 16, because no pointer to it was kept. The cast is allowed as the
                    // sheet itself is not const here.
                    Worksheet::Cell *cell = const_cast<Worksheet::Cell *>(
                        sheet->findCell(int(lastFormula >> 16), int(lastFormula & 0xFFFF)));
                    if (cell && cell->hasFormula) {
                        cell->kind = Worksheet::TextCell;
                        cell->text = m_book->internText(text);
                    }
                }
            }
            break;
        case SharedFormulaRecord:
        case ArrayRecord:
        case TableRecord:
            addMarker(layout, Xls::Cells);
            // The record follows the cell it belongs to and is stored with that cell's formula, so
            // it goes when the formula does. Without such a formula it is kept in place as raw
            // bytes.
            if (lastFormula != ~quint64(0) && keep.formulas.contains(lastFormula))
                keep.formulas[lastFormula].following += wholeRecords(m_stream, r);
            else
                addRaw(layout, wholeRecords(m_stream, r));
            if (r.type != TableRecord && b.size() >= 14) {
                const int headerSize = r.type == SharedFormulaRecord ? 8 : 12;
                const int length = std::min<int>(u16At(b, headerSize), b.size() - headerSize - 2);
                shared.append({u16At(b, 0), u16At(b, 2), quint8(b.at(4)), quint8(b.at(5)),
                               b.mid(headerSize + 2, std::max(0, length)), b.mid(headerSize + 2 + std::max(0, length))});
            }
            break;
        case IndexRecord:
        case DbCellRecord:
            break; // offsets into the old file
        case ColInfoRecord:
            addMarker(layout, Xls::ColumnInfos);
            if (b.size() >= 10) {
                const int first = u16At(b, 0);
                // The record may name a last column beyond the sheet: 256 becomes 255.
                const int last = std::min<int>(u16At(b, 2), Worksheet::MaxXlsColumns - 1);
                // Widths are in 1/256 of a character, so 2560 is 10 characters. Bit 0 of the
                // options hides the columns.
                if (sheet->setColumnsLayout(first, last, u16At(b, 4) / 256.0, u16At(b, 8) & 0x0001)) {
                    // setColumnsLayout takes no format and no flags, so the span is found by its
                    // first column and given them here. The hidden bit is left out of the flags,
                    // as the span has its own field for it.
                    for (Worksheet::ColumnLayout &span : sheet->m_columns) {
                        if (span.first == first) {
                            span.format = formatOf(u16At(b, 6));
                            span.xlsFlags = u16At(b, 8) & 0xFFFE;
                        }
                    }
                }
            }
            break;
        case MergedCellsRecord: {
            addMarker(layout, Xls::Merges);
            // The count is held to the whole eight-byte ranges in the record. With 2 + 16 bytes
            // and a stored count of 5, two are read.
            const int count = std::min<int>(u16At(b, 0), (b.size() - 2) / 8);
            for (int i = 0; i < count; ++i) {
                const int at = 2 + 8 * i;
                sheet->addMergedRange({u16At(b, at), u16At(b, at + 2), u16At(b, at + 4), u16At(b, at + 6)});
            }
            break;
        }
        case HyperlinkRecord: {
            addMarker(layout, Xls::Links);
            Worksheet::Link link;
            // A link that cannot be read, or whose range is reversed or too wide, is not shown as
            // a link but stays in the layout as bytes, so that saving does not lose it.
            if (parseHyperlink(b, &link) && link.range.firstRow <= link.range.lastRow
                && link.range.firstColumn <= link.range.lastColumn && link.range.lastColumn < Worksheet::MaxXlsColumns) {
                link.extraForWrite().xlsRecords = wholeRecords(m_stream, r);
                sheet->m_links.append(link);
            } else {
                addRaw(layout, wholeRecords(m_stream, r));
            }
            break;
        }
        case HyperlinkTooltipRecord:
            // The record has no link of its own to name and goes to the last one read. Its bytes
            // join that link's records, so removing the link removes the tooltip too. The text
            // starts at byte 10 and ends at a zero or with the record.
            if (!sheet->m_links.isEmpty()) {
                Worksheet::LinkExtra &extra = sheet->m_links.last().extraForWrite();
                extra.xlsRecords += wholeRecords(m_stream, r);
                for (int at = 10; at + 1 < b.size(); at += 2) {
                    const quint16 c = u16At(b, at);
                    if (c == 0)
                        break;
                    extra.tooltip.append(QChar(c));
                }
            } else {
                addRaw(layout, wholeRecords(m_stream, r));
            }
            break;
        default:
            addRaw(layout, wholeRecords(m_stream, r));
            break;
        }
    }
    // For a sheet that ended without its EOF; when there was one, the marker is in the layout
    // already and this adds nothing.
    addMarker(layout, Xls::SheetEof);
    if (cellsSkipped > 0)
        entry->warnings.append(cellsSkipped == 1
                                   ? QStringLiteral("1 cell of the sheet '%1' is in a record that is not read: it is left empty")
                                         .arg(bound.name)
                                   : QStringLiteral("%1 cells of the sheet '%2' are in records that are not read: they are left empty")
                                         .arg(QString::number(cellsSkipped), bound.name));
    const QString notHeld = notInCodePage(QStringLiteral("the sheet '%1'").arg(bound.name));
    if (!notHeld.isEmpty())
        entry->warnings.append(notHeld);

    if (m_biff5) {
        // The formulas of the older form are read as their last computed values.
        for (Worksheet::Row &row : rows) {
            for (Worksheet::Cell &cell : row.cells)
                cell.hasFormula = 0;
        }
        sheet->m_formulas.clear();
        // keep and layout refer into this object and must not be used from here on.
        sheet->m_xls.reset();
        sheet->m_usedRangeValid = false;
        return true;
    }
    // Made after the loop, when shared holds the formulas of the whole sheet. It points at that
    // local list and is used up before the function returns.
    const BiffFormula::Context context = decompileContext(&shared);
    for (const PendingFormula &f : qAsConst(pending)) {
        const quint64 key = cellKey(f.row, f.column);
        auto it = keep.formulas.find(key);
        // The cell was written again by a later record, and put took its formula away.
        if (it == keep.formulas.end())
            continue;
        QString text;
        if (BiffFormula::decompile(f.tokens, f.extra, f.row, f.column, context, &text)) {
            // The same text goes into the keep and into the sheet. As long as the two agree, the
            // formula was not edited and the original tokens may be written back.
            it->text = text;
            sheet->m_formulas.insert(key, text);
        } else if (!f.ownId) {
            // Tokens under another form's id that do not read as this form's are not written
            // back as a formula: the cell keeps its last value.
            keep.formulas.erase(it);
            sheet->m_formulas.remove(key);
            if (Worksheet::Cell *cell = const_cast<Worksheet::Cell *>(sheet->findCell(f.row, f.column)))
                cell->hasFormula = 0;
        }
    }
    // The cells went straight into the rows, past the functions that write cells, so the used
    // range has to be worked out anew when it is next asked for.
    sheet->m_usedRangeValid = false;
    return true;
}

XlsReader::XlsReader(Workbook *book)
    : m_book(book)
{
}

// Reads the file into the book: container, workbook stream, globals, then sheets. False comes with
// the book's error set. The fonts and formats of the book are cleared just before parsing, so a
// failure in the globals leaves the book without its former ones.
bool XlsReader::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_book->setError(QStringLiteral("Cannot read the xls workbook: %1").arg(file.errorString()));
        return false;
    }
    // Tested before reading, since the whole file is taken into memory at once.
    if (file.size() > Workbook::MaxUncompressedBytes / 4) {
        m_book->setError(QStringLiteral("Cannot read the xls workbook: the file is too big"));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Files of Excel 2.x to 4.0 are BIFF records without a container: a BOF of their versions.
    if (bytes.size() >= 4 && (u16At(bytes, 0) == 0x0009 || u16At(bytes, 0) == 0x0209 || u16At(bytes, 0) == 0x0409)) {
        m_book->setError(QStringLiteral("Cannot read the xls workbook: files of Excel 4.0 and older are not read"));
        return false;
    }
    auto keep = std::make_unique<Xls::BookKeep>();
    QString error;
    if (!keep->container.read(bytes, &error)) {
        m_book->setError(QStringLiteral("Cannot read the xls workbook: %1").arg(error));
        return false;
    }
    // Excel 97 and later name the stream Workbook, Excel 5 and 95 Book (a file of both holds both).
    CompoundFile::Entry *workbook = keep->container.stream(QStringLiteral("Workbook"));
    if (!workbook)
        workbook = keep->container.stream(QStringLiteral("Book"));
    if (!workbook) {
        // The causes are asked in this order because a directory that is cut off may have listed
        // the stream in its lost part. Saying that the file holds no workbook would then be wrong.
        m_book->setError(!keep->container.directoryWhole()
                             ? QStringLiteral("Cannot read the xls workbook: the file is cut short: it ends within its directory")
                         : keep->container.holdsEncryptedPackage()
                             ? QStringLiteral("Cannot read the xls workbook: it is protected by a password")
                             : QStringLiteral("Cannot read the xls workbook: the file holds no xls workbook"));
        return false;
    }
    // The bytes pass to this local without a copy, and the container lets go of them. The
    // container may stay with the book for its other streams, and would otherwise hold the old
    // workbook stream in memory as well.
    const QByteArray stream = workbook->data;
    workbook->data.clear();
    const QString cut = workbook->whole ? QString()
                        : keep->container.endsEarly() ? QStringLiteral("The file is cut short")
                                                      : QStringLiteral("The workbook stream ends early");
    // Eight bytes are the record header and the first two fields of the BOF body, of which the
    // version is read next.
    if (stream.size() < 8 || u16At(stream, 0) != BofRecord) {
        m_book->setError(stream.size() < 8 && !cut.isEmpty()
                             ? QStringLiteral("Cannot read the xls workbook: %1, before the first of its sheets").arg(cut.toLower())
                             : QStringLiteral("Cannot read the xls workbook: the workbook stream is damaged"));
        return false;
    }
    // The version follows the four header bytes. 0x0600 is BIFF8, and whatever else is found is
    // read as the older form.
    const bool biff5 = u16At(stream, 4) != 0x0600;

    // The file brings its own fonts and formats, and their numbers are positions in these lists.
    // Entries left from before would shift them.
    m_book->m_fonts.clear();
    m_book->m_formats.clear();
    m_book->m_fontIndex.clear();
    m_book->m_formatIndex.clear();
    XlsBookParser parser(m_book, keep.get(), stream, biff5);
    // Must come before globals(), which already needs the cause to explain a stream that ends
    // within it.
    parser.setStreamCut(cut);
    if (!parser.globals())
        return false;
    // Saved, a book whose directory the file ends within would lose the entries after the cut,
    // and one whose other streams it ends within their ends.
    if (!keep->container.directoryWhole() || !keep->container.streamsWhole())
        m_book->m_saveRefusal = QStringLiteral("The file is cut short");
    if (m_book->m_fonts.empty())
        m_book->createDefaultStyles();
    parser.sheets();
    // A book of the older form is written anew when saved, in the form of Excel 97 and later.
    if (!biff5)
        m_book->m_xls = std::move(keep);
    return true;
}
