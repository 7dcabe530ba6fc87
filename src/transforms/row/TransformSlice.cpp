// TransformSlice: one continuous block of rows kept or removed, from the start or the first or
// last row where the "From" test holds, to the end or the next or last row where the "To" test
// holds, each test a single term on a column's value (EndTest); the end rows may be left out.
#include "transforms/row/TransformSlice.h"

#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/RowPrefetch.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transforms/row/KeptRows.h"
#include "transforms/row/RowSummary.h"

#include <QLocale>

#include <algorithm>
#include <atomic>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char KeepRemove[] = "Keep_Remove";
// parameterEnabledStates finds the two mode options by joining "From" or "To" with "_Mode" instead
// of using these constants, so the spellings there and here must agree.
constexpr char FromMode[] = "From_Mode";
constexpr char FromIncludeFirst[] = "From_Include_First";
constexpr char ToMode[] = "To_Mode";
constexpr char ToIncludeLast[] = "To_Include_Last";
constexpr char CaseSensitive[] = "Case_Sensitive";
// addEndParameters builds the column, operation and value keys of both ends from a prefix and a
// suffix, while execute looks them up by these constants. If the two spellings differ, the lookup
// fails and execute returns an empty dataset.
constexpr char FromColumn[] = "From_Column";
constexpr char FromOperation[] = "From_Operation";
constexpr char FromValue[] = "From_Value";
constexpr char ToColumn[] = "To_Column";
constexpr char ToOperation[] = "To_Operation";
constexpr char ToValue[] = "To_Value";
} // namespace key

// The order of this list matters: EndTest and parameterEnabledStates turn the index of the
// selected entry, not its name, into an operator through filterOperatorFromInt.
QStringList operatorNames()
{
    QStringList names;
    for (int code : filterOperators(true))
        names.append(filterOperatorName(code, false));
    return names;
}

// One end of the slice: a single term tested with the uncached row test.
class EndTest
{
public:
    EndTest(const Dataset &in, const Parameter *column, const Parameter *operation,
            const Parameter *value, bool caseSensitive)
        : m_in(in), m_references(in.columnNameIndex()), m_caseSensitive(caseSensitive)
    {
        // The term refers to its column by id, and m_references, built once from the dataset, is
        // handed to each row test along with it.
        m_terms.terms.append(Condition(column->columnId(),
                                       int(filterOperatorFromInt(operation->selectedIndex())),
                                       value->stringValue()));
        QSet<ColumnIndex> columns;
        // Column numbers count from 1 and indexes from 0, so column 3 becomes index 2. A number of
        // 0 or less means that no single column is chosen; date formats are then detected for all
        // columns, since a value in any of them may be compared.
        const int number = column->columnNumber();
        if (number > 0) {
            columns.insert(ColumnIndex(number - 1));
        } else {
            for (int c = 0; c < in.columnCount(); ++c)
                columns.insert(ColumnIndex(c));
        }
        m_dateFormats = Transform::detectDateFormats(in, columns);
    }

    // Safe from several threads at once, each with a locale of its own.
    bool matches(int row, const QLocale &locale) const
    {
        return m_terms.matchesRowInLocale(m_in, m_references, row, m_dateFormats, m_caseSensitive, locale);
    }

    // The first of the tests [0, span) that holds, test t looking at row rowOf(t), or -1.
    // progress(t) is called on the calling thread, in order, for every test up to the one found
    // (every test when none holds), as a pass testing the rows in turn would call it. The first
    // rows are tested here, in case the row is near; the rest a block at a time on the cores,
    // each range stopping at its first match or once an earlier range has one.
    template <typename RowOf, typename Progress>
    int firstMatch(int span, RowOf rowOf, Progress progress) const
    {
        const QLocale locale;
        // A positive override replaces the usual number of rows tested on this thread. With a span
        // no longer than that number, the loop below covers it all and no other thread is used.
        const qint64 override = Parallel::minimumRangeOverride();
        const int alone = int(std::min<qint64>(span, override > 0 ? override : Parallel::minimumRowsPerRange));
        for (int t = 0; t < alone; ++t) {
            progress(t);
            if (matches(rowOf(t), locale))
                return t;
        }
        // The lazy index of the columns' ids is made here, before the threads read it.
        m_in.indexOfColumnId(ColumnId());
        // Blocks are taken in ascending order, so the first block with a match holds the lowest
        // one. With 100 tests done alone, steps of 1000 and a span of 1500, the blocks are [100,
        // 1100) and [1100, 1500). The qint64 counter keeps block plus step from overflowing near
        // the largest int.
        for (qint64 block = alone; block < span; block += Parallel::rowsPerStep()) {
            const qint64 blockEnd = std::min<qint64>(span, block + Parallel::rowsPerStep());
            // The lowest matching test known so far, shared by all ranges of the block. blockEnd,
            // which is no test of this block, stands for "none yet".
            std::atomic<qint64> found{blockEnd};
            Parallel::forRanges(blockEnd - block, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                const QLocale own;
                // begin and end count from the start of the block. A range gives up once found is
                // at or below t, because its remaining tests could only give a higher match.
                for (qint64 t = block + begin; t < block + end && t < found.load(std::memory_order_relaxed); ++t) {
                    if (matches(rowOf(int(t)), own)) {
                        qint64 known = found.load(std::memory_order_relaxed);
                        // Lowers found to t but never raises it. A failed exchange reloads known,
                        // so the loop ends when t is stored or a lower match is seen: t = 250
                        // replaces 400, but leaves 180 alone.
                        while (t < known && !found.compare_exchange_weak(known, t, std::memory_order_relaxed)) {
                        }
                        return;
                    }
                }
            });
            // Progress for the block is reported only now, from the calling thread, up to the
            // match or to the block's last test. The min is needed because found still equals
            // blockEnd when nothing matched.
            const qint64 last = std::min(found.load(), blockEnd - 1);
            for (qint64 t = block; t <= last; ++t)
                progress(int(t));
            if (found.load() < blockEnd)
                return int(found.load());
        }
        return -1;
    }

private:
    // Held by reference, so the dataset must outlive the test. execute keeps each EndTest inside
    // the block that uses it, before any row is taken from the input.
    const Dataset &m_in;
    FilterTerms m_terms;
    ColumnReferences m_references;
    ColumnDateFormats m_dateFormats;
    bool m_caseSensitive;
};

} // namespace

QSet<QString> TransformSlice::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"slices", "continuous", "section", "keeps", "removes", "from", "to",
                             "starts", "ends", "matching", "matches"})
        words.insert(QLatin1String(word));
    return words;
}

// Adds the column, operation and value options of one end. createParameters calls this once per
// end; prefix goes into the option keys, whereas end appears only in the tooltips.
void TransformSlice::addEndParameters(DataNode *source, bool useSavedDefaults,
                                      const QString &prefix, const QString &end)
{
    auto *column = new Parameter(ParameterKind::Column, prefix + QStringLiteral("_Column"),
                                 QStringLiteral("Column"), source);
    column->setNoneText(QStringLiteral("<Any>"));
    // The column may stay unset, shown as <Any>, which EndTest handles by looking at all columns.
    // Unlike the operation and the value, it gets no saved default here.
    column->setColumnRequired(false);
    column->defaultToOnlyColumn();
    column->setToolTip(QStringLiteral("The '%1' column to match.").arg(end));
    addParameter(column);

    const QStringList operators = operatorNames();
    auto *operation = new Parameter(ParameterKind::Selection, prefix + QStringLiteral("_Operation"),
                                    QStringLiteral("Matches"), operators.first(), operators);
    operation->setToolTip(QStringLiteral("The '%1' match operation.").arg(end));
    applySavedDefault(useSavedDefaults, operation);
    addParameter(operation);

    auto *value = new Parameter(ParameterKind::Text, prefix + QStringLiteral("_Value"),
                                QStringLiteral("Value"), QString());
    // arg() fills in only %1, so the $(1) of the example reaches the user unchanged.
    value->setToolTip(QStringLiteral("The '%1' value to match.\nYou can use column variables. e.g. "
                                     "$(1) to reference the first column value.\nSee 'Column "
                                     "variables' in the help.")
                          .arg(end));
    applySavedDefault(useSavedDefaults, value);
    addParameter(value);
}

void TransformSlice::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    // With no input the column options are created with a null source, so the options exist even
    // before the transform is connected.
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    // execute tests for index 0 to mean Keep, so the order of these entries is part of the
    // behaviour.
    const QStringList keepRemove = {QStringLiteral("Keep"), QStringLiteral("Remove")};
    auto *mode = new Parameter(ParameterKind::Selection, QLatin1String(key::KeepRemove),
                               QStringLiteral("Mode"), keepRemove.first(), keepRemove);
    mode->setToolTip(QStringLiteral(
        "Choose to keep only the rows in the slice or remove only the rows in the slice."));
    applySavedDefault(useSavedDefaults, mode);
    addParameter(mode);

    // The index chooses the search in execute: 0 makes no test and starts at row 0, 1 searches
    // from the top, and 2 searches from the bottom. The default is 1.
    const QStringList fromModes = {QStringLiteral("Start"), QStringLiteral("First row where"),
                                   QStringLiteral("Last row where")};
    auto *fromMode = new Parameter(ParameterKind::Selection, QLatin1String(key::FromMode),
                                   QStringLiteral("From"), fromModes.at(1), fromModes);
    fromMode->setToolTip(QStringLiteral("Where to start the slice."));
    applySavedDefault(useSavedDefaults, fromMode);
    addParameter(fromMode);

    addEndParameters(source, useSavedDefaults, QStringLiteral("From"), QStringLiteral("From"));

    auto *includeFirst = new Parameter(ParameterKind::Bool, QLatin1String(key::FromIncludeFirst),
                                       QStringLiteral("include 'From' row"), QVariant(true));
    includeFirst->setToolTip(QStringLiteral("Check to include the 'From' row in the slice."));
    applySavedDefault(useSavedDefaults, includeFirst);
    addParameter(includeFirst);

    // Index 0 ends at the last row without a test, 1 searches downwards and 2 searches upwards
    // from the last row. The default is 2.
    const QStringList toModes = {QStringLiteral("End"), QStringLiteral("Next row where"),
                                 QStringLiteral("Last row where")};
    auto *toMode = new Parameter(ParameterKind::Selection, QLatin1String(key::ToMode), QStringLiteral("To"),
                                 toModes.at(2), toModes);
    toMode->setToolTip(QStringLiteral(
        "Where to end the slice. Note that the 'From' row and above are ignored for matching."));
    applySavedDefault(useSavedDefaults, toMode);
    addParameter(toMode);

    addEndParameters(source, useSavedDefaults, QStringLiteral("To"), QStringLiteral("To"));

    auto *includeLast = new Parameter(ParameterKind::Bool, QLatin1String(key::ToIncludeLast),
                                      QStringLiteral("include 'To' row"), QVariant(true));
    includeLast->setToolTip(QStringLiteral("Check to include the 'To' row in the slice."));
    applySavedDefault(useSavedDefaults, includeLast);
    addParameter(includeLast);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), QVariant(true));
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

// Gives 1 for an option that can be edited and 0 for one that can't. An end at Start or End gives
// 0, 0, 0 for column, operation and value; a tested end with an emptiness operator gives 1, 1, 0,
// as that operator needs no value.
QList<EnabledOption> TransformSlice::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    for (const QString &prefix : {QStringLiteral("From"), QStringLiteral("To")}) {
        const Parameter *mode = parameter(prefix + QStringLiteral("_Mode"));
        const Parameter *operation = parameter(prefix + QStringLiteral("_Operation"));
        if (!mode || !operation)
            continue;
        const bool on = mode->selectedIndex() != 0;
        const int code = int(filterOperatorFromInt(operation->selectedIndex()));
        states.append({prefix + QStringLiteral("_Column"), on ? 1 : 0});
        states.append({prefix + QStringLiteral("_Operation"), on ? 1 : 0});
        states.append({prefix + QStringLiteral("_Value"), on && !isEmptinessOperator(code) ? 1 : 0});
    }
    return states;
}

// Works in three steps: find the first row of the slice, find its last row, then build the output
// from the rows kept. Either search may end without a slice, in which case noSlice decides the
// result.
Dataset TransformSlice::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    static const char *const keys[] = {key::KeepRemove,    key::FromMode,      key::FromColumn,
                                       key::FromOperation, key::FromValue,     key::FromIncludeFirst,
                                       key::ToMode,        key::ToColumn,      key::ToOperation,
                                       key::ToValue,       key::ToIncludeLast, key::CaseSensitive};
    QHash<QString, const Parameter *> p;
    // All options are checked before any is used, because the lookups in p further down
    // dereference the pointer without a test.
    for (const char *key : keys) {
        const Parameter *found = parameter(QLatin1String(key));
        MIROVANE_CHECK(found, return out);
        p.insert(QLatin1String(key), found);
    }
    if (inputs.size() != 1)
        return out;
    const Dataset &in = inputs.first()->dataset();
    const int n = in.rowCount();
    const bool keep = p.value(QLatin1String(key::KeepRemove))->selectedIndex() == 0;
    const bool caseSensitive = p.value(QLatin1String(key::CaseSensitive))->boolValue();

    // Columns are set before the search, so a Keep without a slice still gives a table with the
    // input's columns and no rows.
    out.setColumnCount(in.columnCount());
    out.setColumnIds(in.columnIds());

    // Without a slice, Remove leaves the input whole and Keep leaves no row.
    auto noSlice = [&]() {
        if (!keep)
            out = in;
    };

    // The row work is a lambda called on the spot, so that its early returns skip only the
    // remaining row work; the header and the result message below are still set.
    [&]() {
        // Besides having nothing to search, an empty input would make the progress fractions
        // divide by zero.
        if (n == 0)
            return;
        const int fromMode = p.value(QLatin1String(key::FromMode))->selectedIndex();
        int from = 0;
        if (fromMode != 0) {
            const EndTest test(in, p.value(QLatin1String(key::FromColumn)),
                               p.value(QLatin1String(key::FromOperation)),
                               p.value(QLatin1String(key::FromValue)), caseSensitive);
            // Last row where is the same search run upwards: test t looks at row n - 1 - t, so the
            // first match is the lowest row in the table. With 10 rows and a match at row 7,
            // tested is 2 and from becomes 10 - 1 - 2 = 7.
            const int tested = test.firstMatch(
                n, [&](int t) { return fromMode == 1 ? t : n - 1 - t; },
                [&](int t) {
                    if (t % 1000 == 0)
                        reportProgress(0.33 * t / n);
                });
            if (tested < 0)
                return noSlice();
            from = fromMode == 1 ? tested : n - 1 - tested;
        }
        // The check box counts in Start mode too: from is then 0, and clearing the box makes the
        // slice begin at row 1.
        const int start = p.value(QLatin1String(key::FromIncludeFirst))->boolValue() ? from : from + 1;
        // Reached when the 'From' row is the last one and is left out: with n = 10 and from = 9,
        // start is 10 and no row remains.
        if (start >= n)
            return noSlice();

        const int toMode = p.value(QLatin1String(key::ToMode))->selectedIndex();
        int to = n - 1;
        if (toMode != 0) {
            const EndTest test(in, p.value(QLatin1String(key::ToColumn)),
                               p.value(QLatin1String(key::ToOperation)), p.value(QLatin1String(key::ToValue)),
                               caseSensitive);
            const int first = toMode == 1 ? start + 1 : start;
            // A span of 0 is possible, when first equals n. firstMatch then makes no test, never
            // calls the progress function that divides by span, and returns -1.
            const int span = n - first;
            const int tested = test.firstMatch(
                span, [&](int t) { return toMode == 1 ? first + t : n - 1 - t; },
                [&](int t) {
                    if (t % 1000 == 0)
                        reportProgress(0.33 + 0.34 * t / span);
                });
            if (tested < 0)
                return noSlice();
            to = toMode == 1 ? first + tested : n - 1 - tested;
        }
        const int end = p.value(QLatin1String(key::ToIncludeLast))->boolValue() ? to : to - 1;
        // Leaving out the 'To' row can empty the slice: with start and to both 4, end is 3.
        if (end < start)
            return noSlice();

        for (int i = 0; i < n; i += 1000)
            reportProgress(0.67 + 0.33 * i / n);
        // The rows kept are one or two runs of the input's: [start, end] kept, or those before
        // and after it.
        const int sliced = end - start + 1;
        // Both ends are inclusive. For n = 10, start = 2 and end = 5 the slice has 4 rows, so Keep
        // gives 4 rows and Remove gives 6.
        const int keptCount = keep ? sliced : n - sliced;
        // A table taken over gives its rows where they are and frees the others; where the run
        // would keep it to its end anyway, that pays only when most rows stay.
        DataNode *node = inputs.first();
        // Twice the kept count is computed in qint64 because it may not fit an int. With n = 10,
        // keeping 5 rows meets the second condition and keeping 4 doesn't.
        InputTable input(node, node->isClearedAfterOffer() || 2 * qint64(keptCount) >= n);
        if (input.own()) {
            RowList rows = input.takeRows();
            if (keep) {
                // The tail goes first, since removing the head would shift the rows and make end
                // wrong. The second bound is exclusive: for n = 10 and a slice of 2 to 5, removing
                // [6, 10) and then [0, 2) leaves rows 2 to 5.
                rows.removeRows(end + 1, n);
                rows.removeRows(0, start);
            } else {
                rows.removeRows(start, end + 1);
            }
            setRowList(out, std::move(rows));
            return;
        }
        // Under Keep the first run is the slice itself and holds all the kept rows. Under Remove
        // it is the rows before start, and the second run begins at end + 1.
        const int firstRun = keep ? start : 0;
        const int firstRunRows = keep ? sliced : start;
        const KeptRows kept(in, in.columnCount());
        // The list gets its full size up front, so each thread can fill its own positions without
        // moving those of others.
        RowList rows = RowList::ofEmptyRows(keptCount, in);
        Parallel::forRanges(keptCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 stop, int) {
            for (qint64 i = begin; i < stop; ++i) {
                // Maps an output position to its input row. Removing rows 2 to 5 of 10 gives
                // firstRunRows = 2: position 1 takes row 1, position 2 takes row 6 + 2 - 2 = 6,
                // and position 5 takes row 9.
                const int r = i < firstRunRows ? firstRun + int(i) : end + 1 + int(i) - firstRunRows;
                prefetchRowList(in, r);
                rows.set(int(i), kept.fitted(in, RowIndex(r)));
            }
        });
        setRowList(out, std::move(rows));
    }();

    if (in.hasHeader())
        out.setHeader(in.header());
    // n was read before any row could be taken from the input, so the difference is right on both
    // the taking and the copying path.
    setResultMessage(RowSummary::removed(n - out.rowCount()));
    return out;
}
