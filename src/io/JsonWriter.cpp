/*
 * Turns table rows into indented JSON text, one object per row inside one array. writeJson settles
 * the codec, builds a column tree from the dotted names and, for each row, has the tree mark which
 * entries are alive before JsonRowWriter walks them recursively into the shared WriterBuffer. The
 * number and truth tests decide whether a cell goes out as a bare value, a string or null. The
 * flags of a row must be filled before that row is written, and the buffer is flushed only between
 * rows.
 */
#include "io/JsonWriter.h"

#include "data/Dataset.h"
#include "io/ColumnTree.h"
#include "io/WriterBuffer.h"

#include <QLocale>
#include <QTextCodec>
#include <QTextStream>

#include <cmath>

namespace {

// ASCII digits only: QChar::isDigit would also accept digits of other scripts, which a JSON number
// cannot have.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The codecs a JSON file may be written in: UTF-8, UTF-16 and UTF-32.
bool isJsonCodec(const QTextCodec *codec)
{
    // Compares the registered number of the encoding, not its name, so aliases of a codec pass
    // too. The codec must not be null; jsonCodecName tests that first.
    const int mib = codec->mibEnum();
    return mib == 106 || (mib >= 1013 && mib <= 1015) || (mib >= 1017 && mib <= 1019);
}

// Keeps references to the buffer and the tree, so both must outlive it. Keys and types are
// prepared once in the constructor, because every row repeats them.
class JsonRowWriter
{
public:
    JsonRowWriter(WriterBuffer &out, const ColumnTree &tree, const JsonTypeMap &types, int indentWidth,
                  const QString &eol, int *issueCount, QStringList *issues)
        : m_out(out), m_tree(tree), m_eol(eol), m_indentWidth(indentWidth), m_issueCount(issueCount),
          m_issues(issues)
    {
        const auto &entries = tree.entries();
        m_keys.reserve(entries.size());
        m_types.reserve(entries.size());
        // Entry 0, the row, is an object without a key; an empty part of a name (".a", "a..b") is
        // the key "".
        for (int i = 0; i < entries.size(); ++i) {
            const ColumnTree::Entry &e = entries.at(i);
            // The whole prefix of a value, ready to append: the name a/b becomes "a\/b": with the
            // space after the colon.
            m_keys.append(i == 0 ? QString() : QLatin1Char('"') + jsonEscape(e.name) + QLatin1String("\": "));
            // A column without a chosen type is Automatic, which writeValue writes as a string.
            m_types.append(types.value(e.column, JsonValueType::Automatic));
        }
    }

    // Writes one row object; its last line is left without line end so that the caller can
    // put a comma after it when another row follows.
    void writeRow(RowView values, const QVector<char> &flags)
    {
        m_values = values;
        // Only the address is kept, so the flags must stay unchanged until writeEntry returns.
        m_flags = &flags;
        // Depth 1, since the row stands inside the array's brackets.
        writeEntry(0, 1, false);
    }

private:
    void indent(int depth)
    {
        m_out.appendSpaces(m_indentWidth * depth);
    }

    // Writes entry i and, by recursion, everything alive below it. An entry with children becomes
    // an object, any other a single value.
    void writeEntry(int i, int depth, bool lineEnd)
    {
        const ColumnTree::Entry &e = m_tree.entry(i);
        indent(depth);
        QString &text = m_out.text();
        // The row is an object even without a column.
        if ((m_flags->at(i) & ColumnTree::HasChildren) || i == 0) {
            text += m_keys.at(i);
            text += QLatin1Char('{');
            text += m_eol;
            // The last living child is sought first, as dead ones may follow it: with children 1,
            // 2, 3 and 3 dead, 2 must get no comma.
            int lastAlive = -1;
            for (int child : e.children)
                if (m_flags->at(child) & ColumnTree::Alive)
                    lastAlive = child;
            for (int child : e.children) {
                if (!(m_flags->at(child) & ColumnTree::Alive))
                    continue;
                writeEntry(child, depth + 1, true);
                // The child has already ended its line, so the comma is inserted before that line
                // end, at the very end of the buffer.
                if (child != lastAlive)
                    m_out.text().insert(m_out.text().size() - m_eol.size(), QLatin1Char(','));
            }
            indent(depth);
            m_out.text() += QLatin1Char('}');
        } else {
            text += m_keys.at(i);
            writeValue(i, e);
        }
        if (lineEnd)
            m_out.text() += m_eol;
    }

    void writeValue(int i, const ColumnTree::Entry &e)
    {
        // A row too short for this column, or an entry without a value column, is treated as an
        // empty cell.
        const CellView cell = (e.valueColumn >= 0 && e.valueColumn < m_values.size()) ? m_values.at(e.valueColumn)
                                                                                      : CellView();
        const QStringView value = cell.chars();
        QString &text = m_out.text();
        switch (m_types.at(i)) {
        case JsonValueType::Boolean: {
            bool ok = false;
            const bool b = parseJsonBool(value, &ok);
            if (ok)
                text += b ? QLatin1String("true") : QLatin1String("false");
            else
                issue(cell, e.column, JsonValueType::Boolean);
            break;
        }
        // For example, 12.5 is written bare, 1e999 as the string "1e999" because it overflows a
        // double, and 12 kg as null.
        case JsonValueType::Number: {
            bool exponent = false;
            if (!isPlainNumberText(value, &exponent)) {
                issue(cell, e.column, JsonValueType::Number);
            } else if (isFiniteNumberText(value, exponent)) {
                text += value;
            } else {
                // Beyond what a double holds: a reader would take infinity or zero for it.
                text += QLatin1Char('"');
                appendJsonEscaped(text, value.trimmed());
                text += QLatin1Char('"');
            }
            break;
        }
        // Neither checked nor escaped: the cell itself has to hold a JSON value.
        case JsonValueType::RawData:
            text += value;
            break;
        default:
            text += QLatin1Char('"');
            appendJsonEscaped(text, value);
            text += QLatin1Char('"');
        }
    }

    // Writes null even when nobody counts, so the key still has a value. The count goes on past
    // the five described cells, and starts from whatever the caller's counter holds.
    void issue(CellView value, int column, JsonValueType type)
    {
        m_out.text() += QLatin1String("null");
        if (!m_issueCount)
            return;
        ++*m_issueCount;
        if (*m_issueCount <= 5 && m_issues)
            m_issues->append(QStringLiteral("'%1' not of type %2 in column %3.")
                                 .arg(value.toString(), jsonValueTypeName(type), QString::number(column + 1)));
    }

    WriterBuffer &m_out;
    const ColumnTree &m_tree;
    const QString m_eol;
    const int m_indentWidth;
    int *m_issueCount;
    QStringList *m_issues;
    // Both lists are indexed by tree entry, not by table column.
    QVector<QString> m_keys;
    QVector<JsonValueType> m_types;
    RowView m_values;
    const QVector<char> *m_flags = nullptr;
};

} // namespace

void appendJsonEscaped(QString &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        // JSON allows this escape without requiring it; a reader gets the plain slash back.
        case '/': out += QLatin1String("\\/"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default:
            if (u < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(hex[u >> 4]);
                out += QLatin1Char(hex[u & 0xF]);
            } else {
                out += c;
            }
        }
    }
}

QString jsonEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    appendJsonEscaped(out, text);
    return out;
}

bool isPlainNumberText(QStringView text, bool *exponent)
{
    // ^-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?$ on the trimmed text, matched by hand: it runs
    // once per cell of every Number column.
    const QChar *p = text.data();
    const QChar *end = p + text.size();
    while (p != end && p->isSpace())
        ++p;
    while (end != p && (end - 1)->isSpace())
        --end;
    if (p != end && *p == QLatin1Char('-'))
        ++p;
    // Turns away empty text, a lone minus and .5, which has no digit before the point.
    if (p == end || !isDigit(*p))
        return false;
    // Nothing but a point or an exponent may follow a leading zero: in 012 the scan stops at the 1
    // and the final test fails.
    if (*p == QLatin1Char('0')) {
        ++p;
    } else {
        while (p != end && isDigit(*p))
            ++p;
    }
    if (p != end && *p == QLatin1Char('.')) {
        ++p;
        if (p == end || !isDigit(*p))
            return false;
        while (p != end && isDigit(*p))
            ++p;
    }
    // Set before the exponent's digits are checked, and not at all on an earlier return, so it
    // counts only when the result is true.
    if (exponent)
        *exponent = p != end && (*p == QLatin1Char('e') || *p == QLatin1Char('E'));
    if (p != end && (*p == QLatin1Char('e') || *p == QLatin1Char('E'))) {
        ++p;
        if (p != end && (*p == QLatin1Char('+') || *p == QLatin1Char('-')))
            ++p;
        if (p == end || !isDigit(*p))
            return false;
        while (p != end && isDigit(*p))
            ++p;
    }
    return p == end;
}

bool isDoubleNumberText(QStringView plain)
{
    bool ok = false;
    QLocale::c().toDouble(plain.trimmed(), &ok);
    return ok;
}

bool parseJsonBool(QStringView text, bool *ok)
{
    const QStringView t = text.trimmed();
    *ok = true;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool numberOk = false;
    const double d = QLocale().toDouble(t, &numberOk);
    // The locale's parser also accepts infinity and NaN, which are no truth values here.
    if (numberOk && std::isfinite(d))
        return d != 0.0;
    *ok = false;
    return false;
}

QString jsonCodecName(const QString &codecName)
{
    const QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1());
    // Gives the name back as it came, so writeJson can tell a replaced codec by comparing the two
    // names.
    return codec && isJsonCodec(codec) ? codecName : QStringLiteral("UTF-8");
}

void writeJson(QTextStream &stream, const Dataset &dataset, const WriteOptions &options, int *issueCount,
               QStringList *issues, QStringList *warnings)
{
    const QString codecName = jsonCodecName(options.codecName);
    if (warnings && codecName != options.codecName)
        warnings->append(QStringLiteral("JSON files are written in UTF-8, UTF-16 or UTF-32: this one is in UTF-8, "
                                        "not in the encoding '%1'.")
                             .arg(options.codecName));
    WriterBuffer out(stream, options.bom, codecName);
    const QString eol = lineEndingText(options.lineEnding);
    const ColumnTree tree(dataset.columnNames());
    JsonRowWriter rowWriter(out, tree, options.jsonTypes, options.indentWidth, eol, issueCount, issues);
    QVector<char> flags;

    out.append(QLatin1Char('['));
    out.append(eol);
    bool first = true;
    forEachRow(dataset, options.progress, [&](RowView values) {
        tree.markRow(values.toList(), options.removeEmpty, flags);
        // A row whose root is not alive leaves no trace, not even a comma.
        if (!(flags.at(0) & ColumnTree::Alive))
            return;
        // The separator goes before each row but the first, since later rows may all be skipped.
        if (!first) {
            out.append(QLatin1Char(','));
            out.append(eol);
        }
        first = false;
        rowWriter.writeRow(values, flags);
        // Only after a whole row: writeEntry still inserts commas into text it has already put in
        // the buffer.
        out.flushIfFull();
    });
    // Ends the last row's line; without rows the brackets simply stand on two lines.
    if (!first)
        out.append(eol);
    out.append(QLatin1Char(']'));
    out.append(eol);
    out.finish();
    out.appendEncodingWarning(warnings);
}
