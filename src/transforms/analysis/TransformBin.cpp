// TransformBin: the numbers of one column counted into consecutive ranges of a fixed size, with
// catch-all rows below a lower and at or above an upper threshold. Positions are worked out in 64
// bits or doubles so that nothing overflows, and each label is made once per bin.
#include "transforms/analysis/TransformBin.h"

#include "data/Conversion.h"
#include "data/CellNumbers.h"
#include "data/Dataset.h"
#include "data/NumberReader.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/analysis/AnalysisSupport.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char Type[] = "Type";
constexpr char UseLowerThreshold[] = "Use_Lower_Threshold";
constexpr char UseUpperThreshold[] = "Use_Upper_Threshold";
constexpr char Column[] = "Column";
constexpr char BinSizeReal[] = "Bin_Size_Real";
constexpr char BinSizeInt[] = "Bin_Size_Int";
constexpr char RangeDelimiter[] = "Range_Delimiter";
constexpr char LowerThresholdReal[] = "Lower_Threshold_Real";
constexpr char LowerThresholdInt[] = "Lower_Threshold_Int";
constexpr char UpperThresholdReal[] = "Upper_Threshold_Real";
constexpr char UpperThresholdInt[] = "Upper_Threshold_Int";
constexpr char Drilldown[] = "Drilldown";
} // namespace key

// Starts the label of the upper threshold's bin. The label functions and binLabels must build that
// text identically, because the result table finds its counts by label.
const QChar atLeastSign(0x2265);

// execute passes this list to hasParameters before it uses the parameters without null checks, so
// a key that execute reads belongs in here too.
const char *const parameterKeys[] = {key::AutoNewName,
                                     key::NewName,
                                     key::Column,
                                     key::Type,
                                     key::BinSizeReal,
                                     key::BinSizeInt,
                                     key::UseLowerThreshold,
                                     key::LowerThresholdReal,
                                     key::LowerThresholdInt,
                                     key::UseUpperThreshold,
                                     key::UpperThresholdReal,
                                     key::UpperThresholdInt,
                                     key::RangeDelimiter,
                                     key::Drilldown};

// Floor of a / b for b > 0, in 64 bits.
qint64 floorDivide(qint64 a, qint64 b)
{
    // C++ division rounds toward zero, which would put -5 and 5 in the same bin of size 10. For -5
    // the quotient is 0 with remainder -5, so it is stepped down to -1, the bin from -10 to -1.
    qint64 quotient = a / b;
    if (a % b != 0 && a < 0)
        --quotient;
    return quotient;
}

// Numbers in real labels read as a double argument of QString::arg does by default: 'g' with
// six significant digits in the C locale.
QString realText(double value)
{
    // Large or finely divided numbers lose digits here: 1234567 reads "1.23457e+06". Neighbouring
    // real bins can therefore get the same label, which LabelCounter and binLabels both have to
    // allow for.
    return QStringLiteral("%1").arg(value);
}

// One result row under construction: how many values carry its label, and their rows.
struct Slot
{
    // Kept apart from rows because rows is filled only when drilldown is on; the count is kept
    // either way.
    qint64 count = 0;
    QList<RowIndex> rows;
};

// Counts values by label. A label is made once per bin, not once per value.
class LabelCounter
{
public:
    explicit LabelCounter(bool drilldown) : m_drilldown(drilldown) {}

    // Returns the slot of a label, making an empty one on first sight. Bins whose labels read
    // alike share one slot, so their counts are added together. The result is an index rather than
    // a pointer because m_slots may move its elements as it grows.
    int slotFor(const QString &label)
    {
        auto found = m_byLabel.constFind(label);
        if (found != m_byLabel.cend())
            return found.value();
        const int slot = int(m_slots.size());
        m_slots.push_back(Slot());
        m_byLabel.insert(label, slot);
        return slot;
    }
    void add(int slot, int row)
    {
        Slot &entry = m_slots[size_t(slot)];
        ++entry.count;
        if (m_drilldown)
            entry.rows.append(RowIndex(row));
    }
    // Gives null for a label that no value was counted under, which is how the table recognises an
    // empty bin. The pointer holds only until slotFor adds another slot, so look up after counting
    // has ended.
    const Slot *find(const QString &label) const
    {
        auto found = m_byLabel.constFind(label);
        return found == m_byLabel.cend() ? nullptr : &m_slots[size_t(found.value())];
    }

private:
    bool m_drilldown;
    QHash<QString, int> m_byLabel;
    std::vector<Slot> m_slots;
};

QString binCountText(double bins)
{
    if (bins <= double(std::numeric_limits<qint64>::max()))
        return formatInteger(qint64(bins), true);
    // NaN fails the comparison above and so arrives here along with infinity; both are shown as
    // the largest finite double instead of as a non-number.
    if (!std::isfinite(bins))
        bins = std::numeric_limits<double>::max();
    return formatDouble(bins, true, 0, true);
}

} // namespace

QSet<QString> TransformBin::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"binning", "buckets", "group", "classify", "discrete", "discretizes",
                             "intervals", "ranges", "histograms"})
        words.insert(QLatin1String(word));
    return words;
}

// Builds the options in the order they are added. Size and thresholds come as a real and an
// integer option with the same label; both are always created, and parameterEnabledStates enables
// the one that fits the chosen type.
void TransformBin::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    NewColumnName::addParameters(*this, useSavedDefaults);
    // Must follow addParameters: New_Name has to exist by now, since the returned pointer is used
    // without a check.
    parameter(key::NewName)->setValue(QStringLiteral("Count"));

    auto *column =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column), QStringLiteral("Column"), source);
    column->setToolTip(QStringLiteral("The column in the input dataset to bin."));
    column->defaultToOnlyColumn();
    addParameter(column);

    // The order of the two entries matters, because the type is read back by comparing the
    // selected index with IntegerBins.
    auto *type =
        new Parameter(ParameterKind::Selection, QLatin1String(key::Type), QStringLiteral("Type"),
                      QStringLiteral("Real"), QStringList{QStringLiteral("Real"), QStringLiteral("Integer")});
    type->setToolTip(QStringLiteral("The type of values to bin."));
    applySavedDefault(useSavedDefaults, type);
    addParameter(type);

    const QString sizeTip = QStringLiteral("The size of each bin.");
    auto *sizeReal = new Parameter(ParameterKind::Real, QLatin1String(key::BinSizeReal),
                                   QStringLiteral("Bin size"), QVariant(10.0));
    // execute repeats this minimum for sizes that did not come through the editor; change both
    // together.
    sizeReal->setRealMinimum(0.01);
    sizeReal->setRealMaximum(99999999999999.9);
    sizeReal->setToolTip(sizeTip);
    applySavedDefault(useSavedDefaults, sizeReal);
    addParameter(sizeReal);

    auto *sizeInt =
        new Parameter(ParameterKind::Int, QLatin1String(key::BinSizeInt), QStringLiteral("Bin size"), 10);
    sizeInt->setIntMinimum(1);
    sizeInt->setIntMaximum(214748364);
    sizeInt->setToolTip(sizeTip);
    applySavedDefault(useSavedDefaults, sizeInt);
    addParameter(sizeInt);

    // Adds the three options of one threshold: its switch, its real value and its integer value.
    // The two values share label and tip, as they are the same setting for different types. It is
    // called once for the lower threshold, default 0, and once for the upper, default 100.
    const auto addThresholds = [&](const char *useKey, const char *realKey, const char *intKey,
                                   const char *useLabel, const char *useTip, const char *label,
                                   const char *tip, double realDefault, int intDefault) {
        auto *use = new Parameter(ParameterKind::Bool, QLatin1String(useKey), QLatin1String(useLabel),
                                  QVariant(false));
        use->setToolTip(QLatin1String(useTip));
        applySavedDefault(useSavedDefaults, use);
        addParameter(use);

        auto *real = new Parameter(ParameterKind::Real, QLatin1String(realKey), QLatin1String(label),
                                   QVariant(realDefault));
        real->setRealMinimum(-999999999999999.0);
        real->setRealMaximum(999999999999999.0);
        real->setToolTip(QString::fromUtf8(tip));
        applySavedDefault(useSavedDefaults, real);
        addParameter(real);

        auto *integer =
            new Parameter(ParameterKind::Int, QLatin1String(intKey), QLatin1String(label), intDefault);
        integer->setIntMinimum(std::numeric_limits<int>::min());
        integer->setIntMaximum(std::numeric_limits<int>::max());
        integer->setToolTip(QString::fromUtf8(tip));
        applySavedDefault(useSavedDefaults, integer);
        addParameter(integer);
    };
    addThresholds(key::UseLowerThreshold, key::LowerThresholdReal, key::LowerThresholdInt,
                  "set lower threshold", "Check to set a lower threshold bin.", "Lower threshold",
                  "Values below this are put in the lower threshold bin.", 0.0, 0);
    addThresholds(key::UseUpperThreshold, key::UpperThresholdReal, key::UpperThresholdInt,
                  "set upper threshold", "Check to set an upper threshold bin.", "Upper threshold",
                  "Values equal to or above this are put in the upper threshold bin.", 100.0, 100);

    auto *delimiter = new Parameter(ParameterKind::Text, QLatin1String(key::RangeDelimiter),
                                    QStringLiteral("Range delimiter"), QStringLiteral("-"));
    delimiter->setToolTip(QStringLiteral("Delimiter to use in the range text."));
    applySavedDefault(useSavedDefaults, delimiter);
    addParameter(delimiter);

    addDrilldownParameter(useSavedDefaults);
}

// Works out which options can be edited from the automatic name switch, the type and the two
// threshold switches. The list is empty if one of the options checked first is missing, as their
// pointers are used unchecked afterwards.
QList<EnabledOption> TransformBin::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(key::AutoNewName);
    const Parameter *type = parameter(key::Type);
    const Parameter *useLower = parameter(key::UseLowerThreshold);
    const Parameter *useUpper = parameter(key::UseUpperThreshold);
    if (!automatic || !parameter(key::NewName) || !type || !useLower || !useUpper)
        return {};
    const bool integer = type->selectedIndex() == IntegerBins;
    const bool lower = useLower->boolValue();
    const bool upper = useUpper->boolValue();
    const auto on = [](bool enabled) { return enabled ? 1 : 0; };
    // A threshold value needs both its switch and the matching type. With Integer chosen and only
    // the lower switch on, Bin_Size_Int and Lower_Threshold_Int are enabled and the other sizes
    // and thresholds are not.
    return {{QLatin1String(key::NewName), on(!automatic->boolValue())},
            {QLatin1String(key::BinSizeInt), on(integer)},
            {QLatin1String(key::BinSizeReal), on(!integer)},
            {QLatin1String(key::LowerThresholdInt), on(lower && integer)},
            {QLatin1String(key::UpperThresholdInt), on(upper && integer)},
            {QLatin1String(key::LowerThresholdReal), on(lower && !integer)},
            {QLatin1String(key::UpperThresholdReal), on(upper && !integer)}};
}

// Names the bin of a value, testing the lower threshold first, then the upper, then the regular
// bins counted from origin. The size must be above zero. With origin 0, size 10 and upper
// threshold 25, the value 23 gives "20-24" with a "-" delimiter, while 27 belongs to the threshold
// bin.
QString TransformBin::integerBinLabel(qint64 value, qint64 origin, qint64 size, bool useLower, qint64 lower,
                                      bool useUpper, qint64 upper, const QString &delimiter)
{
    if (useLower && value < lower)
        return QStringLiteral("<%1").arg(lower);
    if (useUpper && value >= upper)
        return atLeastSign + QString::number(upper);
    const qint64 start = origin + floorDivide(value - origin, size) * size;
    // Integer ranges include their end, hence the minus one: start 20 and size 10 end at 29.
    qint64 end = start + size - 1;
    // The upper threshold itself belongs to the catch-all bin, so the last regular bin stops one
    // below it.
    if (useUpper && end >= upper)
        end = upper - 1;
    // A bin of a single number, from size 1 or from clipping at the upper threshold, is shown as
    // that number alone.
    if (end > start)
        return QString::number(start) + delimiter + QString::number(end);
    return QString::number(start);
}

// Works like integerBinLabel, but a real range excludes its end, which the "<" in front of the end
// says. With origin 0, size 10 and upper threshold 28, the value 27.5 gives "20-<28" with a "-"
// delimiter.
QString TransformBin::realBinLabel(double value, double origin, double size, bool useLower, double lower,
                                   bool useUpper, double upper, const QString &delimiter)
{
    if (useLower && value < lower)
        return QLatin1Char('<') + realText(lower);
    if (useUpper && value >= upper)
        return atLeastSign + realText(upper);
    // floor rounds down for negative offsets too, so -5 with origin 0 and size 10 starts at -10
    // and not at 0.
    const double start = std::floor((value - origin) / size) * size + origin;
    double end = start + size;
    if (useUpper && upper < end)
        end = upper;
    return realText(start) + delimiter + QLatin1Char('<') + realText(end);
}

namespace {

// The options of a run, read once.
struct BinOptions
{
    bool integer = false;
    bool useLower = false;
    bool useUpper = false;
    QString delimiter;
    // Sizes and thresholds come from int options but are held in 64 bits, so that subtracting an
    // origin near the int minimum is not done in int.
    qint64 intSize = 1;
    qint64 intLower = 0;
    qint64 intUpper = 0;
    double realSize = 0.01;
    double realLower = 0.0;
    double realUpper = 0.0;
    // Where the regular bins start: the lower threshold when there is one.
    qint64 intOrigin = 0;
    double realOrigin = 0.0;

    // The label of the bin that holds the value.
    QString intLabel(qint64 value) const
    {
        return TransformBin::integerBinLabel(value, intOrigin, intSize, useLower, intLower, useUpper,
                                             intUpper, delimiter);
    }
    QString realLabel(double value) const
    {
        return TransformBin::realBinLabel(value, realOrigin, realSize, useLower, realLower, useUpper,
                                          realUpper, delimiter);
    }
};

// What a pass over the rows found besides the counts: how many values, the range of the regular
// bins met (by index for integers, by midpoint for reals) and the range of the values.
struct BinScan
{
    qint64 counted = 0;
    // The indexes and midpoints below mean something only once this is true. Values in the
    // threshold bins do not set it, so a run can have values and still no regular bin.
    bool anyRegular = false;
    qint64 firstIndex = 0;
    qint64 lastIndex = 0;
    double smallestMid = 0.0;
    double largestMid = 0.0;
    // The smallest and largest value include those in the threshold bins; binLabels tells from
    // them whether each threshold bin was met and needs a row.
    bool anyValue = false;
    double smallest = 0.0;
    double largest = 0.0;
};

// Counts every row's value into its bin; cells without a value of the type are problems.
BinScan countRows(Transform &kind, const Dataset &in, ColumnIndex column, const BinOptions &options,
                  LabelCounter &counter, AnalysisSupport::ProblemList &problems)
{
    const bool integer = options.integer;
    const bool useLower = options.useLower;
    const bool useUpper = options.useUpper;
    const qint64 intSize = options.intSize;
    const qint64 intLower = options.intLower;
    const qint64 intUpper = options.intUpper;
    const double realSize = options.realSize;
    const double realLower = options.realLower;
    const double realUpper = options.realUpper;
    const qint64 intOrigin = options.intOrigin;
    const double realOrigin = options.realOrigin;
    BinScan scan;
    // Bin indexes of the values in regular bins: a value's row is found by its bin, and the
    // label is made only when the bin is met for the first time.
    QHash<qint64, int> intSlots;
    // Real bin indexes stay doubles because a large number over a small size can exceed 64 bits.
    // They come out of floor as whole numbers, which makes them usable as exact keys.
    QHash<double, int> realSlots;
    // Below zero means the threshold's slot has not been made yet; the first value beyond the
    // threshold makes it.
    int lowerSlot = -1;
    int upperSlot = -1;
    const NumberReader reader;
    const QLocale &locale = reader.locale();
    const int rows = in.rowCount();
    for (int r = 0; r < rows; ++r) {
        AnalysisSupport::reportRow(kind, r, rows);
        const CellView text = cellView(in, RowIndex(r), column);
        bool ok = false;
        double number = 0.0;
        qint64 whole = 0;
        // Integers are kept in whole for all bin arithmetic, since a double cannot hold every
        // 64-bit integer exactly. The double copy serves only the smallest and largest value.
        if (integer) {
            ok = reader.readInteger(text, false, whole);
            number = double(whole);
        } else {
            number = parseDoubleWithLocale(locale, text.chars(), false, false, &ok);
        }
        if (!ok) {
            // count() comes before add() so that the text is built only while there is room; later
            // problems just raise the count. The row is then skipped and appears in no bin, range
            // or total.
            if (problems.count()) {
                problems.add(QStringLiteral("'%1' is not a %2 value in row %3")
                                 .arg(text.toString(), integer ? QStringLiteral("integer") : QStringLiteral("real"),
                                      QString::number(r + 1)));
            }
            continue;
        }
        // The first value sets both ends. Starting from the initial zeros would be wrong: 5 and 9
        // would leave the smallest at 0.
        if (!scan.anyValue) {
            scan.smallest = scan.largest = number;
            scan.anyValue = true;
        } else {
            scan.smallest = qMin(scan.smallest, number);
            scan.largest = qMax(scan.largest, number);
        }
        ++scan.counted;

        // These tests must agree with those in the label functions, because the label made for a
        // value decides which row its slot is shown in. The lower threshold is included in the
        // regular bins, the upper one is not.
        const bool below = useLower && (integer ? whole < intLower : number < realLower);
        const bool above = !below && useUpper && (integer ? whole >= intUpper : number >= realUpper);
        int slot = -1;
        if (below || above) {
            // A reference, so that the slot found below is remembered for the later values beyond
            // the same threshold.
            int &thresholdSlot = below ? lowerSlot : upperSlot;
            if (thresholdSlot < 0) {
                thresholdSlot =
                    counter.slotFor(integer ? options.intLabel(whole) : options.realLabel(number));
            }
            slot = thresholdSlot;
        } else if (integer) {
            // With origin 5 and size 10, the value 37 is 32 past the origin and gets index 3, the
            // bin from 35 to 44.
            const qint64 index = floorDivide(whole - intOrigin, intSize);
            if (!scan.anyRegular) {
                scan.firstIndex = scan.lastIndex = index;
            } else {
                scan.firstIndex = qMin(scan.firstIndex, index);
                scan.lastIndex = qMax(scan.lastIndex, index);
            }
            scan.anyRegular = true;
            auto found = intSlots.constFind(index);
            if (found == intSlots.cend()) {
                found = intSlots.insert(index, counter.slotFor(options.intLabel(whole)));
            }
            slot = found.value();
        } else {
            const double index = std::floor((number - realOrigin) / realSize);
            const double start = index * realSize + realOrigin;
            double end = start + realSize;
            if (useUpper && realUpper < end)
                end = realUpper;
            // The midpoint stands for the bin because execute divides it back into an index, and a
            // point well inside the bin survives rounding where its start might fall into the bin
            // before. With size 10 and origin 0, 27.5 has index 2 and midpoint 25, which leads
            // back to 2.
            const double mid = (start + end) * 0.5;
            if (!scan.anyRegular) {
                scan.smallestMid = scan.largestMid = mid;
            } else {
                scan.smallestMid = qMin(scan.smallestMid, mid);
                scan.largestMid = qMax(scan.largestMid, mid);
            }
            scan.anyRegular = true;
            auto found = realSlots.constFind(index);
            if (found == realSlots.cend()) {
                // A new index does not always mean a new slot: when its label reads like an
                // earlier bin's, slotFor returns that bin's slot.
                found = realSlots.insert(index, counter.slotFor(options.realLabel(number)));
            }
            slot = found.value();
        }
        counter.add(slot, r);
    }

    return scan;
}

// The table's labels in order: the lower threshold's bin, every regular bin from the first met
// to the last, the upper threshold's bin. Real labels that read alike are listed once.
QStringList binLabels(const BinOptions &options, const BinScan &scan, double first, double bins)
{
    const bool integer = options.integer;
    QStringList labels;
    QSet<QString> listed;
    const auto list = [&](const QString &label) {
        if (!integer) {
            // Bins that read alike share one slot, so listing the label twice would show their
            // joint count twice. With size 0.01, the bins starting at 100000.01 and 100000.02 both
            // read "100000-<100000" with a "-" delimiter.
            if (listed.contains(label))
                return;
            listed.insert(label);
        }
        labels.append(label);
    };
    // The threshold's row appears only if some value fell below it. Its text has to match the one
    // the label functions make, or the count would not be found.
    if (options.useLower && scan.anyValue &&
        (integer ? scan.smallest < double(options.intLower) : scan.smallest < options.realLower))
        list(integer ? QStringLiteral("<%1").arg(options.intLower)
                     : QLatin1Char('<') + realText(options.realLower));
    for (int i = 0; i < int(bins); ++i) {
        // Each bin is labelled by passing its own start through the label function: with origin 0,
        // size 10 and first index 2, the second label comes from 30. A real start is nudged up
        // slightly, because rounding may leave it just under the boundary, where floor would name
        // the bin before.
        if (integer)
            list(options.intLabel(options.intOrigin + (scan.firstIndex + i) * options.intSize));
        else
            list(options.realLabel((first + i) * options.realSize + options.realOrigin + 0.000000001));
    }
    if (options.useUpper && scan.anyValue &&
        (integer ? scan.largest >= double(options.intUpper) : scan.largest >= options.realUpper))
        list(atLeastSign + (integer ? QString::number(options.intUpper) : realText(options.realUpper)));

    return labels;
}

} // namespace

// Runs in two stages: countRows fills the slots and finds the range of bins met, then the labels
// of that range are listed and each is joined to its slot. Crossed thresholds or too many bins
// give a warning and a table with a header but no rows.
Dataset TransformBin::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    qint64 counted = 0;
    // Captures out and counted by reference, so the message shows what they hold when an exit
    // calls it; both must be set before that.
    const auto finish = [&]() {
        setResultMessage(QStringLiteral("%1 bins from %2 rows")
                             .arg(formatInteger(out.rowCount(), true), formatInteger(counted, true)));
        return out;
    };
    if (!hasParameters(parameterKeys))
        return finish();

    const auto value = [this](const char *key) { return parameter(QLatin1String(key)); };
    const Dataset &in = inputs.first()->dataset();
    out.resize(0, 2);
    const int columnNumber = value(key::Column)->columnNumber();
    // Column numbers start at 1. With no usable column the result still gets its two headers, but
    // no rows.
    if (columnNumber < 1 || columnNumber > in.columnCount()) {
        out.setHeader({value(key::Column)->noneText(), value(key::AutoNewName)->boolValue()
                                                           ? QStringLiteral("Count")
                                                           : value(key::NewName)->stringValue()});
        return finish();
    }
    const ColumnIndex column(columnNumber - 1);
    const bool drilldown = value(key::Drilldown)->boolValue();
    BinOptions options;
    options.integer = value(key::Type)->selectedIndex() == IntegerBins;
    options.useLower = value(key::UseLowerThreshold)->boolValue();
    options.useUpper = value(key::UseUpperThreshold)->boolValue();
    options.delimiter = value(key::RangeDelimiter)->stringValue();
    // A size below the editor's minimum can only come from an edited document; it would divide
    // by zero, so it is read as that minimum.
    options.intSize = qMax(1, value(key::BinSizeInt)->intValue());
    options.intLower = value(key::LowerThresholdInt)->intValue();
    options.intUpper = value(key::UpperThresholdInt)->intValue();
    options.realSize = value(key::BinSizeReal)->realValue();
    // Written as a negated test so that NaN, which fails every comparison, is replaced as well.
    if (!(options.realSize >= 0.01))
        options.realSize = 0.01;
    options.realLower = value(key::LowerThresholdReal)->realValue();
    options.realUpper = value(key::UpperThresholdReal)->realValue();
    // With a lower threshold of 5 and size 10 the bins run 5 to 14, 15 to 24 and so on; without
    // one they are aligned to 0 and may extend below it.
    options.intOrigin = options.useLower ? options.intLower : 0;
    options.realOrigin = options.useLower ? options.realLower : 0.0;

    AnalysisSupport::ProblemList problems(4);
    // Equal thresholds count as crossing too, since no value could lie between them. The rows are
    // then not read at all, and the message reports none.
    const bool thresholdsCross =
        options.useLower && options.useUpper &&
        (options.integer ? options.intLower >= options.intUpper : options.realLower >= options.realUpper);
    if (thresholdsCross) {
        addWarning(QStringLiteral("Lower threshold >= upper threshold"));
    } else {
        LabelCounter counter(drilldown);
        const BinScan scan = countRows(*this, in, column, options, counter, problems);
        counted = scan.counted;

        double first = 0.0;
        // Stays 0 when no value fell in a regular bin, so that only threshold rows can be listed.
        double bins = 0.0;
        if (scan.anyRegular) {
            if (options.integer) {
                first = double(scan.firstIndex);
                // Counts the empty bins in between as well: indexes 2 to 5 make 4 bins, even if
                // only those two were met.
                bins = double(scan.lastIndex - scan.firstIndex + 1);
            } else {
                first = std::floor((scan.smallestMid - options.realOrigin) / options.realSize);
                bins = std::floor((scan.largestMid - options.realOrigin) / options.realSize) - first + 1;
            }
        }
        // The negated form also refuses NaN. The check stands before binLabels, so no list is
        // built for a range that two distant values have made huge.
        if (!(bins <= maximumBins)) {
            addWarning(QStringLiteral("Too many bins (%1), maximum allowed is %2")
                           .arg(binCountText(bins), formatInteger(maximumBins, true)));
        } else {
            const QStringList labels = binLabels(options, scan, first, bins);
            RowList table;
            table.reserve(labels.size());
            RowBuilder row(table, 2);
            for (const QString &label : qAsConst(labels)) {
                const Slot *slot = counter.find(label);
                row.append(label);
                // A bin between the first and the last that holds no value is listed with 0: the
                // values 5 and 35 with size 10 give four rows, two of them with 0.
                row.append(formatInteger(slot ? slot->count : 0));
                table.append(row.finish());
            }
            setRowList(out, std::move(table));
            if (drilldown) {
                // The table was built from the same list, so position i in labels is also row i of
                // the result. Empty bins get no drilldown rows.
                for (int i = 0; i < labels.size(); ++i) {
                    const Slot *slot = counter.find(labels.at(i));
                    if (slot && !slot->rows.isEmpty())
                        out.addDrilldownRows(RowIndex(i), ColumnIndex(-1), slot->rows);
                }
            }
        }
    }

    // Reached after too many bins as well, so unreadable cells are still reported when the table
    // is left empty.
    problems.appendTo(*this);
    const QString name = in.columnName(column);
    out.setHeader({name, AnalysisSupport::countColumnName(*this, name)});
    return finish();
}
