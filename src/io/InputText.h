#pragma once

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


} // namespace InputText
