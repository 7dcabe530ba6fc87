/*
 * Flattens white space in place, cuts text into lines, and writes numbers in the default locale's
 * digits without group separators. No function here calls another or keeps state. The number texts
 * follow whatever the default locale is at the call.
 */
#include "io/InputText.h"

#include <QLocale>

#include <cmath>

namespace InputText {

void flatten(QString &text)
{
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    bool needed = false;
    for (const QChar *p = begin; p != end; ++p) {
        if (*p != QLatin1Char(' ') && p->isSpace()) {
            needed = true;
            break;
        }
    }
    if (!needed)
        return;
    QString out;
    out.reserve(text.size());
    for (const QChar *p = begin; p != end; ++p) {
        // Tested before the white-space case, which would turn it into a space: "a\r\nb" becomes
        // "a b".
        if (*p == QLatin1Char('\r'))
            continue;
        out.append(p->isSpace() ? QChar(QLatin1Char(' ')) : *p);
    }
    text = out;
}

QStringList splitLines(const QString &text, bool skipEmpty)
{
    QStringList lines;
    const int n = text.size();
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        if (!skipEmpty || i > start)
            lines.append(text.mid(start, i - start));
        // CR LF is one line end; its LF would otherwise add an empty line.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A text that ends in a line end gets no empty line after it.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString numberText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("NaN");
    const double magnitude = std::fabs(value);
    int precision = 15;
    // Digits before the point use up decimals: 1234.5 has a log10 near 3.09, rounded up to 4,
    // which leaves 11. Values below 1 keep 15.
    if (magnitude > 0)
        precision = 15 - std::max(0, int(std::ceil(std::log10(magnitude))));
    precision = std::max(0, precision);
    const QLocale locale;
    QString text = locale.toString(value, 'f', precision);
    text.remove(locale.groupSeparator());
    const QChar zero = locale.zeroDigit();
    const int dot = text.indexOf(locale.decimalPoint());
    if (dot >= 0) {
        int end = text.size();
        while (end > dot + 1 && text.at(end - 1) == zero)
            --end;
        if (end == dot + 1)
            end = dot;
        text.truncate(end);
    }
    // The zero decimals are gone by now, so -1e-20 is "-0" here and loses its sign.
    const QChar minus = locale.negativeSign();
    if (text.startsWith(minus)) {
        bool allZero = true;
        for (int i = 1; i < text.size(); ++i) {
            if (text.at(i) != zero) {
                allZero = false;
                break;
            }
        }
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

QString integerText(qint64 value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

} // namespace InputText
