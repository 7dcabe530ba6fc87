#pragma once

#include "data/StaticTexts.h"
#include "data/TextHelpers.h"

#include <QString>
#include <QStringList>

// Small text helpers shared by the readers of input items. Kept apart from the readers so that
// each of them cleans values in exactly the same way.
namespace InputText {

// Tabs, line feeds and every other white-space character but the space become spaces and
// carriage returns are removed; runs are kept and nothing is trimmed.
inline void flatten(QString &text)
{
    flattenWhitespace(text);
}

// Trim first, then flatten, each only when asked.
inline void clean(QString &text, bool trim, bool simplify)
{
    if (trim)
        text = text.trimmed();
    if (simplify)
        flatten(text);
}

// A value that is a whole number below a million or a date year-month-day becomes the one text
// that every table shares for it (StaticTexts): a record of a million such values then holds no
// text of its own for them. True when it did.
inline bool shareCommon(QString &text)
{
    const int n = text.size();
    if (n < 1 || n > 10)
        return false;
    char characters[10];
    const QChar *p = text.constData();
    for (int i = 0; i < n; ++i) {
        const ushort c = p[i].unicode();
        if ((c < '0' || c > '9') && c != '-')
            return false;
        characters[i] = char(c);
    }
    return StaticTexts::lookup(characters, n, text);
}

// What an input says of the bytes that the encoding which decided its text does not hold: how
// many, the encoding's name, and the line (from 1) of the first.
inline QString replacedBytes(qint64 count, const QString &encoding, qint64 line)
{
    if (count == 1)
        return QStringLiteral("1 byte is not valid %1, on line %2: it is read as U+FFFD").arg(encoding).arg(line);
    return QStringLiteral("%1 bytes are not valid %2, from line %3: each is read as U+FFFD")
        .arg(count)
        .arg(encoding)
        .arg(line);
}

} // namespace InputText
