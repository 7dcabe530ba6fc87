// TransformStats: one statistic over the numbers of the chosen columns, added to a copy of the
// input as a row (per column), a column (per row, made by ranges of rows on the cores, growing a
// taken table's rows in place) or both; the first cells that are no numbers are named.
#include "transforms/analysis/TransformStats.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/NumberReader.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/RowBuilder.h"
#include "data/StaticTexts.h"
#include "data/Statistics.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/support/DerivedColumnSupport.h"

#include <QLocale>

#include <cmath>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Calculation[] = "Calculation";
constexpr char Columns[] = "Columns";
constexpr char On[] = "On";
constexpr char Percentile[] = "Percentile";
} // namespace key

// Bad cells beyond this number are counted but not quoted. With six of them, four messages are
// kept and the report ends with "+ 2 others".
const int namedNonNumericMaximum = 4;

// The values are positions in the Calculation parameter's option list, so they must stay in step
// with the order of statisticNames(). statisticText() switches on them, and the tooltip and
// enabled state of Percentile use the last two.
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

// Doubles as the failure marker: the column and row passes compare a finished text with this one
// to count invalid results, so every failing branch of statisticText() has to return exactly this
// text.
QString notAvailable()
{
    return QStringLiteral("N/A");
}

// Only a count of exactly 1 takes the singular.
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

// The order is that of the Statistic values, since a selected position is used both as an index
// here and as the case in statisticText(). The first entry is the default choice and the fallback
// name in execute().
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

// The base class adds its parameters first. Without inputs the column parameter gets a null
// source.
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
    // The same bounds are applied again in execute(), so a stored value outside 1 to 99 never
    // reaches the percentile calculation.
    percentile->setIntMinimum(1);
    percentile->setIntMaximum(99);
    percentile->setSuffix(QStringLiteral("%"));
    // The two option names are taken from the list by position, so the tooltip follows any
    // rewording of them. The "90%" parts survive arg() because no digit follows their percent
    // sign.
    percentile->setToolTip(
        QStringLiteral("Interpolated percentile value. E.g. if the 'Percentile' value is 90% then:\n"
                       "%1: show the interpolated value that 90% of values are less than or equal to.\n"
                       "%2: show the interpolated value that 90% of values are less than.")
            .arg(names.at(PercentileInclusive), names.at(PercentileExclusive)));
    applySavedDefault(useSavedDefaults, percentile);
    addParameter(percentile);

    // The selected position is compared with OnColumns, OnRows and OnColumnsAndRows in execute()
    // and cellsAddedInPlace(), so the order of these texts must match those constants.
    const QStringList ons = {QStringLiteral("Columns"), QStringLiteral("Rows"),
                             QStringLiteral("Columns and rows")};
    auto *on = new Parameter(ParameterKind::Selection, QLatin1String(key::On), QStringLiteral("On"),
                             ons.first(), ons);
    on->setToolTip(QStringLiteral("Choose to calculate for columns, rows or both."));
    applySavedDefault(useSavedDefaults, on);
    addParameter(on);
}

// Percentile is given state 1 for the two percentile statistics and 0 for every other. If the
// Calculation parameter does not exist, the list stays empty.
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

// Formats with a default-constructed locale. This suits the few calls per column and for the
// overall cell; the per-row pass hands in its reader's locale instead, so none is constructed for
// each row.
QString TransformStats::statisticText(int position, const QList<double> &numbers, int percentile)
{
    return statisticText(position, numbers, percentile, QLocale());
}

// Each case asks a list function for the value and turns a false ok into the "N/A" text. The
// result is already formatted for the locale, so callers can detect failure only by comparing
// texts.
QString TransformStats::statisticText(int position, const QList<double> &numbers, int percentile,
                                      const QLocale &locale)
{
    bool ok = false;
    switch (position) {
    case Minimum: {
        const double value = listMin(numbers, &ok);
        return ok ? sharedNumberText(locale, value) : notAvailable();
    }
    case Maximum: {
        const double value = listMax(numbers, &ok);
        return ok ? sharedNumberText(locale, value) : notAvailable();
    }
    case Average: {
        const double value = listMean(numbers, &ok);
        return ok ? sharedNumberText(locale, value) : notAvailable();
    }
    case Median: {
        const double value = listMedian(numbers, &ok);
        return ok ? sharedNumberText(locale, value) : notAvailable();
    }
    case Mode: {
        // There can be several modes, and all go into one cell: modes 1 and 2 give "1,2".
        const QList<double> modes = listModes(numbers, &ok);
        if (!ok)
            return notAvailable();
        QStringList texts;
        for (double mode : modes)
            texts.append(sharedNumberText(locale, mode));
        return texts.join(QLatin1Char(','));
    }
    case StandardDeviation: {
        const double value = listStdDev(0, numbers, &ok);
        return ok ? sharedNumberText(locale, value) : notAvailable();
    }
    case Variance: {
        // The variance is the square of the same deviation that the case above shows, so the two
        // agree: a deviation of 3 gives 9.
        const double value = listStdDev(0, numbers, &ok);
        return ok ? sharedNumberText(locale, value * value) : notAvailable();
    }
    case Q1:
    case Q3:
    case Iqr: {
        // One call serves all three statistics. With quartiles 2 and 7, Q1 shows 2, Q3 shows 7 and
        // the IQR shows 5.
        const QPair<double, double> quartiles = listQuartiles(numbers, &ok);
        if (!ok)
            return notAvailable();
        if (position == Q1)
            return sharedNumberText(locale, quartiles.first);
        if (position == Q3)
            return sharedNumberText(locale, quartiles.second);
        return sharedNumberText(locale, quartiles.second - quartiles.first);
    }
    case Skew: {
        // The deviation is checked first; the mean and median are then taken without a check of
        // their own, relying on it having succeeded over the same numbers. pearsonSkewness() sets
        // ok again, so it can still turn the result into "N/A".
        const double deviation = listStdDev(0, numbers, &ok);
        if (!ok)
            return notAvailable();
        const double value = pearsonSkewness(listMean(numbers), listMedian(numbers), deviation, &ok);
        return ok ? sharedNumberText(locale, value) : notAvailable();
    }
    case PercentileInclusive:
    case PercentileExclusive: {
        const double value = listPercentile(numbers, percentile, position == PercentileInclusive, &ok);
        return ok ? sharedNumberText(locale, value) : notAvailable();
    }
    // Handles Sum and also any position outside the enumeration, matching the name execute() falls
    // back to. This is the one case without a failure check.
    default:
        return sharedNumberText(locale, listSum(numbers));
    }
}

namespace {

// The parameter values resolved once by execute(). The workers share it by const reference and
// only read it, so it needs no locking.
struct StatsOptions
{
    int position = Sum;
    QString name;
    int percentile = 90;
    // Zero-based positions, already checked against the table's width. columnStatistics() indexes
    // by them without a further check.
    QList<ColumnIndex> chosen;
    bool byColumns = false;
    bool byRows = false;
};

// Reads cells as numbers, naming the first few that are not.
class NamingReader
{
public:
    // Keeps a reference to the table, which must therefore outlive the reader and still have its
    // rows while read() is called.
    explicit NamingReader(const Dataset &in) : m_in(in) {}

    // Appends the cell's number; false when it has none.
    bool read(RowIndex row, ColumnIndex column, QList<double> &into)
    {
        // A cell without a number adds nothing to the list, so the list can be shorter than the
        // number of cells read, and statistics such as the average divide by the numbers found
        // rather than by the rows.
        const CellView text = cellView(m_in, row, column);
        double value = 0;
        if (m_numbers.readText(text, value)) {
            into.append(value);
            return true;
        }
        ++m_nonNumeric;
        // The count has already been raised, so cells 1 to 4 are quoted and the fifth is only
        // counted. The row is shown one-based.
        if (m_nonNumeric <= namedNonNumericMaximum)
            m_messages.append(QStringLiteral("'%1' is not a numerical value in column '%2' row %3")
                                  .arg(text.toString(), m_in.columnName(column))
                                  .arg(row.value() + 1));
        return false;
    }

    const QLocale &locale() const { return m_numbers.locale(); }

    // Adds what a reader of later cells found.
    void append(const NamingReader &later)
    {
        // Call it in row order, or the messages kept are not those of the first bad cells. If this
        // reader and the later one hold three messages each, the count becomes 6 while only the
        // first of the later messages is added.
        m_nonNumeric += later.m_nonNumeric;
        for (const QString &message : later.m_messages) {
            if (m_messages.size() < namedNonNumericMaximum)
                m_messages.append(message);
        }
    }

    void report(Transform &transform) const
    {
        for (const QString &message : m_messages)
            transform.addWarning(message);
        // The difference is what was counted but not quoted: 6 bad cells with 4 messages leave 2.
        if (m_nonNumeric > m_messages.size()) {
            const int others = m_nonNumeric - m_messages.size();
            transform.addWarning(QStringLiteral("+ %1 %2").arg(others).arg(plural(others, "other", "others")));
        }
    }

private:
    const Dataset &m_in;
    const NumberReader m_numbers;
    int m_nonNumeric = 0;
    QStringList m_messages;
};

// The row of each column's statistic (the statistic's name over the columns not chosen), with
// the numbers of every chosen column when all is given.
QStringList columnStatistics(Transform &transform, const Dataset &in, const StatsOptions &options,
                             NamingReader &reader, int &invalidColumns, QList<double> *all)
{
    const int columnCount = in.columnCount();
    const int rowCount = in.rowCount();
    // A lookup by position, so that the walk below goes through the table's columns in their own
    // order, whatever the order of the chosen list.
    QVector<bool> isChosen(columnCount, false);
    for (ColumnIndex column : options.chosen)
        isChosen[column.value()] = true;
    QStringList newRow;
    newRow.reserve(columnCount + (options.byRows ? 1 : 0));
    QList<double> values;
    for (int c = 0; c < columnCount; ++c) {
        transform.reportProgress(double(c) / columnCount);
        if (!isChosen.at(c)) {
            // The name can stand only in the first column, and only if that column is not chosen.
            // With the middle one of three columns chosen and a sum of 6 the row is "Sum", "6" and
            // an empty text; with the first chosen it is "6" and two empty texts, without a name.
            newRow.append(c == 0 ? options.name : QString());
            continue;
        }
        // Ranges of rows are read on the cores, each with a reader (and locale) of its own; their
        // numbers and messages are joined in row order.
        const int parts = Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange);
        // Both vectors get their full size before the parallel run and are not resized during it.
        // Each range touches only the entry of its own part number, so no lock is needed.
        std::vector<NamingReader> readers;
        readers.reserve(size_t(parts));
        for (int part = 0; part < parts; ++part)
            readers.emplace_back(in);
        std::vector<QList<double>> partValues(static_cast<size_t>(parts));
        // The row count and minimum must be the same as in the rangeCount() call above, since the
        // part number indexes vectors of that size.
        Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            QList<double> &into = partValues[size_t(part)];
            into.reserve(int(end - begin));
            for (int r = int(begin); r < int(end); ++r) {
                // True at rows 0, 4096, 8192 and so on, which keeps the cost of looking for a stop
                // request small while a long range can still be ended.
                if ((r & 4095) == 0)
                    Parallel::lookAtStop();
                readers[size_t(part)].read(RowIndex(r), ColumnIndex(c), into);
            }
        });
        values.clear();
        values.reserve(rowCount);
        // Parts are joined by number rather than by the order in which they finished, so the
        // result does not depend on thread timing.
        for (int part = 0; part < parts; ++part) {
            values.append(partValues[size_t(part)]);
            reader.append(readers[size_t(part)]);
        }
        // The raw numbers are collected, not the column results, because the overall statistic
        // cannot in general be derived from the latter.
        if (all)
            all->append(values);
        const QString text = TransformStats::statisticText(options.position, values, options.percentile);
        if (text == notAvailable())
            ++invalidColumns;
        newRow.append(text);
    }
    return newRow;
}

// The input with a column of each row's statistic at its right, made by ranges of rows on the
// cores; each range reads with a reader of its own, joined in row order into reader. A table
// taken over grows its own rows, and has none left afterwards.
Dataset withRowStatistics(InputTable &source, const StatsOptions &options, NamingReader &reader, int &invalidRows)
{
    const Dataset &in = source.table();
    // Everything a range changes besides the builder's cells: its messages, its count of invalid
    // rows and its sharer. One per range keeps the workers apart until the loop after the run adds
    // them up.
    struct Part
    {
        explicit Part(const Dataset &in) : reader(in) {}
        NamingReader reader;
        int invalid = 0;
        DerivedColumnSupport::CellSharer sharer;
    };
    const int rowCount = in.rowCount();
    std::vector<Part> parts(size_t(Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange)), Part(in));
    DerivedColumnSupport::ParallelColumnBuilder builder(source);
    Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int partIndex) {
        Part &part = parts[size_t(partIndex)];
        // Kept outside the row loop so its storage can be reused; it must be cleared for each row,
        // or earlier rows would leak into the statistic.
        QList<double> values;
        for (int r = int(begin); r < int(end); ++r) {
            if ((r & 4095) == 0)
                Parallel::lookAtStop();
            values.clear();
            for (ColumnIndex column : options.chosen)
                part.reader.read(RowIndex(r), column, values);
            QString text =
                TransformStats::statisticText(options.position, values, options.percentile, part.reader.locale());
            if (text == notAvailable())
                ++part.invalid;
            // This has to happen before the text is moved into the builder, as it must not be used
            // after that.
            if (!StaticTexts::isStatic(text))
                part.sharer.intern(text);
            builder.set(r, std::move(text));
        }
    });
    // Runs only once all ranges are done, and in part order, so the first bad cells of the table
    // are the ones named.
    for (const Part &part : parts) {
        reader.append(part.reader);
        invalidRows += part.invalid;
    }
    // From here on the source may have lost its rows, so nothing below reads in.
    Dataset out = builder.finish();
    // The statistic's column is the last one, and it is named only when the table has a header.
    if (out.hasHeader())
        out.setColumnName(out.lastColumnIndex(), options.name);
    return out;
}

// A count of zero adds no warning; 1 gives "Invalid results for 1 column" and 3 gives "Invalid
// results for 3 columns".
void reportInvalid(Transform &transform, int count, const char *one, const char *many)
{
    if (count > 0)
        transform.addWarning(QStringLiteral("Invalid results for %1 %2").arg(count).arg(plural(count, one, many)));
}

// The row of the columns' statistics below the table's rows, made through a builder.
void appendStatisticsRow(Dataset &out, const QStringList &texts)
{
    // There is one text per input column. When a column of row statistics was added too, its cell
    // in this row is not among them; execute() fills it afterwards.
    RowBuilder builder(out);
    for (const QString &text : texts)
        builder.append(text);
    appendTableRow(out, builder.finish());
}

} // namespace

// Gives 1 only for the first input and the choice of rows alone, where each row gains one cell.
// The combined choice gives -1, as it also adds a row.
int TransformStats::cellsAddedInPlace(int input, const QList<int> &) const
{
    const Parameter *on = parameter(key::On);
    return input == 0 && on && on->selectedIndex() == OnRows ? 1 : -1;
}

// Resolves the parameters, computes the column statistics while the input is intact, adds the row
// statistics, then appends the row and reports. Anything but exactly one input yields an empty
// table.
Dataset TransformStats::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *calculationParameter = parameter(key::Calculation);
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *onParameter = parameter(key::On);
    const Parameter *percentileParameter = parameter(key::Percentile);
    if (inputs.size() != 1)
        return out;
    // Percentile is left out of this check because it has a fallback of 90 below.
    MIROVANE_CHECK(calculationParameter && columnsParameter && onParameter, return out);

    InputTable source(inputs.first());
    const Dataset &in = source.table();
    // The sizes are noted now because a taken table is emptied or moved from later, and the result
    // message compares against them.
    const int inRows = in.rowCount();
    const int inColumns = in.columnCount();
    StatsOptions options;
    options.position = calculationParameter->selectedIndex();
    // An unknown position gets the first name, Sum, in line with the default case of
    // statisticText().
    options.name = statisticNames().value(options.position, statisticNames().first());
    options.percentile = percentileParameter ? qBound(1, percentileParameter->intValue(), 99) : 90;
    // Column numbers are one-based and become zero-based here. Numbers outside the table and a
    // number repeated directly after itself are dropped: 2, 2, 5 on a four-column table leaves
    // only position 1.
    for (int number : columnsParameter->columnNumbers(true)) {
        if (number >= 1 && number <= in.columnCount()
            && (options.chosen.isEmpty() || options.chosen.last().value() != number - 1))
            options.chosen.append(ColumnIndex(number - 1));
    }
    // With no usable column the input is returned as it is, before anything could be taken from
    // it.
    if (options.chosen.isEmpty()) {
        setResultMessage(QStringLiteral("No changes"));
        return in;
    }
    const int on = onParameter->selectedIndex();
    options.byColumns = on == OnColumns || on == OnColumnsAndRows;
    options.byRows = on == OnRows || on == OnColumnsAndRows;
    const bool both = on == OnColumnsAndRows;

    // A column's numbers, or every row's statistic, are read in one step over every row.
    const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
    NamingReader reader(in);
    int invalidColumns = 0;
    int invalidRows = 0;
    QList<double> allValues;
    QStringList columnRow;
    // Must come before withRowStatistics(), which may use up the rows this pass reads. The pooled
    // numbers are requested only when the corner cell will need them.
    if (options.byColumns)
        columnRow = columnStatistics(*this, in, options, reader, invalidColumns, both ? &allValues : nullptr);
    // A table taken over gets its row of statistics where it is, rather than its list of rows
    // copied for it.
    if (options.byRows)
        out = withRowStatistics(source, options, reader, invalidRows);
    else
        out = source.own() ? std::move(*source.own()) : in;
    // Appended after the row statistics were made, so the new row is not itself treated as data
    // for them.
    if (options.byColumns)
        appendStatisticsRow(out, columnRow);
    // Fills the corner cell from the pooled numbers. For averages over columns holding 1 and 2, 3,
    // 7 that is 13 / 4 = 3.25, not the 2.5 that averaging the column results 1 and 4 would give.
    // Without any numbers the corner is left alone.
    if (both && !allValues.isEmpty()) {
        const QString all = statisticText(options.position, allValues, options.percentile);
        editRow(out, out.lastRowIndex()).setText(out.lastColumnIndex(), all);
    }

    reportInvalid(*this, invalidColumns, "column", "columns");
    reportInvalid(*this, invalidRows, "row", "rows");
    reader.report(*this);
    // The message follows from what actually grew: a table of 10 rows and 3 columns that ends as
    // 11 by 4 reports both.
    const bool rowAdded = out.rowCount() > inRows;
    const bool columnAdded = out.columnCount() > inColumns;
    if (rowAdded && columnAdded)
        setResultMessage(QStringLiteral("%1 col and row added").arg(options.name));
    else if (columnAdded)
        setResultMessage(QStringLiteral("%1 col added").arg(options.name));
    else if (rowAdded)
        setResultMessage(QStringLiteral("%1 row added").arg(options.name));
    else
        setResultMessage(QStringLiteral("No changes"));
    return out;
}
