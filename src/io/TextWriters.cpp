#include "io/TextWriters.h"

QChar delimiterReplacement(QChar delimiter)
{
    return delimiter == QLatin1Char(' ') ? QLatin1Char('_') : QLatin1Char(' ');
}

namespace {

inline bool needsQuotes(const QString &value, QChar delimiter)
{
    for (QChar c : value) {
        if (c == QLatin1Char('"') || c == delimiter || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    }
    return false;
}

} // namespace

QString formatDelimitedRow(const QStringList &values, QChar delimiter, int quoting, int *replacedCount)
{
    QString line;
    int length = values.size();
    for (const QString &value : values)
        length += value.size() + 2;
    line.reserve(length);
    const QChar replacement = delimiterReplacement(delimiter);
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += delimiter;
        const QString &value = values.at(i);
        if (quoting == 2) {
            bool changed = false;
            for (QChar c : value) {
                if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == delimiter) {
                    line += replacement;
                    changed = true;
                } else {
                    line += c;
                }
            }
            if (changed && replacedCount)
                ++*replacedCount;
            continue;
        }
        if (quoting == 1 || needsQuotes(value, delimiter)) {
            line += QLatin1Char('"');
            for (QChar c : value) {
                if (c == QLatin1Char('"'))
                    line += QLatin1Char('"');
                line += c;
            }
            line += QLatin1Char('"');
        } else {
            line += value;
        }
    }
    return line;
}
