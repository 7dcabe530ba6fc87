#pragma once

#include <QLatin1String>
#include <QString>

#include <vector>

// The tokens of an XML document read straight from its UTF-8 bytes, as long as it keeps to the
// common form: an optional declaration of version 1.0 in UTF-8, comments and processing
// instructions, elements and attributes of ASCII names, text with the predefined and character
// references, and CDATA sections. Each is checked as the stream reader checks it, and the texts
// are those it hands out: line ends made line feeds, white space in attribute values made spaces,
// references resolved. Anything else (a document type, another encoding, a name beyond ASCII, an
// element of many attributes, a fault of any kind) ends the scan as Declined, and the caller
// reads the document with the stream reader, which alone judges and reports what is wrong.
class XmlByteScanner
{
public:
    enum Token { StartElement, EndElement, Text, CData, Comment, ProcessingInstruction, End, Declined };

    struct Attribute
    {
        QLatin1String name;
        QString value;
    };

    // Elements of this many attributes are left to the stream reader (see XmlAttributeLists).
    static constexpr int mostAttributes = 63;

    // Scans [begin, end), which must outlive the scanner.
    XmlByteScanner(const char *begin, const char *end);

    // At the start of a document: the declaration and what may come before the root element,
    // then the root's start tag. StartElement or Declined.
    Token readProlog();
    // The next token of content. End at the end of the bytes with every element started in them
    // ended; Declined at an end tag of an element that did not start in them, among others.
    Token next();
    // At the end tag of the element named name that holds the bytes: past it and what may follow
    // the root element, End at the end of the document or Declined.
    Token readEpilogue(QLatin1String name);
    // Past the root element: what may follow it, End at the end of the document or Declined.
    Token readEndOfDocument();

    // Whether the element just started was written empty ("<name/>"): next ends it.
    bool isEmptyElement() const { return m_pendingEnd; }

    // The element started or ended, or the target of a processing instruction.
    QLatin1String name() const { return m_name; }
    // The started element's attributes, in the order written.
    const std::vector<Attribute> &attributes() const { return m_attributes; }
    // The text, CDATA section, comment or processing instruction's data.
    QString text() const;
    // Whether the text is nothing but spaces, tabs and line ends, no reference among them.
    bool isWhitespace() const { return m_whitespace; }
    // Where the scan stands: past the token read.
    const char *position() const { return m_p; }

    // Where each element directly inside the root begins, from the root's content at begin up
    // to its end tag (rootEnd, at its '<'), found by a light scan that follows markup, quotes,
    // comments, CDATA sections and processing instructions and checks nothing else. False where
    // it cannot follow the bytes: the scan of the records tells what they hold.
    static bool childStarts(const char *begin, const char *end, std::vector<const char *> &starts,
                            const char *&rootEnd);

private:
    enum class Run { Content, Attribute, Comment, CData, Instruction };

    Token declined()
    {
        m_token = Declined;
        return m_token;
    }
    void skipSpace();
    bool startsWith(const char *literal) const;
    // A name of ASCII characters with at most one colon between its parts.
    bool readName(QLatin1String &name);
    Token readStartTag();
    Token readEndTag();
    // A run of characters of that kind from m_p up to its end (left at the terminator), checked.
    template <Run kind>
    bool scanRun(const char *terminator);
    bool readComment();
    bool readInstruction();
    bool readDeclaration();
    // The characters of a run between from and to as the stream reader hands them out.
    template <Run kind>
    static QString decode(const char *from, const char *to);

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    Token m_token = End;
    bool m_pendingEnd = false;
    QLatin1String m_name;
    std::vector<Attribute> m_attributes;
    // The names of the elements started and not yet ended.
    std::vector<QLatin1String> m_open;
    // The current text: its bytes, whether they need more than a decoding of UTF-8, and its kind.
    const char *m_textFrom = nullptr;
    const char *m_textTo = nullptr;
    bool m_plain = true;
    bool m_whitespace = false;
    Run m_textKind = Run::Content;
};
