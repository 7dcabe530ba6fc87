// TransformPivot: a cross table: the value combinations of some columns become rows, those of
// others columns, and each cell summarises a third column over its rows, with totals and drilldown
// on request. Keys are numbered on the cores (KeyNumbers, PairNumbers) and summarised in one pass;
// sums, averages, counts and extremes can also come grouped as the input reads its rows.
#include "transforms/analysis/TransformPivot.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/DistinctTexts.h"
#include "data/HashSlots.h"
#include "data/KeyGroups.h"
#include "data/NumberReader.h"
#include "data/Parallel.h"
#include "data/RowBuilder.h"
#include "data/Statistics.h"
#include "data/TableAccess.h"
#include "data/UninitialisedAllocator.h"
#include "transform/DataNode.h"
#include "transform/Extremes.h"
#include "transform/MadeWhileRead.h"
#include "transform/Parameter.h"
#include "transform/ParameterValues.h"
#include "transform/SortColumn.h"
#include "transforms/analysis/AnalysisSupport.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Rows[] = "Rows";
constexpr char Columns[] = "Columns";
constexpr char Totals[] = "Totals";
constexpr char Sum[] = "Sum";
constexpr char SummarizeAs[] = "Summarize_As";
constexpr char NonCalc[] = "Non_Calc";
constexpr char TotalType[] = "Total_Type";
constexpr char Delimiter[] = "Delimiter";
constexpr char Drilldown[] = "Drilldown";
} // namespace key

const char *const parameterKeys[] = {key::Rows,        key::Columns,   key::Sum,
                                     key::SummarizeAs, key::NonCalc,   key::Totals,
                                     key::TotalType,   key::Delimiter, key::Drilldown};

const QString emptyLabel = QStringLiteral("(Empty)");
// Values that are no numbers listed among the warnings; the others are counted.
constexpr int listedProblems = 4;
// Table rows after which keys grouped ahead are judged: a pivot's cells may number some
// thousands before they repeat.
constexpr qint64 cellsJudgedAfterRows = qint64(1) << 18;

bool readsNumbers(int function)
{
    return function >= TransformPivot::Sum && function <= TransformPivot::StandardDeviation;
}

bool keepsNumberList(int function)
{
    return function == TransformPivot::Median || function == TransformPivot::Mode
           || function == TransformPivot::StandardDeviation;
}

QString numberText(double value)
{
    return formatDouble(value, false, -1, true);
}

// The running summary of the values that fall into one cell, one row key, one column key or the
// whole table. Sums, extremes and counts are kept as they go, in row order, so they equal the
// list statistics over the same values; only the functions that need every number keep them.
struct Summary
{
    qint64 texts = 0;
    qint64 numbers = 0;
    qint64 distinct = 0;
    double sum = 0.0;
    double minimum = Extremes::start(false);
    double maximum = Extremes::start(true);
    QList<double> values;
    QList<RowIndex> rows;

    void addNumber(double value, bool keepList)
    {
        ++numbers;
        sum += value;
        if (Extremes::beyond(false, value, minimum))
            minimum = value;
        if (Extremes::beyond(true, value, maximum))
            maximum = value;
        if (keepList)
            values.append(value);
    }
    // Adds the counts and extremes of other values, the summary of those values together being
    // made of theirs in any order (not so the sum, whose additions would come in another order).
    void addCounted(const Summary &other)
    {
        texts += other.texts;
        numbers += other.numbers;
        if (Extremes::beyond(false, other.minimum, minimum))
            minimum = other.minimum;
        if (Extremes::beyond(true, other.maximum, maximum))
            maximum = other.maximum;
    }

    QString text(int function) const
    {
        switch (function) {
        case TransformPivot::Sum:
            return numberText(sum);
        case TransformPivot::Minimum:
            return numberText(numbers > 0 ? minimum : 0.0);
        case TransformPivot::Maximum:
            return numberText(numbers > 0 ? maximum : 0.0);
        case TransformPivot::Average:
            return numberText(numbers > 0 ? sum / double(numbers) : 0.0);
        case TransformPivot::Median:
            return numberText(listMedian(values));
        case TransformPivot::Mode:
            return formatDoubleList(listModes(values));
        case TransformPivot::StandardDeviation:
            return numberText(listStdDev(0, values, nullptr));
        case TransformPivot::Count:
            return formatInteger(texts);
        case TransformPivot::CountDistinct:
            return formatInteger(distinct);
        default:
            return QString();
        }
    }
};

// The first cells of a key column looked at to tell whether the reader shares its texts.
constexpr int keyStorageTrial = 16384;

// Gives every distinct combination of texts in a list of columns a dense number, in the order
// the combinations first come among the rows numbered, without building a list per row: each
// column's rows are grouped by equal texts on the cores, and a combination is numbered by
// chaining the groups of its parts. A key's texts are read back from the first row numbered
// with it.
class KeyNumbers
{
public:
    explicit KeyNumbers(const QList<ColumnIndex> &columns, int rowCount)
        : m_columns(columns), m_levels(size_t(columns.size())), m_chains(size_t(columns.size())),
          m_rowCount(rowCount)
    {
    }

    // Groups the rows [begin, end), which follow the rows grouped before; number() may then be
    // asked for any of them.
    void group(const Dataset &in, int begin, int end)
    {
        for (int level = 0; level < m_columns.size(); ++level) {
            const int column = m_columns.at(level).value();
            auto cellAt = [&in, column](int r) { return cellView(in, RowIndex(r), ColumnIndex(column)); };
            Level &of = m_levels[size_t(level)];
            if (!of.groups && !of.texts) {
                // A column whose texts the reader shares (few values) is numbered by their
                // storages, into a number per row; one of mostly distinct values by its texts'
                // characters. Either way a group is known by its first row's text.
                if (DistinctTexts::mostlyApart(m_rowCount, keyStorageTrial, cellAt)) {
                    of.groups = std::make_unique<KeyGroups<CellView>>(m_rowCount);
                } else {
                    of.texts = std::make_unique<DistinctTexts>();
                    of.numberOfRow.reset(new int[size_t(std::max(m_rowCount, 1))]);
                }
            }
            if (of.groups) {
                of.groups->addRows(begin, end, [&cellAt](int r, CellView &) { return cellAt(r); });
            } else {
                of.texts->add(begin, end, cellAt, of.numberOfRow.get() + begin);
            }
        }
        if (m_columns.size() == 1) {
            const Level &only = m_levels.front();
            m_numberOfGroup.resize(only.groups ? size_t(m_rowCount) : size_t(only.texts->size()), -1);
        }
    }

    int number(int row)
    {
        const int levels = m_columns.size();
        if (levels == 0) {
            if (m_firstRows.empty())
                m_firstRows.push_back(row);
            return 0;
        }
        const int firstOfText = m_levels.front().groupOf(row);
        if (levels == 1) {
            int &number = m_numberOfGroup[size_t(firstOfText)];
            if (number < 0) {
                number = count();
                m_firstRows.push_back(row);
            }
            return number;
        }
        int id = firstOfText;
        bool added = false;
        for (int level = 1; level < levels; ++level) {
            const int part = m_levels[size_t(level)].groupOf(row);
            const quint64 chained = (quint64(quint32(id)) << 32) | quint32(part);
            auto &chain = m_chains[size_t(level)];
            auto found = chain.constFind(chained);
            added = found == chain.cend();
            if (added)
                found = chain.insert(chained, chain.size());
            id = found.value();
        }
        if (added)
            m_firstRows.push_back(row);
        return id;
    }

    int count() const { return int(m_firstRows.size()); }
    const QList<ColumnIndex> &columns() const { return m_columns; }

    QStringList texts(const Dataset &in, int key) const
    {
        QStringList parts;
        for (ColumnIndex column : m_columns)
            parts.append(cellCopy(in, RowIndex(m_firstRows[size_t(key)]), column));
        return parts;
    }

private:
    // The groups of one key column's texts: each row's group is known by a number of its own
    // text's group (the group's first row, or the text's number in the order texts first come).
    struct Level
    {
        std::unique_ptr<KeyGroups<CellView>> groups;
        std::unique_ptr<DistinctTexts> texts;
        std::unique_ptr<int[]> numberOfRow;

        int groupOf(int row) const { return groups ? groups->firstRow(row) : numberOfRow[size_t(row)]; }
    };

    QList<ColumnIndex> m_columns;
    std::vector<Level> m_levels;
    // With one column: the key number of each group, by its group's number.
    std::vector<int> m_numberOfGroup;
    std::vector<QHash<quint64, int>> m_chains;
    std::vector<int> m_firstRows;
    int m_rowCount;
};

QList<ColumnIndex> resolveColumns(const Parameter *parameter, const Dataset &in)
{
    QList<ColumnIndex> columns;
    const QList<SortColumn> entries = parameter->sortColumnsValue();
    for (const SortColumn &entry : entries) {
        if (entry.column.isNull())
            continue;
        const ColumnIndex index = in.indexOfColumnId(entry.column);
        if (index.isValid() && index.value() < in.columnCount())
            columns.append(index);
    }
    return columns;
}

QStringList namesOf(const Dataset &in, const QList<ColumnIndex> &columns)
{
    QStringList names;
    for (ColumnIndex column : columns)
        names.append(in.columnName(column));
    return names;
}

// Key texts joined for a header or a label, each empty part shown as "(Empty)".
QString joinedKey(QStringList parts, const QString &delimiter)
{
    for (QString &part : parts) {
        if (part.isEmpty())
            part = emptyLabel;
    }
    return parts.join(delimiter);
}

// Key positions in ascending order of their texts, compared part by part as plain UTF-16 text.
std::vector<int> sortedKeys(const std::vector<QStringList> &texts)
{
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const QStringList &left = texts[size_t(a)];
        const QStringList &right = texts[size_t(b)];
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    });
    return order;
}

inline quint64 pairKey(int a, int b)
{
    return (quint64(quint32(a)) << 32) | quint32(b);
}

// Numbers the pairs of a row key and a column key in the order they first come, through a flat
// table of slots: one lookup per row of the input, where a hash of nodes misses the caches.
class PairNumbers
{
public:
    int number(int rowKey, int columnKey, bool &added)
    {
        const quint64 key = pairKey(rowKey, columnKey);
        const int next = int(m_keys.size());
        // The high half of a multiplicative hash mixes both keys into the low bits the slots use.
        const uint hash = uint((key * Q_UINT64_C(0x9E3779B97F4A7C15)) >> 32);
        const int found = m_slots.findOrInsert(hash, next, [&](int item) { return m_keys[size_t(item)] == key; });
        added = found < 0;
        if (found >= 0)
            return found;
        m_keys.push_back(key);
        return next;
    }
    int count() const { return int(m_keys.size()); }
    int rowKeyOf(int pair) const { return int(m_keys[size_t(pair)] >> 32); }
    int columnKeyOf(int pair) const { return int(quint32(m_keys[size_t(pair)])); }

private:
    std::vector<quint64> m_keys;
    HashSlots m_slots;
};

} // namespace

QSet<QString> TransformPivot::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"pivots", "summarises", "tables", "totals", "minimum", "maximum", "averages",
                             "mean", "median", "mode", "standard", "deviation", "crosstabs", "counts",
                             "distinct", "sumif"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformPivot::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *pivotColumns = new Parameter(ParameterKind::PivotColumns, QLatin1String(key::Rows),
                                       QStringLiteral("Pivot columns"), source);
    pivotColumns->setEntriesRequired(true);
    pivotColumns->setToolTip(QStringLiteral("Column(s) in the input dataset that will be used to create "
                                            "columns in the pivot table."));
    addParameter(pivotColumns);

    auto *pivotRows = new Parameter(ParameterKind::PivotColumns, QLatin1String(key::Columns),
                                    QStringLiteral("Pivot rows"), source);
    pivotRows->setEntriesRequired(true);
    pivotRows->setToolTip(QStringLiteral("Column(s) in the input dataset that will be used to create "
                                         "rows in the pivot table."));
    addParameter(pivotRows);

    auto *values =
        new Parameter(ParameterKind::Column, QLatin1String(key::Sum), QStringLiteral("Values"), source);
    values->setToolTip(QStringLiteral("The column in the input dataset that will be used for values in "
                                      "the pivot table."));
    addParameter(values);

    auto *function =
        new Parameter(ParameterKind::Selection, QLatin1String(key::SummarizeAs),
                      QStringLiteral("Summarize by"), QStringLiteral("Sum"),
                      QStringList{QStringLiteral("Sum"), QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                                  QStringLiteral("Average"), QStringLiteral("Median"), QStringLiteral("Mode"),
                                  QStringLiteral("Standard deviation"), QStringLiteral("Count"),
                                  QStringLiteral("Count distinct")});
    function->setToolTip(QStringLiteral("How to summarize values.\nClick the ? button for more details."));
    applySavedDefault(useSavedDefaults, function);
    addParameter(function);

    auto *nonCalculated = new Parameter(ParameterKind::Selection, QLatin1String(key::NonCalc),
                                        QStringLiteral("Set non-calculated"), QStringLiteral("Zero"),
                                        QStringList{QStringLiteral("Zero"), QStringLiteral("Empty")});
    nonCalculated->setToolTip(QStringLiteral("How to set values not calculated by the pivot."));
    applySavedDefault(useSavedDefaults, nonCalculated);
    addParameter(nonCalculated);

    auto *totals = new Parameter(ParameterKind::Bool, QLatin1String(key::Totals),
                                 QStringLiteral("add totals"), QVariant(true));
    totals->setToolTip(QStringLiteral("Check to add row and/or column totals."));
    applySavedDefault(useSavedDefaults, totals);
    addParameter(totals);

    auto *totalType = new Parameter(
        ParameterKind::Selection, QLatin1String(key::TotalType), QStringLiteral("Total by"),
        QStringLiteral("Rows and columns"),
        QStringList{QStringLiteral("Rows and columns"), QStringLiteral("Rows"), QStringLiteral("Columns")});
    totalType->setToolTip(QStringLiteral("Whether to total by rows, columns or both."));
    applySavedDefault(useSavedDefaults, totalType);
    addParameter(totalType);

    auto *delimiter = new Parameter(ParameterKind::Text, QLatin1String(key::Delimiter),
                                    QStringLiteral("Delimiter"), QStringLiteral("/"));
    delimiter->setToolTip(QStringLiteral("Delimiter to separate column names."));
    applySavedDefault(useSavedDefaults, delimiter);
    addParameter(delimiter);

    addDrilldownParameter(useSavedDefaults);
}

void TransformPivot::bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded)
{
    Q_UNUSED(connectionAdded);
    // Without an input the choices keep their source, so that reconnecting finds them again.
    if (inputs.isEmpty())
        return;
    for (const char *key : {"Rows", "Columns", "Sum"}) {
        if (Parameter *bound = parameter(QLatin1String(key)))
            bound->setColumnSource(inputs.first(), true);
    }
}

QList<EnabledOption> TransformPivot::parameterEnabledStates() const
{
    const Parameter *pivotColumns = parameter(key::Rows);
    const Parameter *pivotRows = parameter(key::Columns);
    const Parameter *totals = parameter(key::Totals);
    if (!pivotColumns || !pivotRows || !totals)
        return {};
    const int columnEntries = pivotColumns->sortColumnsValue().size();
    const int rowEntries = pivotRows->sortColumnsValue().size();
    return {
        {QLatin1String(key::TotalType), totals->boolValue() && columnEntries >= 1 && rowEntries >= 1 ? 1 : 0},
        {QLatin1String(key::Delimiter), columnEntries > 1 || rowEntries > 1 ? 1 : 0}};
}

namespace {

// The options that shape the table, read once.
struct PivotOptions
{
    int function = 0;
    QString grandLabel;
    // Pairs of keys without values show 0 rather than nothing.
    bool zeroFill = true;
    bool totals = false;
    int totalType = 0;
    QString delimiter;
    bool drilldown = false;
};

// Which totals the table shows: a single result row or column makes its total a repeat of itself.
struct ShownTotals
{
    ShownTotals(const PivotOptions &options, const QList<ColumnIndex> &rowKeyColumns,
                const QList<ColumnIndex> &columnKeyColumns)
        : row(options.totals), column(options.totals)
    {
        if (!options.totals)
            return;
        if (rowKeyColumns.isEmpty())
            row = false;
        else if (columnKeyColumns.isEmpty())
            column = false;
        else if (options.totalType == 1)
            row = false;
        else if (options.totalType == 2)
            column = false;
    }
    // The total row shows the column keys' summaries; the total column the row keys'; both, the
    // summary of all values.
    bool row;
    bool column;
};

// The summary of every pair of keys met, of every row key, of every column key and of all values.
struct PivotSummaries
{
    PairNumbers cellNumbers;
    std::vector<Summary> cells;
    std::vector<Summary> rowSummaries;
    std::vector<Summary> columnSummaries;
    Summary all;
};

// What the pass over the rows gathered: the keys met, and their summaries.
struct PivotScan : PivotSummaries
{
    PivotScan(const QList<ColumnIndex> &rowKeyColumns, const QList<ColumnIndex> &columnKeyColumns, int rowCount)
        : rowKeys(rowKeyColumns, rowCount), columnKeys(columnKeyColumns, rowCount)
    {}

    KeyNumbers rowKeys;
    KeyNumbers columnKeys;
};

// The texts of every key numbered, by number.
std::vector<QStringList> keyTexts(const KeyNumbers &keys, const Dataset &in)
{
    std::vector<QStringList> texts(static_cast<size_t>(keys.count()));
    for (int k = 0; k < keys.count(); ++k)
        texts[size_t(k)] = keys.texts(in, k);
    return texts;
}

// One pass over the rows; each key and each pair is summarised as it goes. Values that should
// be numbers and are not are listed as problems.
void summarizeRows(Transform &kind, const Dataset &in, ColumnIndex valuesColumn, const PivotOptions &options,
                   AnalysisSupport::ProblemList &problems, PivotScan &scan)
{
    const int function = options.function;
    const bool drilldown = options.drilldown;
    const bool numeric = readsNumbers(function);
    // Lists of numbers are kept only for the summaries the table shows: the medians of a total
    // that is left out would cost a copy of every number and a sort.
    const bool keepList = keepsNumberList(function);
    const ShownTotals shown(options, scan.rowKeys.columns(), scan.columnKeys.columns());
    const bool keepLists[] = {keepList, keepList && shown.column, keepList && shown.row,
                              keepList && shown.row && shown.column};
    const bool distinct = function == TransformPivot::CountDistinct;
    KeyNumbers &rowKeys = scan.rowKeys;
    KeyNumbers &columnKeys = scan.columnKeys;
    PairNumbers &cellNumbers = scan.cellNumbers;
    std::vector<Summary> &cells = scan.cells;
    std::vector<Summary> &rowSummaries = scan.rowSummaries;
    std::vector<Summary> &columnSummaries = scan.columnSummaries;
    Summary &all = scan.all;
    QHash<QString, int> valueNumbers;
    QSet<quint64> cellValues;
    QSet<quint64> rowValues;
    QSet<quint64> columnValues;

    const QString valuesName = in.columnName(valuesColumn);
    const int rows = in.rowCount();
    // A step of rows at a time, the keys are grouped and the numbers read in ranges on the cores,
    // each range with its own reader and locale (every QLocale() takes a global lock), shared
    // numbers known by their storage; the summaries then take them in row order on this thread,
    // so that every sum adds up as on one thread.
    const qint64 step = Parallel::rowsPerStep();
    // Written for every row of a step by the thread that reads it.
    FilledVector<double> stepNumbers;
    FilledVector<char> stepIsNumber;
    for (qint64 first = 0; first < rows; first += step) {
        const int last = int(std::min<qint64>(rows, first + step));
        rowKeys.group(in, int(first), last);
        columnKeys.group(in, int(first), last);
        if (numeric) {
            stepNumbers.resize(size_t(last - first));
            stepIsNumber.resize(size_t(last - first));
            Parallel::forRanges(last - first, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                const NumberReader reader;
                for (qint64 i = begin; i < end; ++i) {
                    double number = 0.0;
                    stepIsNumber[size_t(i)] =
                        reader.read(rowView(in, RowIndex(int(first + i))), valuesColumn.value(), number);
                    stepNumbers[size_t(i)] = number;
                }
            });
        }
        for (int r = int(first); r < last; ++r) {
            AnalysisSupport::reportRow(kind, r, rows, 0.0, 0.5);
            bool isNumber = false;
            double number = 0.0;
            if (numeric) {
                number = stepNumbers[size_t(r - first)];
                isNumber = stepIsNumber[size_t(r - first)];
            }
            // A cell read as a number is not empty: on a large table, looking at its text again
            // here would cost a cache miss per row.
            if (!isNumber) {
                const CellView value = cellView(in, RowIndex(r), valuesColumn);
                if (numeric && problems.count()) {
                    problems.add(QStringLiteral("'%1' is not a numerical value in column '%2' at row %3")
                                     .arg(value.toString(), valuesName, QString::number(r + 1)));
                }
                if (value.isEmpty())
                    continue;
            }

            const int rowKey = rowKeys.number(r);
            const int columnKey = columnKeys.number(r);
            if (size_t(rowKey) >= rowSummaries.size())
                rowSummaries.resize(size_t(rowKey) + 1);
            if (size_t(columnKey) >= columnSummaries.size())
                columnSummaries.resize(size_t(columnKey) + 1);
            bool addedCell = false;
            const int cell = cellNumbers.number(rowKey, columnKey, addedCell);
            if (addedCell)
                cells.emplace_back();
            Summary *targets[] = {&cells[size_t(cell)], &rowSummaries[size_t(rowKey)],
                                  &columnSummaries[size_t(columnKey)], &all};
            for (int t = 0; t < 4; ++t) {
                ++targets[t]->texts;
                if (isNumber)
                    targets[t]->addNumber(number, keepLists[t]);
            }
            if (distinct) {
                const int valueNumber = cellView(in, RowIndex(r), valuesColumn).withText([&](const QString &value) {
                    auto known = valueNumbers.constFind(value);
                    if (known == valueNumbers.cend()) {
                        known = valueNumbers.insert(value, valueNumbers.size());
                        ++all.distinct;
                    }
                    return known.value();
                });
                if (!cellValues.contains(pairKey(cell, valueNumber))) {
                    cellValues.insert(pairKey(cell, valueNumber));
                    ++targets[0]->distinct;
                }
                if (!rowValues.contains(pairKey(rowKey, valueNumber))) {
                    rowValues.insert(pairKey(rowKey, valueNumber));
                    ++targets[1]->distinct;
                }
                if (!columnValues.contains(pairKey(columnKey, valueNumber))) {
                    columnValues.insert(pairKey(columnKey, valueNumber));
                    ++targets[2]->distinct;
                }
            }
            if (drilldown) {
                for (int t = 0; t < 3; ++t)
                    targets[t]->rows.append(RowIndex(r));
            }
        }
    }
}

// The table: a row per row key and a column per column key in sorted order, with the totals that
// say something, and the drilldown of every cell when asked. The keys' texts by their numbers.
void writeTable(Transform &kind, const Dataset &in, const QList<ColumnIndex> &rowKeyColumns,
                const QList<ColumnIndex> &columnKeyColumns, const PivotOptions &options,
                const std::vector<QStringList> &rowTexts, const std::vector<QStringList> &columnTexts,
                const PivotSummaries &scan, Dataset &out)
{
    const int function = options.function;
    const QString &grandLabel = options.grandLabel;
    const bool zeroFill = options.zeroFill;
    const QString &delimiter = options.delimiter;
    const bool drilldown = options.drilldown;
    const PairNumbers &cellNumbers = scan.cellNumbers;
    const std::vector<Summary> &cells = scan.cells;
    const std::vector<Summary> &rowSummaries = scan.rowSummaries;
    const std::vector<Summary> &columnSummaries = scan.columnSummaries;
    const Summary &all = scan.all;
    const int rowKeyCount = int(rowTexts.size());
    const int columnKeyCount = int(columnTexts.size());
    const std::vector<int> rowOrder = sortedKeys(rowTexts);
    const std::vector<int> columnOrder = sortedKeys(columnTexts);

    const ShownTotals shown(options, rowKeyColumns, columnKeyColumns);
    const bool totalRow = shown.row;
    const bool totalColumn = shown.column;

    const QString fill = zeroFill ? QStringLiteral("0") : QString();
    const int columnCount = columnKeyCount + 1 + (totalColumn ? 1 : 0);
    RowList table;
    RowBuilder line(table, columnCount);
    table.reserve(rowKeyCount + (totalRow ? 1 : 0));
    const auto keep = [&](int row, int column, const Summary &summary) {
        if (drilldown)
            out.addDrilldownRows(RowIndex(row), ColumnIndex(column), summary.rows);
    };
    // The cells of each row key, as a counting sort of the pairs by row key, and the position of
    // each column key: a row of the table then finds its cells without a lookup per column.
    std::vector<int> cellsStart(size_t(rowKeyCount) + 1, 0);
    for (int c = 0; c < cellNumbers.count(); ++c)
        ++cellsStart[size_t(cellNumbers.rowKeyOf(c)) + 1];
    for (size_t k = 0; k < size_t(rowKeyCount); ++k)
        cellsStart[k + 1] += cellsStart[k];
    std::vector<int> cellsOfRowKey(static_cast<size_t>(cellNumbers.count()));
    {
        std::vector<int> next(cellsStart.begin(), cellsStart.end() - 1);
        for (int c = 0; c < cellNumbers.count(); ++c)
            cellsOfRowKey[size_t(next[size_t(cellNumbers.rowKeyOf(c))]++)] = c;
    }
    std::vector<int> columnPosition(static_cast<size_t>(columnKeyCount));
    for (int j = 0; j < columnKeyCount; ++j)
        columnPosition[size_t(columnOrder[size_t(j)])] = j;
    std::vector<int> cellAt(static_cast<size_t>(columnKeyCount), -1);
    for (int i = 0; i < rowKeyCount; ++i) {
        if (i % 1000 == 0)
            kind.reportProgress(0.5 + i * 0.5 / rowKeyCount);
        const int rowKey = rowOrder[size_t(i)];
        const int *rowCells = cellsOfRowKey.data() + cellsStart[size_t(rowKey)];
        const int rowCellCount = cellsStart[size_t(rowKey) + 1] - cellsStart[size_t(rowKey)];
        for (int c = 0; c < rowCellCount; ++c)
            cellAt[size_t(columnPosition[size_t(cellNumbers.columnKeyOf(rowCells[c]))])] = rowCells[c];
        const QStringList &texts = rowTexts[size_t(rowKey)];
        if (rowKeyColumns.isEmpty())
            line.append(grandLabel);
        else if (texts.join(QString()).isEmpty())
            line.append(emptyLabel);
        else
            line.append(joinedKey(texts, delimiter));
        for (int j = 0; j < columnKeyCount; ++j) {
            if (cellAt[size_t(j)] < 0) {
                line.append(fill);
                continue;
            }
            const Summary &cell = cells[size_t(cellAt[size_t(j)])];
            line.append(cell.text(function));
            keep(i, j + 1, cell);
        }
        for (int c = 0; c < rowCellCount; ++c)
            cellAt[size_t(columnPosition[size_t(cellNumbers.columnKeyOf(rowCells[c]))])] = -1;
        if (totalColumn) {
            line.append(rowSummaries[size_t(rowKey)].text(function));
            keep(i, columnKeyCount + 1, rowSummaries[size_t(rowKey)]);
        }
        table.append(line.finish());
    }
    if (totalRow) {
        line.append(grandLabel);
        for (int j = 0; j < columnKeyCount; ++j) {
            const Summary &summary = columnSummaries[size_t(columnOrder[size_t(j)])];
            line.append(summary.text(function));
            keep(rowKeyCount, j + 1, summary);
        }
        if (totalColumn)
            line.append(all.text(function));
        table.append(line.finish());
    }

    QStringList header;
    header.reserve(columnCount);
    header.append(namesOf(in, rowKeyColumns.isEmpty() ? columnKeyColumns : rowKeyColumns).join(delimiter));
    if (columnKeyColumns.isEmpty()) {
        header.append(grandLabel);
    } else {
        for (int j = 0; j < columnKeyCount; ++j)
            header.append(joinedKey(columnTexts[size_t(columnOrder[size_t(j)])], delimiter));
    }
    if (totalColumn)
        header.append(grandLabel);

    out.setColumnCount(columnCount);
    setRowList(out, std::move(table));
    out.setHeader(header);
}

// Whether the cells of a function are made exactly of the groups of their rows, made as the input
// read them: sums added in row order within each cell, averages of those, counts, smallest and
// largest numbers. Totals of counts and extremes are made of the cells' in any order; those of
// sums add across cells in row order, which the groups do not keep.
bool summarizedAhead(const PivotOptions &options)
{
    const int function = options.function;
    if (options.drilldown)
        return false;
    if (function == TransformPivot::Sum || function == TransformPivot::Average)
        return !options.totals;
    return function == TransformPivot::Count || function == TransformPivot::Minimum
           || function == TransformPivot::Maximum;
}

// The grouping that gives the cells: rows by their row keys and column keys together, the values
// summed, the cells of the values told apart, and their smallest or largest numbers kept for
// those functions.
RowGrouping cellGrouping(std::vector<int> keys, int values, int function)
{
    RowGrouping grouping;
    grouping.keys = std::move(keys);
    grouping.caseSensitive = true;
    grouping.summed = {values};
    if (function == TransformPivot::Minimum || function == TransformPivot::Maximum) {
        KeptCells kept;
        kept.column = values;
        kept.rule = function == TransformPivot::Minimum ? KeptCells::Smallest : KeptCells::Largest;
        grouping.kept = {kept};
    }
    grouping.tellsCells = true;
    grouping.textsListed = listedProblems;
    grouping.judgedAfterRows = cellsJudgedAfterRows;
    return grouping;
}

// The summaries and key texts of the cells grouped as the input read its rows, as the pass over
// the rows makes them: a group whose values are all empty is no cell, and its keys are met only
// where another cell has them. The first rowKeyCount of the grouping's keys are the row keys.
void summarizeGroups(Transform &kind, const Dataset &in, ColumnIndex valuesColumn, const PivotOptions &options,
                     const GroupedRows &groups, int rowKeyCount, AnalysisSupport::ProblemList &problems,
                     std::vector<QStringList> &rowTexts, std::vector<QStringList> &columnTexts,
                     PivotSummaries &scan, const std::vector<int> &keys)
{
    if (readsNumbers(options.function)) {
        const QString valuesName = in.columnName(valuesColumn);
        for (qint64 n = 0; n < groups.notNumbers; ++n) {
            if (!problems.count())
                continue;
            const auto &cell = groups.firstNotNumbers[size_t(n)];
            problems.add(QStringLiteral("'%1' is not a numerical value in column '%2' at row %3")
                             .arg(cell.second, valuesName, QString::number(cell.first + 1)));
        }
    }
    std::map<QStringList, int> rowKeyNumbers;
    std::map<QStringList, int> columnKeyNumbers;
    const auto numberOf = [](std::map<QStringList, int> &numbers, std::vector<QStringList> &texts,
                             QStringList key) {
        const auto found = numbers.emplace(key, int(texts.size()));
        if (found.second)
            texts.push_back(std::move(key));
        return found.first->second;
    };
    for (size_t g = 0; g < groups.firstRows.size(); ++g) {
        if (groups.filled[g] == 0)
            continue;
        if (g % 1000 == 0)
            kind.reportProgress(0.5 * double(g) / double(groups.firstRows.size()));
        const QStringList &first = groups.firstRows[g];
        QStringList rowKey;
        QStringList columnKey;
        for (size_t k = 0; k < keys.size(); ++k)
            (int(k) < rowKeyCount ? rowKey : columnKey).append(first.value(keys[k]));
        const int row = numberOf(rowKeyNumbers, rowTexts, std::move(rowKey));
        const int column = numberOf(columnKeyNumbers, columnTexts, std::move(columnKey));
        bool added = false;
        scan.cellNumbers.number(row, column, added);
        Summary cell;
        cell.texts = groups.filled[g];
        cell.numbers = groups.numbers.front()[g];
        cell.sum = groups.sums.front()[g];
        if (!groups.kept.empty())
            (options.function == TransformPivot::Minimum ? cell.minimum : cell.maximum) = groups.kept.front().values[g];
        if (options.totals) {
            scan.rowSummaries.resize(rowTexts.size());
            scan.columnSummaries.resize(columnTexts.size());
            scan.rowSummaries[size_t(row)].addCounted(cell);
            scan.columnSummaries[size_t(column)].addCounted(cell);
            scan.all.addCounted(cell);
        }
        scan.cells.push_back(std::move(cell));
    }
}

} // namespace

bool TransformPivot::groupingAhead(int inputId, RowGrouping &grouping) const
{
    if (!hasParameters(parameterKeys))
        return false;
    PivotOptions options;
    const Parameter *function = parameter(key::SummarizeAs);
    const Parameter *totals = parameter(key::Totals);
    const Parameter *drilldown = parameter(key::Drilldown);
    if (!function || !totals || !drilldown)
        return false;
    options.function = function->selectedIndex();
    options.totals = totals->boolValue();
    options.drilldown = drilldown->boolValue();
    if (!summarizedAhead(options))
        return false;
    // A document's numbers, or the input's columns as an earlier read numbered them.
    constexpr int widest = 1 << 16;
    const auto positionsOf = [&](const char *name, std::vector<int> &positions) {
        std::vector<std::pair<int, bool>> columns;
        if (!parameter(name)->inputSortColumns(inputId, widest, columns))
            return false;
        // An entry naming no column groups nothing.
        for (const auto &column : columns) {
            if (column.first >= 0)
                positions.push_back(column.first);
        }
        return true;
    };
    std::vector<int> keys;
    std::vector<int> columnKeys;
    if (!positionsOf(key::Columns, keys) || !positionsOf(key::Rows, columnKeys))
        return false;
    if (keys.empty() && columnKeys.empty())
        return false;
    keys.insert(keys.end(), columnKeys.begin(), columnKeys.end());
    const Parameter *values = parameter(key::Sum);
    const int number = values->inputColumnNumber(inputId, widest);
    if (number < 1)
        return false;
    grouping = cellGrouping(std::move(keys), number - 1, options.function);
    return true;
}

ColumnsRead TransformPivot::columnsRead(int, const ColumnsRead &) const
{
    ColumnsRead read = ColumnsRead::namedBy(parameter(key::Rows));
    read.add(ColumnsRead::namedBy(parameter(key::Columns)));
    read.add(ColumnsRead::namedBy(parameter(key::Sum)));
    return read;
}

Dataset TransformPivot::execute(const QList<DataNode *> &inputs)
{
    // Rows grouped as they were read serve this run alone.
    const std::shared_ptr<const GroupedRows> &groupedAhead = madeWhileRead().groups;
    Dataset out;
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(hasParameters(parameterKeys), return out);

    const Dataset &in = inputs.first()->dataset();
    const QList<ColumnIndex> columnKeyColumns = resolveColumns(parameter(key::Rows), in);
    const QList<ColumnIndex> rowKeyColumns = resolveColumns(parameter(key::Columns), in);
    const int valuesNumber = parameter(key::Sum)->columnNumber();
    const Parameter *functionParameter = parameter(key::SummarizeAs);
    PivotOptions options;
    options.function = functionParameter->selectedIndex();
    options.grandLabel = QStringLiteral("Grand %1").arg(functionParameter->selectedText());
    options.zeroFill = parameter(key::NonCalc)->selectedIndex() == 0;
    options.totals = parameter(key::Totals)->boolValue();
    options.totalType = parameter(key::TotalType)->selectedIndex();
    options.delimiter = parameter(key::Delimiter)->stringValue();
    options.drilldown = parameter(key::Drilldown)->boolValue();

    if (valuesNumber < 1 || valuesNumber > in.columnCount() ||
        (columnKeyColumns.isEmpty() && rowKeyColumns.isEmpty())) {
        MIROVANE_CHECK(!groupedAhead, return out);
        return out;
    }
    const ColumnIndex valuesColumn(valuesNumber - 1);

    if (groupedAhead) {
        std::vector<int> keys;
        for (ColumnIndex column : rowKeyColumns + columnKeyColumns)
            keys.push_back(column.value());
        MIROVANE_CHECK(summarizedAhead(options)
                           && cellGrouping(keys, valuesColumn.value(), options.function) == madeWhileRead().grouping,
                       return Dataset());
        AnalysisSupport::ProblemList problems(listedProblems);
        std::vector<QStringList> rowTexts;
        std::vector<QStringList> columnTexts;
        PivotSummaries summaries;
        summarizeGroups(*this, in, valuesColumn, options, *groupedAhead, rowKeyColumns.size(), problems, rowTexts,
                        columnTexts, summaries, keys);
        problems.appendTo(*this);
        setResultMessage(QStringLiteral("Pivot table created"));
        if (rowTexts.empty() || columnTexts.empty())
            return out;
        writeTable(*this, in, rowKeyColumns, columnKeyColumns, options, rowTexts, columnTexts, summaries, out);
        return out;
    }

    PivotScan scan(rowKeyColumns, columnKeyColumns, in.rowCount());
    AnalysisSupport::ProblemList problems(listedProblems);
    summarizeRows(*this, in, valuesColumn, options, problems, scan);
    problems.appendTo(*this);
    setResultMessage(QStringLiteral("Pivot table created"));

    if (scan.rowKeys.count() == 0 || scan.columnKeys.count() == 0)
        return out;
    writeTable(*this, in, rowKeyColumns, columnKeyColumns, options, keyTexts(scan.rowKeys, in),
               keyTexts(scan.columnKeys, in), scan, out);
    return out;
}
