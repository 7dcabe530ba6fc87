/*
 * Turns a ColumnSummary into display-ready lines for a frequency table and a metric table, and
 * finds the rows that hold a given value. No state is kept between calls, so the summary, column
 * and sampledCount passed in must describe the same run over the same dataset. metricLines appends
 * its lines in display order and asks exampleToolTip for example rows wherever a line carries a
 * metric id. Shares are taken against the sampled rows or a narrower count from the summary,
 * whereas rowsHolding scans the whole table and can therefore return more rows than a sampled
 * count suggests.
 */
#include "explore/ColumnValues.h"

#include "data/Conversion.h"
#include "data/TableAccess.h"

#include <QCoreApplication>

#include <cmath>

namespace ColumnValues {

namespace {

// Free functions have no QObject::tr of their own; the context string here has to match the one in
// the translation files, or the texts fall back to the source language.
QString tr(const char *text)
{
    return QCoreApplication::translate("ColumnValues", text);
}

// Stands in for a figure that has no values to be worked out from, so that a default zero is not
// read as a result.
QString naText()
{
    return QStringLiteral("N/A");
}

// Decides the highlighting of rare kinds of value: present, but at most 5 % of the base. With a
// base of 100, counts 1 to 5 qualify while 0 and 6 do not. An empty base gives false before the
// division is reached.
bool smallShare(int count, int base)
{
    return count > 0 && base > 0 && double(count) / double(base) <= 0.05;
}

// Fills both placeholders in one pass, so a value holding "%1" or "%2" stays as it is.
QString fill2(const QString &pattern, const QString &first, const QString &second)
{
    return pattern.arg(first, second);
}

} // namespace

// An empty sample counts as a share of zero instead of dividing by zero. Padding on the left to
// six characters lines up the percentages in a fixed-width font; a longer text is kept whole.
QString percentText(int count, int sampledCount)
{
    const double fraction = sampledCount > 0 ? double(count) / double(sampledCount) : 0.0;
    return formatPercent(fraction, 0.01, 2, false).rightJustified(6, QLatin1Char(' '));
}

// Walks topValues and topRawValues in parallel by index. The raw list may be shorter, and an entry
// beyond its end is the other-values line: with 11 listed values and 10 raw ones, index 10 is that
// line.
QList<FrequencyLine> frequencyLines(const ColumnSummary &summary, int sampledCount, bool percentages)
{
    QList<FrequencyLine> lines;
    lines.reserve(summary.topValues.size());
    for (int i = 0; i < summary.topValues.size(); ++i) {
        FrequencyLine line;
        line.label = summary.topValues.at(i).first;
        line.otherValues = i >= summary.topRawValues.size();
        // An empty rawValue is ambiguous, since a real empty cell has one too; callers have to
        // test otherValues to tell the two apart.
        line.rawValue = line.otherValues ? QString() : summary.topRawValues.at(i);
        const QString countText = summary.topValues.at(i).second;
        bool ok = false;
        // The summary holds counts as text, so the number is parsed back from it. If that fails,
        // the text is shown unchanged, without a percentage, and the bar fraction stays 0.
        const double count = parseDouble(countText, false, true, &ok);
        line.numericCount = ok;
        line.countText = countText;
        if (ok && percentages)
            line.countText += QStringLiteral(" / ") + percentText(int(count), sampledCount);
        // Worked out whether or not percentages are shown, because the bars need it either way. A
        // count of 30 in 120 sampled rows gives 0.25.
        if (ok && sampledCount > 0)
            line.fraction = count / double(sampledCount);
        lines.append(line);
    }
    return lines;
}

QList<RowIndex> rowsHolding(const Dataset &dataset, ColumnIndex column, const QString &value)
{
    QList<RowIndex> rows;
    // A column outside the table yields no rows rather than an invalid cell access.
    if (column.value() < 0 || column.value() >= dataset.columnCount())
        return rows;
    const int count = dataset.rowCount();
    const int c = column.value();
    // A linear scan over the full table, whatever was sampled. Cell texts are compared as they
    // are, so '7' does not find '7.0' and case and spaces matter.
    for (int row = 0; row < count; ++row) {
        if (cellView(dataset, RowIndex(row), c) == value)
            rows.append(RowIndex(row));
    }
    return rows;
}

// Builds up to five example lines from one of two sources: the duplicates map for duplicated
// values, the metricRows entry for other metrics. The result is empty when there is nothing to
// show.
QString exampleToolTip(const ColumnSummary &summary, const Dataset &dataset, ColumnIndex column, int metric)
{
    QStringList lines;
    if (metric == DuplicatedValuesMetric) {
        for (auto it = summary.duplicates.cbegin(); it != summary.duplicates.cend() && lines.size() < 5; ++it)
            lines << fill2(tr("'%1' occurs %2 times"), it.key(), QString::number(it.value().size()));
    } else {
        // A metric without recorded rows gives an empty list here, and so an empty tooltip.
        const QList<RowIndex> rows = summary.metricRows.value(metric);
        for (int i = 0; i < rows.size() && lines.size() < 5; ++i) {
            const RowIndex row = rows.at(i);
            // Row numbers that do not fit the dataset are passed over before the cell is read.
            // They do not use up one of the five places, because the limit counts finished lines.
            if (row.value() < 0 || row.value() >= dataset.rowCount())
                continue;
            // Rows are stored from zero but shown from one, so index 0 reads as row 1.
            lines << fill2(tr("row %1: '%2'"), QString::number(row.value() + 1), cellCopy(dataset, row, column));
        }
    }
    // Returning early keeps the heading and the double-click hint off a line that has no examples.
    if (lines.isEmpty())
        return QString();
    return tr("Example(s):\n") + lines.join(QLatin1Char('\n')) + tr("\nDouble click to drilldown.");
}

// The order of the add calls is the order of the table. Figures without a basis show N/A, and the
// dates and statistics flags leave out their whole groups, separators included.
QList<MetricLine> metricLines(const ColumnSummary &s, const Dataset &dataset, ColumnIndex column,
                              int sampledCount, bool dates, bool statistics)
{
    QList<MetricLine> lines;
    bool separatorNext = false;
    // Only sets a flag, which the next added line takes over and clears. A separator can therefore
    // never end the table, and two requests in a row would still draw one.
    auto separator = [&] { separatorNext = true; };
    // Returns the index of the new line, not a reference, since a later append may move the list's
    // storage. Callers use it to replace the tooltip afterwards.
    auto add = [&](const char *label, const char *tip, const QString &value, bool highlighted, int metric) {
        MetricLine line;
        line.label = tr(label);
        line.labelToolTip = tr(tip);
        line.value = value;
        line.highlighted = highlighted;
        line.metric = metric;
        line.separatorAbove = separatorNext;
        separatorNext = false;
        if (metric >= 0)
            line.valueToolTip = exampleToolTip(s, dataset, column, metric);
        lines.append(line);
        return lines.size() - 1;
    };
    auto integer = [](qint64 value) { return formatInteger(value, true); };
    auto real = [](double value) { return formatDouble(value, true, 3, true); };

    const bool anyNonEmpty = s.nonEmptyCount > 0;
    const bool anyNumeric = s.numericCount > 0;
    const bool anyDate = s.dateCount > 0;
    // Fewer rows examined than the table has means a sample; only the missing dates depend on
    // this.
    const bool sampled = sampledCount < dataset.rowCount();

    // A single empty value is enough for highlighting here, unlike the following counts, which are
    // highlighted when they are rare.
    add("Empty values",
        "The number of values in the column that are empty. Values with whitespace do not count as empty.",
        integer(s.emptyCount), s.emptyCount > 0, SummaryEmpty);
    add("Non-empty values",
        "The number of values in the column that are not empty. Values with whitespace do not count as empty.",
        integer(s.nonEmptyCount), smallShare(s.nonEmptyCount, sampledCount), SummaryNonEmpty);
    separator();
    add("Numeric values", "The number of values in the column that can be interpreted as a number.",
        integer(s.numericCount), smallShare(s.numericCount, sampledCount), SummaryNumeric);
    // Integers and reals are measured against the numeric values, not the sampled rows. With 3
    // integers among 60 numbers in 1000 rows, 3 / 60 is 0.05 and is highlighted, though 60 / 1000
    // for the numbers themselves is not.
    add("Integer values",
        "The number of numeric values in the column that can be interpreted as integers (whole numbers).\n'1.0' "
        "(depending on your Locale), '0', '-1' and '1e3' are considered integers.",
        integer(s.integerCount), smallShare(s.integerCount, s.numericCount), SummaryInteger);
    add("Real values",
        "The number of numeric values in the column that can be interpreted as reals (floating point "
        "numbers).\n'1.2345' (depending on your Locale) and '1e-3' are considered reals.",
        integer(s.realCount), smallShare(s.realCount, s.numericCount), SummaryReal);
    add("Boolean values",
        "The number of values in the column that can be interpreted as booleans (true or false).\n'TRUE', "
        "'True', 'FALSE' and 'false' are considered Booleans.",
        integer(s.booleanCount), smallShare(s.booleanCount, sampledCount), SummaryBoolean);
    if (dates)
        add("Date values", "The number of values in the column that can be interpreted as a date.",
            integer(s.dateCount), smallShare(s.dateCount, sampledCount), SummaryDate);
    add("Text values",
        "The number of values in the column that cannot be interpreted as empty, numeric, boolean or date.",
        integer(s.textCount), smallShare(s.textCount, sampledCount), SummaryText);
    separator();
    {
        const int row = add("Distinct values",
                            "The number of different values in the column.\nDate and numeric values are treated "
                            "as text (e.g. '7' is treated as different to '7.0' and '1/1/2020' is treated as "
                            "different to '01/01/2020').\nComparison between values is sensitive to case and "
                            "whitespace.",
                            integer(s.distinctCount), false, -1);
        // Without a metric id add leaves the tooltip empty, so the hint is put in here.
        if (s.distinctCount >= 1)
            lines[row].valueToolTip = tr("Use the 'Count' transform to find distinct values.");
    }
    add("Unique values",
        "The number of values that only occur once in the column.\nDate, numeric and boolean values are treated "
        "as text.\nComparison between values is sensitive to case and whitespace.",
        integer(s.uniqueCount), false, SummaryUnique);
    // Both this count and its base are numbers of values, not of rows: a value occurring 40 times
    // adds one to each.
    add("Duplicated values",
        "The number of values that occur more than once in the column.\nDate, numeric and boolean values are "
        "treated as text.\nComparison between values is sensitive to case and whitespace.",
        integer(s.duplicatedCount), smallShare(s.duplicatedCount, s.distinctCount), DuplicatedValuesMetric);
    separator();
    // Empty cells have length 0, so one sampled row is enough for this figure. The lengths that
    // leave out empty cells, and the maximum, need a non-empty value.
    add("Min length inc empty",
        "The minimum number of characters of values in the column.\nWhitespace is counted. Date, numeric and "
        "boolean values are treated as text.",
        sampledCount > 0 ? integer(s.minLengthIncludingEmpty) : naText(), false, SummaryMinLengthIncludingEmpty);
    add("Min length ex empty",
        "The minimum number of characters of non-empty values in the column.\nWhitespace is counted. Date, "
        "numeric and boolean values are treated as text.",
        anyNonEmpty ? integer(s.minLengthExcludingEmpty) : naText(), false, SummaryMinLengthExcludingEmpty);
    add("Max length",
        "The maximum number of characters of values in the column.\nWhitespace is counted. Date, numeric and "
        "boolean values are treated as text.",
        anyNonEmpty ? integer(s.maxLength) : naText(), false, SummaryMaxLength);
    add("Average length inc empty",
        "The arithmetic mean of the number of characters of values in the column.\nWhitespace is counted.Date, "
        "numeric and boolean values are treated as text.",
        sampledCount > 0 ? real(s.averageLengthIncludingEmpty) : naText(), false, -1);
    add("Average length ex empty",
        "The arithmetic mean of the number of characters of non-empty values in the column.\nWhitespace is "
        "counted.Date, numeric and boolean values are treated as text.",
        anyNonEmpty ? real(s.averageLengthExcludingEmpty) : naText(), false, -1);
    separator();
    add("Min numeric", "The minimum numeric value in the column. Non-numeric and empty values are ignored.",
        anyNumeric ? real(s.minNumber) : naText(), false, SummaryMinNumber);
    add("Max numeric", "The maximum numeric value in the column. Non-numeric and empty values are ignored.",
        anyNumeric ? real(s.maxNumber) : naText(), false, SummaryMaxNumber);
    add("Range numeric", "Max numeric - Min numeric.", anyNumeric ? real(s.numberRange) : naText(), false, -1);
    separator();
    // In this group N/A is never highlighted, because smallShare is false for a base of zero.
    add("Negative numeric", "The number of negative numeric values.",
        anyNumeric ? integer(s.negativeCount) : naText(), smallShare(s.negativeCount, s.numericCount),
        SummaryNegative);
    add("Zero numeric", "The number of numeric zeroes.", anyNumeric ? integer(s.zeroCount) : naText(),
        smallShare(s.zeroCount, s.numericCount), SummaryZero);
    add("Positive numeric", "The number of positive numeric values.",
        anyNumeric ? integer(s.positiveCount) : naText(), smallShare(s.positiveCount, s.numericCount),
        SummaryPositive);
    if (statistics) {
        separator();
        add("Sum numeric", "The sum of numeric values in the column. Non-numeric and empty values are ignored.",
            anyNumeric ? real(s.sum) : naText(), false, -1);
        // The count alone is not enough here: the summary also reports whether the figure could be
        // worked out, and both conditions have to hold.
        add("Average numeric",
            "The arithmetic mean of numeric values in the column. Non-numeric and empty values are ignored.",
            anyNumeric && s.meanValid ? real(s.mean) : naText(), false, -1);
        add("Median numeric",
            "The median of numeric values in the column. Non-numeric and empty values are ignored.",
            anyNumeric && s.medianValid ? real(s.median) : naText(), false, -1);
        QString modes = naText();
        if (anyNumeric && s.modesValid && !s.modes.isEmpty()) {
            // A column may have many modes, so five at most are listed. Eight modes give the first
            // five and " + 3 more".
            modes = formatDoubleList(s.modes.mid(0, 5));
            if (s.modes.size() > 5)
                modes += tr(" + %1 more").arg(s.modes.size() - 5);
        }
        add("Mode numeric",
            "The mode of numeric values in the column. Non-numeric and empty values are ignored .", modes, false, -1);
        // The sample deviation divides by n - 1, so it needs at least two numbers. The variance
        // below follows the same condition.
        add("Stddev numeric",
            "The sample standard deviation (equivalent to Excel function stddev.s) of numeric values in the "
            "column.\nNon-numeric and empty values are ignored.",
            s.numericCount >= 2 && s.stdDevValid ? real(s.stdDev) : naText(), false, -1);
        add("Variance numeric", "The square of the sample standard deviation.",
            s.numericCount >= 2 && s.stdDevValid ? real(s.variance) : naText(), false, -1);
        add("Q1 numeric", "The first quartile.", anyNumeric && s.quartilesValid ? real(s.firstQuartile) : naText(),
            false, -1);
        add("Q3 numeric", "The third quartile.", anyNumeric && s.quartilesValid ? real(s.thirdQuartile) : naText(),
            false, -1);
        add("IQR numeric", "The Inter Quartile Range.",
            anyNumeric && s.quartilesValid ? real(s.interquartileRange) : naText(), false, -1);
        // Skewness is relative to the standard deviation; when all numbers are equal that is zero
        // and no skewness exists.
        add("Skew numeric", "The alternative Pearson Mode Skewness.",
            s.numericCount >= 2 && s.skewValid && s.stdDev != 0 ? real(s.skew) : naText(), false, -1);
    }
    if (dates) {
        separator();
        {
            const int row = add("Format date", "Inferred format of dates.", anyDate ? s.dateFormat : naText(), false,
                                20);
            // Since the line has a metric id, add has already asked for examples. Clearing the
            // tooltip afterwards keeps row examples off a figure that describes the dates as a
            // whole.
            lines[row].valueToolTip.clear();
        }
        add("Min date", "The minimum date value in the column.", anyDate ? formatDate(s.firstDate) : naText(),
            false, SummaryFirstDate);
        add("Max date", "The maximum date value in the column.", anyDate ? formatDate(s.lastDate) : naText(), false,
            SummaryLastDate);
        {
            // Both ends count, so 1 to 3 January is 3 days and a single date is "1 day". The text
            // is built even without dates, but then not used.
            const QString range = tr("%1 %2").arg(integer(s.dateRange),
                                                  s.dateRange == 1 ? tr("day") : tr("days"));
            const int row = add("Range date", "Max date - Min date + 1.", anyDate ? range : naText(), false, 19);
            lines[row].valueToolTip.clear();
        }
        {
            const int row = add("Distinct dates", "The number of distinct dates.",
                                anyDate ? integer(s.distinctDates) : naText(), false, 21);
            lines[row].valueToolTip.clear();
        }
        {
            // A date absent from a sample may well stand in a row that was not read, so the figure
            // is given only when the whole table was examined.
            const int row = add("Missing dates", "Missing dates between Min date and Max date.",
                                anyDate && !sampled ? integer(s.missingDates) : naText(), false, 22);
            QString tip;
            if (sampled) {
                tip = tr("Missing dates are not shown when rows are sampled.");
            } else if (anyDate && s.missingDates > 0) {
                tip = tr("Example(s):\n") + s.missingDateExamples.mid(0, 3).join(QLatin1Char('\n'));
                // Subtracts the examples really listed, which may be fewer than three. Ten missing
                // dates with three examples leave 7 more; with only two examples kept, 8.
                const int more = s.missingDates - std::min(3, int(s.missingDateExamples.size()));
                if (more > 0)
                    tip += tr("\n+%1 more").arg(more);
            }
            // Assigned even when empty, which also removes whatever add had put there.
            lines[row].valueToolTip = tip;
        }
    }
    return lines;
}

} // namespace ColumnValues
