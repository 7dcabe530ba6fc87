// TransformNgram: the runs of N consecutive words in one column counted, or a numeric column summed
// over the rows holding each run; the table lists the longest runs first, then the largest totals.
// The runs of a text met again are kept rather than split anew.
#include "transforms/analysis/TransformNgram.h"

#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "data/TextIdentityCache.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Column[] = "Column";
constexpr char MinN[] = "Min_N";
constexpr char MaxN[] = "Max_N";
constexpr char Sum[] = "Sum";
constexpr char CaseSensitive[] = "Case_Sensitive";
// The option under this key is added by addDrilldownParameter rather than built by hand in
// createParameters, so the text must match the name given there. If it did not, execute would find
// no such parameter and stop before counting.
constexpr char Drilldown[] = "Drilldown";
} // namespace key

const int namedNonNumericMaximum = 5;
// Distinct texts whose runs are kept while counting.
constexpr int maxKnownTexts = 1 << 16;

// Tells whether one UTF-16 unit belongs to a word. The apostrophe counts, so "don't" stays one
// word, while a space, hyphen or underscore ends a word: "well-known" gives two. Changing this
// changes every run that is counted.
bool isWordUnit(QChar ch)
{
    const ushort u = ch.unicode();
    if (u == '\'' || (u >= '0' && u <= '9'))
        return true;
    // ASCII digits were accepted above, so this admits the decimal digits of other scripts.
    // Superscripts and fractions fall in other categories and still separate words.
    if (u > 0x7F && ch.category() == QChar::Number_DecimalDigit)
        return true;
    return ch.isLetter();
}

struct Ngram
{
    QStringList words;
    double total = 0;
    // Filled only when drilldown is asked for, in ascending order and without duplicates.
    QList<RowIndex> rows;
};

QString plural(int count, const char *one, const char *many)
{
    return QLatin1String(count == 1 ? one : many);
}

// What the run counts in: the text column and, unless sumNumber is 0, the column summed.
struct NgramSource
{
    ColumnIndex column;
    // Column numbers count from 1 and indexes from 0, so with sumNumber 0 the sumColumn below is
    // -1 and must not be read.
    int sumNumber = 0;
    ColumnIndex sumColumn;
    QString sumName;
};

// The distinct word runs in order of first appearance with their totals, and the sum values that
// were not numbers (the first few named).
struct NgramCounts
{
    std::vector<Ngram> ngrams;
    // Maps the words of a run, joined by single spaces, to its position in ngrams. Those positions
    // are also held in the caches while counting, so ngrams may grow but must never be reordered
    // or shortened.
    QHash<QString, int> indexes;
    // Counts all the bad values, while the messages stop at namedNonNumericMaximum; warnNonNumeric
    // reports the difference as "others".
    int nonNumeric = 0;
    QStringList nonNumericMessages;
};

// Makes one pass over the rows: each row gets a value, its text is turned into a list of positions
// in ngrams, and the value is added at each position. With N from 1 to 2, "a b a" yields a, b, a,
// "a b", "b a", so its list holds the position of "a" twice and that run gains the value twice.
NgramCounts countNgrams(Transform &transform, const Dataset &in, const NgramSource &source, int shortest,
                        int longest, bool caseSensitive, bool drilldown)
{
    NgramCounts counts;
    const QLocale locale;
    // The runs each distinct text holds, by its storage and by its characters, up to a bound:
    // a column of few texts (cities, categories) is split into words once per text.
    TextIdentityCache<std::vector<int>> known(maxKnownTexts);
    // Second level behind known: it catches cells that hold equal text in different storage. Its
    // keys are trimmed, so " Paris" and "Paris" share one entry. The lists depend on shortest,
    // longest and caseSensitive, which stay fixed for the whole call.
    QHash<QString, std::vector<int>> knownByText;
    const int rowCount = in.rowCount();
    for (int r = 0; r < rowCount; ++r) {
        if (r % 1000 == 0)
            transform.reportProgress(0.4 * r / rowCount);
        const CellView cell = cellView(in, RowIndex(r), source.column);
        if (cell.chars().trimmed().isEmpty())
            continue;
        // Without a sum column each row weighs 1, which makes the totals counts.
        double value = 1;
        if (source.sumNumber > 0) {
            // Read from the cell's characters where they are.
            const CellView sumCell = cellView(in, RowIndex(r), source.sumColumn);
            // The view owns no characters, so sumCell has to stay alive for as long as sumText is
            // used.
            const QStringView sumText = sumCell.chars().trimmed();
            bool ok = false;
            value = parseDoubleWithLocale(locale, sumText, true, true, &ok);
            if (!ok) {
                // A bad value becomes 0, so the check below drops the row after it has been
                // counted and perhaps named.
                value = 0;
                ++counts.nonNumeric;
                if (counts.nonNumeric <= namedNonNumericMaximum)
                    counts.nonNumericMessages.append(
                        QStringLiteral("Invalid numeric value '%1' for column '%2' row %3")
                            .arg(sumText.toString(), source.sumName)
                            .arg(r + 1));
            }
        }
        // Skipping here comes before the runs are numbered, so a run found only in rows of value 0
        // is absent from the table. A run whose values cancel out, such as 2 and -2, is still
        // listed with total 0.
        if (value == 0)
            continue;
        // A text seen before adds to the runs it found then; the runs of a new text are numbered
        // as they come, so the first appearance of each is that of a pass over every row.
        const std::vector<int> *runs = known.find(cell);
        // Declared outside the branch because runs may still point at it in the adding loop, when
        // knownByText is full.
        std::vector<int> found;
        if (!runs) {
            const QString text = cell.toString().trimmed();
            const auto seen = knownByText.constFind(text);
            if (seen != knownByText.cend()) {
                runs = &seen.value();
            } else {
                for (const QStringList &words : TransformNgram::wordNgrams(text, shortest, longest, caseSensitive)) {
                    // No word can contain a space, so two different word lists never join to the
                    // same text.
                    const QString joined = words.join(QLatin1Char(' '));
                    auto it = counts.indexes.constFind(joined);
                    int index;
                    if (it == counts.indexes.constEnd()) {
                        // The size before push_back is the position the new run will take, so it
                        // must be read first.
                        index = int(counts.ngrams.size());
                        counts.indexes.insert(joined, index);
                        counts.ngrams.push_back(Ngram{words, 0, {}});
                    } else {
                        index = it.value();
                    }
                    found.push_back(index);
                }
                runs = &found;
                // The list is moved only if it is stored, and runs is then redirected to the
                // stored one, since found is no longer usable. Past the bound, runs keeps pointing
                // at found. The pointer into the hash is used up before the next insert.
                if (knownByText.size() < maxKnownTexts)
                    runs = &knownByText.insert(text, std::move(found)).value();
            }
            // Reached both for a new text and for one recognised by its characters, so that a
            // later cell with the same storage can be found without building a string.
            known.insert(cell, *runs);
        }
        for (const int index : *runs) {
            Ngram &ngram = counts.ngrams[size_t(index)];
            ngram.total += value;
            // Rows arrive in order, so a row already recorded is the last one.
            if (drilldown && (ngram.rows.isEmpty() || ngram.rows.last() != RowIndex(r)))
                ngram.rows.append(RowIndex(r));
        }
    }
    return counts;
}

// The table of totals: longest runs first, then the largest totals, then the runs themselves.
void fillTotals(Transform &transform, Dataset &out, const NgramCounts &counts, bool drilldown)
{
    const std::vector<Ngram> &ngrams = counts.ngrams;
    // The table of totals is ordered by the word lists, element by element.
    std::vector<int> order(ngrams.size());
    // Positions are sorted instead of the runs themselves, because counts.indexes refers to the
    // runs by position.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // No two word lists are equal, so there are no ties and the order is fully determined.
    std::sort(order.begin(), order.end(),
              [&ngrams](int a, int b) { return ngrams[size_t(a)].words < ngrams[size_t(b)].words; });

    const int count = int(ngrams.size());
    out.resize(count, 3);
    for (int i = 0; i < count; ++i) {
        if (i % 1000 == 0)
            transform.reportProgress(0.4 + 0.4 * i / count);
        const Ngram &ngram = ngrams[size_t(order[size_t(i)])];
        out.setRow(RowIndex(i), {ngram.words.join(QLatin1Char(' ')), formatInteger(ngram.words.size(), false),
                                 formatDouble(ngram.total, false, -1, true)});
    }
    // Column numbers count from 1 here and a minus sign means descending. A two-word run with
    // total 3 therefore comes before a one-word run with total 50.
    out.sort({-2, -3, 1}, QStringList(), false, 0, 0, false, true, true, nullptr);

    if (drilldown) {
        for (int i = 0; i < count; ++i) {
            // The sort has moved the rows, so order no longer tells which run is in which row.
            // Each run is found again by the text in its first column, which must therefore be
            // exactly the joined text used as key in indexes.
            const int index = cellView(out, RowIndex(i), ColumnIndex(0)).withText([&counts](const QString &text) {
                return counts.indexes.value(text, -1);
            });
            if (index >= 0)
                out.addDrilldownRows(RowIndex(i), ColumnIndex(-1), ngrams[size_t(index)].rows);
        }
    }
}

// Turns the bad sum values into warnings, one per line. With 8 bad values these are a heading with
// the number 8, five named values and "+ 3 others"; with 5 or fewer the last line is left out.
void warnNonNumeric(Transform &transform, const NgramCounts &counts)
{
    if (counts.nonNumeric == 0)
        return;
    const int nonNumeric = counts.nonNumeric;
    QStringList lines = counts.nonNumericMessages;
    if (nonNumeric > counts.nonNumericMessages.size()) {
        const int others = nonNumeric - counts.nonNumericMessages.size();
        lines.append(QStringLiteral("+ %1 %2").arg(others).arg(plural(others, "other", "others")));
    }
    lines.prepend(QStringLiteral("'%1' non-numeric %2:").arg(nonNumeric).arg(plural(nonNumeric, "value", "values")));
    for (const QString &line : qAsConst(lines))
        transform.addWarning(line);
}

} // namespace

QSet<QString> TransformNgram::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"count", "sequences", "grams", "ngrams", "bigrams", "trigrams", "words", "frequency", "frequencies"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformNgram::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    // With no input the parameters are still created, with a null source for the two column
    // choices.
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *column =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column), QStringLiteral("Column"), source);
    column->defaultToOnlyColumn();
    column->setToolTip(QStringLiteral("The column in the input dataset to count ngrams in."));
    addParameter(column);

    auto *minimum =
        new Parameter(ParameterKind::Int, QLatin1String(key::MinN), QStringLiteral("Minimum N"), 1);
    // The limits hold for each parameter alone, so a minimum above the maximum can still be
    // chosen; execute checks for that.
    minimum->setIntMinimum(1);
    minimum->setIntMaximum(9);
    minimum->setToolTip(QStringLiteral("The minimum number of words in the ngram.\n"
                                       "E.g. set to 2 if you want to count sequences of 2 words or longer."));
    applySavedDefault(useSavedDefaults, minimum);
    addParameter(minimum);

    auto *maximum =
        new Parameter(ParameterKind::Int, QLatin1String(key::MaxN), QStringLiteral("Maximum N"), 5);
    maximum->setIntMinimum(1);
    maximum->setIntMaximum(9);
    maximum->setToolTip(QStringLiteral("The maximum number of words in the ngram.\n"
                                       "E.g. set to 5 if you want to count sequences of 5 words or less."));
    applySavedDefault(useSavedDefaults, maximum);
    addParameter(maximum);

    const QString rows = QStringLiteral("Rows");
    auto *sum = new Parameter(ParameterKind::Column, QLatin1String(key::Sum), QStringLiteral("Sum"), source);
    sum->setNoneText(rows);
    // Leaving the column unchosen is valid: its number is then 0, which execute takes as counting
    // rows.
    sum->setColumnRequired(false);
    sum->setToolTip(QStringLiteral("Select '%1' to count the number of rows that contain each ngram.\n"
                                   "Select a column to sum numeric values in that column for all rows "
                                   "containing the ngram.")
                        .arg(rows));
    addParameter(sum);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Converts all to lower case if unchecked."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    addDrilldownParameter(useSavedDefaults);
}

// Cuts the text into its longest stretches of word units, in order and with repeats. "It's 5-a"
// gives "It's", "5" and "a"; a text without word units gives an empty list.
QStringList TransformNgram::splitWords(const QString &text, bool caseSensitive)
{
    QStringList words;
    const QChar *data = text.constData();
    const int size = text.size();
    int start = -1;
    // Runs one step past the end so that a word reaching the end of the text is closed too. The
    // size test in the next line comes first and keeps that step from reading a character.
    for (int i = 0; i <= size; ++i) {
        const bool inWord = i < size && isWordUnit(data[i]);
        if (inWord) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start >= 0) {
            QString word(data + start, i - start);
            words.append(caseSensitive ? word : word.toLower());
            start = -1;
        }
    }
    return words;
}

// Lists the runs by length, then by position: "a b c" with N from 1 to 2 gives a, b, c, "a b", "b
// c". Repeats are kept, lengths beyond the number of words add nothing, and limits that make no
// sense give an empty list.
QList<QStringList> TransformNgram::wordNgrams(const QString &text, int shortest, int longest, bool caseSensitive)
{
    QList<QStringList> ngrams;
    if (shortest < 1 || longest < shortest)
        return ngrams;
    const QStringList words = splitWords(text, caseSensitive);
    for (int n = shortest; n <= longest && n <= words.size(); ++n) {
        for (int i = 0; i + n <= words.size(); ++i)
            ngrams.append(words.mid(i, n));
    }
    return ngrams;
}

// Checks the parameters, counts, fills the table, then warns. Any number of inputs other than one
// gives an empty dataset without a result message; the later exits go through finish, which sets
// one.
Dataset TransformNgram::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    int rowsRead = 0;
    // Captures out and rowsRead by reference, so the message shows their state when it is called.
    // It must come last, once the table is complete.
    auto finish = [this, &out, &rowsRead]() {
        setResultMessage(QStringLiteral("%1 ngrams from %2 rows")
                             .arg(formatInteger(out.rowCount(), true), formatInteger(rowsRead, true)));
        return out;
    };

    const Parameter *columnParameter = parameter(key::Column);
    const Parameter *minimumParameter = parameter(key::MinN);
    const Parameter *maximumParameter = parameter(key::MaxN);
    const Parameter *sumParameter = parameter(key::Sum);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    const Parameter *drilldownParameter = parameter(key::Drilldown);
    if (!columnParameter || !minimumParameter || !maximumParameter || !sumParameter || !caseParameter
        || !drilldownParameter)
        return finish();

    const Dataset &in = inputs.first()->dataset();
    const int columnNumber = columnParameter->columnNumber();
    const int sumNumber = sumParameter->columnNumber();
    // Number 0 stands for no column and gives index -1 here, so each use of either index depends
    // on a check of its number.
    const ColumnIndex column(columnNumber - 1);
    const ColumnIndex sumColumn(sumNumber - 1);
    const QString sumName = sumNumber > 0 ? in.columnName(sumColumn) : QStringLiteral("Rows");
    const QStringList header = {columnNumber > 0 && in.hasHeader()
                                    ? QStringLiteral("%1 Ngrams").arg(in.columnName(column))
                                    : QStringLiteral("Ngrams"),
                                QStringLiteral("Words"), sumName};
    // Keeps the three columns and their header even when there is nothing to count.
    auto emptyTable = [&]() {
        out.resize(0, 3);
        out.setHeader(header);
        return finish();
    };
    if (columnNumber == 0)
        return emptyTable();
    const int shortest = minimumParameter->intValue();
    const int longest = maximumParameter->intValue();
    if (shortest > longest) {
        addWarning(QStringLiteral("%1 must be >= %2").arg(maximumParameter->label(), minimumParameter->label()));
        return emptyTable();
    }

    const bool caseSensitive = caseParameter->boolValue();
    const bool drilldown = drilldownParameter->boolValue();
    const NgramSource source{column, sumNumber, sumColumn, sumName};
    const NgramCounts counts = countNgrams(*this, in, source, shortest, longest, caseSensitive, drilldown);
    // Takes in every input row, including those skipped for blank text or value 0. It stays 0 on
    // the early exits.
    rowsRead = in.rowCount();
    fillTotals(*this, out, counts, drilldown);
    out.setHeader(header);
    warnNonNumeric(*this, counts);
    return finish();
}
