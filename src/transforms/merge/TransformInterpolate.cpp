// TransformInterpolate: a column added to the top table by looking each sample value up among the
// bottom table's (sample, value) pairs, on the line between the pairs around it or at the nearest.
// Ranges of top rows run on the cores, sharing the texts of a pair's values.
#include "transforms/merge/TransformInterpolate.h"

#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/MergeSupport.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

const QString autoNameKey = QStringLiteral("Auto_New_Name");
const QString newNameKey = QStringLiteral("New_Name");
const QString topSampleKey = QStringLiteral("Top_Sample_Column");
const QString bottomSampleKey = QStringLiteral("Bottom_Sample_Column");
const QString bottomValueKey = QStringLiteral("Bottom_Value_Column");
const QString typeKey = QStringLiteral("Interpolation_Type");
const int listedCells = 5;
const int guessRowLimit = 10000;

struct Pair
{
    double sample;
    double value;
};

// A heading with its count, at most five example lines, then "+ n other(s)".
QStringList problemGroup(const QString &heading, const QStringList &lines, qint64 count)
{
    QStringList group{heading};
    group.append(lines);
    if (count > listedCells) {
        const qint64 rest = count - listedCells;
        group.append(QStringLiteral("+ %1 %2").arg(formatInteger(rest, true),
                                                   MergeSupport::countWord(rest, QStringLiteral("other"), QStringLiteral("others"))));
    }
    return group;
}

QString cellLine(const QString &cell, int row)
{
    return QStringLiteral("'%1' at row %2").arg(cell, QString::number(row + 1));
}

} // namespace

QSet<QString> TransformInterpolate::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"interpolates", "samples", "sampling", "values", "numerical",
                             "interpolation", "interpolating", "piecewise", "linear"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformInterpolate::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    NewColumnName::addParameters(*this, useSavedDefaults);

    DataNode *topInput = inputs.isEmpty() ? nullptr : inputs.at(0);
    DataNode *bottomInput = inputs.size() < 2 ? nullptr : inputs.at(1);
    auto *topSample = new Parameter(ParameterKind::Column, topSampleKey, QStringLiteral("Top sample column"), topInput);
    topSample->setToolTip(QStringLiteral("Select the column in the top input dataset that you want to "
                                         "sample in the bottom input dataset."));
    addParameter(topSample);
    auto *bottomSample = new Parameter(ParameterKind::Column, bottomSampleKey,
                                       QStringLiteral("Bottom sample column"), bottomInput);
    bottomSample->setToolTip(QStringLiteral("Select a column in the bottom dataset matching '%1'.")
                                 .arg(topSample->label()));
    addParameter(bottomSample);
    auto *bottomValue = new Parameter(ParameterKind::Column, bottomValueKey,
                                      QStringLiteral("Bottom value column"), bottomInput);
    bottomValue->setToolTip(QStringLiteral("Select a column in the bottom dataset containing the values "
                                           "you want to interpolate."));
    addParameter(bottomValue);

    const QStringList types = {QStringLiteral("Piecewise"), QStringLiteral("Linear")};
    auto *type = new Parameter(ParameterKind::Selection, typeKey, QStringLiteral("Interpolation type"),
                               types.at(1), types);
    type->setToolTip(QStringLiteral("The type of interpolation.\n\nClick the ? button for more details."));
    applySavedDefault(useSavedDefaults, type);
    addParameter(type);

    if (!useSavedDefaults || !topInput || !bottomInput)
        return;
    const Dataset &top = topInput->dataset();
    if (top.rowCount() < guessRowLimit) {
        const QList<ColumnIndex> numeric = top.numericColumns(1, true);
        if (!numeric.isEmpty())
            topSample->setValue(top.columnId(numeric.first()).toVariant());
    }
    const Dataset &bottom = bottomInput->dataset();
    if (bottom.rowCount() < guessRowLimit) {
        const QList<ColumnIndex> numeric = bottom.numericColumns(2, true);
        if (numeric.size() == 2) {
            bottomSample->setValue(bottom.columnId(numeric.at(0)).toVariant());
            bottomValue->setValue(bottom.columnId(numeric.at(1)).toVariant());
        }
    }
}

QList<EnabledOption> TransformInterpolate::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(autoNameKey);
    if (!automatic || !parameter(newNameKey))
        return {};
    return {{newNameKey, automatic->boolValue() ? 0 : 1}};
}

void TransformInterpolate::bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded)
{
    Q_UNUSED(connectionAdded);
    MergeSupport::bindTopAndBottom(*this, inputs, topSampleKey, {bottomSampleKey, bottomValueKey});
}

bool TransformInterpolate::orderInputsByPosition(const QList<DataNode *> &inputs)
{
    const QList<Parameter *> list = parameters();
    if (inputs.isEmpty() || list.size() < 5)
        return false;
    return MergeSupport::swapKeysByPosition(list.at(2), list.at(3), list.at(4));
}

namespace {

// The numeric (sample, value) pairs of the bottom input in sample order; rows where either is not
// a number are counted in bad, the first few listed in lines.
std::vector<Pair> readPairs(Transform &kind, const Dataset &bottom, ColumnIndex sampleColumn,
                            ColumnIndex valueColumn, int &bottomBad, QStringList &bottomLines)
{
    std::vector<Pair> pairs;
    pairs.reserve(bottom.rowCount());
    const int bottomRows = bottom.rowCount();
    // The default locale, made once: making one takes a lock.
    const QLocale locale;
    for (int r = 0; r < bottomRows; ++r) {
        if (r % 1000 == 0)
            kind.reportProgress(0.5 * r / bottomRows);
        bool ok = false;
        const CellView sampleCell = cellView(bottom, RowIndex(r), sampleColumn);
        const double sample = parseDoubleWithLocale(locale, sampleCell.chars(), false, true, &ok);
        CellView failed = sampleCell;
        if (ok) {
            const CellView valueCell = cellView(bottom, RowIndex(r), valueColumn);
            const double value = parseDoubleWithLocale(locale, valueCell.chars(), false, true, &ok);
            if (ok) {
                pairs.push_back({sample, value});
                continue;
            }
            failed = valueCell;
        }
        if (++bottomBad <= listedCells)
            bottomLines.append(cellLine(failed.toString(), r));
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) {
        return a.sample < b.sample || (a.sample == b.sample && a.value < b.value);
    });

    return pairs;
}

// The value at x: the end values outside the samples, else the nearer pair's value (piecewise)
// or the straight line between the pairs around x. pairIndex receives the pair whose value it is,
// or -1 for a value on the line between two pairs.
double valueAt(const std::vector<Pair> &pairs, double x, bool piecewise, int &pairIndex)
{
    const Pair &first = pairs.front();
    const Pair &last = pairs.back();
    if (!(x > first.sample)) {
        pairIndex = 0;
        return first.value;
    }
    if (!(x < last.sample)) {
        pairIndex = int(pairs.size()) - 1;
        return last.value;
    }
    // The first pair whose sample is above x; the one before it is the last pair at or below x,
    // so among equal samples the last one wins.
    const auto upper = std::upper_bound(pairs.begin() + 1, pairs.end(), x,
                                        [](double v, const Pair &p) { return v < p.sample; });
    const Pair &high = *upper;
    const Pair &low = *(upper - 1);
    if (piecewise) {
        const bool lower = x - low.sample <= high.sample - x;
        pairIndex = int(upper - pairs.begin()) - (lower ? 1 : 0);
        return lower ? low.value : high.value;
    }
    pairIndex = -1;
    return low.value + (high.value - low.value) * (x - low.sample) / (high.sample - low.sample);
}

// The texts of the pairs' values that one range of rows has made: a value outside the samples,
// or any piecewise value, is a pair's own, and its text is made once and shared by the range's
// rows (each range its own, so that threads never write one text's count). A few slots, each
// keeping the pair last met that falls in it.
class PairTexts
{
public:
    PairTexts(const std::vector<Pair> &pairs, const QLocale &locale) : m_pairs(pairs), m_locale(locale) {}

    const QString &text(int pairIndex)
    {
        Slot &slot = m_slots[size_t(pairIndex) % slotCount];
        if (slot.pair != pairIndex) {
            slot.pair = pairIndex;
            slot.text = formatDoubleWithLocale(m_locale, m_pairs[size_t(pairIndex)].value);
        }
        return slot.text;
    }

private:
    static constexpr size_t slotCount = 64;
    struct Slot
    {
        int pair = -1;
        QString text;
    };
    const std::vector<Pair> &m_pairs;
    const QLocale &m_locale;
    std::array<Slot, slotCount> m_slots;
};

} // namespace

namespace {

// The text formatDoubleWithLocale gives a positive whole number below 10^15, made from its digits:
// the fixed-point text it makes has only zeros after the point, which it trims with the point.
// Values the interpolation gives whole (pairs of whole numbers, samples at the pairs') then skip
// the general formatting. Only in a locale that writes ASCII digits and whose point and group
// separator are no digits; others, and every other value, take the general formatting.
class WholeNumberTexts
{
public:
    explicit WholeNumberTexts(const QLocale &locale)
        : m_plain(locale.zeroDigit() == QLatin1Char('0') && !locale.decimalPoint().isDigit()
                  && !locale.groupSeparator().isDigit())
    {
    }

    // False, with text untouched, when the value is not such a number or the locale not such.
    bool text(double value, QString &text) const
    {
        if (!m_plain || !(value > 0 && value < 1e15) || value != std::trunc(value))
            return false;
        char digits[16];
        quint64 rest = quint64(value);
        int length = 0;
        do {
            digits[length++] = char('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        text.resize(length);
        QChar *out = text.data();
        for (int i = 0; i < length; ++i)
            out[i] = QLatin1Char(digits[length - 1 - i]);
        return true;
    }

private:
    bool m_plain;
};

// What interpolating the top column found: its non-numeric values, the values outside the bottom's
// sample range (the first examples of each, in row order) and how many cells got a value.
struct Interpolation
{
    FormatSupport::Examples nonNumeric;
    FormatSupport::Examples outside;
    int interpolated = 0;
};

// Gives each row of the top table its cell: the value interpolated for a numeric sample, else an
// empty cell. Ranges of top rows run on the cores, each row copied (or grown in place, in a table
// taken over) as its cell is made, each range listing its own problems, joined in row order.
Interpolation interpolateColumn(const Dataset &top, ColumnIndex topColumn, const std::vector<Pair> &pairs,
                                bool piecewise, const DerivedColumnSupport::ParallelColumnBuilder &builder,
                                const std::function<void(double)> &progress)
{
    Interpolation result;
    const int topRows = top.rowCount();
    const Pair &first = pairs.front();
    const Pair &last = pairs.back();
    FormatSupport::StepParts<Interpolation> parts(topRows);
    FormatSupport::forRowRangesReporting(
        topRows, [&](int r) { progress(0.5 * r / topRows + 0.5); },
        [&](int begin, int end, int partIndex) {
            Interpolation &part = parts.of(begin, partIndex);
            // One locale per range: making one takes a lock that every thread would wait on.
            const QLocale locale;
            PairTexts pairTexts(pairs, locale);
            const WholeNumberTexts wholeNumbers(locale);
            for (int r = begin; r < end; ++r) {
                // The cell is read before its row is copied or grown: a row grown in place may
                // move its cells.
                const CellView cell = cellView(top, RowIndex(r), topColumn);
                bool ok = false;
                const double x = parseDoubleWithLocale(locale, cell.chars(), false, true, &ok);
                if (!ok) {
                    if (part.nonNumeric.counts())
                        part.nonNumeric.lines.append(cellLine(cell.toString(), r));
                    builder.set(r, QString());
                    continue;
                }
                if ((x < first.sample || x > last.sample) && part.outside.counts())
                    part.outside.lines.append(cellLine(cell.toString(), r));
                ++part.interpolated;
                int pairIndex = -1;
                const double value = valueAt(pairs, x, piecewise, pairIndex);
                if (pairIndex >= 0) {
                    builder.set(r, pairTexts.text(pairIndex));
                    continue;
                }
                QString text;
                if (!wholeNumbers.text(value, text))
                    text = formatDoubleWithLocale(locale, value);
                builder.set(r, std::move(text));
            }
        });
    for (const Interpolation &part : parts.inRowOrder()) {
        result.nonNumeric.append(part.nonNumeric);
        result.outside.append(part.outside);
        result.interpolated += part.interpolated;
    }
    return result;
}

// The top table with the new column: its rows as the builder made them, the new column last,
// without an identity, named name.
Dataset withNewColumn(const Dataset &top, DerivedColumnSupport::ParallelColumnBuilder &builder, const QString &name)
{
    Dataset out;
    out.setColumnCount(top.columnCount() + 1);
    setRowList(out, builder.takeRows());
    QList<ColumnId> ids = top.columnIds();
    ids.append(ColumnId());
    out.setColumnIds(ids);
    out.setHeader(top.columnNames() + QStringList{name});
    return out;
}

// Every row with an empty cell at its end: nothing was interpolated.
void addEmptyCells(int rowCount, const DerivedColumnSupport::ParallelColumnBuilder &builder)
{
    Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r)
            builder.set(int(r), QString());
    });
}

} // namespace

Dataset TransformInterpolate::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.isEmpty())
        return out;
    const Parameter *automatic = parameter(autoNameKey);
    const Parameter *newName = parameter(newNameKey);
    const Parameter *topSample = parameter(topSampleKey);
    const Parameter *bottomSample = parameter(bottomSampleKey);
    const Parameter *bottomValue = parameter(bottomValueKey);
    const Parameter *type = parameter(typeKey);
    MIROVANE_CHECK(automatic && newName && topSample && bottomSample && bottomValue && type, return out);

    InputTable source(inputs.first());
    const Dataset &top = source.table();
    QString name = automatic->boolValue() ? displayName() : newName->stringValue();
    auto finish = [&]() {
        DerivedColumnSupport::ParallelColumnBuilder builder(source);
        addEmptyCells(top.rowCount(), builder);
        return withNewColumn(top, builder, name);
    };

    if (inputs.size() == 1) {
        setResultMessage(QStringLiteral("Connect a second dataset"));
        return finish();
    }
    const Dataset &bottom = inputs.at(1)->dataset();
    const int topNumber = topSample->columnNumberIn(top);
    const int sampleNumber = bottomSample->columnNumberIn(bottom);
    const int valueNumber = bottomValue->columnNumberIn(bottom);
    if (topNumber < 1 || sampleNumber < 1 || valueNumber < 1) {
        setResultMessage(QStringLiteral("No changes"));
        return finish();
    }
    const bool piecewise = type->selectedIndex() == 0;
    const ColumnIndex topColumn(topNumber - 1);
    const ColumnIndex sampleColumn(sampleNumber - 1);
    const ColumnIndex valueColumn(valueNumber - 1);

    int bottomBad = 0;
    QStringList bottomLines;
    const std::vector<Pair> pairs =
        readPairs(*this, bottom, sampleColumn, valueColumn, bottomBad, bottomLines);

    // The rows are copied, or grown in place, only now that the bottom table has been read.
    DerivedColumnSupport::ParallelColumnBuilder builder(source);
    Interpolation result;
    if (pairs.empty())
        addEmptyCells(top.rowCount(), builder);
    else
        result = interpolateColumn(top, topColumn, pairs, piecewise, builder,
                                   [this](double fraction) { reportProgress(fraction); });
    const FormatSupport::Examples &topBad = result.nonNumeric;
    const FormatSupport::Examples &outside = result.outside;
    const int interpolated = result.interpolated;

    const QString topLabel = topSample->label();
    const QString bottomLabel = bottomSample->label();
    auto valuesWord = [](qint64 count) {
        return MergeSupport::countWord(count, QStringLiteral("value"), QStringLiteral("values"));
    };
    if (topBad.count > 0)
        for (const QString &line : problemGroup(QStringLiteral("%1 non-numeric %2 in %3:")
                                                    .arg(formatInteger(topBad.count, true), valuesWord(topBad.count), topLabel),
                                                topBad.lines, topBad.count))
            addWarning(line);
    if (bottomBad > 0)
        for (const QString &line : problemGroup(QStringLiteral("%1 non-numeric %2 in %3:")
                                                    .arg(formatInteger(bottomBad, true), valuesWord(bottomBad), bottomLabel),
                                                bottomLines, bottomBad))
            addWarning(line);
    if (outside.count > 0)
        for (const QString &line : problemGroup(QStringLiteral("%1 %2 in %3 outside value range in %4:")
                                                    .arg(formatInteger(outside.count, true), valuesWord(outside.count), topLabel, bottomLabel),
                                                outside.lines, outside.count))
            addInfoMessage(line);

    if (automatic->boolValue())
        name = QStringLiteral("%1 %2").arg(displayName(), bottom.columnName(valueColumn));
    setResultMessage(QStringLiteral("%1 values interpolated").arg(formatInteger(interpolated, true)));
    return withNewColumn(top, builder, name);
}
