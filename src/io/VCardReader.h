#pragma once

#include <QByteArray>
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

// Bytes of quoted-printable values read in one way: how many (bytes that their character set does
// not hold, or values read as Windows-1252), and the line of the file (from 1) of the first.
struct Tally
{
    QString encoding;
    qint64 count = 0;
    qint64 line = 0;
};

struct Result
{
    QStringList columns;
    QList<QStringList> records; // padded to the number of columns
    int begins = 0;
    int ends = 0;
    // Bytes of quoted-printable values that the character set they name does not hold, each read
    // as U+FFFD, by character set in the order met.
    QList<Tally> replaced;
    // Quoted-printable values that name no character set and whose bytes are not UTF-8: read as
    // Windows-1252, as a file is.
    Tally readAsWindows1252;
};

// Where the folds of a text were taken out, so that a message can name the line of the file as
// written: a fold (a line end, then a space or tab) continues the line before it. A line ends at
// LF, CR LF, CR CR LF (as some writers end theirs) or a CR alone.
class Folds
{
public:
    // A fold taken out before the unit (byte or character) at `at` of the unfolded text, each at
    // or after the last.
    void add(int at);

    // Where the bytes were unfolded: how many bytes of the file a start of the text decoded from
    // them takes (else the folds count characters).
    std::function<qint64(QStringView)> bytesOf;

    // The line of the file that the character after `before`, a start of the unfolded text,
    // stands on.
    qint64 lineAfter(QStringView before) const;
    // The same of the byte at `at` of unfolded bytes.
    qint64 lineAfter(const QByteArray &unfolded, qint64 at) const;

private:
    // The folds taken out at or before the unit at `at`.
    qint64 upTo(qint64 at) const;

    // Each fold's distance from the one before, seven bits a byte, the high bit set on all but a
    // distance's last byte: a byte a fold as writers fold, where a file holds millions.
    QByteArray m_steps;
    int m_last = 0;
};

// Takes the folds out of a file's bytes, in place, before they are decoded: a character that a
// fold cuts in two is whole again. Folds are found from the left and never overlap.
Folds unfold(QByteArray &bytes);

// Told before every 100th line: the characters read so far, in whole hundreds, of the text's.
using Progress = std::function<void(qint64 done, qint64 total)>;

// rowsAsRead, when given, takes each card's record as the card ends (the records of the result
// stay empty): the table's compact rows, made as the read goes. folded, when given, tells where
// the text was unfolded before it was decoded (unfold); else the text is unfolded here.
Result read(QString text, bool trim, bool simplify, const Progress &progress = Progress(),
            ReadTable::CompactRowsAsRead *rowsAsRead = nullptr, const Folds *folded = nullptr);

} // namespace VCardReader
