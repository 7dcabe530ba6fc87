// XmlAttributeLists: the long attribute lists of a text's start tags read in one pass (a hash for
// repeated names) and blanked or cut out of the text for the stream reader, only where a list is
// plainly well-formed; also for 8-bit texts, keeping only the names asked for.
#include "data/XmlAttributeLists.h"

#include "data/ParallelWatch.h"

#include <QTextCodec>

#include <algorithm>

namespace XmlAttributeLists {

namespace {

bool isSpace(ushort c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool isNameChar(ushort c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Characters a document may hold (surrogates are checked in pairs by the caller).
bool isDocumentCharacter(uint c)
{
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

// A scan over 16-bit (QString) or 8-bit (QByteArray) code units; in the latter every unit of
// 0x80 and above counts as part of a name or a value, as in the stream reader.
// Told of every attribute of a start tag as the tag is counted.
struct AttributeVisitor
{
    virtual ~AttributeVisitor() = default;
    virtual void startTag() = 0;
    virtual void attribute(qint64 nameBegin, qint64 nameEnd, qint64 valueBegin, qint64 valueEnd) = 0;
};

template <typename Unit>
class Scanner
{
public:
    Scanner(const Unit *units, qint64 size, bool wantValues) : m_units(units), m_size(size), m_wantValues(wantValues)
    {
    }

    // The tags are read twice: once to count their attributes, and again, only for the long
    // lists, to take the names and values.

    // Calls found(tag, begin, end) for every long list, begin and end bounding the units to blank.
    // startTags() then counts the start tags met before it, the tag's own excluded.
    template <typename Found>
    void run(int minimum, Found found)
    {
        if (contains("<!ATTLIST"))
            return;
        qint64 at = 0;
        while (at < m_size) {
            at = indexOf('<', at);
            if (at < 0)
                return;
            if (startsWith(at, "<!--")) {
                at = skipPast(at + 4, "-->");
            } else if (startsWith(at, "<![CDATA[")) {
                at = skipPast(at + 9, "]]>");
            } else if (startsWith(at, "<?")) {
                at = skipPast(at + 2, "?>");
            } else if (startsWith(at, "<!")) {
                at = skipDeclaration(at + 2);
            } else if (at + 1 < m_size && isNameStart(unit(at + 1))) {
                Tag tag;
                qint64 listBegin = 0, listEnd = 0;
                int count = 0;
                if (m_visitor)
                    m_visitor->startTag();
                const qint64 next = readStartTag(at + 1, nullptr, count, listBegin, listEnd);
                if (next > 0 && count >= minimum) {
                    if (m_wantValues) {
                        tag.attributes.reserve(count);
                        readStartTag(at + 1, &tag, count, listBegin, listEnd);
                    }
                    tag.end = next;
                    found(tag, listBegin, listEnd);
                }
                ++m_startTags;
                at = next > 0 ? next : at + 1;
            } else {
                ++at;
            }
        }
    }

    qint64 startTags() const { return m_startTags; }
    void setVisitor(AttributeVisitor *visitor) { m_visitor = visitor; }

    // The value of a quoted value starting at its quote, as the stream reader gives it.
    QString value(qint64 at) const
    {
        QString text;
        readValue(at, &text);
        return text;
    }

private:
    static constexpr qint64 lookBlock = 1 << 16;

    static ushort toUnit(QChar c) { return c.unicode(); }
    static ushort toUnit(char c) { return uchar(c); }
    ushort unit(qint64 at) const { return toUnit(m_units[at]); }

    // Every scan of the text goes through here, which looks at the stop of the read whenever it
    // passes a block's end: the text of a large file takes seconds to go through.
    qint64 indexOf(char c, qint64 from) const
    {
        const ushort wanted = ushort(uchar(c));
        for (qint64 block = from; block < m_size;) {
            const qint64 end = std::min(m_size, (block | (lookBlock - 1)) + 1);
            for (qint64 i = block; i < end; ++i) {
                if (unit(i) == wanted)
                    return i;
            }
            Parallel::lookAtStop();
            block = end;
        }
        return -1;
    }

    bool startsWith(qint64 at, const char *literal) const
    {
        for (qint64 i = 0; literal[i]; ++i) {
            if (at + i >= m_size || unit(at + i) != ushort(uchar(literal[i])))
                return false;
        }
        return true;
    }

    bool contains(const char *literal) const
    {
        for (qint64 at = indexOf(literal[0], 0); at >= 0; at = indexOf(literal[0], at + 1)) {
            if (startsWith(at, literal))
                return true;
        }
        return false;
    }

    qint64 skipPast(qint64 from, const char *literal) const
    {
        for (qint64 at = indexOf(literal[0], from); at >= 0; at = indexOf(literal[0], at + 1)) {
            if (startsWith(at, literal))
                return at + qint64(qstrlen(literal));
        }
        return m_size;
    }

    // Past a declaration: quoted literals, and an internal subset with its own comments and
    // declarations, may hold '>' and '<'.
    qint64 skipDeclaration(qint64 at) const
    {
        int brackets = 0;
        while (at < m_size) {
            const ushort c = unit(at);
            if (c == '"' || c == '\'') {
                const qint64 close = indexOf(char(c), at + 1);
                at = close < 0 ? m_size : close + 1;
            } else if (startsWith(at, "<!--")) {
                at = skipPast(at + 4, "-->");
            } else if (startsWith(at, "<?")) {
                at = skipPast(at + 2, "?>");
            } else if (c == '[') {
                ++brackets;
                ++at;
            } else if (c == ']') {
                --brackets;
                ++at;
            } else if (c == '>' && brackets <= 0) {
                return at + 1;
            } else {
                ++at;
            }
        }
        return m_size;
    }

    qint64 skipSpace(qint64 at) const
    {
        while (at < m_size && isSpace(unit(at)))
            ++at;
        return at;
    }

    // A name: one optional prefix, as "p:name"; -1 when it is none.
    qint64 readName(qint64 at) const
    {
        bool colon = false;
        if (at >= m_size || !isNameStart(unit(at)))
            return -1;
        ++at;
        while (at < m_size) {
            const ushort c = unit(at);
            if (c == ':' && !colon && at + 1 < m_size && isNameStart(unit(at + 1))) {
                colon = true;
                at += 2;
            } else if (isNameChar(c)) {
                ++at;
            } else {
                break;
            }
        }
        return at;
    }

    // One reference after '&' at at, appended to value; the position past its ';', or -1 when it
    // is not one of those taken here.
    qint64 readReference(qint64 at, QString *value) const
    {
        const qint64 semicolon = indexOf(';', at + 1);
        if (semicolon < 0 || semicolon - at > 12)
            return -1;
        QString name;
        for (qint64 i = at + 1; i < semicolon; ++i)
            name.append(QChar(unit(i)));
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x")) ? name.midRef(2).toUInt(&ok, 16)
                                                                    : name.midRef(1).toUInt(&ok, 10);
            if (!ok || name.contains(QLatin1Char('+')) || name.contains(QLatin1Char('-')) || !isDocumentCharacter(code)
                || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
                return -1;
            if (value)
                value->append(QString::fromUcs4(&code, 1));
            return semicolon + 1;
        }
        static const char *const names[] = {"lt", "gt", "amp", "apos", "quot"};
        static const char characters[] = {'<', '>', '&', '\'', '"'};
        for (int i = 0; i < 5; ++i) {
            if (name == QLatin1String(names[i])) {
                if (value)
                    value->append(QLatin1Char(characters[i]));
                return semicolon + 1;
            }
        }
        return -1;
    }

    // Appends the units from begin to end, plain characters all, to value.
    void appendUnits(qint64 begin, qint64 end, QString *value) const
    {
        if (!value || begin >= end)
            return;
        const int size = value->size();
        // The first piece, most often the whole name or value, is made at its size: resizing an
        // empty text would leave room to grow (a name of seven characters took 64 bytes).
        if (size == 0)
            *value = QString(int(end - begin), Qt::Uninitialized);
        else
            value->resize(size + int(end - begin));
        QChar *out = value->data() + size;
        for (qint64 i = begin; i < end; ++i)
            *out++ = QChar(unit(i));
    }

    // A quoted value starting at its quote; the position past the closing quote, or -1.
    qint64 readValue(qint64 at, QString *value) const
    {
        const ushort quote = unit(at);
        if (quote != '"' && quote != '\'')
            return -1;
        ++at;
        qint64 plain = at; // start of the run of plain characters not yet appended
        while (at < m_size) {
            const ushort c = unit(at);
            if (c >= 0x20 && c < 0xD800 && c != quote && c != '<' && c != '&') {
                ++at;
                continue;
            }
            appendUnits(plain, at, value);
            if (c == quote)
                return at + 1;
            if (c == '<')
                return -1;
            if (c == '&') {
                at = readReference(at, value);
                if (at < 0)
                    return -1;
            } else if (c == '\r') {
                // A line end of CR LF or a lone CR is one line feed, and in a value one space.
                if (value)
                    value->append(QLatin1Char(' '));
                at += at + 1 < m_size && unit(at + 1) == '\n' ? 2 : 1;
            } else if (isSpace(c)) {
                if (value)
                    value->append(QLatin1Char(' '));
                ++at;
            } else if (sizeof(Unit) == 2 && c >= 0xD800 && c <= 0xDFFF) {
                if (c > 0xDBFF || at + 1 >= m_size || unit(at + 1) < 0xDC00 || unit(at + 1) > 0xDFFF)
                    return -1;
                appendUnits(at, at + 2, value);
                at += 2;
            } else if (!isDocumentCharacter(c)) {
                return -1;
            } else {
                appendUnits(at, at + 1, value);
                ++at;
            }
            plain = at;
        }
        return -1;
    }

    // The start tag whose name begins at at; the position past its '>', or -1 when it is not a
    // plain well-formed tag. Counts the attributes, and takes them into tag when there is one.
    qint64 readStartTag(qint64 at, Tag *tag, int &count, qint64 &listBegin, qint64 &listEnd) const
    {
        at = readName(at);
        if (at < 0)
            return -1;
        listBegin = at;
        count = 0;
        while (true) {
            const qint64 afterSpace = skipSpace(at);
            if (afterSpace >= m_size)
                return -1;
            const ushort c = unit(afterSpace);
            if (c == '>' || (c == '/' && afterSpace + 1 < m_size && unit(afterSpace + 1) == '>')) {
                listEnd = afterSpace;
                if (tag)
                    sortByName(*tag);
                return afterSpace + (c == '>' ? 1 : 2);
            }
            if (afterSpace == at)
                return -1;
            const qint64 nameEnd = readName(afterSpace);
            if (nameEnd < 0)
                return -1;
            // Namespace declarations keep their meaning only with the stream reader.
            if (startsWith(afterSpace, "xmlns") && (nameEnd == afterSpace + 5 || unit(afterSpace + 5) == ':'))
                return -1;
            at = skipSpace(nameEnd);
            if (at >= m_size || unit(at) != '=')
                return -1;
            at = skipSpace(at + 1);
            if (at >= m_size)
                return -1;
            Attribute attribute;
            const qint64 valueBegin = at;
            at = readValue(at, tag ? &attribute.value : nullptr);
            if (at < 0)
                return -1;
            ++count;
            if (m_visitor)
                m_visitor->attribute(afterSpace, nameEnd, valueBegin, at);
            if (!tag)
                continue;
            appendUnits(afterSpace, nameEnd, &attribute.name);
            // A value equal to the one before it (flags, units, types) shares its text.
            if (!tag->attributes.isEmpty() && tag->attributes.constLast().value == attribute.value)
                attribute.value = tag->attributes.constLast().value;
            tag->attributes.append(std::move(attribute));
        }
    }

    // Puts the attributes in name order and finds the name the stream reader reports as given
    // twice: the one whose second use comes first.
    static void sortByName(Tag &tag)
    {
        QVector<int> order(tag.attributes.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return tag.attributes.at(a).name < tag.attributes.at(b).name; });
        int firstRepeat = -1;
        for (int i = 1; i < order.size(); ++i) {
            if (tag.attributes.at(order.at(i)).name == tag.attributes.at(order.at(i - 1)).name
                && (firstRepeat < 0 || order.at(i) < firstRepeat))
                firstRepeat = order.at(i);
        }
        if (firstRepeat >= 0)
            tag.repeatedName = tag.attributes.at(firstRepeat).name;
        // Into that order in place, a cycle of the permutation at a time: a sorted copy of a list
        // of a million attributes took 16 MB beside it.
        Attribute *const attributes = tag.attributes.data();
        for (int start = 0; start < order.size(); ++start) {
            if (order.at(start) < 0)
                continue;
            Attribute first = std::move(attributes[start]);
            int at = start;
            while (order.at(at) != start) {
                const int from = order.at(at);
                attributes[at] = std::move(attributes[from]);
                order[at] = -1;
                at = from;
            }
            attributes[at] = std::move(first);
            order[at] = -1;
        }
    }

    const Unit *m_units;
    qint64 m_size;
    bool m_wantValues;
    qint64 m_startTags = 0;
    AttributeVisitor *m_visitor = nullptr;
};

// Whether the bytes are ASCII, or else UTF-8 that the parser reads as it is: it refuses the two
// characters it uses to mark where its input ends.
bool plainUtf8(const char *bytes, qint64 size)
{
    qint64 i = 0;
    while (i < size && uchar(bytes[i]) < 0x80)
        ++i;
    if (i == size)
        return true;
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes + i, int(size - i), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 && !text.contains(QChar(0xFFFE))
        && !text.contains(QChar(0xFFFF));
}

// Units of a text to blank, from begin up to end.
struct Range
{
    qint64 begin;
    qint64 end;
};

template <typename Text, typename Character>
void blankRange(Text &text, qint64 begin, qint64 end, Character space, Character lineFeed, Character carriageReturn)
{
    auto *data = text.data();
    for (qint64 i = begin; i < end; ++i) {
        if (data[i] != lineFeed && data[i] != carriageReturn)
            data[i] = space;
    }
}

// The long lists of a text's start tags, in order, and the ranges of units they take.
std::deque<Tag> longLists(const QString &text, int minimum, QVector<Range> &ranges)
{
    std::deque<Tag> tags;
    Scanner<QChar> scanner(text.constData(), text.size(), true);
    scanner.run(minimum, [&](Tag &tag, qint64 begin, qint64 end) {
        tags.push_back(std::move(tag));
        ranges.append({begin, end});
    });
    return tags;
}

} // namespace

std::deque<Tag> take(QString &text, int minimum)
{
    QVector<Range> ranges;
    std::deque<Tag> tags = longLists(text, minimum, ranges);
    for (const Range &range : qAsConst(ranges))
        blankRange(text, range.begin, range.end, QChar(QLatin1Char(' ')), QChar(QLatin1Char('\n')),
                   QChar(QLatin1Char('\r')));
    return tags;
}

std::deque<Tag> cut(QString &text, int minimum, std::vector<Cut> &cuts)
{
    QVector<Range> ranges;
    std::deque<Tag> tags = longLists(text, minimum, ranges);
    if (ranges.isEmpty())
        return tags;
    QChar *data = text.data();
    auto isLineBreak = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    qint64 write = 0;
    qint64 read = 0;
    for (const Range &range : qAsConst(ranges)) {
        std::copy(data + read, data + range.begin, data + write);
        write += range.begin - read;
        for (qint64 i = range.begin; i < range.end;) {
            if (isLineBreak(data[i])) {
                data[write++] = data[i++];
                continue;
            }
            qint64 runEnd = i;
            while (runEnd < range.end && !isLineBreak(data[runEnd]))
                ++runEnd;
            qint64 removed = runEnd - i;
            if (data[write - 1] == QLatin1Char('\r') && runEnd < range.end && data[runEnd] == QLatin1Char('\n')) {
                data[write++] = QLatin1Char(' ');
                --removed;
            }
            if (removed > 0)
                cuts.push_back({write, removed});
            i = runEnd;
        }
        read = range.end;
    }
    std::copy(data + read, data + text.size(), data + write);
    write += text.size() - read;
    text.resize(int(write));
    return tags;
}

bool blank(QByteArray &bytes, int minimum)
{
    QVector<Range> ranges;
    Scanner<char> scanner(bytes.constData(), bytes.size(), false);
    scanner.run(minimum, [&](Tag &, qint64 begin, qint64 end) { ranges.append({begin, end}); });
    for (const Range &range : qAsConst(ranges))
        blankRange(bytes, range.begin, range.end, ' ', '\n', '\r');
    return !ranges.isEmpty();
}

std::vector<SetAside> setAside(QByteArray &bytes, const QSet<QByteArray> &wanted, int minimum, qint64 *startTags)
{
    // The wanted attributes of the tag being counted, as ranges of bytes (name, then value), and
    // whether every name is plain ASCII.
    struct Wanted : AttributeVisitor
    {
        const QByteArray &bytes;
        const QSet<QByteArray> &names;
        QVector<qint64> ranges;
        bool plainNames = true;
        Wanted(const QByteArray &b, const QSet<QByteArray> &n) : bytes(b), names(n) {}
        void startTag() override
        {
            ranges.clear();
            plainNames = true;
        }
        void attribute(qint64 nameBegin, qint64 nameEnd, qint64 valueBegin, qint64 valueEnd) override
        {
            const QByteArray name = QByteArray::fromRawData(bytes.constData() + nameBegin, int(nameEnd - nameBegin));
            for (const char c : name)
                plainNames = plainNames && uchar(c) < 0x80;
            if (names.contains(name))
                ranges << nameBegin << nameEnd << valueBegin << valueEnd;
        }
    };
    std::vector<SetAside> lists;
    QVector<Range> ranges;
    Wanted visitor(bytes, wanted);
    Scanner<char> scanner(bytes.constData(), bytes.size(), false);
    scanner.setVisitor(&visitor);
    scanner.run(minimum, [&](Tag &, qint64 begin, qint64 end) {
        // Names the parser could refuse, and text it reads otherwise than the scan, are left to it.
        if (!visitor.plainNames || !plainUtf8(bytes.constData() + begin, end - begin))
            return;
        const char *data = bytes.constData();
        SetAside list;
        list.element = scanner.startTags();
        qint64 nameEnd = begin;
        while (nameEnd > 0 && data[nameEnd - 1] != '<')
            --nameEnd;
        list.tag = QString::fromUtf8(data + nameEnd, int(begin - nameEnd));
        for (int i = 0; i < visitor.ranges.size(); i += 4) {
            const qint64 valueBegin = visitor.ranges.at(i + 2);
            const qint64 valueEnd = visitor.ranges.at(i + 3);
            bool plain = true;
            bool referred = false;
            for (qint64 v = valueBegin; v < valueEnd; ++v) {
                if (data[v] == '\t' || data[v] == '\n' || data[v] == '\r')
                    return;
                plain = plain && uchar(data[v]) < 0x80;
                referred = referred || data[v] == '&';
            }
            // The parser keeps tabs and line breaks in a value as they are, where the scan gives
            // spaces; it reads other characters as UTF-8, and leaves nothing else to the scan.
            QString value;
            if (plain)
                value = scanner.value(valueBegin);
            else if (!referred)
                value = QString::fromUtf8(data + valueBegin + 1, int(valueEnd - valueBegin - 2));
            else
                return;
            const qint64 name = visitor.ranges.at(i);
            list.kept.append({QString::fromLatin1(data + name, int(visitor.ranges.at(i + 1) - name)), value});
        }
        lists.push_back(std::move(list));
        ranges.append({begin, end});
    });
    for (const Range &range : qAsConst(ranges))
        blankRange(bytes, range.begin, range.end, ' ', '\n', '\r');
    *startTags = scanner.startTags();
    return lists;
}

QString repeatedNameError(const QString &name)
{
    return QStringLiteral("Attribute '%1' redefined.").arg(name);
}

} // namespace XmlAttributeLists
