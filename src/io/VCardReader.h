#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ReadTable {
class CompactRowsAsRead;
}

// Reads vCard text: one record per card, one column per property name (parameters included) in
// order of first appearance. Widget-free.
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
