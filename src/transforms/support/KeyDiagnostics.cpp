// The key diagnostics of the kinds that match the rows of two inputs by a key column: guessing
// the key columns, and the warning and information lines about duplicated keys, keys padded with
// whitespace and keys the other input lacks.

#include "transforms/support/KeyDiagnostics.h"

#include "data/Dataset.h"
#include "data/KeyColumnCandidates.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformSettings.h"

#include <algorithm>
#include <vector>

namespace KeyDiagnostics {

namespace {

// A limit on each input's rows, not on their sum: guessKeyColumns still guesses with 10,000 rows
// on either side and gives up at 10,001, before it reads a cell.
constexpr int maximumKeyGuessRows = 10000;
// Caps the examples kept by each range, the joined list and the lines shown, and the "+ n other"
// lines subtract it from the total, so all of these must go by the same number.
constexpr int maximumExampleLines = 5;

// The rows of a key column whose cell passes a test: how many, and the first few as examples
// ("'cell' at row n"). Ranges of a large table's rows are tested on the cores and joined in row
// order; test(cell) is given the cell's view and is called from several threads at once.
struct KeyRowExamples
{
    // Counts the passing rows past the examples too, so it can be larger than the list; the
    // difference becomes the "+ n" line of a report.
    int total = 0;
    QStringList examples;
};

template <typename Test>
KeyRowExamples keyRowsWhere(const Dataset &dataset, ColumnIndex column, Test test)
{
    const int rows = dataset.rowCount();
    // One slot for each range lets the threads write without a lock. The count must come from the
    // same row number and minimum as forRanges below, or partIndex would not fit the slots.
    std::vector<KeyRowExamples> parts(size_t(Parallel::rangeCount(rows, Parallel::minimumRowsPerRange)));
    Parallel::forRanges(rows, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int partIndex) {
        KeyRowExamples &part = parts[size_t(partIndex)];
        for (int row = int(begin); row < end; ++row) {
            // True at rows 0, 4096, 8192 and so on, which keeps the look at the stop cheap beside
            // the test of a cell.
            if ((row & 4095) == 0)
                Parallel::lookAtStop();
            const CellView cell = cellView(dataset, RowIndex(row), column);
            if (!test(cell))
                continue;
            ++part.total;
            // A range cannot know what earlier ranges found, so it keeps up to five of its own. If
            // the first finds 2 and the second 9, the join takes both of the first's and three of
            // the second's, with a total of 11. Only a kept example has its cell's text made into
            // a string.
            if (part.examples.size() < maximumExampleLines)
                part.examples.append(keyRowExample(cell.toString(), row));
        }
    });
    KeyRowExamples found;
    for (const KeyRowExamples &part : parts) {
        found.total += part.total;
        for (const QString &example : part.examples) {
            if (found.examples.size() < maximumExampleLines)
                found.examples.append(example);
        }
    }
    return found;
}

} // namespace

bool guessKeyColumns(Parameter *top, Parameter *bottom, bool strict)
{
    // The null checks come first because the later conditions and the two references below go
    // through these pointers.
    if (!top || !bottom || top->kind() != ParameterKind::Column
        || bottom->kind() != ParameterKind::Column || !top->columnSource()
        || !bottom->columnSource())
        return false;
    const Dataset &topData = top->columnSource()->dataset();
    const Dataset &bottomData = bottom->columnSource()->dataset();
    if (topData.rowCount() > maximumKeyGuessRows || bottomData.rowCount() > maximumKeyGuessRows)
        return false;

    const QList<KeyColumnPair> candidates =
        keyColumnCandidates(topData, bottomData, 100, TransformSettings::dateFormats());
    // A column can stand in several candidate pairs, so its sample is taken once and found again
    // by its index.
    QHash<ColumnIndex, QSet<QString>> topSamples;
    QHash<ColumnIndex, QSet<QString>> bottomSamples;
    const bool bothHeaded = topData.hasHeader() && bottomData.hasHeader();
    // Starting from 0 with a strict comparison, a pair that scores 0 is never taken, and of equal
    // scores the earlier candidate stays.
    float best = 0.0f;
    KeyColumnPair bestPair;
    for (const KeyColumnPair &pair : candidates) {
        auto topSample = topSamples.find(pair.first);
        if (topSample == topSamples.end())
            topSample = topSamples.insert(pair.first, sampleDistinctValues(topData, pair.first, 1000, 200));
        auto bottomSample = bottomSamples.find(pair.second);
        if (bottomSample == bottomSamples.end())
            bottomSample = bottomSamples.insert(pair.second,
                                                sampleDistinctValues(bottomData, pair.second, 1000, 200));
        // Empty cells do not count as shared, or two sparse columns would seem to match. The
        // values are compared with their case, unlike the column names below.
        const int shared = countSharedValues(topSample.value(), bottomSample.value(), false);
        float score = float(shared);
        // Names only raise a score when both tables have a header. With 4 shared values, equal
        // names give (4 + 2) * 1.5 = 9 and a contained name gives (4 + 1) * 1.25 = 6.25. Equal
        // names with nothing shared give 3, which stays under the lowest threshold.
        if (bothHeaded) {
            const QString topName = topData.columnName(pair.first).toLower();
            const QString bottomName = bottomData.columnName(pair.second).toLower();
            // The contained name needs three characters, so that a short one such as "id" does not
            // match "width".
            if (topName == bottomName)
                score = (float(shared) + 2.0f) * 1.5f;
            else if ((topName.size() >= 3 && bottomName.contains(topName))
                     || (bottomName.size() >= 3 && topName.contains(bottomName)))
                score = (float(shared) + 1.0f) * 1.25f;
        }
        if (score > best) {
            best = score;
            bestPair = pair;
        }
    }

    float threshold = 5.0f;
    if (strict) {
        // Float division: an empty input makes the threshold infinite rather than dividing by 0.
        const float topFactor = 200.0f / float(topData.rowCount());
        const float bottomFactor = 200.0f / float(bottomData.rowCount());
        // The larger input decides, as it has the smaller factor: 1,000 and 2,000 rows give 0.2
        // and 0.1, so the threshold is 150 * 0.1 = 15. From 3,000 rows on, the floor of 10 holds.
        threshold = std::max(10.0f, 150.0f * std::min(topFactor, bottomFactor));
    }
    if (!(best > threshold))
        return false;
    // The options number columns from 1 and ColumnIndex from 0. Both are set only here, after the
    // last refusal, so a false return leaves them as they were.
    top->setValue(top->columnVariantForNumber(bestPair.first.value() + 1));
    bottom->setValue(bottom->columnVariantForNumber(bestPair.second.value() + 1));
    return true;
}

QSet<QString> sampleDistinctValues(const Dataset &dataset, ColumnIndex column, int maxRows, int maxValues)
{
    QSet<QString> values;
    if (!column.isValid() || column.value() >= dataset.columnCount())
        return values;
    const int rows = std::min(dataset.rowCount(), maxRows);
    for (int row = 0; row < rows; ++row)
        values.insert(cellCopy(dataset, RowIndex(row), column));
    if (values.size() <= maxValues)
        return values;
    // A set has no fixed order, so cutting it unsorted could keep other values on each run.
    // Sorted, two columns with the same values also keep the same ones, and their samples still
    // overlap.
    QStringList sorted = values.values();
    std::sort(sorted.begin(), sorted.end());
    // A negative maxValues is taken as 0 and gives an empty sample.
    sorted.erase(sorted.begin() + std::max(0, maxValues), sorted.end());
    return QSet<QString>(sorted.begin(), sorted.end());
}

void reportDuplicateKeys(Transform &transform, const QString &place, const Dataset &dataset, ColumnIndex column,
                         bool caseSensitive)
{
    for (const QString &line : duplicateKeyLines(place, dataset, column, caseSensitive))
        transform.addWarning(line);
}

QStringList duplicateKeyLines(const QString &place, const Dataset &dataset, ColumnIndex column, bool caseSensitive)
{
    if (!column.isValid() || column.value() >= dataset.columnCount())
        return {};
    // Each range of rows counts its keys on its own; a key's count is the sum of the ranges'.
    const int rows = dataset.rowCount();
    std::vector<QHash<QString, int>> parts(size_t(Parallel::rangeCount(rows, Parallel::minimumRowsPerRange)));
    Parallel::forRanges(rows, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int partIndex) {
        QHash<QString, int> &part = parts[size_t(partIndex)];
        for (int row = int(begin); row < end; ++row) {
            if ((row & 4095) == 0)
                Parallel::lookAtStop();
            // A key already counted is found without a copy of the cell.
            cellView(dataset, RowIndex(row), column).withText([&](const QString &cell) {
                // Without case, "Ab" and "AB" are counted together as "ab", and the report quotes
                // that folded form. Empty cells are counted like other keys.
                if (caseSensitive)
                    ++part[cell];
                else
                    ++part[cell.toLower()];
            });
        }
    });
    // The first range's counts are moved and the others added to them. This relies on rangeCount
    // giving at least one range, even for a table without rows.
    QHash<QString, int> counts = std::move(parts.front());
    // Runs on through both loops below, since a walk over a hash has no row number to time the
    // looks at the stop by.
    qint64 looked = 0;
    for (size_t part = 1; part < parts.size(); ++part) {
        for (auto it = parts[part].cbegin(); it != parts[part].cend(); ++it) {
            if ((++looked & 4095) == 0)
                Parallel::lookAtStop();
            counts[it.key()] += it.value();
        }
    }
    std::vector<std::pair<QString, int>> duplicated;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if ((++looked & 4095) == 0)
            Parallel::lookAtStop();
        // Tested only after the sums are made: a key found once in each of two ranges is a
        // duplicate that neither range could see.
        if (it.value() > 1)
            duplicated.emplace_back(it.key(), it.value());
    }
    return duplicateKeyLines(place, std::move(duplicated), caseSensitive);
}

QStringList duplicateKeyLines(const QString &place, std::vector<std::pair<QString, int>> duplicated,
                              bool caseSensitive)
{
    if (duplicated.empty())
        return {};
    // Hash order is arbitrary; sorting makes the lines the same on each run. The examples are
    // therefore the first keys in sort order, not the most frequent.
    std::sort(duplicated.begin(), duplicated.end(),
              [](const std::pair<QString, int> &a, const std::pair<QString, int> &b) { return a.first < b.first; });
    // Counts distinct keys, not rows: cells a, a, a, b, b give "2 duplicated keys".
    const int total = int(duplicated.size());
    QStringList lines;
    lines.append(QStringLiteral("%1 duplicated %2 in the %3:")
                     .arg(total)
                     .arg(total == 1 ? QStringLiteral("key") : QStringLiteral("keys"), place));
    for (int i = 0; i < total && i < maximumExampleLines; ++i) {
        // One multi-argument call, so that a "%1" inside a key is not filled in again.
        lines.append(QStringLiteral("'%1' occurs %2 times%3")
                         .arg(duplicated[size_t(i)].first, QString::number(duplicated[size_t(i)].second),
                              caseSensitive ? QString() : QStringLiteral(" (case insensitive)")));
    }
    // Seven keys give five examples and "+ 2 other duplicates", six give "+ 1 other duplicate".
    if (total > maximumExampleLines) {
        const int others = total - maximumExampleLines;
        lines.append(QStringLiteral("+ %1 other %2")
                         .arg(others)
                         .arg(others == 1 ? QStringLiteral("duplicate") : QStringLiteral("duplicates")));
    }
    return lines;
}

void reportKeyWhitespace(Transform &transform, const QString &place, const Dataset &dataset, ColumnIndex column)
{
    for (const QString &line : keyWhitespaceLines(place, dataset, column))
        transform.addInfoMessage(line);
}

QStringList keyWhitespaceLines(const QString &place, const Dataset &dataset, ColumnIndex column)
{
    if (!column.isValid() || column.value() >= dataset.columnCount())
        return {};
    const KeyRowExamples padded =
        keyRowsWhere(dataset, column, [](const CellView &cell) { return isPaddedKey(cell); });
    return keyWhitespaceLines(place, padded.total, padded.examples);
}

bool isPaddedKey(const QString &cell)
{
    // The last character is tested only from two on, as a single one is already covered by the
    // first test. "a " and " " are padded, an empty key is not.
    return (!cell.isEmpty() && cell.at(0).isSpace()) || (cell.size() >= 2 && cell.at(cell.size() - 1).isSpace());
}

// Has to agree with the QString form above, so a change to one belongs in both.
bool isPaddedKey(const CellView &cell)
{
    const QStringView text = cell.chars();
    return (!text.isEmpty() && text.at(0).isSpace()) || (text.size() >= 2 && text.at(text.size() - 1).isSpace());
}

QString keyRowExample(const QString &cell, qint64 row)
{
    // Row 0 is shown as "row 1". Both texts go into one arg call, so a "%2" inside the cell stays
    // as it is.
    return QStringLiteral("'%1' at row %2").arg(cell, QString::number(row + 1));
}

QStringList keyWhitespaceLines(const QString &place, int total, const QStringList &examples)
{
    if (total == 0)
        return {};
    QStringList lines;
    lines.append(QStringLiteral("%1 values with leading or trailing whitespace in the %2:")
                     .arg(total)
                     .arg(place));
    // Added as given, while the line after counts from total - 5: a caller must pass the first
    // five, or all when there are fewer, for the numbers to add up.
    lines.append(examples);
    if (total > maximumExampleLines) {
        const int others = total - maximumExampleLines;
        lines.append(QStringLiteral("+ %1 %2")
                         .arg(others)
                         .arg(others == 1 ? QStringLiteral("other with whitespace")
                                          : QStringLiteral("others with whitespace")));
    }
    lines.append(QStringLiteral("(keys are whitespace and case sensitive)"));
    return lines;
}

int reportKeyMisses(Transform &transform, const QString &place, const Dataset &dataset, ColumnIndex column,
                    const QSet<QString> &otherKeys, bool caseSensitive)
{
    // Returns 0 for a column the table lacks, just as for a column without misses, so the caller
    // cannot tell the two apart.
    if (!column.isValid() || column.value() >= dataset.columnCount())
        return 0;
    // Folded once before the rows are gone through, and only when case is ignored; otherwise keys
    // refers to otherKeys without a copy. The threads share the set and only read it.
    const QSet<QString> lowered = caseSensitive ? QSet<QString>() : lowerCasedValues(otherKeys);
    const QSet<QString> &keys = caseSensitive ? otherKeys : lowered;
    const KeyRowExamples misses = keyRowsWhere(dataset, column, [&keys, caseSensitive](const CellView &cell) {
        return cell.withText([&](const QString &text) {
            // Rows are counted, not distinct keys: a key the other input lacks adds 3 when it
            // stands in three rows. An empty cell is a miss unless the other keys hold an empty
            // one.
            return !(caseSensitive ? keys.contains(text) : keys.contains(text.toLower()));
        });
    });
    const int total = misses.total;
    const QStringList &examples = misses.examples;
    if (total == 0)
        return 0;
    QStringList lines;
    lines.append(QStringLiteral("%1 %2 in the %3:")
                     .arg(total)
                     .arg(total == 1 ? QStringLiteral("miss") : QStringLiteral("misses"), place));
    lines.append(examples);
    if (total > maximumExampleLines) {
        const int others = total - maximumExampleLines;
        lines.append(QStringLiteral("+ %1 other %2")
                         .arg(others)
                         .arg(others == 1 ? QStringLiteral("miss") : QStringLiteral("misses")));
    }
    for (const QString &line : qAsConst(lines))
        transform.addInfoMessage(line);
    return total;
}

int countSharedValues(const QSet<QString> &a, const QSet<QString> &b, bool countEmpty)
{
    int count = 0;
    for (const QString &value : a) {
        // Each value counts once however many rows held it, since both sides are sets.
        if ((countEmpty || !value.isEmpty()) && b.contains(value))
            ++count;
    }
    return count;
}

QSet<QString> lowerCasedValues(const QSet<QString> &values)
{
    QSet<QString> lowered;
    lowered.reserve(values.size());
    // Values that differ only in case fall together, so the result can be smaller than the input:
    // "A" and "a" leave one.
    for (const QString &value : values)
        lowered.insert(value.toLower());
    return lowered;
}

} // namespace KeyDiagnostics
