// The XML writer: XmlRowWriter writes each row under the root and row paths, dotted column names
// nested and "_" names made attributes, and the escaping of names and values drops the control
// characters.
#include "io/XmlWriter.h"

#include "data/Dataset.h"
#include "io/ColumnTree.h"
#include "io/WriterBuffer.h"

#include <QHash>
#include <QSet>
#include <QTextStream>
#include <QVector>

#include <algorithm>

bool isXmlCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20)
        return u == 0x9 || u == 0xA || u == 0xD;
    if (u >= 0x7F && u <= 0x9F)
        return false;
    return u != 0xFFFE && u != 0xFFFF;
}

namespace {

QVector<QStringRef> splitKeepEmpty(const QString &text)
{
    return text.splitRef(QLatin1Char('.'));
}

// The characters of XML 1.0 names outside ASCII, of its first plane (readers of its older editions
// know no others): its ranges of name characters, and only the letters among them to start a name.
bool inXmlNameRanges(ushort u)
{
    return (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF)
        || (u >= 0x370 && u <= 0x37D) || (u >= 0x37F && u <= 0x1FFF) || (u >= 0x200C && u <= 0x200D)
        || (u >= 0x2070 && u <= 0x218F) || (u >= 0x2C00 && u <= 0x2FEF) || (u >= 0x3001 && u <= 0xD7FF)
        || (u >= 0xF900 && u <= 0xFDCF) || (u >= 0xFDF0 && u <= 0xFFFD);
}

bool isXmlNameStart(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
    return inXmlNameRanges(u) && (c.isLetter() || c.category() == QChar::Number_Letter);
}

// A colon is left out: a reader takes what stands before it for a namespace prefix.
bool isXmlNameCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return isXmlNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.';
    if (u == 0xB7)
        return true;
    if (!inXmlNameRanges(u) && !(u >= 0x300 && u <= 0x36F))
        return false;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return isXmlNameStart(c);
    }
}

// A name as it has always been formed from a column name's part (or a root or record name): every
// leading "!" left out, each space a "-".
QString formedName(QStringView text)
{
    int bangs = 0;
    while (bangs < text.size() && text.at(bangs) == QLatin1Char('!'))
        ++bangs;
    QString name = text.mid(bangs).toString();
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return name;
}

// The formed name made an XML name that the file's encoding holds: every character that may not
// stand in a name, or that the encoding lacks, becomes "_" (a pair of surrogates one "_"), and "_"
// goes before a first character that may not start a name, before an empty name, and before a
// name that starts with "xml" in any case, which XML keeps for itself ("xmlns" would put the
// element into a namespace). A name that is one already is left as it is.
QString xmlName(const QString &formed, WriterBuffer &out)
{
    QString name;
    name.reserve(formed.size() + 1);
    const QChar *p = formed.constData();
    const QChar *const end = p + formed.size();
    while (p != end) {
        const int units = p->isHighSurrogate() && p + 1 != end && p[1].isLowSurrogate() ? 2 : 1;
        const bool kept = units == 1 && isXmlNameCharacter(*p) && out.holds(QStringView(p, 1));
        name += kept ? *p : QChar(QLatin1Char('_'));
        p += units;
    }
    if (name.isEmpty() || !isXmlNameStart(name.at(0)) || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        name.prepend(QLatin1Char('_'));
    return name;
}

// The names of a write that are written otherwise than they were given, in the order met, for the
// warning: the first MostListed of them, then only how many more there were.
class ChangedNames
{
public:
    bool full() const { return m_entries.size() >= MostListed; }

    void add(const QString &entry)
    {
        if (full())
            ++m_more;
        else
            m_entries << entry;
    }

    void addMore(qint64 count) { m_more += count; }

    void warn(QStringList *warnings) const
    {
        if (!warnings || m_entries.isEmpty())
            return;
        QString list = m_entries.join(QLatin1String("; "));
        if (m_more > 0)
            list += QStringLiteral("; and %1 other name(s)").arg(m_more);
        warnings->append(QStringLiteral("XML names start with a letter or '_', hold only letters, digits, '_', '-' and "
                                        "'.', and do not start with 'xml': names written otherwise: %1.")
                             .arg(list));
    }

private:
    static constexpr int MostListed = 100;
    QStringList m_entries;
    qint64 m_more = 0;
};

struct Attribute
{
    QString name;
    QString value;
};

class XmlRowWriter
{
public:
    XmlRowWriter(WriterBuffer &out, const ColumnTree &tree, int indentWidth, const QString &eol)
        : m_out(out), m_tree(tree), m_eol(eol), m_indentWidth(indentWidth)
    {
        const auto &entries = tree.entries();
        m_changed.resize(entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            const ColumnTree::Entry &e = entries.at(i);
            // Entry 0 is the row, named by the record name.
            m_elementNames.append(i > 0 ? xmlName(formedName(e.name), out) : QString());
            if (i > 0 && m_elementNames.last() != e.name)
                m_changed[i] |= ElementChanged;
            // The name of an attribute is what follows its "_" ("_" alone gives "_", made of none).
            QString attributeName;
            if (i > 0 && e.name.startsWith(QLatin1Char('_'))) {
                const QStringView given = QStringView(e.name).mid(1);
                attributeName = xmlName(formedName(given), out);
                if (attributeName != given)
                    m_changed[i] |= AttributeChanged;
            }
            m_attributeNames.append(attributeName);
            m_anyChanged = m_anyChanged || m_changed.at(i) != 0;
            // Elements come out in the order of the highest column below each of them.
            QVector<int> order = e.children;
            std::stable_sort(order.begin(), order.end(), [&entries](int a, int b) {
                return entries.at(a).column < entries.at(b).column;
            });
            m_elementOrder.append(order);
        }
        keepChangedNamesApart(entries);
    }

    // The columns whose values held characters XML cannot hold, left out.
    const QVector<bool> &leftOut() const { return m_leftOut; }

    // The names of columns' parts that were written otherwise than given, each with its column.
    void addChangedNames(ChangedNames &changed, const QStringList &columnNames) const
    {
        if (!m_anyChanged)
            return;
        auto entry = [&](int i, const char *kind, QStringView given, const QString &written) {
            const int column = m_tree.entry(i).firstColumn;
            const QString columnName = column >= 0 && column < columnNames.size() ? columnNames.at(column) : QString();
            changed.add(QStringLiteral("column '%1': %2 '%3' written as '%4'")
                            .arg(columnName, QLatin1String(kind), given.toString(), written));
        };
        for (int i = 0; i < m_changed.size(); ++i) {
            const char flags = m_changed.at(i);
            if (!(flags & (ElementWritten | AttributeWritten)))
                continue;
            if (changed.full()) {
                changed.addMore(((flags & ElementWritten) ? 1 : 0) + ((flags & AttributeWritten) ? 1 : 0));
                continue;
            }
            const QString &name = m_tree.entry(i).name;
            if (flags & ElementWritten)
                entry(i, "element", name, m_elementNames.at(i));
            if (flags & AttributeWritten)
                entry(i, "attribute", QStringView(name).mid(1), m_attributeNames.at(i));
        }
    }

    void writeRow(RowView values, const QVector<char> &flags, const QString &rowName, int depth)
    {
        m_values = values;
        m_flags = &flags;
        writeEntry(0, rowName, depth);
    }

private:
    CellView valueOf(const ColumnTree::Entry &e) const
    {
        return (e.valueColumn >= 0 && e.valueColumn < m_values.size()) ? m_values.at(e.valueColumn) : CellView();
    }

    void noteLeftOut(bool left, const ColumnTree::Entry &e)
    {
        if (!left || e.valueColumn < 0)
            return;
        if (m_leftOut.size() <= e.valueColumn)
            m_leftOut.resize(e.valueColumn + 1);
        m_leftOut[e.valueColumn] = true;
    }

    // A name changed (by the steps of xmlName, a space made "-" or a leading "!" left out) may meet
    // another child's of the same element ("_a&b" made "a_b" beside "_a_b", "a b" made "a-b" beside
    // "a-b"): an attribute would take the other's place, an element would be read as a second value
    // of the other. It gets "_2", "_3" ... after it until it is one of its own (a "_" in front would
    // meet another name in the XML input, which puts one before the names of attributes). Each name
    // made keeps the next number to try, so that many columns of one name are numbered in one pass.
    void keepChangedNamesApart(const QVector<ColumnTree::Entry> &entries)
    {
        if (!m_anyChanged)
            return;
        // An entry of a name starting with "_" is an element only where it has children.
        auto element = [&entries](int i) {
            return !entries.at(i).name.startsWith(QLatin1Char('_')) || !entries.at(i).children.isEmpty();
        };
        QSet<QString> taken;
        QHash<QString, int> nextNumber;
        QVector<int> changed;
        auto apart = [&](const ColumnTree::Entry &parent, QVector<QString> &names, char changedFlag) {
            changed.clear();
            for (const int child : parent.children) {
                if ((m_changed.at(child) & changedFlag) && !names.at(child).isEmpty())
                    changed.append(child);
            }
            if (changed.isEmpty())
                return;
            taken.clear();
            nextNumber.clear();
            for (const int child : parent.children) {
                if (names.at(child).isEmpty() || (changedFlag == ElementChanged && !element(child)))
                    continue;
                if (!(m_changed.at(child) & changedFlag))
                    taken.insert(names.at(child));
            }
            for (const int child : qAsConst(changed)) {
                if (changedFlag == ElementChanged && !element(child))
                    continue;
                QString &name = names[child];
                if (taken.contains(name)) {
                    int &n = nextNumber[name];
                    n = qMax(n, 2);
                    QString numbered;
                    do
                        numbered = name + QLatin1Char('_') + QString::number(n++);
                    while (taken.contains(numbered));
                    name = numbered;
                }
                taken.insert(name);
            }
        };
        for (const ColumnTree::Entry &parent : entries) {
            apart(parent, m_elementNames, ElementChanged);
            apart(parent, m_attributeNames, AttributeChanged);
        }
    }

    // Names written otherwise than given, and whether they were written.
    enum NameChange : char { ElementChanged = 1, AttributeChanged = 2, ElementWritten = 4, AttributeWritten = 8 };
    void noteWritten(int i, char written)
    {
        if (m_anyChanged && (m_changed.at(i) & (written >> 2)))
            m_changed[i] |= written;
    }

    bool hasChildren(int i) const { return m_flags->at(i) & ColumnTree::HasChildren; }
    bool isAlive(int i) const { return m_flags->at(i) & ColumnTree::Alive; }
    bool isAttribute(int i) const
    {
        return !hasChildren(i) && m_tree.entry(i).name.startsWith(QLatin1Char('_'));
    }

    void indent(int depth) { m_out.appendSpaces(m_indentWidth * depth); }

    void writeEntry(int i, const QString &name, int depth)
    {
        if (!hasChildren(i))
            return;
        const ColumnTree::Entry &e = m_tree.entry(i);
        QVector<Attribute> attributes;
        // Where each name stands in attributes: a name given twice keeps its last value.
        QHash<QString, int> placeOfName;
        bool hasElements = false;
        for (int child : e.children) {
            if (!isAlive(child))
                continue;
            if (!isAttribute(child)) {
                hasElements = true;
                continue;
            }
            const CellView cell = valueOf(m_tree.entry(child));
            QString value;
            noteLeftOut(appendMarkupEscaped(value, cell.chars(), MarkupPlace::XmlAttribute), m_tree.entry(child));
            const QString &attributeName = m_attributeNames.at(child);
            if (value.isEmpty() || attributeName.isEmpty())
                continue;
            noteWritten(child, AttributeWritten);
            const auto placed = placeOfName.constFind(attributeName);
            if (placed != placeOfName.constEnd()) {
                attributes[placed.value()].value = std::move(value);
            } else {
                placeOfName.insert(attributeName, attributes.size());
                attributes.append({attributeName, std::move(value)});
            }
        }
        const CellView own = valueOf(e);
        // The own value is an attribute beside elements, else the element's text.
        QString ownValue;
        if (hasElements)
            noteLeftOut(appendMarkupEscaped(ownValue, own.chars(), MarkupPlace::XmlAttribute), e);
        else
            noteLeftOut(appendMarkupEscaped(ownValue, own.chars(), MarkupPlace::XmlText), e);
        if (hasElements && !ownValue.isEmpty()) {
            QString valueName = QStringLiteral("value");
            while (placeOfName.contains(valueName))
                valueName.prepend(QLatin1Char('_'));
            attributes.append({valueName, ownValue});
        }

        QString &text = m_out.text();
        indent(depth);
        if (!attributes.isEmpty()) {
            std::sort(attributes.begin(), attributes.end(),
                      [](const Attribute &a, const Attribute &b) { return a.name < b.name; });
            text += QLatin1Char('<');
            text += name;
            for (const Attribute &a : qAsConst(attributes)) {
                text += QLatin1Char(' ');
                text += a.name;
                text += QLatin1String("=\"");
                text += a.value;
                text += QLatin1Char('"');
            }
            if (!hasElements) {
                if (!ownValue.isEmpty()) {
                    text += QLatin1Char('>');
                    text += ownValue;
                    text += QLatin1String("</");
                    text += name;
                    text += QLatin1Char('>');
                } else {
                    text += QLatin1String("/>");
                }
                text += m_eol;
                return;
            }
            text += QLatin1Char('>');
        } else {
            text += QLatin1Char('<');
            text += name;
            text += QLatin1Char('>');
        }
        text += m_eol;
        writeElements(i, depth + 1);
        indent(depth);
        m_out.text() += QLatin1String("</") + name + QLatin1Char('>') + m_eol;
    }

    void writeElements(int i, int depth)
    {
        for (int child : m_elementOrder.at(i)) {
            if (!isAlive(child) || isAttribute(child))
                continue;
            const QString &name = m_elementNames.at(child);
            noteWritten(child, ElementWritten);
            if (hasChildren(child)) {
                writeEntry(child, name, depth);
                continue;
            }
            QString &text = m_out.text();
            indent(depth);
            text += QLatin1Char('<');
            text += name;
            text += QLatin1Char('>');
            const CellView value = valueOf(m_tree.entry(child));
            noteLeftOut(appendMarkupEscaped(text, value.chars(), MarkupPlace::XmlText), m_tree.entry(child));
            text += QLatin1String("</");
            text += name;
            text += QLatin1Char('>');
            text += m_eol;
        }
    }

    WriterBuffer &m_out;
    const ColumnTree &m_tree;
    const QString m_eol;
    const int m_indentWidth;
    QVector<QString> m_elementNames;
    QVector<QString> m_attributeNames;
    QVector<QVector<int>> m_elementOrder;
    QVector<char> m_changed; // NameChange flags by entry
    bool m_anyChanged = false;
    RowView m_values;
    const QVector<char> *m_flags = nullptr;
    QVector<bool> m_leftOut;
};

} // namespace

bool appendMarkupEscaped(QString &out, QStringView text, MarkupPlace place)
{
    const bool xml = place != MarkupPlace::HtmlText;
    const bool attribute = place == MarkupPlace::XmlAttribute;
    bool leftOut = false;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); continue;
        case '"': out += QLatin1String("&quot;"); continue;
        case '<': out += QLatin1String("&lt;"); continue;
        case '>': out += QLatin1String("&gt;"); continue;
        case '\'':
            if (xml) {
                out += QLatin1String("&apos;");
                continue;
            }
            break;
        // A reader reads a CR written as it is as a line feed.
        case '\r':
            if (xml) {
                out += QLatin1String("&#13;");
                continue;
            }
            break;
        // And a line feed or tab as a space in an attribute.
        case '\n':
            if (attribute) {
                out += QLatin1String("&#10;");
                continue;
            }
            break;
        case '\t':
            if (attribute) {
                out += QLatin1String("&#9;");
                continue;
            }
            break;
        default:
            break;
        }
        if (isXmlCharacter(c))
            out += c;
        else
            leftOut = true;
    }
    return leftOut;
}

bool appendWithoutControls(QString &out, QStringView text)
{
    bool leftOut = false;
    for (const QChar c : text) {
        if (isXmlCharacter(c))
            out += c;
        else
            leftOut = true;
    }
    return leftOut;
}

QString markupComment(const QString &comment, bool html)
{
    QString text;
    text.reserve(comment.size() + 8);
    text += QLatin1String("<!--");
    // A comment that starts with ">" or "->" ends at once in HTML.
    if (html && (comment.startsWith(QLatin1Char('>')) || comment.startsWith(QLatin1String("->"))))
        text += QLatin1Char(' ');
    for (const QChar c : comment) {
        if (!isXmlCharacter(c))
            continue;
        // "--" may not stand in a comment: the hyphens are kept apart.
        if (c == QLatin1Char('-') && text.endsWith(QLatin1Char('-')) && text.size() > 4)
            text += QLatin1Char(' ');
        text += c;
    }
    // Nor may its last character be a hyphen, which would make "--->".
    if (text.size() > 4 && text.endsWith(QLatin1Char('-')))
        text += QLatin1Char(' ');
    text += QLatin1String("-->");
    return text;
}

void addLeftOutWarning(QStringList *warnings, const QString &format, const QStringList &names,
                       const QVector<bool> &leftOut)
{
    QStringList quoted;
    for (int c = 0; c < leftOut.size() && c < names.size(); ++c) {
        if (leftOut.at(c))
            quoted << QLatin1Char('\'') + names.at(c) + QLatin1Char('\'');
    }
    if (!warnings || quoted.isEmpty())
        return;
    warnings->append(
        QStringLiteral("Control characters, which %1 cannot hold, were left out of the values of column(s) %2.")
            .arg(format, quoted.join(QLatin1String(", "))));
}

void writeXml(QTextStream &stream, const Dataset &dataset, const WriteOptions &options, QStringList *warnings)
{
    WriterBuffer out(stream, options.bom, options.codecName);
    out.setCharacterReferences(true);
    const QString eol = lineEndingText(options.lineEnding);
    auto line = [&](int depth, const QString &text) {
        out.appendSpaces(options.indentWidth * depth);
        out.append(text);
        out.append(eol);
    };

    line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(options.codecName));
    if (!options.comment.isEmpty())
        line(0, markupComment(options.comment, false));

    const ColumnTree tree(dataset.columnNames());
    XmlRowWriter rowWriter(out, tree, options.indentWidth, eol);
    ChangedNames changed;
    QSet<QString> told;
    auto names = [&](const QString &path, const QString &kind) {
        QStringList written;
        for (const QStringRef &part : splitKeepEmpty(path)) {
            written << xmlName(formedName(part), out);
            if (written.last() == part)
                continue;
            const QString entry = QStringLiteral("%1 '%2' written as '%3'").arg(kind, part.toString(), written.last());
            if (!told.contains(entry)) {
                told.insert(entry);
                changed.add(entry);
            }
        }
        return written;
    };
    const QStringList rootNames = names(options.xmlRoot, QStringLiteral("root"));
    const QStringList rowNames = names(options.xmlRow, QStringLiteral("record"));

    // Which rows are written decides the shape of the innermost root element, so the rows'
    // flags are settled first only when nothing could be written at all.
    const int rows = dataset.rowCount();
    QVector<char> flags;
    bool anyRow = false;
    for (int r = 0; r < rows && !anyRow; ++r) {
        tree.markRow(rowView(dataset, RowIndex(r)).toList(), options.removeEmpty, flags);
        anyRow = flags.at(0) & ColumnTree::Alive;
    }

    const int rootDepth = rootNames.size() - 1;
    for (int d = 0; d < rootDepth; ++d) {
        if (d == 0)
            for (const QString &l : options.xmlAboveRoot.split(QLatin1Char('\n')))
                if (!options.xmlAboveRoot.isEmpty())
                    line(0, l);
        line(d, QLatin1Char('<') + rootNames.at(d) + QLatin1Char('>'));
        if (d == 0 && !options.xmlBelowRoot.isEmpty())
            for (const QString &l : options.xmlBelowRoot.split(QLatin1Char('\n')))
                line(1, l);
    }
    const QString &rootName = rootNames.last();
    if (!anyRow && rootDepth > 0) {
        // An innermost root without rows is an empty leaf element of its parent.
        line(rootDepth, QLatin1Char('<') + rootName + QLatin1String("></") + rootName + QLatin1Char('>'));
    } else {
        if (rootDepth == 0 && !options.xmlAboveRoot.isEmpty())
            for (const QString &l : options.xmlAboveRoot.split(QLatin1Char('\n')))
                line(0, l);
        line(rootDepth, QLatin1Char('<') + rootName + QLatin1Char('>'));
        if (rootDepth == 0 && !options.xmlBelowRoot.isEmpty())
            for (const QString &l : options.xmlBelowRoot.split(QLatin1Char('\n')))
                line(1, l);
        const int rowDepth = rootDepth + 1;
        const int wrappers = rowNames.size() - 1;
        forEachRow(dataset, options.progress, [&](RowView values) {
            tree.markRow(values.toList(), options.removeEmpty, flags);
            if (!(flags.at(0) & ColumnTree::Alive))
                return;
            for (int w = 0; w < wrappers; ++w)
                line(rowDepth + w, QLatin1Char('<') + rowNames.at(w) + QLatin1Char('>'));
            rowWriter.writeRow(values, flags, rowNames.last(), rowDepth + wrappers);
            for (int w = wrappers - 1; w >= 0; --w)
                line(rowDepth + w, QLatin1String("</") + rowNames.at(w) + QLatin1Char('>'));
            out.flushIfFull();
        });
        line(rootDepth, QLatin1String("</") + rootName + QLatin1Char('>'));
    }
    for (int d = rootDepth - 1; d >= 0; --d)
        line(d, QLatin1String("</") + rootNames.at(d) + QLatin1Char('>'));
    out.finish();
    rowWriter.addChangedNames(changed, dataset.columnNames());
    changed.warn(warnings);
    addLeftOutWarning(warnings, QStringLiteral("XML"), dataset.columnNames(), rowWriter.leftOut());
    out.appendEncodingWarning(warnings);
}
