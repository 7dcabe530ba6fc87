#pragma once

#include "io/workbook/CompoundFile.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>

#include <QList>
#include <QPair>

// The bytes of an xls file as Excel 5 and 95 wrote them: a "Book" stream of BIFF5 records in a
// compound file, one sheet "Old" holding the text "older" in A1 and the number 2.5 in A2, then
// the records given (type, body), its texts in the code page given.
inline QByteArray excel95BookWith(const QList<QPair<int, QByteArray>> &records, int codePage = 1252)
{
    auto le16 = [](int v) {
        QByteArray b(2, '\0');
        qToLittleEndian(quint16(v), b.data());
        return b;
    };
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le64 = [](double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        QByteArray b(8, '\0');
        qToLittleEndian(bits, b.data());
        return b;
    };
    auto record = [&](int type, const QByteArray &body) { return le16(type) + le16(body.size()) + body; };
    auto cell = [&](int row, int column, int xf) { return le16(row) + le16(column) + le16(xf); };
    auto bof5 = [&](int kind) { return record(0x0809, le16(0x0500) + le16(kind) + le16(0x0DBB) + le16(0x07CC)); };
    QByteArray sheet = bof5(0x0010) + record(0x0204, cell(0, 0, 15) + le16(5) + QByteArray("older"))
                       + record(0x0203, cell(1, 0, 15) + le64(2.5));
    for (const auto &more : records)
        sheet += record(more.first, more.second);
    sheet += record(0x000A, {});
    auto globals = [&](quint32 at) {
        return bof5(0x0005) + record(0x0042, le16(codePage)) + record(0x0085, le32(at) + QByteArray("\0\0\x03Old", 6))
               + record(0x000A, {});
    };
    QByteArray stream = globals(quint32(globals(0).size())) + sheet;
    stream.append(QByteArray(4096 - stream.size(), '\0')); // as that program wrote them
    CompoundFile file;
    file.setStream(QStringLiteral("Book"), stream);
    return file.write();
}

// The same book of the two cells alone.
inline QByteArray excel95Book()
{
    return excel95BookWith({});
}
