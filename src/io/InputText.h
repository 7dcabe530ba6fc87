#pragma once

#include <QString>
#include <QStringList>

// Small text helpers shared by the readers of input items. Kept apart from the readers so that
// each of them cleans values in exactly the same way.
namespace InputText {

// Tabs, line feeds and every other white-space character but the space become spaces and
// carriage returns are removed; runs are kept and nothing is trimmed.
void flatten(QString &text);

// Trim first, then flatten, each only when asked.
inline void clean(QString &text, bool trim, bool simplify)
{
    if (trim)
        text = text.trimmed();
    if (simplify)
        flatten(text);
}

// Split at CR LF, LF or CR. Empty parts are dropped when skipEmpty; otherwise a final empty part
// after the last line end is not a line.
QStringList splitLines(const QString &text, bool skipEmpty);

// A number as a cell text in the default locale's notation: fixed point with automatic precision,
// trailing zeros and group separators removed.
QString numberText(double value);

// An integer as a cell text in the default locale's notation, every digit kept.
QString integerText(qint64 value);

} // namespace InputText
