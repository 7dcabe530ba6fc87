/*
 * Turns values into delimited text, with both row functions leaving the work on each value to
 * appendDelimitedValue. That function appends to the caller's string and either quotes a value or,
 * when quoting is off, replaces the characters that would break the row. The row functions add
 * only the delimiters between values, so the caller has to add the line end, for which
 * lineEndingText gives the text.
 */
#include "data/DelimitedText.h"

#include "data/RowView.h"

#include <QtGlobal>

QString lineEndingText(LineEnding ending)
{
    switch (ending) {
    case LineEnding::Automatic:
    case LineEnding::Windows: break;
    case LineEnding::Unix: return QStringLiteral("\n");
    case LineEnding::OldMac: return QStringLiteral("\r");
    case LineEnding::RecordSeparator: return QString(QChar(0x1E));
    }
    return QStringLiteral("\r\n");
}

QChar delimiterReplacement(QChar delimiterCharacter)
{
    // A space cannot stand in for itself, as the value would still be split there.
    return delimiterCharacter == QLatin1Char(' ') ? QLatin1Char('_') : QLatin1Char(' ');
}

void appendDelimitedValue(QString &out, QStringView value, QChar d, OutputQuoting quoting,
                          int *replacedCount)
{
    const ushort *begin = reinterpret_cast<const ushort *>(value.data());
    const ushort *end = begin + value.size();
    const ushort delimiter = d.unicode();
    // Every character that matters here is at most this; most text is above it and is passed
    // over with one comparison.
    const ushort highest = qMax<ushort>(delimiter, '"');
    auto special = [delimiter](ushort u) { return u == delimiter || u == '\n' || u == '\r'; };

    if (quoting == OutputQuoting::Never) {
        const ushort *p = begin;
        while (p != end && (*p > highest || !special(*p)))
            ++p;
        if (p == end) {
            out += value;
            return;
        }
        const QChar replacement = delimiterReplacement(d);
        // The part before the first special character is copied whole, and the rest is replaced
        // one by one, so a CR LF pair becomes two replacements. Quotes stay as they are.
        out.append(value.data(), int(p - begin));
        for (; p != end; ++p)
            out += special(*p) ? replacement : QChar(*p);
        if (replacedCount)
            ++*replacedCount;
        return;
    }
    bool hasQuote = false;
    bool needsQuotes = quoting == OutputQuoting::Always;
    for (const ushort *p = begin; p != end; ++p) {
        const ushort u = *p;
        if (u > highest)
            continue;
        if (u == '"') {
            hasQuote = true;
            needsQuotes = true;
            // A quote settles both flags, so the rest need not be read.
            break;
        }
        if (special(u))
            needsQuotes = true;
    }
    if (!needsQuotes) {
        out += value;
        return;
    }
    out += QLatin1Char('"');
    // Inner quotes are doubled: say "hi" is written as "say ""hi""".
    if (hasQuote) {
        for (const QChar c : value) {
            if (c == QLatin1Char('"'))
                out += QLatin1Char('"');
            out += c;
        }
    } else {
        out += value;
    }
    out += QLatin1Char('"');
}

QString formatDelimitedRow(const QStringList &values, QChar delimiterCharacter, OutputQuoting quoting,
                           int *replacedCount)
{
    QString line;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += delimiterCharacter;
        appendDelimitedValue(line, values.at(i), delimiterCharacter, quoting, replacedCount);
    }
    return line;
}

void appendDelimitedRow(QString &out, const RowView &row, QChar delimiterCharacter, OutputQuoting quoting,
                        int *replacedCount)
{
    // A flag is needed because out may already hold earlier text and the first value may be empty,
    // so the length of out cannot tell whether a delimiter is due.
    bool first = true;
    row.forEachChars([&](QStringView value) {
        if (!first)
            out += delimiterCharacter;
        first = false;
        appendDelimitedValue(out, value, delimiterCharacter, quoting, replacedCount);
    });
}
