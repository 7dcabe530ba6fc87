#include "io/workbook/XlsWriter.h"

#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The first cell format in the file; the 15 before it are the cell styles every workbook has.
constexpr int FirstCellXf = 15;
constexpr int MaxRecordData = 8224;

class Stream
{
public:
    QByteArray data;

    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
    }
    void record(quint16 type, const QByteArray &body)
    {
        // Bodies above the record limit continue in CONTINUE records.
        int offset = 0;
        quint16 t = type;
        do {
            const int size = std::min(MaxRecordData, body.size() - offset);
            u16(t);
            u16(quint16(size));
            data.append(body.constData() + offset, size);
            offset += size;
            t = 0x003C;
        } while (offset < body.size());
    }
};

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
        for (const QChar c : t)
            s.u16(c.unicode());
    }
}

// XLUnicodeString: 16-bit length, flags, characters.
void appendUnicode16(Stream &s, const QString &text)
{
    const QString t = text.left(32767);
    s.u16(quint16(t.size()));
    appendFlagsAndCharacters(s, t);
}

// ShortXLUnicodeString: 8-bit length, flags, characters.
void appendUnicode8(Stream &s, const QString &text)
{
    const QString t = text.left(255);
    s.u8(quint8(t.size()));
    appendFlagsAndCharacters(s, t);
}

void appendCellHeader(Stream &s, int row, int column, quint16 xf)
{
    s.u16(quint16(row));
    s.u16(quint16(column));
    s.u16(xf);
}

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

QByteArray hyperlinkRecord(const QString &address, const Worksheet::Range &range)
{
    static const quint8 tail[8] = {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
    Stream s;
    s.u16(quint16(range.firstRow));
    s.u16(quint16(range.lastRow));
    s.u16(quint16(range.firstColumn));
    s.u16(quint16(range.lastColumn));
    s.data += guidBytes(0x79EAC9D0, 0xBAF9, 0x11CE, tail); // standard link
    s.u32(2);
    if (address.startsWith(QLatin1Char('#'))) {
        // A place inside the workbook.
        const QString location = address.mid(1);
        s.u32(0x08);
        s.u32(quint32(location.size() + 1));
        for (const QChar c : location)
            s.u16(c.unicode());
        s.u16(0);
        return s.data;
    }
    s.u32(0x03); // has a moniker, absolute
    s.data += guidBytes(0x79EAC9E0, 0xBAF9, 0x11CE, tail); // URL moniker
    s.u32(quint32((address.size() + 1) * 2));
    for (const QChar c : address)
        s.u16(c.unicode());
    s.u16(0);
    return s.data;
}

} // namespace

XlsWriter::XlsWriter(Workbook *book)
    : m_book(book)
{
}

quint32 XlsWriter::sstIndex(quint32 textIndex)
{
    ++m_textReferences;
    if (m_sstIndex.size() <= int(textIndex))
        m_sstIndex.insert(m_sstIndex.size(), int(textIndex) + 1024 - m_sstIndex.size(), -1);
    qint32 &slot = m_sstIndex[int(textIndex)];
    if (slot < 0) {
        slot = m_sstTexts.size();
        m_sstTexts.append(textIndex);
    }
    return quint32(slot);
}

int XlsWriter::fontRecordIndex(int fontIndex) const
{
    // Font index 4 does not exist in the format: the fifth record is number 5.
    if (fontIndex <= 0)
        return 0;
    return fontIndex + 4;
}

QByteArray XlsWriter::globals(const QVector<quint32> &sheetOffsets, int *boundSheetPatch)
{
    Stream s;
    {
        Stream b;
        b.u16(0x0600);
        b.u16(0x0005);
        b.u16(0x0DBB);
        b.u16(0x07CC);
        b.u32(0);
        b.u32(0x06);
        s.record(0x0809, b.data);
    }
    {
        Stream b;
        b.u16(1200); // UTF-16
        s.record(0x0042, b.data);
    }
    {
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
        s.record(0x003D, b.data);
    }
    {
        Stream b;
        b.u16(m_book->uses1904Dates() ? 1 : 0);
        s.record(0x0022, b.data);
    }
    auto fontRecord = [&](const WorkbookFont &font) {
        Stream b;
        b.u16(quint16(std::lround(std::max(1.0, font.size()) * 20)));
        quint16 flags = 0;
        if (font.bold())
            flags |= 0x01; // older readers look here rather than at the weight
        if (font.italic())
            flags |= 0x02;
        if (font.strikeOut())
            flags |= 0x08;
        b.u16(flags);
        b.u16(font.colorIndex() >= 0 && font.colorIndex() < 0x7FFF ? quint16(font.colorIndex()) : 0x7FFF);
        b.u16(font.bold() ? 700 : 400);
        b.u16(0);
        b.u8(font.underline() ? 1 : 0);
        b.u8(quint8(std::max(0, font.family())));
        b.u8(0);
        b.u8(0);
        appendUnicode8(b, font.name().isEmpty() ? QStringLiteral("Arial") : font.name());
        s.record(0x0031, b.data);
    };
    const WorkbookFont *firstFont = m_book->fontAt(0);
    for (int i = 0; i < 4; ++i)
        fontRecord(*firstFont);
    for (int i = 1; i < m_book->fontCount(); ++i)
        fontRecord(*m_book->fontAt(i));

    // Custom number formats get ids from 164 on.
    int nextId = 164;
    for (int i = 0; i < m_book->formatCount(); ++i) {
        const QString code = m_book->formatAt(i)->numberFormatCode();
        if (code.isEmpty() || m_formatIds.contains(code))
            continue;
        m_formatIds.insert(code, nextId);
        Stream b;
        b.u16(quint16(nextId));
        appendUnicode16(b, code);
        s.record(0x041E, b.data);
        ++nextId;
    }

    auto xfRecord = [&](int font, int numberFormat, bool style) {
        Stream b;
        b.u16(quint16(font));
        b.u16(quint16(numberFormat));
        b.u16(style ? 0xFFF5 : 0x0001);
        b.u8(0x20);
        b.u8(0);
        b.u8(0);
        b.u8(style ? 0x00 : 0xFC);
        b.u32(0);
        b.u32(0);
        b.u16(0x20C0);
        s.record(0x00E0, b.data);
    };
    for (int i = 0; i < FirstCellXf; ++i)
        xfRecord(0, 0, true);
    for (int i = 0; i < m_book->formatCount(); ++i) {
        const WorkbookFormat *format = m_book->formatAt(i);
        const int fontIndex = std::max(0, m_book->fontIndex(format->font()));
        const int id = format->numberFormatCode().isEmpty() ? format->numberFormatId()
                                                            : m_formatIds.value(format->numberFormatCode());
        xfRecord(fontRecordIndex(fontIndex), id, false);
    }
    {
        Stream b;
        b.u16(0x8000);
        b.u8(0);
        b.u8(0xFF);
        s.record(0x0293, b.data);
    }

    *boundSheetPatch = s.data.size();
    for (int i = 0; i < m_book->sheetCount(); ++i) {
        Stream b;
        b.u32(i < sheetOffsets.size() ? sheetOffsets.at(i) : 0);
        b.u8(0);
        b.u8(0);
        appendUnicode8(b, m_book->sheetName(i));
        s.record(0x0085, b.data);
    }

    // The string table; strings may run on into CONTINUE records, where a continued string
    // starts again with its flags byte.
    QByteArray current;
    QVector<QByteArray> pieces;
    {
        Stream head;
        head.u32(m_textReferences);
        head.u32(quint32(m_sstTexts.size()));
        current = head.data;
    }
    auto flush = [&]() {
        pieces.append(current);
        current.clear();
    };
    for (quint32 textIndex : qAsConst(m_sstTexts)) {
        const QString text = m_book->textAt(textIndex).left(32767);
        const bool wide = !fitsLatin1(text);
        // A string that would straddle records starts a record of its own: some readers lose
        // strings spread over more than two records.
        const int needed = 3 + text.size() * (wide ? 2 : 1);
        if (current.size() + needed > MaxRecordData && current.size() > 8)
            flush();
        Stream h;
        h.u16(quint16(text.size()));
        h.u8(wide ? 1 : 0);
        current += h.data;
        int done = 0;
        const int charSize = wide ? 2 : 1;
        while (done < text.size()) {
            int room = (MaxRecordData - current.size()) / charSize;
            if (room <= 0) {
                flush();
                current.append(char(wide ? 1 : 0));
                room = (MaxRecordData - 1) / charSize;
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
    }
    flush();
    for (int i = 0; i < pieces.size(); ++i) {
        s.u16(i == 0 ? 0x00FC : 0x003C);
        s.u16(quint16(pieces.at(i).size()));
        s.data += pieces.at(i);
    }
    s.record(0x000A, QByteArray());
    return s.data;
}

QByteArray XlsWriter::sheetStream(Worksheet *sheet, bool selected)
{
    Stream s;
    {
        Stream b;
        b.u16(0x0600);
        b.u16(0x0010);
        b.u16(0x0DBB);
        b.u16(0x07CC);
        b.u32(0);
        b.u32(0x06);
        s.record(0x0809, b.data);
    }
    {
        Stream b;
        b.u16(8);
        s.record(0x0055, b.data);
    }
    for (const Worksheet::ColumnLayout &c : qAsConst(sheet->m_columns)) {
        if (c.first >= Worksheet::MaxXlsColumns)
            continue;
        Stream b;
        b.u16(quint16(c.first));
        b.u16(quint16(std::min(c.last, Worksheet::MaxXlsColumns - 1)));
        const double width = c.width >= 0.0 ? c.width : sheet->m_defaultColumnWidth;
        b.u16(quint16(std::clamp(std::lround(width * 256.0), 0L, 65535L)));
        b.u16(quint16(FirstCellXf + int(c.format)));
        b.u16(c.hidden ? 0x0001 : 0x0000);
        b.u16(0);
        s.record(0x007D, b.data);
    }
    const int endRow = std::min(sheet->endRow(), Worksheet::MaxXlsRows);
    {
        Stream b;
        b.u32(quint32(sheet->firstUsedRow()));
        b.u32(quint32(endRow));
        b.u16(quint16(sheet->firstUsedColumn()));
        b.u16(quint16(std::min(sheet->endColumn(), Worksheet::MaxXlsColumns)));
        b.u16(0);
        s.record(0x0200, b.data);
    }
    const int rowCount = int(std::min<size_t>(sheet->m_rows.size(), size_t(Worksheet::MaxXlsRows)));
    for (int blockStart = 0; blockStart < rowCount; blockStart += 32) {
        const int blockEnd = std::min(rowCount, blockStart + 32);
        for (int r = blockStart; r < blockEnd; ++r) {
            const Worksheet::Row &row = sheet->m_rows[size_t(r)];
            if (row.cells.empty() && !row.hasLayout && !row.format)
                continue;
            Stream b;
            b.u16(quint16(r));
            b.u16(row.cells.empty() ? 0 : row.cells.front().column);
            b.u16(row.cells.empty() ? 0 : quint16(row.cells.back().column + 1));
            const bool customHeight = row.height >= 0.0;
            b.u16(customHeight ? quint16(std::clamp(std::lround(row.height * 20.0), 0L, 8192L)) : 0x00FF);
            b.u16(0);
            b.u16(0);
            quint32 flags = 0x0100;
            if (row.hidden)
                flags |= 0x0020;
            if (customHeight)
                flags |= 0x0040;
            if (row.format) {
                flags |= 0x0080;
                flags |= quint32((FirstCellXf + row.format) & 0x0FFF) << 16;
            } else {
                flags |= quint32(FirstCellXf) << 16;
            }
            b.u32(flags);
            s.record(0x0208, b.data);
        }
        for (int r = blockStart; r < blockEnd; ++r) {
            const Worksheet::Row &row = sheet->m_rows[size_t(r)];
            for (const Worksheet::Cell &cell : row.cells) {
                const quint16 xf = quint16(FirstCellXf + int(cell.format));
                Stream b;
                appendCellHeader(b, r, cell.column, xf);
                if (cell.hasFormula) {
                    const QString expression = QLatin1Char('=') + sheet->readFormula(r, cell.column);
                    b.u32(sstIndex(m_book->internText(expression)));
                    s.record(0x00FD, b.data);
                    continue;
                }
                switch (cell.kind) {
                case Worksheet::NumberCell:
                    b.f64(cell.number);
                    s.record(0x0203, b.data);
                    break;
                case Worksheet::TextCell:
                    // Readers choke on empty strings in the table; an empty text is a blank cell.
                    if (m_book->textAt(cell.text).isEmpty()) {
                        s.record(0x0201, b.data);
                        break;
                    }
                    b.u32(sstIndex(cell.text));
                    s.record(0x00FD, b.data);
                    break;
                case Worksheet::BooleanCell:
                    b.u8(cell.number != 0.0 ? 1 : 0);
                    b.u8(0);
                    s.record(0x0205, b.data);
                    break;
                case Worksheet::ErrorCell:
                    b.u8(0x2A); // #N/A
                    b.u8(1);
                    s.record(0x0205, b.data);
                    break;
                default:
                    s.record(0x0201, b.data);
                    break;
                }
            }
        }
    }
    {
        Stream b;
        b.u16(selected ? 0x06B6 : 0x00B6);
        b.u16(0);
        b.u16(0);
        b.u16(64);
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        s.record(0x023E, b.data);
    }
    QVector<Worksheet::Range> merges;
    for (const Worksheet::Range &m : qAsConst(sheet->m_merges)) {
        if (m.lastRow < Worksheet::MaxXlsRows && m.lastColumn < Worksheet::MaxXlsColumns)
            merges.append(m);
    }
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
        s.record(0x00E5, b.data);
    }
    for (const Worksheet::Link &link : qAsConst(sheet->m_links)) {
        if (link.range.lastRow >= Worksheet::MaxXlsRows || link.range.lastColumn >= Worksheet::MaxXlsColumns)
            continue;
        const QString address = link.address == link.location && !link.location.isEmpty()
            ? QLatin1Char('#') + link.location
            : link.address;
        s.record(0x01B8, hyperlinkRecord(address, link.range));
    }
    s.record(0x000A, QByteArray());
    return s.data;
}

QByteArray XlsWriter::compoundFile(const QByteArray &workbookStream)
{
    constexpr quint32 FreeSect = 0xFFFFFFFF;
    constexpr quint32 EndOfChain = 0xFFFFFFFE;
    constexpr quint32 FatSect = 0xFFFFFFFD;
    constexpr quint32 DifSect = 0xFFFFFFFC;
    constexpr int SectorSize = 512;

    // Streams below 4096 bytes would belong in the mini stream; padding keeps them in regular
    // sectors, and readers stop at the workbook's last EOF record.
    QByteArray stream = workbookStream;
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const int streamSectors = (stream.size() + SectorSize - 1) / SectorSize;
    stream.append(QByteArray(streamSectors * SectorSize - stream.size(), '\0'));

    int fatSectors = 1;
    int difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
        const int total = streamSectors + 1 + fatSectors + difatSectors;
        const int needed = (total + 127) / 128;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const quint32 directorySector = quint32(streamSectors);
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + quint32(fatSectors);
    const int totalSectors = streamSectors + 1 + fatSectors + difatSectors;

    QVector<quint32> fat(fatSectors * 128, FreeSect);
    for (int i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? quint32(i + 1) : EndOfChain;
    fat[int(directorySector)] = EndOfChain;
    for (int i = 0; i < fatSectors; ++i)
        fat[int(firstFat) + i] = FatSect;
    for (int i = 0; i < difatSectors; ++i)
        fat[int(firstDifat) + i] = DifSect;
    Q_UNUSED(totalSectors)

    Stream out;
    out.data.reserve(SectorSize * (totalSectors + 1));
    static const quint8 signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    out.data.append(reinterpret_cast<const char *>(signature), 8);
    out.data.append(QByteArray(16, '\0'));
    out.u16(0x003E);
    out.u16(0x0003);
    out.u16(0xFFFE);
    out.u16(9);
    out.u16(6);
    out.data.append(QByteArray(6, '\0'));
    out.u32(0);
    out.u32(quint32(fatSectors));
    out.u32(directorySector);
    out.u32(0);
    out.u32(4096);
    out.u32(EndOfChain);
    out.u32(0);
    out.u32(difatSectors ? firstDifat : EndOfChain);
    out.u32(quint32(difatSectors));
    for (int i = 0; i < 109; ++i)
        out.u32(i < fatSectors ? firstFat + quint32(i) : FreeSect);

    out.data += stream;

    auto directoryEntry = [&](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        Stream e;
        for (const QChar c : name)
            e.u16(c.unicode());
        e.data.append(QByteArray(64 - e.data.size(), '\0'));
        e.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.u8(type);
        e.u8(1); // black
        e.u32(FreeSect);
        e.u32(FreeSect);
        e.u32(child);
        e.data.append(QByteArray(16 + 4 + 16, '\0'));
        e.u32(start);
        e.u32(size);
        e.u32(0);
        out.data += e.data;
    };
    directoryEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    directoryEntry(QStringLiteral("Workbook"), 2, FreeSect, 0, quint32(workbookStream.size() < 4096 ? 4096 : workbookStream.size()));
    directoryEntry(QString(), 0, FreeSect, 0, 0);
    directoryEntry(QString(), 0, FreeSect, 0, 0);

    for (quint32 entry : qAsConst(fat))
        out.u32(entry);
    for (int d = 0; d < difatSectors; ++d) {
        for (int k = 0; k < 127; ++k) {
            const int fatNumber = 109 + d * 127 + k;
            out.u32(fatNumber < fatSectors ? firstFat + quint32(fatNumber) : FreeSect);
        }
        out.u32(d + 1 < difatSectors ? firstDifat + quint32(d + 1) : EndOfChain);
    }
    return out.data;
}

bool XlsWriter::save(const QString &path)
{
    QVector<QByteArray> sheets;
    m_textReferences = 0;
    m_sstIndex.clear();
    m_sstTexts.clear();
    bool formulas = false;
    int selected = -1;
    for (int i = 0; i < m_book->sheetCount(); ++i) {
        Worksheet *sheet = m_book->sheetAt(i);
        if (!sheet) {
            m_book->setError(QStringLiteral("The sheet '%1' cannot be written").arg(m_book->sheetName(i)));
            return false;
        }
        formulas = formulas || !sheet->m_formulas.isEmpty();
        if (selected < 0)
            selected = i;
        sheets.append(sheetStream(sheet, i == selected));
    }
    if (sheets.isEmpty()) {
        m_book->setError(QStringLiteral("A workbook needs at least one sheet"));
        return false;
    }
    if (formulas)
        m_book->addWarning(QStringLiteral("Formulas cannot be written to .xls workbooks; they were written as text"));
    // The sheet positions depend on the length of the globals, which do not depend on the positions.
    int patch = 0;
    const QByteArray draft = globals(QVector<quint32>(sheets.size(), 0), &patch);
    QVector<quint32> offsets;
    quint32 position = quint32(draft.size());
    for (const QByteArray &sheet : qAsConst(sheets)) {
        offsets.append(position);
        position += quint32(sheet.size());
    }
    m_formatIds.clear();
    QByteArray stream = globals(offsets, &patch);
    for (const QByteArray &sheet : qAsConst(sheets))
        stream += sheet;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_book->setError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = compoundFile(stream);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_book->setError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
