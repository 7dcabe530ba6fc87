#include "transforms/analysis/TransformStats.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/Statistics.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"

#include <QLocale>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Calculation[] = "Calculation";
constexpr char Columns[] = "Columns";
constexpr char On[] = "On";
constexpr char Percentile[] = "Percentile";
} // namespace key

const int namedNonNumericMaximum = 4;

enum Statistic
{
    Sum = 0,
    Minimum = 1,
    Maximum = 2,
    Average = 3,
    Median = 4,
    Mode = 5,
    StandardDeviation = 6,
    Variance = 7,
    Q1 = 8,
    Q3 = 9,
    Iqr = 10,
    Skew = 11,
    PercentileInclusive = 12,
    PercentileExclusive = 13
};

QString numberText(double value)
{
    return formatDouble(value, false, -1, true);
}

QString notAvailable()
{
    return QStringLiteral("N/A");
}

QString plural(int count, const char *one, const char *many)
{
    return QLatin1String(count == 1 ? one : many);
}

} // namespace

QSet<QString> TransformStats::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"stats", "calculate", "statistics", "sums", "minimum", "maximum", "averages", "mean",
          "median", "mode", "standard", "deviation", "variance", "q1", "q3", "quartiles", "inter",
          "iqr", "pearson", "skew", "skewness", "percentile", "inclusive", "exclusive"})
        words.insert(QLatin1String(word));
    return words;
}

QStringList TransformStats::statisticNames()
{
    return {QStringLiteral("Sum"),
            QStringLiteral("Minimum"),
            QStringLiteral("Maximum"),
            QStringLiteral("Average"),
            QStringLiteral("Median"),
            QStringLiteral("Mode"),
            QStringLiteral("Standard deviation"),
            QStringLiteral("Variance"),
            QStringLiteral("Q1"),
            QStringLiteral("Q3"),
            QStringLiteral("IQR"),
            QStringLiteral("Skew"),
            QStringLiteral("Percentile (inclusive)"),
            QStringLiteral("Percentile (exclusive)")};
}

void TransformStats::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *columns =
        new Parameter(ParameterKind::Columns, QLatin1String(key::Columns), QStringLiteral("Columns"), source);
    columns->defaultToOnlyColumn();
    addParameter(columns);

    const QStringList names = statisticNames();
    auto *calculation = new Parameter(ParameterKind::Selection, QLatin1String(key::Calculation),
                                      QStringLiteral("Calculation"), names.first(), names);
    calculation->setToolTip(QStringLiteral("Choose the statistic to be calculated."));
    applySavedDefault(useSavedDefaults, calculation);
    addParameter(calculation);

    auto *percentile =
        new Parameter(ParameterKind::Int, QLatin1String(key::Percentile), QStringLiteral("Percentile"), 90);
    percentile->setIntMinimum(1);
    percentile->setIntMaximum(99);
    percentile->setSuffix(QStringLiteral("%"));
    percentile->setToolTip(
        QStringLiteral("Interpolated percentile value. E.g. if the 'Percentile' value is 90% then:\n"
                       "%1: show the interpolated value that 90% of values are less than or equal to.\n"
                       "%2: show the interpolated value that 90% of values are less than.")
            .arg(names.at(PercentileInclusive), names.at(PercentileExclusive)));
    applySavedDefault(useSavedDefaults, percentile);
    addParameter(percentile);

    const QStringList ons = {QStringLiteral("Columns"), QStringLiteral("Rows"),
                             QStringLiteral("Columns and rows")};
    auto *on = new Parameter(ParameterKind::Selection, QLatin1String(key::On), QStringLiteral("On"),
                             ons.first(), ons);
    on->setToolTip(QStringLiteral("Choose to calculate for columns, rows or both."));
    applySavedDefault(useSavedDefaults, on);
    addParameter(on);
}

QList<EnabledOption> TransformStats::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    if (const Parameter *calculation = parameter(key::Calculation)) {
        const int position = calculation->selectedIndex();
        states.append({QLatin1String(key::Percentile),
                       position == PercentileInclusive || position == PercentileExclusive ? 1 : 0});
    }
    return states;
}

QString TransformStats::statisticText(int position, const QList<double> &numbers, int percentile)
{
    bool ok = false;
    switch (position) {
    case Minimum: {
        const double value = listMin(numbers, &ok);
        return ok ? numberText(value) : notAvailable();
    }
    case Maximum: {
        const double value = listMax(numbers, &ok);
        return ok ? numberText(value) : notAvailable();
    }
    case Average: {
        const double value = listMean(numbers, &ok);
        return ok ? numberText(value) : notAvailable();
    }
    case Median: {
        const double value = listMedian(numbers, &ok);
        return ok ? numberText(value) : notAvailable();
    }
    case Mode: {
        const QList<double> modes = listModes(numbers, &ok);
        return ok ? formatDoubleList(modes) : notAvailable();
    }
    case StandardDeviation: {
        const double value = listStdDev(0, numbers, &ok);
        return ok ? numberText(value) : notAvailable();
    }
    case Variance: {
        const double value = listStdDev(0, numbers, &ok);
        return ok ? numberText(value * value) : notAvailable();
    }
    case Q1:
    case Q3:
    case Iqr: {
        const QPair<double, double> quartiles = listQuartiles(numbers, &ok);
        if (!ok)
            return notAvailable();
        if (position == Q1)
            return numberText(quartiles.first);
        if (position == Q3)
            return numberText(quartiles.second);
        return numberText(quartiles.second - quartiles.first);
    }
    case Skew: {
        const double deviation = listStdDev(0, numbers, &ok);
        if (!ok)
            return notAvailable();
        const double value = pearsonSkewness(listMean(numbers), listMedian(numbers), deviation, &ok);
        return ok ? numberText(value) : notAvailable();
    }
    case PercentileInclusive:
    case PercentileExclusive: {
        const double value = listPercentile(numbers, percentile, position == PercentileInclusive, &ok);
        return ok ? numberText(value) : notAvailable();
    }
    default:
        return numberText(listSum(numbers));
    }
}

Dataset TransformStats::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *calculationParameter = parameter(key::Calculation);
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *onParameter = parameter(key::On);
    const Parameter *percentileParameter = parameter(key::Percentile);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(calculationParameter && columnsParameter && onParameter, return out);

    const Dataset &in = inputs.first()->dataset();
    out = in;
    const int position = calculationParameter->selectedIndex();
    const QString name = statisticNames().value(position, statisticNames().first());
    const int percentile = percentileParameter ? qBound(1, percentileParameter->intValue(), 99) : 90;
    QList<int> numbers = columnsParameter->columnNumbers(true);
    QList<ColumnIndex> chosen;
    for (int number : numbers) {
        if (number >= 1 && number <= in.columnCount()
            && (chosen.isEmpty() || chosen.last().value() != number - 1))
            chosen.append(ColumnIndex(number - 1));
    }
    if (chosen.isEmpty()) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    const int on = onParameter->selectedIndex();
    const bool byColumns = on == OnColumns || on == OnColumnsAndRows;
    const bool byRows = on == OnRows || on == OnColumnsAndRows;
    const bool both = on == OnColumnsAndRows;
    if (byRows) {
        out.appendColumn();
        if (out.hasHeader())
            out.setColumnName(out.lastColumnIndex(), name);
    }

    const QLocale locale;
    int nonNumeric = 0;
    QStringList nonNumericMessages;
    auto read = [&](RowIndex row, ColumnIndex column, QList<double> &into) {
        const QString &text = in.cell(row, column);
        bool ok = false;
        const double value = parseDoubleWithLocale(locale, text, false, true, &ok);
        if (ok) {
            into.append(value);
            return true;
        }
        ++nonNumeric;
        if (nonNumeric <= namedNonNumericMaximum)
            nonNumericMessages.append(QStringLiteral("'%1' is not a numerical value in column '%2' row %3")
                                          .arg(text, in.columnName(column))
                                          .arg(row.value() + 1));
        return false;
    };

    int invalidColumns = 0;
    int invalidRows = 0;
    QList<double> allValues;
    const int rowCount = in.rowCount();
    if (byColumns) {
        const int columnCount = in.columnCount();
        QVector<bool> isChosen(columnCount, false);
        for (ColumnIndex column : chosen)
            isChosen[column.value()] = true;
        QStringList newRow;
        newRow.reserve(out.columnCount());
        QList<double> values;
        for (int c = 0; c < columnCount; ++c) {
            emit processed(double(c) / columnCount);
            if (!isChosen.at(c)) {
                newRow.append(c == 0 ? name : QString());
                continue;
            }
            values.clear();
            values.reserve(rowCount);
            for (int r = 0; r < rowCount; ++r)
                read(RowIndex(r), ColumnIndex(c), values);
            if (both)
                allValues.append(values);
            const QString text = statisticText(position, values, percentile);
            if (text == notAvailable())
                ++invalidColumns;
            newRow.append(text);
        }
        out.appendRow(newRow, true);
    }

    if (byRows) {
        const ColumnIndex last = out.lastColumnIndex();
        QList<double> values;
        for (int r = 0; r < rowCount; ++r) {
            values.clear();
            for (ColumnIndex column : chosen)
                read(RowIndex(r), column, values);
            const QString text = statisticText(position, values, percentile);
            if (text == notAvailable())
                ++invalidRows;
            out.setCell(RowIndex(r), last, text);
        }
    }

    if (both && !allValues.isEmpty())
        out.setCell(out.lastRowIndex(), out.lastColumnIndex(), statisticText(position, allValues, percentile));

    if (invalidColumns > 0)
        addWarning(QStringLiteral("Invalid results for %1 %2")
                       .arg(invalidColumns)
                       .arg(plural(invalidColumns, "column", "columns")));
    if (invalidRows > 0)
        addWarning(QStringLiteral("Invalid results for %1 %2")
                       .arg(invalidRows)
                       .arg(plural(invalidRows, "row", "rows")));
    for (const QString &message : qAsConst(nonNumericMessages))
        addWarning(message);
    if (nonNumeric > nonNumericMessages.size()) {
        const int others = nonNumeric - nonNumericMessages.size();
        addWarning(QStringLiteral("+ %1 %2").arg(others).arg(plural(others, "other", "others")));
    }

    const bool rowAdded = out.rowCount() > in.rowCount();
    const bool columnAdded = out.columnCount() > in.columnCount();
    if (rowAdded && columnAdded)
        setResultMessage(QStringLiteral("%1 col and row added").arg(name));
    else if (columnAdded)
        setResultMessage(QStringLiteral("%1 col added").arg(name));
    else if (rowAdded)
        setResultMessage(QStringLiteral("%1 row added").arg(name));
    else
        setResultMessage(QStringLiteral("No changes"));
    return out;
}
