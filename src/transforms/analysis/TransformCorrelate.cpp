/*
 * Computes the Pearson coefficient of each pair of chosen columns and lays the results out as a
 * symmetric table, with the column names along the top and the left. execute first parses the
 * chosen columns into arrays of numbers by ranges of rows, then goes through the pairs in a plain
 * loop, so coefficient can change the shared problem list and the columns' used flags without a
 * lock. A cell without a number drops its row only from the pairs its column is in. Problems
 * gather along the way and go out as warnings at the end, beside whatever table could be made.
 */
#include "transforms/analysis/TransformCorrelate.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/NumberReader.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "data/UninitialisedAllocator.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/analysis/AnalysisSupport.h"

#include <cmath>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
} // namespace key

// One chosen column read once: its numbers, and which cells hold one.
struct ParsedColumn
{
    // Counted from zero, while the column numbers of the parameter count from one.
    ColumnIndex index;
    QString name;
    // Written for every row by the thread that reads it, so first touched on every core.
    FilledVector<double> values;
    // One char a cell rather than a packed bit, so that threads can write neighbouring rows at
    // once. Where it is 0, the entry in values must not be used.
    FilledVector<char> valid;
    // Set once the column has taken part in a computed pair; its bad cells are reported before.
    bool used = false;
};

// The collected message lines and the count of every problem met, listed or not.
struct Problems
{
    // Each line added while computing goes with one step of count, so count is never below the
    // number of lines until the closing line is added.
    QStringList lines;
    qint64 count = 0;
};

// Does nothing once the column has been in a pair, so a bad cell is counted once however many
// pairs the column is in.
void reportBadCells(const ParsedColumn &column, const Dataset &in, int row, Problems &problems)
{
    if (column.used || column.valid[size_t(row)])
        return;
    ++problems.count;
    // Only the first four problems of the run can list a bad cell; later ones are just counted.
    // The limit is shared by all columns, not kept for each.
    if (problems.count < 5) {
        // The texts go in by one call of arg, so a cell or a name that itself holds "%2" is not
        // filled in again.
        problems.lines.append(QStringLiteral("'%1' is not a numerical value in column '%2' row %3")
                                  .arg(cellCopy(in, RowIndex(row), column.index), column.name,
                                       QString::number(row + 1)));
    }
}

// Goes over the rows twice: first for the means, then for the sums of products of the deviations
// from them. For x = 1, 2, 3 and y = 2, 4, 6 the means are 2 and 4, sxy is 4, sxx 2 and syy 8,
// which gives 4 / sqrt(16) = 1. Both columns must already be parsed for every row of the input.
QString coefficient(ParsedColumn &x, ParsedColumn &y, const Dataset &in, Problems &problems)
{
    const int rows = in.rowCount();
    double sumX = 0.0;
    double sumY = 0.0;
    int pairs = 0;
    for (int r = 0; r < rows; ++r) {
        if ((r & 65535) == 0)
            Parallel::lookAtStop();
        reportBadCells(x, in, r, problems);
        reportBadCells(y, in, r, problems);
        // The means are taken over the rows where both columns hold a number, so a column's mean
        // can differ from one pair to the next.
        if (x.valid[size_t(r)] && y.valid[size_t(r)]) {
            sumX += x.values[size_t(r)];
            sumY += y.values[size_t(r)];
            ++pairs;
        }
    }
    QString text = QStringLiteral("N/A");
    if (pairs == 0) {
        ++problems.count;
        problems.lines.append(QStringLiteral("No valid pairs of values for columns '%1' and '%2'")
                                  .arg(x.name, y.name));
    } else {
        const double meanX = sumX / pairs;
        const double meanY = sumY / pairs;
        double sxy = 0.0;
        double sxx = 0.0;
        double syy = 0.0;
        for (int r = 0; r < rows; ++r) {
            if ((r & 65535) == 0)
                Parallel::lookAtStop();
            // The same rows as in the first pass must be skipped, or the means would not belong to
            // these sums.
            if (!x.valid[size_t(r)] || !y.valid[size_t(r)])
                continue;
            const double dx = x.values[size_t(r)] - meanX;
            const double dy = y.values[size_t(r)] - meanY;
            sxy += dx * dy;
            sxx += dx * dx;
            syy += dy * dy;
        }
        const QString constant = QStringLiteral("Standard deviation for '%1' is 0, causing divided by 0");
        // Must be tested before used is set below: a constant column is then named in its first
        // pair only, not again for each partner.
        if (sxx == 0.0 && !x.used) {
            ++problems.count;
            problems.lines.append(constant.arg(x.name));
        }
        if (syy == 0.0 && !y.used) {
            ++problems.count;
            problems.lines.append(constant.arg(y.name));
        }
        // A sum of squares of zero would make the divisor zero, so the text stays "N/A".
        if (sxx != 0.0 && syy != 0.0)
            text = formatDouble(sxy / std::sqrt(sxx * syy), false, -1, true);
    }
    x.used = true;
    y.used = true;
    return text;
}

} // namespace

QSet<QString> TransformCorrelate::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"correlates", "pearson", "correlations", "rsquared", "squared", "covariances"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformCorrelate::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();
    auto *columns =
        new Parameter(ParameterKind::Columns, QLatin1String(key::Columns), QStringLiteral("Columns"), source);
    columns->defaultToOnlyColumn();
    addParameter(columns);
}

Dataset TransformCorrelate::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    // Without exactly one input the result is an empty dataset, with no warning and no message.
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columnsParameter, return out);

    const Dataset &in = inputs.first()->dataset();
    QList<int> numbers;
    for (int number : columnsParameter->columnNumbers(true)) {
        // Leaves out chosen columns past the end of the input, which may have fewer columns than
        // when they were chosen.
        if (number <= in.columnCount())
            numbers.append(number);
    }
    const int n = numbers.size();
    const int rows = in.rowCount();
    Problems problems;
    // A single column gets this warning and still a table, whose one coefficient is 1.
    if (n <= 1) {
        ++problems.count;
        problems.lines.append(QStringLiteral("Expected at least 2 columns to be selected"));
    }
    if (rows == 0) {
        ++problems.count;
        problems.lines.append(QStringLiteral("No data"));
    }

    if (n > 0 && rows > 0) {
        // The columns' reads and sums each go over every row: the stop is looked at within them.
        const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
        // Every chosen column is read once, not once per pair it takes part in, by ranges of rows
        // on the cores, each with a reader (and locale) of its own.
        std::vector<ParsedColumn> columns(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            ParsedColumn &column = columns[size_t(c)];
            column.index = ColumnIndex(numbers.at(c) - 1);
            column.name = in.columnName(column.index);
            // Sized before the ranges start, since they write straight to the elements of their
            // rows.
            column.values.resize(size_t(rows));
            column.valid.resize(size_t(rows));
            Parallel::forRanges(rows, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                const NumberReader reader;
                for (qint64 r = begin; r < end; ++r) {
                    if ((r & 4095) == 0)
                        Parallel::lookAtStop();
                    double value = 0;
                    const bool ok = reader.read(rowView(in, RowIndex(int(r))), column.index.value(), value);
                    column.values[size_t(r)] = value;
                    column.valid[size_t(r)] = ok ? 1 : 0;
                }
            });
        }

        // The product is taken as a double, so it cannot overflow an int. Four columns make 3 * 4
        // / 2 = 6 pairs.
        const qint64 pairCount = qRound64((n - 1) * double(n) * 0.5);
        qint64 computed = 0;
        // The coefficient of each pair of columns, by row then column.
        const size_t matrixSize = static_cast<size_t>(n);
        std::vector<std::vector<QString>> texts(matrixSize, std::vector<QString>(matrixSize));
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // One column has no pairs, and the share done would divide by zero.
                if (pairCount != 0)
                    reportProgress(double(computed) / pairCount);
                QString text;
                if (i == j) {
                    text = QStringLiteral("1");
                } else if (j < i) {
                    text = coefficient(columns[size_t(j)], columns[size_t(i)], in, problems);
                    ++computed;
                } else {
                    // The mirrored pair was stored while j had the present value of i, so the
                    // outer loop must go upwards. With j = 2 and i = 0 this reads texts[2][0],
                    // written when j was 0 and i was 2.
                    text = texts[size_t(j)][size_t(i)];
                }
                texts[size_t(i)][size_t(j)] = text;
            }
        }
        RowList table;
        table.reserve(n);
        // One cell for the column's name and n for its coefficients; the header below has the same
        // width.
        RowBuilder row(table, n + 1);
        for (int i = 0; i < n; ++i) {
            row.append(columns[size_t(i)].name);
            for (const QString &text : texts[size_t(i)])
                row.append(text);
            table.append(row.finish());
        }
        QStringList header{QStringLiteral("Correlation")};
        for (const ParsedColumn &column : columns)
            header.append(column.name);
        out.setColumnCount(n + 1);
        setRowList(out, std::move(table));
        out.setHeader(header);
        setResultMessage(QStringLiteral("Correlation table created"));
    }

    if (problems.count > 0) {
        // Taken before the closing line is added, which is no problem itself. Ten bad cells and
        // nothing else give four lines and a rest of 6.
        const qint64 rest = problems.count - problems.lines.size();
        if (rest > 0) {
            problems.lines.append(AnalysisSupport::othersLine(rest));
        }
        for (const QString &line : qAsConst(problems.lines))
            addWarning(line);
    }
    return out;
}
