#include "io/VCardReader.h"

#include "data/ParallelWatch.h"
#include "data/ReadTable.h"
#include "data/Utf8Text.h"
#include "io/InputText.h"
#include "io/TreeColumns.h"

#include <QHash>
#include <QTextCodec>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace VCardReader {

namespace {

ushort unit(QChar c)
{
    return c.unicode();
}

ushort unit(char c)
{
    return uchar(c);
}

// The length of the line end at i (LF, CR LF, CR CR LF or a CR alone), 0 where none is.
template <typename Ch>
int lineEndAt(const Ch *p, qint64 i, qint64 n)
{
    if (unit(p[i]) == '\n')
        return 1;
    if (unit(p[i]) != '\r')
        return 0;
    if (i + 1 < n && unit(p[i + 1]) == '\n')
        return 2;
    if (i + 2 < n && unit(p[i + 1]) == '\r' && unit(p[i + 2]) == '\n')
        return 3;
    return 1;
}

template <typename Ch>
qint64 lineEnds(const Ch *p, qint64 n)
{
    qint64 count = 0;
    for (qint64 i = 0; i < n;) {
        const int end = lineEndAt(p, i, n);
        count += end > 0;
        i += std::max(1, end);
    }
    return count;
}

int findLineFeed(const char *p, int from, int n)
{
    const void *found = std::memchr(p + from, '\n', size_t(n - from));
    return found ? int(static_cast<const char *>(found) - p) : -1;
}

int findLineFeed(const QChar *p, int from, int n)
{
    const qsizetype found = QStringView(p + from, n - from).indexOf(QLatin1Char('\n'));
    return found < 0 ? -1 : from + int(found);
}

// A look at the stop of the read every this many characters: the text of a large file takes a
// second to go through.
constexpr int lookBlock = 1 << 20;

// Unfolds the n units at p in place and returns how many are left: a fold (a line end but a CR
// alone, then one space or tab) continues the line and goes whole. Every fold holds a line feed,
// found from the left; the folds never overlap, each search going on after the last fold. Where
// each was is kept in folds.
template <typename Ch>
int unfoldUnits(Ch *p, int n, Folds &folds)
{
    int kept = 0;
    int from = 0; // the first unit not yet moved
    int search = 0;
    int nextLook = lookBlock;
    for (;;) {
        const int feed = search < n ? findLineFeed(p, search, n) : -1;
        if (feed < 0)
            break;
        if (feed >= nextLook) {
            Parallel::lookAtStop();
            nextLook = feed + lookBlock;
        }
        search = feed + 1;
        if (feed + 1 >= n || (unit(p[feed + 1]) != ' ' && unit(p[feed + 1]) != '\t'))
            continue;
        // The fold starts at its line end: LF, CR LF or CR CR LF.
        int start = feed;
        if (start > from && unit(p[start - 1]) == '\r') {
            --start;
            if (start > from && unit(p[start - 1]) == '\r')
                --start;
        }
        if (kept != from)
            std::memmove(p + kept, p + from, size_t(start - from) * sizeof(Ch));
        kept += start - from;
        folds.add(kept);
        from = feed + 2;
        search = from;
    }
    if (kept != from)
        std::memmove(p + kept, p + from, size_t(n - from) * sizeof(Ch));
    return kept + (n - from);
}

// The text's folds taken out in place.
Folds unfoldText(QString &text)
{
    Folds folds;
    if (!text.contains(QLatin1Char('\n')))
        return folds;
    text.truncate(unfoldUnits(text.data(), text.size(), folds));
    return folds;
}

// Where the property's name (its parameters included) ends: the first colon outside a quoted
// parameter value. Quotes count only among the parameters, after a semicolon; a quote that never
// closes leaves the first colon of all. -1 without a colon.
int nameEnd(const QString &line)
{
    const QChar *p = line.constData();
    const int n = line.size();
    bool parameters = false;
    bool quoted = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char(':') && !quoted)
            return i;
        if (c == QLatin1Char(';'))
            parameters = true;
        else if (c == QLatin1Char('"') && parameters)
            quoted = !quoted;
    }
    return quoted ? line.indexOf(QLatin1Char(':')) : -1;
}

// The value of the parameter key (CHARSET, ENCODING) among the name's, or a bare parameter
// equal to key's value as vCard 2.1 writes them (QUOTED-PRINTABLE alone); empty when absent.
QStringView parameter(QStringView name, QLatin1String key)
{
    int from = name.indexOf(QLatin1Char(';'));
    while (from >= 0) {
        int to = from + 1;
        bool quoted = false;
        while (to < name.size() && (quoted || name.at(to) != QLatin1Char(';'))) {
            if (name.at(to) == QLatin1Char('"'))
                quoted = !quoted;
            ++to;
        }
        const QStringView item = name.mid(from + 1, to - from - 1).trimmed();
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals >= 0 && item.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            QStringView value = item.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
        from = to < name.size() ? to : -1;
    }
    return QStringView();
}

bool isQuotedPrintable(QStringView name)
{
    static const QLatin1String quotedPrintable("QUOTED-PRINTABLE");
    if (!name.contains(quotedPrintable, Qt::CaseInsensitive))
        return false;
    if (parameter(name, QLatin1String("ENCODING")).compare(quotedPrintable, Qt::CaseInsensitive) == 0)
        return true;
    // vCard 2.1 also names the encoding alone.
    for (const QStringView item : name.split(QLatin1Char(';'))) {
        if (item.trimmed().compare(quotedPrintable, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// A quoted-printable value read: its text, and how its bytes were read.
struct Decoded
{
    QString text;
    // The bytes its character set does not hold (each read as U+FFFD), and that set's name.
    qint64 faults = 0;
    QString encoding;
    // Read as Windows-1252: it names no character set (or one no codec reads) and its bytes are
    // not UTF-8.
    bool windows1252 = false;
    // The first byte that made it so, among the value's bytes, and the codec they were made in;
    // where that byte stands in the value is looked for only when a message names its line.
    qint64 firstByte = -1;
    const QTextCodec *codec = nullptr;
};

// Each "=" and two hexadecimal digits of value that is a byte, calling escape(at, byte) for it,
// and each run of other characters, calling literal(at, count); an "=" that no two digits follow
// stays as written.
template <typename Escape, typename Literal>
void walkQuotedPrintable(const QString &value, Escape escape, Literal literal)
{
    const int n = value.size();
    int run = 0;
    for (int i = 0; i < n; ++i) {
        if (value.at(i) != QLatin1Char('='))
            continue;
        const int high = i + 2 < n ? hexDigit(value.at(i + 1)) : -1;
        const int low = high >= 0 ? hexDigit(value.at(i + 2)) : -1;
        if (low < 0)
            continue;
        if (i > run)
            literal(run, i - run);
        escape(i, char(high * 16 + low));
        i += 2;
        run = i + 1;
    }
    if (n > run)
        literal(run, n - run);
}

// Where the character of value stands that gave the byte at `byte` of its bytes.
int sourceOfByte(const QString &value, const QTextCodec *codec, qint64 byte)
{
    qint64 made = 0;
    int found = -1;
    walkQuotedPrintable(
        value,
        [&](int at, char) {
            if (found < 0 && made++ == byte)
                found = at;
        },
        [&](int at, int count) {
            for (int i = 0; i < count && found < 0; ++i) {
                made += codec->fromUnicode(QStringView(value).mid(at + i, 1)).size();
                if (made > byte)
                    found = at + i;
            }
        });
    return std::max(0, found);
}

// A quoted-printable value (its soft line breaks already joined): each "=" and two hexadecimal
// digits is that byte, and the bytes are read in the character set the property names. Where it
// names none (or one no codec reads), they are read as UTF-8 where they are UTF-8, else as
// Windows-1252, as a file is.
Decoded decodeQuotedPrintable(const QString &value, QStringView charset)
{
    const QTextCodec *named = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset.toLatin1());
    const QTextCodec *const utf8 = QTextCodec::codecForMib(106);
    const QTextCodec *codec = named ? named : utf8;
    QByteArray bytes;
    bytes.reserve(value.size());
    walkQuotedPrintable(
        value, [&](int, char byte) { bytes += byte; },
        [&](int at, int count) { bytes += codec->fromUnicode(QStringView(value).mid(at, count)); });
    Decoded decoded;
    if (codec == utf8) {
        const Utf8Faults faults = utf8Faults(bytes.constData(), bytes.size());
        if (faults.count == 0) {
            decoded.text = QString::fromUtf8(bytes);
            return decoded;
        }
        decoded.firstByte = faults.first;
        decoded.codec = codec;
        if (named) {
            decoded.text = QString::fromUtf8(bytes);
            decoded.faults = faults.count;
            decoded.encoding = QString::fromLatin1(named->name());
        } else {
            decoded.text = QTextCodec::codecForName("windows-1252")->toUnicode(bytes);
            decoded.windows1252 = true;
        }
        return decoded;
    }
    decoded.text = codec->toUnicode(bytes);
    // The encodings that are not Unicode hold no U+FFFD of their own.
    const int first = decoded.text.indexOf(QChar::ReplacementCharacter);
    if (first >= 0) {
        decoded.faults = decoded.text.count(QChar::ReplacementCharacter);
        decoded.encoding = QString::fromLatin1(codec->name());
        decoded.firstByte = codec->fromUnicode(decoded.text.left(first)).size();
        decoded.codec = codec;
    }
    return decoded;
}

// Undoes the escapes of vCard 3.0 and 4.0 in place: backslash n (or N) is a line feed, and a
// backslash before a comma, semicolon, colon or backslash stands for that character (this
// program's own files once wrote a colon so). vCard 2.1, which writes line breaks in
// quoted-printable, keeps backslash n as written. Any other backslash stays.
void unescape(QString &value, bool lineFeeds)
{
    int i = value.indexOf(QLatin1Char('\\'));
    if (i < 0)
        return;
    QChar *p = value.data();
    const int n = value.size();
    int kept = i;
    while (i < n) {
        const QChar c = p[i];
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar next = p[i + 1];
            if (lineFeeds && (next == QLatin1Char('n') || next == QLatin1Char('N'))) {
                p[kept++] = QLatin1Char('\n');
                i += 2;
                continue;
            }
            if (next == QLatin1Char(',') || next == QLatin1Char(';') || next == QLatin1Char(':')
                || next == QLatin1Char('\\')) {
                p[kept++] = next;
                i += 2;
                continue;
            }
        }
        p[kept++] = c;
        ++i;
    }
    value.truncate(kept);
}

} // namespace

void Folds::add(int at)
{
    unsigned step = unsigned(at - m_last);
    m_last = at;
    while (step >= 0x80) {
        m_steps += char(0x80 | (step & 0x7F));
        step >>= 7;
    }
    m_steps += char(step);
}

qint64 Folds::upTo(qint64 at) const
{
    qint64 count = 0;
    qint64 position = 0;
    unsigned step = 0;
    int shift = 0;
    for (const char byte : m_steps) {
        step |= unsigned(uchar(byte) & 0x7F) << shift;
        shift += 7;
        if (uchar(byte) & 0x80)
            continue;
        position += step;
        if (position > at)
            break;
        ++count;
        step = 0;
        shift = 0;
    }
    return count;
}

qint64 Folds::lineAfter(QStringView before) const
{
    return 1 + lineEnds(before.data(), before.size()) + upTo(bytesOf ? bytesOf(before) : before.size());
}

qint64 Folds::lineAfter(const QByteArray &unfolded, qint64 byte) const
{
    return 1 + lineEnds(unfolded.constData(), std::min<qint64>(byte, unfolded.size())) + upTo(byte);
}

Folds unfold(QByteArray &bytes)
{
    Folds folds;
    if (bytes.contains('\n'))
        bytes.truncate(unfoldUnits(bytes.data(), bytes.size(), folds));
    return folds;
}

Result read(QString text, bool trim, bool simplify, const Progress &progress, ReadTable::CompactRowsAsRead *rowsAsRead,
            const Folds *folded)
{
    Result result;
    // A text handed over is unfolded where it is (unless its bytes were), then read a line at a
    // time (a line ends at LF, CR LF, CR CR LF or CR; empty lines are passed over): the lines of
    // a large text are never all held apart at once, and progress goes out from the start.
    Folds ownFolds;
    if (!folded) {
        ownFolds = unfoldText(text);
        folded = &ownFolds;
    }
    const QChar *const chars = text.constData();
    const int length = text.size();
    int at = 0;
    // The next line, empty or not, a copy of its own, into line, and where it starts; false past
    // the last.
    auto readLine = [&](QString &line, int &start) {
        if (at >= length)
            return false;
        start = at;
        while (at < length && chars[at] != QLatin1Char('\n') && chars[at] != QLatin1Char('\r'))
            ++at;
        line = QString(chars + start, at - start);
        if (at < length)
            at += lineEndAt(chars, at, length);
        return true;
    };
    // The next line not empty.
    auto nextLine = [&](QString &line, int &start) {
        while (readLine(line, start)) {
            if (!line.isEmpty())
                return true;
        }
        return false;
    };
    // The line of the file that a place of the text stands on.
    auto lineOf = [&](int place) { return folded->lineAfter(QStringView(chars, place)); };
    // Names are matched without regard to case (by their upper-case form); a column is named as
    // its name was first written. Positions by name without a node per name: a card may hold a
    // million properties.
    TreeColumns columns;
    QStringList names;
    // The card that last filled each column, and for a name repeated in this card the number of
    // its last repeat: a second and later value of a name goes to the column "name 2", "name 3"
    // and so on (the first of those this card has not filled).
    std::vector<int> filledBy;
    QHash<int, int> repeats;
    int card = 0;
    auto columnOf = [&](const QString &name, const QString &key) {
        const int column = columns.add(key);
        if (column == names.size()) {
            names.append(name);
            filledBy.push_back(-1);
        }
        return column;
    };
    QStringList record;
    // Where the rows are handed over as they are read, the card's texts go straight into the
    // table's store as they are read, its row made there: a card of a million properties does not
    // hold its texts twice.
    CompactRow compactRecord;
    bool inCard = false;
    bool version21 = false;
    const QLatin1String begin("BEGIN:VCARD");
    const QLatin1String end("END:VCARD");
    auto isMarker = [](const QString &line, QLatin1String marker) {
        return QStringView(line).trimmed().compare(marker, Qt::CaseInsensitive) == 0;
    };
    QString line;
    int lineStart = 0;
    // A line read ahead, not yet taken.
    QString ahead;
    int aheadStart = 0;
    bool hasAhead = false;
    auto takeLine = [&](QString &into, int &start) {
        if (hasAhead) {
            into = std::move(ahead);
            start = aheadStart;
            ahead = QString();
            hasAhead = false;
            return true;
        }
        return nextLine(into, start);
    };
    for (qint64 i = 0; takeLine(line, lineStart); ++i) {
        if (progress && i % 100 == 0)
            progress(at / 100 * 100, length);
        // Compared as a view: a trimmed copy sharing the line's text would make the value below a
        // copy of its own (a line of megabytes held twice, and a third time once stored).
        if (isMarker(line, begin)) {
            inCard = true;
            version21 = false;
            ++result.begins;
            continue;
        }
        if (isMarker(line, end)) {
            if (rowsAsRead)
                rowsAsRead->add(compactRecord);
            else
                result.records.append(record);
            record.clear();
            inCard = false;
            ++card;
            repeats.clear();
            ++result.ends;
            continue;
        }
        if (!inCard)
            continue;
        const int colon = nameEnd(line);
        if (colon < 0)
            continue;
        const QString name = line.left(colon).trimmed();
        if (name.compare(QLatin1String("VERSION"), Qt::CaseInsensitive) == 0) {
            version21 = QStringView(line).mid(colon + 1).trimmed() == QLatin1String("2.1");
            continue;
        }
        // The line becomes its value where it is: a long value is not copied. A value that fills
        // less than half of the line's room is copied to its size instead, so that a card of a
        // million short properties does not keep every whole line.
        QString value = std::move(line);
        value.remove(0, colon + 1);
        if (isQuotedPrintable(name)) {
            // A line that ends in "=" goes on in the next (a soft line break), unless that line
            // is empty (it ends the value, and is read as nothing) or a card ends or begins
            // there. Where each line's part of the value stands in the text, for messages.
            std::vector<std::pair<int, int>> parts{{0, lineStart + colon + 1}};
            while (value.endsWith(QLatin1Char('='))) {
                value.chop(1);
                if (!readLine(ahead, aheadStart) || ahead.isEmpty())
                    break;
                if (isMarker(ahead, end) || isMarker(ahead, begin)) {
                    hasAhead = true;
                    break;
                }
                parts.emplace_back(value.size(), aheadStart);
                value += ahead;
                ahead = QString();
            }
            const QString encoded = value; // shared: where a byte stands in it is looked up below
            Decoded decoded = decodeQuotedPrintable(value, parameter(name, QLatin1String("CHARSET")));
            value = std::move(decoded.text);
            if (decoded.firstByte >= 0) {
                Tally *tally = &result.readAsWindows1252;
                if (!decoded.windows1252) {
                    auto known = std::find_if(result.replaced.begin(), result.replaced.end(),
                                              [&](const Tally &t) { return t.encoding == decoded.encoding; });
                    if (known == result.replaced.end()) {
                        result.replaced.append(Tally{decoded.encoding, 0, 0});
                        known = result.replaced.end() - 1;
                    }
                    tally = &*known;
                }
                if (tally->count == 0) {
                    const int firstAt = sourceOfByte(encoded, decoded.codec, decoded.firstByte);
                    auto part = std::upper_bound(parts.begin(), parts.end(), std::make_pair(firstAt, INT_MAX)) - 1;
                    tally->line = lineOf(part->second + (firstAt - part->first));
                }
                tally->count += decoded.windows1252 ? 1 : decoded.faults;
            }
        }
        unescape(value, !version21);
        InputText::clean(value, trim, simplify);
        const QString key = name.toUpper();
        int column = columnOf(name, key);
        if (filledBy[size_t(column)] == card) {
            const int first = column;
            int number = repeats.value(first, 1);
            do {
                ++number;
                const QString suffix = QLatin1Char(' ') + QString::number(number);
                column = columnOf(names.at(first) + suffix, key + suffix);
            } while (filledBy[size_t(column)] == card);
            repeats.insert(first, number);
        }
        filledBy[size_t(column)] = card;
        if (rowsAsRead) {
            rowsAsRead->setCell(compactRecord, column, value);
            continue;
        }
        if (!InputText::shareCommon(value) && value.size() * 2 < value.capacity())
            value.squeeze();
        while (record.size() < names.size())
            record.append(QString());
        record[column] = std::move(value);
    }
    result.columns = names;
    for (QStringList &row : result.records) {
        while (row.size() < result.columns.size())
            row.append(QString());
    }
    return result;
}

} // namespace VCardReader
