#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ReadTable {
class CompactRowsAsRead;
}

// Reads vCard text (2.1, 3.0 and 4.0): one record per card, one column per property name
// (parameters included) in order of first appearance. Names are matched without regard to case,
// a column named as its name was first written; a name's second and later values in one card go
// to columns of their own, "name 2", "name 3" and so on. Values are read as their writers meant
// them: escapes undone, quoted-printable decoded in the character set named. Widget-free.
namespace VCardReader {

struct Result
{
    QStringList columns;
    QList<QStringList> records; // padded to the number of columns
    int begins = 0;
    int ends = 0;
};

// Told before every 100th line: the characters read so far, in whole hundreds, of the text's.
using Progress = std::function<void(qint64 done, qint64 total)>;

// rowsAsRead, when given, takes each card's record as the card ends (the records of the result
// stay empty): the table's compact rows, made as the read goes.
Result read(QString text, bool trim, bool simplify, const Progress &progress = Progress(),
            ReadTable::CompactRowsAsRead *rowsAsRead = nullptr);

} // namespace VCardReader
