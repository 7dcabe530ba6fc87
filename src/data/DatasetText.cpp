// Text forms of a Dataset: the delimited-text parser, plain text, HTML and clipboard data.
#include "data/Dataset.h"
#include "data/DelimitedText.h"
#include "data/TableStorage.h"
#include "data/TextHelpers.h"

#include <QMimeData>
#include <QTextStream>

#include <vector>

namespace {

// Character classes of the parser: delimiter, quote, newline, other.
enum ParserClass
{
    DelimiterClass = 0,
    QuoteClass = 1,
    NewlineClass = 2,
    OtherClass = 3
};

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
    QStringList record;
    qint64 recordsDone = 0;
    int state = 0;
    constexpr qint64 uniqueSample = 65536;
    std::vector<qint64> columnsSeen;
    std::vector<bool> uniqueColumn;

    // The field under way: a run [segmentStart, segmentEnd) of the current chunk, plus whatever
    // earlier runs (across a doubled quote or a chunk boundary) were copied into spill.
    std::vector<QChar> spill;
    const QChar *data = nullptr;
    int segmentStart = -1;
    int segmentEnd = -1;
    auto spillSegment = [&]() {
        if (segmentStart >= 0)
            spill.insert(spill.end(), data + segmentStart, data + segmentEnd);
        segmentStart = -1;
    };
    auto appendRun = [&](int from, int to) {
        if (segmentStart >= 0 && segmentEnd == from) {
            segmentEnd = to;
            return;
        }
        spillSegment();
        segmentStart = from;
        segmentEnd = to;
    };
    auto clearField = [&]() {
        spill.clear();
        segmentStart = -1;
    };
    auto fieldIsEmpty = [&]() { return spill.empty() && segmentStart < 0; };
    auto finishField = [&]() {
        QStringView characters;
        if (spill.empty()) {
            if (segmentStart >= 0)
                characters = QStringView(data + segmentStart, segmentEnd - segmentStart);
        } else {
            spillSegment();
            characters = QStringView(spill.data(), qsizetype(spill.size()));
        }
        const int position = record.size();
        if (internWhileReading && position >= int(columnsSeen.size())) {
            columnsSeen.resize(size_t(position) + 1, 0);
            if (position >= m_stringPools.size())
                m_stringPools.resize(position + 1);
        }
        if (internWhileReading && !(position < int(uniqueColumn.size()) && uniqueColumn[size_t(position)])) {
            StringPool &pool = m_stringPools[position];
            record.append(pool.intern(characters));
            // A column whose texts hardly ever repeat (keys, e-mail addresses) gains nothing from
            // its pool but pays for every lookup: after a fair sample such a column is stored
            // as read for the rest of the text.
            const qint64 seen = ++columnsSeen[size_t(position)];
            if (seen == uniqueSample && pool.size() * 10 > seen * 9) {
                if (position >= int(uniqueColumn.size()))
                    uniqueColumn.resize(size_t(position) + 1, false);
                uniqueColumn[size_t(position)] = true;
            }
        } else {
            record.append(characters.toString());
        }
        clearField();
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
        data = chunk.constData();
        const int n = chunk.size();
        int i = 0;
        while (i < n) {
            // Runs that only append: inside an unquoted field everything but a delimiter or a
            // line end; inside a quoted field everything but a quote or a CR.
            if (state == 1) {
                int j = i;
                while (j < n) {
                    const ushort v = data[j].unicode();
                    if (v == delimiterCode || v == '\n' || v == '\r')
                        break;
                    ++j;
                }
                if (j > i) {
                    appendRun(i, j);
                    i = j;
                    continue;
                }
            } else if (state == 3) {
                int j = i;
                while (j < n) {
                    const ushort v = data[j].unicode();
                    if (v == '"' || v == '\r')
                        break;
                    ++j;
                }
                if (j > i) {
                    appendRun(i, j);
                    i = j;
                    continue;
                }
            }

            const ushort u = data[i].unicode();
            int characterClass;
            if (u == delimiterCode) {
                characterClass = DelimiterClass;
            } else if (u == '"') {
                characterClass = QuoteClass;
            } else if (u == '\n') {
                characterClass = NewlineClass;
            } else if (u == '\r') {
                if (i + 1 < n && data[i + 1].unicode() == '\n') {
                    ++i; // the LF that follows does the work
                    continue;
                }
                characterClass = NewlineClass;
            } else {
                characterClass = OtherClass;
            }
            state = transitions[state][characterClass];
            switch (state) {
            case 0:
            case 1:
            case 3:
                appendRun(i, i + 1);
                break;
            case 2:
                clearField();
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
            ++i;
        }
        // The chunk's storage goes with the next read.
        spillSegment();
    }
    if (!fieldIsEmpty())
        finishField();
    if (!record.isEmpty() && recordsDone >= rowsToSkip)
        appendParsedRecord(record, trim, simplify, skipEmptyRows, internWhileReading);
}

void Dataset::appendParsedRecord(QStringList &record, bool trim, bool simplify, bool skipEmpty, bool interned)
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
    appendInternedRow(std::move(record));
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
    const OutputQuoting quoting = layout == 1 ? OutputQuoting::Never : OutputQuoting::AsNeeded;
    const QString lineSeparator = lineEndingText(LineEnding::Automatic);
    auto line = [&](const QStringList &values) {
        if (layout == 2)
            return values.join(QString());
        return formatDelimitedRow(values, delimiter, quoting, nullptr);
    };
    QString text;
    if (m_hasHeader) {
        text += line(layout == 2 ? columnNames() : m_header);
        if (!isEmpty())
            text += lineSeparator;
    }
    for (int r = 0; r < rowCount(); ++r) {
        if (r > 0)
            text += lineSeparator;
        // Each cell written from where the table holds it, with no list or line of the row's own.
        const RowView row = TableStorage::rowView(*this, r);
        if (layout == 2)
            row.forEachChars([&text](QStringView value) { text += value; });
        else
            appendDelimitedRow(text, row, delimiter, quoting, nullptr);
    }
    return text;
}

namespace {

// Appends one table cell (a header cell for a name, a data cell for a value), escaped as
// QString::toHtmlEscaped does, without a temporary per cell: copies of a million cells would
// otherwise spend most of their time allocating. The tags are chosen here rather than passed, so
// that the characters' pointer and size travel in registers.
void appendHtmlCell(QString &html, QStringView value, bool header)
{
    html += header ? QLatin1String("<th>") : QLatin1String("<td>");
    const QChar *data = value.data();
    const int n = int(value.size());
    int plainStart = 0;
    for (int i = 0; i < n; ++i) {
        QLatin1String entity;
        switch (data[i].unicode()) {
        case '<': entity = QLatin1String("&lt;"); break;
        case '>': entity = QLatin1String("&gt;"); break;
        case '&': entity = QLatin1String("&amp;"); break;
        case '"': entity = QLatin1String("&quot;"); break;
        default: continue;
        }
        html.append(data + plainStart, i - plainStart);
        html += entity;
        plainStart = i + 1;
    }
    html.append(data + plainStart, n - plainStart);
    html += header ? QLatin1String("</th>") : QLatin1String("</td>");
}

} // namespace

QString Dataset::toHtml() const
{
    // Names and values are escaped: a copied table must not inject markup into the programs
    // it is pasted into.
    QString html;
    html += QLatin1String("<html><head><meta charset=\"utf-8\"/></head><body><table><tbody>");
    if (m_hasHeader) {
        html += QLatin1String("<tr>");
        for (const QString &name : m_header)
            appendHtmlCell(html, name, true);
        html += QLatin1String("</tr>");
    }
    for (int r = 0; r < rowCount(); ++r) {
        html += QLatin1String("<tr>");
        TableStorage::rowView(*this, r).forEachChars([&html](QStringView value) {
            appendHtmlCell(html, value, false);
        });
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</tbody></table></body></html>");
    return html;
}

QMimeData *Dataset::toMimeData(int layout) const
{
    auto *data = new QMimeData;
    const QString text = toText(layout);
    data->setText(text);
    data->setHtml(toHtml());
    // The comma layout is the CSV form itself.
    const bool commaLayout = layout != 1 && layout != 2;
    data->setData(QStringLiteral("text/csv"), (commaLayout ? text : toText(0)).toUtf8());
    return data;
}
