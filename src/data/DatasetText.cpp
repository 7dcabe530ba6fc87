// Text forms of a Dataset: the delimited-text parser, plain text, HTML and clipboard data.
#include "data/Dataset.h"
#include "data/TextHelpers.h"
#include "io/TextWriters.h"
#include "settings/IoOptions.h"

#include <QMimeData>
#include <QTextStream>

#include <vector>

namespace {

// Character classes of the parser: delimiter, quote, newline, other.
enum ParserClass { DelimiterClass = 0, QuoteClass = 1, NewlineClass = 2, OtherClass = 3 };

// New state for each state (0 start, 1 unquoted field, 2 after an opening quote, 3 quoted
// field, 4 quote inside a quoted field, 5 after a delimiter, 6 after a record) and class.
constexpr unsigned char transitions[7][4] = {
    {5, 2, 6, 1}, {5, 1, 6, 1}, {3, 4, 3, 3}, {3, 4, 3, 3}, {5, 3, 6, 3}, {5, 2, 6, 1}, {5, 2, 6, 1},
};

} // namespace

Dataset::Dataset(QTextStream &stream, QChar delimiter, int rowsToSkip, bool trim, bool simplify,
                 bool skipEmptyRows)
{
    stream.seek(0);
    // Without trimming or flattening a field is stored as read, so it is interned straight from
    // the read buffer and only new texts cost an allocation.
    const bool internWhileReading = !trim && !simplify && optimizeForValue != 1;
    std::vector<QChar> field;
    field.reserve(256);
    QStringList record;
    qint64 recordsDone = 0;
    int state = 0;

    auto finishField = [&]() {
        const QStringView characters(field.data(), qsizetype(field.size()));
        if (internWhileReading) {
            const int position = record.size();
            if (position >= m_stringPools.size())
                m_stringPools.resize(position + 1);
            record.append(m_stringPools[position].intern(characters));
        } else {
            record.append(characters.toString());
        }
        field.clear();
    };
    auto finishRecord = [&]() {
        finishField();
        if (recordsDone >= rowsToSkip)
            appendParsedRecord(record, trim, simplify, skipEmptyRows, internWhileReading);
        ++recordsDone;
        record = QStringList();
        record.reserve(m_columnCount);
    };

    const ushort delimiterCode = delimiter.unicode();
    while (true) {
        QString chunk = stream.read(2048);
        while (chunk.endsWith(QLatin1Char('\r')) && !stream.atEnd())
            chunk += stream.read(1);
        if (chunk.isEmpty())
            break;
        const QChar *data = chunk.constData();
        const int n = chunk.size();
        for (int i = 0; i < n; ++i) {
            const ushort u = data[i].unicode();
            int characterClass;
            if (u == delimiterCode) {
                characterClass = DelimiterClass;
            } else if (u == '"') {
                characterClass = QuoteClass;
            } else if (u == '\n') {
                characterClass = NewlineClass;
            } else if (u == '\r') {
                if (i + 1 < n && data[i + 1].unicode() == '\n')
                    continue; // the LF that follows does the work
                characterClass = NewlineClass;
            } else {
                characterClass = OtherClass;
            }
            state = transitions[state][characterClass];
            switch (state) {
            case 0:
            case 1:
            case 3:
                field.push_back(data[i]);
                break;
            case 2:
                field.clear();
                break;
            case 4:
                break;
            case 5:
                finishField();
                break;
            case 6:
                finishRecord();
                break;
            }
        }
    }
    if (!field.empty())
        finishField();
    if (!record.isEmpty() && recordsDone >= rowsToSkip)
        appendParsedRecord(record, trim, simplify, skipEmptyRows, internWhileReading);
}

void Dataset::appendParsedRecord(QStringList &record, bool trim, bool simplify, bool skipEmpty,
                                 bool interned)
{
    if (!interned) {
        appendCleanedRow(record, trim, simplify, skipEmpty);
        return;
    }
    if (skipEmpty && isRowEmpty(record))
        return;
    if (record.size() > m_columnCount)
        setColumnCount(record.size());
    if (record.size() < m_columnCount) {
        record.reserve(m_columnCount);
        while (record.size() < m_columnCount)
            record.append(sharedEmptyString());
    }
    m_rows.append(std::move(record));
}

void Dataset::appendCleanedRow(QStringList &texts, bool trim, bool flatten, bool skipEmpty)
{
    for (QString &text : texts) {
        if (trim)
            text = text.trimmed();
        if (flatten)
            flattenWhitespace(text);
    }
    if (skipEmpty && isRowEmpty(texts))
        return;
    if (texts.size() > m_columnCount)
        setColumnCount(texts.size());
    appendRow(texts, true);
}

QString Dataset::toText(int layout) const
{
    if (layout != 1 && layout != 2)
        layout = 0;
    const QChar delimiter = layout == 1 ? QLatin1Char('\t') : QLatin1Char(',');
    const int quoting = int(layout == 1 ? OutputQuoting::Never : OutputQuoting::AsNeeded);
    const QString lineSeparator = lineEndingText(LineEnding::Automatic);
    auto line = [&](const QStringList &values) {
        if (layout == 2)
            return values.join(QString());
        return formatDelimitedRow(values, delimiter, quoting, nullptr);
    };
    QString text;
    if (m_hasHeader) {
        text += line(layout == 2 ? columnNames() : m_header);
        if (!m_rows.isEmpty())
            text += lineSeparator;
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        if (r > 0)
            text += lineSeparator;
        text += line(m_rows.at(r));
    }
    return text;
}

QString Dataset::toHtml() const
{
    // Names and values are escaped: a copied table must not inject markup into the programs
    // it is pasted into.
    QString html;
    html += QLatin1String("<html><head><meta charset=\"utf-8\"/></head><body><table><tbody>");
    if (m_hasHeader) {
        html += QLatin1String("<tr>");
        for (const QString &name : m_header)
            html += htmlElement(QStringLiteral("th"), name.toHtmlEscaped());
        html += QLatin1String("</tr>");
    }
    for (const QStringList &row : m_rows) {
        html += QLatin1String("<tr>");
        for (const QString &value : row)
            html += htmlElement(QStringLiteral("td"), value.toHtmlEscaped());
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</tbody></table></body></html>");
    return html;
}

QMimeData *Dataset::toMimeData(int layout) const
{
    auto *data = new QMimeData;
    data->setText(toText(layout));
    data->setHtml(toHtml());
    data->setData(QStringLiteral("text/csv"), toText(0).toUtf8());
    return data;
}
