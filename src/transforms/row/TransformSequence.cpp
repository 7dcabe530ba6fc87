// TransformSequence: a row added for every whole number or date of a column's range that no row
// holds, and every row sorted on that column. A column of whole numbers is put in order by the
// ranks of its values, the parts placed on the cores, as the stable sort would order it.
#include "transforms/row/TransformSequence.h"

#include "data/TextHelpers.h"
#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/NumberReader.h"
#include "data/ParallelSort.h"
#include "data/ParallelWatch.h"
#include "data/RowReads.h"
#include "data/StaticTexts.h"
#include "data/TableAccess.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/row/RowSummary.h"

#include <QDate>
#include <QLocale>
#include <QtAlgorithms>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char HowName[] = "How_Name";
constexpr char MinimumMissingType[] = "Minimum_Missing_type";
constexpr char MaximumMissingType[] = "Maximum_Missing_type";
constexpr char AsName[] = "As_Name";
constexpr char ColName[] = "Col_Name";
constexpr char Order[] = "Order";
constexpr char UserDefineMinimumMissingDate[] = "User_Define_Minimum_Missing_Date";
constexpr char UserDefineMinimumMissingInt[] = "User_Define_Minimum_Missing_Int";
constexpr char UserDefineMaximumMissingDate[] = "User_Define_Maximum_Missing_Date";
constexpr char UserDefineMaximumMissingInt[] = "User_Define_Maximum_Missing_Int";
constexpr char UserDefinedRowValue[] = "User_Defined_Row_Value";
} // namespace key

const int maxListedInvalid = 5;
const QString newRowMarker = QStringLiteral("NR");

enum Fill { Blank = 0, CopyFromAbove = 1, CopyFromBelow = 2, UserDefined = 3 };

const char *const parameterKeys[] = {key::HowName,
                                     key::ColName,
                                     key::MinimumMissingType,
                                     key::UserDefineMinimumMissingInt,
                                     key::UserDefineMinimumMissingDate,
                                     key::MaximumMissingType,
                                     key::UserDefineMaximumMissingInt,
                                     key::UserDefineMaximumMissingDate,
                                     key::Order,
                                     key::AsName,
                                     key::UserDefinedRowValue};

// Puts the rows of a column of whole numbers in the order of their values, as the table's stable
// sort by that column orders them (equal values in row order, ascending or descending): each
// row goes to the place its value's rank among the values present gives (the bits of present, one
// per value) and the rows of smaller (or greater) values before it. The parts hold the values of
// every row, in row order from their first rows, and are taken on the cores; each row's handle is
// copied where it goes. A value that repeats places its rows on this thread, in row order.
template <typename Part>
void putInOrderOfValues(const Dataset &in, const std::vector<const Part *> &parts, const std::vector<quint64> &present,
                        qint64 distinct, bool ascending, Dataset &out)
{
    const int rowCount = in.rowCount();
    // The values present in the words before each word of bits.
    std::vector<qint64> before(present.size() + 1, 0);
    for (size_t w = 0; w < present.size(); ++w)
        before[w + 1] = before[w] + qPopulationCount(present[w]);
    auto rankOf = [&](qint64 value) {
        const size_t word = size_t(value) / 64;
        return before[word] + qPopulationCount(present[word] & ((quint64(1) << (value % 64)) - 1));
    };
    // Per value, by rank: how many rows hold it, and the rows of smaller values.
    const bool repeats = distinct != rowCount;
    std::vector<quint32> count(repeats ? size_t(distinct) : 0, 0);
    std::vector<qint64> first(repeats ? size_t(distinct) : 0, 0);
    if (repeats) {
        Parallel::forRanges(qint64(parts.size()), 1, [&](qint64 begin, qint64 end, int) {
            for (qint64 i = begin; i < end; ++i) {
                for (const qint64 value : parts[size_t(i)]->values)
                    __atomic_fetch_add(&count[size_t(rankOf(value))], quint32(1), __ATOMIC_RELAXED);
            }
        });
        qint64 rows = 0;
        for (size_t v = 0; v < count.size(); ++v) {
            first[v] = rows;
            rows += count[v];
        }
    }
    // A list of ten million empty rows is made on one thread.
    RowList rows;
    Parallel::onPoolThread([&] { rows = RowList::ofEmptyRows(rowCount, in); });
    const RowPlaces places = rows.places();
    std::vector<std::vector<int>> repeatedRows(parts.size());
    Parallel::forRanges(qint64(parts.size()), 1, [&](qint64 begin, qint64 end, int) {
        for (qint64 i = begin; i < end; ++i) {
            const Part &part = *parts[size_t(i)];
            int r = part.begin;
            for (const qint64 value : part.values) {
                const qint64 rank = rankOf(value);
                if (repeats && count[size_t(rank)] > 1) {
                    repeatedRows[size_t(i)].push_back(r++);
                    continue;
                }
                const qint64 smaller = repeats ? first[size_t(rank)] : rank;
                places.set(ascending ? smaller : rowCount - 1 - smaller, sharedRow(in, RowIndex(r++)));
            }
        }
    });
    // The rows of repeated values in row order, each after those of its value placed before it.
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part &part = *parts[size_t(i)];
        for (const int r : repeatedRows[i]) {
            const size_t rank = size_t(rankOf(part.values[size_t(r - part.begin)]));
            const qint64 place = ascending ? first[rank]++ : rowCount - first[rank] - count[rank]--;
            places.set(place, sharedRow(in, RowIndex(r)));
        }
    }
    setRowList(out, std::move(rows));
}

} // namespace

QSet<QString> TransformSequence::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"missing", "sequence", "complete", "completion", "range", "infill", "fill"})
        words.insert(QLatin1String(word));
    return words;
}

bool TransformSequence::usesDateFormats() const
{
    const Parameter *how = parameter(key::HowName);
    return how && how->selectedIndex() == 1;
}

void TransformSequence::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();
    auto selection = [&](const char *key, const char *label, const QStringList &options,
                         const char *toolTip) {
        auto *parameter = new Parameter(ParameterKind::Selection, QLatin1String(key),
                                        QLatin1String(label), options.first(), options);
        parameter->setToolTip(QLatin1String(toolTip));
        applySavedDefault(useSavedDefaults, parameter);
        addParameter(parameter);
    };
    auto boundInt = [&](const char *key, int value, const char *toolTip) {
        auto *parameter = new Parameter(ParameterKind::Int, QLatin1String(key),
                                        QLatin1String(value == 0 ? "Minimum value" : "Maximum value"),
                                        value);
        parameter->setIntMinimum(0);
        parameter->setIntMaximum(999999999);
        parameter->setToolTip(QLatin1String(toolTip));
        applySavedDefault(useSavedDefaults, parameter);
        addParameter(parameter);
    };
    auto boundDate = [&](const char *key, const char *label, const char *toolTip) {
        auto *parameter = new Parameter(ParameterKind::Date, QLatin1String(key),
                                        QLatin1String(label), QVariant(QDate::currentDate()));
        parameter->setToolTip(QLatin1String(toolTip));
        applySavedDefault(useSavedDefaults, parameter);
        addParameter(parameter);
    };
    const QStringList bounds = {QStringLiteral("From data"), QStringLiteral("User defined")};
    const char *minimumTip = "The user defined minimum value for missing rows to add.";
    const char *maximumTip = "The user defined maximum value for missing rows to add.";

    selection(key::HowName, "Rows added",
              {QStringLiteral("Missing integers"), QStringLiteral("Missing dates")},
              "Whether to add missing rows to an integer or date sequence.");

    auto *column = new Parameter(ParameterKind::Column, QLatin1String(key::ColName),
                                 QStringLiteral("From column"), source);
    column->defaultToOnlyColumn();
    column->setToolTip(QStringLiteral("Select the column to create the sequence from."));
    addParameter(column);

    selection(key::MinimumMissingType, "Minimum", bounds,
              "How to set the minimum value for missing rows to add.");
    boundInt(key::UserDefineMinimumMissingInt, 0, minimumTip);
    boundDate(key::UserDefineMinimumMissingDate, "Minimum value", minimumTip);
    selection(key::MaximumMissingType, "Maximum", bounds,
              "How to set the maximum value for missing rows to add.");
    boundInt(key::UserDefineMaximumMissingInt, 100, maximumTip);
    boundDate(key::UserDefineMaximumMissingDate, "Maximum value", maximumTip);
    selection(key::Order, "Order", {QStringLiteral("Ascending"), QStringLiteral("Descending")},
              "The order to sort results using the selected column.");
    selection(key::AsName, "New values",
              {QStringLiteral("Blank"), QStringLiteral("Copy from above"), QStringLiteral("Copy from below"),
               QStringLiteral("User defined")},
              "Whether to add new values as blank, copied from the original row above, copied "
              "from the original row below or user defined.");

    auto *userValue = new Parameter(ParameterKind::Text, QLatin1String(key::UserDefinedRowValue),
                                    QStringLiteral("With value"), QStringLiteral("0"));
    userValue->setToolTip(QStringLiteral("The user defined value for new values."));
    applySavedDefault(useSavedDefaults, userValue);
    addParameter(userValue);
}

QList<EnabledOption> TransformSequence::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *how = parameter(key::HowName);
    const Parameter *minimum = parameter(key::MinimumMissingType);
    const Parameter *maximum = parameter(key::MaximumMissingType);
    if (how && minimum && maximum) {
        const bool dates = how->selectedIndex() == 1;
        const bool userMinimum = minimum->selectedIndex() == 1;
        const bool userMaximum = maximum->selectedIndex() == 1;
        states.append({QLatin1String(key::UserDefineMinimumMissingInt), !dates && userMinimum ? 1 : 0});
        states.append({QLatin1String(key::UserDefineMaximumMissingInt), !dates && userMaximum ? 1 : 0});
        states.append({QLatin1String(key::UserDefineMinimumMissingDate), dates && userMinimum ? 1 : 0});
        states.append({QLatin1String(key::UserDefineMaximumMissingDate), dates && userMaximum ? 1 : 0});
    }
    if (const Parameter *as = parameter(key::AsName))
        states.append({QLatin1String(key::UserDefinedRowValue), as->selectedIndex() == UserDefined});
    return states;
}

bool TransformSequence::addMissingRows(const Dataset &in, Dataset &out)
{
    const Parameter *how = parameter(key::HowName);
    const Parameter *columnParameter = parameter(key::ColName);
    const bool dates = how->selectedIndex() == 1;
    const QString kindWord = dates ? QStringLiteral("date") : QStringLiteral("integer");

    const int columnNumber = columnParameter->columnNumber();
    if (columnNumber < 1) {
        addWarning(QStringLiteral("Set '%1' to the column containing missing %2 values")
                       .arg(columnParameter->label(), kindWord));
        return false;
    }
    const int column = columnNumber - 1;

    QString format;
    if (dates && !in.detectDateFormat(column, Settings::current()->dateFormats(), &format, 50)) {
        addWarning(QStringLiteral("Can't establish date format for values in the '%1' column")
                       .arg(in.columnName(column)));
        return false;
    }

    const bool ascending = parameter(key::Order)->selectedIndex() == 0;
    const bool minimumFromData = parameter(key::MinimumMissingType)->selectedIndex() == 0;
    const bool maximumFromData = parameter(key::MaximumMissingType)->selectedIndex() == 0;

    // Integers and dates (as day numbers) share one 64-bit walk, so no bound can overflow.
    qint64 minimum = 2147483647;
    qint64 maximum = -2147483648LL;
    bool minimumSet = !dates;
    bool maximumSet = !dates;
    if (!minimumFromData) {
        minimum = dates ? parameter(key::UserDefineMinimumMissingDate)->dateValue().toJulianDay()
                        : parameter(key::UserDefineMinimumMissingInt)->intValue();
        minimumSet = true;
    }
    if (!maximumFromData) {
        maximum = dates ? parameter(key::UserDefineMaximumMissingDate)->dateValue().toJulianDay()
                        : parameter(key::UserDefineMaximumMissingInt)->intValue();
        maximumSet = true;
    }

    // The values are read by ranges of rows on the cores (dates on this thread: reading them takes
    // a lock), each range with its own extremes and first invalid values, joined in row order.
    struct Part
    {
        std::vector<qint64> values;
        // The range's first row: values[i] is row begin + i's while every cell is plain.
        int begin = 0;
        // Whether every cell of the range is a whole number written plainly (digits only, no
        // leading zero), which the sort orders by its value.
        bool allPlain = true;
        qint64 smallest = 0;
        qint64 largest = 0;
        FormatSupport::Examples invalid;
    };
    const int rowCount = in.rowCount();
    const FormatSupport::StepParts<Part> parts = [&]() {
        FormatSupport::StepParts<Part> found(rowCount);
        FormatSupport::forRowRangesReporting(
            rowCount, [&](int r) { reportProgress(0.3 * r / rowCount); },
            [&](int begin, int end, int partIndex) {
                Part &part = found.of(begin, partIndex);
                part.begin = begin;
                part.values.reserve(size_t(end - begin));
                // A reader and locale of its own spare the thread the lock behind QLocale().
                const NumberReader reader;
                for (int r = begin; r < end; ++r) {
                    if ((r & 4095) == 0)
                        Parallel::lookAtStop();
                    const CellView cell = cellOrEmpty(rowView(in, RowIndex(r)), column);
                    qint64 value = 0;
                    bool ok = false;
                    if (dates) {
                        const QDate date = parseDate(cell.chars(), format);
                        ok = date.isValid();
                        value = date.toJulianDay();
                    } else {
                        int shared = 0;
                        if (reader.readShared(cell, shared)) {
                            value = shared;
                            ok = true;
                        } else {
                            ok = reader.readInteger(cell, true, value);
                            int plain = 0;
                            part.allPlain = part.allPlain && ok && StaticTexts::wholeNumberAt(cell, plain) && plain == value;
                        }
                    }
                    if (!ok) {
                        if (part.invalid.counts())
                            part.invalid.lines.append(
                                QStringLiteral("'%1' at row %2 in the input dataset is not a valid %3 value.")
                                    .arg(cell.toString())
                                    .arg(r + 1)
                                    .arg(kindWord));
                        continue;
                    }
                    if (part.values.empty() || value < part.smallest)
                        part.smallest = value;
                    if (part.values.empty() || value > part.largest)
                        part.largest = value;
                    part.values.push_back(value);
                }
            },
            !dates);
        return found;
    }();
    // Bounds taken from the data start from the widest integers (an integer bound moves only for
    // values beyond them) or, for dates, from the first date.
    int updates = 0;
    FormatSupport::Examples invalid;
    // Plain digits the sort compares as numbers unless the locale writes digits of its own.
    bool allPlain = !dates && QLocale().zeroDigit() == QLatin1Char('0');
    for (const Part &part : parts.inRowOrder())
        allPlain = allPlain && part.allPlain;
    // Whole numbers from 0 up to some more than the rows (the reader's shared numbers, ids past
    // them): a bit for each tells the distinct ones in order, without a sort.
    const qint64 bitLimit = StaticTexts::wholeNumberLimit(rowCount);
    bool byBits = !dates;
    for (const Part &part : parts.inRowOrder())
        byBits = byBits && (part.values.empty() || (part.smallest >= 0 && part.largest < bitLimit));
    std::vector<qint64> present;
    std::vector<quint64> presentBits(byBits ? size_t(bitLimit + 63) / 64 : 0, 0);
    bool presentInRowOrder = true;
    const Part *previous = nullptr;
    for (const Part &part : parts.inRowOrder()) {
        invalid.append(part.invalid);
        if (part.values.empty())
            continue;
        if (byBits) {
            presentInRowOrder = presentInRowOrder && (!previous || previous->values.back() <= part.values.front());
            previous = &part;
        } else {
            present.insert(present.end(), part.values.begin(), part.values.end());
        }
        if (minimumFromData && (!minimumSet || part.smallest < minimum)) {
            minimum = part.smallest;
            minimumSet = true;
            ++updates;
        }
        if (maximumFromData && (!maximumSet || part.largest > maximum)) {
            maximum = part.largest;
            maximumSet = true;
            ++updates;
        }
    }
    std::vector<const Part *> withValues;
    if (byBits) {
        for (const Part &part : parts.inRowOrder()) {
            if (!part.values.empty())
                withValues.push_back(&part);
        }
        std::vector<unsigned char> partInOrder(withValues.size(), 1);
        Parallel::forRanges(qint64(withValues.size()), 1, [&](qint64 begin, qint64 end, int) {
            for (qint64 i = begin; i < end; ++i) {
                const std::vector<qint64> &values = withValues[size_t(i)]->values;
                partInOrder[size_t(i)] = std::is_sorted(values.begin(), values.end()) ? 1 : 0;
                for (const qint64 value : values)
                    __atomic_fetch_or(&presentBits[size_t(value) / 64], quint64(1) << (value % 64), __ATOMIC_RELAXED);
            }
        });
        presentInRowOrder = presentInRowOrder
                            && std::all_of(partInOrder.begin(), partInOrder.end(), [](unsigned char ordered) { return ordered != 0; });
        present = Parallel::setBits(presentBits);
    } else {
        // Values read from rows already in order (ids that ascend) need no sort.
        presentInRowOrder = std::is_sorted(present.begin(), present.end());
        if (!presentInRowOrder)
            Parallel::sort(present, std::less<qint64>(), false);
        present.erase(std::unique(present.begin(), present.end()), present.end());
    }

    const bool established = updates > 0 || (!minimumFromData && !maximumFromData);
    bool usable = established;
    if (established && maximum < minimum) {
        addWarning(dates ? QStringLiteral("Maximum value must not be before minimum value")
                         : QStringLiteral("Maximum value must not be less than minimum value"));
        usable = false;
    }
    if (invalid.count > 0) {
        addWarning(QStringLiteral("%1 invalid row values").arg(invalid.count));
        for (const QString &line : qAsConst(invalid.lines))
            addWarning(line);
        if (invalid.count > maxListedInvalid)
            addWarning(QStringLiteral("+ %1 other").arg(invalid.count - maxListedInvalid));
    }
    if (!established) {
        addWarning(QStringLiteral("Can't establish minimum and/or maximum for sequence"));
        return false;
    }
    if (!usable)
        return false;

    // The missing values, in the order asked for, found by walking the sorted present values
    // alongside.
    std::vector<qint64> missing;
    const qint64 span = maximum - minimum + 1;
    auto seen = present.begin();
    auto seenFromTop = present.rbegin();
    for (qint64 step = 0; step < span; ++step) {
        if (step % 1000 == 0)
            reportProgress(0.3 + 0.3 * double(step) / double(span));
        const qint64 value = ascending ? minimum + step : maximum - step;
        bool found;
        if (ascending) {
            while (seen != present.end() && *seen < value)
                ++seen;
            found = seen != present.end() && *seen == value;
        } else {
            while (seenFromTop != present.rend() && *seenFromTop > value)
                ++seenFromTop;
            found = seenFromTop != present.rend() && *seenFromTop == value;
        }
        if (!found)
            missing.push_back(value);
    }
    const int key = ascending ? column + 1 : -(column + 1);
    const QStringList sortFormats = dates ? QStringList{format} : QStringList();
    if (missing.empty()) {
        // Nothing to add: the rows are only put in order. A column of plain whole numbers (which
        // the sort compares as numbers) that ascend from row to row is in that order already, and
        // the sort would move no row.
        if (ascending && allPlain && presentInRowOrder)
            return true;
        // Plain whole numbers marked by their bits: each row's place follows from its value's rank
        // among the values present, as the sort would find it, and the rows are put there directly.
        if (byBits && allPlain) {
            putInOrderOfValues(in, withValues, presentBits, qint64(present.size()), ascending, out);
            return true;
        }
        out.sort({key}, sortFormats, false, 0, 0, false, true, true, nullptr);
        return true;
    }

    out.appendColumn();
    const int markerColumn = out.columnCount() - 1;
    const int width = out.columnCount();
    for (const qint64 value : missing) {
        QStringList row;
        row.reserve(width);
        for (int c = 0; c < width; ++c)
            row.append(QString());
        row[column] = dates ? formatDateWithFormat(QDate::fromJulianDay(value), format)
                            : formatInteger(value, false);
        row[markerColumn] = newRowMarker;
        out.appendRow(row, false);
    }

    out.sort({key}, sortFormats, false, 0, 0, false, true, true, nullptr);

    const int fill = parameter(key::AsName)->selectedIndex();
    const QString userValue = parameter(key::UserDefinedRowValue)->stringValue();
    const int total = out.rowCount();
    const bool upwards = fill == CopyFromBelow;
    for (int ordinal = 0; ordinal < total; ++ordinal) {
        if (ordinal % 1000 == 0)
            reportProgress(0.9 + 0.1 * ordinal / total);
        const int r = upwards ? total - 1 - ordinal : ordinal;
        if (cellView(out, RowIndex(r), markerColumn) != newRowMarker || fill == Blank)
            continue;
        const int source = fill == CopyFromAbove ? r - 1 : r + 1;
        if (fill != UserDefined && (source < 0 || source >= total))
            continue;
        for (int c = 0; c < width; ++c) {
            if (c == column || c == markerColumn)
                continue;
            out.setCell(r, c, fill == UserDefined ? userValue : cellCopy(out, RowIndex(source), c));
        }
    }
    out.removeColumn(markerColumn);
    return true;
}

Dataset TransformSequence::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    const Dataset &in = inputs.first()->dataset();
    out = in;

    if (hasParameters(parameterKeys)) {
        // The values are read, marked and put in order in steps over every row.
        const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
        if (!addMissingRows(in, out))
            out = in;
    }

    const qint64 added = qint64(out.rowCount()) - in.rowCount();
    setResultMessage(RowSummary::added(added));
    return out;
}

// Before version 79 one option held a missing minimum or maximum as a date or a whole number;
// now each type has its own.
void TransformSequence::upgradeStoredOption(QString &key, QString &value, int version) const
{
    if (version >= 79
        || (key != QLatin1String("User_Define_Minimum_Missing") && key != QLatin1String("User_Define_Maximum_Missing")))
        return;
    const QDate date = QDate::fromString(percentDecode(value), QStringLiteral("yyyy-M-d"));
    if (date.isValid()) {
        key += QLatin1String("_Date");
        value = date.toString(QStringLiteral("yyyy-MM-dd"));
    } else {
        key += QLatin1String("_Int");
        bool ok = false;
        percentDecode(value).toInt(&ok);
        if (!ok)
            value = QStringLiteral("0");
    }
}
