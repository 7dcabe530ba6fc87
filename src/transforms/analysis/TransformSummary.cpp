/*
 * Builds a table that describes the chosen columns of one input, with a metric on each row. The
 * option flags decide which metrics exist: metricNames lists their names and metricTexts produces
 * the matching texts for one column, so both have to branch on the same flags in the same order.
 * In between, execute fills one ColumnSummary per chosen column, either one after another or, for
 * a table with enough rows, on several threads that each take whole columns. Texts are written
 * after all the summaries are done, on the calling thread, and the column of metric names is put
 * in front last.
 */
#include "transforms/analysis/TransformSummary.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/DatasetSummary.h"
#include "data/DistinctTexts.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/TableAccess.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
constexpr char CheckForDates[] = "Check_For_Dates";
constexpr char CheckStats[] = "Check_Stats";
} // namespace key

// A column can have many modes, so the Mode row lists at most this many values and gives the
// number of the others.
const int shownModesMaximum = 5;

// Stands in a metric's cell when there was nothing to measure, which keeps such a case apart from
// a real result of 0.
QString notAvailable()
{
    return QStringLiteral("N/A");
}

QString numberText(double value)
{
    return formatDouble(value, false, -1, true);
}

QString countText(qint64 value)
{
    return formatInteger(value, false);
}

} // namespace

QSet<QString> TransformSummary::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"summary", "summarises", "summarizes", "statistics", "empty", "numeric", "text", "counts",
          "integers", "dates", "distinct", "unique", "duplicated", "duplicates", "minimum", "maximum",
          "averages", "mean", "median", "mode", "standard", "deviation", "frequent", "frequency",
          "frequencies", "range", "variance", "q1", "q3", "quartiles", "inter", "iqr", "pearson",
          "skew", "skewness"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformSummary::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    // The base class sets up its own part first. Without an input the source stays null and the
    // parameters are still created.
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *columns =
        new Parameter(ParameterKind::Columns, QLatin1String(key::Columns), QStringLiteral("Columns"), source);
    // All columns of the source are chosen at first; unlike the two flags below, this choice is
    // not replaced by a saved default.
    columns->selectAllColumns();
    addParameter(columns);

    auto *dates = new Parameter(ParameterKind::Bool, QLatin1String(key::CheckForDates),
                                QStringLiteral("include dates"), false);
    dates->setToolTip(QStringLiteral("Check for date values against all the allowed date formats in "
                                     "'Preferences' (slow for large datasets)."));
    applySavedDefault(useSavedDefaults, dates);
    addParameter(dates);

    auto *statistics = new Parameter(ParameterKind::Bool, QLatin1String(key::CheckStats),
                                     QStringLiteral("include statistics"), false);
    statistics->setToolTip(QStringLiteral("Check to add the sum, average, median, mode, standard "
                                          "deviation, variance, Q1, Q3, IQR and skew of the numeric "
                                          "values."));
    applySavedDefault(useSavedDefaults, statistics);
    addParameter(statistics);
}

ColumnsRead TransformSummary::columnsRead(int, const ColumnsRead &) const
{
    return ColumnsRead::namedBy(parameter(key::Columns));
}

// The position of a name is its row in the result, and metricTexts fills rows by position. A
// metric added, moved or removed here needs the same change there. Without options there are 22
// names; dates add 7 (one count and six details) and statistics add 10, so both together give 39.
QStringList TransformSummary::metricNames(bool dates, bool statistics)
{
    QStringList names = {QStringLiteral("Empty values"), QStringLiteral("Non-empty values"),
                         QStringLiteral("Numeric values"), QStringLiteral("Integer values"),
                         QStringLiteral("Real values"), QStringLiteral("Boolean values")};
    // The count of dates belongs with the other counts by type, before the text count, while the
    // remaining date rows come near the end.
    if (dates)
        names.append(QStringLiteral("Date values"));
    names << QStringLiteral("Text values") << QStringLiteral("Distinct values")
          << QStringLiteral("Unique values") << QStringLiteral("Duplicated values")
          << QStringLiteral("Min length inc empty") << QStringLiteral("Min length ex empty")
          << QStringLiteral("Max length") << QStringLiteral("Average length inc empty")
          << QStringLiteral("Average length ex empty") << QStringLiteral("Min numeric")
          << QStringLiteral("Max numeric") << QStringLiteral("Range numeric")
          << QStringLiteral("Negative numeric") << QStringLiteral("Zero numeric")
          << QStringLiteral("Positive numeric");
    if (statistics)
        names << QStringLiteral("Sum numeric") << QStringLiteral("Average numeric")
              << QStringLiteral("Median numeric") << QStringLiteral("Mode numeric")
              << QStringLiteral("Stddev numeric") << QStringLiteral("Variance numeric")
              << QStringLiteral("Q1 numeric") << QStringLiteral("Q3 numeric")
              << QStringLiteral("IQR numeric") << QStringLiteral("Skew numeric");
    if (dates)
        names << QStringLiteral("Format date") << QStringLiteral("Min date") << QStringLiteral("Max date")
              << QStringLiteral("Range date") << QStringLiteral("Distinct dates")
              << QStringLiteral("Missing dates");
    names.append(QStringLiteral("Most frequent"));
    return names;
}

// Turns one finished summary into texts by appending in the order of metricNames. Every branch has
// to append as many texts as there are names for it, also when the values are missing, or the
// later rows would show the wrong metric.
QStringList TransformSummary::metricTexts(const ColumnSummary &s, int rowCount, bool dates,
                                          bool statistics)
{
    const bool anyRows = rowCount > 0;
    const bool anyText = s.nonEmptyCount > 0;
    const bool anyNumber = s.numericCount > 0;
    const bool anyDate = s.dateCount > 0;
    // The text passed in is already made when this runs; it is merely replaced. The negative, zero
    // and positive counts go through it too, so a column without numbers shows N/A there instead
    // of 0.
    auto ifNumber = [anyNumber](const QString &text) { return anyNumber ? text : notAvailable(); };

    QStringList texts;
    texts << countText(s.emptyCount) << countText(s.nonEmptyCount) << countText(s.numericCount)
          << countText(s.integerCount) << countText(s.realCount) << countText(s.booleanCount);
    if (dates)
        texts << countText(s.dateCount);
    texts << countText(s.textCount) << countText(s.distinctCount) << countText(s.uniqueCount)
          << countText(s.duplicatedCount);
    // Lengths that include empty cells need just one row, and those that exclude them need a
    // non-empty cell. A column of three empty cells therefore has a minimum length including
    // empties but N/A for the minimum excluding them, the maximum and the second average.
    texts << (anyRows ? countText(s.minLengthIncludingEmpty) : notAvailable())
          << (anyText ? countText(s.minLengthExcludingEmpty) : notAvailable())
          << (anyText ? countText(s.maxLength) : notAvailable())
          << (anyRows ? numberText(s.averageLengthIncludingEmpty) : notAvailable())
          << (anyText ? numberText(s.averageLengthExcludingEmpty) : notAvailable());
    texts << ifNumber(numberText(s.minNumber)) << ifNumber(numberText(s.maxNumber))
          << ifNumber(numberText(s.maxNumber - s.minNumber)) << ifNumber(countText(s.negativeCount))
          << ifNumber(countText(s.zeroCount)) << ifNumber(countText(s.positiveCount));
    if (statistics) {
        QString modes = notAvailable();
        if (anyNumber && s.modesValid) {
            // With seven modes the cell holds the first five followed by " + 2 more"; with exactly
            // five there is no suffix.
            modes = formatDoubleList(s.modes.mid(0, shownModesMaximum));
            if (s.modes.size() > shownModesMaximum)
                modes += QStringLiteral(" + %1 more").arg(s.modes.size() - shownModesMaximum);
        }
        // Each statistic depends on its own validity flag, as a summary can have numbers and still
        // lack one of them. Variance shares the flag of the standard deviation, the two quartiles
        // and their range share one, and skew needs both its own flag and that of the standard
        // deviation.
        texts << ifNumber(numberText(s.sum))
              << (anyNumber && s.meanValid ? numberText(s.mean) : notAvailable())
              << (anyNumber && s.medianValid ? numberText(s.median) : notAvailable()) << modes
              << (s.stdDevValid ? numberText(s.stdDev) : notAvailable())
              << (s.stdDevValid ? numberText(s.variance) : notAvailable())
              << (anyNumber && s.quartilesValid ? numberText(s.firstQuartile) : notAvailable())
              << (anyNumber && s.quartilesValid ? numberText(s.thirdQuartile) : notAvailable())
              << (anyNumber && s.quartilesValid ? numberText(s.interquartileRange) : notAvailable())
              << (s.stdDevValid && s.skewValid ? numberText(s.skew) : notAvailable());
    }
    if (dates) {
        if (anyDate) {
            // Both ends count, so a single day is a range of 1.
            const qint64 range = s.lastDate.toJulianDay() - s.firstDate.toJulianDay() + 1;
            // The last value is the number of days in the range that do not occur. For dates from
            // 1 to 5 March with three distinct days, the range is 5 days and 2 are missing.
            texts << s.dateFormat << formatDate(s.firstDate) << formatDate(s.lastDate)
                  << QStringLiteral("%1 %2").arg(range).arg(range == 1 ? QStringLiteral("day")
                                                                       : QStringLiteral("days"))
                  << countText(s.distinctDates) << countText(range - s.distinctDates);
        } else {
            // One placeholder for each of the six date rows, so that the most frequent value still
            // lands on its own row.
            for (int i = 0; i < 6; ++i)
                texts << notAvailable();
        }
    }
    texts << (s.mostFrequentText.isEmpty() ? notAvailable() : s.mostFrequentText);
    return texts;
}

// Returns an empty dataset when there is not exactly one input or when no usable column is chosen;
// no result message is set in those cases.
Dataset TransformSummary::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *datesParameter = parameter(key::CheckForDates);
    const Parameter *statisticsParameter = parameter(key::CheckStats);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columnsParameter && datesParameter && statisticsParameter, return out);
    const Dataset &in = inputs.first()->dataset();
    QList<ColumnIndex> chosen;
    // Column numbers count from 1 and indexes from 0. Numbers beyond the input's columns are
    // dropped, and so is a number that repeats the one kept just before it.
    for (int number : columnsParameter->columnNumbers(true)) {
        if (number >= 1 && number <= in.columnCount()
            && (chosen.isEmpty() || chosen.last().value() != number - 1))
            chosen.append(ColumnIndex(number - 1));
    }
    if (chosen.isEmpty())
        return out;

    const bool dates = datesParameter->boolValue();
    const bool statistics = statisticsParameter->boolValue();
    const QStringList names = metricNames(dates, statistics);
    const int n = chosen.size();
    // Sized for the metric values alone. The column of names is not counted here, because it is
    // inserted at the front once the values are in place.
    out.resize(names.size(), n);
    // Read once, before any thread starts, and handed to all of them through the options.
    const QStringList dateFormats = dates ? Settings::current()->dateFormats() : QStringList();

    // Each column is summed up on its own: the columns of a table large enough to split are
    // worked on at once, on the cores, after the progress a column-by-column pass reports.
    std::vector<ColumnSummary> summaries(static_cast<size_t>(n));
    ColumnSummaryOptions options;
    options.makeMostFrequentText = true;
    options.checkDates = dates;
    options.dateFormats = dateFormats;
    options.computeStatistics = statistics;
    options.listDuplicates = false;
    // A column of a large table is summed up in steps over all its rows.
    const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
    // Works on columns begin to end - 1. Each column writes to its own element of summaries, which
    // is never resized after this point, so threads on different columns need no lock.
    auto summarise = [&](qint64 begin, qint64 end, int) {
        for (qint64 i = begin; i < end; ++i)
            columnSummaryOfEveryRow(in, summaries[size_t(i)], chosen.at(int(i)), options);
    };
    if (Parallel::rangeCount(in.rowCount(), Parallel::minimumRowsPerRange) > 1) {
        for (int i = 0; i < n; ++i)
            reportProgress(double(i) / n);
        // Each thread takes the next column still to do, the columns of most distinct values
        // (the dearest, by their first rows) first: with more columns than cores, fixed shares
        // would leave one thread two of the dearest columns, and a dear column taken last would
        // keep the others waiting.
        std::vector<int> columnOrder(static_cast<size_t>(n));
        // For each column, the number of different text storages among its first 4096 rows, used
        // as a cheap estimate of how many distinct values it has.
        std::vector<int> storages(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            columnOrder[size_t(i)] = i;
            // Told apart by where each text is held: a compact cell's number or short text is held
            // in its slot, whose characters a view carries itself (the same address for every
            // cell read through it).
            QSet<const void *> seen;
            const int c = chosen.at(i).value();
            for (int r = 0; r < in.rowCount() && r < 4096; ++r) {
                const RowView row = rowView(in, RowIndex(r));
                // A row can hold fewer cells than the table has columns, so the index is checked
                // before the cell is read.
                if (c < row.size())
                    seen.insert(row.at(c).storageKey());
            }
            storages[size_t(i)] = seen.size();
        }
        // Largest estimate first, with ties left in column order: estimates of 10, 4096 and 10
        // give the order 1, 0, 2.
        std::stable_sort(columnOrder.begin(), columnOrder.end(),
                         [&storages](int a, int b) { return storages[size_t(a)] > storages[size_t(b)]; });
        // Columns of few values are numbered on the thread that takes them: the other columns
        // keep the cores busy meanwhile.
        std::atomic<int> next{0};
        // The range bounds are ignored: the ranges merely start the threads, and the shared
        // counter deals out the work. Each increment hands out a different position, so no column
        // is summed up twice, and a thread stops once its position reaches n.
        Parallel::forRanges(n, 1, [&](qint64, qint64, int) {
            // Held while this thread works through its columns. A single column has no others
            // beside it to keep the cores busy, so then it is not created.
            const std::unique_ptr<DistinctTexts::ThisThreadOnly> alone(
                n > 1 ? std::make_unique<DistinctTexts::ThisThreadOnly>() : nullptr);
            for (int i = next++; i < n; i = next++)
                summarise(columnOrder[size_t(i)], columnOrder[size_t(i)] + 1, 0);
        });
    } else {
        for (int i = 0; i < n; ++i) {
            reportProgress(double(i) / n);
            summarise(i, i + 1, 0);
        }
    }
    QStringList header{QStringLiteral("Metric")};
    for (int i = 0; i < n; ++i) {
        header.append(in.columnName(chosen.at(i)));
        const QStringList texts = metricTexts(summaries[size_t(i)], in.rowCount(), dates, statistics);
        for (int r = 0; r < texts.size() && r < names.size(); ++r)
            out.setCell(RowIndex(r), ColumnIndex(i), texts.at(r));
    }
    // Moves every value column one place to the right, so the names must be written to column 0
    // after this and not before. The header already counts the extra column, with "Metric" as its
    // first entry.
    out.prependColumn();
    for (int r = 0; r < names.size(); ++r)
        out.setCell(RowIndex(r), ColumnIndex(0), names.at(r));
    out.setHeader(header);
    setResultMessage(QStringLiteral("Summary created"));
    return out;
}
