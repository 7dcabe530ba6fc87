// JsonReader: JSON text read into the columns and rows of a table.
//
// The text is read in one pass, a record at a time: JsonScan checks a record's text and notes
// where its values lie (a Tape, a few bytes a value, its texts left in the text), and the walk of
// the tape (TapeWalk) flattens it into rows (Flattener) in the order of the parsed document
// before: an object's members by their keys, plain values first. A large array of records is cut
// into ranges of whole records read on every core (readRanges). The texts of the parser's error
// messages, and whether a text that is not one document is read as JSON lines, come from Qt's
// parser, asked only once a text has failed. The public functions come last.
#include "io/JsonReader.h"

#include "data/CompactCells.h"
#include "data/Conversion.h"
#include "data/HexDigit.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/ReadTable.h"
#include "data/StaticTexts.h"
#include "data/StringPool.h"
#include "data/TextHelpers.h"
#include "data/Utf8Text.h"
#include "io/InputText.h"
#include "io/LargeReadMemory.h"
#include "io/TreeNode.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace JsonReader {

namespace {

const QString objectNameColumn = QStringLiteral("_ObjectName_");

// The deepest the parser nests arrays and objects, the document's own included.
constexpr int maxNesting = 1024;

QString cleaned(QString text, const Options &options)
{
    InputText::clean(text, options.trim, options.simplify);
    return text;
}

// A value stays in its cell for as long as the table does: no room beyond its characters.
QString exactSize(QString text)
{
    if (text.capacity() > text.size())
        text.squeeze();
    return text;
}

// Whether the default locale writes digits as they are: told once a read, as it starts (a
// locale made for every number would cost more than the number's parse).
bool plainDigits = true;

// A number's text: a whole number (one the parser holds as a 64-bit integer) keeps every digit,
// any other is written by the locale (plain: one that writes digits as they are).
QString numberText(bool whole, qint64 integer, double value, bool plain)
{
    if (whole) {
        // Where the locale writes digits as they are, a whole number at or above zero is its
        // digits: a small one the shared text of them, a larger one a text of just their length
        // (the locale's form without its group separators kept the room they took).
        if (integer >= 0 && plain) {
            if (integer < StaticTexts::numberLimit)
                return StaticTexts::number(int(integer));
            return QString::number(integer);
        }
        return exactSize(formatInteger(integer, false));
    }
    return exactSize(formatDouble(value, false, -1, true));
}

QString scalarText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Integers keep every digit: going through double would round those above 2^53.
        const QVariant variant = value.toVariant();
        const bool whole = variant.userType() == QMetaType::LongLong;
        return numberText(whole, whole ? variant.toLongLong() : 0, value.toDouble(),
                          QLocale().zeroDigit() == QLatin1Char('0'));
    }
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

// A plain value's text in its cell: cleaned, and shared where it is a common value.
QString cellText(const QJsonValue &value, const Options &options)
{
    QString text = cleaned(scalarText(value), options);
    if (value.type() == QJsonValue::String)
        InputText::shareCommon(text);
    return text;
}

// The column path of a node: empty at depth 0 and 1 and for an object at depth 2; otherwise the
// parent's path followed by the node's name.
QString childPath(int kind, const QString &name, int depth, const QString &parentPath)
{
    if (depth <= 1 || (depth == 2 && kind == QJsonValue::Object))
        return QString();
    if (name.isEmpty())
        return parentPath;
    if (parentPath.isEmpty())
        return name;
    return dottedName(parentPath, name);
}

QString jsonPathText(const TreeNode *node)
{
    return node->jsonPath().join(QLatin1Char('.'));
}

// The pass of an object's member: plain values first, then objects, then arrays, so that a
// record's plain values are in its row before its arrays copy that row.
int memberPass(int kind)
{
    return kind == QJsonValue::Object ? 1 : kind == QJsonValue::Array ? 2 : 0;
}

// A key as a column's name: every "." a "-" (dots in names mean nesting), cleaned.
QString keyName(QString key, const Options &options)
{
    key.replace(QLatin1Char('.'), QLatin1Char('-'));
    return cleaned(std::move(key), options);
}

// visit(name, member) for an object's members in the order of their passes, named by their keys.
template <typename Visit>
void forEachMember(const QJsonObject &object, const Options &options, Visit visit)
{
    for (int pass = 0; pass < 3; ++pass) {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QJsonValue member = it.value();
            if (memberPass(int(member.type())) != pass)
                continue;
            visit(keyName(it.key(), options), member);
        }
    }
}

// The name of an array's element i: none when arrays make rows, else its number (which cleaning
// leaves as it is).
QString elementName(int i, const Options &options)
{
    if (options.arraysAsRows)
        return QString();
    return i < StaticTexts::numberLimit ? StaticTexts::number(i) : cleaned(QString::number(i), options);
}

// How flattening walks a tree of TreeNodes: Node is TreeNode for a tree that goes as it is
// flattened, const TreeNode for one that stays (see childrenToVisit).
template <typename Node>
struct TreeWalk
{
    using Item = Node;

    static qint64 serial(const TreeNode *node) { return node->serial(); }
    static int kind(const TreeNode *node) { return node->kind(); }
    static const QString &name(const TreeNode *node) { return node->name(); }
    static int elementIndex(const TreeNode *) { return -1; }
    static QString value(const TreeNode *node) { return node->value(); }
    static bool hasChildren(const TreeNode *node) { return node->hasChildren(); }
    static int childCount(const TreeNode *node) { return node->childList().size(); }
    template <typename Visit>
    static void forEachChild(Node *node, Visit visit)
    {
        for (Node *child : childrenToVisit(node)) {
            visit(child);
            visited(child);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// The scan of a record's text.

// Where a record's values lie in the text, in the order they are written: each value one node,
// and before each member's value a node of its key. A container's nodes are followed by those of
// its children; its end is the index past the last of them.
struct TapeNode
{
    enum Kind : quint8 { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5, Key = 6 };
    enum Flag : quint8 {
        // A string or key holding an escape: its characters are not its bytes.
        Escaped = 1,
        // A boolean's value.
        True = 2,
        // A number written as an integer of up to 18 digits: its value is its digits.
        ShortInteger = 4,
    };
    // A string's or key's first byte past its quote, a number's first byte.
    quint32 at;
    // A string's or key's bytes between its quotes, a number's; a container's children.
    quint32 length;
    // A container's: the index past its last child's nodes.
    quint32 end;
    quint8 kind;
    quint8 flags;
};
static_assert(sizeof(TapeNode) == 16, "a value of a record's long array takes 16 bytes while it is read");

using Tape = std::vector<TapeNode>;

inline bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The length of the valid UTF-8 character at p (its first byte at or above 0x80), or 0.
inline int utf8CharLength(const uchar *p, const uchar *end)
{
    return p[0] < 0x80 ? 0 : utf8SequenceLength(p, end - p);
}

// A 64-bit integer of a double where it holds one exactly, as the parser keeps such numbers.
inline bool wholeOf(double value, qint64 &integer)
{
    const double supremum = -1.0 * double(std::numeric_limits<qint64>::min());
    if (!(value >= double(std::numeric_limits<qint64>::min())) || value >= supremum)
        return false;
    integer = qint64(value);
    return double(integer) == value;
}

// A number's value as the parser holds it: a whole number, or a double. False where it is no
// number the parser takes.
bool numberValue(const char *p, int length, bool &whole, qint64 &integer, double &value)
{
    const QByteArray token = QByteArray::fromRawData(p, length);
    bool isInt = true;
    for (int i = 0; i < length; ++i) {
        if (p[i] == '.' || p[i] == 'e' || p[i] == 'E') {
            isInt = false;
            break;
        }
    }
    bool ok = false;
    if (isInt) {
        integer = token.toLongLong(&ok);
        if (ok) {
            whole = true;
            return true;
        }
    }
    value = token.toDouble(&ok);
    if (!ok)
        return false;
    whole = wholeOf(value, integer);
    return true;
}

// Checks JSON text as Qt's parser does (the same texts are taken and refused) and notes where
// its values lie. Refusals carry no message: the parser tells it when one is shown.
class JsonScan
{
public:
    JsonScan(const char *text, qsizetype size) : m_begin(text), m_end(text + size) {}

    const char *begin() const { return m_begin; }
    const char *end() const { return m_end; }

    // Past the white space at p.
    const char *skipSpace(const char *p) const
    {
        while (p < m_end && isJsonSpace(*p))
            ++p;
        return p;
    }

    // The value at p (no white space before it) onto tape, inside nesting containers; p ends past
    // it. False where the parser refuses it.
    bool value(const char *&p, int nesting, Tape &tape) const
    {
        if (p >= m_end)
            return false;
        switch (*p) {
        case 'n':
            if (m_end - p < 5 || p[1] != 'u' || p[2] != 'l' || p[3] != 'l')
                return false;
            tape.push_back({offset(p), 4, 0, TapeNode::Null, 0});
            p += 4;
            return true;
        case 't':
            if (m_end - p < 5 || p[1] != 'r' || p[2] != 'u' || p[3] != 'e')
                return false;
            tape.push_back({offset(p), 4, 0, TapeNode::Bool, TapeNode::True});
            p += 4;
            return true;
        case 'f':
            if (m_end - p < 6 || p[1] != 'a' || p[2] != 'l' || p[3] != 's' || p[4] != 'e')
                return false;
            tape.push_back({offset(p), 5, 0, TapeNode::Bool, 0});
            p += 5;
            return true;
        case '"':
            ++p;
            return string(p, TapeNode::String, tape);
        case '[':
            return array(p, nesting + 1, tape);
        case '{':
            return object(p, nesting + 1, tape);
        case ',':
        case ']':
        case '}':
            return false;
        default:
            return number(p, tape);
        }
    }

private:
    quint32 offset(const char *p) const { return quint32(p - m_begin); }

    bool number(const char *&p, Tape &tape) const
    {
        const char *start = p;
        if (p < m_end && *p == '-')
            ++p;
        const char *digits = p;
        if (p < m_end && *p == '0') {
            ++p;
        } else {
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
        }
        bool plain = true;
        if (p < m_end && *p == '.') {
            plain = false;
            ++p;
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            plain = false;
            ++p;
            if (p < m_end && (*p == '-' || *p == '+'))
                ++p;
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
        }
        // A number that ends the text ends it too soon.
        if (p >= m_end)
            return false;
        const int length = int(p - start);
        const int digitCount = int(p - digits);
        if (plain && digitCount > 0 && digitCount <= 18) {
            tape.push_back({offset(start), quint32(length), 0, TapeNode::Number, TapeNode::ShortInteger});
            return true;
        }
        bool whole = false;
        qint64 integer = 0;
        double number = 0;
        if (!numberValue(start, length, whole, integer, number))
            return false;
        tape.push_back({offset(start), quint32(length), 0, TapeNode::Number, 0});
        return true;
    }

    // The string whose first byte past its quote p is at; p ends past its closing quote.
    bool string(const char *&p, quint8 kind, Tape &tape) const
    {
        const char *start = p;
        quint8 flags = 0;
        while (true) {
            // Plain ASCII goes by in runs.
            while (p < m_end) {
                const uchar c = uchar(*p);
                if (c == '"' || c == '\\' || c >= 0x80)
                    break;
                ++p;
            }
            if (p >= m_end)
                return false;
            const uchar c = uchar(*p);
            if (c == '"')
                break;
            if (c == '\\') {
                flags |= TapeNode::Escaped;
                ++p;
                if (p >= m_end)
                    return false;
                if (*p == 'u') {
                    ++p;
                    if (m_end - p < 4)
                        return false;
                    for (int i = 0; i < 4; ++i) {
                        if (hexDigitValue(p[i]) < 0)
                            return false;
                    }
                    p += 4;
                } else {
                    // Any other escaped byte stands for itself.
                    ++p;
                }
                continue;
            }
            const int n = utf8CharLength(reinterpret_cast<const uchar *>(p), reinterpret_cast<const uchar *>(m_end));
            if (n == 0)
                return false;
            p += n;
        }
        tape.push_back({offset(start), quint32(p - start), 0, kind, flags});
        ++p;
        return true;
    }

    bool array(const char *&p, int nesting, Tape &tape) const
    {
        if (nesting > maxNesting)
            return false;
        const size_t at = tape.size();
        tape.push_back({offset(p), 0, 0, TapeNode::Array, 0});
        ++p;
        p = skipSpace(p);
        if (p >= m_end)
            return false;
        quint32 count = 0;
        if (*p == ']') {
            ++p;
        } else {
            while (true) {
                p = skipSpace(p);
                if (!value(p, nesting, tape))
                    return false;
                ++count;
                p = skipSpace(p);
                if (p >= m_end)
                    return false;
                const char c = *p++;
                if (c == ']')
                    break;
                if (c != ',')
                    return false;
            }
        }
        tape[at].length = count;
        tape[at].end = quint32(tape.size());
        return true;
    }

    bool object(const char *&p, int nesting, Tape &tape) const
    {
        if (nesting > maxNesting)
            return false;
        const size_t at = tape.size();
        tape.push_back({offset(p), 0, 0, TapeNode::Object, 0});
        ++p;
        quint32 count = 0;
        p = skipSpace(p);
        if (p >= m_end)
            return false;
        char token = *p++;
        while (token == '"') {
            if (!string(p, TapeNode::Key, tape))
                return false;
            p = skipSpace(p);
            if (p >= m_end || *p != ':')
                return false;
            p = skipSpace(p + 1);
            if (!value(p, nesting, tape))
                return false;
            ++count;
            p = skipSpace(p);
            if (p >= m_end)
                return false;
            token = *p++;
            if (token != ',')
                break;
            p = skipSpace(p);
            if (p >= m_end)
                return false;
            token = *p++;
            if (token == '}')
                return false;
        }
        if (token != '}')
            return false;
        tape[at].length = count;
        tape[at].end = quint32(tape.size());
        return true;
    }

    const char *m_begin;
    const char *m_end;
};

// ---------------------------------------------------------------------------------------------
// The texts of a record's values and keys.

// The characters of a string that holds escapes (JsonScan took it).
QString unescaped(const char *p, int length)
{
    QString text;
    text.resize(length);
    QChar *out = text.data();
    const char *end = p + length;
    while (p < end) {
        const char *run = p;
        while (p < end && *p != '\\')
            ++p;
        if (p > run) {
            // Decoded straight into place: UTF-8 never takes fewer bytes than UTF-16 units.
            const QString part = QString::fromUtf8(run, int(p - run));
            std::copy(part.constData(), part.constData() + part.size(), out);
            out += part.size();
        }
        if (p >= end)
            break;
        ++p;
        const char e = *p++;
        switch (e) {
        case 'b': *out++ = QChar(0x08); break;
        case 'f': *out++ = QChar(0x0C); break;
        case 'n': *out++ = QChar(0x0A); break;
        case 'r': *out++ = QChar(0x0D); break;
        case 't': *out++ = QChar(0x09); break;
        case 'u': {
            ushort unit = 0;
            for (int i = 0; i < 4; ++i)
                unit = ushort(unit << 4 | hexDigitValue(p[i]));
            p += 4;
            // A half of a surrogate pair alone stays as it was written.
            *out++ = QChar(unit);
            break;
        }
        default:
            if (uchar(e) < 0x80) {
                *out++ = QChar(ushort(e));
            } else {
                // A byte past ASCII escaped (in a text that is not UTF-8) reads as the parser
                // reads it: its value as a signed char, written as a pair of surrogates.
                const uint c = uint(int(e));
                *out++ = QChar(ushort((c >> 10) + 0xD7C0));
                *out++ = QChar(ushort(c % 0x400 + 0xDC00));
            }
        }
    }
    text.resize(int(out - text.constData()));
    return text;
}

QString stringText(const char *text, const TapeNode &node)
{
    const char *p = text + node.at;
    if (node.flags & TapeNode::Escaped)
        return unescaped(p, int(node.length));
    return QString::fromUtf8(p, int(node.length));
}

// How the parser orders an object's keys: a key written without escapes is compared by its
// UTF-8 bytes, one with escapes by its UTF-16 units, and one of each by their code points (a
// half of a surrogate pair alone counting as U+FFFD). Equal keys are one member: the last.
int compareKeys(const char *text, const TapeNode &a, const QString &aText, const TapeNode &b, const QString &bText)
{
    const bool aEscaped = a.flags & TapeNode::Escaped;
    const bool bEscaped = b.flags & TapeNode::Escaped;
    if (!aEscaped && !bEscaped) {
        const int n = int(std::min(a.length, b.length));
        const int c = n > 0 ? std::memcmp(text + a.at, text + b.at, size_t(n)) : 0;
        if (c != 0)
            return c;
        return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
    }
    if (aEscaped && bEscaped) {
        const int c = QStringView(aText).compare(QStringView(bText), Qt::CaseSensitive);
        return c;
    }
    // Code points of both, a lone surrogate as U+FFFD.
    const QString &left = aText;
    const QString &right = bText;
    int i = 0;
    int j = 0;
    auto next = [](const QString &s, int &k) {
        const ushort u = s.at(k).unicode();
        ++k;
        if (QChar::isHighSurrogate(u) && k < s.size() && QChar::isLowSurrogate(s.at(k).unicode())) {
            const uint c = QChar::surrogateToUcs4(u, s.at(k).unicode());
            ++k;
            return c;
        }
        if (QChar::isSurrogate(u))
            return uint(QChar::ReplacementCharacter);
        return uint(u);
    };
    while (i < left.size() && j < right.size()) {
        const uint l = next(left, i);
        const uint r = next(right, j);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return int(i < left.size()) - int(j < right.size());
}

// The index past the nodes of the value at.
inline quint32 nodeEnd(const Tape &tape, quint32 at)
{
    const TapeNode &node = tape[at];
    return node.kind == TapeNode::Array || node.kind == TapeNode::Object ? node.end : at + 1;
}

// The order of the keys of the last object met whose keys were out of order: records of one
// shape, a million of them, are put in order once.
struct KeyOrder
{
    // The keys' bytes, each after its length and whether it holds an escape.
    QByteArray written;
    // The places, among the keys as written, of those kept, in their order.
    std::vector<quint32> kept;
};

// The keys of the object at, in the parser's order, each repeated key but its last left out.
void objectMembers(const char *text, const Tape &tape, quint32 at, std::vector<quint32> &keys, KeyOrder &last)
{
    const TapeNode &object = tape[at];
    keys.clear();
    keys.reserve(object.length);
    bool sorted = true;
    bool plain = true;
    quint32 key = at + 1;
    for (quint32 i = 0; i < object.length; ++i) {
        keys.push_back(key);
        plain = plain && !(tape[key].flags & TapeNode::Escaped);
        key = nodeEnd(tape, key + 1);
    }
    if (keys.size() < 2)
        return;
    // The keys' texts where any holds an escape.
    std::vector<QString> texts;
    if (!plain) {
        texts.resize(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            texts[i] = stringText(text, tape[keys[i]]);
    }
    const QString none;
    auto textOf = [&](size_t i) -> const QString & { return plain ? none : texts[i]; };
    for (size_t i = 1; i < keys.size() && sorted; ++i)
        sorted = compareKeys(text, tape[keys[i - 1]], textOf(i - 1), tape[keys[i]], textOf(i)) < 0;
    if (sorted)
        return;
    QByteArray written;
    for (const quint32 k : keys) {
        const TapeNode &node = tape[k];
        const quint32 head[2] = {node.length, node.flags};
        written.append(reinterpret_cast<const char *>(head), int(sizeof(head)));
        written.append(text + node.at, int(node.length));
    }
    if (written != last.written) {
        std::vector<quint32> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = quint32(i);
        auto compare = [&](size_t a, size_t b) {
            return compareKeys(text, tape[keys[a]], textOf(a), tape[keys[b]], textOf(b));
        };
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return compare(a, b) < 0; });
        // Of equal keys, the last written stays.
        last.kept.clear();
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + 1 < order.size() && compare(order[i], order[i + 1]) == 0)
                continue;
            last.kept.push_back(order[i]);
        }
        last.written = written;
    }
    std::vector<quint32> kept;
    kept.reserve(last.kept.size());
    for (const quint32 place : last.kept)
        kept.push_back(keys[place]);
    keys.swap(kept);
}

// ---------------------------------------------------------------------------------------------
// The walk of a record's tape, as the tree of its parsed form would be walked.

// A node of the tape seen as the node the tree would hold, made only while it is flattened.
// Kind -1 stands for a holder whose one child is the record's value.
struct TapeItem
{
    quint32 node = 0;
    QString name;
    qint64 serial = 0;
    int kind = -1;
    // For an element of an array of many made into columns: its place in the array, its column
    // being named by it under the array's path (TreeColumns::addElement).
    int element = -1;
};

// What a reading thread keeps from one record to the next: the names of keys met lately, by
// their bytes, so that a key read a million times is made into a name once (and, for a member of
// a record, its column found once), and the order of the last record's keys.
class KeyNames
{
public:
    explicit KeyNames(const Options &options) : m_options(options) {}

    const QString &nameOf(const char *text, const TapeNode &key) { return entryOf(text, key).name; }

    // The column of a record's member of this key, a plain value: its name alone.
    int columnOf(const char *text, const TapeNode &key, TreeColumns &columns)
    {
        Entry &entry = entryOf(text, key);
        if (entry.columns != &columns) {
            entry.column = columns.add(entry.name);
            entry.columns = &columns;
        }
        return entry.column;
    }

    KeyOrder &order() { return m_order; }

private:
    static constexpr int entryCount = 1024;
    struct Entry
    {
        uint hash = 0;
        QByteArray raw;
        QString name;
        const TreeColumns *columns = nullptr;
        int column = -1;
    };

    Entry &entryOf(const char *text, const TapeNode &key)
    {
        const QByteArray raw = QByteArray::fromRawData(text + key.at, int(key.length));
        const uint hash = qHash(raw) ^ uint(key.flags & TapeNode::Escaped);
        Entry &entry = m_entries[hash & (size_t(entryCount) - 1)];
        if (entry.hash == hash && entry.raw == raw && !entry.raw.isNull())
            return entry;
        entry.hash = hash;
        entry.raw = QByteArray(raw.constData(), raw.size());
        entry.name = keyName(stringText(text, key), m_options);
        if (entry.name.isEmpty() || !StaticTexts::isStatic(entry.name))
            shareName(m_names, entry.name);
        entry.columns = nullptr;
        entry.column = -1;
        return entry;
    }

    const Options &m_options;
    StringPool m_names;
    std::vector<Entry> m_entries = std::vector<Entry>(entryCount);
    KeyOrder m_order;
};

class TapeWalk
{
public:
    using Item = const TapeItem;

    TapeWalk(const Options &options, KeyNames &keys, const char *text, const Tape &tape, qint64 firstSerial)
        : m_options(options), m_keys(keys), m_text(text), m_tape(tape), m_nextSerial(firstSerial)
    {
    }

    static qint64 serial(const TapeItem *item) { return item->serial; }
    static int kind(const TapeItem *item) { return item->kind; }
    static const QString &name(const TapeItem *item) { return item->name; }
    static int elementIndex(const TapeItem *item) { return item->element; }

    QString value(const TapeItem *item) const
    {
        const TapeNode &node = m_tape[item->node];
        switch (item->kind) {
        case TapeNode::Null:
            return QStringLiteral("null");
        case TapeNode::Bool:
            return node.flags & TapeNode::True ? QStringLiteral("true") : QStringLiteral("false");
        case TapeNode::Number:
            return cleaned(numberOf(node), m_options);
        case TapeNode::String: {
            QString text = cleaned(stringText(m_text, node), m_options);
            InputText::shareCommon(text);
            return text;
        }
        default:
            return QString();
        }
    }

    // The slot of the cell value() gives, encoded into store at column: a whole number's digits
    // written straight into it, without the text value() makes.
    quint32 slotOf(const TapeItem *item, TableTexts &store, int column) const
    {
        const TapeNode &node = m_tape[item->node];
        if (item->kind == TapeNode::Number) {
            bool whole = false;
            qint64 integer = 0;
            double number = 0;
            numberOf(node, whole, integer, number);
            // As numberText writes it: the digits alone.
            if (whole && integer >= 0 && plainDigits) {
                QChar buffer[20];
                return CompactCells::encode(store, column, StaticTexts::digits(qulonglong(integer), buffer));
            }
        }
        if (item->kind == TapeNode::Null)
            return CompactCells::encode(store, column, QStringView(u"null"));
        const QString text = value(item);
        return CompactCells::encode(store, column, QStringView(text));
    }

    bool hasChildren(const TapeItem *item) const { return childCount(item) > 0; }
    int childCount(const TapeItem *item) const
    {
        if (item->kind == -1)
            return 1;
        if (item->kind == TapeNode::Array || item->kind == TapeNode::Object)
            return int(m_tape[item->node].length);
        return 0;
    }

    template <typename Visit>
    void forEachChild(const TapeItem *item, Visit visit)
    {
        if (item->kind == -1) {
            visitChild(item->node, QString(), visit);
            return;
        }
        const TapeNode &node = m_tape[item->node];
        if (item->kind == TapeNode::Array) {
            const int count = int(node.length);
            // Those of an array of many, made into columns, are named by their places.
            const bool numbered = !m_options.arraysAsRows && count >= manyChildren;
            quint32 child = item->node + 1;
            for (int i = 0; i < count; ++i) {
                const TapeNode &element = m_tape[child];
                const bool plain = element.kind != TapeNode::Array && element.kind != TapeNode::Object;
                if (numbered && plain)
                    visitChild(child, QString(), visit, i);
                else
                    visitChild(child, elementName(i, m_options), visit);
                child = nodeEnd(m_tape, child);
            }
            return;
        }
        if (item->kind != TapeNode::Object)
            return;
        std::vector<quint32> keys;
        objectMembers(m_text, m_tape, item->node, keys, m_keys.order());
        for (int pass = 0; pass < 3; ++pass) {
            for (const quint32 key : keys) {
                if (memberPass(m_tape[key + 1].kind) != pass)
                    continue;
                visitChild(key + 1, m_keys.nameOf(m_text, m_tape[key]), visit);
            }
        }
    }

    // The nodes the parsed form of the record's value holds (an object's repeated keys but the
    // last left out).
    qint64 nodeCount(quint32 at) const
    {
        const TapeNode &node = m_tape[at];
        qint64 count = 1;
        if (node.kind == TapeNode::Array) {
            quint32 child = at + 1;
            for (quint32 i = 0; i < node.length; ++i) {
                count += nodeCount(child);
                child = nodeEnd(m_tape, child);
            }
        } else if (node.kind == TapeNode::Object) {
            std::vector<quint32> keys;
            objectMembers(m_text, m_tape, at, keys, m_keys.order());
            for (const quint32 key : keys)
                count += nodeCount(key + 1);
        }
        return count;
    }

private:
    QString numberOf(const TapeNode &node) const
    {
        bool whole = false;
        qint64 integer = 0;
        double number = 0;
        numberOf(node, whole, integer, number);
        return numberText(whole, integer, number, plainDigits);
    }

    void numberOf(const TapeNode &node, bool &whole, qint64 &integer, double &number) const
    {
        const char *p = m_text + node.at;
        if (node.flags & TapeNode::ShortInteger) {
            const bool negative = *p == '-';
            qint64 value = 0;
            for (quint32 i = negative ? 1 : 0; i < node.length; ++i)
                value = value * 10 + (p[i] - '0');
            whole = true;
            integer = negative ? -value : value;
            return;
        }
        numberValue(p, int(node.length), whole, integer, number);
    }

    template <typename Visit>
    void visitChild(quint32 at, const QString &name, Visit visit, int element = -1)
    {
        TapeItem child;
        child.node = at;
        child.name = name;
        child.serial = m_nextSerial++;
        child.element = element;
        child.kind = m_tape[at].kind;
        visit(&child);
    }

    const Options &m_options;
    KeyNames &m_keys;
    const char *m_text;
    const Tape &m_tape;
    qint64 m_nextSerial;
};

// ---------------------------------------------------------------------------------------------
// Flattening.

template <typename Walk>
struct Flattener
{
    using Node = typename Walk::Item;

    Walk &walk;
    const Progress &progress;
    TreeColumns &columns;
    bool arraysAsRows;
    double progressStart;
    double progressSpan;
    // As many as when the flattening started: a tree that goes must not change the fractions.
    qint64 nodeCount;
    // Where the rows go to a table as compact rows (TapeWalk only): the values of long arrays'
    // elements are encoded into store as they are flattened, kept beside the rows they go into
    // (Cells, a ReadTable::RowCells by row), never a text a value in the row.
    TableTexts *store;
    // The room a run of encoded cells starts with: the count of the array being flattened.
    int runRoom;

    using Cells = std::vector<ReadTable::RowCells>;

    // The encoded cell at column of row r, or null.
    static quint32 *encodedAt(Cells &rowCells, int r, int column)
    {
        if (size_t(r) >= rowCells.size())
            return nullptr;
        ReadTable::RowCells &cells = rowCells[size_t(r)];
        auto after = std::upper_bound(cells.begin(), cells.end(), column,
                                      [](int c, const ReadTable::EncodedCells &run) { return c < run.column; });
        if (after == cells.begin())
            return nullptr;
        ReadTable::EncodedCells &run = *(after - 1);
        return column < run.column + int(run.encoded.size()) ? &run.encoded[size_t(column - run.column)] : nullptr;
    }

    // Row r's cell at column is slot, whatever it held.
    void setEncoded(Cells &rowCells, int r, int column, quint32 slot)
    {
        if (size_t(r) >= rowCells.size())
            rowCells.resize(size_t(r) + 1);
        ReadTable::RowCells &cells = rowCells[size_t(r)];
        if (!cells.empty() && cells.back().column + int(cells.back().encoded.size()) == column) {
            cells.back().encoded.push_back(slot);
            return;
        }
        if (quint32 *at = encodedAt(rowCells, r, column)) {
            *at = slot;
            return;
        }
        ReadTable::EncodedCells run;
        run.column = column;
        run.encoded.reserve(size_t(std::max(1, runRoom)));
        run.encoded.push_back(slot);
        auto after = std::upper_bound(cells.begin(), cells.end(), column,
                                      [](int c, const ReadTable::EncodedCells &other) { return c < other.column; });
        cells.insert(after, std::move(run));
    }

    void reportProgress(Node *node)
    {
        const qint64 serial = walk.serial(node);
        if (!progress || serial % 1000 != 0)
            return;
        progress(progressStart + double(serial) * progressSpan / double(nodeCount));
    }

    void flattenChildren(Node *node, int depth, const QString &path, TreeRows &rows, Cells *cells)
    {
        const int count = walk.childCount(node);
        makeRoomForChildren(columns, rows, count);
        const int room = runRoom;
        if (count >= manyChildren)
            runRoom = count;
        walk.forEachChild(node, [&](Node *child) { flatten(child, depth, path, rows, cells); });
        runRoom = room;
    }

    // cells: the encoded cells of rows, where values may be encoded (store set).
    void flatten(Node *node, int depth, const QString &parentPath, TreeRows &rows, Cells *cells)
    {
        reportProgress(node);
        const int kind = walk.kind(node);
        if (kind >= 0 && kind <= 3) {
            // An element of an array of many below the top: its column's name is made at the end
            // (the same as childPath's).
            const int element = walk.elementIndex(node);
            const int column = element >= 0 && depth > 1 ? columns.addElement(parentPath, element)
                                                         : columns.add(childPath(kind, walk.name(node), depth, parentPath));
            const int n = columns.size();
            if constexpr (std::is_same<Walk, TapeWalk>::value) {
                if (cells && element >= 0) {
                    const quint32 slot = walk.slotOf(node, *store, ReadTable::internedColumn(column));
                    for (int r = 0; r < rows.size(); ++r) {
                        QStringList &row = rows[r];
                        padRow(row, n);
                        if (!row.at(column).isNull())
                            row[column] = QString();
                        setEncoded(*cells, r, column, slot);
                    }
                    return;
                }
            }
            const QString value = walk.value(node);
            for (int r = 0; r < rows.size(); ++r) {
                QStringList &row = rows[r];
                padRow(row, n);
                // A cell encoded before is replaced by the value, encoded as well.
                if (cells) {
                    if (quint32 *at = encodedAt(*cells, r, column)) {
                        *at = CompactCells::encode(*store, ReadTable::internedColumn(column), QStringView(value));
                        continue;
                    }
                }
                row[column] = value;
            }
            return;
        }
        const QString path = childPath(kind, walk.name(node), depth, parentPath);
        if (kind == QJsonValue::Array) {
            if (!arraysAsRows) {
                flattenChildren(node, depth + 1, path, rows, cells);
                return;
            }
            if (!walk.hasChildren(node))
                return;
            // (Arrays as rows: no element is numbered, so no cell is encoded.)
            TreeRows templateRows;
            templateRows.swap(rows);
            walk.forEachChild(node, [&](Node *child) {
                TreeRows copy = templateRows;
                flatten(child, depth + 1, path, copy, nullptr);
                rows.append(copy);
            });
            return;
        }
        if (depth == 2) {
            TreeRows group;
            Cells groupCells;
            group.append(QStringList());
            if (!walk.name(node).isEmpty()) {
                const int column = columns.add(objectNameColumn);
                padRow(group.first(), columns.size());
                group.first()[column] = walk.name(node);
            }
            flattenChildren(node, depth + 1, path, group, cells ? &groupCells : nullptr);
            if (cells && !groupCells.empty()) {
                cells->resize(size_t(rows.size()));
                for (ReadTable::RowCells &rowCells : groupCells)
                    cells->push_back(std::move(rowCells));
            }
            rows.append(group);
            return;
        }
        flattenChildren(node, depth + 1, path, rows, cells);
    }
};

template <typename Node>
void flattenTree(const Progress &progress, Node *node, TreeColumns &columns, TreeRows &rows, bool arraysAsRows,
                 double progressStart, double progressSpan)
{
    TreeWalk<Node> walk;
    Flattener<TreeWalk<Node>> flattener{walk,
                                        progress,
                                        columns,
                                        arraysAsRows,
                                        progressStart,
                                        progressSpan,
                                        std::max<qint64>(1, TreeNode::treeNodeCount),
                                        nullptr,
                                        0};
    const TreeNode *parent = node->parent();
    flattener.flatten(node, node->depth(), parent ? jsonPathText(parent) : QString(), rows, nullptr);
}

// Where a record's rows go: the rows read gives, or the table's compact rows as they are made.
struct RowsOut
{
    TreeRows *rows = nullptr;
    ReadTable::CompactRowsAsRead *asRead = nullptr;
};

// The slot of a plain value of a record, encoded into store at column, its text as the walk
// gives it (TapeWalk::value) but made only where cleaning changes it or it holds an escape:
// chars holds the characters of any other.
quint32 plainSlot(const char *text, const TapeNode &node, const Options &options, TableTexts &store, int column,
                  std::vector<char16_t> &chars)
{
    switch (node.kind) {
    case TapeNode::Null:
        return CompactCells::encode(store, column, QStringView(u"null"));
    case TapeNode::Bool:
        return CompactCells::encode(store, column,
                                    node.flags & TapeNode::True ? QStringView(u"true") : QStringView(u"false"));
    case TapeNode::Number:
        if ((node.flags & TapeNode::ShortInteger) && text[node.at] != '-' && plainDigits) {
            // The digits as written: no leading zero but for 0 itself.
            chars.resize(node.length);
            for (quint32 i = 0; i < node.length; ++i)
                chars[i] = char16_t(text[node.at + i]);
            return CompactCells::encode(store, column, QStringView(chars.data(), qsizetype(node.length)));
        }
        break;
    case TapeNode::String: {
        if (node.flags & TapeNode::Escaped)
            break;
        // Decoded (the scan checked the bytes), while nothing in it is white space that
        // cleaning would change.
        const uchar *p = reinterpret_cast<const uchar *>(text + node.at);
        const uchar *const end = p + node.length;
        chars.resize(node.length);
        char16_t *out = chars.data();
        bool clean = true;
        while (p < end && clean) {
            const uchar b = *p;
            if (b < 0x80) {
                clean = b >= 0x20 || !(options.simplify || options.trim);
                *out++ = char16_t(b);
                ++p;
                continue;
            }
            uint c;
            if (b < 0xE0) {
                c = uint(b & 0x1F) << 6 | (p[1] & 0x3F);
                p += 2;
            } else if (b < 0xF0) {
                c = uint(b & 0x0F) << 12 | uint(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
                p += 3;
            } else {
                c = uint(b & 0x07) << 18 | uint(p[1] & 0x3F) << 12 | uint(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
                p += 4;
            }
            if (c >= 0x10000) {
                *out++ = char16_t(QChar::highSurrogate(c));
                *out++ = char16_t(QChar::lowSurrogate(c));
            } else {
                clean = !((options.simplify || options.trim) && QChar::isSpace(c));
                *out++ = char16_t(c);
            }
        }
        const qsizetype size = out - chars.data();
        if (clean && options.trim && size > 0 && (chars[0] == u' ' || chars[size_t(size) - 1] == u' '))
            clean = false;
        if (clean)
            return CompactCells::encode(store, column, QStringView(chars.data(), size));
        break;
    }
    default:
        break;
    }
    // As the walk makes it.
    QString value;
    if (node.kind == TapeNode::String) {
        value = cleaned(stringText(text, node), options);
    } else {
        bool whole = false;
        qint64 integer = 0;
        double number = 0;
        if (node.flags & TapeNode::ShortInteger) {
            whole = true;
            integer = QByteArray::fromRawData(text + node.at, int(node.length)).toLongLong();
        } else {
            numberValue(text + node.at, int(node.length), whole, integer, number);
        }
        value = cleaned(numberText(whole, integer, number, plainDigits), options);
    }
    return CompactCells::encode(store, column, QStringView(value));
}

// What a reading thread reuses from one record to the next.
struct RecordScratch
{
    std::vector<quint32> keys;
    std::vector<quint32> cells;
    std::vector<char16_t> chars;
};

// Whether the record is an object of plain values alone.
bool isFlatObject(const Tape &tape)
{
    const TapeNode &object = tape.front();
    if (object.kind != TapeNode::Object || tape.size() != 1 + 2 * size_t(object.length))
        return false;
    // (Each member a key and one node: an empty array or object is one node too.)
    for (size_t value = 2; value < tape.size(); value += 2) {
        if (tape[value].kind == TapeNode::Array || tape[value].kind == TapeNode::Object)
            return false;
    }
    return true;
}

// A record that is an object of plain values alone (isFlatObject), its row made straight into
// the table's store: the row flattening makes of it, with no list of texts between.
void flattenFlatRecord(const char *text, const Tape &tape, const Options &options, KeyNames &keys,
                       TreeColumns &columns, ReadTable::CompactRowsAsRead &out, RecordScratch &scratch)
{
    objectMembers(text, tape, 0, scratch.keys, keys.order());
    scratch.cells.clear();
    TableTexts &store = out.texts();
    for (const quint32 key : scratch.keys) {
        const int column = keys.columnOf(text, tape[key], columns);
        if (scratch.cells.size() <= size_t(column))
            scratch.cells.resize(size_t(column) + 1, CompactSlot::Empty);
        scratch.cells[size_t(column)] =
            plainSlot(text, tape[key + 1], options, store, ReadTable::internedColumn(column), scratch.chars);
    }
    const int width = int(scratch.cells.size());
    CompactRow row = CompactRow::of(scratch.cells.data(), width, width);
    out.add(row);
}

// Flattens one record, the value whose nodes begin tape, into rows that start as one empty row,
// as the tree of its parsed form would be under depth holders (the root, and for an element of a
// top-level array the element's root). An element that is an object makes its own rows only.
void flattenRecord(const Progress &progress, const char *text, const Tape &tape, int depth, const Options &options,
                   KeyNames &keys, TreeColumns &columns, RowsOut out, double start, double span,
                   RecordScratch *scratch = nullptr)
{
    // A record that is an object of plain values makes one row, the element's of an array or the
    // holder's of a top-level object or JSON line, whose plain members go into it alike. A small
    // record tells progress only at its holder (its nodes do not reach a 1000th): a top-level
    // object's or a JSON line's, the node of serial 0, before the record is read.
    if (scratch && out.asRead && depth <= 1 && (!progress || qint64(tape.size()) + depth < 999)
        && isFlatObject(tape)) {
        if (depth == 0 && progress)
            progress(start);
        flattenFlatRecord(text, tape, options, keys, columns, *out.asRead, *scratch);
        return;
    }
    TapeWalk walk(options, keys, text, tape, depth + 1);
    TapeItem holder;
    holder.node = 0;
    holder.serial = depth;
    // The fractions of progress need the count only where a record reaches a 1000th node.
    const qint64 nodes = progress && qint64(tape.size()) + depth >= 999 ? walk.nodeCount(0) : qint64(tape.size());
    TreeRows rows;
    std::vector<ReadTable::RowCells> cells;
    Flattener<TapeWalk> flattener{walk,
                                  progress,
                                  columns,
                                  options.arraysAsRows,
                                  start,
                                  span,
                                  std::max<qint64>(1, depth + 1 + nodes),
                                  out.asRead ? &out.asRead->texts() : nullptr,
                                  0};
    rows.append(QStringList());
    flattener.flatten(&holder, depth, QString(), rows, out.asRead ? &cells : nullptr);
    if (depth == 1 && tape.front().kind == TapeNode::Object) {
        // The element's own row, which an object leaves empty for the rows of its group.
        rows.removeFirst();
        if (!cells.empty())
            cells.erase(cells.begin());
    }
    if (out.asRead) {
        for (int r = 0; r < rows.size(); ++r)
            out.asRead->add(rows[r], size_t(r) < cells.size() ? std::move(cells[size_t(r)]) : ReadTable::RowCells());
    } else {
        out.rows->append(rows);
    }
}

// Before every 1000th element of a top-level array: the read goes on (Options::stillReading).
void elementReached(const Options &options, qint64 element)
{
    if (options.stillReading && element % 1000 == 0)
        options.stillReading();
}

// ---------------------------------------------------------------------------------------------
// Reading a document.

enum class Outcome { Read, Failed };

// Past the string whose opening quote p is at, or null when it does not end. A quote ends it
// unless an odd run of backslashes leads up to it.
const char *pastString(const char *p, const char *end)
{
    ++p;
    while (true) {
        const char *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
        if (!quote)
            return nullptr;
        const char *run = quote;
        while (run > p && run[-1] == '\\')
            --run;
        p = quote + 1;
        if ((quote - run) % 2 == 0)
            return p;
    }
}

// Where each element of the top-level array begins, p at its first (past the '[' and white
// space), found by a light scan that follows strings and brackets only: false where it cannot
// follow the text (the scan of the elements tells why) or finds no element. The elements are
// checked as they are read.
bool elementStarts(const JsonScan &scan, const char *p, std::vector<quint32> &starts)
{
    const char *const end = scan.end();
    if (p >= end || *p == ']')
        return false;
    starts.push_back(quint32(p - scan.begin()));
    int depth = 0;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            p = pastString(p, end);
            if (!p)
                return false;
            continue;
        }
        if (c == '[' || c == '{') {
            // Deeper than the parser goes: its scan says so.
            if (++depth > maxNesting)
                return false;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return true;
            --depth;
        } else if (c == ',' && depth == 0) {
            p = scan.skipSpace(p + 1);
            starts.push_back(quint32(p - scan.begin()));
            continue;
        }
        ++p;
    }
    return false;
}

// Below this many records a range of a large array is not worth a thread of its own.
constexpr qint64 minimumRecordsPerRange = 16384;

// Records read in ranges on every core, each range finding its columns and making its rows on
// its own; the ranges' columns are then joined in order (each column where the first range that
// met it put it) and their rows moved to them. record(i, tape, own, text) puts record i onto tape
// and gives 1, its text (its own copy held in own, where it has one) in text; 0 where there is no
// record there (an empty line); -1 where it is not as the parser takes it. Every range is checked
// first: the first record refused is given, with nothing kept; -1 once all are read. Given the text
// as its only holder's (ownText), the whole pages of each range (offsetOf(i): where record i
// begins) go back to the system as its records are read.
template <typename Record, typename Offset>
qint64 readInRanges(qint64 n, int depth, Record record, Offset offsetOf, const Options &options, TreeColumns &columns,
                    char *ownText)
{
    const int parts = Parallel::rangeCount(n, minimumRecordsPerRange);
    std::vector<qint64> refused(static_cast<size_t>(parts), -1);
    Parallel::forRanges(n, minimumRecordsPerRange, [&](qint64 begin, qint64 end, int part) {
        Tape tape;
        QByteArray own;
        const char *text = nullptr;
        for (qint64 i = begin; i < end; ++i) {
            if ((i - begin) % 4096 == 4095)
                Parallel::lookAtStop();
            if (record(i, tape, own, text) < 0) {
                refused[size_t(part)] = i;
                return;
            }
        }
    });
    for (const qint64 at : refused) {
        if (at >= 0)
            return at;
    }
    struct Part
    {
        TreeColumns columns;
        std::unique_ptr<ReadTable::CompactRowsAsRead> rows;
    };
    std::vector<Part> results(static_cast<size_t>(parts));
    for (Part &result : results)
        result.rows = options.rowsAsRead->makePart();
    Parallel::forRanges(n, minimumRecordsPerRange, [&](qint64 begin, qint64 end, int part) {
        Part &result = results[size_t(part)];
        KeyNames keys(options);
        Tape tape;
        RecordScratch scratch;
        QByteArray own;
        const char *text = nullptr;
        qint64 givenBackTo = offsetOf(begin);
        for (qint64 i = begin; i < end; ++i) {
            if ((i - begin) % 1000 == 999) {
                Parallel::lookAtStop();
                // The text of the records read so far is not read again.
                const qint64 at = offsetOf(i);
                if (ownText && at - givenBackTo >= (1 << 20)) {
                    giveBackPages(ownText + givenBackTo, size_t(at - givenBackTo));
                    givenBackTo = at;
                }
            }
            if (record(i, tape, own, text) > 0)
                flattenRecord(Progress(), text, tape, depth, options, keys, result.columns,
                              RowsOut{nullptr, result.rows.get()}, 0.0, 0.0, &scratch);
        }
        result.rows->encodeHeld();
    });

    std::vector<int> global;
    for (Part &result : results) {
        const QStringList &names = result.columns.names();
        global.resize(size_t(names.size()));
        for (int c = 0; c < names.size(); ++c)
            global[size_t(c)] = columns.add(names.at(c));
        result.columns = TreeColumns();
        QVector<CompactRow> rows = result.rows->takeRows();
        result.rows.reset();
        options.rowsAsRead->appendRows(std::move(rows), global);
    }
    return -1;
}

// The elements of a top-level array, their starts given, read in ranges on every core (readInRanges):
// Failed, with nothing kept, where any element or what lies between them is not as the parser
// takes it.
Outcome readRanges(const JsonScan &scan, const std::vector<quint32> &starts, const Options &options,
                   TreeColumns &columns, char *ownText)
{
    const qint64 n = qint64(starts.size());
    auto record = [&](qint64 i, Tape &tape, QByteArray &, const char *&text) {
        text = scan.begin();
        const char *p = scan.begin() + starts[size_t(i)];
        tape.clear();
        if (!scan.value(p, 1, tape))
            return -1;
        // A comma before the next element, the array's end after the last.
        p = scan.skipSpace(p);
        const bool last = i + 1 == n;
        return p < scan.end() && *p == (last ? ']' : ',')
                       && scan.skipSpace(p + 1) == (last ? scan.end() : scan.begin() + starts[size_t(i) + 1])
                   ? 1
                   : -1;
    };
    auto offsetOf = [&](qint64 i) { return qint64(starts[size_t(i)]); };
    return readInRanges(n, 1, record, offsetOf, options, columns, ownText) < 0 ? Outcome::Read : Outcome::Failed;
}

// The document (a top-level array or object) read a record at a time: Failed, with nothing kept,
// where the parser refuses the text.
Outcome readDocument(QByteArray &utf8, const Options &options, TreeColumns &columns, TreeRows &rows,
                     const Progress &progress)
{
    // The text's pages may go back as it is read where the read alone holds it.
    char *const ownText = utf8.isDetached() ? utf8.data() : nullptr;
    const JsonScan scan(utf8.constData(), utf8.size());
    const char *p = scan.begin();
    if (scan.end() - p >= 3 && uchar(p[0]) == 0xEF && uchar(p[1]) == 0xBB && uchar(p[2]) == 0xBF)
        p += 3;
    p = scan.skipSpace(p);
    if (p >= scan.end() || (*p != '[' && *p != '{'))
        return Outcome::Failed;
    KeyNames keys(options);
    RowsOut out{&rows, options.rowsAsRead};
    Tape tape;
    if (*p == '{') {
        if (!scan.value(p, 0, tape) || scan.skipSpace(p) != scan.end())
            return Outcome::Failed;
        flattenRecord(progress, utf8.constData(), tape, 0, options, keys, columns, out, 0.0, 1.0);
        return Outcome::Read;
    }
    ++p;
    // A large array of records, its rows handed over as made, is read on every core.
    if (options.rowsAsRead && columns.size() == 0 && Parallel::threadCount() > 1
        && (utf8.size() >= (1 << 20) || Parallel::minimumRangeOverride() > 0)) {
        std::vector<quint32> starts;
        if (elementStarts(scan, scan.skipSpace(p), starts)
            && Parallel::rangeCount(qint64(starts.size()), minimumRecordsPerRange) > 1)
            return readRanges(scan, starts, options, columns, ownText);
    }
    // The elements' places first, each checked, so that nothing is flattened before a fault shows
    // and each element knows its fraction of the read.
    std::vector<quint32> elements;
    p = scan.skipSpace(p);
    if (p >= scan.end())
        return Outcome::Failed;
    if (*p != ']') {
        while (true) {
            p = scan.skipSpace(p);
            elements.push_back(quint32(p - scan.begin()));
            elementReached(options, qint64(elements.size()));
            tape.clear();
            if (!scan.value(p, 1, tape))
                return Outcome::Failed;
            p = scan.skipSpace(p);
            if (p >= scan.end())
                return Outcome::Failed;
            const char c = *p++;
            if (c == ']')
                break;
            if (c != ',')
                return Outcome::Failed;
        }
    } else {
        ++p;
    }
    if (scan.skipSpace(p) != scan.end())
        return Outcome::Failed;
    const qint64 n = qint64(elements.size());
    RecordScratch scratch;
    for (qint64 i = 0; i < n; ++i) {
        elementReached(options, i);
        const char *at = scan.begin() + elements[size_t(i)];
        tape.clear();
        scan.value(at, 1, tape);
        flattenRecord(progress, utf8.constData(), tape, 1, options, keys, columns, out, double(i) / double(n),
                      1.0 / double(n), &scratch);
    }
    return Outcome::Read;
}

// The parts of the text between its line ends (CR LF, LF or CR), empty parts left out: where
// each begins, and its length.
std::vector<std::pair<qsizetype, qsizetype>> lineParts(const char *text, qsizetype size)
{
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r')
            continue;
        if (i > start)
            parts.emplace_back(start, i - start);
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (size > start)
        parts.emplace_back(start, size - start);
    return parts;
}

// Whether the character of UTF-8 at start (its first byte past ASCII) is white space, as
// trimming takes it.
bool isSpaceCharacter(const char *start, const char *end)
{
    const int n = utf8CharLength(reinterpret_cast<const uchar *>(start), reinterpret_cast<const uchar *>(end));
    if (n == 0)
        return false;
    uint c = uchar(start[0]) & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (int i = 1; i < n; ++i)
        c = c << 6 | (uchar(start[i]) & 0x3F);
    return QChar::isSpace(c);
}

bool endsInSpace(const char *begin, const char *end)
{
    const char *start = end - 1;
    while (start > begin && (uchar(*start) & 0xC0) == 0x80)
        --start;
    return utf8CharLength(reinterpret_cast<const uchar *>(start), reinterpret_cast<const uchar *>(end)) == end - start
           && isSpaceCharacter(start, end);
}

// The characters of a line of UTF-8, a byte-order mark at its start kept (as in the text decoded
// whole, where only the text's own first one goes).
QString lineText(const char *p, const char *end)
{
    QString marks;
    while (end - p >= 3 && uchar(p[0]) == 0xEF && uchar(p[1]) == 0xBB && uchar(p[2]) == 0xBF) {
        marks += QChar(0xFEFF);
        p += 3;
    }
    return marks + QString::fromUtf8(p, int(end - p));
}

// JSON lines: the text cut into lines (CR LF, LF or CR), numbered from 1 but for the empty ones,
// each trimmed, a record separator (U+001E) at its start left out, and read as one object. A
// text that is all UTF-8 is read line by line where it lies; any other as the characters its
// bytes decode to.
bool readLines(QByteArray &text, const Options &options, TreeColumns &columns, TreeRows &rows, QString &error,
               const Progress &progress)
{
    // (Lines end at the text's first NUL byte, where the text decoded from it has always ended.)
    const qsizetype size = qsizetype(qstrnlen(text.constData(), uint(text.size())));
    const bool utf8 = isValidUtf8(text.constData(), size);
    QString decoded;
    if (!utf8) {
        decoded = QString::fromUtf8(text.constData(), int(size));
        text = QByteArray();
    }
    // Where the text is decoded, its lines; else where they lie in it.
    QStringList decodedLines;
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    // The text's own byte-order mark is not in its first line.
    const qsizetype mark = size >= 3 && text.startsWith("\xef\xbb\xbf") ? 3 : 0;
    if (utf8)
        parts = lineParts(text.constData() + mark, size - mark);
    else
        decodedLines = splitLines(decoded, true);
    decoded = QString();
    const int n = utf8 ? int(parts.size()) : decodedLines.size();
    // Line i, trimmed and without its record separator, in [p, end) (its own bytes in own where it
    // was trimmed as text): false where nothing is left of it.
    auto prepare = [&](int i, QByteArray &own, const char *&p, const char *&end) {
        // A line trimmed of ASCII white space alone where it lies; of other white space as text.
        bool asText = !utf8;
        if (utf8) {
            p = text.constData() + mark + parts[size_t(i)].first;
            end = p + parts[size_t(i)].second;
            while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
                ++p;
            while (end > p && (end[-1] == ' ' || (end[-1] >= '\t' && end[-1] <= '\r')))
                --end;
            asText = p < end && ((uchar(*p) >= 0x80 && isSpaceCharacter(p, end))
                                 || (uchar(end[-1]) >= 0x80 && endsInSpace(p, end)));
        }
        if (asText) {
            QString line = utf8 ? lineText(p, end) : decodedLines.at(i);
            line = std::move(line).trimmed();
            if (line.isEmpty())
                return false;
            if (line.at(0) == QChar(0x1E))
                line.remove(0, 1);
            own = line.toUtf8();
            p = own.constData();
            end = p + own.size();
            return true;
        }
        if (p == end)
            return false;
        if (*p == '\x1e')
            ++p;
        return true;
    };
    // The object of a line onto tape: false where the line is not one.
    auto scanLine = [](const char *p, const char *end, Tape &tape) {
        const JsonScan scan(p, end - p);
        const char *at = scan.begin();
        if (scan.end() - at >= 3 && uchar(at[0]) == 0xEF && uchar(at[1]) == 0xBB && uchar(at[2]) == 0xBF)
            at += 3;
        at = scan.skipSpace(at);
        tape.clear();
        return at < scan.end() && *at == '{' && scan.value(at, 0, tape) && scan.skipSpace(at) == scan.end();
    };
    // The read fails at line i, with the parser's message for it.
    auto failAt = [&](int i) {
        QByteArray own;
        const char *p = nullptr;
        const char *end = nullptr;
        prepare(i, own, p, end);
        QJsonParseError parseError;
        QJsonDocument::fromJson(QByteArray::fromRawData(p, int(end - p)), &parseError);
        const int offset = parseError.error != QJsonParseError::NoError ? parseError.offset : 0;
        error = QStringLiteral("Error parsing JSON lines: at line %1 offset %2: %3")
                    .arg(i + 1)
                    .arg(offset)
                    .arg(parseError.errorString());
        rows.clear();
        if (options.rowsAsRead)
            options.rowsAsRead->clear();
        return false;
    };
    // Many lines, their rows handed over as read, are read on every core.
    if (utf8 && options.rowsAsRead && Parallel::threadCount() > 1
        && (size >= (1 << 20) || Parallel::minimumRangeOverride() > 0)
        && Parallel::rangeCount(n, minimumRecordsPerRange) > 1) {
        char *const ownText = text.isDetached() ? text.data() : nullptr;
        std::atomic<bool> anyLine{false};
        auto record = [&](qint64 i, Tape &tape, QByteArray &own, const char *&at) {
            const char *end = nullptr;
            if (!prepare(int(i), own, at, end))
                return 0;
            if (!scanLine(at, end, tape))
                return -1;
            anyLine.store(true, std::memory_order_relaxed);
            return 1;
        };
        auto offsetOf = [&](qint64 i) { return qint64(mark + parts[size_t(i)].first); };
        const qint64 refused = readInRanges(n, 0, record, offsetOf, options, columns, ownText);
        if (refused >= 0)
            return failAt(int(refused));
        return anyLine.load();
    }
    bool anyRead = false;
    KeyNames keys(options);
    RowsOut out{&rows, options.rowsAsRead};
    Tape tape;
    RecordScratch scratch;
    QByteArray own;
    for (int i = 0; i < n; ++i) {
        const char *p = nullptr;
        const char *end = nullptr;
        if (!prepare(i, own, p, end))
            continue;
        if (!scanLine(p, end, tape))
            return failAt(i);
        flattenRecord(progress, p, tape, 0, options, keys, columns, out, double(i) / n, 1.0 / n, &scratch);
        anyRead = true;
    }
    return anyRead;
}

} // namespace

void jsonToTree(const QJsonValue &value, const QString &name, TreeNode *parent, const Options &options,
                StringPool &names)
{
    QString nodeName = name;
    if (nodeName.isEmpty() || !StaticTexts::isStatic(nodeName))
        shareName(names, nodeName);
    switch (value.type()) {
    case QJsonValue::Undefined:
        return;
    case QJsonValue::Null:
        new TreeNode(parent, nodeName, QStringLiteral("null"), 0);
        return;
    case QJsonValue::Bool:
    case QJsonValue::Double:
    case QJsonValue::String:
        // Values are not pooled here: the table shares equal cell texts when the rows go in.
        new TreeNode(parent, nodeName, cellText(value, options), int(value.type()));
        return;
    case QJsonValue::Array: {
        auto *node = new TreeNode(parent, nodeName, QString(), QJsonValue::Array);
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i)
            jsonToTree(array.at(i), elementName(i, options), node, options, names);
        return;
    }
    case QJsonValue::Object: {
        auto *node = new TreeNode(parent, nodeName, QString(), QJsonValue::Object);
        forEachMember(value.toObject(), options, [&](const QString &name, const QJsonValue &member) {
            jsonToTree(member, name, node, options, names);
        });
        return;
    }
    }
}

void flattenJsonTree(const Progress &progress, const TreeNode *node, TreeColumns &columns, TreeRows &rows,
                     bool arraysAsRows, double progressStart, double progressSpan)
{
    flattenTree(progress, node, columns, rows, arraysAsRows, progressStart, progressSpan);
}

bool read(const QString &text, const Options &options, TreeColumns &columns, TreeRows &rows, QString &error,
          const Progress &progress)
{
    return readUtf8(text.toUtf8(), options, columns, rows, error, progress);
}

bool readUtf8(QByteArray utf8, const Options &options, TreeColumns &columns, TreeRows &rows, QString &error,
              const Progress &progress)
{
    TreeNode::treeNodeCount = 0;
    error.clear();
    plainDigits = QLocale().zeroDigit() == QLatin1Char('0');
    // The rows handed over as read and still held as lists are encoded once the text is gone,
    // before the columns' names are made.
    auto read = [&]() {
        utf8 = QByteArray();
        if (options.rowsAsRead)
            options.rowsAsRead->encodeHeld();
        return true;
    };
    if (readDocument(utf8, options, columns, rows, progress) == Outcome::Read)
        return read();
    // Qt's parser tells why the text is not one document, and whether it may be JSON lines.
    QJsonParseError parseError;
    QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error == QJsonParseError::GarbageAtEnd || parseError.error == QJsonParseError::IllegalValue)
        return readLines(utf8, options, columns, rows, error, progress) && read();
    if (parseError.error == QJsonParseError::NoError) {
        error = QStringLiteral("Array or object expected at top-level in JSON");
        return false;
    }
    error = QStringLiteral("Error parsing JSON: %1").arg(parseError.errorString());
    if (parseError.offset > 0)
        error += QStringLiteral(" at offset %1").arg(parseError.offset);
    error += QLatin1Char('.');
    return false;
}

} // namespace JsonReader
