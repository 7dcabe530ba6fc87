#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <vector>

// Reads an XML part straight from its UTF-8 bytes, token by token, as long as the part keeps to
// the plain form that writers produce: an optional usual XML declaration, one root element, ASCII
// names whose prefixes are declared, the predefined and character references, CDATA sections in
// content, well-formed UTF-8. Anything else (comments, processing instructions, document types,
// carriage returns, tabs or line breaks in attribute values, repeated or many attributes,
// malformed markup, ...) ends the scan as unusual: the caller then reads the part with the
// general XML reader, which alone judges and reports what is wrong with it. Whatever the scanner
// accepts, the general reader accepts too and reads the same, at a fraction of its cost and
// without decoding the whole part into a string first.
//
// Its interface follows the part of QXmlStreamReader's that the package code uses, so that the
// same reading code can run on either.
class PlainXmlScanner
{
public:
    enum TokenType { NoToken, StartElement, EndElement, Characters, EndDocument, Unusual };

    // The bytes must outlive the scanner. A leading UTF-8 byte-order mark is skipped.
    PlainXmlScanner(const char *begin, const char *end);

    TokenType readNext();
    TokenType next() { return readNext(); }
    TokenType tokenType() const { return m_token; }
    bool atEnd() const { return m_token == EndDocument || m_token == Unusual; }
    bool isUnusual() const { return m_token == Unusual; }

    // The current element's names; local names hold no colon.
    QLatin1String name() const { return m_name; }
    QLatin1String qualifiedName() const { return m_qualifiedName; }
    // The text of the current Characters token, references resolved.
    QString text() const;
    // Like QXmlStreamReader::readElementText(): the text up to the current element's end tag; a
    // child element makes the part unusual.
    QString readElementText();

    class Attributes
    {
    public:
        // The value of the attribute of that qualified name, or of that namespace and local name;
        // empty when the element has none.
        QString value(QLatin1String qualifiedName) const;
        QString value(QLatin1String namespaceUri, QLatin1String localName) const;

    private:
        friend class PlainXmlScanner;
        const PlainXmlScanner *m_scanner = nullptr;
    };
    // The current start element's attributes, namespace declarations left out. Valid until the
    // next token.
    Attributes attributes() const;

    // Byte offsets from the start of the bytes after the byte-order mark: where the current token
    // starts and ends.
    qint64 tokenStart() const { return m_tokenStart - m_begin; }
    qint64 offset() const { return m_p - m_begin; }
    // The bytes from, and length long (to the end when negative), as text and as they are.
    QString textAt(qint64 from, qint64 length = -1) const;
    QByteArray bytesAt(qint64 from, qint64 length) const;

private:
    struct Attribute
    {
        const char *name;
        int nameSize;
        int colon; // position of the prefix's colon in the name, or -1
        const char *value;
        int valueSize;
        bool references;
    };
    struct Declaration
    {
        QByteArray prefix;
        QByteArray uri;
        int depth;
    };
    static constexpr int MaxAttributes = 32;
    static constexpr int MaxDepth = 512;

    TokenType unusual();
    bool readDeclaration();
    bool readStartTag();
    bool readEndTag();
    bool readName(QLatin1String *qualified, QLatin1String *local);
    bool scanText(bool inAttribute, char quote);
    bool scanReference();
    bool declared(QLatin1String prefix, QByteArray *uri) const;
    static QString decoded(const char *from, const char *to, bool references);

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    const char *m_tokenStart;
    TokenType m_token = NoToken;
    QLatin1String m_name;
    QLatin1String m_qualifiedName;
    const char *m_textBegin = nullptr;
    const char *m_textEnd = nullptr;
    bool m_textReferences = false;
    bool m_pendingEnd = false;
    bool m_rootSeen = false;
    std::vector<QLatin1String> m_open; // qualified names of the open elements
    std::vector<Declaration> m_declarations;
    Attribute m_attributes[MaxAttributes];
    int m_attributeCount = 0;
};
