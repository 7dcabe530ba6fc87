#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <vector>

// A parsed ".transform" document held as little as its reading needs: the elements, in document
// order, with their tags and attributes. Text, comments and processing instructions are read but
// not kept: no value of the format lives in them. Tags and attribute names are held once for the
// whole document and every attribute value lies in one shared text, so an element of a few
// attributes takes some tens of bytes, where a DOM node tree takes kilobytes for it.
//
// The text goes through the same SAX parser, with the same features, that QDomDocument::setContent
// uses for bytes, and the tree is shaped as that parser's DOM handler shapes it (the last value of
// an attribute given twice wins; text outside the root element ends the parse as the handler
// ends it), so a text is refused with the very message, line and column the DOM refuses it with.
//
// The attributes are kept in blocks of consecutive elements, and a reader that is done with a run
// of elements gives their attributes up (release()): a block goes once all of its elements are
// given up, so that what a read makes of each element can take the room the element held.
class DocumentTree
{
public:
    // A handle of one element; null when it names none. Valid as long as its tree.
    class Element
    {
    public:
        Element() = default;
        bool isNull() const { return !m_tree; }
        QString tagName() const;
        // The value of the attribute named, false when the element has none of that name.
        bool attribute(const QString &name, QString *value) const;
        QString attribute(const QString &name) const;
        bool hasAttribute(const QString &name) const;
        // How many attributes of different names the element has.
        int attributeCount() const;
        // The first child element (of that tag), and the next sibling element (of that tag).
        Element firstChildElement() const;
        Element firstChildElement(const QString &tag) const;
        Element nextSiblingElement() const;
        Element nextSiblingElement(const QString &tag) const;
        // Every element of that tag below this one, in document order.
        std::vector<Element> descendants(const QString &tag) const;
        // Gives the attribute that value, as a start tag naming it once more would.
        void setAttribute(const QString &name, const QString &value);
        // The element's place among all elements, in the order of their start tags.
        int ordinal() const { return m_index; }
        // The ordinal just past the element's last descendant: the element and everything below it
        // are the ordinals from ordinal() up to this one.
        int endOrdinal() const;

    private:
        friend class DocumentTree;
        Element(DocumentTree *tree, int index) : m_tree(tree), m_index(index) {}
        // The element of the index, null for -1.
        Element at(int index) const { return index < 0 ? Element() : Element(m_tree, index); }

        DocumentTree *m_tree = nullptr;
        int m_index = -1;
    };

    // Parses the text; false with the parser's message, line and column when it is not well formed.
    bool parse(const QByteArray &bytes, QString *errorMessage, int *errorLine, int *errorColumn);

    // The name of the document type declared, empty without one.
    QString doctypeName() const { return m_doctypeName; }
    Element documentElement();
    int elementCount() const { return int(m_elements.size()); }
    // The element of that ordinal (0 is the root).
    Element element(int ordinal) { return Element(this, ordinal); }

    // Gives up the attributes of the elements of ordinals from up to (not including) to, which
    // nothing asks for again, while their tags and places among the others stay. Each ordinal is
    // given up at most once; the room of a block of elements goes once every element of it is
    // given up, and an element of a block gone answers as one without attributes.
    void release(int from, int to);

    // Heap bytes the tree holds (its lists and texts), for tests.
    qint64 bytesHeld() const;

private:
    class Builder;
    struct Node
    {
        int tag = -1;
        int firstChild = -1;
        int nextSibling = -1;
        // The element's attributes, a list through Attribute::next; -1 when it has none.
        int firstAttribute = -1;
    };
    struct Attribute
    {
        int name = -1;
        int next = -1;
        // Where the value lies in m_values.
        int from = 0;
        int length = 0;
    };

    // The attributes of a run of BlockSize elements (the last block may hold fewer): indices of
    // attributes and places of values are the block's own.
    struct Block
    {
        std::vector<Attribute> attributes;
        QString values;
        // How many of the block's elements were given up.
        int released = 0;
        bool gone = false;
    };
    static constexpr int BlockShift = 10;
    static constexpr int BlockSize = 1 << BlockShift;

    Block &blockOf(int element) { return m_blocks[size_t(element >> BlockShift)]; }
    const Block &blockOf(int element) const { return m_blocks[size_t(element >> BlockShift)]; }
    // Takes no more room than the block's attributes and values need.
    static void fit(Block *block);
    // The id of a tag or attribute name, made on first sight.
    int nameId(const QString &name);
    // The id of a name already seen, -1 when no tag or attribute is named so.
    int knownNameId(const QString &name) const { return m_nameIds.value(name, -1); }
    // The attribute of that name on the element (in its block), -1 when it has none.
    int findAttribute(int element, int name) const;
    void setAttribute(int element, int name, const QString &value);
    // Adds an attribute known not to be on the element yet.
    void appendAttribute(int element, int name, const QString &value);
    // Gives the attribute that value, its old one left unused in the values' text.
    static void storeValue(Block *block, int attribute, const QString &value);

    std::vector<Node> m_elements;
    std::vector<Block> m_blocks;
    QVector<QString> m_names;
    QHash<QString, int> m_nameIds;
    QString m_doctypeName;
};
