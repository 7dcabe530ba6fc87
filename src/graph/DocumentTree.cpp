// DocumentTree: a ".transform" document parsed into elements and their attributes only, through
// the parser QDomDocument uses and with its answers, so that a text is refused with the DOM's own
// message. Names are held once, values in one shared text, and the attributes in blocks that a
// reader gives up as it goes.
#include "graph/DocumentTree.h"

#include <QBuffer>
#include <QXmlAttributes>
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

#include <algorithm>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

// Builds the tree from the parser's calls. Every call the DOM handler answers with true is
// answered with true, whatever it keeps; the few it answers with false (text or an end tag at the
// document's own level, a document ending inside an element) are answered with false, so that the
// parser stops at the same place with the same message.
class DocumentTree::Builder : public QXmlDefaultHandler
{
public:
    explicit Builder(DocumentTree *tree) : m_tree(tree) {}

    bool startDTD(const QString &name, const QString &, const QString &) override
    {
        m_tree->m_doctypeName = name;
        return true;
    }

    bool startElement(const QString &, const QString &, const QString &qName, const QXmlAttributes &atts) override
    {
        const int index = int(m_tree->m_elements.size());
        Node node;
        node.tag = m_tree->nameId(qName);
        m_tree->m_elements.push_back(node);
        if (size_t(index >> BlockShift) == m_tree->m_blocks.size()) {
            // A block is complete once the next begins: its lists are cut to their size.
            if (!m_tree->m_blocks.empty())
                fit(&m_tree->m_blocks.back());
            m_tree->m_blocks.emplace_back();
        }
        Block &block = m_tree->blockOf(index);
        if (m_open.empty()) {
            if (m_lastTopLevel >= 0)
                m_tree->m_elements[size_t(m_lastTopLevel)].nextSibling = index;
            m_lastTopLevel = index;
        } else {
            Open &parent = m_open.back();
            if (parent.lastChild < 0)
                m_tree->m_elements[size_t(parent.element)].firstChild = index;
            else
                m_tree->m_elements[size_t(parent.lastChild)].nextSibling = index;
            parent.lastChild = index;
        }
        m_open.push_back({index, -1});
        const int count = atts.length();
        // A name given twice keeps its last value; a long list finds its names through a hash
        // rather than through the list so far.
        const int hashedFrom = 32;
        QHash<int, int> seen;
        for (int i = 0; i < count; ++i) {
            const int name = m_tree->nameId(atts.qName(i));
            int found = -1;
            if (count < hashedFrom) {
                found = m_tree->findAttribute(index, name);
            } else {
                const auto at = seen.constFind(name);
                if (at != seen.constEnd())
                    found = at.value();
            }
            if (found >= 0) {
                storeValue(&block, found, atts.value(i));
            } else {
                m_tree->appendAttribute(index, name, atts.value(i));
                if (count >= hashedFrom)
                    seen.insert(name, m_tree->m_elements[size_t(index)].firstAttribute);
            }
        }
        return true;
    }

    bool endElement(const QString &, const QString &, const QString &) override
    {
        if (m_open.empty())
            return false;
        m_open.pop_back();
        return true;
    }

    bool characters(const QString &) override { return !m_open.empty(); }

    bool endDocument() override { return m_open.empty(); }

    bool fatalError(const QXmlParseException &exception) override
    {
        m_message = exception.message();
        m_line = exception.lineNumber();
        m_column = exception.columnNumber();
        return QXmlDefaultHandler::fatalError(exception);
    }

    QString m_message;
    int m_line = 0;
    int m_column = 0;

private:
    struct Open
    {
        int element;
        int lastChild;
    };
    DocumentTree *m_tree;
    std::vector<Open> m_open;
    int m_lastTopLevel = -1;
};

bool DocumentTree::parse(const QByteArray &bytes, QString *errorMessage, int *errorLine, int *errorColumn)
{
    *this = DocumentTree();
    // The input as the DOM reads bytes: through a buffer, decoded by the input source.
    QBuffer buffer;
    buffer.setData(bytes);
    QXmlInputSource source(&buffer);
    QXmlSimpleReader reader;
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"), false);
    Builder builder(this);
    reader.setContentHandler(&builder);
    reader.setErrorHandler(&builder);
    reader.setLexicalHandler(&builder);
    reader.setDeclHandler(&builder);
    reader.setDTDHandler(&builder);
    if (!reader.parse(&source)) {
        *errorMessage = builder.m_message;
        *errorLine = builder.m_line;
        *errorColumn = builder.m_column;
        *this = DocumentTree();
        return false;
    }
    if (!m_blocks.empty())
        fit(&m_blocks.back());
    m_elements.shrink_to_fit();
    return true;
}

QT_WARNING_POP

DocumentTree::Element DocumentTree::documentElement()
{
    return m_elements.empty() ? Element() : Element(this, 0);
}

int DocumentTree::Element::endOrdinal() const
{
    if (!m_tree)
        return -1;
    // The last descendant is the last child of the last child..., down to an element without any.
    int last = m_index;
    for (int child = m_tree->m_elements[size_t(last)].firstChild; child >= 0;
         child = m_tree->m_elements[size_t(last)].firstChild) {
        while (m_tree->m_elements[size_t(child)].nextSibling >= 0)
            child = m_tree->m_elements[size_t(child)].nextSibling;
        last = child;
    }
    return last + 1;
}

void DocumentTree::release(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, elementCount());
    while (from < to) {
        const int blockEnd = std::min((from | (BlockSize - 1)) + 1, to);
        Block &block = blockOf(from);
        block.released += blockEnd - from;
        const int elementsInBlock = std::min(BlockSize, elementCount() - (from & ~(BlockSize - 1)));
        if (!block.gone && block.released >= elementsInBlock) {
            block = Block();
            block.gone = true;
        }
        from = blockEnd;
    }
}

void DocumentTree::fit(Block *block)
{
    block->attributes.shrink_to_fit();
    block->values.squeeze();
}

qint64 DocumentTree::bytesHeld() const
{
    qint64 names = 0;
    for (const QString &name : m_names)
        names += qint64(name.capacity()) * 2;
    qint64 blocks = qint64(m_blocks.capacity() * sizeof(Block));
    for (const Block &block : m_blocks)
        blocks += qint64(block.attributes.capacity() * sizeof(Attribute)) + qint64(block.values.capacity()) * 2;
    return qint64(m_elements.capacity() * sizeof(Node)) + blocks + names;
}

int DocumentTree::nameId(const QString &name)
{
    const auto found = m_nameIds.constFind(name);
    if (found != m_nameIds.constEnd())
        return found.value();
    const int id = m_names.size();
    m_names.append(name);
    m_nameIds.insert(name, id);
    return id;
}

int DocumentTree::findAttribute(int element, int name) const
{
    const Block &block = blockOf(element);
    if (block.gone)
        return -1;
    for (int at = m_elements[size_t(element)].firstAttribute; at >= 0; at = block.attributes[size_t(at)].next) {
        if (block.attributes[size_t(at)].name == name)
            return at;
    }
    return -1;
}

void DocumentTree::storeValue(Block *block, int attribute, const QString &value)
{
    Attribute &stored = block->attributes[size_t(attribute)];
    // A null value stays null, an empty one empty, as the DOM keeps them.
    stored.from = value.isNull() ? -1 : block->values.size();
    stored.length = value.size();
    block->values += value;
}

void DocumentTree::appendAttribute(int element, int name, const QString &value)
{
    Block &block = blockOf(element);
    const int index = int(block.attributes.size());
    Attribute attribute;
    attribute.name = name;
    attribute.next = m_elements[size_t(element)].firstAttribute;
    block.attributes.push_back(attribute);
    m_elements[size_t(element)].firstAttribute = index;
    storeValue(&block, index, value);
}

void DocumentTree::setAttribute(int element, int name, const QString &value)
{
    // An element given up takes no attributes any more.
    if (blockOf(element).gone)
        return;
    const int found = findAttribute(element, name);
    if (found >= 0)
        storeValue(&blockOf(element), found, value);
    else
        appendAttribute(element, name, value);
}

QString DocumentTree::Element::tagName() const
{
    return m_tree ? m_tree->m_names.at(m_tree->m_elements[size_t(m_index)].tag) : QString();
}

bool DocumentTree::Element::attribute(const QString &name, QString *value) const
{
    if (!m_tree)
        return false;
    const int id = m_tree->knownNameId(name);
    const int found = id < 0 ? -1 : m_tree->findAttribute(m_index, id);
    if (found < 0)
        return false;
    const Block &block = m_tree->blockOf(m_index);
    const Attribute &stored = block.attributes[size_t(found)];
    *value = stored.from < 0 ? QString() : block.values.mid(stored.from, stored.length);
    return true;
}

QString DocumentTree::Element::attribute(const QString &name) const
{
    QString value;
    return attribute(name, &value) ? value : QString();
}

bool DocumentTree::Element::hasAttribute(const QString &name) const
{
    QString value;
    return attribute(name, &value);
}

int DocumentTree::Element::attributeCount() const
{
    int count = 0;
    if (m_tree) {
        const Block &block = m_tree->blockOf(m_index);
        if (block.gone)
            return 0;
        for (int at = m_tree->m_elements[size_t(m_index)].firstAttribute; at >= 0;
             at = block.attributes[size_t(at)].next)
            ++count;
    }
    return count;
}

DocumentTree::Element DocumentTree::Element::firstChildElement() const
{
    return m_tree ? at(m_tree->m_elements[size_t(m_index)].firstChild) : Element();
}

DocumentTree::Element DocumentTree::Element::firstChildElement(const QString &tag) const
{
    const Element first = firstChildElement();
    if (first.isNull() || first.tagName() == tag)
        return first;
    return first.nextSiblingElement(tag);
}

DocumentTree::Element DocumentTree::Element::nextSiblingElement() const
{
    return m_tree ? at(m_tree->m_elements[size_t(m_index)].nextSibling) : Element();
}

DocumentTree::Element DocumentTree::Element::nextSiblingElement(const QString &tag) const
{
    if (!m_tree)
        return Element();
    const int id = m_tree->knownNameId(tag);
    if (id < 0)
        return Element();
    int next = m_tree->m_elements[size_t(m_index)].nextSibling;
    while (next >= 0 && m_tree->m_elements[size_t(next)].tag != id)
        next = m_tree->m_elements[size_t(next)].nextSibling;
    return at(next);
}

std::vector<DocumentTree::Element> DocumentTree::Element::descendants(const QString &tag) const
{
    std::vector<Element> found;
    if (!m_tree)
        return found;
    const int id = m_tree->knownNameId(tag);
    // Depth first, each element's children in their order: the order of their start tags.
    std::vector<int> pending;
    for (int child = m_tree->m_elements[size_t(m_index)].firstChild; child >= 0;
         child = m_tree->m_elements[size_t(child)].nextSibling)
        pending.push_back(child);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const int element = pending.back();
        pending.pop_back();
        if (id >= 0 && m_tree->m_elements[size_t(element)].tag == id)
            found.push_back(at(element));
        const size_t mark = pending.size();
        for (int child = m_tree->m_elements[size_t(element)].firstChild; child >= 0;
             child = m_tree->m_elements[size_t(child)].nextSibling)
            pending.push_back(child);
        std::reverse(pending.begin() + qint64(mark), pending.end());
    }
    return found;
}

void DocumentTree::Element::setAttribute(const QString &name, const QString &value)
{
    if (m_tree)
        m_tree->setAttribute(m_index, m_tree->nameId(name), value);
}
