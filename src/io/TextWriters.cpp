#include "io/TextWriters.h"

#include "data/Dataset.h"
#include "io/WriterBuffer.h"

#include <QTextStream>

#include <cstring>

namespace {

const QLatin1String HtmlStyle(
    "table,td,th{border:1px solid black;text-align:left;vertical-align:top;border-spacing:0px;"
    "border-color:gray;font-family:Verdana,sans-serif;}th{background-color:#E0E0E0;}td,th{padding:5px;}");

// The escaping of QString::toHtmlEscaped, appended in place to spare a copy per cell.
void appendHtmlEscaped(QString &out, const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
}

// A "|" would end the table cell early, so it is written escaped.
void appendMarkdownEscaped(QString &out, const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('|'))
            out += QLatin1Char('\\');
        out += c;
    }
}

int markdownLength(const QString &text)
{
    return text.size() + text.count(QLatin1Char('|'));
}

void appendIndent(WriterBuffer &out, int indentWidth, int level)
{
    out.appendSpaces(indentWidth * level);
}

void appendLine(WriterBuffer &out, const QString &text, const QString &eol)
{
    out.append(text);
    out.append(eol);
}

// Escaping inside a YAML double-quoted scalar.
QString yamlDoubleQuoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// True when the value goes out unchanged in every quoting mode but Always: it holds no double
// quote, delimiter, CR or LF.
bool isPlainDelimitedValue(const QString &value, QChar d)
{
    const ushort delimiter = d.unicode();
    const ushort highest = qMax<ushort>(delimiter, '"');
    const ushort *p = reinterpret_cast<const ushort *>(value.constData());
    const ushort *end = p + value.size();
    for (; p != end; ++p) {
        const ushort u = *p;
        if (u <= highest && (u == delimiter || u == '"' || u == '\n' || u == '\r'))
            return false;
    }
    return true;
}

} // namespace




QString formatDelimitedRow(const QStringList &values, QChar delimiterCharacter, int quoting, int *replacedCount)
{
    return formatDelimitedRow(values, delimiterCharacter, outputQuotingFromInt(quoting), replacedCount);
}

QStringList defaultColumnNames(const Dataset &dataset)
{
    if (dataset.hasHeader())
        return dataset.columnNames();
    QStringList names;
    names.reserve(dataset.columnCount());
    for (int c = 0; c < dataset.columnCount(); ++c)
        names << QStringLiteral("value%1").arg(c + 1);
    return names;
}

QString yamlValue(const QString &text)
{
    const QString value = text.trimmed();
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return yamlDoubleQuoted(value);
    if (value.contains(QLatin1Char('\''))) {
        QString quoted = value;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    return value;
}

bool isUtfCodec(const QString &codecName)
{
    return codecName.contains(QLatin1String("utf"), Qt::CaseInsensitive);
}

void writeDelimited(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
                    Delimiter delimiter, QChar customDelimiter, OutputQuoting quoting,
                    LineEnding lineEnding, bool writeHeader, QString *warning, Node *progressNode)
{
    WriterBuffer out(stream, bom, codecName);
    const QChar d = delimiterChar(delimiter, customDelimiter);
    const QString eol = lineEndingText(lineEnding);
    int replaced = 0;
    auto appendRow = [&](const QStringList &values) {
        QString &text = out.text();
        const int n = values.size();
        // Most rows need no quoting and no replacement: they are copied in one piece.
        int length = qMax(0, n - 1) + eol.size();
        bool plain = quoting != OutputQuoting::Always;
        for (int i = 0; i < n && plain; ++i) {
            plain = isPlainDelimitedValue(values.at(i), d);
            length += values.at(i).size();
        }
        if (plain) {
            const int start = text.size();
            text.resize(start + length);
            QChar *p = text.data() + start;
            for (int i = 0; i < n; ++i) {
                if (i > 0)
                    *p++ = d;
                const QString &value = values.at(i);
                std::memcpy(static_cast<void *>(p), value.constData(), size_t(value.size()) * sizeof(QChar));
                p += value.size();
            }
            std::memcpy(static_cast<void *>(p), eol.constData(), size_t(eol.size()) * sizeof(QChar));
        } else {
            for (int i = 0; i < n; ++i) {
                if (i > 0)
                    text += d;
                appendDelimitedValue(text, values.at(i), d, quoting, &replaced);
            }
            text += eol;
        }
        out.flushIfFull();
    };
    if (writeHeader)
        appendRow(dataset.columnNames());
    forEachRow(dataset, progressNode, appendRow);
    out.finish();
    if (replaced > 0 && warning) {
        *warning = QStringLiteral("Delimiter, Line Feed or Carriage Return characters were found within %1 "
                                  "unquoted data value(s). These have been replaced with '%2'. You may want "
                                  "to use a 'Replace' transform to replace these characters or output the "
                                  "file with 'Quoting' set to '%3'.")
                       .arg(QString::number(replaced), QString(delimiterReplacement(d)),
                            outputQuotingName(OutputQuoting::AsNeeded));
    }
}

void writeHtml(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
               int indentWidth, const QString &title, const QString &comment, LineEnding lineEnding,
               bool writeHeader, bool htmlEncode, Node *progressNode)
{
    WriterBuffer out(stream, bom, codecName);
    const QString eol = lineEndingText(lineEnding);
    auto line = [&](int level, const QString &text) {
        appendIndent(out, indentWidth, level);
        appendLine(out, text, eol);
    };
    if (!comment.isEmpty())
        line(0, QLatin1String("<!--") + comment.toHtmlEscaped() + QLatin1String("-->"));
    line(0, QStringLiteral("<!DOCTYPE html>"));
    line(0, QStringLiteral("<html>"));
    line(1, QStringLiteral("<head>"));
    line(2, QStringLiteral("<meta charset=\"%1\"/>").arg(codecName));
    line(2, QLatin1String("<title>") + title.toHtmlEscaped() + QLatin1String("</title>"));
    line(2, QLatin1String("<style>") + HtmlStyle + QLatin1String("</style>"));
    line(1, QStringLiteral("</head>"));
    line(1, QStringLiteral("<body>"));
    line(2, QStringLiteral("<table>"));
    line(3, QStringLiteral("<tbody>"));
    auto cells = [&](const QStringList &values, QLatin1String open, QLatin1String close) {
        line(4, QStringLiteral("<tr>"));
        for (const QString &value : values) {
            appendIndent(out, indentWidth, 5);
            out.append(open);
            if (htmlEncode)
                appendHtmlEscaped(out.text(), value);
            else
                out.append(value);
            out.append(close);
            out.append(eol);
        }
        line(4, QStringLiteral("</tr>"));
        out.flushIfFull();
    };
    if (writeHeader)
        cells(dataset.columnNames(), QLatin1String("<th>"), QLatin1String("</th>"));
    forEachRow(dataset, progressNode, [&](const QStringList &values) {
        cells(values, QLatin1String("<td>"), QLatin1String("</td>"));
    });
    line(3, QStringLiteral("</tbody>"));
    line(2, QStringLiteral("</table>"));
    line(1, QStringLiteral("</body>"));
    line(0, QStringLiteral("</html>"));
    out.finish();
}

void writeMarkdown(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
                   const QString &comment, LineEnding lineEnding, bool writeHeader, Node *progressNode)
{
    WriterBuffer out(stream, bom, codecName);
    const QString eol = lineEndingText(lineEnding);
    const int columns = dataset.columnCount();
    const int rows = dataset.rowCount();
    const QStringList names = defaultColumnNames(dataset);

    QVector<int> widths(columns, 3);
    for (int c = 0; c < columns; ++c) {
        if (writeHeader)
            widths[c] = qMax(widths[c], markdownLength(names.at(c)));
        for (int r = 0; r < rows; ++r)
            widths[c] = qMax(widths[c], markdownLength(dataset.cell(RowIndex(r), ColumnIndex(c))));
    }
    auto appendRow = [&](const QStringList &values) {
        for (int c = 0; c < columns; ++c) {
            const QString &value = c < values.size() ? values.at(c) : QString();
            out.append(QLatin1String("| "));
            appendMarkdownEscaped(out.text(), value);
            out.appendSpaces(widths.at(c) - markdownLength(value) + 1);
        }
        out.append(QLatin1Char('|'));
        out.append(eol);
        out.flushIfFull();
    };

    if (!comment.isEmpty()) {
        appendLine(out, QLatin1String("<!--") + comment.toHtmlEscaped() + QLatin1String("-->"), eol);
        out.append(eol);
    }
    if (writeHeader) {
        appendRow(names);
        for (int c = 0; c < columns; ++c) {
            out.append(QLatin1Char('|'));
            for (int i = 0; i < widths.at(c) + 2; ++i)
                out.append(QLatin1Char('-'));
        }
        out.append(QLatin1Char('|'));
        out.append(eol);
    }
    forEachRow(dataset, progressNode, appendRow);
    out.finish();
}

void writePlainText(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
                    LineEnding lineEnding, bool writeHeader, Node *progressNode)
{
    WriterBuffer out(stream, bom, codecName);
    const QString eol = lineEndingText(lineEnding);
    auto appendRow = [&](const QStringList &values) {
        for (const QString &value : values)
            out.append(value);
        out.append(eol);
        out.flushIfFull();
    };
    if (writeHeader)
        appendRow(dataset.columnNames());
    forEachRow(dataset, progressNode, appendRow);
    out.finish();
}

void writeYaml(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
               int indentWidth, const QString &comment, LineEnding lineEnding, Node *progressNode)
{
    WriterBuffer out(stream, bom, codecName);
    const QString eol = lineEndingText(lineEnding);
    QStringList names = defaultColumnNames(dataset);
    for (QString &name : names) {
        if (name.contains(QLatin1Char(':')))
            name = yamlDoubleQuoted(name);
        name += QLatin1String(": ");
    }
    if (!comment.isEmpty())
        appendLine(out, QLatin1Char('#') + comment, eol);
    appendLine(out, QStringLiteral("---"), eol);
    const int columns = dataset.columnCount();
    forEachRow(dataset, progressNode, [&](const QStringList &values) {
        appendLine(out, QStringLiteral("-"), eol);
        for (int c = 0; c < columns && c < values.size(); ++c) {
            out.appendSpaces(indentWidth);
            out.append(names.at(c));
            out.append(yamlValue(values.at(c)));
            out.append(eol);
        }
        out.flushIfFull();
    });
    out.finish();
}

void writeVCard(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
                LineEnding lineEnding, Node *progressNode)
{
    WriterBuffer out(stream, bom, codecName);
    const QString eol = lineEndingText(lineEnding);
    const QStringList names = defaultColumnNames(dataset);
    const int columns = dataset.columnCount();
    forEachRow(dataset, progressNode, [&](const QStringList &values) {
        appendLine(out, QStringLiteral("BEGIN:VCARD"), eol);
        appendLine(out, QStringLiteral("VERSION:3.0"), eol);
        for (int c = 0; c < columns && c < values.size(); ++c) {
            out.append(names.at(c));
            out.append(QLatin1Char(':'));
            // A CR left in a value would end the property line early, so it goes like LF.
            for (const QChar ch : values.at(c).trimmed()) {
                if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
                    out.append(QLatin1Char(' '));
                else if (ch == QLatin1Char(':'))
                    out.append(QLatin1String("\\:"));
                else
                    out.append(ch);
            }
            out.append(eol);
        }
        appendLine(out, QStringLiteral("END:VCARD"), eol);
        out.flushIfFull();
    });
    out.finish();
}
