#include "io/VCardReader.h"

#include "data/ParallelWatch.h"
#include "data/ReadTable.h"
#include "io/InputText.h"
#include "io/TreeColumns.h"

#include <QHash>
#include <QTextCodec>

#include <vector>

namespace VCardReader {

namespace {

// The length of the fold that starts at i (LF or CR LF, then a space or tab), or 0.
int foldAt(const QChar *p, int i, int n)
{
    int lineFeed = i;
    if (p[i] == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n'))
        lineFeed = i + 1;
    else if (p[i] != QLatin1Char('\n'))
        return 0;
    if (lineFeed + 1 < n && (p[lineFeed + 1] == QLatin1Char(' ') || p[lineFeed + 1] == QLatin1Char('\t')))
        return lineFeed + 2 - i;
    return 0;
}

// A look at the stop of the read every this many characters: the text of a large file takes a
// second to go through.
constexpr int lookBlock = 1 << 20;

// Unfolds in place: a fold continues the line and goes whole. Folds are found from the left and
// never overlap, each search going on after the last fold.
void unfold(QString &text)
{
    const int n = text.size();
    int i = 0;
    for (int nextLook = lookBlock; i < n && foldAt(text.constData(), i, n) == 0; ++i) {
        if (i == nextLook) {
            Parallel::lookAtStop();
            nextLook += lookBlock;
        }
    }
    if (i == n)
        return;
    // Characters move only towards the front: each is read before anything is written there.
    QChar *p = text.data();
    int kept = i;
    for (int nextLook = i + lookBlock; i < n;) {
        const int fold = foldAt(p, i, n);
        if (fold > 0)
            i += fold;
        else
            p[kept++] = p[i++];
        if (i >= nextLook) {
            Parallel::lookAtStop();
            nextLook = i + lookBlock;
        }
    }
    text.truncate(kept);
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

// A quoted-printable value (its soft line breaks already joined): each "=" and two hexadecimal
// digits is that byte, and the bytes are read in the character set the property names, UTF-8
// where it names none (or one no codec reads). An "=" that no two digits follow stays as written.
QString decodeQuotedPrintable(const QString &value, QStringView charset)
{
    QTextCodec *codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset.toLatin1());
    if (!codec)
        codec = QTextCodec::codecForMib(106);
    QByteArray bytes;
    bytes.reserve(value.size());
    const int n = value.size();
    int run = 0;
    auto endRun = [&](int at) {
        if (at > run)
            bytes += codec->fromUnicode(QStringView(value).mid(run, at - run));
    };
    for (int i = 0; i < n; ++i) {
        if (value.at(i) != QLatin1Char('='))
            continue;
        const int high = i + 2 < n ? hexDigit(value.at(i + 1)) : -1;
        const int low = high >= 0 ? hexDigit(value.at(i + 2)) : -1;
        if (low < 0)
            continue;
        endRun(i);
        bytes += char(high * 16 + low);
        i += 2;
        run = i + 1;
    }
    endRun(n);
    return codec->toUnicode(bytes);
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

Result read(QString text, bool trim, bool simplify, const Progress &progress, ReadTable::CompactRowsAsRead *rowsAsRead)
{
    Result result;
    // A text handed over is unfolded where it is, then read a line at a time (a line ends at LF,
    // CR LF or CR; empty lines are passed over): the lines of a large text are never all held
    // apart at once, and progress goes out from the start.
    unfold(text);
    const QChar *const chars = text.constData();
    const int length = text.size();
    int at = 0;
    // The next line not empty, a copy of its own, into line; false past the last.
    auto nextLine = [&](QString &line) {
        for (;;) {
            while (at < length && (chars[at] == QLatin1Char('\n') || chars[at] == QLatin1Char('\r')))
                ++at;
            if (at >= length)
                return false;
            const int start = at;
            while (at < length && chars[at] != QLatin1Char('\n') && chars[at] != QLatin1Char('\r'))
                ++at;
            line = QString(chars + start, at - start);
            return true;
        }
    };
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
    // A line read ahead, not yet taken.
    QString ahead;
    bool hasAhead = false;
    auto takeLine = [&](QString &into) {
        if (hasAhead) {
            into = std::move(ahead);
            ahead = QString();
            hasAhead = false;
            return true;
        }
        return nextLine(into);
    };
    for (qint64 i = 0; takeLine(line); ++i) {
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
            // A line that ends in "=" goes on in the next (a soft line break), unless a card ends
            // or begins there.
            while (value.endsWith(QLatin1Char('='))) {
                value.chop(1);
                if (!nextLine(ahead))
                    break;
                if (isMarker(ahead, end) || isMarker(ahead, begin)) {
                    hasAhead = true;
                    break;
                }
                value += ahead;
                ahead = QString();
            }
            value = decodeQuotedPrintable(value, parameter(name, QLatin1String("CHARSET")));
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
