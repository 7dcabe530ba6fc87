#include "transforms/analysis/TransformPivot.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/Statistics.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/SortColumn.h"
#include "transforms/analysis/AnalysisSupport.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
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
    double minimum = std::numeric_limits<double>::max();
    double maximum = -std::numeric_limits<double>::max();
    QList<double> values;
    QList<RowIndex> rows;

    void addNumber(double value, bool keepList)
    {
        ++numbers;
        sum += value;
        if (!(minimum < value))
            minimum = value;
        if (maximum < value)
            maximum = value;
        if (keepList)
            values.append(value);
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

// Gives every distinct combination of texts in a list of columns a dense number, without
// building a list per row: each column's texts are numbered, and a combination is numbered by
// chaining the numbers of its parts. A key's texts are read back from the first row holding it.
class KeyNumbers
{
public:
    explicit KeyNumbers(const QList<ColumnIndex> &columns)
        : m_columns(columns), m_values(size_t(columns.size())), m_chains(size_t(columns.size()))
    {
    }

    int number(const Dataset &in, int row)
    {
        const int levels = m_columns.size();
        if (levels == 0) {
            if (m_firstRows.empty())
                m_firstRows.push_back(row);
            return 0;
        }
        bool added = false;
        int id = numberOf(m_values[0], in.cell(RowIndex(row), m_columns.at(0)), added);
        for (int level = 1; level < levels; ++level) {
            const int part = numberOf(m_values[size_t(level)], in.cell(RowIndex(row), m_columns.at(level)), added);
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

    QStringList texts(const Dataset &in, int key) const
    {
        QStringList parts;
        for (ColumnIndex column : m_columns)
            parts.append(in.cell(RowIndex(m_firstRows[size_t(key)]), column));
        return parts;
    }

private:
    static int numberOf(QHash<QString, int> &numbers, const QString &text, bool &added)
    {
        auto found = numbers.constFind(text);
        added = found == numbers.cend();
        if (added)
            found = numbers.insert(text, numbers.size());
        return found.value();
    }

    QList<ColumnIndex> m_columns;
    std::vector<QHash<QString, int>> m_values;
    std::vector<QHash<quint64, int>> m_chains;
    std::vector<int> m_firstRows;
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

} // namespace

QString summarizeValues(int function, const QStringList &values)
{
    switch (function) {
    case TransformPivot::Sum:
        return numberText(listSum(parseDoubleList(values, false, true)));
    case TransformPivot::Minimum:
        return numberText(listMin(parseDoubleList(values, false, true), nullptr));
    case TransformPivot::Maximum:
        return numberText(listMax(parseDoubleList(values, false, true), nullptr));
    case TransformPivot::Average:
        return numberText(listMean(parseDoubleList(values, false, true)));
    case TransformPivot::Median:
        return numberText(listMedian(parseDoubleList(values, false, true)));
    case TransformPivot::Mode:
        return formatDoubleList(listModes(parseDoubleList(values, false, true)));
    case TransformPivot::StandardDeviation:
        return numberText(listStdDev(0, parseDoubleList(values, false, true), nullptr));
    case TransformPivot::Count:
        return formatInteger(countValues(values, true));
    case TransformPivot::CountDistinct:
        return formatInteger(countDistinctValues(values, true));
    default:
        return QString();
    }
}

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

// What the pass over the rows gathered: the keys met, and the summary of every pair of keys met,
// of every row key, of every column key and of all values.
struct PivotScan
{
    PivotScan(const QList<ColumnIndex> &rowKeyColumns, const QList<ColumnIndex> &columnKeyColumns)
        : rowKeys(rowKeyColumns), columnKeys(columnKeyColumns)
    {}

    KeyNumbers rowKeys;
    KeyNumbers columnKeys;
    QHash<quint64, int> cellNumbers;
    std::vector<Summary> cells;
    std::vector<Summary> rowSummaries;
    std::vector<Summary> columnSummaries;
    Summary all;
};

// One pass over the rows; each key and each pair is summarised as it goes. Values that should
// be numbers and are not are listed as problems.
void summarizeRows(Transform &kind, const Dataset &in, ColumnIndex valuesColumn, const PivotOptions &options,
                   AnalysisSupport::ProblemList &problems, PivotScan &scan)
{
    const int function = options.function;
    const bool drilldown = options.drilldown;
    const bool numeric = readsNumbers(function);
    const bool keepList = keepsNumberList(function);
    const bool distinct = function == TransformPivot::CountDistinct;
    KeyNumbers &rowKeys = scan.rowKeys;
    KeyNumbers &columnKeys = scan.columnKeys;
    QHash<quint64, int> &cellNumbers = scan.cellNumbers;
    std::vector<Summary> &cells = scan.cells;
    std::vector<Summary> &rowSummaries = scan.rowSummaries;
    std::vector<Summary> &columnSummaries = scan.columnSummaries;
    Summary &all = scan.all;
    QHash<QString, int> valueNumbers;
    QSet<quint64> cellValues;
    QSet<quint64> rowValues;
    QSet<quint64> columnValues;

    const QString valuesName = in.columnName(valuesColumn);
    const QLocale locale;
    const int rows = in.rowCount();
    for (int r = 0; r < rows; ++r) {
        AnalysisSupport::reportRow(kind, r, rows, 0.0, 0.5);
        const QString &value = in.cell(RowIndex(r), valuesColumn);
        bool isNumber = false;
        double number = 0.0;
        if (numeric) {
            number = parseDoubleWithLocale(locale, value, false, true, &isNumber);
            if (!isNumber && problems.count()) {
                problems.add(QStringLiteral("'%1' is not a numerical value in column '%2' at row %3")
                                 .arg(value, valuesName, QString::number(r + 1)));
            }
        }
        if (value.isEmpty())
            continue;

        const int rowKey = rowKeys.number(in, r);
        const int columnKey = columnKeys.number(in, r);
        if (size_t(rowKey) >= rowSummaries.size())
            rowSummaries.resize(size_t(rowKey) + 1);
        if (size_t(columnKey) >= columnSummaries.size())
            columnSummaries.resize(size_t(columnKey) + 1);
        auto found = cellNumbers.constFind(pairKey(rowKey, columnKey));
        if (found == cellNumbers.cend()) {
            found = cellNumbers.insert(pairKey(rowKey, columnKey), int(cells.size()));
            cells.emplace_back();
        }
        Summary *targets[] = {&cells[size_t(found.value())], &rowSummaries[size_t(rowKey)],
                              &columnSummaries[size_t(columnKey)], &all};
        for (Summary *target : targets) {
            ++target->texts;
            if (isNumber)
                target->addNumber(number, keepList);
        }
        if (distinct) {
            auto known = valueNumbers.constFind(value);
            if (known == valueNumbers.cend()) {
                known = valueNumbers.insert(value, valueNumbers.size());
                ++all.distinct;
            }
            const int valueNumber = known.value();
            if (!cellValues.contains(pairKey(found.value(), valueNumber))) {
                cellValues.insert(pairKey(found.value(), valueNumber));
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

// The table: a row per row key and a column per column key in sorted order, with the totals that
// say something, and the drilldown of every cell when asked.
void writeTable(Transform &kind, const Dataset &in, const QList<ColumnIndex> &rowKeyColumns,
                const QList<ColumnIndex> &columnKeyColumns, const PivotOptions &options, PivotScan &scan,
                Dataset &out)
{
    const int function = options.function;
    const QString &grandLabel = options.grandLabel;
    const bool zeroFill = options.zeroFill;
    const bool totals = options.totals;
    const int totalType = options.totalType;
    const QString &delimiter = options.delimiter;
    const bool drilldown = options.drilldown;
    const QHash<quint64, int> &cellNumbers = scan.cellNumbers;
    const std::vector<Summary> &cells = scan.cells;
    const std::vector<Summary> &rowSummaries = scan.rowSummaries;
    const std::vector<Summary> &columnSummaries = scan.columnSummaries;
    const Summary &all = scan.all;
    const int rowKeyCount = scan.rowKeys.count();
    const int columnKeyCount = scan.columnKeys.count();
    KeyNumbers &rowKeys = scan.rowKeys;
    KeyNumbers &columnKeys = scan.columnKeys;

    std::vector<QStringList> rowTexts(static_cast<size_t>(rowKeyCount));
    for (int k = 0; k < rowKeyCount; ++k)
        rowTexts[size_t(k)] = rowKeys.texts(in, k);
    std::vector<QStringList> columnTexts(static_cast<size_t>(columnKeyCount));
    for (int k = 0; k < columnKeyCount; ++k)
        columnTexts[size_t(k)] = columnKeys.texts(in, k);
    const std::vector<int> rowOrder = sortedKeys(rowTexts);
    const std::vector<int> columnOrder = sortedKeys(columnTexts);

    // Which totals stay: a single result row or column makes its total a repeat of itself.
    bool totalRow = totals;
    bool totalColumn = totals;
    if (totals) {
        if (rowKeyColumns.isEmpty())
            totalRow = false;
        else if (columnKeyColumns.isEmpty())
            totalColumn = false;
        else if (totalType == 1)
            totalRow = false;
        else if (totalType == 2)
            totalColumn = false;
    }

    const QString fill = zeroFill ? QStringLiteral("0") : QString();
    const int columnCount = columnKeyCount + 1 + (totalColumn ? 1 : 0);
    Dataset::Rows table;
    table.reserve(rowKeyCount + (totalRow ? 1 : 0));
    const auto keep = [&](int row, int column, const Summary &summary) {
        if (drilldown)
            out.addDrilldownRows(RowIndex(row), ColumnIndex(column), summary.rows);
    };
    for (int i = 0; i < rowKeyCount; ++i) {
        if (i % 1000 == 0)
            emit kind.processed(0.5 + i * 0.5 / rowKeyCount);
        const int rowKey = rowOrder[size_t(i)];
        QStringList line;
        line.reserve(columnCount);
        const QStringList &texts = rowTexts[size_t(rowKey)];
        if (rowKeyColumns.isEmpty())
            line.append(grandLabel);
        else if (texts.join(QString()).isEmpty())
            line.append(emptyLabel);
        else
            line.append(joinedKey(texts, delimiter));
        for (int j = 0; j < columnKeyCount; ++j) {
            const auto found = cellNumbers.constFind(pairKey(rowKey, columnOrder[size_t(j)]));
            if (found == cellNumbers.cend()) {
                line.append(fill);
                continue;
            }
            const Summary &cell = cells[size_t(found.value())];
            line.append(cell.text(function));
            keep(i, j + 1, cell);
        }
        if (totalColumn) {
            line.append(rowSummaries[size_t(rowKey)].text(function));
            keep(i, columnKeyCount + 1, rowSummaries[size_t(rowKey)]);
        }
        table.append(std::move(line));
    }
    if (totalRow) {
        QStringList line;
        line.reserve(columnCount);
        line.append(grandLabel);
        for (int j = 0; j < columnKeyCount; ++j) {
            const Summary &summary = columnSummaries[size_t(columnOrder[size_t(j)])];
            line.append(summary.text(function));
            keep(rowKeyCount, j + 1, summary);
        }
        if (totalColumn)
            line.append(all.text(function));
        table.append(std::move(line));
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
    out.setRows(std::move(table));
    out.setHeader(header);
}

} // namespace

Dataset TransformPivot::execute(const QList<DataNode *> &inputs)
{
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
        (columnKeyColumns.isEmpty() && rowKeyColumns.isEmpty()))
        return out;
    const ColumnIndex valuesColumn(valuesNumber - 1);

    PivotScan scan(rowKeyColumns, columnKeyColumns);
    AnalysisSupport::ProblemList problems(4);
    summarizeRows(*this, in, valuesColumn, options, problems, scan);
    problems.appendTo(*this);
    setResultMessage(QStringLiteral("Pivot table created"));

    if (scan.rowKeys.count() == 0 || scan.columnKeys.count() == 0)
        return out;
    writeTable(*this, in, rowKeyColumns, columnKeyColumns, options, scan, out);
    return out;
}
