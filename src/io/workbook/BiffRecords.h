#pragma once

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>

// Record types of the BIFF8 workbook stream, and little-endian reads that give 0 past the end.
namespace Biff {

enum RecordType : quint16 {
    // Cells of the first form (Excel 2), met in later books only from writers that mix forms.
    Integer2Record = 0x0002,
    Number2Record = 0x0003,
    Label2Record = 0x0004,
    BoolErr2Record = 0x0005,
    FormulaRecord = 0x0006,
    EofRecord = 0x000A,
    ExternSheetRecord = 0x0017,
    NameRecord = 0x0018,
    DateModeRecord = 0x0022,
    ExternNameRecord = 0x0023,
    FilepassRecord = 0x002F,
    FontRecord = 0x0031,
    ContinueRecord = 0x003C,
    Window1Record = 0x003D,
    CodepageRecord = 0x0042,
    DefColWidthRecord = 0x0055,
    CrnRecord = 0x005A,
    ColInfoRecord = 0x007D,
    BoundSheetRecord = 0x0085,
    MulRkRecord = 0x00BD,
    MulBlankRecord = 0x00BE,
    RStringRecord = 0x00D6, // Excel 5 and 95: a text with formatting runs
    DbCellRecord = 0x00D7,
    XfRecord = 0x00E0,
    MergedCellsRecord = 0x00E5,
    SstRecord = 0x00FC,
    LabelSstRecord = 0x00FD,
    ExtSstRecord = 0x00FF,
    SupBookRecord = 0x01AE,
    HyperlinkRecord = 0x01B8,
    DimensionsRecord = 0x0200,
    BlankRecord = 0x0201,
    NumberRecord = 0x0203,
    LabelRecord = 0x0204,
    BoolErrRecord = 0x0205,
    StringRecord = 0x0207,
    Formula3Record = 0x0206, // a FORMULA under the id of Excel 3, which some writers still use
    Formula4Record = 0x0406, // and of Excel 4
    RowRecord = 0x0208,
    IndexRecord = 0x020B,
    ArrayRecord = 0x0221,
    TableRecord = 0x0236,
    Window2Record = 0x023E,
    RkRecord = 0x027E,
    StyleRecord = 0x0293,
    FormatRecord = 0x041E,
    SharedFormulaRecord = 0x04BC,
    HyperlinkTooltipRecord = 0x0800,
    BofRecord = 0x0809,
};

inline quint16 u16At(const QByteArray &b, int at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

inline quint32 u32At(const QByteArray &b, int at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

inline double f64At(const QByteArray &b, int at)
{
    if (at < 0 || at + 8 > b.size())
        return 0.0;
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The most data one record holds; longer bodies go on in CONTINUE records.
constexpr int MaxRecordBody = 8224;

// Builds little-endian record bodies and whole records.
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
            const int size = std::min(MaxRecordBody, body.size() - offset);
            u16(t);
            u16(quint16(size));
            data.append(body.constData() + offset, size);
            offset += size;
            t = ContinueRecord;
        } while (offset < body.size());
    }
};

} // namespace Biff
