// FixedWidthReader: the lines of a text cut as files are (LF, CR LF or CR), the column widths the
// kept lines vote for, and the rows made of the lines at those widths; a large text's lines give
// way to their rows as they are made, and no line is copied but those the guess weighs.
#include "io/FixedWidthReader.h"

#include "data/ParallelWatch.h"
#include "io/InputText.h"

#include <QHash>
#include <QMap>
#include <QVector>

#include <algorithm>

namespace FixedWidthReader {

namespace {

// Calls each(from, to) for every line of the text in order, cut as fileLines cuts it; the count of
// empty lines dropped. Looks at the stop of the read every few thousand lines: a pass over the
// text of a large file takes a second.
template <typename Each>
int forEachFileLine(const QString &text, bool skipEmpty, Each each)
{
    int dropped = 0;
    const int n = text.size();
    int start = 0;
    auto addPart = [&](int from, int to) {
        if (to == from && skipEmpty) {
            ++dropped;
            return;
        }
        each(from, to);
    };
    for (int lines = 1; start < n; ++lines) {
        if (lines % 4096 == 0)
            Parallel::lookAtStop();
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
    return dropped;
}

bool isBlank(QStringView line)
{
    for (const QChar c : line) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// The widths the kept lines vote for.
QList<int> widthsVotedBy(const QStringList &kept);

} // namespace

std::pair<int, int> guessWindow(int nonBlank, int lineCount)
{
    if (nonBlank <= 20)
        return {0, nonBlank};
    const int limit = std::min(200, int(lineCount * 9 / 10));
    const int excess = std::max(0, nonBlank - 1 - limit);
    return {1 + excess / 2, nonBlank - (excess + 1) / 2};
}

QStringList fileLines(const QString &text, bool skipEmpty, int *skipped)
{
    QStringList out;
    const int dropped = forEachFileLine(text, skipEmpty, [&](int from, int to) { out.append(text.mid(from, to - from)); });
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
    QStringList nonBlank;
    for (const QString &line : lines) {
        if (!isBlank(line))
            nonBlank.append(line);
    }
    const std::pair<int, int> window = guessWindow(nonBlank.size(), lines.size());
    return widthsVotedBy(nonBlank.mid(window.first, window.second - window.first));
}

namespace {

QList<int> widthsVotedBy(const QStringList &kept)
{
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

// Makes the rows of the lines given one by one, with their index among all the lines.
class RowMaker
{
public:
    RowMaker(Result &result, const Options &options) : m_result(result), m_options(options) {}

    void add(int index, QStringView line)
    {
        if (index < m_options.ignoredRows)
            return;
        const int columns = m_result.widths.size();
        QStringList row;
        row.reserve(columns);
        const QStringList *above = m_result.rows.isEmpty() ? nullptr : &m_result.rows.last();
        bool anyText = false;
        // Stored widths may be anything an int holds, so positions are counted in 64 bits; a
        // negative width takes nothing and moves the next column back.
        qint64 start = 0;
        for (int width : qAsConst(m_result.widths)) {
            const qint64 begin = std::max<qint64>(start, 0);
            const qint64 end = std::min<qint64>(start + std::max(0, width), line.size());
            // Trimmed before it is copied: a line may hold a great many values, each of which would
            // otherwise be made twice.
            QString value;
            if (end > begin) {
                QStringView piece = line.mid(begin, end - begin);
                if (m_options.trim)
                    piece = piece.trimmed();
                value = piece.toString();
            }
            InputText::clean(value, false, m_options.simplify);
            anyText = anyText || !value.isEmpty();
            shareWithNeighbour(value, row, above);
            row.append(value);
            start += width;
            if (start >= line.size())
                break;
        }
        if (m_options.ignoreEmptyRows && !anyText)
            return;
        while (row.size() < columns)
            row.append(QString());
        m_result.rows.append(row);
        if (m_result.sampleLines.size() < maxSampleLines) {
            if (m_ownedText && m_result.sampleLines.isEmpty() && line.data() == m_ownedText->constData()
                && line.size() >= m_ownedText->size() / 2) {
                // Most of the text, at its start: it is taken from the text once the rows are made.
                m_firstLineInText = int(line.size());
                m_result.sampleLines.append(QString());
            } else {
                m_result.sampleLines.append(line.toString());
            }
        }
        ++m_counted;
    }

    // A value equal to the one above it or to its left takes that one's text: a column that
    // repeats from row to row (a code, a unit) or a row of equal values (blanks, zeros) then
    // holds one text rather than one per cell while the file is read.
    static void shareWithNeighbour(QString &value, const QStringList &row, const QStringList *above)
    {
        if (value.isEmpty())
            return;
        const int column = row.size();
        if (above && column < above->size() && above->at(column) == value)
            value = above->at(column);
        else if (column > 0 && row.at(column - 1) == value)
            value = row.at(column - 1);
    }

    // The text the lines are read from, which the read may keep as its first sample line.
    void setOwnedText(QString *text) { m_ownedText = text; }

    // Once every row is made. A first sample line that is most of an owned text keeps the text's
    // own storage, cut to the line, rather than a copy beside it: one very long line would
    // otherwise be held twice while the rows are made.
    void finish()
    {
        if (m_firstLineInText >= 0) {
            m_ownedText->truncate(m_firstLineInText);
            m_result.sampleLines.first() = std::move(*m_ownedText);
            *m_ownedText = QString();
        }
        if (m_counted > m_result.sampleLines.size())
            m_result.sampleLines.append(
                QStringLiteral("(+%1 more rows)").arg(m_counted - m_result.sampleLines.size()));
    }

private:
    Result &m_result;
    const Options &m_options;
    qint64 m_counted = 0;
    QString *m_ownedText = nullptr;
    int m_firstLineInText = -1;
};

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
    RowMaker rows(result, options);
    for (int i = 0; i < lines.size(); ++i) {
        if (progress && i % 1000 == 0)
            progress(i, lines.size());
        QString line;
        if (release)
            line.swap(lines[i]);
        else
            line = lines.at(i);
        rows.add(i, line);
    }
    rows.finish();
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

namespace {

// owned: the text itself when the read may take it (then it is left empty).
Result readTextOf(const QString &text, QString *owned, bool skipEmpty, int *skipped, const Options &options,
                  const Progress &progress)
{
    Result result;
    const bool guess = options.automatic || options.widths.isEmpty();
    int lineCount = 0;
    int nonBlank = 0;
    const int dropped = forEachFileLine(text, skipEmpty, [&](int from, int to) {
        ++lineCount;
        if (guess && !isBlank(QStringView(text).mid(from, to - from)))
            ++nonBlank;
    });
    if (skipped)
        *skipped = dropped;
    if (lineCount == 0)
        return result;
    result.widths = options.widths;
    if (guess) {
        // Only the lines the guess weighs are copied.
        const std::pair<int, int> window = guessWindow(nonBlank, lineCount);
        QStringList kept;
        int seen = 0;
        forEachFileLine(text, skipEmpty, [&](int from, int to) {
            const QStringView line = QStringView(text).mid(from, to - from);
            if (seen >= window.second || isBlank(line))
                return;
            if (seen++ >= window.first)
                kept.append(line.toString());
        });
        result.widths = widthsVotedBy(kept);
        result.guessed = true;
    }
    RowMaker rows(result, options);
    rows.setOwnedText(owned);
    int index = 0;
    forEachFileLine(text, skipEmpty, [&](int from, int to) {
        if (progress && index % 1000 == 0)
            progress(index, lineCount);
        rows.add(index++, QStringView(text).mid(from, to - from));
    });
    rows.finish();
    return result;
}

} // namespace

Result readText(const QString &text, bool skipEmpty, int *skipped, const Options &options, const Progress &progress)
{
    return readTextOf(text, nullptr, skipEmpty, skipped, options, progress);
}

Result readText(QString &&text, bool skipEmpty, int *skipped, const Options &options, const Progress &progress)
{
    QString taken = std::move(text);
    // Another holder of the text would make cutting it a copy: then it is only read.
    QString *owned = taken.isDetached() ? &taken : nullptr;
    return readTextOf(taken, owned, skipEmpty, skipped, options, progress);
}

} // namespace FixedWidthReader
