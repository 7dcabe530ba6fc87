#include "io/VCardReader.h"

#include "data/ParallelWatch.h"
#include "data/ReadTable.h"
#include "io/InputText.h"
#include "io/TreeColumns.h"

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
    // Positions by name without a node per name: a card may hold a million properties.
    TreeColumns columns;
    QStringList record;
    // Where the rows are handed over as they are read, the card's texts go straight into the
    // table's store as they are read, its row made there: a card of a million properties does not
    // hold its texts twice.
    CompactRow compactRecord;
    bool inCard = false;
    const QString begin = QStringLiteral("BEGIN:VCARD");
    const QString end = QStringLiteral("END:VCARD");
    QString line;
    for (qint64 i = 0; nextLine(line); ++i) {
        if (progress && i % 100 == 0)
            progress(at / 100 * 100, length);
        // A view: a trimmed copy sharing the line's text would make the value below a copy of
        // its own (a line of megabytes held twice, and a third time once stored).
        const QStringView trimmed = QStringView(line).trimmed();
        if (trimmed == begin) {
            inCard = true;
            ++result.begins;
            continue;
        }
        if (trimmed == end) {
            if (rowsAsRead)
                rowsAsRead->add(compactRecord);
            else
                result.records.append(record);
            record.clear();
            inCard = false;
            ++result.ends;
            continue;
        }
        if (!inCard)
            continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = line.left(colon).trimmed();
        if (name == QLatin1String("VERSION"))
            continue;
        // The line becomes its value where it is: a long value is not copied. A value that fills
        // less than half of the line's room is copied to its size instead, so that a card of a
        // million short properties does not keep every whole line.
        QString value = std::move(line);
        value.remove(0, colon + 1);
        InputText::clean(value, trim, simplify);
        const int column = columns.add(name);
        if (rowsAsRead) {
            rowsAsRead->setCell(compactRecord, column, value);
            continue;
        }
        if (!InputText::shareCommon(value) && value.size() * 2 < value.capacity())
            value.squeeze();
        while (record.size() < columns.size())
            record.append(QString());
        record[column] = std::move(value);
    }
    result.columns = columns.names();
    for (QStringList &row : result.records) {
        while (row.size() < result.columns.size())
            row.append(QString());
    }
    return result;
}

} // namespace VCardReader
