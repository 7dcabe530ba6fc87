// TransformOutliers: the numbers of one column scored by interquartile range or standard
// deviation, and those beyond the fences replaced by the nearer fence, set to a text, or their rows
// removed or kept; a column of scores may be added. The numbers are read on the cores.
#include "transforms/other/TransformOutliers.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/NumberReader.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/Statistics.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"

#include <QVector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
// The code below looks options up by these names, in createParameters(), parameterEnabledStates()
// and execute() alike, so a key has to be the same in all three.
constexpr char Action[] = "Action";
constexpr char Column[] = "Column";
constexpr char ScoreBy[] = "Score_By";
constexpr char Threshold[] = "Threshold";
constexpr char NewValue[] = "New_Value";
constexpr char NonNumeric[] = "Non_Numeric";
constexpr char AddScores[] = "Add_Scores";
} // namespace key

// The values are positions in scoringOptions(): the selected index is compared with them, so both
// must keep the same order.
enum ScoringMethod { InterQuartileRange = 0, StandardDeviation = 1 };
// These are positions in actionOptions(). Moving a text there without moving its value here would
// make a choice run another action.
enum Action { ChangeToThreshold = 0, RemoveOutlierRows = 1, KeepOutlierRows = 2, SetValue = 3 };

// The cap on quoted non-numeric cells applies twice: to each part of the table while it is read,
// and again when the parts are joined.
const int nonNumericLinesShown = 5;

QStringList scoringOptions()
{
    return {QStringLiteral("Inter Quartile Range"), QStringLiteral("Standard Deviation")};
}

QStringList actionOptions()
{
    return {QStringLiteral("Change to threshold"), QStringLiteral("Remove outlier rows"),
            QStringLiteral("Keep outlier rows"), QStringLiteral("Set value")};
}

// Makes the text that goes into cells, for fences and scores alike. Messages use infoNumber()
// instead, which keeps six digits.
QString cellNumber(double value)
{
    return formatDouble(value, false, -1, true);
}

// Qt's default text of a double: 'g', six significant digits, C locale.
QString infoNumber(double value)
{
    // 1234567.0 becomes 1.23457e+06 here, which is fit for a message but would lose digits in a
    // cell.
    return QStringLiteral("%1").arg(value);
}

// Picks the word for a count. Only 1 takes the singular, so 0 reads as a plural.
QString plural(qint64 count, const char *one, const char *many)
{
    return QLatin1String(count == 1 ? one : many);
}

} // namespace

QSet<QString> TransformOutliers::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"outliers", "winsorize", "threshold", "z", "zscore", "scoring", "score",
                             "iqr", "fence", "standard", "deviation"})
        words.insert(QLatin1String(word));
    return words;
}

// Builds the options in the order they are added. Where a saved default is used, it is applied
// after the option's limits are set and before the option is added. execute() looks up every one
// of these keys and gives an empty table if one is missing, so an option taken out here must be
// taken out there too.
void TransformOutliers::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    // With no input connected the column option is made with a null source.
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *column =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column), QStringLiteral("Column"), source);
    column->setToolTip(QStringLiteral("The column to check for outliers."));
    // The column takes no saved default, unlike the options after it; its starting value depends
    // on the connected table.
    column->defaultToOnlyColumn();
    addParameter(column);

    const QStringList scorings = scoringOptions();
    // These are matched by index with scoringOptions(), so both lists need the same length and
    // order.
    const QStringList descriptions = {QStringLiteral("Number of IQRs above Q3 or below Q1."),
                                      QStringLiteral("Number of Standard Deviations from average (mean).")};
    QStringList scoreTip = {QStringLiteral("How to score outliers.")};
    for (int i = 0; i < scorings.size(); ++i)
        scoreTip.append(QStringLiteral("%1: ").arg(scorings.at(i)) + descriptions.at(i));
    auto *scoreBy = new Parameter(ParameterKind::Selection, QLatin1String(key::ScoreBy),
                                  QStringLiteral("Score by"), scorings.first(), scorings);
    scoreBy->setToolTip(scoreTip.join(QLatin1Char('\n')));
    applySavedDefault(useSavedDefaults, scoreBy);
    addParameter(scoreBy);

    auto *threshold = new Parameter(ParameterKind::Real, QLatin1String(key::Threshold),
                                    QStringLiteral("Threshold"), QVariant(1.5));
    // A threshold of at least 1.0 keeps -threshold below +threshold and puts each fence a full
    // spread or more beyond its centre.
    threshold->setRealMinimum(1.0);
    threshold->setToolTip(QStringLiteral("If a value has a score greater than +threshold or less "
                                         "than -threshold, it is considered an outlier."));
    applySavedDefault(useSavedDefaults, threshold);
    addParameter(threshold);

    const QStringList actions = actionOptions();
    auto *action = new Parameter(ParameterKind::Selection, QLatin1String(key::Action),
                                 QStringLiteral("Action"), actions.first(), actions);
    action->setToolTip(QStringLiteral("The action to take for outliers."));
    applySavedDefault(useSavedDefaults, action);
    addParameter(action);

    auto *newValue =
        new Parameter(ParameterKind::Text, QLatin1String(key::NewValue), QStringLiteral("Value"), QString());
    // An empty text is a valid choice: with the action Set value it blanks the outlying cells.
    newValue->setTextRequired(false);
    newValue->setToolTip(QStringLiteral("Choose the new value to set for outliers."));
    applySavedDefault(useSavedDefaults, newValue);
    addParameter(newValue);

    // execute() takes index 1 to mean that non-numeric cells are outliers, so the order of these
    // two matters.
    const QStringList treatments = {QStringLiteral("Treat as not outlier"), QStringLiteral("Treat as outlier")};
    auto *nonNumeric = new Parameter(ParameterKind::Selection, QLatin1String(key::NonNumeric),
                                     QStringLiteral("Non-numeric"), treatments.first(), treatments);
    nonNumeric->setToolTip(QStringLiteral(
        "What to do with non-numeric values.\nWhat is interpreted as a number may depend on your "
        "'Locale' setting in 'Preferences'."));
    applySavedDefault(useSavedDefaults, nonNumeric);
    addParameter(nonNumeric);

    auto *addScores = new Parameter(ParameterKind::Bool, QLatin1String(key::AddScores),
                                    QStringLiteral("add score column"), false);
    addScores->setToolTip(QStringLiteral("Check to add a new column containing the outlier scoring."));
    applySavedDefault(useSavedDefaults, addScores);
    addParameter(addScores);
}

// Tells which options matter for the chosen action, as 1 or 0 for each key. The answer mirrors
// applyAction(): only SetValue reads the new text, and ChangeToThreshold ignores how non-numeric
// cells are to be treated.
QList<EnabledOption> TransformOutliers::parameterEnabledStates() const
{
    const Parameter *action = parameter(key::Action);
    if (!action)
        return {};
    const int position = action->selectedIndex();
    return {{QLatin1String(key::NewValue), position == SetValue ? 1 : 0},
            {QLatin1String(key::NonNumeric), position != ChangeToThreshold ? 1 : 0}};
}

namespace {

// A cell's new text, through the row's editor.
void setCellText(Dataset &out, int row, ColumnIndex column, const QString &text)
{
    editRow(out, RowIndex(row)).setText(column, text);
}

// Where the outliers begin: scores count spreads beyond the centre (the quartiles, or the mean
// twice), and the fences stand threshold spreads beyond it. No spread, no scores.
struct Fences
{
    // The fences are what messages show and what ChangeToThreshold writes. Whether a value is an
    // outlier is decided from its score, not by comparing it with these.
    double lower = 0.0;
    double upper = 0.0;
    double centreLow = 0.0;
    double centreHigh = 0.0;
    // The interquartile range or the standard deviation. Scores are divided by it, so it must be
    // tested for being above zero before scoreRows() is called.
    double spread = 0.0;
};

// Works out centre, spread and fences from the numbers and reports them as messages. With
// quartiles 10 and 20 and a threshold of 1.5, the spread is 10 and the fences are 10 - 15 = -5 and
// 20 + 15 = 35. With a mean of 50, a deviation of 10 and a threshold of 2, they are 30 and 70.
Fences fencesOf(Transform &kind, const QList<double> &values, int method, double threshold)
{
    Fences f;
    if (method == InterQuartileRange) {
        bool ok = false;
        // A selection among ten million values: a step on one thread.
        QPair<double, double> quartiles;
        // The function writes into locals by reference and the next line reads them, so this
        // relies on the call returning only when the work is done.
        Parallel::onPoolThread([&] { quartiles = listQuartiles(values, &ok); });
        f.spread = quartiles.second - quartiles.first;
        // The spread is zero when the quartiles coincide, as for 1, 5, 5, 5, 5, 5, 9. A warning
        // then takes the place of the figures, and the caller makes no scores.
        if (f.spread > 0) {
            kind.addInfoMessage(QStringLiteral("Quartile 1=%1").arg(infoNumber(quartiles.first)));
            kind.addInfoMessage(QStringLiteral("Quartile 3=%1").arg(infoNumber(quartiles.second)));
            kind.addInfoMessage(QStringLiteral("Inter Quartile Range=%1").arg(infoNumber(f.spread)));
            f.centreLow = quartiles.first;
            f.centreHigh = quartiles.second;
            f.lower = f.centreLow - threshold * f.spread;
            f.upper = f.centreHigh + threshold * f.spread;
        } else {
            kind.addWarning(QStringLiteral("Inter quartile range = %1").arg(infoNumber(f.spread)));
        }
    } else {
        bool ok = false;
        double mean = 0.0;
        Parallel::onPoolThread([&] {
            mean = listMean(values);
            f.spread = listStdDev(0, values, &ok);
        });
        if (f.spread > 0) {
            kind.addInfoMessage(QStringLiteral("Average (mean)=%1").arg(infoNumber(mean)));
            kind.addInfoMessage(QStringLiteral("Standard deviation=%1").arg(infoNumber(f.spread)));
            // The mean serves as both centres, so scoreRows() needs no case of its own for this
            // method: every value off the mean gets its signed distance in deviations.
            f.centreLow = mean;
            f.centreHigh = mean;
            f.lower = mean - threshold * f.spread;
            f.upper = mean + threshold * f.spread;
        } else {
            kind.addWarning(QStringLiteral("Standard deviation = %1").arg(infoNumber(f.spread)));
        }
    }
    return f;
}

// Every row's score; scored tells the rows that have one.
void scoreRows(Transform &kind, const QList<double> &values, const QVector<int> &valueRows, int rowCount,
               const Fences &f, QVector<double> &scoreOf, QVector<bool> &scored)
{
    // Requires a spread above zero, and valueRows running in step with values: entry k of one is
    // the row of entry k of the other.
    const double centreLow = f.centreLow;
    const double centreHigh = f.centreHigh;
    const double spread = f.spread;
    // fill() also resizes, so both vectors end with one entry for each row of the table. Rows
    // without a number keep 0.0 and false, and the flag is what tells them from a number that
    // scores 0.
    scoreOf.fill(0.0, rowCount);
    scored.fill(false, rowCount);
    for (int k = 0; k < values.size(); ++k) {
        if (k % 1000 == 0)
            kind.reportProgress(0.33 + 0.33 * k / values.size());
        const double x = values.at(k);
        double score = 0.0;
        // Distance is measured from the nearer centre, negative below and positive above, and
        // anything between the centres scores 0. With quartiles 10 and 20, 40 scores (40 - 20) /
        // 10 = 2, 0 scores -1 and 15 scores 0.
        if (x < centreLow)
            score = (x - centreLow) / spread;
        else if (x > centreHigh)
            score = (x - centreHigh) / spread;
        // k counts numbers, not rows. For the cells 5, x, 7 the values are 5 and 7 and valueRows
        // is 0 and 2, so the second score belongs to row 2.
        scoreOf[valueRows.at(k)] = score;
        scored[valueRows.at(k)] = true;
    }
}

// Changes, drops or keeps the outliers as the action says; returns how many values changed.
qint64 applyAction(Transform &kind, int action, ColumnIndex column, const QString &newValue,
                   bool nonNumericIsOutlier, double threshold, const Fences &f,
                   const QVector<double> &scoreOf, const QVector<bool> &scored, Dataset &out)
{
    // The count is taken once, before the loop. Rows are gathered in a separate list while it
    // runs, so row numbers and scores stay matched to the end.
    const int rowCount = out.rowCount();
    const double lower = f.lower;
    const double upper = f.upper;
    const double spread = f.spread;
    qint64 changed = 0;
    // Acting: rows are kept or dropped in one stable pass, in place of removing them one by one.
    const QString lowerText = cellNumber(lower);
    // The fence texts are made once, before the loop, since every changed cell on one side gets
    // the same text.
    const QString upperText = cellNumber(upper);
    RowList kept = RowList::madeFrom(out);
    // Only these two actions fill the list of kept rows. For the others it stays empty and must
    // not be put into the table.
    const bool removes = action == RemoveOutlierRows || action == KeepOutlierRows;
    if (removes)
        kept.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        // Reading takes the first third of the progress, scoring the second, and this pass runs
        // from 0.66 to the end.
        if (r % 1000 == 0)
            kind.reportProgress(0.66 + 0.34 * r / rowCount);
        // The spread must be tested first: without one scoreRows() has not run, scored is empty,
        // and at(r) would be out of range.
        const bool hasScore = spread > 0 && scored.at(r);
        const double score = hasScore ? scoreOf.at(r) : 0.0;
        // Both comparisons are strict, so a score of exactly 1.5 with a threshold of 1.5 is no
        // outlier.
        const bool outlier = hasScore ? (score < -threshold || score > threshold) : nonNumericIsOutlier;
        switch (action) {
        case ChangeToThreshold:
            // This asks for a score of its own in place of using outlier, because the side decides
            // which fence is written and a non-numeric cell has no side. With fences -5 and 35, a
            // cell of 40 becomes 35.
            if (hasScore && score < -threshold) {
                setCellText(out, r, column, lowerText);
                ++changed;
            } else if (hasScore && score > threshold) {
                setCellText(out, r, column, upperText);
                ++changed;
            }
            break;
        case RemoveOutlierRows:
            if (!outlier)
                kept.append(sharedRow(out, RowIndex(r)));
            break;
        case KeepOutlierRows:
            if (outlier)
                kept.append(sharedRow(out, RowIndex(r)));
            break;
        case SetValue:
            // A cell that already holds the new text is left alone and not counted, so the message
            // reports real changes only.
            if (outlier && cellView(out, RowIndex(r), column) != newValue) {
                setCellText(out, r, column, newValue);
                ++changed;
            }
            break;
        default:
            break;
        }
    }
    // When every row was kept the table's own list stays as it is. Otherwise the kept rows, still
    // in their first order, replace it.
    if (removes && kept.size() < rowCount)
        setRowList(out, std::move(kept));
    return changed;
}

// The numbers of the column in ascending row order, and the texts that are none.
struct ColumnNumbers
{
    // Runs in step with values: the two are appended together and must stay equally long. Rows
    // count from 0.
    QVector<int> valueRows;
    QList<double> values;
    // Counts every non-numeric cell, while nonNumericLines quotes only the first few.
    qint64 nonNumeric = 0;
    QStringList nonNumericLines;
};

// Ranges of rows are read on the cores, each with a reader and locale of its own (making a locale
// takes a lock that every thread would wait on), and joined in row order.
ColumnNumbers readNumbers(Transform &kind, const Dataset &in, ColumnIndex column)
{
    // Each range fills a part of its own, so the threads need no lock for the results. The table
    // is only read here and must not change until the parts are joined.
    const int rowCount = in.rowCount();
    FormatSupport::StepParts<ColumnNumbers> parts(rowCount);
    FormatSupport::forRowRangesReporting(
        rowCount, [&kind, rowCount](int r) { kind.reportProgress(0.33 * r / rowCount); },
        [&](int begin, int end, int partIndex) {
            ColumnNumbers &part = parts.of(begin, partIndex);
            const NumberReader reader;
            for (int r = begin; r < end; ++r) {
                // True at each multiple of 4096, so a long range looks for a stop regularly
                // without paying for it on every row.
                if ((r & 4095) == 0)
                    Parallel::lookAtStop();
                double value = 0;
                if (reader.read(rowView(in, r), column.value(), value)) {
                    part.valueRows.append(r);
                    part.values.append(value);
                } else if (++part.nonNumeric <= nonNumericLinesShown) {
                    // Rows are shown counting from 1. Both texts go into one arg() call, so a cell
                    // that itself contains %2 is not taken for a place to fill.
                    part.nonNumericLines.append(QStringLiteral("'%1' at row %2")
                                                    .arg(cellCopy(in, r, column), QString::number(r + 1)));
                }
            }
        });
    // The join of ten million numbers is a step on one thread.
    ColumnNumbers numbers;
    Parallel::onPoolThread([&] {
        // The total is summed first so that each list is given its room once and does not grow
        // step by step during the join.
        int valueCount = 0;
        for (const ColumnNumbers &part : parts.inRowOrder())
            valueCount += part.values.size();
        numbers.valueRows.reserve(valueCount);
        numbers.values.reserve(valueCount);
        for (const ColumnNumbers &part : parts.inRowOrder()) {
            numbers.valueRows.append(part.valueRows);
            numbers.values.append(part.values);
            numbers.nonNumeric += part.nonNumeric;
            for (const QString &line : part.nonNumericLines) {
                // Each part holds its own first five and the parts come in row order, so the five
                // kept here are the first five of the whole table.
                if (numbers.nonNumericLines.size() < nonNumericLinesShown)
                    numbers.nonNumericLines.append(line);
            }
        }
    });
    return numbers;
}

// Warns of the count, then the quoted cells, then how many were not quoted. Eight such cells give
// five lines and "+ 3 others"; six end with "+ 1 other".
void warnNonNumeric(Transform &kind, const ColumnNumbers &numbers, int action)
{
    const qint64 nonNumeric = numbers.nonNumeric;
    if (nonNumeric == 0)
        return;
    kind.addWarning(QStringLiteral("%1 non-numeric %2:").arg(nonNumeric).arg(plural(nonNumeric, "value", "values")));
    for (const QString &line : numbers.nonNumericLines)
        kind.addWarning(line);
    if (nonNumeric > nonNumericLinesShown)
        kind.addWarning(QStringLiteral("+ %1 %2")
                            .arg(nonNumeric - nonNumericLinesShown)
                            .arg(plural(nonNumeric - nonNumericLinesShown, "other", "others")));
    // The treatment option has no effect with this action, so the user is told that these cells
    // stayed as they were.
    if (action == ChangeToThreshold)
        kind.addWarning(QStringLiteral("Can't change non-numeric values to threshold"));
}

// "n rows removed, n changed, n cols added, n non-numeric", or "No changes".
QString outliersMessage(int inputRows, int inputColumns, const Dataset &out, qint64 changed,
                        qint64 nonNumeric)
{
    // Row and column counts are compared with those of the input. 1000 rows in, 990 out and a
    // score column give "10 rows removed, 1 col added".
    QStringList parts;
    const int removed = inputRows - out.rowCount();
    if (removed > 0)
        parts.append(QStringLiteral("%1 %2 removed").arg(formatInteger(removed, true), plural(removed, "row", "rows")));
    if (changed > 0)
        parts.append(QStringLiteral("%1 changed").arg(formatInteger(changed, true)));
    const int added = out.columnCount() - inputColumns;
    if (added > 0)
        parts.append(QStringLiteral("%1 %2 added").arg(formatInteger(added, true), plural(added, "col", "cols")));
    if (nonNumeric > 0)
        parts.append(QStringLiteral("%1 non-numeric").arg(formatInteger(nonNumeric, true)));
    return parts.isEmpty() ? QStringLiteral("No changes") : parts.join(QStringLiteral(", "));
}

} // namespace

// Reads and scores the whole column before changing any of its cells, then applies the action. The
// order matters: row numbers and scores refer to the table before rows are dropped. A column
// number outside the input skips all of this, but the result message is still set.
Dataset TransformOutliers::execute(const QList<DataNode *> &inputs)
{
    if (inputs.size() != 1)
        return Dataset();
    const Parameter *columnParameter = parameter(key::Column);
    const Parameter *scoreBy = parameter(key::ScoreBy);
    const Parameter *thresholdParameter = parameter(key::Threshold);
    const Parameter *actionParameter = parameter(key::Action);
    const Parameter *newValueParameter = parameter(key::NewValue);
    const Parameter *nonNumericParameter = parameter(key::NonNumeric);
    const Parameter *addScoresParameter = parameter(key::AddScores);
    MIROVANE_CHECK(columnParameter && scoreBy && thresholdParameter && actionParameter && newValueParameter &&
                       nonNumericParameter && addScoresParameter,
                   return Dataset());

    // Both counts must be taken before takeDataset(), which may hand over the input's own table.
    // The message compares the result with them.
    const int inputRows = inputs.first()->dataset().rowCount();
    const int inputColumns = inputs.first()->dataset().columnCount();
    // A table offered by the run is changed where it is (its list and rows not copied for the
    // cells changed); its numbers are read before any change.
    Dataset out = inputs.first()->takeDataset();
    qint64 changed = 0;
    qint64 nonNumeric = 0;
    const bool addScores = addScoresParameter->boolValue();
    if (addScores) {
        // The score column goes in last and before the reading, so lastColumnIndex() finds it
        // later.
        out.appendColumn();
        out.setColumnName(out.lastColumnIndex(), QStringLiteral("Score"));
    }

    const int columnNumber = columnParameter->columnNumber();
    const int action = actionParameter->selectedIndex();
    // Column numbers start at 1, with the index one less. The limit is the input's count, so the
    // score column just added cannot be the one examined.
    if (columnNumber >= 1 && columnNumber <= inputColumns) {
        // The column's numbers are read in steps over every row.
        const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
        const ColumnIndex column(columnNumber - 1);
        // Any selection other than StandardDeviation falls back to the interquartile range.
        const int method = scoreBy->selectedIndex() == StandardDeviation ? StandardDeviation : InterQuartileRange;
        const double threshold = thresholdParameter->realValue();
        const QString newValue = newValueParameter->stringValue();
        const bool nonNumericIsOutlier = nonNumericParameter->selectedIndex() == 1;
        const int rowCount = out.rowCount();

        const ColumnNumbers numbers = readNumbers(*this, out, column);
        const QVector<int> &valueRows = numbers.valueRows;
        const QList<double> &values = numbers.values;
        nonNumeric = numbers.nonNumeric;
        addInfoMessage(QStringLiteral("%1 numeric values").arg(values.size()));

        // With fewer than three numbers nothing is scored and no cell or row is touched, whatever
        // the action.
        if (values.size() < 3) {
            addWarning(QStringLiteral("Insufficient numeric values to calculate outliers"));
        } else {
            const Fences f = fencesOf(*this, values, method, threshold);
            // scoreOf[row]: the row's score, when it has one.
            QVector<double> scoreOf;
            QVector<bool> scored;
            if (f.spread > 0)
                scoreRows(*this, values, valueRows, rowCount, f, scoreOf, scored);
            addInfoMessage(QStringLiteral("Lower fence=%1").arg(infoNumber(f.lower)));
            addInfoMessage(QStringLiteral("Upper fence=%1").arg(infoNumber(f.upper)));
            // Scores are written before applyAction() so that valueRows still points at the right
            // rows. Rows without a number get no score text.
            if (addScores && f.spread > 0) {
                const ColumnIndex scoreColumn = out.lastColumnIndex();
                for (const int row : qAsConst(valueRows))
                    setCellText(out, row, scoreColumn, cellNumber(scoreOf.at(row)));
            }
            changed = applyAction(*this, action, column, newValue, nonNumericIsOutlier, threshold, f, scoreOf,
                                  scored, out);
        }

        // This comes after the action, and also when there were too few numbers, which is when the
        // quoted cells help most to explain why.
        warnNonNumeric(*this, numbers, action);
    }
    setResultMessage(outliersMessage(inputRows, inputColumns, out, changed, nonNumeric));
    return out;
}
