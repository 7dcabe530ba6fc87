// XmlReader: XML text read into columns and rows, a record at a time. The stream reader is fed the
// text's UTF-8 a piece at a time (Utf8Device), long attribute lists cut out beforehand with
// positions mapped back for errors (WrittenPositions); TreeBuilder builds each record's tree and
// the Flattener lets it go as its values reach the rows.
#include "io/XmlReader.h"

#include "data/ParallelWatch.h"
#include "data/ReadTable.h"
#include "data/StringPool.h"
#include "io/InputText.h"
#include "io/LargeReadMemory.h"
#include "io/TextSource.h"
#include "io/TreeNode.h"
#include "io/XmlByteScanner.h"

#include <QHash>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>

namespace XmlReader {

namespace {

// DOM node types, which the tree keeps as kinds.
enum Kind { ElementKind = 1, AttributeKind = 2, TextKind = 3, CDataKind = 4, PIKind = 7, CommentKind = 8 };

// Whether the stream reader reads the text's UTF-8 bytes as it reads the text itself: from
// bytes it takes the encoding the document declares, where it reads a given text as it is. So
// only a text that declares no encoding, or UTF-8, qualifies; and one long enough to matter, as
// the reader reads no device of fewer than four bytes.
bool readsAlikeAsUtf8(const QString &text)
{
    if (text.size() < 1 << 16)
        return false;
    if (!text.startsWith(QLatin1String("<?xml")))
        return !text.left(256).contains(QLatin1String("encoding"));
    const int end = text.indexOf(QLatin1String("?>"));
    if (end < 0 || end > 1024)
        return false;
    const std::optional<QByteArray> name = xmlDeclaredEncoding(text.left(end).toLatin1());
    if (!name)
        return true;
    return QTextCodec::codecForName(*name) == QTextCodec::codecForMib(106);
}

// The text's UTF-8 bytes for the stream reader, converted a piece at a time, as the stream
// reader's own conversion of the whole text would make them (no piece ends inside a surrogate
// pair), into memory of their own whose pages go back to the system once the reader has read
// past them: a record read whole (one element of a million children) is flattened with none of
// the document's bytes beside it. Given the text itself, the reader keeps a UTF-8 copy of all of
// it, with room for three bytes a character, and a decoded copy of that for as long as it reads;
// given the bytes as a device, it decodes a few kilobytes at a time and asks for more inside a
// token, so tokens come out as from the whole.
class Utf8Device : public QIODevice
{
public:
    // False, with nothing open, when the memory could not be had.
    bool open(const QString &text)
    {
        // Small pages for a text that makes no large table: each step read goes back at once.
        m_memory = std::make_unique<AdvisedMemory>(size_t(text.size()) * 3 + 1,
                                                   LargeReadMemory::isLarge(qint64(text.size()) * 3));
        char *const data = m_memory->data();
        if (!data)
            return false;
        QTextCodec *const codec = QTextCodec::codecForMib(106);
        constexpr int pieceCharacters = 8192;
        for (int at = 0, pieces = 1; at < text.size(); ++pieces) {
            int count = std::min(pieceCharacters, text.size() - at);
            if (at + count < text.size() && text.at(at + count - 1).isHighSurrogate())
                --count;
            const QByteArray piece = codec->fromUnicode(QStringView(text).mid(at, count));
            std::memcpy(data + m_size, piece.constData(), size_t(piece.size()));
            m_size += piece.size();
            at += count;
            // The text of a large file takes seconds to convert.
            if (pieces % 64 == 0)
                Parallel::lookAtStop();
        }
        return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        const qint64 count = std::max<qint64>(0, std::min(maxSize, m_size - at));
        std::memcpy(data, m_memory->data() + at, size_t(count));
        // Whole steps behind the reader go back (the memory starts on a boundary of a huge page),
        // and all of it once the reader has read to the end: a record that ends with the text is
        // flattened next.
        const qint64 readUpTo = at + count == m_size ? m_size : (at + count) & ~(giveBackStep - 1);
        if (readUpTo > m_givenBack) {
            m_memory->giveBack(m_memory->data() + m_givenBack, size_t(readUpTo - m_givenBack));
            m_givenBack = readUpTo;
        }
        return count;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    static constexpr qint64 giveBackStep = 1 << 20;
    std::unique_ptr<AdvisedMemory> m_memory;
    qint64 m_size = 0;
    qint64 m_givenBack = 0;
};

// Positions in the text as written, from those of the text the stream reader reads, out of which
// long attribute lists were cut.
class WrittenPositions
{
public:
    explicit WrittenPositions(std::vector<XmlAttributeLists::Cut> cuts) : m_cuts(std::move(cuts))
    {
        qint64 total = 0;
        for (XmlAttributeLists::Cut &cut : m_cuts) {
            total += cut.count;
            cut.count = total;
        }
    }

    qint64 offset(const QXmlStreamReader &reader) const
    {
        const qint64 at = reader.characterOffset();
        return at + cutUpTo(at, true);
    }

    // The reader's column is its offset less its line's start: units cut between the two (those
    // cut right at the line's start included) belong to the line.
    qint64 column(const QXmlStreamReader &reader) const
    {
        const qint64 at = reader.characterOffset();
        const qint64 lineStart = at - reader.columnNumber();
        return reader.columnNumber() + cutUpTo(at, true) - cutUpTo(lineStart, false);
    }

private:
    // The units cut before offset at, or at it too.
    qint64 cutUpTo(qint64 at, bool atIncluded) const
    {
        auto before = [](const XmlAttributeLists::Cut &cut, qint64 offset) { return cut.at < offset; };
        auto upTo = [](qint64 offset, const XmlAttributeLists::Cut &cut) { return offset < cut.at; };
        const auto end = atIncluded ? std::upper_bound(m_cuts.begin(), m_cuts.end(), at, upTo)
                                    : std::lower_bound(m_cuts.begin(), m_cuts.end(), at, before);
        return end == m_cuts.begin() ? 0 : std::prev(end)->count;
    }

    // Each cut with the count of all units cut up to and including it.
    std::vector<XmlAttributeLists::Cut> m_cuts;
};

// Text joins what came before it; the first piece, most often the whole value, is made at its
// size rather than with room to grow, as the value keeps it. (QStringRef::toString would share
// the reader's whole buffer when the text fills it.)
void appendText(QString &pending, const QStringRef &text)
{
    if (pending.isEmpty())
        pending = QString(text.constData(), text.size());
    else
        pending += text;
}

// Whether the text holds the literal, looked for a piece at a time with a look at the stop of the
// read after each: the text of a large file takes a while to search.
bool containsLooking(const QString &text, QLatin1String literal)
{
    constexpr int piece = 1 << 22;
    for (int from = 0; from < text.size(); from += piece) {
        // Each piece reaches as far into the next as a match that begins in it may.
        const int length = int(std::min<qint64>(qint64(piece) + literal.size() - 1, text.size() - from));
        if (QStringView(text).mid(from, length).contains(literal))
            return true;
        Parallel::lookAtStop();
    }
    return false;
}

bool isWhitespaceOnly(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// The long attribute lists of the record being built, by their elements: their attributes stay in
// the list, named and cleaned as their nodes would be, rather than a node each (48 bytes beside
// the name and the value), and are flattened from there as the first children of their element.
using HeldLists = std::unordered_map<const TreeNode *, XmlAttributeLists::Tag>;

// Makes the nodes of record trees, named and cleaned as the Options ask, from what a reader of
// the document found: the stream reader's tokens, or those of the bytes read straight.
class NodeMaker
{
public:
    explicit NodeMaker(const Options &options) : m_options(options) {}

    QString nodeName(const TreeNode *parent, QString name, bool attribute) const
    {
        if (!parent || !parent->hasParent())
            return QString();
        name.replace(QLatin1Char('.'), QLatin1Char('-'));
        if (attribute) {
            if (!name.startsWith(QLatin1Char('_'))) {
                // In a text of just that length: an element may carry a great many attributes.
                QString prefixed;
                prefixed.reserve(name.size() + 1);
                prefixed += QLatin1Char('_');
                prefixed += name;
                return prefixed;
            }
        } else {
            int leading = 0;
            while (leading < name.size() && name.at(leading) == QLatin1Char('_'))
                ++leading;
            name.remove(0, leading);
        }
        return name;
    }

    QString cleanValue(QString value) const
    {
        InputText::clean(value, m_options.trim, m_options.simplify);
        return value;
    }

    // Text gathered under an element joins its value, unless it is only white space.
    void flushTextInto(TreeNode *element, QString &pending) const
    {
        if (!pending.isEmpty() && !isWhitespaceOnly(pending)) {
            pending.squeeze();
            element->appendValue(cleanValue(pending));
        }
        pending.clear();
    }

    // The name and the value of a node of that kind under parent, from those read.
    void nameAndValue(const TreeNode *parent, int kind, QString &name, QString &value)
    {
        name = nodeName(parent, std::move(name), kind == AttributeKind);
        shareName(m_names, name);
        value = cleanValue(std::move(value));
        if (InputText::shareCommon(value))
            return;
        // Attribute values repeat (types, flags, units) until they show themselves new each time.
        if (kind == AttributeKind && !value.isEmpty() && value.size() <= sharedValueLength)
            m_attributeValues.internWhileReading(value);
    }

    TreeNode *addNode(TreeNode *parent, const QString &domName, const QString &value, int kind)
    {
        QString name = domName;
        QString cleaned = value;
        nameAndValue(parent, kind, name, cleaned);
        return new TreeNode(parent, name, cleaned, kind);
    }

protected:
    const Options &m_options;

private:
    // Equal names, and equal short attribute values, share one text while the read runs.
    StringPool m_names;
    StringPool m_attributeValues;
    static constexpr int sharedValueLength = 32;
};

// Builds record trees from the token stream, one node per element, attribute, comment,
// processing instruction and CDATA section; text joins its element's value. The stream reader
// reads text whose long attribute lists were taken out beforehand (longLists, in document order).
class TreeBuilder : public NodeMaker
{
public:
    // text is what the reader reads, writtenLength the length of the text as written, before its
    // long lists were cut out.
    TreeBuilder(QXmlStreamReader &reader, const Options &options, const QString &text, qint64 writtenLength,
                std::deque<XmlAttributeLists::Tag> longLists, const WrittenPositions &positions)
        : NodeMaker(options), m_reader(reader), m_text(text),
          m_allowedCharacters(expansionFactor * writtenLength + expansionAllowance),
          m_allowedPairs(pairsPerCharacter * writtenLength + pairsAllowance), m_longLists(std::move(longLists)),
          m_positions(positions)
    {
    }

    // The next token, its text counted against what the document may expand to: without declared
    // entities the reader hands out no more characters than the document holds, but entities
    // declared in the document type may each expand to thousands of characters at every use.
    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            // The reader joins all the text of an element, expanded, into one token before it is
            // counted, so the uses of declared entities are weighed up front.
            m_declaresEntities = !m_reader.entityDeclarations().isEmpty();
            if (m_declaresEntities && expansionAfterDeclarations() > m_allowedCharacters)
                m_reader.raiseError(expansionError());
            break;
        case QXmlStreamReader::StartElement:
            takeLongList();
            if (m_longList) {
                if (!m_longList->repeatedName.isEmpty()) {
                    m_reader.raiseError(XmlAttributeLists::repeatedNameError(m_longList->repeatedName));
                    break;
                }
                for (const XmlAttributeLists::Attribute &attribute : qAsConst(m_longList->attributes))
                    m_delivered += attribute.value.size();
            }
            countPairs(XmlAttributeLists::comparedPairs(int(m_reader.attributes().size())));
            for (const QXmlStreamAttribute &attribute : m_reader.attributes())
                m_delivered += attribute.value().size();
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
            m_delivered += m_reader.text().size();
            break;
        case QXmlStreamReader::ProcessingInstruction:
            m_delivered += m_reader.processingInstructionData().size();
            break;
        default:
            break;
        }
        if (m_delivered > m_allowedCharacters && token != QXmlStreamReader::Invalid)
            m_reader.raiseError(expansionError());
        return m_reader.tokenType();
    }

    static QString expansionError()
    {
        return QStringLiteral("Entities expand to far more text than the document holds");
    }

    // The stream reader compares every attribute of an element with every other. Lists written
    // in the text are taken out beforehand, but a declared entity may expand to an element of a
    // few hundred attributes at every use: in a document that declares entities, past a few
    // dozen comparisons per character of the document, the rest is refused.
    void countPairs(qint64 pairs)
    {
        m_pairs += pairs;
        if (m_options.attributePairsCompared)
            *m_options.attributePairsCompared += pairs;
        if (m_declaresEntities && m_pairs > m_allowedPairs)
            m_reader.raiseError(QStringLiteral("Entities expand to elements of far more attributes than the document "
                                               "holds"));
    }

    // How many characters the references to declared entities in the rest of the text expand
    // to (references inside comments and CDATA sections counted too), once over the allowance
    // no further.
    qint64 expansionAfterDeclarations() const
    {
        QHash<QString, QString> values;
        for (const QXmlStreamEntityDeclaration &declaration : m_reader.entityDeclarations()) {
            if (declaration.systemId().isEmpty() && declaration.publicId().isEmpty())
                values.insert(declaration.name().toString(), declaration.value().toString());
        }
        QHash<QString, qint64> lengths;
        qint64 total = 0;
        const int size = m_text.size();
        for (int at = m_text.indexOf(QLatin1Char('&'), int(m_reader.characterOffset())); at >= 0 && at < size;
             at = m_text.indexOf(QLatin1Char('&'), at + 1)) {
            const int end = m_text.indexOf(QLatin1Char(';'), at + 1);
            if (end < 0)
                break;
            const QString name = m_text.mid(at + 1, end - at - 1);
            if (!values.contains(name))
                continue;
            total += expandedLength(name, values, lengths, 0);
            if (total > m_allowedCharacters)
                break;
        }
        return total;
    }

    // The length of an entity with the references in its value expanded; the stream reader
    // refuses a single expansion of more than a few thousand characters, so the count stops a
    // little above that.
    static qint64 expandedLength(const QString &name, const QHash<QString, QString> &values,
                                 QHash<QString, qint64> &lengths, int depth)
    {
        const auto known = lengths.constFind(name);
        if (known != lengths.constEnd())
            return *known;
        const QString value = values.value(name);
        qint64 length = value.size();
        if (depth < 16) {
            for (int at = value.indexOf(QLatin1Char('&')); at >= 0 && length <= singleExpansionCap;
                 at = value.indexOf(QLatin1Char('&'), at + 1)) {
                const int end = value.indexOf(QLatin1Char(';'), at + 1);
                if (end < 0)
                    break;
                const QString inner = value.mid(at + 1, end - at - 1);
                if (values.contains(inner))
                    length += expandedLength(inner, values, lengths, depth + 1) - (end - at + 1);
            }
        }
        length = std::min(length, singleExpansionCap);
        lengths.insert(name, length);
        return length;
    }

    HeldLists &heldLists() { return m_heldLists; }

    TreeNode *addElement(TreeNode *parent)
    {
        TreeNode *node = addNode(parent, m_reader.qualifiedName().toString(), QString(), ElementKind);
        if (m_longList) {
            for (XmlAttributeLists::Attribute &attribute : m_longList->attributes)
                nameAndValue(node, AttributeKind, attribute.name, attribute.value);
            // Counted as the nodes they stand for, so that the nodes after them number as before.
            TreeNode::treeNodeCount += m_longList->attributes.size();
            m_heldLists.emplace(node, std::move(*m_longList));
            m_longList.reset();
            return node;
        }
        QXmlStreamAttributes attributes = m_reader.attributes();
        // Sorting detaches the reader's list: only where there is an order to make.
        if (attributes.size() > 1) {
            std::sort(attributes.begin(), attributes.end(),
                      [](const QXmlStreamAttribute &a, const QXmlStreamAttribute &b) {
                          return a.qualifiedName() < b.qualifiedName();
                      });
        }
        for (const QXmlStreamAttribute &attribute : qAsConst(attributes))
            addNode(node, attribute.qualifiedName().toString(), attribute.value().toString(), AttributeKind);
        return node;
    }

    // Reads the rest of the element just started under parent; false on a stream error.
    bool readElement(TreeNode *parent, int depth, QString &error)
    {
        std::vector<TreeNode *> stack;
        stack.push_back(addElement(parent));
        QString pendingText;
        auto flushText = [&]() { flushTextInto(stack.back(), pendingText); };
        while (!stack.empty()) {
            const QXmlStreamReader::TokenType token = next();
            switch (token) {
            case QXmlStreamReader::StartElement:
                flushText();
                if (depth + int(stack.size()) > maxDepth) {
                    error = QStringLiteral("Elements nested too deeply");
                    return false;
                }
                stack.push_back(addElement(stack.back()));
                break;
            case QXmlStreamReader::EndElement:
                flushText();
                // Text around its children grew as it came; the value keeps its size only.
                stack.back()->settleValue();
                stack.pop_back();
                break;
            case QXmlStreamReader::Characters:
                if (m_reader.isCDATA()) {
                    flushText();
                    addNode(stack.back(), QStringLiteral("#cdata-section"), m_reader.text().toString(), CDataKind);
                } else {
                    appendText(pendingText, m_reader.text());
                }
                break;
            case QXmlStreamReader::Comment:
                flushText();
                addNode(stack.back(), QStringLiteral("#comment"), m_reader.text().toString(), CommentKind);
                break;
            case QXmlStreamReader::ProcessingInstruction:
                flushText();
                addNode(stack.back(), m_reader.processingInstructionTarget().toString(),
                        m_reader.processingInstructionData().toString(), PIKind);
                break;
            case QXmlStreamReader::Invalid:
                return false;
            default:
                // Unresolved entity references stay unresolved and add nothing.
                break;
            }
        }
        return true;
    }

private:
    // The long list of the element just started, if it had one.
    void takeLongList()
    {
        m_longList.reset();
        const qint64 offset = m_positions.offset(m_reader);
        while (!m_longLists.empty() && m_longLists.front().end < offset)
            m_longLists.pop_front();
        if (!m_longLists.empty() && m_longLists.front().end == offset) {
            m_longList.emplace(std::move(m_longLists.front()));
            m_longLists.pop_front();
        }
    }

    // Generous for documents that use entities as abbreviations, far below what a few kilobytes of
    // nested or repeated references would grow to.
    static constexpr qint64 expansionFactor = 8;
    static constexpr qint64 expansionAllowance = 1 << 20;
    static constexpr qint64 singleExpansionCap = 1 << 16;
    // A list of 63 attributes, the longest left to the stream reader, costs it under 8 pairs per
    // character of the document.
    static constexpr qint64 pairsPerCharacter = 16;
    static constexpr qint64 pairsAllowance = 1 << 20;

    QXmlStreamReader &m_reader;
    const QString &m_text;
    const qint64 m_allowedCharacters;
    qint64 m_delivered = 0;
    const qint64 m_allowedPairs;
    qint64 m_pairs = 0;
    bool m_declaresEntities = false;
    std::deque<XmlAttributeLists::Tag> m_longLists;
    std::optional<XmlAttributeLists::Tag> m_longList;
    const WrittenPositions &m_positions;
    HeldLists m_heldLists;
};

// Node is TreeNode for a tree that goes as it is flattened (each subtree once its values are in
// the rows, so that a record of a million nodes is never held beside its row and columns), const
// TreeNode for one that stays.
template <typename Node>
struct Flattener
{
    const Progress &progress;
    TreeColumns &columns;
    bool arraysAsRows;
    double progressStart;
    double progressSpan;
    // As many as when the flattening started: a tree that goes must not change the fractions.
    qint64 nodeCount = std::max<qint64>(1, TreeNode::treeNodeCount);
    // Wide mode: per column name the lowest numbered suffix that may still be free in the
    // record's row. Cells are only ever filled, so earlier suffixes never become free again.
    QHash<QString, int> nextSuffix;
    // The long attribute lists of the record's elements, taken as they are flattened.
    HeldLists *heldLists = nullptr;

    void reportProgress(qint64 serial)
    {
        if (!progress || serial % 1000 != 0)
            return;
        progress(progressStart + double(serial) * progressSpan / double(nodeCount));
    }

    int wideColumn(const QString &name, int column, const QStringList &row)
    {
        if (row.at(column).isEmpty())
            return column;
        int k = std::max(1, nextSuffix.value(name, 1));
        for (;; ++k) {
            const QString candidate = dottedName(name, QString::number(k));
            const int index = columns.indexOf(candidate);
            if (index < 0) {
                nextSuffix.insert(name, k);
                return columns.add(candidate);
            }
            if (index >= row.size() || row.at(index).isEmpty()) {
                nextSuffix.insert(name, k);
                return index;
            }
        }
    }

    // The value of a node with that path, in every row.
    void place(const QString &path, const QString &value, TreeRows &rows)
    {
        if (path.isEmpty() && value.isEmpty())
            return;
        const int column = columns.add(path);
        for (QStringList &row : rows) {
            int target = column;
            if (!arraysAsRows) {
                padRow(row, columns.size());
                target = wideColumn(path, column, row);
            }
            padRow(row, columns.size());
            row[target] = value;
        }
    }

    static QString childPath(const QString &parentPath, const QString &name)
    {
        if (name.isEmpty())
            return parentPath;
        return parentPath.isEmpty() ? name : dottedName(parentPath, name);
    }

    // The attributes of the node's long list, if it has one, as its first children: each goes
    // once its value is placed.
    void flattenHeld(const Node *node, XmlAttributeLists::Tag &held, const QString &path, TreeRows &rows)
    {
        QVector<XmlAttributeLists::Attribute> &attributes = held.attributes;
        for (int i = 0; i < attributes.size(); ++i) {
            reportProgress(node->serial() + 1 + i);
            place(childPath(path, attributes[i].name), attributes[i].value, rows);
            attributes[i] = XmlAttributeLists::Attribute();
        }
        TreeNode::treeNodeCount -= attributes.size();
        attributes = QVector<XmlAttributeLists::Attribute>();
    }

    void flatten(Node *node, const QString &parentPath, TreeRows &rows)
    {
        reportProgress(node->serial());
        const QString path = childPath(parentPath, node->name());
        place(path, node->value(), rows);
        XmlAttributeLists::Tag held;
        if (heldLists && !heldLists->empty()) {
            const auto found = heldLists->find(node);
            if (found != heldLists->end()) {
                held = std::move(found->second);
                heldLists->erase(found);
            }
        }
        const QList<TreeNode *> children = childrenToVisit(node);
        if (!arraysAsRows)
            makeRoomForChildren(columns, rows, children.size() + held.attributes.size());
        flattenHeld(node, held, path, rows);
        if (!arraysAsRows) {
            for (Node *child : children) {
                flatten(child, path, rows);
                visited(child);
            }
            return;
        }
        // Long: children grouped by name, groups in order of first occurrence.
        QVector<QString> order;
        QHash<QString, QVector<Node *>> groups;
        for (Node *child : children) {
            auto it = groups.find(child->name());
            if (it == groups.end()) {
                order.append(child->name());
                groups.insert(child->name(), {child});
            } else {
                it->append(child);
            }
        }
        for (const QString &name : qAsConst(order)) {
            const QVector<Node *> &group = groups[name];
            if (group.size() == 1) {
                flatten(group.first(), path, rows);
                visited(group.first());
                continue;
            }
            TreeRows templateRows;
            templateRows.swap(rows);
            for (int i = group.size() - 1; i >= 0; --i) {
                TreeRows copy = templateRows;
                flatten(group.at(i), path, copy);
                visited(group.at(i));
                rows.append(copy);
            }
        }
    }
};

QString parseError(const QXmlStreamReader &reader, const WrittenPositions &positions, const QString &message)
{
    return QStringLiteral("Error parsing XML: %1 at line %2 column %3")
        .arg(message)
        .arg(reader.lineNumber())
        .arg(positions.column(reader));
}

template <typename Node>
void flattenTree(const Progress &progress, Node *node, TreeColumns &columns, TreeRows &rows, bool arraysAsRows,
                 double progressStart, double progressSpan, HeldLists *heldLists = nullptr)
{
    Flattener<Node> flattener{progress,     columns, arraysAsRows, progressStart, progressSpan,
                              std::max<qint64>(1, TreeNode::treeNodeCount), {}, heldLists};
    const TreeNode *parent = node->parent();
    flattener.flatten(node, parent ? parent->path().join(QLatin1Char('.')) : QString(), rows);
}

void flattenRecord(const Progress &progress, TreeNode *root, TreeColumns &columns, TreeRows &out, bool arraysAsRows,
                   double start, HeldLists &heldLists, ReadTable::CompactRowsAsRead *rowsAsRead)
{
    TreeRows rows;
    rows.append(QStringList());
    // The record's nodes go as their values reach the row.
    flattenTree(progress, root, columns, rows, arraysAsRows, start, 0.0, &heldLists);
    if (rowsAsRead)
        rowsAsRead->addAll(rows);
    else
        out.append(rows);
}


// The deepest nesting the bytes are read to straight: deeper documents are the stream reader's,
// which tells where they pass maxDepth.
constexpr int deepestReadStraight = maxDepth / 4;

// Below this many records a range of a long run of them is not worth a thread of its own.
constexpr qint64 minimumRecordsPerRange = 8192;

// The scanner's text joins what came before it; white space alone, with nothing before it, is
// let go at once, as the text it would start is let go when no more comes.
void appendScanned(QString &pending, const XmlByteScanner &scan)
{
    if (pending.isEmpty() && scan.isWhitespace())
        return;
    if (pending.isEmpty())
        pending = scan.text();
    else
        pending += scan.text();
}

// Records made from the tokens of the bytes read straight, as read makes them from the stream
// reader's: the loops follow those of read and TreeBuilder::readElement token for token (the
// scanner hands out a text whole, between two pieces of markup).
class ByteRecords : public NodeMaker
{
public:
    ByteRecords(const Options &options, TreeColumns &columns, TreeRows &rows, ReadTable::CompactRowsAsRead *asRead)
        : NodeMaker(options), m_columns(columns), m_rows(rows), m_asRead(asRead)
    {
    }

    // The records of the root's content that the scanner holds; false where it declines.
    bool read(XmlByteScanner &scan)
    {
        QString pendingText;
        auto flushText = [&]() {
            if (!pendingText.isEmpty() && !isWhitespaceOnly(pendingText)) {
                pendingText.squeeze();
                const QString textValue = pendingText;
                addRecord([&](TreeNode *root) { return addNode(root, QString(), textValue, TextKind) != nullptr; });
            }
            pendingText.clear();
        };
        for (qint64 tokens = 1;; ++tokens) {
            if (tokens % 1024 == 0) {
                Parallel::lookAtStop();
                LargeReadMemory::adviseThreadHeap();
            }
            switch (scan.next()) {
            case XmlByteScanner::StartElement:
                flushText();
                if (!addRecord([&](TreeNode *root) { return readElement(scan, root); }))
                    return false;
                break;
            case XmlByteScanner::Text:
                appendScanned(pendingText, scan);
                break;
            case XmlByteScanner::CData: {
                flushText();
                const QString value = scan.text();
                addRecord([&](TreeNode *root) {
                    return addNode(root, QStringLiteral("#cdata-section"), value, CDataKind) != nullptr;
                });
                break;
            }
            case XmlByteScanner::Comment: {
                flushText();
                const QString value = scan.text();
                addRecord([&](TreeNode *root) { return addNode(root, QStringLiteral("#comment"), value, CommentKind) != nullptr; });
                break;
            }
            case XmlByteScanner::ProcessingInstruction: {
                flushText();
                const QString target(scan.name());
                const QString data = scan.text();
                addRecord([&](TreeNode *root) { return addNode(root, target, data, PIKind) != nullptr; });
                break;
            }
            case XmlByteScanner::End:
                flushText();
                return true;
            default:
                return false;
            }
        }
    }

private:
    template <typename Build>
    bool addRecord(Build build)
    {
        std::unique_ptr<TreeNode> root(new TreeNode(nullptr, QString(), QString(), -1));
        if (!build(root.get()))
            return false;
        flattenRecord(Progress(), root.get(), m_columns, m_rows, m_options.arraysAsRows, 0.0, m_heldLists, m_asRead);
        return true;
    }

    TreeNode *addElement(TreeNode *parent, const XmlByteScanner &scan)
    {
        TreeNode *node = addNode(parent, QString(scan.name()), QString(), ElementKind);
        const std::vector<XmlByteScanner::Attribute> &attributes = scan.attributes();
        if (attributes.empty())
            return node;
        // In the order of their names, as the stream reader's are sorted.
        m_order.resize(attributes.size());
        for (size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = int(i);
        std::sort(m_order.begin(), m_order.end(), [&attributes](int a, int b) {
            const QLatin1String &x = attributes[size_t(a)].name;
            const QLatin1String &y = attributes[size_t(b)].name;
            const int common = std::min(x.size(), y.size());
            const int order = std::memcmp(x.data(), y.data(), size_t(common));
            return order != 0 ? order < 0 : x.size() < y.size();
        });
        for (const int i : m_order)
            addNode(node, QString(attributes[size_t(i)].name), attributes[size_t(i)].value, AttributeKind);
        return node;
    }

    bool readElement(XmlByteScanner &scan, TreeNode *parent)
    {
        std::vector<TreeNode *> stack;
        stack.push_back(addElement(parent, scan));
        QString pendingText;
        auto flushText = [&]() { flushTextInto(stack.back(), pendingText); };
        while (!stack.empty()) {
            switch (scan.next()) {
            case XmlByteScanner::StartElement:
                flushText();
                if (int(stack.size()) >= deepestReadStraight)
                    return false;
                stack.push_back(addElement(stack.back(), scan));
                break;
            case XmlByteScanner::EndElement:
                flushText();
                stack.back()->settleValue();
                stack.pop_back();
                break;
            case XmlByteScanner::Text:
                appendScanned(pendingText, scan);
                break;
            case XmlByteScanner::CData:
                flushText();
                addNode(stack.back(), QStringLiteral("#cdata-section"), scan.text(), CDataKind);
                break;
            case XmlByteScanner::Comment:
                flushText();
                addNode(stack.back(), QStringLiteral("#comment"), scan.text(), CommentKind);
                break;
            case XmlByteScanner::ProcessingInstruction:
                flushText();
                addNode(stack.back(), QString(scan.name()), scan.text(), PIKind);
                break;
            default:
                return false;
            }
        }
        return true;
    }

    TreeColumns &m_columns;
    TreeRows &m_rows;
    ReadTable::CompactRowsAsRead *m_asRead;
    // Always empty: the scanner leaves long attribute lists to the stream reader.
    HeldLists m_heldLists;
    std::vector<int> m_order;
};

// The rows of a part of the records, made with columns of the part's own, moved to the columns
// of the whole read (global, by the part's column): each list as long as the whole read's
// columns were when the part's columns were as many as the list is long, as a read of all the
// records in one go makes it.
void moveRows(TreeRows &partRows, const std::vector<int> &global, const std::vector<int> &widthAt, bool same,
              TreeRows &rows)
{
    for (QStringList &row : partRows) {
        const int size = row.size();
        if (size == 0 || (same && widthAt[size_t(size)] == size)) {
            rows.append(std::move(row));
            continue;
        }
        QStringList moved;
        const int width = widthAt[size_t(size)];
        moved.reserve(width);
        for (int c = 0; c < width; ++c)
            moved.append(QString());
        for (int c = 0; c < size; ++c)
            moved[global[size_t(c)]] = std::move(row[c]);
        rows.append(std::move(moved));
    }
    partRows = TreeRows();
}

} // namespace

Straight readUtf8(const QByteArray &utf8, const Options &options, TreeColumns &columns, TreeRows &rows,
                  const Progress &progress)
{
    // Counts of the stream reader's work are asked of the stream reader.
    if (options.attributePairsCompared || options.longAttributeList != XmlAttributeLists::minimumCount)
        return Straight::Declined;
    const char *const begin = utf8.constData();
    const char *const end = begin + utf8.size();
    XmlByteScanner head(begin, end);
    if (head.readProlog() != XmlByteScanner::StartElement)
        return Straight::Declined;
    if (head.isEmptyElement()) {
        head.next();
        if (head.readEndOfDocument() != XmlByteScanner::End)
            return Straight::Declined;
        columns = TreeColumns();
        rows = TreeRows();
        return Straight::Read;
    }
    // The root's content, cut before each of its elements.
    const char *const content = head.position();
    std::vector<const char *> cuts{content};
    const char *rootEnd = nullptr;
    if (!XmlByteScanner::childStarts(content, end, cuts, rootEnd))
        return Straight::Declined;
    if (cuts.size() > 1 && cuts[1] == content)
        cuts.erase(cuts.begin() + 1);
    cuts.push_back(rootEnd);
    XmlByteScanner tail(rootEnd, end);
    if (tail.readEpilogue(head.name()) != XmlByteScanner::End)
        return Straight::Declined;
    if (progress)
        progress(0.1);

    // The records' trees and rows are made on the threads' heaps, the table several times the
    // bytes; the threads' heaps take small pages again on every way out.
    LargeReadMemory memory(qint64(utf8.size()) * 3, LargeReadMemory::Heap::Threads);
    struct EndThreadHeapAdvice
    {
        ~EndThreadHeapAdvice() { LargeReadMemory::endThreadHeapAdvice(); }
    } endThreadHeapAdvice;
    const qint64 pieces = qint64(cuts.size()) - 1;
    const int parts = Parallel::rangeCount(pieces, minimumRecordsPerRange);
    struct Part
    {
        TreeColumns columns;
        TreeRows rows;
        std::unique_ptr<ReadTable::CompactRowsAsRead> asRead;
        bool declined = false;
    };
    std::vector<Part> results(static_cast<size_t>(parts));
    if (options.rowsAsRead) {
        for (Part &result : results)
            result.asRead = options.rowsAsRead->makePart();
    }
    Parallel::forRanges(pieces, minimumRecordsPerRange, [&](qint64 first, qint64 last, int part) {
        Part &result = results[size_t(part)];
        TreeNode::treeNodeCount = 0;
        XmlByteScanner scan(cuts[size_t(first)], cuts[size_t(last)]);
        ByteRecords records(options, result.columns, result.rows, result.asRead.get());
        result.declined = !records.read(scan);
        if (result.asRead)
            result.asRead->encodeHeld();
    });
    for (const Part &result : results) {
        if (result.declined)
            return Straight::Declined;
    }
    if (progress)
        progress(0.9);

    // The parts' columns joined in order, each where the first part that met it put it.
    TreeColumns found;
    TreeRows foundRows;
    std::vector<int> global;
    std::vector<int> widthAt;
    for (Part &result : results) {
        const QStringList &names = result.columns.names();
        global.resize(size_t(names.size()));
        widthAt.assign(1, found.size());
        bool same = true;
        for (int c = 0; c < names.size(); ++c) {
            global[size_t(c)] = found.add(names.at(c));
            widthAt.push_back(found.size());
            same = same && global[size_t(c)] == c;
        }
        result.columns = TreeColumns();
        if (result.asRead) {
            QVector<CompactRow> partRows = result.asRead->takeRows();
            result.asRead.reset();
            options.rowsAsRead->appendRows(std::move(partRows), global);
        } else {
            moveRows(result.rows, global, widthAt, same, foundRows);
        }
    }
    columns = std::move(found);
    rows = std::move(foundRows);
    return Straight::Read;
}


bool read(QString text, const Options &options, TreeColumns &columns, TreeRows &rows, QString &error,
          const Progress &progress)
{
    TreeNode::treeNodeCount = 0;
    error.clear();
    const int writtenLength = text.size();
    const double length = std::max(1, writtenLength);
    // Long lists are cut out of the text itself: a text the caller handed over is not copied.
    std::vector<XmlAttributeLists::Cut> cuts;
    std::deque<XmlAttributeLists::Tag> longLists = XmlAttributeLists::cut(text, options.longAttributeList, cuts);
    const WrittenPositions positions(std::move(cuts));
    // The text is looked at again only to weigh the uses of entities the document declares,
    // which it can only do in a declaration written in it; without one the text goes once the
    // reader holds what it reads from.
    const bool declaresEntities = containsLooking(text, QLatin1String("<!ENTITY"));
    Utf8Device utf8Device;
    std::unique_ptr<QXmlStreamReader> readerOwned;
    if (!declaresEntities && readsAlikeAsUtf8(text) && utf8Device.open(text)) {
        readerOwned = std::make_unique<QXmlStreamReader>(&utf8Device);
    } else {
        readerOwned = std::make_unique<QXmlStreamReader>(text);
    }
    QXmlStreamReader &reader = *readerOwned;
    reader.setNamespaceProcessing(false);
    TreeBuilder builder(reader, options, text, writtenLength, std::move(longLists), positions);
    if (!declaresEntities)
        text = QString();
    TreeColumns foundColumns;
    TreeRows foundRows;

    // Up to the root element: the prolog adds nothing.
    while (!reader.atEnd() && builder.next() != QXmlStreamReader::StartElement) {
    }
    if (reader.hasError() || reader.tokenType() != QXmlStreamReader::StartElement) {
        const QString message = reader.hasError() ? reader.errorString() : QStringLiteral("no root element");
        error = parseError(reader, positions, message);
        return false;
    }

    auto addRecord = [&](const std::function<void(TreeNode *)> &build) {
        std::unique_ptr<TreeNode> root(new TreeNode(nullptr, QString(), QString(), -1));
        build(root.get());
        flattenRecord(progress, root.get(), foundColumns, foundRows, options.arraysAsRows,
                      double(positions.offset(reader)) / length, builder.heldLists(), options.rowsAsRead);
    };
    QString pendingText;
    auto flushText = [&]() {
        if (!pendingText.isEmpty() && !isWhitespaceOnly(pendingText)) {
            pendingText.squeeze();
            const QString textValue = pendingText;
            addRecord([&](TreeNode *root) { builder.addNode(root, QString(), textValue, 3); });
        }
        pendingText.clear();
    };

    bool rootEnded = false;
    while (!rootEnded) {
        const QXmlStreamReader::TokenType token = builder.next();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            flushText();
            bool ok = true;
            QString depthError;
            addRecord([&](TreeNode *root) { ok = builder.readElement(root, 1, depthError); });
            if (!ok) {
                error = parseError(reader, positions, depthError.isEmpty() ? reader.errorString() : depthError);
                return false;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            flushText();
            rootEnded = true;
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA()) {
                flushText();
                const QString value = reader.text().toString();
                addRecord([&](TreeNode *root) { builder.addNode(root, QStringLiteral("#cdata-section"), value, 4); });
            } else {
                appendText(pendingText, reader.text());
            }
            break;
        case QXmlStreamReader::Comment: {
            flushText();
            const QString value = reader.text().toString();
            addRecord([&](TreeNode *root) { builder.addNode(root, QStringLiteral("#comment"), value, 8); });
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            flushText();
            const QString target = reader.processingInstructionTarget().toString();
            const QString data = reader.processingInstructionData().toString();
            addRecord([&](TreeNode *root) { builder.addNode(root, target, data, 7); });
            break;
        }
        case QXmlStreamReader::Invalid:
            error = parseError(reader, positions, reader.errorString());
            return false;
        default:
            break;
        }
    }
    // The rest of the document must be well-formed too.
    while (!reader.atEnd())
        builder.next();
    if (reader.hasError()) {
        error = parseError(reader, positions, reader.errorString());
        return false;
    }
    columns = std::move(foundColumns);
    rows = std::move(foundRows);
    return true;
}

} // namespace XmlReader
