// Text helpers: case conversions, XML and HTML escaping, lists inside one text (unit separators,
// percent-encoding), lines and white space, lengths and wrapping, and "name[part]" suffixes.
#include "data/TextHelpers.h"

#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <new>

namespace {

// U+001F, put between the texts of a list by joinWithUnitSeparator and looked for first by
// splitAtUnitSeparator.
const QChar unitSeparator(0x1F);

// Digits, marks and punctuation are not letters here, so titleCase begins a new word after a
// digit: "3d" becomes "3D".
inline bool isWordLetter(QChar c)
{
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

inline bool isLowerLetter(QChar c)
{
    // ASCII is settled by range, without the look-up of a category. The halves of a surrogate pair
    // have a category of their own, so letters beyond U+FFFF never match.
    const ushort u = c.unicode();
    if (u < 0x80)
        return u >= 'a' && u <= 'z';
    return c.category() == QChar::Letter_Lowercase;
}

inline bool isUpperLetter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return u >= 'A' && u <= 'Z';
    return c.category() == QChar::Letter_Uppercase;
}

// Runs of ASCII white space (what "\s" matches without Unicode properties).
inline bool isAsciiSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || (u >= 0x09 && u <= 0x0D);
}

// Runs of white space count as one break and no empty word is added, so a text of white space
// alone gives an empty list. A non-breaking space does not separate words.
QStringList asciiWords(const QString &text)
{
    QStringList words;
    QString word;
    for (QChar c : text) {
        if (isAsciiSpace(c)) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    // The last word has no white space after it to add it in the loop.
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// Runs at the start and the end are replaced as well, not trimmed: with '-', "  a b " becomes
// "-a-b-".
QString replaceAsciiSpaceRuns(const QString &text, QChar replacement)
{
    QString result;
    result.reserve(text.size());
    bool inRun = false;
    for (QChar c : text) {
        if (isAsciiSpace(c)) {
            if (!inRun)
                result.append(replacement);
            inRun = true;
        } else {
            result.append(c);
            inRun = false;
        }
    }
    return result;
}

} // namespace

// Raises the first letter of each word and, unless keepUpper is set, lowers capitals that directly
// follow a letter: "big DOG" becomes "Big Dog". Only letters that change are written, so a text
// that needs no change still shares its characters with the argument.
QString titleCase(const QString &text, bool keepUpper)
{
    QString result = text;
    for (int i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        bool startsWord = i == 0;
        bool afterLetter = false;
        if (i > 0) {
            const QChar before = text.at(i - 1);
            afterLetter = before.isLetter();
            // A combining accent belongs to the letter before it, and an apostrophe lies inside a
            // word; without these two exceptions "don't" would become "Don'T".
            startsWord = !isWordLetter(before) && before.category() != QChar::Mark_NonSpacing &&
                         before != QLatin1Char('\'');
        }
        if (startsWord) {
            if (isLowerLetter(c))
                result[i] = c.toUpper();
        } else if (!keepUpper && isUpperLetter(c) && afterLetter) {
            result[i] = c.toLower();
        }
    }
    return result;
}

// Only the first letter of the whole text is raised; a full stop starts nothing new. "3 BIG. dogs"
// becomes "3 Big. dogs", as digits and punctuation before the first letter are passed over.
QString sentenceCase(const QString &text, bool keepUpper)
{
    QString result = text;
    bool first = true;
    for (int i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (!c.isLetter())
            continue;
        if (first) {
            result[i] = c.toUpper();
            first = false;
        } else if (!keepUpper) {
            result[i] = c.toLower();
        }
    }
    return result;
}

QString invertCase(const QString &text)
{
    QString result = text;
    for (int i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (!c.isLetter())
            continue;
        // A letter without case takes the toUpper branch and comes back unchanged.
        result[i] = c.isUpper() ? c.toLower() : c.toUpper();
    }
    return result;
}

// Splits at ASCII white space only and leaves punctuation in: "hello big WORLD" becomes
// "helloBigWorld", "foo-bar baz" becomes "foo-barBaz".
QString lowerCamelCase(const QString &text)
{
    const QStringList words = asciiWords(text);
    QString result;
    for (int i = 0; i < words.size(); ++i)
        result += i == 0 ? words.at(i).toLower() : titleCase(words.at(i), false);
    return result;
}

QString upperCamelCase(const QString &text)
{
    const QStringList words = asciiWords(text);
    QString result;
    for (const QString &word : words)
        result += titleCase(word, false);
    return result;
}

// Replaces white space only; case and punctuation stay, so "My  Big Text" becomes "My-Big-Text".
QString kebabCase(const QString &text)
{
    return replaceAsciiSpaceRuns(text, QLatin1Char('-'));
}

QString snakeCase(const QString &text)
{
    return replaceAsciiSpaceRuns(text, QLatin1Char('_'));
}

QString escapeXml(const QString &text)
{
    QString result = text;
    // The ampersand must go first: replaced later, it would also hit the ones the other
    // replacements bring in, turning "<" into "&amp;lt;".
    result.replace(QLatin1String("&"), QLatin1String("&amp;"));
    result.replace(QLatin1String("\""), QLatin1String("&quot;"));
    result.replace(QLatin1String("'"), QLatin1String("&apos;"));
    result.replace(QLatin1String("<"), QLatin1String("&lt;"));
    result.replace(QLatin1String(">"), QLatin1String("&gt;"));
    return result;
}

QString unescapeXml(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("&quot;"), QLatin1String("\""));
    result.replace(QLatin1String("&apos;"), QLatin1String("'"));
    result.replace(QLatin1String("&lt;"), QLatin1String("<"));
    result.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // The ampersand must go last: "&amp;lt;" stands for the text "&lt;", and decoding it first
    // would turn that into "<". Numeric references such as "&#39;" are left as they are.
    result.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return result;
}

// Neither tag nor content is escaped, so content may hold elements already built; plain text has
// to go through escapeXml first.
QString htmlElement(const QString &tag, const QString &content)
{
    QString result;
    // The 5 are the characters around the tags and the content: "<", ">", "</" and ">".
    result.reserve(tag.size() * 2 + content.size() + 5);
    result += QLatin1Char('<');
    result += tag;
    result += QLatin1Char('>');
    result += content;
    result += QLatin1String("</");
    result += tag;
    result += QLatin1Char('>');
    return result;
}

QString joinWithUnitSeparator(const QStringList &texts)
{
    return texts.join(unitSeparator);
}

QStringList splitAtUnitSeparator(const QString &text)
{
    // A single U+001F anywhere makes every '^' an ordinary character; only a text without one is
    // split at '^'. "a^b" gives "a" and "b". Empty parts are kept, so positions in the list hold
    // and an empty text gives one empty part.
    if (text.contains(unitSeparator))
        return text.split(unitSeparator, Qt::KeepEmptyParts);
    return text.split(QLatin1Char('^'), Qt::KeepEmptyParts);
}

QString percentEncode(const QString &text)
{
    // The encoded bytes are all ASCII, so reading them as Latin-1 loses nothing. "a,b c" becomes
    // "a%2Cb%20c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QStringList percentEncodeList(const QStringList &texts)
{
    QStringList result;
    result.reserve(texts.size());
    for (const QString &text : texts)
        result.append(percentEncode(text));
    return result;
}

// Escapes are gathered as bytes and then read as UTF-8, so "%C3%A9" gives one character. A '+'
// stays a '+'.
QString percentDecode(const QString &text)
{
    // Most texts hold no escape and come back as they are, unless they hold a surrogate: the trip
    // through UTF-8 below replaces a lone one.
    if (!text.contains(QLatin1Char('%'))
        && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }))
        return text;
    // With its length: the conversions that take a byte array alone end the text at a "%00".
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

QStringList percentDecodeList(const QStringList &texts)
{
    QStringList result;
    result.reserve(texts.size());
    for (const QString &text : texts)
        result.append(percentDecode(text));
    return result;
}

QStringList splitLines(const QString &text, bool skipEmpty)
{
    // "\r\n" has to come before its single characters, or a Windows line end would count as two
    // breaks.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak, skipEmpty ? Qt::SkipEmptyParts : Qt::KeepEmptyParts);
    // A break at the end closes the last line and starts no further one. Only one empty part is
    // dropped: "a\n\n" gives "a" and an empty line, and an empty text gives no lines.
    if (!skipEmpty && !lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList readLines(QTextStream &stream, bool skipEmpty, int *skippedCount)
{
    QStringList lines;
    QString line;
    while (stream.readLineInto(&line)) {
        // The stream ends its lines at a line feed, with or without a carriage return before it;
        // carriage returns left inside a line are breaks too, so they are split here.
        const QStringList parts = line.split(QLatin1Char('\r'), Qt::KeepEmptyParts);
        for (const QString &part : parts) {
            if (skipEmpty && part.isEmpty()) {
                // The count is added to and never reset, so the caller sets its start and can sum
                // over several streams. It may be null.
                if (skippedCount)
                    ++*skippedCount;
                continue;
            }
            lines.append(part);
        }
    }
    return lines;
}

void checkTextLength(qint64 length)
{
    // The length is 64 bits wide so that a caller can add up sizes beyond an int and have them
    // checked before narrowing. MaxTextLength itself still passes.
    if (length > MaxTextLength)
        throw std::bad_alloc();
}

// Carriage returns are dropped and other white space becomes a space each, without merging runs:
// "a\r\nb" becomes "a b", "a\t\tb" keeps two spaces. The first scan reads through constData, so a
// text with nothing to change is not detached from its copies.
void flattenWhitespace(QString &text)
{
    const auto changes = [](QChar c) { return c != QLatin1Char(' ') && c.isSpace(); };
    const int size = text.size();
    const QChar *read = text.constData();
    int from = 0;
    while (from < size && !changes(read[from]))
        ++from;
    if (from == size)
        return;
    // One pass from the first change on, writing each kept character once where it goes.
    QChar *write = text.data();
    // data() may have moved the text to a buffer of its own, so reading goes on there. Writing in
    // place works because to never passes i.
    read = write;
    int to = from;
    for (int i = from; i < size; ++i) {
        const QChar c = read[i];
        if (!changes(c))
            write[to++] = c;
        else if (c != QLatin1Char('\r'))
            write[to++] = QLatin1Char(' ');
    }
    // Each dropped carriage return leaves the text one character shorter.
    text.truncate(to);
}

void replaceOtherWhitespace(QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '\t' || u == '\n' || u == '\r' || u == ' ')
            continue;
        if (c.isSpace())
            text[i] = QLatin1Char(' ');
    }
}

// Each character is replaced by exactly one other, so length and positions stay the same.
void showInvisibleChars(QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        switch (u) {
        case 0x0000:
            text[i] = QChar(0x2205);
            break;
        case 0x0009:
            text[i] = QChar(0x2192);
            break;
        case 0x000A:
            text[i] = QChar(0x21B5);
            break;
        case 0x000D:
            text[i] = QChar(0x2190);
            break;
        case 0x0020:
            text[i] = QChar(0x00B7);
            break;
        case 0x00A0:
            text[i] = QChar(0x237D);
            break;
        default:
            // Catches the white space without a case above, such as vertical tab and form feed.
            // The non-breaking space is white space too and keeps its own symbol only through its
            // case.
            if (text.at(i).isSpace())
                text[i] = QChar(0x25A1);
            break;
        }
    }
}

QString invisibleCharsTooltip()
{
    // The symbols %1 to %7 repeat those showInvisibleChars writes, in the order of the table's
    // rows, so a symbol changed there has to be changed here too.
    return QStringLiteral(
               "<html>Show invisible characters in the dataset as symbols:<table><tbody><tr><td>Null: "
               "</td><td>%1</td></tr><tr><td>Space: </td><td>%2</td></tr><tr><td>Tab: "
               "</td><td>%3</td></tr><tr><td>Carriage return: </td><td>%4</td></tr><tr><td>Line feed: "
               "</td><td>%5<td></tr><tr><td>Non-breaking space: </td><td>%6<td></tr><tr><td>Other "
               "whitespace: </td><td>%7<td></tr><tr><td>Other non-printable: "
               "</td><td>%8<td></tr></tbody></table></html>")
        .arg(QChar(0x2205), QChar(0x00B7), QChar(0x2192), QChar(0x2190), QChar(0x21B5), QChar(0x237D),
             QChar(0x25A1), QChar(0x2203));
}

QString elideText(const QString &text, int maxLength, bool withEllipsis)
{
    // A negative maxLength means no limit.
    if (maxLength < 0 || text.size() <= maxLength)
        return text;
    // The ellipsis counts towards maxLength: "abcdef" at 4 becomes three letters and the ellipsis.
    // At 1 the one place goes to the text's first character instead.
    if (withEllipsis && maxLength > 1)
        return text.left(maxLength - 1) + QChar(0x2026);
    return text.left(maxLength);
}

// Without wordWrap a break follows every width characters: "abcde" at 3 becomes "abc\nde". With it
// the break waits for the next white space or punctuation and goes after it, so words stay whole
// and lines may pass width: "ab cd ef" at 4 breaks after "ab cd ".
QString wrapText(const QString &text, int width, bool wordWrap)
{
    if (text.isEmpty() || width < 0)
        return text;
    QString result;
    // Room for the breaks of a plain wrap; the max keeps a width of 0 from dividing by zero.
    result.reserve(text.size() + text.size() / std::max(width, 1) + 1);
    int count = 0;
    bool pending = false;
    for (QChar c : text) {
        result.append(c);
        if (c == QLatin1Char('\n')) {
            // A line feed of the text's own starts a fresh line, so a break still waiting is no
            // longer due.
            count = 0;
            pending = false;
            continue;
        }
        ++count;
        // Stays set past the width until a place to break comes.
        if (count >= width)
            pending = true;
        if (pending && (!wordWrap || c.isSpace() || c.isPunct())) {
            result.append(QLatin1Char('\n'));
            count = 0;
            pending = false;
        }
    }
    return result;
}

QString textBeforeBracket(const QString &text)
{
    // Both brackets must be there, in whatever order; otherwise the whole text is the name. The
    // name is not trimmed.
    if (!text.contains(QLatin1Char('[')) || !text.contains(QLatin1Char(']')))
        return text;
    return text.left(text.indexOf(QLatin1Char('[')));
}

// Takes what lies between the first '[' and the first ']', trimmed: "f[ x ]" gives "x". Without
// both brackets the result is a null string.
QString bracketContent(const QString &text)
{
    const int open = text.indexOf(QLatin1Char('['));
    const int close = text.indexOf(QLatin1Char(']'));
    if (open < 0 || close < 0)
        return QString();
    // With the first ']' ahead of the '[', everything after the '[' counts as content.
    if (close < open)
        return text.mid(open + 1).trimmed();
    return text.mid(open + 1, close - open - 1).trimmed();
}

QStringList bracketContentList(const QString &text)
{
    const int open = text.indexOf(QLatin1Char('['));
    const int close = text.indexOf(QLatin1Char(']'));
    if (open < 0 || close < 0)
        return QStringList();
    const QString inside = close < open ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
    // Empty parts are kept, so "a[]" gives one empty text, whereas a text without brackets gives
    // an empty list.
    QStringList parts = inside.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

QString appendBracketPart(const QString &text, const QString &part)
{
    // No empty brackets are added, so the name stays as it was.
    if (part.isEmpty())
        return text;
    return text + QLatin1Char('[') + part + QLatin1Char(']');
}

QString appendBracketList(const QString &text, const QStringList &texts)
{
    // Only a list without elements adds nothing; one empty text gives "name[]". Commas inside the
    // texts are not escaped, and bracketContentList would split at them.
    if (texts.isEmpty())
        return text;
    return text + QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool hasWildcard(const QString &text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

int countWords(const QString &text)
{
    int words = 0;
    bool inWord = false;
    for (QChar c : text) {
        // Apostrophes and hyphens are punctuation and end a word, so "don't" counts as two.
        // Symbols such as '+' are not, so "a + b" counts as three.
        const bool wordChar = !c.isSpace() && !c.isPunct();
        if (wordChar && !inWord)
            ++words;
        inWord = wordChar;
    }
    return words;
}
