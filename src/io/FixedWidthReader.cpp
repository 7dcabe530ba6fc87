#include "io/FixedWidthReader.h"

#include "io/InputText.h"

#include <QHash>
#include <QMap>
#include <QVector>

#include <algorithm>

namespace FixedWidthReader {

QStringList fileLines(const QString &text, bool skipEmpty, int *skipped)
{
    QStringList out;
    int dropped = 0;
    const int n = text.size();
    int start = 0;
    auto addPart = [&](int from, int to) {
        if (to == from && skipEmpty) {
            ++dropped;
            return;
        }
        out.append(text.mid(from, to - from));
    };
    while (start < n) {
        int lineEnd = text.indexOf(QLatin1Char('\n'), start);
        const int next = lineEnd < 0 ? n : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = n;
        int contentEnd = lineEnd;
        if (lineEnd < n && contentEnd > start && text.at(contentEnd - 1) == QLatin1Char('\r'))
            --contentEnd;
        int partStart = start;
        for (int i = start; i < contentEnd; ++i) {
            if (text.at(i) == QLatin1Char('\r')) {
                addPart(partStart, i);
                partStart = i + 1;
            }
        }
        addPart(partStart, contentEnd);
        start = next;
    }
    if (skipped)
        *skipped = dropped;
    return out;
}

QList<QStringList> groupLines(const QStringList &lines, int groupSize)
{
    QList<QStringList> groups;
    for (int i = 0; i < lines.size(); i += groupSize)
        groups.append(lines.mid(i, groupSize));
    // A short last group would vote with less evidence; keep it only when it is all there is.
    if (groups.size() > 1 && groups.last().size() < groupSize)
        groups.removeLast();
    return groups;
}

QList<int> fixedWidthColumnStarts(const QStringList &group, int lineLength)
{
    QVector<bool> blank(lineLength, true);
    for (const QString &line : group) {
        const int n = std::min(line.size(), lineLength);
        for (int i = 0; i < n; ++i) {
            const QChar c = line.at(i);
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
                blank[i] = false;
        }
    }
    QList<int> starts;
    bool previousBlank = true;
    for (int i = 0; i < lineLength; ++i) {
        if (!blank[i] && previousBlank)
            starts.append(i);
        previousBlank = blank[i];
    }
    if (!starts.isEmpty())
        starts[0] = 0;
    return starts;
}

QList<int> guessFixedWidths(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            kept.append(line);
    }
    if (kept.size() > 20) {
        const int limit = std::min(200, int(lines.size() * 9 / 10));
        kept.removeFirst();
        while (kept.size() > limit) {
            kept.removeLast();
            if (kept.size() > limit)
                kept.removeFirst();
        }
    }
    int lineLength = 0;
    for (const QString &line : qAsConst(kept))
        lineLength = std::max(lineLength, line.size());

    const int groupSize = kept.size() <= 10 ? 2 : kept.size() <= 50 ? 5 : 10;
    const QList<QStringList> groups = groupLines(kept, groupSize);
    QList<QList<int>> starts;
    QMap<int, int> countVotes;
    for (const QStringList &group : groups) {
        starts.append(fixedWidthColumnStarts(group, lineLength));
        ++countVotes[starts.last().size()];
    }
    int bestCountVote = 0;
    for (int votes : qAsConst(countVotes))
        bestCountVote = std::max(bestCountVote, votes);

    // Among the groups with the most popular number of columns, the most popular start list;
    // the earliest group breaks ties.
    QMap<QList<int>, int> listVotes;
    QList<int> keptGroups;
    for (int i = 0; i < starts.size(); ++i) {
        if (countVotes.value(starts.at(i).size()) == bestCountVote) {
            keptGroups.append(i);
            ++listVotes[starts.at(i)];
        }
    }
    int bestListVote = 0;
    for (int votes : qAsConst(listVotes))
        bestListVote = std::max(bestListVote, votes);
    QList<int> chosen;
    for (int i : qAsConst(keptGroups)) {
        if (listVotes.value(starts.at(i)) == bestListVote) {
            chosen = starts.at(i);
            break;
        }
    }
    QList<int> widths;
    if (chosen.isEmpty()) {
        widths.append(lineLength);
        return widths;
    }
    for (int i = 0; i < chosen.size(); ++i)
        widths.append((i + 1 < chosen.size() ? chosen.at(i + 1) : lineLength) - chosen.at(i));
    return widths;
}

namespace {

// With release, each line is dropped once its row is made: the lines of a large file then give
// way to its rows rather than stay beside them.
Result readLinesOf(QStringList &lines, const Options &options, const Progress &progress, bool release)
{
    Result result;
    if (lines.isEmpty())
        return result;
    result.widths = options.widths;
    if (options.automatic || result.widths.isEmpty()) {
        result.widths = guessFixedWidths(lines);
        result.guessed = true;
    }
    const int columns = result.widths.size();
    qint64 counted = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (progress && i % 1000 == 0)
            progress(i, lines.size());
        QString line;
        if (release)
            line.swap(lines[i]);
        else
            line = lines.at(i);
        if (i < options.ignoredRows)
            continue;
        QStringList row;
        row.reserve(columns);
        bool anyText = false;
        // Stored widths may be anything an int holds, so positions are counted in 64 bits; a
        // negative width takes nothing and moves the next column back.
        qint64 start = 0;
        for (int width : qAsConst(result.widths)) {
            const qint64 begin = std::max<qint64>(start, 0);
            const qint64 end = std::min<qint64>(start + std::max(0, width), line.size());
            QString value = end > begin ? line.mid(int(begin), int(end - begin)) : QString();
            InputText::clean(value, options.trim, options.simplify);
            anyText = anyText || !value.isEmpty();
            row.append(value);
            start += width;
            if (start >= line.size())
                break;
        }
        if (options.ignoreEmptyRows && !anyText)
            continue;
        while (row.size() < columns)
            row.append(QString());
        result.rows.append(row);
        if (result.sampleLines.size() < maxSampleLines)
            result.sampleLines.append(line);
        ++counted;
    }
    if (counted > result.sampleLines.size())
        result.sampleLines.append(QStringLiteral("(+%1 more rows)").arg(counted - result.sampleLines.size()));
    return result;
}

} // namespace

Result readLines(const QStringList &lines, const Options &options, const Progress &progress)
{
    QStringList shared = lines;
    return readLinesOf(shared, options, progress, false);
}

Result readLines(QStringList &&lines, const Options &options, const Progress &progress)
{
    QStringList taken = std::move(lines);
    return readLinesOf(taken, options, progress, true);
}

} // namespace FixedWidthReader
