// XlsWriter: a Workbook written as a BIFF8 stream inside a compound file: the strings, fonts,
// formats and cell formats, the shared string table of the texts cells use, each sheet's cells,
// layout, merges and links, and formulas compiled to tokens; the records kept from a loaded file
// are written back in their places.
#include "io/workbook/XlsWriter.h"

#include "io/WriterBuffer.h"
#include "io/workbook/BiffFormula.h"
#include "io/workbook/BiffRecords.h"
#include "io/workbook/CompoundFile.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/XlsKeep.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

using namespace Biff;

namespace {

// The first cell format in the file; the 15 before it are the cell styles every workbook has.
constexpr int FirstCellXf = 15;

} // namespace


namespace {

using Biff::Stream;

// This picks the character width for both string forms and the shared string table. An empty text
// passes; a euro sign (U+20AC) fails and makes the whole text two bytes a character. toLatin1
// loses nothing only when this holds.
bool fitsLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// What follows the length of a unicode string: flags, then one byte a character when all fit
// in Latin-1, else two.
void appendFlagsAndCharacters(Stream &s, const QString &t)
{
    if (fitsLatin1(t)) {
        s.u8(0);
        s.data.append(t.toLatin1());
    } else {
        s.u8(1);
        // Characters go out as UTF-16 units, so a surrogate pair is two of them, the same way
        // size() counted them for the length.
        for (const QChar c : t)
            s.u16(c.unicode());
    }
}

// XLUnicodeString: 16-bit length, flags, characters.
void appendUnicode16(Stream &s, const QString &text)
{
    // The text is cut before its length is written, so the count and the characters that follow
    // agree.
    const QString t = text.left(Worksheet::MaxCellTextLength);
    s.u16(quint16(t.size()));
    appendFlagsAndCharacters(s, t);
}

// ShortXLUnicodeString: 8-bit length, flags, characters.
void appendUnicode8(Stream &s, const QString &text)
{
    // The length has one byte: a text of 300 characters is written as its first 255 with the
    // length 255, where an uncut length would wrap round to 44.
    const QString t = text.left(255);
    s.u8(quint8(t.size()));
    appendFlagsAndCharacters(s, t);
}

// These six bytes begin each cell record. Row and column are narrowed to 16 bits without a check
// here; appendCells is what keeps the rows within the format's limit.
void appendCellHeader(Stream &s, int row, int column, quint16 xf)
{
    s.u16(quint16(row));
    s.u16(quint16(column));
    s.u16(xf);
}

// The first three fields are stored little-endian and the last eight bytes in their given order,
// so 0x79EAC9D0 starts the result as D0 C9 EA 79.
QByteArray guidBytes(quint32 d1, quint16 d2, quint16 d3, const quint8 (&d4)[8])
{
    Stream s;
    s.u32(d1);
    s.u16(d2);
    s.u16(d3);
    for (quint8 b : d4)
        s.u8(b);
    return s.data;
}

// The length counts characters, not bytes, and includes the closing zero: "A1" gives 3, then three
// 16-bit units.
void appendHyperlinkString(Stream &s, const QString &text)
{
    s.u32(quint32(text.size() + 1));
    for (const QChar c : text)
        s.u16(c.unicode());
    s.u16(0);
}

// A link to an address (a URL), to a place in the workbook, or to both.
QByteArray hyperlinkRecord(const QString &address, const QString &location, const Worksheet::Range &range)
{
    // The two identifiers in this record differ only in their first field, so they share this
    // ending.
    static const quint8 tail[8] = {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
    Stream s;
    s.u16(quint16(range.firstRow));
    s.u16(quint16(range.lastRow));
    s.u16(quint16(range.firstColumn));
    s.u16(quint16(range.lastColumn));
    s.data += guidBytes(0x79EAC9D0, 0xBAF9, 0x11CE, tail); // standard link
    s.u32(2);
    // An address that merely repeats the location, or is empty, is a link inside the workbook and
    // gets no URL part.
    const bool internal = address == location || address.isEmpty();
    const bool hasLocation = !location.isEmpty();
    // The flags announce which parts follow, so they have to match the two conditions below: 0x08
    // for a place in the workbook, 0x03 for a URL, 0x0B for both.
    s.u32((internal ? 0 : 0x03) | (hasLocation ? 0x08 : 0));
    if (!internal) {
        s.data += guidBytes(0x79EAC9E0, 0xBAF9, 0x11CE, tail); // URL moniker
        // Unlike the location's length, this one is in bytes, closing zero included: an address of
        // 10 characters gives 22.
        s.u32(quint32((address.size() + 1) * 2));
        for (const QChar c : address)
            s.u16(c.unicode());
        s.u16(0);
    }
    // The location comes after the URL; readers take the parts in this fixed order.
    if (hasLocation)
        appendHyperlinkString(s, location);
    return s.data;
}

// Every substream opens with this record. The kind is 0x0005 for the workbook globals and 0x0010
// for a worksheet; 0x0600 is the BIFF8 version.
void appendBof(Stream &s, quint16 kind)
{
    Stream b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x06);
    s.record(BofRecord, b.data);
}

// The canonical order of what the writer writes itself; records kept from a loaded file stand
// between, where they were. A marker the loaded file lacked goes before the first marker that
// follows it in this order.
void completeLayout(Xls::Layout &layout, const std::initializer_list<int> &order)
{
    // Markers are handled in canonical order, so two missing neighbours both land before the same
    // later marker and still end up in the right order.
    const std::vector<int> canonical(order);
    for (size_t k = 0; k < canonical.size(); ++k) {
        const int marker = canonical[k];
        bool present = false;
        for (const Xls::Piece &p : qAsConst(layout))
            present = present || p.marker == marker;
        if (present)
            continue;
        // The size stands for "no later marker found", which appends. With the layout bof, raw,
        // cells, eof, missing column infos go to index 2: after the raw records, right before the
        // cells.
        int at = layout.size();
        for (int i = 0; i < layout.size() && at == layout.size(); ++i) {
            // The search starts behind the missing marker, so only markers that must follow it
            // count. Raw records and markers that are not in the order, such as Window for a
            // sheet, are passed over.
            const auto later = std::find(canonical.begin() + long(k) + 1, canonical.end(), layout.at(i).marker);
            if (layout.at(i).marker != Xls::RawRecords && later != canonical.end())
                at = i;
        }
        layout.insert(at, {marker, QByteArray()});
    }
}

// A loaded file's layout completed with the markers it lacked, or a new file's whole layout.
Xls::Layout writingLayout(const Xls::Layout *kept, const std::initializer_list<int> &required,
                          const std::initializer_list<int> &fresh)
{
    Xls::Layout layout;
    // An empty kept layout counts as none, since the keep may exist for a book that was never
    // loaded: sheetReference creates one on demand.
    if (kept && !kept->isEmpty()) {
        // The completion works on a copy, so the layout kept in the book does not change by
        // saving. Its required list leaves out the markers for defaults, such as GlobalsDefaults
        // or Window, so a loaded file that lacks them is not given any.
        layout = *kept;
        completeLayout(layout, required);
        return layout;
    }
    for (int marker : fresh)
        layout.append({marker, QByteArray()});
    return layout;
}

// The row sits above the 16 bits of the column: row 2, column 3 gives 0x20003. The sheet's
// formulas, kept formulas and rich texts are all looked up by this key, so its form cannot change
// here alone.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 16) | quint64(quint16(column));
}

} // namespace

XlsWriter::XlsWriter(Workbook *book)
    : m_book(book)
{
}

XlsWriter::~XlsWriter() = default;

// Gives the position of a text in the shared string table and adds the text on first use. Each
// call counts one reference for the table's head, so call it once for each cell written. The
// sheets must be streamed before the globals, or the table would be written without their texts.
quint32 XlsWriter::sstIndex(quint32 textIndex, const QByteArray &runs)
{
    ++m_textReferences;
    if (!runs.isEmpty()) {
        // A rich text is an entry of its own: the same text elsewhere stays plain.
        const QPair<quint32, QByteArray> key(textIndex, runs);
        // The key is the text together with its formatting runs, so cells alike in both share one
        // entry.
        auto it = m_sstRichIndex.constFind(key);
        if (it == m_sstRichIndex.constEnd()) {
            it = m_sstRichIndex.insert(key, quint32(m_sstTexts.size()));
            m_sstTexts.append(key);
        }
        return *it;
    }
    if (m_sstIndex.size() <= int(textIndex))
        m_sstIndex.insert(m_sstIndex.size(), int(textIndex) + 1024 - m_sstIndex.size(), -1);
    // The reference is taken after the growth above, which may move the slots. Growth leaves spare
    // room: text 5 in an empty index makes 1029 slots, all -1 for "not in the table yet".
    qint32 &slot = m_sstIndex[int(textIndex)];
    if (slot < 0) {
        slot = m_sstTexts.size();
        m_sstTexts.append({textIndex, QByteArray()});
    }
    return quint32(slot);
}

// Indexes 0 to 3 stay as they are, 4 becomes 5 and 5 becomes 6, while a negative index falls back
// to font 0. The records themselves are written one after another without a gap.
int XlsWriter::fontRecordIndex(int fontIndex)
{
    // Font index 4 does not exist in the format: the fifth record is number 5.
    return fontIndex < 4 ? std::max(0, fontIndex) : fontIndex + 1;
}

// Cell formats are numbered after the style formats, so this count is the offset of the first one.
// It has to equal the number of style records appendXfs writes.
int XlsWriter::styleXfCount(const Workbook &book)
{
    return book.m_xls && !book.m_xls->styleXfs.isEmpty() ? book.m_xls->styleXfs.size() : FirstCellXf;
}

// In a book without styles of its own, format 2 becomes 17. The cap is what fits the 12 bits a row
// record has for the index.
quint16 XlsWriter::xfIndex(quint32 format) const
{
    return quint16(std::min<quint32>(quint32(styleXfCount(*m_book)) + format, 0x0FFF));
}

// Turns a sheet name into the index of a one-sheet range in the book's reference table, or -1 when
// no worksheet has that name. It may add to the book's tables, so all formulas must be compiled
// before appendExterns writes them.
int XlsWriter::sheetReference(Workbook *book, const QString &name)
{
    int sheet = -1;
    for (int i = 0; i < book->sheetCount() && sheet < 0; ++i) {
        if (book->sheetName(i).compare(name, Qt::CaseInsensitive) == 0 && book->sheetKind(i) == Workbook::WorksheetKind)
            sheet = i;
    }
    if (sheet < 0)
        return -1;
    // From here on a book that was never loaded has a keep too. Other code therefore cannot take a
    // non-null m_xls as the sign of a loaded file and tests the part it needs for being empty.
    if (!book->m_xls)
        book->m_xls = std::make_unique<Xls::BookKeep>();
    Xls::BookKeep &keep = *book->m_xls;
    // A negative index means no entry for the book's own sheets exists yet. The bytes stored are a
    // whole record, header included: type, length 4, sheet count and the mark 0x0401 for "this
    // workbook".
    if (keep.internalSupbook < 0) {
        Stream s;
        s.u16(SupBookRecord);
        s.u16(4);
        s.u16(quint16(book->sheetCount()));
        s.u16(0x0401);
        keep.internalSupbook = keep.supbooks.size();
        keep.supbooks.append(s.data);
    }
    // An existing range is reused if it names this single sheet in this workbook, so many formulas
    // pointing at one sheet add only one range.
    for (int i = 0; i < keep.sheetRanges.size(); ++i) {
        const Xls::BookKeep::SheetRange &r = keep.sheetRanges.at(i);
        if (int(r.supbook) == keep.internalSupbook && r.first == sheet && r.last == sheet)
            return i;
    }
    // New ranges go only at the end: tokens compiled earlier or kept from the file hold indexes
    // into this table.
    keep.sheetRanges.append({quint16(keep.internalSupbook), quint16(sheet), quint16(sheet)});
    return keep.sheetRanges.size() - 1;
}

// Besides filling the tokens, this can extend the book's reference tables through sheetReference,
// even when the compilation then fails. canCompile asks the same question without a change to the
// book.
bool XlsWriter::compileFormula(Workbook *book, const QString &expression, QByteArray *tokens)
{
    BiffFormula::Context context;
    context.sheetReference = [book](const QString &name) { return sheetReference(book, name); };
    return BiffFormula::compile(expression, context, tokens);
}

bool XlsWriter::canCompile(const Workbook *book, const QString &expression)
{
    BiffFormula::Context context;
    // This stands in for sheetReference: any found sheet gives 0, which is enough because the
    // tokens are thrown away. The test on name and kind has to stay the same as there, or a
    // formula accepted here could fail when it is saved.
    context.sheetReference = [book](const QString &name) {
        for (int i = 0; i < book->sheetCount(); ++i) {
            if (book->sheetName(i).compare(name, Qt::CaseInsensitive) == 0 && book->sheetKind(i) == Workbook::WorksheetKind)
                return 0;
        }
        return -1;
    };
    QByteArray tokens;
    return BiffFormula::compile(expression, context, &tokens);
}

QByteArray XlsWriter::fontBody(const WorkbookFont &font)
{
    Stream b;
    // The height is in twentieths of a point: 10.5 points give 210, and the upper limit 409 gives
    // 8180.
    b.u16(quint16(std::lround(std::clamp(font.size(), 1.0, 409.0) * 20)));
    quint16 flags = 0;
    if (font.bold())
        flags |= 0x01; // older readers look here rather than at the weight
    if (font.italic())
        flags |= 0x02;
    if (font.strikeOut())
        flags |= 0x08;
    // A font read from a file keeps what the font does not model: outline and shadow,
    // super- and subscript, the character set.
    const QByteArray raw = font.biffFont();
    // The fixed part before the font's name is 14 bytes, so the offsets 2, 8, 10 and 12 read below
    // exist only from that size on.
    const bool kept = raw.size() >= 14;
    // The mask 0x000B removes bold, italic and strikeout from the file's flags. Otherwise a bold
    // font made plain would turn bold again from its old bytes.
    if (kept)
        flags |= u16At(raw, 2) & ~quint16(0x000B);
    b.u16(flags);
    // 0x7FFF means the automatic colour and also replaces an index that is negative or too large.
    b.u16(font.colorIndex() >= 0 && font.colorIndex() < 0x7FFF ? quint16(font.colorIndex()) : 0x7FFF);
    b.u16(font.bold() ? 700 : 400);
    b.u16(kept ? u16At(raw, 8) : 0);
    // The font decides whether there is an underline, the file only which kind: a kept kind such
    // as double survives, a missing or zero one becomes single, and a removed underline gives 0.
    b.u8(font.underline() ? (kept && raw.at(10) ? quint8(raw.at(10)) : 1) : 0);
    b.u8(quint8(std::clamp(font.family(), 0, 255)));
    b.u8(kept ? quint8(raw.at(12)) : 0);
    b.u8(0);
    appendUnicode8(b, font.name().isEmpty() ? QStringLiteral("Arial") : font.name());
    return b.data;
}

void XlsWriter::appendFonts(Stream &s)
{
    // At least four records are written, with font 0 filling the gaps: two fonts give 0, 1, 0, 0.
    // The book therefore needs at least one font.
    const int count = m_book->fontCount();
    for (int i = 0; i < std::max(4, count); ++i)
        s.record(FontRecord, fontBody(*m_book->fontAt(i < count ? i : 0)));
}

// This fills the table of ids that appendXfs looks up, so it has to run before it.
void XlsWriter::appendFormats(Stream &s)
{
    // Custom number formats get ids from 164 on.
    m_formatIds.clear();
    int nextId = 164;
    for (int i = 0; i < m_book->formatCount(); ++i) {
        const QString code = m_book->formatAt(i)->numberFormatCode();
        // Formats with the same code share one id. A format without a code uses its built-in id
        // and needs no record.
        if (code.isEmpty() || m_formatIds.contains(code))
            continue;
        m_formatIds.insert(code, nextId);
        Stream b;
        b.u16(quint16(nextId));
        appendUnicode16(b, code);
        s.record(FormatRecord, b.data);
        ++nextId;
    }
}

// Only a body of 20 bytes, the size of a BIFF8 cell format, is reused, with its font and number
// format replaced; any other gets a plain body. The bytes are a copy, so the format itself stays
// as read.
QByteArray XlsWriter::xfBody(const Workbook &book, const WorkbookFormat &format, int font, int numberFormat)
{
    QByteArray raw = format.biffXf();
    if (raw.size() == 20) {
        // A format read from a file keeps its alignment, borders and fill.
        qToLittleEndian(quint16(font), raw.data());
        qToLittleEndian(quint16(numberFormat), raw.data() + 2);
        // Its cell style is one of this file's, or "Normal" for a format of another book.
        const quint16 flags = u16At(raw, 4);
        // The upper 12 bits are the style's index. In a book with 15 styles, 0x0141 asks for style
        // 20 and becomes 0x0001, which is style 0; the low four bits are kept.
        if ((flags >> 4) >= styleXfCount(book))
            qToLittleEndian(quint16(flags & 0x000F), raw.data() + 4);
        return raw;
    }
    return plainXfBody(font, numberFormat, false);
}

QByteArray XlsWriter::plainXfBody(int font, int numberFormat, bool style)
{
    Stream b;
    b.u16(quint16(font));
    b.u16(quint16(numberFormat));
    // The upper 12 bits hold the parent style: 0xFFF for a style, which has none, and 0 for a cell
    // format, which follows the first style.
    b.u16(style ? 0xFFF5 : 0x0001);
    b.u8(0x20);
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0x00 : 0xFC);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);
    return b.data;
}

// The order makes the numbering: styles first, then the book's formats by index, so format i lands
// exactly where xfIndex points the cells.
void XlsWriter::appendXfs(Stream &s)
{
    if (m_book->m_xls && !m_book->m_xls->styleXfs.isEmpty()) {
        for (const QByteArray &xf : qAsConst(m_book->m_xls->styleXfs))
            s.record(XfRecord, xf);
    } else {
        for (int i = 0; i < FirstCellXf; ++i)
            s.record(XfRecord, plainXfBody(0, 0, true));
    }
    for (int i = 0; i < m_book->formatCount(); ++i) {
        const WorkbookFormat *format = m_book->formatAt(i);
        // A font the book does not find gives a negative index, which falls back to font 0.
        const int font = fontRecordIndex(std::max(0, m_book->fontIndex(format->font())));
        const int id = format->numberFormatCode().isEmpty() ? format->numberFormatId()
                                                            : m_formatIds.value(format->numberFormatCode());
        s.record(XfRecord, xfBody(*m_book, *format, font, id));
    }
}

// Formula tokens refer to the ranges by position, and the ranges to the workbook entries by
// position, so both lists are written in their stored order.
void XlsWriter::appendExterns(Stream &s)
{
    if (!m_book->m_xls)
        return;
    Xls::BookKeep &k = *m_book->m_xls;
    for (int i = 0; i < k.supbooks.size(); ++i) {
        // The count is changed in a copy. It sits at offset 4, behind the four bytes of record
        // header.
        QByteArray records = k.supbooks.at(i);
        // The book's own sheets: their count as it is now.
        if (i == k.internalSupbook && records.size() >= 8)
            qToLittleEndian(quint16(m_book->sheetCount()), records.data() + 4);
        s.data += records;
    }
    if (k.sheetRanges.isEmpty())
        return;
    Stream b;
    b.u16(quint16(k.sheetRanges.size()));
    for (const Xls::BookKeep::SheetRange &r : qAsConst(k.sheetRanges)) {
        b.u16(r.supbook);
        b.u16(r.first);
        b.u16(r.last);
    }
    s.record(ExternSheetRecord, b.data);
}

void XlsWriter::appendSharedStrings(Stream &s)
{
    // Strings may run on into CONTINUE records, where a continued string starts again with its
    // flags byte.
    QByteArray current;
    QVector<QByteArray> pieces;
    {
        Stream head;
        // The head holds two counts: ten cells that use three different texts give 10 and 3.
        head.u32(m_textReferences);
        head.u32(quint32(m_sstTexts.size()));
        current = head.data;
    }
    auto flush = [&]() {
        pieces.append(current);
        current.clear();
    };
    // The strings must go out in this order, as the cells already hold their positions in the
    // list.
    for (const auto &entry : qAsConst(m_sstTexts)) {
        const QString text = m_book->textAt(entry.first).left(Worksheet::MaxCellTextLength);
        const QByteArray &runs = entry.second;
        const bool wide = !fitsLatin1(text);
        // A string that would straddle records starts a record of its own: some readers lose
        // strings spread over more than two records.
        const int needed = 3 + text.size() * (wide ? 2 : 1) + (runs.isEmpty() ? 0 : 2 + runs.size());
        // The size is 3 bytes for length and flags, then the characters, then the runs with their
        // count: 10 wide characters need 23. The second condition keeps the first record from
        // going out with nothing but its 8-byte head.
        if (current.size() + needed > MaxRecordBody && current.size() > 8)
            flush();
        Stream h;
        h.u16(quint16(text.size()));
        h.u8(quint8((wide ? 0x01 : 0) | (runs.isEmpty() ? 0 : 0x08)));
        // Each run takes four bytes, so 12 bytes are written as 3 runs.
        if (!runs.isEmpty())
            h.u16(quint16(runs.size() / 4));
        current += h.data;
        int done = 0;
        const int charSize = wide ? 2 : 1;
        while (done < text.size()) {
            // The division rounds down, so a two-byte character is never split: with one byte left
            // the room is 0 and a new record starts.
            int room = (MaxRecordBody - current.size()) / charSize;
            if (room <= 0) {
                flush();
                // The repeated flags byte tells only the character width, not that there are runs,
                // and takes one byte of the new record's room.
                current.append(char(wide ? 1 : 0));
                room = (MaxRecordBody - 1) / charSize;
            }
            const int n = std::min(room, text.size() - done);
            if (wide) {
                Stream c;
                for (int k = 0; k < n; ++k)
                    c.u16(text.at(done + k).unicode());
                current += c.data;
            } else {
                current += text.mid(done, n).toLatin1();
            }
            done += n;
        }
        // The runs follow the characters and go on into the next record as they are.
        for (int at = 0; at < runs.size();) {
            if (current.size() >= MaxRecordBody)
                flush();
            const int n = std::min(runs.size() - at, MaxRecordBody - current.size());
            current += runs.mid(at, n);
            at += n;
        }
    }
    // The last piece is still open here. With no strings at all this writes the head alone, so the
    // table is never missing.
    flush();
    for (int i = 0; i < pieces.size(); ++i) {
        // The headers are written by hand because the split was chosen above, at places a reader
        // can continue from.
        s.u16(i == 0 ? SstRecord : ContinueRecord);
        s.u16(quint16(pieces.at(i).size()));
        s.data += pieces.at(i);
    }
}

// Called twice by save, first with zero offsets to learn the length. Both calls must give the same
// number of bytes, which holds because each offset takes four bytes whatever its value.
QByteArray XlsWriter::globals(const QVector<quint32> &sheetOffsets)
{
    const Xls::Layout layout = writingLayout(
        m_book->m_xls ? &m_book->m_xls->globals : nullptr,
        {Xls::GlobalsBof, Xls::DateMode, Xls::Fonts, Xls::Formats, Xls::Xfs, Xls::Sheets, Xls::Externs,
         Xls::SharedStrings, Xls::GlobalsEof},
        {Xls::GlobalsBof, Xls::GlobalsDefaults, Xls::DateMode, Xls::Fonts, Xls::Formats, Xls::Xfs, Xls::Styles,
         Xls::Sheets, Xls::Externs, Xls::SharedStrings, Xls::GlobalsEof});
    Stream s;
    for (const Xls::Piece &piece : qAsConst(layout)) {
        switch (piece.marker) {
        case Xls::RawRecords:
            s.data += piece.records;
            break;
        case Xls::GlobalsBof:
            appendBof(s, 0x0005);
            break;
        case Xls::GlobalsDefaults: {
            Stream codepage;
            codepage.u16(1200); // UTF-16
            s.record(CodepageRecord, codepage.data);
            Stream b;
            b.u16(0);
            b.u16(0);
            b.u16(0x4000);
            b.u16(0x2000);
            b.u16(0x0038);
            b.u16(0);
            b.u16(0);
            b.u16(1);
            b.u16(0x0258);
            s.record(Window1Record, b.data);
            break;
        }
        case Xls::DateMode: {
            Stream b;
            b.u16(m_book->uses1904Dates() ? 1 : 0);
            s.record(DateModeRecord, b.data);
            break;
        }
        case Xls::Fonts:
            appendFonts(s);
            break;
        case Xls::Formats:
            appendFormats(s);
            break;
        case Xls::Xfs:
            appendXfs(s);
            break;
        case Xls::Styles: {
            Stream b;
            b.u16(0x8000);
            b.u8(0);
            b.u8(0xFF);
            s.record(StyleRecord, b.data);
            break;
        }
        case Xls::Sheets:
            for (int i = 0; i < m_book->sheetCount(); ++i) {
                const Workbook::SheetEntry &entry = m_book->m_sheets[size_t(i)];
                Stream b;
                b.u32(i < sheetOffsets.size() ? sheetOffsets.at(i) : 0);
                // A visibility kept from the file wins over the hidden flag, so a value other than
                // plain hidden is not lost.
                b.u8(entry.xlsVisibility ? entry.xlsVisibility : (entry.hidden ? 1 : 0));
                // The file's sheet type goes only with a stream copied as it was; a sheet written
                // anew is a worksheet, type 0.
                b.u8(entry.xlsStream.isEmpty() ? 0 : entry.xlsType);
                appendUnicode8(b, entry.name);
                s.record(BoundSheetRecord, b.data);
            }
            break;
        case Xls::Externs:
            appendExterns(s);
            break;
        case Xls::SharedStrings:
            appendSharedStrings(s);
            break;
        case Xls::GlobalsEof:
            s.record(EofRecord, QByteArray());
            break;
        default:
            break;
        }
    }
    return s.data;
}

void XlsWriter::appendCell(Stream &s, Worksheet *sheet, int row, const Worksheet::Cell &cell)
{
    const quint16 xf = xfIndex(cell.format);
    Stream b;
    appendCellHeader(b, row, cell.column, xf);
    // The formula is tested before the kind, because for a formula cell the kind describes only
    // its last value.
    if (cell.hasFormula) {
        const quint64 key = cellKey(row, cell.column);
        const QString text = sheet->m_formulas.value(key);
        const Xls::SheetKeep::Formula *kept = nullptr;
        if (sheet->m_xls) {
            auto it = sheet->m_xls->formulas.constFind(key);
            if (it != sheet->m_xls->formulas.constEnd())
                kept = &*it;
        }
        QByteArray tokens;
        // Tokens kept from the file are used as they are; only a formula without them is compiled
        // from its text.
        if (!kept && !compileFormula(m_book, text, &tokens)) {
            // What cannot be written as a formula is kept as its text.
            b.u32(sstIndex(m_book->internText(QLatin1Char('=') + text)));
            // The cell becomes a plain text such as "=A1+B1", so the expression is not lost though
            // it no longer computes.
            s.record(LabelSstRecord, b.data);
            return;
        }
        // The last computed value, as far as the cell knows it.
        QString cachedText;
        // Only a kept formula has a value worth storing; a newly compiled one takes the default
        // branch. The value fills 8 bytes: a double, or a type in the lowest byte with 0xFFFF on
        // top to tell it from a number. True is 0x00010001 and the error 0x002A0002.
        switch (kept ? cell.kind : int(Worksheet::EmptyCell)) {
        case Worksheet::NumberCell:
            b.f64(cell.number);
            break;
        case Worksheet::BooleanCell:
            b.u32(0x00000001 | (cell.number != 0.0 ? 0x10000 : 0));
            b.u32(0xFFFF0000);
            break;
        case Worksheet::ErrorCell:
            b.u32(0x00000002 | (0x2A << 16));
            b.u32(0xFFFF0000);
            break;
        case Worksheet::TextCell:
            cachedText = m_book->textAt(cell.text);
            // Type 0 promises that a string record follows, so an empty text uses type 3, which
            // needs none.
            b.u32(cachedText.isEmpty() ? 0x00000003 : 0x00000000);
            b.u32(0xFFFF0000);
            break;
        default:
            b.u32(0x00000003);
            b.u32(0xFFFF0000);
            break;
        }
        if (kept) {
            b.data += kept->tokens;
        } else {
            b.u16(0x0002); // computed when the file is opened
            b.u32(0);
            b.u16(quint16(tokens.size()));
            b.data += tokens;
        }
        s.record(FormulaRecord, b.data);
        // The records that belong to the formula must stand right behind it, and the string with
        // its text result after those.
        if (kept)
            s.data += kept->following;
        if (!cachedText.isEmpty()) {
            Stream str;
            appendUnicode16(str, cachedText);
            s.record(StringRecord, str.data);
        }
        return;
    }
    switch (cell.kind) {
    case Worksheet::NumberCell:
        b.f64(cell.number);
        s.record(NumberRecord, b.data);
        break;
    case Worksheet::TextCell:
        // Readers choke on empty strings in the table; an empty text is a blank cell.
        if (m_book->textAt(cell.text).isEmpty()) {
            s.record(BlankRecord, b.data);
            break;
        }
        // A cell without kept formatting runs gives an empty value and so shares the plain entry
        // of its text.
        b.u32(sstIndex(cell.text, sheet->m_xls ? sheet->m_xls->richTexts.value(cellKey(row, cell.column))
                                                : QByteArray()));
        s.record(LabelSstRecord, b.data);
        break;
    case Worksheet::BooleanCell:
        // Booleans and errors share one record: first the value, then 0 for a boolean or 1 for an
        // error.
        b.u8(cell.number != 0.0 ? 1 : 0);
        b.u8(0);
        s.record(BoolErrRecord, b.data);
        break;
    case Worksheet::ErrorCell:
        b.u8(0x2A); // #N/A
        b.u8(1);
        s.record(BoolErrRecord, b.data);
        break;
    default:
        // A cell without a value is still written, as its record carries the cell's format.
        s.record(BlankRecord, b.data);
        break;
    }
}

void XlsWriter::appendCells(Stream &s, Worksheet *sheet)
{
    // Rows past the format's limit are left out. The smaller value is taken before the cast, so a
    // huge row count cannot overflow the int.
    const int rowCount = int(std::min<size_t>(sheet->m_rows.size(), size_t(Worksheet::MaxXlsRows)));
    // Rows go in blocks of 32, each block's row records ahead of its cells: 40 rows give the
    // blocks 0 to 31 and 32 to 39.
    for (int blockStart = 0; blockStart < rowCount; blockStart += 32) {
        const int blockEnd = std::min(rowCount, blockStart + 32);
        for (int r = blockStart; r < blockEnd; ++r) {
            const Worksheet::Row &row = sheet->m_rows[size_t(r)];
            if (row.cells.empty() && !row.hasLayout && !row.format)
                continue;
            Stream b;
            b.u16(quint16(r));
            // The record holds the first used column and the one after the last, taken from the
            // ends of the list, so the cells have to be in column order.
            b.u16(row.cells.empty() ? 0 : row.cells.front().column);
            b.u16(row.cells.empty() ? 0 : quint16(row.cells.back().column + 1));
            const bool customHeight = row.height >= 0.0;
            // Heights are in twentieths of a point, so 15 points give 300, held to at most 8192. A
            // negative height means none was set.
            b.u16(customHeight ? quint16(std::clamp(std::lround(row.height * 20.0), 0L, 8192L)) : 0x00FF);
            b.u16(0);
            b.u16(0);
            quint32 flags = 0x0100 | row.xlsFlags;
            if (row.hidden)
                flags |= 0x0020;
            if (customHeight)
                flags |= 0x0040;
            // Bit 0x0080 tells that the row has a format, with its index from bit 16 on: format 2
            // in a new book is 17 and adds 0x00110000. Without one, the index is that of the first
            // cell format.
            if (row.format) {
                flags |= 0x0080;
                flags |= quint32(xfIndex(row.format) & 0x0FFF) << 16;
            } else {
                flags |= quint32(styleXfCount(*m_book) & 0x0FFF) << 16;
            }
            b.u32(flags);
            s.record(RowRecord, b.data);
        }
        for (int r = blockStart; r < blockEnd; ++r) {
            for (const Worksheet::Cell &cell : sheet->m_rows[size_t(r)].cells)
                appendCell(s, sheet, r, cell);
        }
    }
}

// Streaming a sheet also collects its texts and sheet references for the globals, so it has to
// come before globals is called.
QByteArray XlsWriter::sheetStream(Worksheet *sheet, bool selected)
{
    const Xls::Layout layout = writingLayout(
        sheet->m_xls ? &sheet->m_xls->layout : nullptr,
        {Xls::SheetBof, Xls::ColumnInfos, Xls::Dimensions, Xls::Cells, Xls::Merges, Xls::Links, Xls::SheetEof},
        {Xls::SheetBof, Xls::DefaultColumnWidth, Xls::ColumnInfos, Xls::Dimensions, Xls::Cells, Xls::Window,
         Xls::Merges, Xls::Links, Xls::SheetEof});
    Stream s;
    for (const Xls::Piece &piece : qAsConst(layout)) {
        switch (piece.marker) {
        case Xls::RawRecords:
            s.data += piece.records;
            break;
        case Xls::SheetBof:
            appendBof(s, 0x0010);
            break;
        case Xls::DefaultColumnWidth: {
            Stream b;
            b.u16(8);
            s.record(DefColWidthRecord, b.data);
            break;
        }
        case Xls::ColumnInfos:
            for (const Worksheet::ColumnLayout &c : qAsConst(sheet->m_columns)) {
                // A column range that starts past the limit is dropped, while one that only ends
                // past it is cut to the last column.
                if (c.first >= Worksheet::MaxXlsColumns)
                    continue;
                Stream b;
                b.u16(quint16(c.first));
                b.u16(quint16(std::min(c.last, Worksheet::MaxXlsColumns - 1)));
                const double width = c.width >= 0.0 ? c.width : sheet->m_defaultColumnWidth;
                // Widths are in 1/256 of a character: 8.5 gives 2176. A negative width means the
                // sheet's default.
                b.u16(quint16(std::clamp(std::lround(width * 256.0), 0L, 65535L)));
                b.u16(xfIndex(c.format));
                b.u16(quint16(c.xlsFlags | (c.hidden ? 0x0001 : 0x0000)));
                b.u16(0);
                s.record(ColInfoRecord, b.data);
            }
            break;
        case Xls::Dimensions: {
            Stream b;
            b.u32(quint32(sheet->firstUsedRow()));
            // The limit is used without subtracting one because the record stores the row after
            // the last used one; the columns below work alike.
            b.u32(quint32(std::min(sheet->endRow(), Worksheet::MaxXlsRows)));
            b.u16(quint16(sheet->firstUsedColumn()));
            b.u16(quint16(std::min(sheet->endColumn(), Worksheet::MaxXlsColumns)));
            b.u16(0);
            s.record(DimensionsRecord, b.data);
            break;
        }
        case Xls::Cells:
            appendCells(s, sheet);
            break;
        case Xls::Window: {
            Stream b;
            b.u16(selected ? 0x06B6 : 0x00B6);
            b.u16(0);
            b.u16(0);
            b.u16(64);
            b.u16(0);
            b.u16(0);
            b.u16(0);
            b.u32(0);
            s.record(Window2Record, b.data);
            break;
        }
        case Xls::Merges: {
            QVector<Worksheet::Range> merges;
            for (const Worksheet::Range &m : qAsConst(sheet->m_merges)) {
                // A merge that reaches past the limits is left out whole rather than cut.
                if (m.lastRow < Worksheet::MaxXlsRows && m.lastColumn < Worksheet::MaxXlsColumns)
                    merges.append(m);
            }
            // With 1026 ranges a body is 2 + 1026 * 8 = 8210 bytes, within a BIFF8 record. 2000
            // merges give records of 1026 and 974.
            for (int start = 0; start < merges.size(); start += 1026) {
                Stream b;
                const int n = std::min(1026, merges.size() - start);
                b.u16(quint16(n));
                for (int i = start; i < start + n; ++i) {
                    b.u16(quint16(merges.at(i).firstRow));
                    b.u16(quint16(merges.at(i).lastRow));
                    b.u16(quint16(merges.at(i).firstColumn));
                    b.u16(quint16(merges.at(i).lastColumn));
                }
                s.record(MergedCellsRecord, b.data);
            }
            break;
        }
        case Xls::Links:
            for (const Worksheet::Link &link : qAsConst(sheet->m_links)) {
                // A link's kept records are written unchanged and replace the record built below,
                // so both are never written for one link.
                if (link.extra && !link.extra->xlsRecords.isEmpty()) {
                    s.data += link.extra->xlsRecords;
                    continue;
                }
                if (link.range.lastRow >= Worksheet::MaxXlsRows || link.range.lastColumn >= Worksheet::MaxXlsColumns)
                    continue;
                s.record(HyperlinkRecord, hyperlinkRecord(link.address, link.location(), link.range));
            }
            break;
        case Xls::SheetEof:
            s.record(EofRecord, QByteArray());
            break;
        default:
            break;
        }
    }
    return s.data;
}

// The sheets are built first, then the globals twice, then the compound file in memory; the disk
// is touched only after that. Each failure sets the book's error and returns false.
bool XlsWriter::save(const QString &path)
{
    QVector<QByteArray> sheets;
    // The string table starts empty for each save; entries left from an earlier one would shift
    // the indexes and raise the counts.
    m_textReferences = 0;
    m_sstIndex.clear();
    m_sstTexts.clear();
    m_sstRichIndex.clear();
    int selected = -1;
    for (int i = 0; i < m_book->sheetCount(); ++i) {
        const Workbook::SheetEntry &entry = m_book->m_sheets[size_t(i)];
        // A sheet kept as a raw stream is copied byte for byte and never becomes the selected one.
        if (!entry.xlsStream.isEmpty()) {
            sheets.append(entry.xlsStream);
            continue;
        }
        Worksheet *sheet = m_book->sheetAt(i);
        if (!sheet) {
            m_book->setError(QStringLiteral("The sheet '%1' cannot be written").arg(m_book->sheetName(i)));
            return false;
        }
        if (selected < 0)
            selected = i;
        sheets.append(sheetStream(sheet, i == selected));
    }
    if (sheets.isEmpty()) {
        m_book->setError(QStringLiteral("A workbook needs at least one sheet"));
        return false;
    }
    // The sheet positions depend on the length of the globals, which do not depend on the positions.
    const QByteArray draft = globals(QVector<quint32>(sheets.size(), 0));
    QVector<quint32> offsets;
    // The first sheet begins right after the globals: with globals of 1000 bytes and sheets of 300
    // and 500, the offsets are 1000 and 1300.
    quint32 position = quint32(draft.size());
    for (const QByteArray &sheet : qAsConst(sheets)) {
        offsets.append(position);
        position += quint32(sheet.size());
    }
    QByteArray stream = globals(offsets);
    for (const QByteArray &sheet : qAsConst(sheets))
        stream += sheet;
    // Spreadsheet programs expect the workbook stream in regular sectors, not in the compound
    // file's mini stream; padding it to the mini stream's limit keeps it there. Readers stop at
    // the last EOF record.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));

    // A loaded file keeps its other streams (document properties and the like).
    CompoundFile container;
    // The container is copied, so replacing the workbook stream leaves the one kept in the book as
    // it was.
    if (m_book->m_xls)
        container = m_book->m_xls->container;
    container.setStream(QStringLiteral("Workbook"), stream);
    const QByteArray bytes = container.write();
    // The finished bytes already hold the stream, so this copy can go before the file is written.
    if (CompoundFile::Entry *e = container.stream(QStringLiteral("Workbook")))
        e->data.clear();

    // The data goes to a temporary file that replaces the target only at commit, so a failure
    // before that leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_book->setError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // The system's reason where the file's own tells none.
        const int code = errno;
        // The system's error code was saved before these calls, since they may change it.
        QString reason = file.errorString();
        if (file.error() == QFileDevice::NoError || reason.isEmpty() || reason == QLatin1String("Unknown error"))
            reason = QString::fromLocal8Bit(std::strerror(code));
        m_book->setError(QStringLiteral("Cannot write '%1': %2").arg(path, reason));
        return false;
    }
    // On the disk before it takes the old file's place: the save file's own sync at its commit
    // reports no failure.
    const QString notOnDisk = WriterBuffer::syncWholeFile(file.handle(), path);
    if (!notOnDisk.isEmpty()) {
        // This gives up the temporary file, so the old file is not replaced by one that may not be
        // on the disk.
        file.cancelWriting();
        m_book->setError(QStringLiteral("Cannot write '%1': %2").arg(path, notOnDisk));
        return false;
    }
    if (!file.commit()) {
        m_book->setError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
