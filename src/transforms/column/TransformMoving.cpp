// TransformMoving: a new column holding a statistic of a numeric column over a window of rows at a
// set distance from each row. Short windows are summed afresh, long ones slide a compensated
// running sum (RunningSum) so that the cost stays linear; order statistics sort short windows.
#include "transforms/column/TransformMoving.h"

#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/NumberReader.h"
#include "data/Parallel.h"
#include "data/StaticTexts.h"
#include "data/TableAccess.h"
#include "data/TextIdentityCache.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/column/OrderStatisticTree.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char NewName[] = "New_Name";
constexpr char Column[] = "Column";
constexpr char Calculation[] = "Calculation";
constexpr char Interval[] = "Interval";
constexpr char Offset[] = "Offset";
constexpr char Incomplete[] = "Incomplete";
} // namespace key

enum Calculation { Average = 0, Median = 1, Sum = 2, Minimum = 3, Maximum = 4, Range = 5 };

const char *const parameterKeys[] = {key::AutoNewName, key::NewName, key::Column,    key::Calculation,
                                     key::Interval,    key::Offset,  key::Incomplete};
// Failing cells reported one by one; the rest are counted.
constexpr int maxListedFailures = 4;
// Windows up to this many rows are summed afresh in row order, exactly as a list sum; longer
// ones slide a compensated running sum so that huge intervals stay linear.
constexpr qint64 maxSummedWindow = 4096;
// Windows up to this many rows are sorted for their order statistics.
constexpr int maxSortedWindow = 32;
// Distinct cell texts whose readings are kept during the first pass.
constexpr int maxParsedTexts = 1 << 18;
// Cells a part looks up before it judges whether its caches pay.
constexpr int trialLookups = 4096;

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

    auto *column = new Parameter(ParameterKind::Column, QLatin1String(key::Column), QStringLiteral("Column"),
                                 inputs.isEmpty() ? nullptr : inputs.first());
    column->setToolTip(
        QStringLiteral("Calculate a moving average/median/sum/min/max for this column."));
    column->defaultToOnlyColumn();
    addParameter(column);

    const QStringList calculations{QStringLiteral("Average"), QStringLiteral("Median"),
                                   QStringLiteral("Sum"),     QStringLiteral("Minimum"),
                                   QStringLiteral("Maximum"), QStringLiteral("Range")};
    auto *calculation = new Parameter(ParameterKind::Selection, QLatin1String(key::Calculation),
                                      QStringLiteral("Calculation"), calculations.first(), calculations);
    calculation->setToolTip(QStringLiteral("Choose the statistic to be calculated."));
    applySavedDefault(useSavedDefaults, calculation);
    addParameter(calculation);

    auto *interval =
        new Parameter(ParameterKind::Int, QLatin1String(key::Interval), QStringLiteral("Interval"), 7);
    interval->setIntMinimum(1);
    interval->setIntMaximum(999999);
    interval->setToolTip(QStringLiteral("The number of rows to calculate the moving "
                                        "average/median/sum/min/max/range over.\nClick the ? "
                                        "button for more details."));
    applySavedDefault(useSavedDefaults, interval);
    addParameter(interval);

    auto *offset = new Parameter(ParameterKind::Int, QLatin1String(key::Offset), QStringLiteral("Offset"), 0);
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
    auto *incomplete =
        new Parameter(ParameterKind::Selection, QLatin1String(key::Incomplete),
                      QStringLiteral("Incomplete values"), incompleteChoices.first(), incompleteChoices);
    incomplete->setToolTip(
        QStringLiteral("Choose what to do for rows that do not have a full interval of data."));
    applySavedDefault(useSavedDefaults, incomplete);
    addParameter(incomplete);
}

QList<EnabledOption> TransformMoving::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(key::AutoNewName);
    if (!automatic || !parameter(key::NewName))
        return {};
    return {{QLatin1String(key::NewName), !automatic->boolValue()}};
}

namespace {

// The chosen column read as numbers: each row's value, whether it is one, and a running count
// of the numbers for the windows (countBefore[r] numbers stand above row r).
struct ColumnNumbers
{
    std::vector<double> numbers;
    std::vector<char> isNumber;
    std::vector<int> countBefore;
};

// The options of a run's windows.
struct MovingOptions
{
    int calculation = Average;
    qint64 interval = 0;
    qint64 offset = 0;
    // Rows whose window reaches past the table use the rows there are.
    bool fromAvailable = false;
};

// Reads every cell of the column once and warns about those that hold no number.
ColumnNumbers readNumbers(Transform &kind, const Dataset &input, int column, const QLocale &locale)
{
    const int rowCount = input.rowCount();
    // Pass 1: every cell read once, by ranges of rows on the cores. Each part keeps its own
    // readings of repeated texts; its failures are merged in row order after each block, so
    // the lines listed are those of one pass.
    ColumnNumbers read;
    std::vector<double> &numbers = read.numbers;
    std::vector<char> &isNumber = read.isNumber;
    numbers.assign(size_t(rowCount), 0.0);
    isNumber.assign(size_t(rowCount), 0);
    const int parts = DerivedColumnSupport::partCount(rowCount);
    struct ReadPart
    {
        QHash<QString, double> parsed;
        TextIdentityCache<double> parsedByStorage;
        QStringList failureLines;
        qint64 failures = 0;
        // A column of mostly distinct numbers (amounts) would only fill the caches, and hashing
        // a text costs more than reading a plain number: a part whose first cells mostly miss
        // reads its other cells without them.
        int lookups = 0;
        int hits = 0;
        bool caching = true;
    };
    std::vector<ReadPart> readParts(static_cast<size_t>(parts));
    const bool plainDigits = locale.zeroDigit() == QLatin1Char('0');
    for (ReadPart &part : readParts)
        part.parsedByStorage = TextIdentityCache<double>(maxParsedTexts / parts);
    QStringList failureLines;
    qint64 failures = 0;
    DerivedColumnSupport::forRowBlocks(
        kind, rowCount, 0.0, 0.5,
        [&](int begin, int end, int partIndex) {
            ReadPart &part = readParts[size_t(partIndex)];
            for (int r = begin; r < end; ++r) {
                const CellView cell = cellView(input, RowIndex(r), ColumnIndex(column));
                bool ok = false;
                double value = 0;
                // A shared number is known by where its text is kept: neither read nor looked
                // up. Other repeated texts are read once; failures are kept as NaN, which no
                // number reads as. A text whose storage was seen before is found without
                // reading its characters.
                int shared = 0;
                const bool isShared = plainDigits && StaticTexts::numberAt(cell, shared);
                if (isShared) {
                    value = shared;
                    ok = true;
                } else if (!part.caching) {
                    value = parseDoubleWithLocale(locale, cell.chars(), false, true, &ok);
                } else if (const double *known = part.parsedByStorage.find(cell)) {
                    value = *known;
                    ok = !std::isnan(value);
                    ++part.hits;
                } else {
                    // Looked up and kept by its characters as a text (a copy that shares it).
                    const QString text = cell.toString();
                    const auto found = part.parsed.constFind(text);
                    if (found != part.parsed.cend()) {
                        value = found.value();
                        ok = !std::isnan(value);
                        ++part.hits;
                    } else {
                        value = parseDoubleWithLocale(locale, cell.chars(), false, true, &ok);
                        if (part.parsed.size() < maxParsedTexts / parts)
                            part.parsed.insert(text, ok ? value : std::numeric_limits<double>::quiet_NaN());
                    }
                    part.parsedByStorage.insert(cell, ok ? value : std::numeric_limits<double>::quiet_NaN());
                }
                if (!isShared && part.caching && ++part.lookups == trialLookups && part.hits < trialLookups / 16) {
                    part.caching = false;
                    part.parsed = QHash<QString, double>();
                    part.parsedByStorage.clear();
                }
                if (ok) {
                    numbers[size_t(r)] = value;
                    isNumber[size_t(r)] = 1;
                } else {
                    ++part.failures;
                    if (part.failures <= maxListedFailures)
                        part.failureLines.append(QStringLiteral("'%1' is not a numerical value in row %2")
                                                     .arg(cell.toString(), QString::number(r + 1)));
                }
            }
        },
        [&] {
            for (ReadPart &part : readParts) {
                for (const QString &line : qAsConst(part.failureLines)) {
                    if (failureLines.size() < maxListedFailures)
                        failureLines.append(line);
                }
                failures += part.failures;
                part.failureLines.clear();
                part.failures = 0;
            }
        });
    readParts.clear();
    if (failures > maxListedFailures)
        failureLines.append(DerivedColumnSupport::othersLine(failures - maxListedFailures));
    for (const QString &line : qAsConst(failureLines))
        kind.addWarning(line);
    // A running count of the numbers, for the windows.
    std::vector<int> &countBefore = read.countBefore;
    countBefore.assign(size_t(rowCount) + 1, 0);
    for (int r = 0; r < rowCount; ++r)
        countBefore[size_t(r) + 1] = countBefore[size_t(r)] + isNumber[size_t(r)];

    return read;
}

// The statistic of every row's window as the new last column of out; returns how many rows got
// a value.
// The order statistic of a window of count values from its lowest, highest and middle ones (the
// two middle ones are the same value when count is odd).
double orderStatistic(int calculation, double lowest, double highest, double lowerMiddle, double upperMiddle,
                      int count)
{
    if (calculation == Minimum)
        return lowest;
    if (calculation == Maximum)
        return highest;
    if (calculation == Range)
        return highest - lowest;
    if (count % 2 == 1)
        return upperMiddle;
    return (lowerMiddle + upperMiddle) * 0.5;
}

qint64 computeWindows(Transform &kind, InputTable &source, const ColumnNumbers &read,
                      const MovingOptions &options, const QLocale &locale, Dataset &out)
{
    const Dataset &input = source.table();
    const int rowCount = input.rowCount();
    const std::vector<double> &numbers = read.numbers;
    const std::vector<char> &isNumber = read.isNumber;
    const std::vector<int> &countBefore = read.countBefore;
    const int calculation = options.calculation;
    const qint64 interval = options.interval;
    const qint64 offset = options.offset;
    const bool fromAvailable = options.fromAvailable;
    const int parts = DerivedColumnSupport::partCount(rowCount);

    // Order statistics slide over the ranks of the values; sums over the values themselves. A
    // small window's values are simply sorted row by row, unless a value is NaN or a negative
    // zero, which the ranks (distinct values) would stand for by another value.
    const bool ordered = calculation >= Median && calculation != Sum;
    const bool smallWindow =
        ordered && interval <= maxSortedWindow
        && std::none_of(numbers.begin(), numbers.end(), [](double v) { return std::isnan(v) || (v == 0 && std::signbit(v)); });
    std::vector<double> sortedValues;
    std::vector<int> rankOf;
    if (ordered && !smallWindow) {
        for (int r = 0; r < rowCount; ++r) {
            if (isNumber[size_t(r)])
                sortedValues.push_back(numbers[size_t(r)]);
        }
        std::sort(sortedValues.begin(), sortedValues.end());
        sortedValues.erase(std::unique(sortedValues.begin(), sortedValues.end()), sortedValues.end());
        rankOf.assign(size_t(rowCount), -1);
        for (int r = 0; r < rowCount; ++r) {
            if (isNumber[size_t(r)])
                rankOf[size_t(r)] =
                    int(std::lower_bound(sortedValues.begin(), sortedValues.end(), numbers[size_t(r)]) -
                        sortedValues.begin());
        }
    }
    // A sliding sum depends on the path the window took, so it keeps one pass in row order;
    // order statistics depend only on the window's values, so every range slides its own.
    const bool slidingSum = !ordered && std::min<qint64>(interval, rowCount) > maxSummedWindow;
    struct WindowPart
    {
        OrderStatisticTree window;
        RunningSum runningSum;
        bool empty = true;
        qint64 addedUpTo = -1; // window rows [removedUpTo + 1, addedUpTo] are in the structures
        qint64 removedUpTo = -1;
        qint64 written = 0;
    };
    const int windowPartCount = slidingSum ? 1 : parts;
    std::vector<WindowPart> windowParts(static_cast<size_t>(windowPartCount));
    if (ordered && !smallWindow) {
        for (WindowPart &part : windowParts)
            part.window.reset(int(sortedValues.size()));
    }
    auto slideTo = [&](WindowPart &part, qint64 low, qint64 high) {
        // An order statistic window starts afresh where its part's rows jump ahead (the part's
        // next range): its statistics depend only on the values inside, not on the path.
        if (ordered && !part.empty && low > part.addedUpTo) {
            for (qint64 i = part.removedUpTo + 1; i <= part.addedUpTo; ++i) {
                if (isNumber[size_t(i)])
                    part.window.add(rankOf[size_t(i)], -1);
            }
            part.empty = true;
        }
        if (ordered && part.empty) {
            part.addedUpTo = low - 1;
            part.removedUpTo = low - 1;
        }
        part.empty = false;
        while (part.addedUpTo < high) {
            ++part.addedUpTo;
            if (!isNumber[size_t(part.addedUpTo)])
                continue;
            if (ordered)
                part.window.add(rankOf[size_t(part.addedUpTo)], 1);
            else
                part.runningSum.add(numbers[size_t(part.addedUpTo)]);
        }
        while (part.removedUpTo < low - 1) {
            ++part.removedUpTo;
            if (!isNumber[size_t(part.removedUpTo)])
                continue;
            if (ordered)
                part.window.add(rankOf[size_t(part.removedUpTo)], -1);
            else
                part.runningSum.add(-numbers[size_t(part.removedUpTo)]);
        }
    };

    const qint64 last = rowCount - 1;
    // The statistic of row r's window; false when the row stays empty.
    auto windowValue = [&](WindowPart &part, int r, double &result) {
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
        if (smallWindow) {
            double values[maxSortedWindow];
            int n = 0;
            for (qint64 i = start; i <= end; ++i) {
                if (isNumber[size_t(i)])
                    values[n++] = numbers[size_t(i)];
            }
            std::sort(values, values + n);
            result = orderStatistic(calculation, values[0], values[n - 1], values[(n - 1) / 2], values[n / 2], n);
            return true;
        }
        if (ordered) {
            slideTo(part, start, end);
            const OrderStatisticTree &window = part.window;
            result = orderStatistic(calculation, sortedValues[size_t(window.kth(0))],
                                    sortedValues[size_t(window.kth(count - 1))],
                                    sortedValues[size_t(window.kth((count - 1) / 2))],
                                    sortedValues[size_t(window.kth(count / 2))], count);
            return true;
        }
        if (slidingSum) {
            slideTo(part, start, end);
            result = part.runningSum.value();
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

    // Pass 2: every row's window, by ranges; the rows are made in place.
    std::vector<DerivedColumnSupport::CellSharer> sharers(static_cast<size_t>(windowPartCount));
    DerivedColumnSupport::ParallelColumnBuilder builder(source);
    DerivedColumnSupport::forRowBlocks(
        kind, rowCount, 0.5, 0.5,
        [&](int begin, int end, int partIndex) {
            WindowPart &part = windowParts[size_t(partIndex)];
            DerivedColumnSupport::CellSharer &sharer = sharers[size_t(partIndex)];
            const DoubleTexts texts(locale);
            for (int r = begin; r < end; ++r) {
                double result = 0;
                if (windowValue(part, r, result)) {
                    QString text = sharedNumberText(texts, result);
                    sharer.intern(text);
                    builder.set(r, std::move(text));
                    ++part.written;
                } else {
                    QString empty;
                    sharer.intern(empty);
                    builder.set(r, empty);
                }
            }
        },
        [] {}, !slidingSum);
    qint64 written = 0;
    for (const WindowPart &part : windowParts)
        written += part.written;
    out = builder.finish();
    return written;
}

} // namespace

Dataset TransformMoving::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(hasParameters(parameterKeys), return out);

    InputTable source(inputs.first());
    const Dataset &input = source.table();
    const int col = parameter(key::Column)->columnNumber();
    const Parameter *calculationParameter = parameter(key::Calculation);
    qint64 written = 0;

    if (col >= 1 && col <= input.columnCount()) {
        MovingOptions options;
        options.calculation = calculationParameter->selectedIndex();
        options.interval = parameter(key::Interval)->intValue();
        options.offset = parameter(key::Offset)->intValue();
        options.fromAvailable = parameter(key::Incomplete)->selectedIndex() != 0;
        const QLocale locale;
        const ColumnNumbers read = readNumbers(*this, input, col - 1, locale);
        written = computeWindows(*this, source, read, options, locale, out);
    } else {
        out = input;
        out.appendColumn();
    }
    QString name;
    if (!parameter(key::AutoNewName)->boolValue())
        name = parameter(key::NewName)->stringValue();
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
