// TransformDedupe: rows that repeat an earlier row on the selected columns removed, kept alone or
// marked, matched exactly or by closeness. Exact keys are grouped a step of rows at a time
// (ExactGroups); a close search compares each row with the groups' representatives, rejecting most
// pairs by length and character counts before any edit distance is computed.
#include "transforms/row/TransformDedupe.h"

#include "data/Dataset.h"
#include "data/EditDistance.h"
#include "data/KeyGroups.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/RowBuilder.h"
#include "data/RowReads.h"
#include "data/TableAccess.h"
#include "settings/Options.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/row/DedupeProgress.h"
#include "transforms/row/ExpectedGroups.h"
#include "transforms/row/KeptRows.h"
#include "transforms/row/RowSummary.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

namespace key = DedupeKey;

} // namespace

namespace {

const int exactProgressStep = 1000;
const int fuzzyProgressStep = 25;
// A fuzzy row compared with this many groups tells that it goes on.
const int groupsBetweenReports = 8192;

// How many characters of each kind a key holds, folded into 64 buckets. Two keys need at least
// (sum of bucket differences + length difference) / 2 edits, which rejects most hopeless pairs
// for the cost of 64 subtractions instead of an edit distance.
using CharacterCounts = std::array<quint8, 64>;

CharacterCounts characterCounts(const QStringList &key)
{
    CharacterCounts counts{};
    for (const QString &cell : key) {
        for (const QChar ch : cell) {
            quint8 &count = counts[size_t(ch.unicode() % 64)];
            if (count < 255)
                ++count;
        }
    }
    return counts;
}

int countDifference(const CharacterCounts &a, const CharacterCounts &b)
{
    int sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum;
}

// A key being looked up, with what the cheap bounds need.
struct Probe
{
    explicit Probe(const QStringList &key) : key(key), counts(characterCounts(key))
    {
        lengths.reserve(size_t(key.size()));
        for (const QString &cell : key) {
            lengths.push_back(cell.size());
            total += cell.size();
        }
    }

    const QStringList &key;
    std::vector<int> lengths;
    int total = 0;
    CharacterCounts counts;
};

// The representative keys of a fuzzy search, with their cell lengths and character counts kept
// flat so that most hopeless pairs are rejected before any edit distance is computed.
class FuzzyRepresentatives
{
public:
    explicit FuzzyRepresentatives(int cellsPerKey) : m_cellsPerKey(cellsPerKey) {}

    int count() const { return m_keys.size(); }

    void add(const QStringList &key)
    {
        const Probe probe(key);
        m_keys.append(key);
        m_lengths.insert(m_lengths.end(), probe.lengths.begin(), probe.lengths.end());
        m_totals.push_back(probe.total);
        m_counts.push_back(probe.counts);
        m_exact.insert(key, m_keys.size() - 1);
    }

    // The representative holding exactly this key, or -1.
    int exactIndex(const QStringList &key) const { return m_exact.value(key, -1); }

    // Closeness of the probe to representative index when it is at least minimum, else -1.
    int closeness(const Probe &probe, int index, int minimum) const
    {
        const int *lengths = m_lengths.data() + size_t(index) * size_t(m_cellsPerKey);
        int total = 0;
        int lengthGap = 0;
        for (int i = 0; i < m_cellsPerKey; ++i) {
            const int a = probe.lengths[size_t(i)];
            const int b = lengths[i];
            total += a > b ? a : b;
            lengthGap += a > b ? a - b : b - a;
        }
        if (total > 0) {
            // Every edit distance is at least the difference of the lengths and at least the
            // character-count bound, so a pair above the allowance can never reach the minimum.
            const int allowance = int((100 - minimum) * double(total) / 100.0);
            if (lengthGap > allowance)
                return -1;
            const int countGap = countDifference(probe.counts, m_counts[size_t(index)]);
            const int totalGap = std::abs(probe.total - m_totals[size_t(index)]);
            if ((countGap + totalGap + 1) / 2 > allowance)
                return -1;
        }
        const int percent = listSimilarityPercent(probe.key, m_keys.at(index), minimum);
        return percent >= minimum ? percent : -1;
    }

private:
    int m_cellsPerKey;
    QList<QStringList> m_keys;
    std::vector<int> m_lengths;
    std::vector<int> m_totals;
    std::vector<CharacterCounts> m_counts;
    QHash<QStringList, int> m_exact;
};

void appendInformationColumns(Dataset &out)
{
    for (const char *name : {"Group", "Row", "Closeness", "Duplicate", "Duplicates"}) {
        out.appendColumn();
        out.setColumnName(out.lastColumnIndex(), QLatin1String(name));
    }
}

bool isWholeRowKey(const QList<int> &columns, int columnCount)
{
    if (columns.size() != columnCount)
        return false;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i) != i + 1)
            return false;
    }
    return true;
}

} // namespace

// Rows grouped by equal exact keys, a step of rows at a time. A key of whole rows is the row;
// a key of some columns taken as they are is read from the row in place; a key that folds case,
// spaces or punctuation is built for each row.
class ExactGroups
{
    // A row's key as the key's cells in the row.
    auto cellsKeyOf() const
    {
        return [this](int r, RowCells &scratch) -> const RowCells & {
            scratch = RowCells{rowView(m_in, RowIndex(r)), m_cellIndexes.data(), int(m_cellIndexes.size())};
            return scratch;
        };
    }
    // A row's key as the number made of its cells' numbers in their columns.
    auto numberKeyOf() const
    {
        return [this](int r, NumberedKey &) { return NumberedKey{m_numberedKeys[size_t(r)]}; };
    }
    // A row's key as the row itself, seen where the table holds it (so never built in scratch).
    // Hashing a whole row reads every character of its texts, each text a miss of its own: the
    // list of the row eight ahead and the texts of the row four ahead are asked for early, as the
    // rows are hashed in order. Nothing is written to the table while it is grouped.
    auto rowKeyOf() const
    {
        return [this](int r, RowView &) {
            if (r + 8 < m_in.rowCount())
                prefetchRow(m_in, r + 8);
            return rowView(m_in, RowIndex(r));
        };
    }
    // A row's key as a list, built in scratch.
    auto listKeyOf() const
    {
        return [this](int r, QStringList &scratch) -> const QStringList & {
            const RowView row = rowView(m_in, RowIndex(r));
            scratch = TransformDedupe::rowKey(row, m_columns, m_caseSensitive, m_ignoreSpaces, m_ignorePunctuation);
            return scratch;
        };
    }

public:
    // rowCount: how many rows will be added (none when the groups go unused).
    ExactGroups(const Dataset &in, int rowCount, const QList<int> &columns, bool caseSensitive, bool ignoreSpaces,
                bool ignorePunctuation)
        : m_in(in), m_columns(columns), m_caseSensitive(caseSensitive), m_ignoreSpaces(ignoreSpaces),
          m_ignorePunctuation(ignorePunctuation)
    {
        if (caseSensitive && !ignoreSpaces && !ignorePunctuation && isWholeRowKey(columns, in.columnCount())) {
            m_rows = std::make_unique<KeyGroups<RowView>>(rowCount);
            ExpectedGroups::tell(*m_rows, rowCount, rowKeyOf());
        } else if (caseSensitive && !ignoreSpaces && !ignorePunctuation) {
            for (const int column : columns)
                m_cellIndexes.push_back(column - 1);
            // Columns of few values each (names, cities): a row's key is one number.
            m_numberedKeys.reset(new quint64[size_t(std::max(rowCount, 0))]);
            const bool byNumbers = numberCellKeys(
                rowCount, int(m_cellIndexes.size()),
                [this](int r, int k) {
                    return cellOrEmpty(rowView(m_in, RowIndex(r)), ColumnIndex(m_cellIndexes[size_t(k)]));
                },
                m_numberedKeys.get());
            if (byNumbers) {
                m_numbers = std::make_unique<KeyGroups<NumberedKey>>(rowCount);
                ExpectedGroups::tell(*m_numbers, rowCount, numberKeyOf());
            } else {
                m_numberedKeys.reset();
                m_cells = std::make_unique<KeyGroups<RowCells>>(rowCount);
                ExpectedGroups::tell(*m_cells, rowCount, cellsKeyOf());
            }
        } else {
            m_lists = std::make_unique<KeyGroups<QStringList>>(rowCount);
            ExpectedGroups::tell(*m_lists, rowCount, listKeyOf());
        }
    }

    void addRows(int begin, int end)
    {
        if (m_rows)
            m_rows->addRows(begin, end, rowKeyOf());
        else if (m_numbers)
            m_numbers->addRows(begin, end, numberKeyOf());
        else if (m_cells)
            m_cells->addRows(begin, end, cellsKeyOf());
        else
            m_lists->addRows(begin, end, listKeyOf());
    }

    int firstRow(int row) const
    {
        return m_rows      ? m_rows->firstRow(row)
               : m_numbers ? m_numbers->firstRow(row)
               : m_cells   ? m_cells->firstRow(row)
                           : m_lists->firstRow(row);
    }
    // How many rows of [begin, end), added already, start a group, counted on every core.
    int groupStarts(int begin, int end) const
    {
        std::vector<int> counts(size_t(Parallel::rangeCount(end - begin, Parallel::minimumRowsPerRange)), 0);
        Parallel::forRanges(end - begin, Parallel::minimumRowsPerRange, [&](qint64 from, qint64 to, int part) {
            int count = 0;
            for (qint64 i = from; i < to; ++i)
                count += firstRow(begin + int(i)) == begin + int(i) ? 1 : 0;
            counts[size_t(part)] = count;
        });
        int total = 0;
        for (const int count : counts)
            total += count;
        return total;
    }

private:
    const Dataset &m_in;
    const QList<int> &m_columns;
    const bool m_caseSensitive;
    const bool m_ignoreSpaces;
    const bool m_ignorePunctuation;
    std::vector<int> m_cellIndexes;
    std::unique_ptr<KeyGroups<RowView>> m_rows;
    std::unique_ptr<KeyGroups<RowCells>> m_cells;
    std::unique_ptr<KeyGroups<QStringList>> m_lists;
    std::unique_ptr<quint64[]> m_numberedKeys;
    std::unique_ptr<KeyGroups<NumberedKey>> m_numbers;
};

QSet<QString> TransformDedupe::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"dedupes", "deduplication", "unique", "removes", "duplicates", "same",
                             "fuzzy", "distinct", "dupe"})
        words.insert(QLatin1String(word));
    return words;
}

QString TransformDedupe::description() const
{
    return QStringLiteral("Remove duplicate rows by matching values in all the selected columns.");
}

QStringList TransformDedupe::modeNames()
{
    QStringList names;
    for (const ::DedupeMode mode : dedupeModes())
        names.append(dedupeModeName(mode));
    return names;
}

void TransformDedupe::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    addParameter(new Parameter(ParameterKind::Columns, QLatin1String(key::Columns), QStringLiteral("Columns"),
                               source));

    const QStringList matchTypes = {QStringLiteral("Exact"), QStringLiteral("Fuzzy")};
    auto *matchType = new Parameter(ParameterKind::Selection, QLatin1String(key::MatchType),
                                    QStringLiteral("Matching"), matchTypes.first(), matchTypes);
    matchType->setToolTip(QStringLiteral(
        "Match type. Fuzzy matching allows matching of rows that are close, but not identical.\n"
        "Fuzzy matching is slower."));
    applySavedDefault(useSavedDefaults, matchType);
    addParameter(matchType);

    auto *fuzziness =
        new Parameter(ParameterKind::Int, QLatin1String(key::Fuzziness), QStringLiteral("Closeness"), 80);
    fuzziness->setIntMinimum(40);
    fuzziness->setIntMaximum(99);
    fuzziness->setSuffix(QStringLiteral("%"));
    fuzziness->setToolTip(QStringLiteral(
        "How close the match has to be as a percentage to be considered a duplicate.\n"
        "E.g. setting it to 80 means text in checked columns must be at least 80% the same."));
    applySavedDefault(useSavedDefaults, fuzziness);
    addParameter(fuzziness);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), QVariant(true));
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    auto *ignoreSpaces = new Parameter(ParameterKind::Bool, QLatin1String(key::IgnoreSpaces),
                                       QStringLiteral("ignore whitespace"), QVariant(false));
    ignoreSpaces->setToolTip(QStringLiteral("Check to ignore whitespace when matching."));
    applySavedDefault(useSavedDefaults, ignoreSpaces);
    addParameter(ignoreSpaces);

    auto *ignorePunctuation = new Parameter(ParameterKind::Bool, QLatin1String(key::IgnorePunctuation),
                                            QStringLiteral("ignore punctuation"), QVariant(false));
    ignorePunctuation->setToolTip(QStringLiteral("Check to ignore punctuation when matching."));
    applySavedDefault(useSavedDefaults, ignorePunctuation);
    addParameter(ignorePunctuation);

    const QStringList modes = modeNames();
    auto *mode = new Parameter(ParameterKind::Selection, QLatin1String(key::DedupeMode),
                               QStringLiteral("Mode"), modes.first(), modes);
    mode->setToolTip(
        QStringLiteral("%1: Removes all duplicate rows.\n"
                       "%2: Keeps only the duplicate rows (the inverse of '%1').\n"
                       "%3: Adds extra columns with information about duplicates. Reorders rows, "
                       "but does not remove them.")
            .arg(modes.at(0), modes.at(1), modes.at(2)));
    applySavedDefault(useSavedDefaults, mode);
    addParameter(mode);

    addDrilldownParameter(useSavedDefaults);
}

QList<EnabledOption> TransformDedupe::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *matchType = parameter(key::MatchType);
    const Parameter *mode = parameter(key::DedupeMode);
    if (!matchType || !parameter(key::Fuzziness) || !mode)
        return states;
    states.append({QLatin1String(key::Fuzziness), matchType->selectedIndex() != 0 ? 1 : 0});
    states.append({QLatin1String(key::Drilldown),
                   matchType->selectedIndex() == 0 && mode->selectedIndex() == 0 ? 1 : 0});
    return states;
}

QStringList TransformDedupe::rowKey(RowView row, const QList<int> &columns, bool caseSensitive, bool ignoreSpaces,
                                    bool ignorePunctuation)
{
    QStringList key;
    key.reserve(columns.size());
    for (int column : columns) {
        const int index = column - 1;
        QString cell = index >= 0 && index < row.size() ? row.text(index) : QString();
        if (!caseSensitive)
            cell = cell.toLower();
        if (ignoreSpaces || ignorePunctuation) {
            QString kept;
            kept.reserve(cell.size());
            for (const QChar ch : qAsConst(cell)) {
                if ((ignoreSpaces && ch.isSpace()) || (ignorePunctuation && ch.isPunct()))
                    continue;
                kept.append(ch);
            }
            cell = kept;
        }
        key.append(cell);
    }
    return key;
}

Dataset TransformDedupe::findDuplicates(DedupeProgress *progress, const Dataset &in,
                                        const QList<int> &columns, bool caseSensitive,
                                        bool ignoreSpaces, bool ignorePunctuation, int closeness,
                                        int mode, bool drilldown, int *nonDupesFound,
                                        int *dupesFound)
{
    Dataset out;
    const int columnCount = in.columnCount();
    out.setColumnCount(columnCount);
    out.setColumnIds(in.columnIds());
    if (in.hasHeader())
        out.setHeader(in.header());

    const int rowCount = in.rowCount();
    const bool exact = closeness >= 100;
    auto stopped = [progress] { return progress && progress->isStopRequested(); };
    const int progressStep = exact ? exactProgressStep : fuzzyProgressStep;
    // With every column selected and nothing folded, the row itself is its key, which spares
    // building a list per row in the common whole-row case.
    const bool rowIsKey = caseSensitive && !ignoreSpaces && !ignorePunctuation
                          && isWholeRowKey(columns, columnCount);
    auto keyOf = [&](int r) {
        const RowView row = rowView(in, RowIndex(r));
        if (rowIsKey && row.size() == columnCount)
            return row.toList();
        return rowKey(row, columns, caseSensitive, ignoreSpaces, ignorePunctuation);
    };
    auto report = [&](int r) {
        if (progress) {
            emit progress->processed(double(r) / rowCount);
            progress->checkRunStop();
        }
    };

    int nonDupes = 0;
    int dupes = 0;

    if (mode != AddDuplicateInformation) {
        KeptRows kept(in, columnCount);
        if (exact) {
            ExactGroups groups(in, rowCount, columns, caseSensitive, ignoreSpaces, ignorePunctuation);
            // The result row of each group's first row, for the drill-down of its duplicates.
            std::vector<int> resultRowOf(drilldown && mode == RemoveDuplicates ? size_t(rowCount) : 0);
            int blockEnd = 0;
            for (int v = 0; v < rowCount && !stopped(); ++v) {
                if (v == blockEnd) {
                    blockEnd = int(std::min<qint64>(rowCount, v + Parallel::rowsPerStep()));
                    groups.addRows(v, blockEnd);
                    // Room for the block's rows that stay, so that the kept list does not grow
                    // (and copy itself) step by step.
                    const int starts = groups.groupStarts(v, blockEnd);
                    if (mode == RemoveDuplicates)
                        kept.reserveMore(starts);
                    else if (mode == KeepOnlyDuplicates)
                        kept.reserveMore(blockEnd - v - starts);
                }
                if (v % progressStep == 0)
                    report(v);
                const int first = groups.firstRow(v);
                if (first != v) {
                    if (mode == KeepOnlyDuplicates)
                        kept.append(in, RowIndex(v));
                    else if (drilldown)
                        out.addDrilldownRow(resultRowOf[size_t(first)], -1, v);
                    continue;
                }
                ++nonDupes;
                if (mode == RemoveDuplicates) {
                    if (drilldown) {
                        resultRowOf[size_t(v)] = kept.count();
                        out.addDrilldownRow(kept.count(), -1, v);
                    }
                    kept.append(in, RowIndex(v));
                }
            }
        } else {
            FuzzyRepresentatives representatives(columns.size());
            for (int v = 0; v < rowCount && !stopped(); ++v) {
                if (v % progressStep == 0)
                    report(v);
                const QStringList key = keyOf(v);
                bool duplicate = representatives.exactIndex(key) >= 0;
                if (!duplicate) {
                    const Probe probe(key);
                    const int groups = representatives.count();
                    for (int from = 0; from < groups && !duplicate; from += groupsBetweenReports) {
                        // One row against a great many groups takes long: the search tells now
                        // and then that it goes on, so that the window answers and a stop comes in.
                        if (from > 0 && progress)
                            progress->reportStillWorking();
                        const int to = std::min(groups, from + groupsBetweenReports);
                        for (int g = from; g < to && !duplicate; ++g)
                            duplicate = representatives.closeness(probe, g, closeness) >= 0;
                    }
                }
                if (duplicate) {
                    if (mode == KeepOnlyDuplicates)
                        kept.append(in, RowIndex(v));
                } else {
                    if (mode == RemoveDuplicates)
                        kept.append(in, RowIndex(v));
                    representatives.add(key);
                }
            }
            nonDupes = representatives.count();
        }
        kept.moveInto(out);
        if (rowCount > 0 && progress) {
            emit progress->processed(1.0);
            progress->checkRunStop();
        }
        dupes = rowCount - nonDupes;
    } else {
        appendInformationColumns(out);
        const int groupColumn = columnCount;
        // Each row's closeness to its group (-1 for a group's first row); the rows are made once
        // every group's count of duplicates is known.
        std::vector<int> closenessOfRow;
        closenessOfRow.reserve(size_t(rowCount));
        FuzzyRepresentatives representatives(columns.size());
        ExactGroups exactGroups(in, exact ? rowCount : 0, columns, caseSensitive, ignoreSpaces, ignorePunctuation);
        int blockEnd = 0;
        std::vector<int> duplicatesOfGroup;
        std::vector<int> groupOfRow;
        std::vector<char> rowIsDuplicate;
        groupOfRow.reserve(size_t(rowCount));
        rowIsDuplicate.reserve(size_t(rowCount));
        for (int v = 0; v < rowCount && !stopped(); ++v) {
            const int groups = int(duplicatesOfGroup.size());
            if (v % progressStep == 0 && progress) {
                const double fraction = double(v) / rowCount;
                emit progress->processed(fraction, groups, dupes);
                emit progress->processed(fraction);
                progress->checkRunStop();
            }
            int bestGroup = -1;
            int best = -1;
            QStringList key;
            if (exact) {
                if (v == blockEnd) {
                    blockEnd = int(std::min<qint64>(rowCount, v + Parallel::rowsPerStep()));
                    exactGroups.addRows(v, blockEnd);
                }
                const int first = exactGroups.firstRow(v);
                if (first != v) {
                    bestGroup = groupOfRow[size_t(first)];
                    best = 100;
                }
            } else {
                key = keyOf(v);
                bestGroup = representatives.exactIndex(key);
                best = bestGroup >= 0 ? 100 : -1;
                if (bestGroup < 0) {
                    const Probe probe(key);
                    const int groups = representatives.count();
                    for (int from = 0; from < groups && best < 100; from += groupsBetweenReports) {
                        if (from > 0 && progress)
                            progress->reportStillWorking();
                        const int to = std::min(groups, from + groupsBetweenReports);
                        for (int g = from; g < to; ++g) {
                            // A later group must beat the best so far: between equals the earlier
                            // wins.
                            const int minimum = best < 0 ? closeness : best + 1;
                            const int percent = representatives.closeness(probe, g, minimum);
                            if (percent < 0)
                                continue;
                            best = percent;
                            bestGroup = g;
                            if (best >= 100)
                                break;
                        }
                    }
                }
            }
            if (bestGroup < 0) {
                if (!exact)
                    representatives.add(key);
                bestGroup = groups;
                duplicatesOfGroup.push_back(0);
                closenessOfRow.push_back(-1);
                rowIsDuplicate.push_back(0);
            } else {
                ++duplicatesOfGroup[size_t(bestGroup)];
                ++dupes;
                closenessOfRow.push_back(best);
                rowIsDuplicate.push_back(1);
            }
            groupOfRow.push_back(bestGroup);
        }
        // Row v fitted to the input's width, then its group, row, closeness, whether it is a
        // duplicate, and for a group's first row the group's count of duplicates.
        RowList rows = RowList::madeFrom(in);
        RowBuilder builder(rows, columnCount + 5);
        auto informationRow = [&](int v) {
            const RowView row = rowView(in, RowIndex(v));
            for (int c = 0; c < columnCount; ++c) {
                if (c < row.size())
                    builder.append(row.at(c));
                else
                    builder.appendEmpty();
            }
            const int group = groupOfRow[size_t(v)];
            builder.append(QString::number(group + 1));
            builder.append(QString::number(v + 1));
            if (rowIsDuplicate[size_t(v)]) {
                builder.append(QString::number(closenessOfRow[size_t(v)]));
                builder.append(QStringLiteral("true"));
                builder.appendEmpty();
            } else {
                builder.appendEmpty();
                builder.append(QStringLiteral("false"));
                builder.append(QString::number(duplicatesOfGroup[size_t(group)]));
            }
            return builder.finish();
        };
        const int madeRows = int(groupOfRow.size());
        rows.reserve(madeRows);
        nonDupes = int(duplicatesOfGroup.size());
        if (rowCount > 0 && progress) {
            emit progress->processed(1.0, nonDupes, dupes);
            emit progress->processed(1.0);
            progress->checkRunStop();
        }
        if (exact) {
            // Ordered by group, then "false" before "true", then closeness (always 100 here), then
            // row: since a group starts at its first row, that is the input order grouped, which a
            // counting sort gives without parsing a million numbers back.
            std::vector<int> next(duplicatesOfGroup.size() + 1, 0);
            for (int group : groupOfRow)
                ++next[size_t(group) + 1];
            for (size_t g = 1; g < next.size(); ++g)
                next[g] += next[g - 1];
            std::vector<int> order(groupOfRow.size());
            for (size_t r = 0; r < groupOfRow.size(); ++r)
                order[size_t(next[size_t(groupOfRow[r])]++)] = int(r);
            for (int r : order)
                rows.append(informationRow(r));
            setRowList(out, std::move(rows));
        } else {
            for (int v = 0; v < madeRows; ++v)
                rows.append(informationRow(v));
            setRowList(out, std::move(rows));
            const QList<int> keys = {groupColumn + 1, groupColumn + 4, -(groupColumn + 3),
                                     groupColumn + 2};
            out.sort(keys, QStringList(), false, 0, 0, false, true, true, nullptr);
        }
    }

    if (nonDupesFound)
        *nonDupesFound = nonDupes;
    if (dupesFound)
        *dupesFound = dupes;
    return out;
}

Dataset TransformDedupe::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *matchType = parameter(key::MatchType);
    const Parameter *fuzziness = parameter(key::Fuzziness);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    const Parameter *ignoreSpaces = parameter(key::IgnoreSpaces);
    const Parameter *ignorePunctuation = parameter(key::IgnorePunctuation);
    const Parameter *modeParameter = parameter(key::DedupeMode);
    const Parameter *drilldown = parameter(key::Drilldown);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columnsParameter && matchType && fuzziness && caseSensitive && ignoreSpaces &&
                       ignorePunctuation && modeParameter && drilldown,
                   return out);
    const Dataset &in = inputs.first()->dataset();

    const int mode = modeParameter->selectedIndex();
    const QList<int> columns = columnsParameter->columnNumbers(true);
    if (columns.isEmpty()) {
        out = in;
        out.clearDrilldown();
        if (mode == AddDuplicateInformation)
            appendInformationColumns(out);
    } else {
        const int closeness = matchType->selectedIndex() == 1 ? fuzziness->intValue() : 100;
        DedupeProgress progress;
        connect(&progress, qOverload<double>(&DedupeProgress::processed), this,
                &Transform::processed);
        connect(&progress, &DedupeProgress::stillWorking, this, &Transform::stillWorking);
        progress.endOnStopOf(&runStop());
        int nonDupes = 0;
        int dupes = 0;
        // Exact matching groups the rows a step of a million at a time, each step on the cores.
        std::optional<Parallel::Watch> watch;
        if (closeness >= 100)
            watch.emplace(runStop(), [this] { reportStillWorking(); });
        out = findDuplicates(&progress, in, columns, caseSensitive->boolValue(),
                             ignoreSpaces->boolValue(), ignorePunctuation->boolValue(), closeness,
                             mode, drilldown->boolValue(), &nonDupes, &dupes);
    }

    if (mode == AddDuplicateInformation)
        setResultMessage(QStringLiteral("Duplicate information added"));
    else
        setResultMessage(RowSummary::removed(in.rowCount() - out.rowCount()));
    return out;
}
