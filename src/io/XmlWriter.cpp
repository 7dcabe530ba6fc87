// The XML writer: XmlRowWriter writes each row under the root and row paths, dotted column names
// nested and "_" names made attributes, and the escaping of names and values drops what XML 1.0
// does not allow.
#include "io/XmlWriter.h"

#include "data/Dataset.h"
#include "io/ColumnTree.h"
#include "io/WriterBuffer.h"

#include <QHash>
#include <QTextStream>
#include <QVector>

#include <algorithm>

bool isXmlCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20)
        return u == 0x9 || u == 0xA || u == 0xD;
    return u != 0xFFFE && u != 0xFFFF;
}

namespace {

QVector<QStringRef> splitKeepEmpty(const QString &text)
{
    return text.splitRef(QLatin1Char('.'));
}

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
        for (int i = 0; i < entries.size(); ++i) {
            const ColumnTree::Entry &e = entries.at(i);
            m_elementNames.append(cleanElementName(e.name, false));
            QString attributeName;
            if (e.name.startsWith(QLatin1Char('_')))
                attributeName = cleanElementName(e.name.mid(1), false);
            m_attributeNames.append(attributeName);
            // Elements come out in the order of the highest column below each of them.
            QVector<int> order = e.children;
            std::stable_sort(order.begin(), order.end(), [&entries](int a, int b) {
                return entries.at(a).column < entries.at(b).column;
            });
            m_elementOrder.append(order);
        }
    }

    // The columns whose values held characters XML cannot hold, left out.
    const QVector<bool> &leftOut() const { return m_leftOut; }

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

QString xmlEscaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    appendMarkupEscaped(out, text, MarkupPlace::XmlText);
    return out;
}

QString cleanElementName(const QString &text, bool raw)
{
    QString name = xmlEscaped(text);
    if (raw)
        return name;
    int bangs = 0;
    while (bangs < name.size() && name.at(bangs) == QLatin1Char('!'))
        ++bangs;
    name.remove(0, bangs);
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return name;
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
    QStringList rootNames;
    for (const QStringRef &part : splitKeepEmpty(options.xmlRoot))
        rootNames << cleanElementName(part.toString(), false);
    QStringList rowNames;
    for (const QStringRef &part : splitKeepEmpty(options.xmlRow))
        rowNames << cleanElementName(part.toString(), false);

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
    addLeftOutWarning(warnings, QStringLiteral("XML"), dataset.columnNames(), rowWriter.leftOut());
}
