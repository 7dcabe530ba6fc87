// TransformImpute: the empty cells of chosen columns filled with the average, median or mode of
// the column's other values, over all rows or over the rows that match on other chosen columns;
// tied modes and cells left empty are warned of, the warnings capped. Over matching rows, each set
// of rows an empty cell matches is found and its statistic worked out once, for all its cells.
#include "transforms/other/TransformImpute.h"

#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/Statistics.h"
#include "data/TableAccess.h"
#include "data/TextIdentityCache.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Of[] = "Of";
constexpr char Columns[] = "Columns";
constexpr char Using[] = "Using";
constexpr char MatchingColumns[] = "Matching_Columns";
constexpr char MatchType[] = "Match_Type";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

enum Statistic { Average = 0, Median = 1, Mode = 2 };

const int warningCap = 1000;
const int maxModesListed = 5;
// A mode's texts found by where they are held, at most; and the cells looked up so before a column
// whose texts are mostly distinct stops looking there.
const int modeTextsByStorage = 1 << 16;
const int modeTrialLookups = 4096;

struct ModeResult
{
    QString mode;
    int highest = 0;
    QStringList tied; // ascending, the mode first
};

// The most frequent text; ties go to the first in UTF-16 order.
ModeResult modeOf(const QHash<QString, int> &counts)
{
    ModeResult result;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > result.highest) {
            result.highest = it.value();
            result.tied = QStringList(it.key());
        } else if (it.value() == result.highest) {
            result.tied.append(it.key());
        }
    }
    std::sort(result.tied.begin(), result.tied.end());
    if (!result.tied.isEmpty())
        result.mode = result.tied.first();
    return result;
}

QString tiedModesText(const QStringList &modes)
{
    QString text = modes.mid(0, maxModesListed).join(QLatin1Char(','));
    if (modes.size() > maxModesListed)
        text += QStringLiteral(" + %1 more").arg(modes.size() - maxModesListed);
    return text;
}

QString statisticWord(int statistic)
{
    return statistic == Median ? QStringLiteral("median") : QStringLiteral("average");
}

QString statisticText(int statistic, const QList<double> &numbers)
{
    const double value = statistic == Median ? listMedian(numbers) : listMean(numbers);
    return formatDouble(value, false, -1, true);
}

} // namespace

QSet<QString> TransformImpute::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"impute", "imputation", "guess", "fill", "missing", "empty", "completes"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformImpute::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *columns =
        new Parameter(ParameterKind::Columns, QLatin1String(key::Columns), QStringLiteral("Columns"), source);
    columns->defaultToOnlyColumn();
    addParameter(columns);

    const QStringList statistics = {QStringLiteral("Average"), QStringLiteral("Median"),
                                    QStringLiteral("Mode")};
    auto *usingParameter = new Parameter(ParameterKind::Selection, QLatin1String(key::Using),
                                         QStringLiteral("Using"), QStringLiteral("Mode"), statistics);
    usingParameter->setToolTip(QStringLiteral(
        "Whether to use the average (mean), median or mode of other non-empty values in the "
        "column.\nAverage and median only work on numerical values."));
    applySavedDefault(useSavedDefaults, usingParameter);
    addParameter(usingParameter);

    const QStringList ofOptions = {QStringLiteral("All rows"),
                                   QStringLiteral("Rows with matching values for:")};
    auto *of = new Parameter(ParameterKind::Selection, QLatin1String(key::Of), QStringLiteral("Of"),
                             ofOptions.first(), ofOptions);
    of->setToolTip(QStringLiteral(
                       "What rows to use when imputing values.\n'%1' uses all non-empty values in "
                       "the same column.\n'%2' uses values in the same column which have matching "
                       "values for the columns selected below. It can be slow for large "
                       "datasets.\nClick the ? button for more details.")
                       .arg(ofOptions.at(0), ofOptions.at(1)));
    applySavedDefault(useSavedDefaults, of);
    addParameter(of);

    auto *matching = new Parameter(ParameterKind::Columns, QLatin1String(key::MatchingColumns),
                                   QStringLiteral("Matching columns"), source);
    addParameter(matching);

    const QStringList matchTypes = {QStringLiteral("Exact match"), QStringLiteral("Best match")};
    auto *matchType = new Parameter(ParameterKind::Selection, QLatin1String(key::MatchType),
                                    QStringLiteral("Matching"), matchTypes.first(), matchTypes);
    matchType->setToolTip(QStringLiteral(
                              "What matches to accept.\n'%1' only uses matches where all values "
                              "in the columns above match.\n'%2' uses the best matches. If there "
                              "are no matches then it uses all non-empty values in the same "
                              "column.\nClick the ? button for more details.")
                              .arg(matchTypes.at(0), matchTypes.at(1)));
    applySavedDefault(useSavedDefaults, matchType);
    addParameter(matchType);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

QList<EnabledOption> TransformImpute::parameterEnabledStates() const
{
    const Parameter *of = parameter(key::Of);
    if (!of)
        return {};
    const int enabled = of->selectedIndex() != 0 ? 1 : 0;
    return {{QLatin1String(key::MatchingColumns), enabled},
            {QLatin1String(key::MatchType), enabled},
            {QLatin1String(key::CaseSensitive), enabled}};
}

void TransformImpute::addCappedWarning(const QString &line)
{
    if (warnings().size() >= warningCap) {
        m_warningCapReached = true;
        return;
    }
    addWarning(line);
    if (warnings().size() >= warningCap)
        m_warningCapReached = true;
}

Dataset TransformImpute::execute(const QList<DataNode *> &inputs)
{
    if (inputs.size() != 1)
        return Dataset();
    const Parameter *columns = parameter(key::Columns);
    const Parameter *usingParameter = parameter(key::Using);
    const Parameter *of = parameter(key::Of);
    MIROVANE_CHECK(columns && usingParameter && of, return Dataset());

    const Dataset &in = inputs.first()->dataset();
    Dataset out = in;
    m_changed = 0;
    m_emptyTotal = 0;
    m_warningCapReached = false;

    QList<int> numbers = columns->columnNumbers(true);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    numbers.erase(std::remove_if(numbers.begin(), numbers.end(),
                                 [&in](int n) { return n < 1 || n > in.columnCount(); }),
                  numbers.end());
    if (numbers.isEmpty()) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    const int statistic = usingParameter->selectedIndex();
    const bool matching = of->selectedIndex() != 0;
    const double span = 1.0 / numbers.size();
    for (int p = 0; p < numbers.size(); ++p) {
        const ColumnIndex column(numbers.at(p) - 1);
        if (matching)
            matchingRows(in, column, statistic, out, p * span, span);
        else
            allRows(in, column, statistic, out, p * span, span);
    }

    if (m_changed == 0)
        setResultMessage(QStringLiteral("No changes"));
    else if (m_changed == m_emptyTotal)
        setResultMessage(QStringLiteral("%1 changed").arg(formatInteger(m_changed, true)));
    else
        setResultMessage(QStringLiteral("%1 changed, %2 left empty")
                             .arg(formatInteger(m_changed, true), formatInteger(m_emptyTotal - m_changed, true)));
    if (m_warningCapReached)
        addWarning(QStringLiteral("\n...etc"));
    return out;
}

void TransformImpute::allRows(const Dataset &in, ColumnIndex column, int statistic, Dataset &out,
                              double progressStart, double progressSpan)
{
    const QString name = in.columnName(column);
    QHash<QString, int> counts;
    QList<double> numbers;
    QVector<int> emptyRows;
    const QLocale locale;
    // Of a mode: while a text met before is found by where it is held (no hash of its characters,
    // and for a compact cell no QString made), counts numbers the texts and rowsOf counts them by
    // their numbers. A column of mostly distinct texts stops looking there after its first cells,
    // as the cache would only grow: counts then counts the texts itself.
    std::vector<int> rowsOf;
    TextIdentityCache<int> byStorage(modeTextsByStorage);
    int lookups = 0;
    int hits = 0;
    bool byStorageUsed = true;
    auto countsFromNumbers = [&] {
        for (auto it = counts.begin(); it != counts.end(); ++it)
            it.value() = rowsOf[size_t(it.value())];
        rowsOf = std::vector<int>();
    };
    auto countText = [&](const CellView &cell) {
        if (!byStorageUsed) {
            cell.withText([&](const QString &text) { ++counts[text]; });
            return;
        }
        ++lookups;
        if (const int *known = byStorage.find(cell)) {
            ++hits;
            ++rowsOf[size_t(*known)];
        } else {
            const int number = cell.withText([&](const QString &text) {
                auto found = counts.constFind(text);
                if (found == counts.cend())
                    found = counts.insert(text, int(rowsOf.size()));
                return found.value();
            });
            if (size_t(number) == rowsOf.size())
                rowsOf.push_back(0);
            ++rowsOf[size_t(number)];
            byStorage.insert(cell, number);
        }
        if (lookups == modeTrialLookups && hits < modeTrialLookups / 16) {
            byStorageUsed = false;
            byStorage.clear();
            countsFromNumbers();
        }
    };
    for (int r = 0; r < in.rowCount(); ++r) {
        const CellView cell = cellView(in, RowIndex(r), column);
        if (cell.isEmpty()) {
            emptyRows.append(r);
            continue;
        }
        if (statistic == Mode) {
            countText(cell);
            continue;
        }
        // The number is read from the cell's characters where they are.
        bool ok = false;
        const double number = parseDoubleWithLocale(locale, cell.chars(), false, false, &ok);
        if (ok)
            numbers.append(number);
    }
    if (byStorageUsed)
        countsFromNumbers();
    const int empty = emptyRows.size();
    m_emptyTotal += empty;
    if (empty == 0) {
        addCappedWarning(QStringLiteral("Column '%1' has no empty values to impute").arg(name));
        return;
    }

    QString value;
    if (statistic == Mode) {
        if (counts.isEmpty()) {
            addCappedWarning(QStringLiteral("No non-empty values in column '%1' to set mode of %2 empty values")
                                 .arg(name, QString::number(empty)));
            return;
        }
        const ModeResult mode = modeOf(counts);
        value = mode.mode;
        addInfoMessage(QStringLiteral("In column '%1' %2 empty value(s) set to mode of '%3', which "
                                      "occurs %4 time(s) in %5 row(s)")
                           .arg(name, QString::number(empty), mode.mode, QString::number(mode.highest),
                                QString::number(in.rowCount())));
        if (mode.tied.size() > 1)
            addCappedWarning(QStringLiteral("%1 values occur %2 time(s) in column '%3' and could be used "
                                            "as the mode value:\n%4\nJust '%5' was used as the mode value")
                                 .arg(mode.tied.size())
                                 .arg(mode.highest)
                                 .arg(name, tiedModesText(mode.tied), mode.mode));
    } else {
        if (numbers.isEmpty()) {
            addCappedWarning(QStringLiteral("No numeric values in column '%1' to set %3 of %2 empty value(s)")
                                 .arg(name, QString::number(empty), statisticWord(statistic)));
            return;
        }
        value = statisticText(statistic, numbers);
        addInfoMessage(QStringLiteral("%2 empty value(s) set to column '%1' %4 of %3")
                           .arg(name, QString::number(empty), value, statisticWord(statistic)));
    }
    for (int k = 0; k < empty; ++k) {
        if (k % 1000 == 0)
            reportProgress(progressStart + progressSpan * k / empty);
        out.setCell(emptyRows.at(k), column, value);
        ++m_changed;
    }
}

void TransformImpute::matchingRows(const Dataset &in, ColumnIndex column, int statistic, Dataset &out,
                                   double progressStart, double progressSpan)
{
    const Parameter *matchingParameter = parameter(key::MatchingColumns);
    const Parameter *matchType = parameter(key::MatchType);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    MIROVANE_CHECK(matchingParameter && matchType && caseParameter, return );
    const QString name = in.columnName(column);

    QList<int> numbers = matchingParameter->columnNumbers(true);
    std::sort(numbers.begin(), numbers.end());
    QList<ColumnIndex> matchColumns;
    for (const int number : qAsConst(numbers))
        if (number >= 1 && number <= in.columnCount() && number - 1 != column.value()
            && (matchColumns.isEmpty() || matchColumns.last().value() != number - 1))
            matchColumns.append(ColumnIndex(number - 1));
    if (matchColumns.isEmpty()) {
        addCappedWarning(QStringLiteral("No columns checked to match against"));
        return;
    }

    QVector<int> emptyRows;
    QVector<int> filledRows;
    for (int r = 0; r < in.rowCount(); ++r)
        (cellView(in, RowIndex(r), column).isEmpty() ? emptyRows : filledRows).append(r);
    const int empty = emptyRows.size();
    m_emptyTotal += empty;
    if (empty == 0) {
        addCappedWarning(QStringLiteral("Column '%1' has no empty values to impute").arg(name));
        return;
    }
    if (filledRows.isEmpty()) {
        addCappedWarning(QStringLiteral("No non-empty values in column '%1' to impute %2 empty values")
                             .arg(name, QString::number(empty)));
        return;
    }

    const bool caseSensitive = caseParameter->boolValue();
    auto keyOf = [&](int row) {
        const RowView cells = rowView(in, RowIndex(row));
        QStringList key;
        key.reserve(matchColumns.size());
        for (const ColumnIndex column : matchColumns)
            key.append(cells.text(column));
        if (!caseSensitive)
            for (QString &text : key)
                text = text.toLower();
        return key;
    };
    // The rows an empty cell matches depend on its key alone, and what they give it on them
    // alone: each set of matched rows is found once and its statistic worked out once, when the
    // first empty cell of it comes, then handed to every other empty cell of it.
    std::vector<std::optional<MatchedValue>> values;
    auto valueOf = [&](int number, const QList<RowIndex> &rows) -> const MatchedValue & {
        std::optional<MatchedValue> &value = values[size_t(number)];
        if (!value)
            value = valueOfRows(in, rows, column, statistic);
        return *value;
    };
    const bool best = matchType->selectedIndex() == 1;
    int imputed = 0;
    auto fill = [&](int row, const MatchedValue &matched) {
        if (imputeFromRows(in, matched, column, out, RowIndex(row), statistic)) {
            ++imputed;
            ++m_changed;
        }
    };
    if (!best) {
        // Exact match: the filled rows grouped by their keys (equal keys found by hashing, the same
        // matches as comparing every pair), each group's rows in row order.
        QHash<QStringList, int> groupOf;
        std::vector<QList<RowIndex>> groups;
        for (int n = 0; n < filledRows.size(); ++n) {
            // A great many filled rows take a while: progress goes out now and then, so that the
            // window answers and a stop comes in.
            if ((n & 16383) == 16383)
                reportStillWorking();
            const int row = filledRows.at(n);
            QStringList key = keyOf(row);
            const auto found = groupOf.constFind(key);
            if (found != groupOf.cend()) {
                groups[size_t(*found)].append(RowIndex(row));
            } else {
                groupOf.insert(std::move(key), int(groups.size()));
                groups.push_back({RowIndex(row)});
            }
        }
        values.resize(groups.size());
        for (int k = 0; k < empty; ++k) {
            if (k % 25 == 0)
                reportProgress(progressStart + progressSpan * k / empty);
            const int row = emptyRows.at(k);
            const int group = groupOf.value(keyOf(row), -1);
            if (group >= 0)
                fill(row, valueOf(group, groups[size_t(group)]));
        }
    } else {
        // Best match: the score of a filled row is the number of matching columns whose texts equal
        // the empty row's. The filled rows of each text of each column are listed, so that a key's
        // scores are counted over the rows sharing a text with it; when none does, every filled row
        // scores 0 and the whole column matches.
        const int filled = filledRows.size();
        const int width = matchColumns.size();
        std::vector<QHash<QString, std::vector<int>>> rowsOfText(static_cast<size_t>(width));
        for (int n = 0; n < filled; ++n) {
            if ((n & 16383) == 16383)
                reportStillWorking();
            const QStringList key = keyOf(filledRows.at(n));
            for (int i = 0; i < width; ++i)
                rowsOfText[size_t(i)][key.at(i)].push_back(n);
        }
        // Each key's value is worked out from its best-scoring rows when the key first comes; the
        // rows themselves are let go at once, for a column of many keys would otherwise keep a
        // great share of the filled rows once per key.
        QHash<QStringList, int> numberOfKey;
        int wholeColumn = -1;
        std::vector<int> scores(size_t(filled), 0);
        std::vector<int> scored;
        qint64 counted = 0;
        // Every filled row, in row order: what a key that shares no text with any of them matches.
        auto allFilled = [&]() {
            QList<RowIndex> rows;
            rows.reserve(filled);
            for (const int filledRow : qAsConst(filledRows))
                rows.append(RowIndex(filledRow));
            return rows;
        };
        // The scored rows of the highest score, in row order; the scores are cleared for the next key.
        auto takeBestScored = [&]() {
            int bestScore = 0;
            for (const int n : scored)
                bestScore = std::max(bestScore, scores[size_t(n)]);
            std::vector<int> kept;
            for (const int n : scored) {
                if (scores[size_t(n)] == bestScore)
                    kept.push_back(n);
                scores[size_t(n)] = 0;
            }
            scored.clear();
            std::sort(kept.begin(), kept.end());
            QList<RowIndex> rows;
            rows.reserve(int(kept.size()));
            for (const int n : kept)
                rows.append(RowIndex(filledRows.at(n)));
            return rows;
        };
        for (int k = 0; k < empty; ++k) {
            if (k % 25 == 0)
                reportProgress(progressStart + progressSpan * k / empty);
            const int row = emptyRows.at(k);
            const QStringList key = keyOf(row);
            const auto known = numberOfKey.constFind(key);
            if (known != numberOfKey.cend()) {
                fill(row, *values[size_t(*known)]);
                continue;
            }
            for (int i = 0; i < width; ++i) {
                const auto found = rowsOfText[size_t(i)].constFind(key.at(i));
                if (found == rowsOfText[size_t(i)].cend())
                    continue;
                for (const int n : *found) {
                    // A key sharing texts with a great many filled rows takes long: progress goes
                    // out again now and then, so that the window answers and a stop comes in.
                    if ((++counted & 16383) == 0)
                        reportStillWorking();
                    if (scores[size_t(n)]++ == 0)
                        scored.push_back(n);
                }
            }
            int number;
            if (scored.empty() && wholeColumn >= 0) {
                number = wholeColumn;
            } else {
                number = int(values.size());
                if (scored.empty())
                    wholeColumn = number;
                values.emplace_back(valueOfRows(in, scored.empty() ? allFilled() : takeBestScored(), column,
                                                statistic));
            }
            numberOfKey.insert(key, number);
            fill(row, *values[size_t(number)]);
        }
    }
    const int notImputed = empty - imputed;
    if (notImputed > 0)
        addCappedWarning(QStringLiteral("%1 empty value(s) not imputed in column '%2'").arg(notImputed).arg(name));
}

TransformImpute::MatchedValue TransformImpute::valueOfRows(const Dataset &in, const QList<RowIndex> &rows,
                                                           ColumnIndex column, int statistic)
{
    MatchedValue matched;
    if (statistic == Mode) {
        QHash<QString, int> counts;
        for (const RowIndex match : rows)
            cellView(in, match, column).withText([&](const QString &text) { ++counts[text]; });
        const ModeResult mode = modeOf(counts);
        matched.found = true;
        matched.value = mode.mode;
        matched.highest = mode.highest;
        matched.tied = mode.tied.size();
        if (matched.tied > 1)
            matched.tiedModes = tiedModesText(mode.tied);
        return matched;
    }
    const QLocale locale;
    QList<double> numbers;
    for (const RowIndex match : rows) {
        bool ok = false;
        const CellView cell = cellView(in, match, column);
        const double number = parseDoubleWithLocale(locale, cell.chars(), false, false, &ok);
        if (ok)
            numbers.append(number);
    }
    if (!numbers.isEmpty()) {
        matched.found = true;
        matched.value = statisticText(statistic, numbers);
    }
    return matched;
}

bool TransformImpute::imputeFromRows(const Dataset &in, const MatchedValue &matched, ColumnIndex column,
                                     Dataset &out, RowIndex row, int statistic)
{
    const QString name = in.columnName(column);
    if (!matched.found) {
        addCappedWarning(QStringLiteral("No matches with numeric values in column '%1' to set %2 of row %3 "
                                        "empty value")
                             .arg(name, statisticWord(statistic), QString::number(row.value() + 1)));
        return false;
    }
    out.setCell(row, column, matched.value);
    if (statistic == Mode && matched.tied > 1)
        addCappedWarning(QStringLiteral("%1 values occur %2 time(s) in column '%3' and could be used "
                                        "as the mode value for row %4:\n%5\nJust '%6' was used as "
                                        "the mode value")
                             .arg(QString::number(matched.tied), QString::number(matched.highest), name,
                                  QString::number(row.value() + 1), matched.tiedModes, matched.value));
    return true;
}
