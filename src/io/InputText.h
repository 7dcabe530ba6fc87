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

} // namespace InputText
