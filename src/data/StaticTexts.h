#pragma once

#include "data/CellView.h"

#include <QString>
#include <QStringView>

// One text for each of the commonest short cell values, shared by every table of the process and
// never freed: whole numbers below a million and dates written year-month-day.
//
// A cell that holds such a value would otherwise cost either a text of its own or a shared one
// whose reference count every copy writes: with columns of them read on all cores, those writes,
// to lines the other cores write too, are most of the read. The texts here are static as far as
// Qt is concerned (as literals are), so copying and dropping them touches no count, and a change
// to a copy detaches it as usual. They are made the first time a value is seen, together with
// their neighbours (128 numbers, or the days of a month), at about 40 bytes each: at most about
// 40 MB for the numbers and 4 MB for the dates over the life of the process.
namespace StaticTexts {

// Whole numbers in [0, numberLimit) written plainly: digits only, no leading zero.
constexpr int numberLimit = 1000000;

// The shared text of the UTF-8 characters [p, p + n) when they are such a number, or a date
// "yyyy-MM-dd" of the years 1900 to 2099 (months 01 to 12, days 01 to 31); else false. Safe to
// call from several threads at once.
bool lookup(const char *p, int n, QString &text);
// The shared text of a number in [0, numberLimit).
QString number(int value);
// The digits of value written plainly, no leading zero, at the end of buffer: a view of them.
inline QStringView digits(qulonglong value, QChar (&buffer)[20])
{
    int at = 20;
    do {
        buffer[--at] = QChar(ushort('0' + value % 10));
        value /= 10;
    } while (value != 0);
    return QStringView(buffer + at, 20 - at);
}
// When the text is one of these numbers, shared or copied, its value: told by where the text is
// kept, without reading its storage, which for numbers read in random order is rarely in the
// cache.
bool numberAt(const QString &text, int &value);
// The same told by a cell's storage key alone, whatever holds the cell: the address of one of
// these texts, or the key of a compact row's cell that holds its number in its slot
// (CompactSlot::storageKey).
bool numberAtStorage(const void *storageKey, int &value);
// The same for a cell, told by where its text is held (CellView::storageKey): inline, so that the
// caller tells the form of its cells.
inline bool numberAt(const CellView &cell, int &value)
{
    return numberAtStorage(cell.storageKey(), value);
}
// When the text has the characters of one of these numbers, wherever they are kept (digits only,
// no leading zero, below numberLimit), its value.
bool plainNumber(QStringView text, int &value);
// The same for whole numbers of up to nine digits: below a billion.
bool plainWholeNumber(QStringView text, int &value);
// A whole number written plainly, shared or not: numberAt, else plainWholeNumber.
bool wholeNumberAt(const QString &text, int &value);
bool wholeNumberAt(const CellView &cell, int &value);
// The same for a cell told by its storage key and its characters: a number a compact row's cell
// holds in its slot is taken from the slot.
bool wholeNumberAt(const void *storageKey, QStringView chars, int &value);
// The bound below which the whole numbers of count items are numbered by value, a bit or a slot
// per value: the shared numbers and up to twice the items beyond them (ids that count up past
// the shared numbers), at most 2^27.
int wholeNumberLimit(qint64 count);
// Whether the text's storage is static (a literal or a shared text of these): kept for the life
// of the process, so that a pool holding it too would save nothing.
bool isStatic(const QString &text);

} // namespace StaticTexts
