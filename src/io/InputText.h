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
    // UTF-16 is read in units of two bytes: a surrogate without its other half is one, and so is
    // an odd last byte.
    const bool units = encoding.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive);
    if (count == 1)
        return QStringLiteral("1 %1 is not valid %2, on line %3: it is read as U+FFFD")
            .arg(units ? QLatin1String("unit") : QLatin1String("byte"), encoding)
            .arg(line);
    return QStringLiteral("%1 %2 are not valid %3, from line %4: each is read as U+FFFD")
        .arg(count)
        .arg(units ? QLatin1String("units") : QLatin1String("bytes"), encoding)
        .arg(line);
}

} // namespace InputText
