// TransformUnique: one row per distinct key, the other columns aggregated over each group.
//
// First the options and the aggregation of one group's values (aggregate); then the grouping of
// the rows (GroupRows, groupByKey), the columns' aggregates, sums and extremes worked out per group
// on the cores, the grouping of one key column that adds up as it goes (groupAndAddBySteps) and
// the writing of the groups' rows; execute() last, with the grouping an input reads ahead for it.
#include "transforms/row/TransformUnique.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/DistinctTexts.h"
#include "data/KeyGroups.h"
#include "data/NumberReader.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/RowBuilder.h"
#include "data/RowCopies.h"
#include "data/RowPrefetch.h"
#include "data/ReadTable.h"
#include "data/RowReads.h"
#include "data/StaticTexts.h"
#include "data/TableAccess.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Extremes.h"
#include "transform/MadeWhileRead.h"
#include "transform/Parameter.h"
#include "transform/ParameterValues.h"
#include "transform/UniqueColumnOption.h"
#include "transforms/ColumnsOfInput.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/row/ExpectedGroups.h"
#include "transforms/row/KeptRows.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char ColumnOptions[] = "Column_Options";
constexpr char Delim[] = "Delim";
constexpr char ConcatIgnoreEmpty[] = "Concat_Ignore_Empty";
constexpr char Count[] = "Count";
constexpr char CaseSensitive[] = "Case_Sensitive";
constexpr char Drilldown[] = "Drilldown";
} // namespace key

// The first rows whose key cells tell whether the reader shares their storage.
constexpr int keyStorageTrial = 16384;

bool hasConcatOption(const UniqueColumnOptions &options)
{
    return UniqueColumnOptions::countOption(options, enumToInt(AggregateFunction::Concat)) > 0
           || UniqueColumnOptions::countOption(options, enumToInt(AggregateFunction::ConcatDistinct)) > 0;
}

QString numberText(double value)
{
    return formatDouble(value, false, -1, true);
}

QString numberText(const QLocale &locale, double value)
{
    return formatDoubleWithLocale(locale, value, false, -1, true);
}

// Of count values, the index of the largest (or smallest) number, the first of equals, or -1 when
// none is one; numberAt(i, number) reads value i.
template <typename NumberAt>
int extremeIndex(int count, bool largest, NumberAt numberAt)
{
    double best = Extremes::start(largest);
    int bestIndex = -1;
    for (int i = 0; i < count; ++i) {
        double value = 0;
        if (numberAt(i, value) && Extremes::beyond(largest, value, best)) {
            best = value;
            bestIndex = i;
        }
    }
    return bestIndex;
}

QString extremeNumber(const QLocale &locale, const QStringList &values, bool largest)
{
    const int best = extremeIndex(values.size(), largest, [&](int i, double &value) {
        bool ok = false;
        if (!values.at(i).isEmpty())
            value = parseDoubleWithLocale(locale, values.at(i), false, true, &ok);
        return ok;
    });
    return best < 0 ? QString() : values.at(best);
}

QString extremeDate(const QStringList &values, bool latest, const QString &format)
{
    QDate best;
    int bestIndex = -1;
    for (int i = 0; i < values.size(); ++i) {
        const QDate date = parseDate(values.at(i), format);
        if (date.isValid() && Extremes::beyond(latest, date, best)) {
            best = date;
            bestIndex = i;
        }
    }
    return bestIndex < 0 ? QString() : values.at(bestIndex);
}

QString joined(const QStringList &values, const QString &delimiter, bool ignoreEmpty,
               bool distinct)
{
    QStringList parts;
    QSet<QString> seen;
    for (const QString &value : values) {
        if (ignoreEmpty && value.isEmpty())
            continue;
        if (distinct) {
            if (seen.contains(value))
                continue;
            seen.insert(value);
        }
        parts.append(value);
    }
    return parts.join(delimiter);
}

} // namespace

QSet<QString> TransformUnique::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"duplicates", "maximum", "minimum", "concatenates", "mean", "removes", "keeps", "first",
          "last", "sums", "averages", "unique", "deduplication", "dedupe", "dupe", "same",
          "latest", "aggregates", "delimiters", "groupby", "group_by", "distinct", "rollup",
          "sumif", "flatten"})
        words.insert(QLatin1String(word));
    return words;
}

bool TransformUnique::usesDateFormats() const
{
    const Parameter *options = parameter(key::ColumnOptions);
    if (!options)
        return false;
    const UniqueColumnOptions value = options->uniqueOptionsValue();
    return UniqueColumnOptions::countOption(value, enumToInt(AggregateFunction::Maximum)) > 0
           || UniqueColumnOptions::countOption(value, enumToInt(AggregateFunction::Minimum)) > 0;
}

ColumnsRead TransformUnique::columnsRead(int, const ColumnsRead &used) const
{
    const Parameter *options = parameter(key::ColumnOptions);
    if (!options || used.all)
        return ColumnsRead::everything();
    // The result holds the input's columns where they were, with their identities, and the
    // count after them: a used column of the result is the input's column of that number or id.
    // The groups, and with them the rows, the count, the drill-down and the message, depend on
    // the keys alone; a column combined otherwise reads only its own cells, so one that is not
    // used below need not be read.
    ColumnsRead read = used;
    if (!options->hasPending()) {
        for (const UniqueColumnOption &entry : options->uniqueOptionsValue()) {
            if (entry.option == UniqueColumnOption::KeepUnique)
                read.ids.insert(entry.column);
        }
        return read;
    }
    // Still as the document gave it: the option of every column by number, read as it will be.
    const QString text = options->pendingText();
    const QStringList elements = text.isEmpty() ? QStringList() : ParameterText::split(text);
    for (int i = 0; i < elements.size(); ++i) {
        if (ParameterText::decode(elements.at(i)).toInt() == UniqueColumnOption::KeepUnique)
            read.numbers.insert(i + 1);
    }
    return read;
}

void TransformUnique::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    addParameter(new Parameter(ParameterKind::UniqueOptions, QLatin1String(key::ColumnOptions),
                               QStringLiteral("Column options"), source));

    const QString concatNames = QStringLiteral("'%1' or '%2'")
                                    .arg(QStringLiteral("Concat"), QStringLiteral("Concat distinct"));
    auto *delimiter = new Parameter(ParameterKind::Text, QLatin1String(key::Delim),
                                    QStringLiteral("Concat delimiter"), QStringLiteral(","));
    delimiter->setToolTip(
        QStringLiteral("The delimiter to use between concatenated terms for %1.").arg(concatNames));
    applySavedDefault(useSavedDefaults, delimiter);
    addParameter(delimiter);

    auto *ignoreEmpty = new Parameter(ParameterKind::Bool, QLatin1String(key::ConcatIgnoreEmpty),
                                      QStringLiteral("ignore empty values for concat"), QVariant(false));
    ignoreEmpty->setToolTip(
        QStringLiteral("Check to ignore any empty values for %1.").arg(concatNames));
    applySavedDefault(useSavedDefaults, ignoreEmpty);
    addParameter(ignoreEmpty);

    auto *count = new Parameter(ParameterKind::Bool, QLatin1String(key::Count),
                                QStringLiteral("add count column"), QVariant(false));
    count->setToolTip(QStringLiteral("Check to add an additional column that counts the number of "
                                     "rows that have been replaced with one unique row."));
    applySavedDefault(useSavedDefaults, count);
    addParameter(count);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), QVariant(true));
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive '%1' matching.")
                                  .arg(QStringLiteral("Keep unique")));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    addDrilldownParameter(useSavedDefaults);
}

QList<EnabledOption> TransformUnique::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *options = parameter(key::ColumnOptions);
    if (!options)
        return states;
    const int enabled = hasConcatOption(options->uniqueOptionsValue()) ? 1 : 0;
    states.append({QLatin1String(key::Delim), enabled});
    states.append({QLatin1String(key::ConcatIgnoreEmpty), enabled});
    return states;
}

QString TransformUnique::aggregate(int option, const QStringList &values,
                                   const QString &delimiter, bool ignoreEmpty,
                                   const QString &dateFormat)
{
    return aggregate(QLocale(), option, values, delimiter, ignoreEmpty, dateFormat);
}

QString TransformUnique::aggregate(const QLocale &locale, int option, const QStringList &values,
                                   const QString &delimiter, bool ignoreEmpty, const QString &dateFormat)
{
    const AggregateFunction function = static_cast<AggregateFunction>(option);
    switch (function) {
    case AggregateFunction::KeepUnique:
    case AggregateFunction::KeepFirst:
        return values.isEmpty() ? QString() : values.first();
    case AggregateFunction::KeepLast:
        return values.isEmpty() ? QString() : values.last();
    case AggregateFunction::Sum:
    case AggregateFunction::Average: {
        double sum = 0.0;
        int numbers = 0;
        for (const QString &value : values) {
            if (value.isEmpty())
                continue;
            bool ok = false;
            const double number = parseDoubleWithLocale(locale, value, false, true, &ok);
            if (ok) {
                sum += number;
                ++numbers;
            }
        }
        if (function == AggregateFunction::Sum)
            return numberText(locale, sum);
        return numbers == 0 ? QString() : numberText(locale, sum / numbers);
    }
    case AggregateFunction::Maximum:
    case AggregateFunction::Minimum:
        if (!dateFormat.isEmpty())
            return extremeDate(values, function == AggregateFunction::Maximum, dateFormat);
        return extremeNumber(locale, values, function == AggregateFunction::Maximum);
    case AggregateFunction::Concat:
        return joined(values, delimiter, ignoreEmpty, false);
    case AggregateFunction::ConcatDistinct:
        return joined(values, delimiter, ignoreEmpty, true);
    case AggregateFunction::KeepFirstNonEmpty:
        for (const QString &value : values) {
            if (!value.isEmpty())
                return value;
        }
        return QString();
    case AggregateFunction::KeepLastNonEmpty:
        for (int i = values.size() - 1; i >= 0; --i) {
            if (!values.at(i).isEmpty())
                return values.at(i);
        }
        return QString();
    case AggregateFunction::CountDistinct:
    case AggregateFunction::CountUnique:
    case AggregateFunction::CountDuplicate: {
        QHash<QString, int> occurrences;
        for (const QString &value : values)
            ++occurrences[value];
        if (function == AggregateFunction::CountDistinct)
            return formatIntegerWithLocale(locale, occurrences.size());
        int count = 0;
        for (auto it = occurrences.cbegin(); it != occurrences.cend(); ++it) {
            if ((function == AggregateFunction::CountUnique) == (it.value() == 1))
                ++count;
        }
        return formatIntegerWithLocale(locale, count);
    }
    case AggregateFunction::CountEmpty:
    case AggregateFunction::CountNonEmpty: {
        int empty = 0;
        for (const QString &value : values) {
            if (value.isEmpty())
                ++empty;
        }
        return formatIntegerWithLocale(locale, function == AggregateFunction::CountEmpty ? empty : values.size() - empty);
    }
    case AggregateFunction::SetEmpty: break;
    }
    return QString();
}

namespace {

// How each column of a group's row is made: its option, and the date format of the Maximum and
// Minimum columns that hold dates.
struct ColumnAggregates
{
    std::vector<int> optionOfIndex;
    QVector<QString> dateFormatOfIndex;
};

// The rows of every group, groups in the order of their first rows and each group's rows in row
// order, all in one array: a vector per group would cost an allocation for nearly every row of a
// column of mostly distinct keys. Only the columns that read every member need the array; the
// others take a group's first row and size.
class GroupRows
{
public:
    struct Members
    {
        const int *first;
        const int *last;
        const int *begin() const { return first; }
        const int *end() const { return last; }
    };

    // groupOfRow: each row's group, groups numbered by their first rows.
    GroupRows(const int *groupOfRow, int rowCount, int groupCount, bool withMembers)
        : m_start(size_t(groupCount) + 1, 0), m_first(size_t(groupCount), -1)
    {
        if (Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange) > 1) {
            groupOnCores(groupOfRow, rowCount, withMembers);
            return;
        }
        for (int r = 0; r < rowCount; ++r) {
            const int g = groupOfRow[r];
            if (m_start[size_t(g) + 1]++ == 0)
                m_first[size_t(g)] = r;
        }
        for (size_t g = 1; g < m_start.size(); ++g)
            m_start[g] += m_start[g - 1];
        if (withMembers)
            listMembers(groupOfRow, rowCount);
    }

    // Without members: each group's first row and number of rows.
    GroupRows(std::vector<int> firstRows, const std::vector<int> &sizes)
        : m_start(sizes.size() + 1, 0), m_first(std::move(firstRows))
    {
        for (size_t g = 0; g < sizes.size(); ++g)
            m_start[g + 1] = m_start[g] + sizes[g];
    }

    int size() const { return int(m_start.size()) - 1; }
    int firstRow(size_t g) const { return m_first[g]; }
    int rowCount(size_t g) const { return m_start[g + 1] - m_start[g]; }
    // Only when made with the members.
    Members operator[](size_t g) const
    {
        return {m_members.data() + m_start[g], m_members.data() + m_start[g + 1]};
    }

private:
    // As the constructor's pass over the rows makes them, on every core. Groups are numbered in
    // the order of their first rows, so a row is the first of its group when its group is above
    // every group before it. Each group's size is a sum, the same in any order.
    void groupOnCores(const int *groupOfRow, int rowCount, bool withMembers)
    {
        const int parts = Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange);
        std::vector<int> highestOfPart(size_t(parts), -1);
        Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            int highest = -1;
            for (qint64 r = begin; r < end; ++r) {
                const int g = groupOfRow[r];
                highest = std::max(highest, g);
                __atomic_fetch_add(&m_start[size_t(g) + 1], 1, __ATOMIC_RELAXED);
            }
            highestOfPart[size_t(part)] = highest;
        });
        Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            int highest = -1;
            for (int earlier = 0; earlier < part; ++earlier)
                highest = std::max(highest, highestOfPart[size_t(earlier)]);
            for (qint64 r = begin; r < end; ++r) {
                const int g = groupOfRow[r];
                if (g > highest) {
                    m_first[size_t(g)] = int(r);
                    highest = g;
                }
            }
        });
        for (size_t g = 1; g < m_start.size(); ++g)
            m_start[g] += m_start[g - 1];
        if (withMembers)
            listMembers(groupOfRow, rowCount);
    }

    // Each group's rows in row order, one pass placing each row after the earlier rows of its
    // group (a stable sort of the rows by group on the cores measured slower).
    void listMembers(const int *groupOfRow, int rowCount)
    {
        m_members.resize(size_t(rowCount));
        std::vector<int> next(m_start.begin(), m_start.end() - 1);
        for (int r = 0; r < rowCount; ++r)
            m_members[size_t(next[size_t(groupOfRow[r])]++)] = r;
    }

    std::vector<int> m_start;
    std::vector<int> m_first;
    std::vector<int> m_members;
};

// Numbers written where an array of them starts, for what fills a vector of them.
struct IntArray
{
    int *numbers;
    void resize(size_t) {}
    int &operator[](size_t i) { return numbers[i]; }
};

// Each row's group, groups numbered in the order of their first rows.
struct RowGroups
{
    std::unique_ptr<int[]> groupOfRow;
    int groupCount = 0;
};

// The group of each row by its key; with drilldown, each group's rows become the drilldown of the
// group's row of out.
RowGroups groupByKey(Transform &kind, const Dataset &in, const QList<int> &keyColumns, bool caseSensitive,
                     bool drilldown, Dataset &out)
{
    const int rowCount = in.rowCount();
    // Grouping pass: the first row of every row's key, found on every core, then the groups
    // numbered in order of their first rows. A single key column, the common case, is hashed by
    // its text alone.
    int groupCount = 0;
    std::unique_ptr<int[]> groupOfRow;
    auto group = [&](auto groupsOfKeys, auto keyOf) {
        // Room for the groups taken at once: keys of several columns or of texts stored apart
        // are mostly distinct, and would grow the grouping's index step by step.
        ExpectedGroups::tell(groupsOfKeys, rowCount, keyOf);
        if (!drilldown) {
            // The rows' first rows found block by block, then the groups numbered on every core.
            for (qint64 begin = 0; begin < rowCount; begin += Parallel::rowsPerStep()) {
                const qint64 end = std::min<qint64>(rowCount, begin + Parallel::rowsPerStep());
                groupsOfKeys.addRows(int(begin), int(end), keyOf);
                for (qint64 r = (begin + 999) / 1000 * 1000; r < end; r += 1000)
                    kind.reportProgress(0.5 * double(r) / rowCount);
            }
            groupOfRow.reset(new int[size_t(rowCount)]);
            IntArray numbers{groupOfRow.get()};
            groupCount = Parallel::numberGroups(
                rowCount, [&groupsOfKeys](qint64 r) { return qint64(groupsOfKeys.firstRow(int(r))); }, numbers);
            return;
        }
        // Each row's first row gives way to its group's number in place: a first row comes
        // before the rows of its group, so it has its number by then.
        int *groupOf = groupsOfKeys.firstRows();
        int blockEnd = 0;
        for (int r = 0; r < rowCount; ++r) {
            if (r == blockEnd) {
                blockEnd = int(std::min<qint64>(rowCount, r + Parallel::rowsPerStep()));
                groupsOfKeys.addRows(r, blockEnd, keyOf);
            }
            if (r % 1000 == 0)
                kind.reportProgress(0.5 * r / rowCount);
            const int first = groupOf[r];
            const int g = first == r ? groupCount++ : groupOf[first];
            groupOf[r] = g;
            if (drilldown)
                out.addDrilldownRow(g, -1, r);
        }
        groupOfRow = groupsOfKeys.takeFirstRows();
    };
    if (keyColumns.size() == 1) {
        const int column = keyColumns.first();
        auto cellOf = [&](int r) { return cellOrEmpty(rowView(in, RowIndex(r)), column); };
        if (caseSensitive && !DistinctTexts::mostlyApart(rowCount, keyStorageTrial, cellOf)) {
            // A key of few values, which the reader keeps in one storage each: numbered by
            // ranges of rows, each comparing storages, in the order of their first rows.
            DistinctTexts keys;
            groupOfRow.reset(new int[size_t(rowCount)]);
            int blockEnd = 0;
            for (int r = 0; r < rowCount; ++r) {
                if (r == blockEnd) {
                    blockEnd = int(std::min<qint64>(rowCount, r + Parallel::rowsPerStep()));
                    keys.add(r, blockEnd, cellOf, groupOfRow.get() + r);
                }
                if (r % 1000 == 0)
                    kind.reportProgress(0.5 * r / rowCount);
                if (drilldown)
                    out.addDrilldownRow(groupOfRow[size_t(r)], -1, r);
            }
            return RowGroups{std::move(groupOfRow), keys.size()};
        }
        if (caseSensitive) {
            group(KeyGroups<CellView>(rowCount), [&](int r, CellView &) { return cellOf(r); });
        } else {
            group(KeyGroups<QString>(rowCount), [&](int r, QString &scratch) -> const QString & {
                const CellView cell = cellOf(r);
                scratch = cell.chars().toString().toLower();
                return scratch;
            });
        }
    } else if (caseSensitive) {
        const std::vector<int> cells(keyColumns.begin(), keyColumns.end());
        // Columns of few values each (names, cities): a row's key is one number made of its
        // cells' numbers in their columns.
        std::unique_ptr<quint64[]> numbered(new quint64[size_t(rowCount)]);
        const bool byNumbers = numberCellKeys(
            rowCount, int(cells.size()),
            [&](int r, int k) {
                return cellOrEmpty(rowView(in, RowIndex(r)), ColumnIndex(cells[size_t(k)]));
            },
            numbered.get());
        if (byNumbers) {
            group(KeyGroups<NumberedKey>(rowCount),
                  [&](int r, NumberedKey &) { return NumberedKey{numbered[size_t(r)]}; });
        } else {
            numbered.reset();
            // Keys of several columns are compared in their rows, without a list of copies per row.
            group(KeyGroups<RowCells>(rowCount), [&](int r, RowCells &key) -> const RowCells & {
                key = RowCells{rowView(in, RowIndex(r)), cells.data(), int(cells.size())};
                return key;
            });
        }
    } else {
        group(KeyGroups<QStringList>(rowCount), [&](int r, QStringList &key) -> const QStringList & {
            const RowView row = rowView(in, RowIndex(r));
            key.clear();
            key.reserve(keyColumns.size());
            for (int column : qAsConst(keyColumns)) {
                const CellView cell = cellOrEmpty(row, column);
                key.append(cell.chars().toString().toLower());
            }
            return key;
        });
    }
    return RowGroups{std::move(groupOfRow), groupCount};
}

ColumnAggregates columnAggregates(const Dataset &in, const UniqueColumnOptions &options)
{
    const int columnCount = in.columnCount();
    // Maximum and Minimum compare dates as dates in the columns that hold dates.
    const QHash<ColumnId, int> optionOfColumn = UniqueColumnOptions::optionByColumn(options);
    ColumnAggregates columns;
    std::vector<int> &optionOfIndex = columns.optionOfIndex;
    QVector<QString> &dateFormatOfIndex = columns.dateFormatOfIndex;
    optionOfIndex.assign(size_t(columnCount), UniqueColumnOption::KeepFirst);
    dateFormatOfIndex.resize(columnCount);
    const QStringList dateFormats = Settings::current()->dateFormats();
    for (int c = 0; c < columnCount; ++c) {
        const int option = optionOfColumn.value(in.columnId(c), UniqueColumnOption::KeepFirst);
        optionOfIndex[size_t(c)] = option;
        if (option == enumToInt(AggregateFunction::Maximum) || option == enumToInt(AggregateFunction::Minimum))
            dateFormatOfIndex[c] = Extremes::dateFormat(in, c, dateFormats);
    }

    return columns;
}

bool isSumOrAverage(int option)
{
    return option == enumToInt(AggregateFunction::Sum) || option == enumToInt(AggregateFunction::Average);
}

// The rule rows grouped as they are read keep a column's cells by, for an option whose cell is made
// of a few values per group, however many rows it has; false for the others.
bool keptRule(int option, KeptCells::Rule &rule)
{
    switch (static_cast<AggregateFunction>(option)) {
    case AggregateFunction::KeepLast:
        rule = KeptCells::Last;
        return true;
    case AggregateFunction::KeepFirstNonEmpty:
        rule = KeptCells::FirstFilled;
        return true;
    case AggregateFunction::KeepLastNonEmpty:
        rule = KeptCells::LastFilled;
        return true;
    case AggregateFunction::Maximum:
        rule = KeptCells::Largest;
        return true;
    case AggregateFunction::Minimum:
        rule = KeptCells::Smallest;
        return true;
    case AggregateFunction::CountEmpty:
    case AggregateFunction::CountNonEmpty:
        rule = KeptCells::Filled;
        return true;
    default:
        return false;
    }
}

// How rows grouped as they are read make a column of the option: from the group's first row (no
// cells read), summed or averaged (summed), by the cells it keeps (kept), or empty whatever the
// cells (neither). False for an option that reads every cell of a group.
bool groupsAhead(int option, bool &summed, KeptCells &kept, bool &keeps)
{
    summed = isSumOrAverage(option);
    keeps = keptRule(option, kept.rule);
    // Maximum and Minimum compare dates where the column's type is a date, as over the table.
    kept.datesRead = kept.isExtreme();
    return summed || keeps || option == UniqueColumnOption::KeepUnique || option == UniqueColumnOption::KeepFirst
           || option == enumToInt(AggregateFunction::SetEmpty);
}

// The cells of a column kept by rows grouped as they were read, as the option makes them of every
// member: the cell kept, or the count of the cells that are (not) empty.
QVector<QString> keptTexts(int option, const KeptColumn &kept, const std::vector<int> &sizes)
{
    if (option != enumToInt(AggregateFunction::CountEmpty) && option != enumToInt(AggregateFunction::CountNonEmpty))
        return QVector<QString>(kept.texts.begin(), kept.texts.end());
    QVector<QString> texts(int(sizes.size()));
    for (size_t g = 0; g < sizes.size(); ++g) {
        const qint64 filled = kept.filled[g];
        texts[int(g)] = formatInteger(option == enumToInt(AggregateFunction::CountEmpty) ? sizes[g] - filled : filled);
    }
    return texts;
}

// The sum of each group's numbers in one column, added in the order of the group's rows, and how
// many there were.
struct GroupSums
{
    std::vector<double> sums;
    std::vector<int> numbers;

    void add(int group, double number)
    {
        sums[size_t(group)] += number;
        ++numbers[size_t(group)];
    }
    void addGroup()
    {
        sums.push_back(0.0);
        numbers.push_back(0);
    }
    // The column's text for every group: the sum, or the average of groups with a number.
    QVector<QString> texts(int option) const
    {
        QVector<QString> results(int(sums.size()));
        for (size_t g = 0; g < sums.size(); ++g) {
            if (option == enumToInt(AggregateFunction::Sum))
                results[int(g)] = numberText(sums[g]);
            else if (numbers[g] > 0)
                results[int(g)] = numberText(sums[g] / numbers[g]);
        }
        return results;
    }
};

// A Maximum or Minimum of numbers (not of dates): the member's text whose number is the largest
// or smallest, the first of equals.
bool isNumberExtreme(const ColumnAggregates &columns, int c)
{
    const int option = columns.optionOfIndex[size_t(c)];
    return (option == enumToInt(AggregateFunction::Maximum) ||
            option == enumToInt(AggregateFunction::Minimum)) &&
           columns.dateFormatOfIndex[c].isEmpty();
}

// Whether some column reads every member of a group: one that keeps neither the first row's cell,
// a sum nor an average, nor, where those are found in row order (extremesInRowOrder), a largest or
// smallest number.
bool readsEveryMember(const ColumnAggregates &columns, bool extremesInRowOrder)
{
    for (int c = 0; c < int(columns.optionOfIndex.size()); ++c) {
        const int option = columns.optionOfIndex[size_t(c)];
        if (option != UniqueColumnOption::KeepUnique && option != UniqueColumnOption::KeepFirst
            && !isSumOrAverage(option) && !(extremesInRowOrder && isNumberExtreme(columns, c)))
            return true;
    }
    return false;
}

// Of every group, the row that holds its largest or smallest number in each column that asks for
// one, null for the other columns; -1 for a group with no number.
using ExtremeRows = std::vector<std::unique_ptr<int[]>>;

// The rows of the largest and smallest numbers, found on every core: each range takes blocks of
// groups and goes through the table's rows in order, reading the numbers of its own groups' rows
// alone. The blocks are dealt out in turn: groups numbered by their first rows get smaller the
// later they come, so runs of groups would leave the first range the most rows. A group's rows are so read in row order by one thread, and a later row wins only where
// its number is strictly beyond (the first of equals), as one pass over the rows finds them. All
// such columns are read in the same pass: a row's list is read once for them all.
ExtremeRows findExtremeRows(const Dataset &in, const ColumnAggregates &columns, const RowGroups &groups)
{
    const int columnCount = in.columnCount();
    ExtremeRows extremeRows(static_cast<size_t>(columnCount));
    std::vector<int> extremeColumns;
    std::vector<char> largest;
    for (int c = 0; c < columnCount; ++c) {
        if (!isNumberExtreme(columns, c))
            continue;
        extremeColumns.push_back(c);
        largest.push_back(columns.optionOfIndex[size_t(c)] == enumToInt(AggregateFunction::Maximum) ? 1 : 0);
    }
    if (extremeColumns.empty())
        return extremeRows;
    const qint64 rowCount = in.rowCount();
    const int groupCount = groups.groupCount;
    const size_t found = extremeColumns.size();
    // Filled by the threads, each its own groups', so first touched on every core.
    std::vector<std::unique_ptr<double[]>> best(found);
    for (size_t k = 0; k < found; ++k) {
        best[k].reset(new double[size_t(groupCount)]);
        extremeRows[size_t(extremeColumns[k])].reset(new int[size_t(groupCount)]);
    }
    const int parts = Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange);
    const int *groupOf = groups.groupOfRow.get();
    // Blocks of 64 groups (a few lines of memory of each array), block b taken by range b % parts.
    constexpr int blockShift = 6;
    const int blockCount = int((qint64(groupCount) + (1 << blockShift) - 1) >> blockShift);
    std::vector<unsigned char> rangeOfBlock(size_t(std::max(blockCount, 0)));
    for (int b = 0; b < blockCount; ++b)
        rangeOfBlock[size_t(b)] = static_cast<unsigned char>(b % parts);
    Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64, qint64, int part) {
        for (int b = part; b < blockCount; b += parts) {
            const int low = b << blockShift;
            const int high = int(std::min<qint64>(groupCount, qint64(low) + (1 << blockShift)));
            for (size_t k = 0; k < found; ++k) {
                std::fill(best[k].get() + low, best[k].get() + high, Extremes::start(largest[k]));
                int *bestRow = extremeRows[size_t(extremeColumns[k])].get();
                std::fill(bestRow + low, bestRow + high, -1);
            }
        }
        const NumberReader reader;
        // The rows of this range's groups, a batch at a time: their lists asked for together, so
        // that their misses overlap.
        constexpr int batchSize = 16;
        int batch[batchSize];
        int inBatch = 0;
        auto readBatch = [&]() {
            for (int b = 0; b < inBatch; ++b) {
                const int r = batch[b];
                const int g = groupOf[r];
                const RowView row = rowView(in, RowIndex(r));
                for (size_t k = 0; k < found; ++k) {
                    double number = 0;
                    if (!reader.read(row, extremeColumns[k], number))
                        continue;
                    double &value = best[k][size_t(g)];
                    if (Extremes::beyond(largest[k], number, value)) {
                        value = number;
                        extremeRows[size_t(extremeColumns[k])][size_t(g)] = r;
                    }
                }
            }
            inBatch = 0;
        };
        for (qint64 r = 0; r < rowCount; ++r) {
            if (rangeOfBlock[size_t(groupOf[r] >> blockShift)] != part)
                continue;
            // The list of row r (the helper asks for the row eight after the one it is given).
            if (r >= 8)
                prefetchRowList(in, int(r - 8));
            batch[inBatch++] = int(r);
            if (inBatch == batchSize)
                readBatch();
        }
        readBatch();
    });
    return extremeRows;
}

// The sums and averages of every group in the columns that ask for one; empty for the others.
std::vector<QVector<QString>> numberAggregates(const Dataset &in, const ColumnAggregates &columns,
                                               const RowGroups &groups)
{
    const std::vector<int> &optionOfIndex = columns.optionOfIndex;
    const qint64 rowCount = in.rowCount();
    const int columnCount = in.columnCount();
    const int groupCount = groups.groupCount;
    // Sums and averages read a number from every row: the texts of a step of rows are parsed on
    // every core, one column at a time, then added to their groups in row order, which is each
    // group's own order. Holding one step's numbers, not the table's, keeps the peak low, and
    // the adding goes through the rows in turn rather than jumping from member to member.
    const qint64 step = std::min(rowCount, Parallel::rowsPerStep());
    std::vector<QVector<QString>> numberResults(static_cast<size_t>(columnCount));
    std::unique_ptr<double[]> numberOfRow;
    std::unique_ptr<unsigned char[]> rowHasNumber;
    for (int c = 0; c < columnCount; ++c) {
        const int option = optionOfIndex[size_t(c)];
        if (!isSumOrAverage(option))
            continue;
        if (!numberOfRow) {
            // Filled by the threads, so first touched on every core.
            numberOfRow.reset(new double[size_t(step)]);
            rowHasNumber.reset(new unsigned char[size_t(step)]);
        }
        GroupSums sums{std::vector<double>(size_t(groupCount), 0.0), std::vector<int>(size_t(groupCount), 0)};
        for (qint64 from = 0; from < rowCount; from += step) {
            const qint64 count = std::min(step, rowCount - from);
            Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                const NumberReader reader;
                for (qint64 i = begin; i < end; ++i)
                    rowHasNumber[size_t(i)] = reader.read(rowView(in, RowIndex(int(from + i))), c, numberOfRow[size_t(i)]);
            });
            const int *groupOf = groups.groupOfRow.get() + from;
            for (qint64 i = 0; i < count; ++i) {
                if (rowHasNumber[size_t(i)])
                    sums.add(groupOf[i], numberOfRow[size_t(i)]);
            }
        }
        numberResults[size_t(c)] = sums.texts(option);
    }

    return numberResults;
}

// Groups whose rows are not listed: each one's first row and size, and the texts of the sums and
// averages.
struct CountedGroups
{
    std::vector<int> firstRows;
    std::vector<int> sizes;
    std::vector<QVector<QString>> numberResults;
};

// While every number of a column is whole and their magnitudes add up to less than 2^53, every
// sum of some of them, in any order, is a whole number below 2^53 and so exact in a double: each
// range may add up its own share and the shares be added in turn, with the very sums of adding
// the rows one by one. Once a number breaks that, the column goes back to adding its rows in row
// order.
class WholeNumbers
{
public:
    // The numbers of a range with their sum of magnitudes and how many were not whole. A sum of
    // magnitudes is exact below the limit and, rounded to nearest, never falls below it above.
    void add(double magnitude, int fractions)
    {
        m_magnitude += magnitude;
        m_whole = m_whole && fractions == 0 && m_magnitude < limit;
    }
    bool whole() const { return m_whole; }

private:
    static constexpr double limit = 9007199254740992.0; // 2^53
    double m_magnitude = 0.0;
    bool m_whole = true;
};

// What one range of a step adds to its groups, by their numbers in the range: their rows, and in
// each summed column their numbers' sum, sum of magnitudes, count and how many were not whole.
// Written for every row by the range's thread alone: apart from the others' in memory.
struct alignas(64) RangeTally
{
    struct Numbers
    {
        double sum;
        double magnitude;
        int count;
        int fractions;
    };

    size_t columns = 0;
    std::vector<int> sizes;
    // Group after group, the summed columns of each.
    std::vector<Numbers> numbers;

    void start(size_t summedColumns)
    {
        columns = summedColumns;
        sizes.clear();
        numbers.clear();
    }
    void count(int group)
    {
        if (size_t(group) == sizes.size()) {
            sizes.push_back(0);
            numbers.resize(numbers.size() + columns, Numbers{0.0, 0.0, 0, 0});
        }
        ++sizes[size_t(group)];
    }
    void add(size_t column, int group, double number)
    {
        Numbers &of = numbers[size_t(group) * columns + column];
        of.sum += number;
        of.magnitude += std::fabs(number);
        ++of.count;
        of.fractions += number != std::floor(number) ? 1 : 0;
    }
    const Numbers &at(size_t column, size_t group) const { return numbers[group * columns + column]; }
};

// Groups rows by a key of few values, which the reader keeps in one storage each, and adds up the
// sums and averages on the way, a step of rows at a time: each step's keys are numbered by ranges
// of rows on every core, reading its numbers in the same pass over the rows. A column of whole
// numbers is added up by the ranges (see WholeNumbers); any other has its rows added to their
// groups in row order, which is each group's own order. Only a step's groups and numbers are
// held, not a number per row of the table. With drilldown, each group's rows become the
// drilldown of the group's row of out.
CountedGroups groupAndAddBySteps(Transform &kind, const Dataset &in, int keyColumn, const std::vector<int> &optionOfIndex,
                                 bool drilldown, Dataset &out)
{
    const int rowCount = in.rowCount();
    auto cellOf = [&](int r) { return cellOrEmpty(rowView(in, RowIndex(r)), keyColumn); };
    std::vector<int> summed;
    for (int c = 0; c < int(optionOfIndex.size()); ++c) {
        if (isSumOrAverage(optionOfIndex[size_t(c)]))
            summed.push_back(c);
    }
    const int step = int(std::min<qint64>(rowCount, Parallel::rowsPerStep()));
    std::unique_ptr<int[]> groupOfRow(new int[size_t(std::max(step, 1))]);
    // The numbers of a step, column after column; filled by the threads, so first touched on
    // every core.
    std::unique_ptr<double[]> numbers(new double[summed.size() * size_t(step)]);
    std::unique_ptr<unsigned char[]> hasNumber(new unsigned char[summed.size() * size_t(step)]);
    const size_t rangesAtMost = size_t(Parallel::rangeCount(step, Parallel::minimumRowsPerRange));
    const std::vector<NumberReader> readers(rangesAtMost);
    std::vector<RangeTally> tallies(rangesAtMost);
    CountedGroups groups;
    std::vector<GroupSums> sums(summed.size());
    std::vector<WholeNumbers> wholeSoFar(summed.size());
    std::vector<char> addsRows(summed.size());
    DistinctTexts keys;
    for (int from = 0; from < rowCount; from += step) {
        const int to = int(std::min<qint64>(rowCount, qint64(from) + step));
        for (RangeTally &tally : tallies)
            tally.start(summed.size());
        keys.add(from, to, cellOf, groupOfRow.get(), [&](int r, int part) {
            // The rows' lists are the one miss left per row: asked for ahead.
            prefetchRowList(in, r);
            const RowView row = rowView(in, RowIndex(r));
            const size_t at = size_t(r - from);
            RangeTally &tally = tallies[size_t(part)];
            // Still the group's number in the range.
            const int group = groupOfRow[at];
            tally.count(group);
            for (size_t k = 0; k < summed.size(); ++k) {
                const size_t cell = k * size_t(step) + at;
                hasNumber[cell] = readers[size_t(part)].read(row, summed[k], numbers[cell]);
                if (hasNumber[cell])
                    tally.add(k, group, numbers[cell]);
            }
        });
        for (int r = (from + 999) / 1000 * 1000; r < to; r += 1000)
            kind.reportProgress(0.5 * r / rowCount);
        for (int part = 0; part < keys.partCount(); ++part) {
            const RangeTally &tally = tallies[size_t(part)];
            for (size_t local = 0; local < tally.sizes.size(); ++local) {
                for (size_t k = 0; k < summed.size(); ++k)
                    wholeSoFar[k].add(tally.at(k, local).magnitude, tally.at(k, local).fractions);
            }
        }
        for (size_t k = 0; k < summed.size(); ++k)
            addsRows[k] = !wholeSoFar[k].whole();
        for (int part = 0; part < keys.partCount(); ++part) {
            const RangeTally &tally = tallies[size_t(part)];
            const std::vector<int> &groupOf = keys.numbersOfPart(part);
            for (size_t local = 0; local < tally.sizes.size(); ++local) {
                const int g = groupOf[local];
                if (g == int(groups.sizes.size())) {
                    groups.firstRows.push_back(keys.texts()[size_t(g)].firstPosition);
                    groups.sizes.push_back(0);
                    for (GroupSums &column : sums)
                        column.addGroup();
                }
                groups.sizes[size_t(g)] += tally.sizes[local];
                for (size_t k = 0; k < summed.size(); ++k) {
                    if (addsRows[k])
                        continue;
                    sums[k].sums[size_t(g)] += tally.at(k, local).sum;
                    sums[k].numbers[size_t(g)] += tally.at(k, local).count;
                }
            }
        }
        const bool anyAddsRows = std::find(addsRows.begin(), addsRows.end(), 1) != addsRows.end();
        if (!anyAddsRows && !drilldown)
            continue;
        for (int r = from; r < to; ++r) {
            const size_t at = size_t(r - from);
            const int g = groupOfRow[at];
            for (size_t k = 0; k < summed.size(); ++k) {
                const size_t cell = k * size_t(step) + at;
                if (addsRows[k] && hasNumber[cell])
                    sums[k].add(g, numbers[cell]);
            }
            if (drilldown)
                out.addDrilldownRow(g, -1, r);
        }
    }
    groups.numberResults.resize(optionOfIndex.size());
    for (size_t k = 0; k < summed.size(); ++k)
        groups.numberResults[size_t(summed[k])] = sums[k].texts(optionOfIndex[size_t(summed[k])]);
    return groups;
}

// Whether every column keeps its first row's cell and no count is added: each group's row is then
// its first row as it is.
bool keepsFirstRows(const std::vector<int> &optionOfIndex, bool addCount)
{
    return !addCount && std::all_of(optionOfIndex.begin(), optionOfIndex.end(), [](int option) {
        return option == UniqueColumnOption::KeepUnique || option == UniqueColumnOption::KeepFirst;
    });
}

// One row per group, made by the columns' options, with the group's size when asked. own: the
// input's table when it was taken over (in is then that table), whose group's first rows become
// the groups' rows where they are, their other cells changed; null to make every row anew.
void appendGroupRows(Transform &kind, const Dataset &in, const GroupRows &groups,
                     const ColumnAggregates &columns, const std::vector<QVector<QString>> &numberResults,
                     const QString &delimiter, bool ignoreEmpty, bool addCount, Dataset &out,
                     Dataset *own = nullptr, const ExtremeRows *extremeRows = nullptr)
{
    const int columnCount = in.columnCount();
    const int groupCount = int(groups.size());
    const std::vector<int> &optionOfIndex = columns.optionOfIndex;
    const QVector<QString> &dateFormatOfIndex = columns.dateFormatOfIndex;
    KeptRows groupRows(in, out.columnCount(), groupCount);
    // Where every column keeps the first row's cell, a group's row is its first row as it is,
    // shared with the input instead of built cell by cell.
    if (keepsFirstRows(optionOfIndex, addCount)) {
        for (int g = 0; g < groupCount; ++g) {
            if (g % 1000 == 0)
                kind.reportProgress(0.5 + 0.5 * g / groupCount);
            groupRows.append(in, RowIndex(groups.firstRow(size_t(g))));
        }
        groupRows.moveInto(out);
        return;
    }
    // The cell of column c, not kept from the first row, of group g.
    auto combined = [&](int g, int c, int option, QStringList &values, const NumberReader &reader) -> QString {
        if (!numberResults[size_t(c)].isEmpty())
            return numberResults[size_t(c)].at(g);
        if (extremeRows && (*extremeRows)[size_t(c)]) {
            // Found in row order already: mostly the group's first row, read just before.
            const int row = (*extremeRows)[size_t(c)][size_t(g)];
            return row < 0 ? QString() : cellCopy(in, RowIndex(row), c);
        }
        const bool largest = option == enumToInt(AggregateFunction::Maximum);
        if ((largest || option == enumToInt(AggregateFunction::Minimum)) && dateFormatOfIndex[c].isEmpty()) {
            // As the largest or smallest of the members' texts is found, read in their rows
            // rather than copied into a list: the first of equal numbers.
            const GroupRows::Members members = groups[size_t(g)];
            const int best = extremeIndex(int(members.last - members.first), largest, [&](int i, double &value) {
                return reader.read(rowView(in, RowIndex(members.first[i])), c, value);
            });
            return best < 0 ? QString() : cellCopy(in, RowIndex(members.first[best]), c);
        }
        values.clear();
        for (int r : groups[size_t(g)])
            values.append(cellOrEmpty(rowView(in, RowIndex(r)), c).toString());
        return TransformUnique::aggregate(reader.locale(), option, values, delimiter, ignoreEmpty,
                                          dateFormatOfIndex[c]);
    };
    // The row of group g's largest or smallest number of column c where it was found in row
    // order (-1: the group has none), noExtreme where the column's cell is combined otherwise; the
    // cell is then taken as a view, which a compact row takes by its slot rather than a text copied
    // and encoded again.
    constexpr int noExtreme = std::numeric_limits<int>::min();
    auto extremeRowOf = [&](int g, int c) {
        if (!extremeRows || !(*extremeRows)[size_t(c)] || !numberResults[size_t(c)].isEmpty())
            return noExtreme;
        return (*extremeRows)[size_t(c)][size_t(g)];
    };
    auto extremeCell = [&](int row, int c) {
        return row < 0 ? CellView() : cellOrEmpty(rowView(in, RowIndex(row)), c);
    };
    auto keepsFirst = [&](int c) {
        const int option = optionOfIndex[size_t(c)];
        return option == UniqueColumnOption::KeepUnique || option == UniqueColumnOption::KeepFirst;
    };
    // Counts below the shared numbers' limit take the reader's shared text of the number: the
    // same characters, without a block of their own. Those of the smallest counts, which most
    // groups have, are looked up once.
    std::array<QString, 256> smallCounts;
    if (addCount) {
        for (int count = 0; count < int(smallCounts.size()); ++count)
            smallCounts[size_t(count)] = StaticTexts::number(count);
    }
    auto countText = [&](int g) {
        const int count = groups.rowCount(size_t(g));
        if (count < int(smallCounts.size()))
            return smallCounts[size_t(count)];
        return count < StaticTexts::numberLimit ? StaticTexts::number(count) : QString::number(count);
    };
    // A taken table's group rows are changed where they are first and moved into the result's
    // list only once every one is made: the list is then layered on the store the changes went
    // into and takes each row by its slots. Made before the changes, its store would be the
    // table's store's sibling, which holds none of the changed rows' new texts, and every row
    // would be encoded again on the way in.
    // A group row made anew is made in its place in the result's list: the first row's slots
    // copied as they are, then only the combined cells and the count set. Built cell by cell,
    // every cell kept from the first row became a view (a number's digits written out, a text
    // found in its chunk) only to be encoded back into the same slot.
    RowPlaces madePlaces;
    // The cells of row that the columns' options do not keep from the group's first row: those
    // combined from the members, and the count.
    auto setCombined = [&](RowEditor &row, int g, RowIndex firstRow, QStringList &values, const NumberReader &reader) {
        row.resize(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            if (keepsFirst(c))
                continue;
            // A largest or smallest number found in this very row is the cell it holds: left
            // as it is, without its text's count written twice.
            if (extremeRows && (*extremeRows)[size_t(c)]
                && (*extremeRows)[size_t(c)][size_t(g)] == firstRow.value())
                continue;
            if (const int extreme = extremeRowOf(g, c); extreme != noExtreme)
                row.setText(c, extremeCell(extreme, c));
            else
                row.setText(c, combined(g, c, optionOfIndex[size_t(c)], values, reader));
        }
        if (addCount)
            row.appendText(countText(g));
    };
    auto groupRow = [&](int g, QStringList &values, const NumberReader &reader) {
        const RowIndex firstRow(groups.firstRow(size_t(g)));
        if (!own) {
            prefetchRows(in, firstRow.value());
            const RowView first = rowView(in, firstRow);
            RowEditor row = madePlaces.edit(g);
            row.appendRow(first, std::max(0, out.columnCount() - first.size()));
            setCombined(row, g, firstRow, values, reader);
            return;
        }
        // The group's first row, fitted to the input's width, its combined cells replaced one
        // column at a time: a column's cell is combined from the members' cells of that column
        // alone, this row's among them, before it is replaced. No other group reads this
        // group's rows.
        RowEditor row = editRow(*own, firstRow);
        setCombined(row, g, firstRow, values, reader);
    };
    // Each group's row is made apart from the others, into its place in the result's rows: a
    // step of groups is made by ranges on every core, after the progress a loop over the groups
    // reports.
    RowList made = own ? RowList() : RowList::ofEmptyRows(groupCount, in);
    if (!own)
        madePlaces = made.places();
    // The taken table's list of rows is its own before threads change rows of it, and so is the
    // store its new texts go into: made after the list above, whose store is layered on the
    // table's (a compact table's store takes no texts once another is layered on it).
    if (own)
        RowCopies::makeOwn(*own);
    const qint64 step = Parallel::rowsPerStep();
    for (qint64 from = 0; from < groupCount; from += step) {
        const qint64 to = std::min<qint64>(groupCount, from + step);
        for (qint64 g = (from + 999) / 1000 * 1000; g < to; g += 1000)
            kind.reportProgress(0.5 + 0.5 * double(g) / groupCount);
        Parallel::forRanges(to - from, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            const NumberReader reader;
            QStringList values;
            for (qint64 i = begin; i < end; ++i)
                groupRow(int(from + i), values, reader);
        });
    }
    if (own) {
        // Layered on the store of the changed rows (calling thread): each row moves by its slots.
        made = RowList::ofEmptyRows(groupCount, *own);
        const RowPlaces places = made.places();
        Parallel::forRanges(groupCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 g = begin; g < end; ++g)
                places.set(g, *own, RowIndex(groups.firstRow(size_t(g))));
        });
    }
    groupRows.append(std::move(made));
    groupRows.moveInto(out);
}

// The grouping rows grouped as they are read get, by the positions of the columns and their
// options in column order (a column without one keeps its first row's cell): by the key columns,
// the case counting or not, with the sums and averages and the cells kept of the columns that ask
// for them. False where an option reads every cell of a group.
bool groupingOf(const std::vector<int> &keyColumns, bool caseSensitive, const std::vector<std::pair<int, int>> &options,
                RowGrouping &grouping)
{
    RowGrouping made;
    made.keys = keyColumns;
    made.caseSensitive = caseSensitive;
    for (const auto &column : options) {
        bool summed = false;
        bool keeps = false;
        KeptCells kept;
        kept.column = column.first;
        if (!groupsAhead(column.second, summed, kept, keeps))
            return false;
        if (summed)
            made.summed.push_back(column.first);
        if (keeps)
            made.kept.push_back(kept);
        if (kept.datesRead && made.dateFormats.isEmpty())
            made.dateFormats = Settings::current()->dateFormats();
    }
    grouping = std::move(made);
    return true;
}

// The grouping of a table's columns by their options.
RowGrouping groupingOf(const QList<int> &keyColumns, bool caseSensitive, const std::vector<int> &optionOfIndex)
{
    std::vector<std::pair<int, int>> options;
    for (int c = 0; c < int(optionOfIndex.size()); ++c)
        options.emplace_back(c, optionOfIndex[size_t(c)]);
    RowGrouping grouping;
    groupingOf(std::vector<int>(keyColumns.begin(), keyColumns.end()), caseSensitive, options, grouping);
    return grouping;
}

// One row per group of rows grouped as the input read them, as appendGroupRows makes it of the
// whole table: the groups' first rows stand for the table, and the cells summed, averaged and
// kept, made per group as the rows were read, for the members.
void appendGroupsRead(Transform &kind, const Dataset &in, const GroupedRows &read, const RowGrouping &grouping,
                      const ColumnAggregates &columns, const QString &delimiter, bool ignoreEmpty, bool addCount,
                      Dataset &out)
{
    Dataset firsts;
    ReadTable::Rows rows;
    rows.reserve(int(read.firstRows.size()));
    for (const QStringList &row : read.firstRows)
        rows.append(row);
    ReadTable::takeRows(firsts, in.columnCount(), std::move(rows));
    std::vector<int> firstRows(read.firstRows.size());
    std::iota(firstRows.begin(), firstRows.end(), 0);
    const GroupRows groups(std::move(firstRows), read.sizes);
    std::vector<QVector<QString>> numberResults(columns.optionOfIndex.size());
    for (size_t k = 0; k < grouping.summed.size(); ++k) {
        const size_t c = size_t(grouping.summed[k]);
        const GroupSums sums{read.sums[k], read.numbers[k]};
        numberResults[c] = sums.texts(columns.optionOfIndex[c]);
    }
    for (size_t k = 0; k < grouping.kept.size(); ++k) {
        const size_t c = size_t(grouping.kept[k].column);
        numberResults[c] = keptTexts(columns.optionOfIndex[c], read.kept[k], read.sizes);
    }
    for (size_t c = 0; c < numberResults.size(); ++c) {
        if (columns.optionOfIndex[c] == enumToInt(AggregateFunction::SetEmpty))
            numberResults[c] = QVector<QString>(int(read.firstRows.size()));
    }
    appendGroupRows(kind, firsts, groups, columns, numberResults, delimiter, ignoreEmpty, addCount, out);
}

} // namespace

int TransformUnique::cellsAddedInPlace(int input, const QList<int> &) const
{
    const Parameter *count = parameter(key::Count);
    return input != 0 ? -1 : count && count->boolValue() ? 1 : 0;
}

Dataset TransformUnique::execute(const QList<DataNode *> &inputs)
{
    // Rows grouped as they were read serve this run alone.
    const std::shared_ptr<const GroupedRows> &groupedAhead = madeWhileRead().groups;
    Dataset out;
    const Parameter *optionsParameter = parameter(key::ColumnOptions);
    const Parameter *delimiterParameter = parameter(key::Delim);
    const Parameter *ignoreEmptyParameter = parameter(key::ConcatIgnoreEmpty);
    const Parameter *countParameter = parameter(key::Count);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    const Parameter *drilldownParameter = parameter(key::Drilldown);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(optionsParameter && delimiterParameter && ignoreEmptyParameter && countParameter &&
                       caseParameter && drilldownParameter,
                   return out);
    const Dataset &in = inputs.first()->dataset();
    const int rowCount = in.rowCount();
    const int columnCount = in.columnCount();

    const UniqueColumnOptions options = optionsParameter->uniqueOptionsValue();
    QList<int> keyColumns;
    const QList<ColumnId> keyIds =
        UniqueColumnOptions::columnsWithOption(options, UniqueColumnOption::KeepUnique);
    for (const ColumnId &id : keyIds) {
        const ColumnIndex index = in.indexOfColumnId(id);
        if (index.isValid())
            keyColumns.append(index.value());
    }
    if (keyColumns.isEmpty()) {
        MIROVANE_CHECK(!groupedAhead, return out);
        out = in;
        out.clearDrilldown();
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    const QString delimiter = delimiterParameter->stringValue();
    const bool ignoreEmpty = ignoreEmptyParameter->boolValue();
    const bool addCount = countParameter->boolValue();
    const bool drilldown = drilldownParameter->boolValue();
    const bool caseSensitive = caseParameter->boolValue();

    QList<ColumnId> ids = in.columnIds();
    if (addCount) {
        out.setColumnCount(columnCount + 1);
        out.setHeader(in.columnNames() << QStringLiteral("Count"));
        ids.append(ColumnId());
    } else {
        out.setColumnCount(columnCount);
        if (in.hasHeader())
            out.setHeader(in.header());
    }
    out.setColumnIds(ids);

    const ColumnAggregates columns = columnAggregates(in, options);
    // The columns that keep neither the first row's cell nor a sum or an average read every
    // member of a group.
    const std::vector<int> &optionOfIndex = columns.optionOfIndex;
    const bool readsMembers = readsEveryMember(columns, false);
    auto cellOfKey = [&](int r) { return cellOrEmpty(rowView(in, RowIndex(r)), keyColumns.first()); };
    // The grouping, the groups' numbers and extremes and their rows are each made in steps over
    // every row.
    const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
    if (groupedAhead) {
        // The input's rows are gone: grouped on other terms they could not be grouped again.
        MIROVANE_CHECK(!drilldown && groupingOf(keyColumns, caseSensitive, optionOfIndex) == madeWhileRead().grouping,
                       return Dataset());
        appendGroupsRead(*this, in, *groupedAhead, madeWhileRead().grouping, columns, delimiter, ignoreEmpty, addCount, out);
    } else {
        // Once grouped, an input's table offered to this kind is taken over where each group's row
        // is made of its first row rather than shared: the first rows then become the result's
        // rows where they are. Only a run that frees the table right after gives it: one that
        // keeps it to its end keeps its rows as they were read.
        auto takeInput = [&]() {
            DataNode *node = inputs.first();
            const bool take = !keepsFirstRows(optionOfIndex, addCount) && node->isClearedAfterOffer();
            return std::make_unique<InputTable>(node, take);
        };
        if (!readsMembers && keyColumns.size() == 1 && caseSensitive
            && !DistinctTexts::mostlyApart(rowCount, keyStorageTrial, cellOfKey)) {
            CountedGroups counted = groupAndAddBySteps(*this, in, keyColumns.first(), optionOfIndex, drilldown, out);
            const GroupRows groups(std::move(counted.firstRows), counted.sizes);
            const std::unique_ptr<InputTable> source = takeInput();
            appendGroupRows(*this, source->table(), groups, columns, counted.numberResults, delimiter, ignoreEmpty,
                            addCount, out, source->own());
        } else {
            RowGroups rowGroups = groupByKey(*this, in, keyColumns, caseSensitive, drilldown, out);
            const std::vector<QVector<QString>> numberResults = numberAggregates(in, columns, rowGroups);
            const ExtremeRows extremeRows = findExtremeRows(in, columns, rowGroups);
            // The largest and smallest numbers are found in the order of the rows too: only the
            // other columns that read every member need the groups' lists of members.
            const bool listsMembers = readsEveryMember(columns, true);
            const GroupRows groups(rowGroups.groupOfRow.get(), rowCount, rowGroups.groupCount, listsMembers);
            rowGroups.groupOfRow.reset();
            const std::unique_ptr<InputTable> source = takeInput();
            appendGroupRows(*this, source->table(), groups, columns, numberResults, delimiter, ignoreEmpty,
                            addCount, out, source->own(), &extremeRows);
        }
    }

    const qint64 removed = (groupedAhead ? groupedAhead->rows : rowCount) - out.rowCount();
    setResultMessage(removed == 0 ? QStringLiteral("No changes")
                                  : QStringLiteral("%1 row(s) removed")
                                        .arg(formatInteger(removed, true)));
    return out;
}

bool TransformUnique::groupingAhead(int inputId, RowGrouping &grouping) const
{
    const Parameter *optionsParameter = parameter(key::ColumnOptions);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    const Parameter *drilldown = parameter(key::Drilldown);
    if (!optionsParameter || !caseSensitive || !drilldown || drilldown->boolValue())
        return false;
    // A document's text holds an option for each of the input's columns.
    const QString text = optionsParameter->pendingText();
    const UniqueColumnOptions options =
        optionAsRead(*optionsParameter, inputId, text.isEmpty() ? 0 : ParameterText::Elements(text).size())
            ->uniqueOptionsValue();
    constexpr int widest = 1 << 16;
    auto positionOf = [&](const ColumnId &id) { return positionInInput(id, inputId, widest); };
    std::vector<int> keys;
    for (const ColumnId &id : UniqueColumnOptions::columnsWithOption(options, UniqueColumnOption::KeepUnique)) {
        const int position = positionOf(id);
        if (position < 0)
            return false;
        keys.push_back(position);
    }
    if (keys.empty())
        return false;
    // The columns whose cells are read, by position: the others keep their first row's cells.
    std::vector<std::pair<int, int>> read;
    const QHash<ColumnId, int> optionOfColumn = UniqueColumnOptions::optionByColumn(options);
    for (auto it = optionOfColumn.cbegin(); it != optionOfColumn.cend(); ++it) {
        if (it.value() == UniqueColumnOption::KeepUnique || it.value() == UniqueColumnOption::KeepFirst
            || it.value() == enumToInt(AggregateFunction::SetEmpty))
            continue;
        const int position = positionOf(it.key());
        if (position < 0)
            return false;
        read.emplace_back(position, it.value());
    }
    std::sort(read.begin(), read.end());
    return groupingOf(keys, caseSensitive->boolValue(), read, grouping);
}
