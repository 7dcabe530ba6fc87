/*
 * Parses the relationships of a package from a string in one forward pass and gives up at the
 * first thing outside a narrow subset of XML. read() drives a Scanner, a cursor over the caller's
 * characters whose take methods tell by their result whether the text there was acceptable. The
 * attributes of each tag land in one reused list, from which the four known values are copied into
 * an Entry. Attribute names are views into the text, so the string must stay alive and unchanged
 * while the scan runs. The entries count only when read() returns true, as they are appended while
 * the scan is still under way.
 */
#include "io/workbook/PlainRelationships.h"

#include <QRegularExpression>
#include <QStringView>

namespace PlainRelationships {

namespace {

struct Attribute
{
    QStringView name;
    QString value;
};

class Scanner
{
public:
    explicit Scanner(const QString &text) : m_p(text.constData()), m_end(m_p + text.size()) {}

    bool atEnd() const { return m_p == m_end; }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == QLatin1Char(' ') || *m_p == QLatin1Char('\t') || *m_p == QLatin1Char('\n')
                               || *m_p == QLatin1Char('\r')))
            ++m_p;
    }

    // Steps over the text when it comes next.
    bool take(QLatin1String text)
    {
        // The length is compared first, so the view never reaches past the end. On a mismatch the
        // position stays where it was, which lets the caller try another text at the same place.
        if (m_end - m_p < text.size() || QStringView(m_p, text.size()) != text)
            return false;
        m_p += text.size();
        return true;
    }

    // The XML declaration, when the text starts with one: only the usual ones are plain.
    bool takeDeclaration()
    {
        if (!take(QLatin1String("<?xml")))
            return true;
        // take() has just passed the five characters of the opening, so the declaration starts
        // five back; the pattern below needs it whole.
        const QChar *from = m_p - 5;
        while (m_p + 1 < m_end && !(m_p[0] == QLatin1Char('?') && m_p[1] == QLatin1Char('>')))
            ++m_p;
        if (m_p + 1 >= m_end)
            return false;
        m_p += 2;
        // The backreferences make each value close with the quote it opened with. The parts must
        // come in the order version, encoding, standalone, with single spaces between them.
        static const QRegularExpression usual(QStringLiteral(
            R"(^<\?xml version=(["'])1\.0\1(?: encoding=(["'])(?:UTF-8|utf-8)\2)?(?: standalone=(["'])(?:yes|no)\3)?\?>$)"));
        return usual.match(QStringView(from, m_p - from)).hasMatch();
    }

    // The attributes up to the end of the tag just opened. False for anything outside the plain
    // form: a name with a prefix, a repeated name, spaces around "=", a value with a character
    // that the XML reader would change (line breaks, tabs) or refuse, or a reference other than
    // the predefined ones.
    bool takeAttributes(QVector<Attribute> &attributes, bool &selfClosing)
    {
        attributes.clear();
        for (;;) {
            const QChar *before = m_p;
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == QLatin1Char('>') || *m_p == QLatin1Char('/')) {
                selfClosing = *m_p == QLatin1Char('/');
                if (selfClosing && !take(QLatin1String("/>")))
                    return false;
                if (!selfClosing)
                    ++m_p;
                return true;
            }
            // No white space was passed, so two attributes touch or the element name goes on. This
            // is what turns down a longer name that merely begins with the text given to take().
            if (m_p == before)
                return false;
            const QChar *name = m_p;
            while (m_p < m_end && isNameCharacter(m_p->unicode(), m_p == name))
                ++m_p;
            if (m_p == name || m_p == m_end || *m_p != QLatin1Char('='))
                return false;
            Attribute attribute;
            attribute.name = QStringView(name, m_p - name);
            ++m_p;
            if (!takeValue(attribute.value))
                return false;
            for (const Attribute &earlier : attributes) {
                if (earlier.name == attribute.name)
                    return false;
            }
            attributes.append(attribute);
        }
    }

private:
    static bool isNameCharacter(ushort c, bool first)
    {
        // The colon is left out, so a name such as xmlns:r stops after xmlns and fails the test
        // for the equals sign.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        return first ? letter : letter || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    bool takeValue(QString &value)
    {
        if (m_p == m_end || (*m_p != QLatin1Char('"') && *m_p != QLatin1Char('\'')))
            return false;
        const QChar quote = *m_p++;
        const QChar *from = m_p;
        // The first pass only checks characters and notes ampersands; a value without any is
        // copied in one go.
        bool references = false;
        for (; m_p < m_end && *m_p != quote; ++m_p) {
            const ushort c = m_p->unicode();
            if (c == '&')
                references = true;
            else if (c == '<' || c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE)
                return false;
        }
        if (m_p == m_end)
            return false;
        const QStringView raw(from, m_p - from);
        ++m_p;
        if (!references) {
            value = raw.toString();
            return true;
        }
        value.reserve(int(raw.size()));
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw.at(i) != QLatin1Char('&')) {
                value.append(raw.at(i));
                continue;
            }
            static const struct
            {
                QLatin1String name;
                char character;
            } predefined[] = {{QLatin1String("&amp;"), '&'},
                              {QLatin1String("&lt;"), '<'},
                              {QLatin1String("&gt;"), '>'},
                              {QLatin1String("&quot;"), '"'},
                              {QLatin1String("&apos;"), '\''}};
            bool known = false;
            for (const auto &reference : predefined) {
                if (raw.mid(i).startsWith(reference.name)) {
                    value.append(QLatin1Char(reference.character));
                    // The loop adds the last step itself. The reference for an ampersand is five
                    // characters long: when it starts at index 1, i becomes 5 and the next turn
                    // reads index 6, just after the semicolon.
                    i += reference.name.size() - 1;
                    known = true;
                    break;
                }
            }
            if (!known)
                return false;
        }
        return true;
    }

    const QChar *m_p;
    const QChar *m_end;
};

QString valueOf(const QVector<Attribute> &attributes, QLatin1String name)
{
    for (const Attribute &attribute : attributes) {
        if (attribute.name == name)
            return attribute.value;
    }
    // A missing attribute gives a null string, so an Entry can have empty fields; read() does not
    // require any of the four.
    return QString();
}

} // namespace

bool read(const QString &xml, QVector<Entry> *entries)
{
    entries->clear();
    Scanner scanner(xml);
    if (!scanner.takeDeclaration())
        return false;
    scanner.skipSpace();
    QVector<Attribute> attributes;
    bool selfClosing = false;
    if (!scanner.take(QLatin1String("<Relationships")) || !scanner.takeAttributes(attributes, selfClosing)
        || selfClosing)
        return false;
    // Names cannot repeat here, so what passes is no attribute at all or a single default
    // namespace.
    for (const Attribute &attribute : qAsConst(attributes)) {
        if (attribute.name != QLatin1String("xmlns"))
            return false;
    }
    for (;;) {
        scanner.skipSpace();
        if (scanner.take(QLatin1String("</Relationships"))) {
            scanner.skipSpace();
            if (!scanner.take(QLatin1String(">")))
                return false;
            scanner.skipSpace();
            return scanner.atEnd();
        }
        // If the name here is really Relationships, the s left over has no white space before it
        // and takeAttributes() refuses it.
        if (!scanner.take(QLatin1String("<Relationship")) || !scanner.takeAttributes(attributes, selfClosing)
            || !selfClosing)
            return false;
        Entry entry;
        entry.id = valueOf(attributes, QLatin1String("Id"));
        entry.type = valueOf(attributes, QLatin1String("Type"));
        entry.target = valueOf(attributes, QLatin1String("Target"));
        entry.targetMode = valueOf(attributes, QLatin1String("TargetMode"));
        entries->append(entry);
    }
}

} // namespace PlainRelationships
