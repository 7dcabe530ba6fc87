#include "transforms/column/TransformMoving.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TextIdentityCache.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/column/DerivedColumnSupport.h"
#include "transforms/column/OrderStatisticTree.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

enum Calculation { Average = 0, Median = 1, Sum = 2, Minimum = 3, Maximum = 4, Range = 5 };

const char *const parameterKeys[] = {"Auto_New_Name", "New_Name", "Column",    "Calculation",
                                     "Interval",      "Offset",   "Incomplete"};
// Failing cells reported one by one; the rest are counted.
constexpr int maxListedFailures = 4;
// Windows up to this many rows are summed afresh in row order, exactly as a list sum; longer
// ones slide a compensated running sum so that huge intervals stay linear.
constexpr qint64 maxSummedWindow = 4096;
// Distinct cell texts whose readings are kept during the first pass.
constexpr int maxParsedTexts = 1 << 18;

// A running sum with Neumaier's compensation: adding and removing values keeps the error of a
// long slide at the level of one rounding.
class RunningSum
{
public:
    void add(double value)
    {
        const double t = m_sum + value;
        if (std::abs(m_sum) >= std::abs(value))
            m_compensation += (m_sum - t) + value;
        else
            m_compensation += (value - t) + m_sum;
        m_sum = t;
    }
    double value() const { return m_sum + m_compensation; }

private:
    double m_sum = 0;
    double m_compensation = 0;
};

} // namespace

QSet<QString> TransformMoving::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"moving", "rolling", "running", "interval", "offset", "window",
                             "cumulative", "average", "mean", "median", "sum", "minimum",
                             "maximum", "range", "simple", "sma"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformMoving::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    NewColumnName::addParameters(*this, useSavedDefaults);

    auto *column = new Parameter(ParameterKind::Column, QStringLiteral("Column"),
                                 QStringLiteral("Column"),
                                 inputs.isEmpty() ? nullptr : inputs.first());
    column->setToolTip(
        QStringLiteral("Calculate a moving average/median/sum/min/max for this column."));
    column->defaultToOnlyColumn();
    addParameter(column);

    const QStringList calculations{QStringLiteral("Average"), QStringLiteral("Median"),
                                   QStringLiteral("Sum"),     QStringLiteral("Minimum"),
                                   QStringLiteral("Maximum"), QStringLiteral("Range")};
    auto *calculation = new Parameter(ParameterKind::Selection, QStringLiteral("Calculation"),
                                      QStringLiteral("Calculation"), calculations.first(),
                                      calculations);
    calculation->setToolTip(QStringLiteral("Choose the statistic to be calculated."));
    applySavedDefault(useSavedDefaults, calculation);
    addParameter(calculation);

    auto *interval = new Parameter(ParameterKind::Int, QStringLiteral("Interval"),
                                   QStringLiteral("Interval"), 7);
    interval->setIntMinimum(1);
    interval->setIntMaximum(999999);
    interval->setToolTip(QStringLiteral("The number of rows to calculate the moving "
                                        "average/median/sum/min/max/range over.\nClick the ? "
                                        "button for more details."));
    applySavedDefault(useSavedDefaults, interval);
    addParameter(interval);

    auto *offset = new Parameter(ParameterKind::Int, QStringLiteral("Offset"),
                                 QStringLiteral("Offset"), 0);
    offset->setIntMinimum(-999999);
    offset->setIntMaximum(999999);
    offset->setToolTip(QStringLiteral(
        "The '%1' ends this many rows above (negative) or below (positive) the current row.\n"
        "E.g. '%1'=7 and '%2'=0 use the 6 rows above and the current row.\n"
        "Click the ? button for more details.")
                           .arg(interval->label(), QStringLiteral("Offset")));
    applySavedDefault(useSavedDefaults, offset);
    addParameter(offset);

    const QStringList incompleteChoices{QStringLiteral("Set empty"),
                                        QStringLiteral("Calculate from available")};
    auto *incomplete = new Parameter(ParameterKind::Selection, QStringLiteral("Incomplete"),
                                     QStringLiteral("Incomplete values"),
                                     incompleteChoices.first(), incompleteChoices);
    incomplete->setToolTip(
        QStringLiteral("Choose what to do for rows that do not have a full interval of data."));
    applySavedDefault(useSavedDefaults, incomplete);
    addParameter(incomplete);
}

QList<EnabledOption> TransformMoving::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(QStringLiteral("Auto_New_Name"));
    if (!automatic || !parameter(QStringLiteral("New_Name")))
        return {};
    return {{QStringLiteral("New_Name"), !automatic->boolValue()}};
}

Dataset TransformMoving::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    if (!hasParameters(parameterKeys))
        return out;

    const Dataset &input = inputs.first()->dataset();
    const int rowCount = input.rowCount();
    const int col = parameter(QStringLiteral("Column"))->columnNumber();
    const Parameter *calculationParameter = parameter(QStringLiteral("Calculation"));
    qint64 written = 0;

    if (col >= 1 && col <= input.columnCount()) {
        const int calculation = calculationParameter->selectedIndex();
        const qint64 interval = parameter(QStringLiteral("Interval"))->intValue();
        const qint64 offset = parameter(QStringLiteral("Offset"))->intValue();
        const bool fromAvailable = parameter(QStringLiteral("Incomplete"))->selectedIndex() != 0;
        const int column = col - 1;

        // Pass 1: every cell read once; numbers by row, with a running count for the windows.
        std::vector<double> numbers(size_t(rowCount), 0.0);
        std::vector<char> isNumber(size_t(rowCount), 0);
        std::vector<int> countBefore(size_t(rowCount) + 1, 0);
        QStringList failureLines;
        qint64 failures = 0;
        const QLocale locale;
        QHash<QString, double> parsed;
        TextIdentityCache<double> parsedByStorage(maxParsedTexts);
        for (int r = 0; r < rowCount; ++r) {
            DerivedColumnSupport::reportRow(*this, r, rowCount, 0.0, 0.5);
            const QString &cell = input.cell(RowIndex(r), ColumnIndex(column));
            bool ok = false;
            double value = 0;
            // Repeated texts are read once; failures are kept as NaN, which no number reads as.
            // A text whose storage was seen before is found without reading its characters.
            if (const double *known = parsedByStorage.find(cell)) {
                value = *known;
                ok = !std::isnan(value);
            } else {
                const auto found = parsed.constFind(cell);
                if (found != parsed.cend()) {
                    value = found.value();
                    ok = !std::isnan(value);
                } else {
                    value = parseDoubleWithLocale(locale, cell, false, true, &ok);
                    if (parsed.size() < maxParsedTexts)
                        parsed.insert(cell, ok ? value : std::numeric_limits<double>::quiet_NaN());
                }
                parsedByStorage.insert(cell, ok ? value : std::numeric_limits<double>::quiet_NaN());
            }
            if (ok) {
                numbers[size_t(r)] = value;
                isNumber[size_t(r)] = 1;
            } else {
                ++failures;
                if (failures <= maxListedFailures)
                    failureLines.append(QStringLiteral("'%1' is not a numerical value in row %2")
                                            .arg(cell, QString::number(r + 1)));
            }
            countBefore[size_t(r) + 1] = countBefore[size_t(r)] + (ok ? 1 : 0);
        }
        if (failures > maxListedFailures)
            failureLines.append(DerivedColumnSupport::othersLine(failures - maxListedFailures));
        for (const QString &line : qAsConst(failureLines))
            addWarning(line);

        // Order statistics slide over the ranks of the values; sums over the values themselves.
        const bool ordered = calculation >= Median && calculation != Sum;
        std::vector<double> sortedValues;
        std::vector<int> rankOf;
        OrderStatisticTree window;
        if (ordered) {
            for (int r = 0; r < rowCount; ++r) {
                if (isNumber[size_t(r)])
                    sortedValues.push_back(numbers[size_t(r)]);
            }
            std::sort(sortedValues.begin(), sortedValues.end());
            sortedValues.erase(std::unique(sortedValues.begin(), sortedValues.end()),
                               sortedValues.end());
            rankOf.assign(size_t(rowCount), -1);
            for (int r = 0; r < rowCount; ++r) {
                if (isNumber[size_t(r)])
                    rankOf[size_t(r)] = int(std::lower_bound(sortedValues.begin(),
                                                             sortedValues.end(),
                                                             numbers[size_t(r)])
                                            - sortedValues.begin());
            }
            window.reset(int(sortedValues.size()));
        }
        const bool slidingSum = !ordered && std::min<qint64>(interval, rowCount) > maxSummedWindow;
        RunningSum runningSum;
        qint64 addedUpTo = -1; // window rows [removedUpTo + 1, addedUpTo] are in the structures
        qint64 removedUpTo = -1;
        auto slideTo = [&](qint64 low, qint64 high) {
            while (addedUpTo < high) {
                ++addedUpTo;
                if (!isNumber[size_t(addedUpTo)])
                    continue;
                if (ordered)
                    window.add(rankOf[size_t(addedUpTo)], 1);
                else
                    runningSum.add(numbers[size_t(addedUpTo)]);
            }
            while (removedUpTo < low - 1) {
                ++removedUpTo;
                if (!isNumber[size_t(removedUpTo)])
                    continue;
                if (ordered)
                    window.add(rankOf[size_t(removedUpTo)], -1);
                else
                    runningSum.add(-numbers[size_t(removedUpTo)]);
            }
        };

        const qint64 last = rowCount - 1;
        // The statistic of row r's window; false when the row stays empty.
        auto windowValue = [&](int r, double &result) {
            qint64 end = r + offset;
            qint64 start = end - interval + 1;
            const bool incomplete = start < 0 || end > last;
            start = std::max<qint64>(start, 0);
            end = std::min(end, last);
            if ((incomplete && !fromAvailable) || start > end)
                return false;
            const int count = countBefore[size_t(end) + 1] - countBefore[size_t(start)];
            if (count == 0)
                return false;
            result = 0;
            if (ordered) {
                slideTo(start, end);
                const double lowest = sortedValues[size_t(window.kth(0))];
                const double highest = sortedValues[size_t(window.kth(count - 1))];
                if (calculation == Minimum)
                    result = lowest;
                else if (calculation == Maximum)
                    result = highest;
                else if (calculation == Range)
                    result = highest - lowest;
                else if (count % 2 == 1)
                    result = sortedValues[size_t(window.kth(count / 2))];
                else
                    result = (sortedValues[size_t(window.kth(count / 2 - 1))]
                              + sortedValues[size_t(window.kth(count / 2))])
                             * 0.5;
                return true;
            }
            if (slidingSum) {
                slideTo(start, end);
                result = runningSum.value();
            } else {
                for (qint64 i = start; i <= end; ++i) {
                    if (isNumber[size_t(i)])
                        result += numbers[size_t(i)];
                }
            }
            if (calculation != Sum)
                result /= count;
            return true;
        };

        DerivedColumnSupport::NewColumnBuilder builder(input);
        for (int r = 0; r < rowCount; ++r) {
            DerivedColumnSupport::reportRow(*this, r, rowCount, 0.5, 0.5);
            double result = 0;
            if (windowValue(r, result)) {
                builder.append(formatDouble(result, false, -1, true));
                ++written;
            } else {
                builder.append(QString());
            }
        }
        out = builder.finish();
    } else {
        out = input;
        out.appendColumn();
    }

    QString name;
    if (!parameter(QStringLiteral("Auto_New_Name"))->boolValue())
        name = parameter(QStringLiteral("New_Name"))->stringValue();
    else if (col < 1 || col > input.columnCount())
        name = QStringLiteral("Moving %1").arg(calculationParameter->selectedText());
    else
        name = QStringLiteral("Moving %1 %2")
                   .arg(calculationParameter->selectedText(), input.columnName(ColumnIndex(col - 1)));
    DerivedColumnSupport::nameLastColumn(out, name);
    setResultMessage(QStringLiteral("%1 %2 calculated")
                         .arg(formatInteger(written, true),
                              DerivedColumnSupport::countWord(written, QStringLiteral("value"),
                                                              QStringLiteral("values"))));
    return out;
}
