// Times the row kinds alone on a table already in memory:
//   bench_row <people-N.csv> [text]
// With a text, only the lines whose label contains it are timed (for profiling one kind).
// BENCH_ROW_RUNS=n times each kind n times; BENCH_ROW_THREADS=1 keeps the kinds on one thread.
// The table comes from `python3 gen_data.py N` (id,first,last,city,country,age,income,joined,email).

#include "app/ProcessStart.h"
#include "app/Application.h"
#include "data/Parallel.h"
#include "data/Dataset.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transform/SortColumn.h"
#include "transform/UniqueColumnOption.h"
#include "transforms/row/TransformDedupe.h"
#include "transforms/row/TransformFilter.h"
#include "transforms/row/TransformSort.h"
#include "transforms/row/TransformUnique.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "BenchSupport.h"
#include "data/TableAccess.h"

namespace {



// Stays empty without a second argument, and since every label contains the empty text, all of
// them are then timed.
QString onlyLabelsWith;

// The label is checked only here, after the caller has set the kind up, so a skipped kind still
// costs its preparation but prints no figure.
void time(const char *label, Transform &kind, BenchNode &node)
{
    if (!QString::fromUtf8(label).contains(onlyLabelsWith))
        return;
    // A profile of one kind wants it run many times against one read of the table.
    const int runs = std::max(1, qEnvironmentVariableIntValue("BENCH_ROW_RUNS"));
    // An unset or non-numeric BENCH_ROW_RUNS reads as 0 and is raised to 1, so a selected kind
    // runs at least once; a value of 20 gives 20 separate timings.
    for (int run = 0; run < runs; ++run)
        bench::timeKind(label, kind, {&node});
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    bench::useScratchSettings();
    if (argc > 2)
        onlyLabelsWith = QString::fromUtf8(argv[2]);
    // BENCH_ROW_THREADS=1 times the kinds on one thread, for their speed-up on every core.
    Parallel::setThreadLimit(qEnvironmentVariableIntValue("BENCH_ROW_THREADS"));
    // Null means that there is no table to work on, and the program ends with code 1.
    const std::unique_ptr<BenchNode> people = bench::readPeople(argc, argv, "bench_row");
    if (!people)
        return 1;
    BenchNode &node = *people;

    {
        // One filter serves both timings, as each timeFilter() call replaces the complete set of
        // terms.
        TransformFilter filter;
        filter.createParameters({&node}, false);
        // `column` greater than `bound`, and city starting with S.
        auto timeFilter = [&](const char *label, const char *column, const char *bound) {
            FilterTerms terms;
            // Both conditions must hold: in the first timing a row with income 60000 and city
            // Seattle passes, while the same income with Boston does not.
            terms.matchAny = false;
            terms.terms = {Condition(idOf(node, column), int(FilterOperator::GreaterThan), QString::fromLatin1(bound)),
                           Condition(idOf(node, "city"), int(FilterOperator::StartsWith), QStringLiteral("S"))};
            filter.parameter(QStringLiteral("Columns"))->setValue(filterTermsToVariant(terms));
            time(label, filter, node);
        };
        timeFilter("Filter: income > 50000 and city starts S", "income", "50000");
        timeFilter("Filter: age > 40 and city starts S", "age", "40");
    }
    {
        TransformSort sort;
        sort.createParameters({&node}, false);
        // The flag is true for ascending and false for descending. The order of the entries
        // matters: income only decides between rows with the same last name.
        sort.parameter(QStringLiteral("Columns"))
            ->setValue(sortColumnsToVariant(
                {SortColumn(idOf(node, "last"), true), SortColumn(idOf(node, "income"), false)}));
        time("Sort: last asc, income desc", sort, node);
        // Replaces both keys of the first sort. Only the leading column differs between the two
        // timings, so their difference comes from sorting by country instead of last name.
        sort.parameter(QStringLiteral("Columns"))
            ->setValue(sortColumnsToVariant(
                {SortColumn(idOf(node, "country"), true), SortColumn(idOf(node, "income"), false)}));
        time("Sort: country asc, income desc", sort, node);
    }
    {
        TransformDedupe dedupe;
        dedupe.createParameters({&node}, false);
        dedupe.parameter(QStringLiteral("Columns"))->selectAllColumns();
        time("Dedupe: exact, whole rows", dedupe, node);
    }
    {
        TransformUnique unique;
        unique.createParameters({&node}, false);
        // The second argument is an int that holds either KeepUnique or the number of an aggregate
        // function, hence the enumToInt() for Sum. Here country forms the groups and income is
        // added up within each.
        unique.parameter(QStringLiteral("Column_Options"))
            ->setValue(uniqueOptionsToVariant(
                {UniqueColumnOption(idOf(node, "country"), UniqueColumnOption::KeepUnique),
                 UniqueColumnOption(idOf(node, "income"), enumToInt(AggregateFunction::Sum))}));
        unique.parameter(QStringLiteral("Count"))->setValue(true);
        time("Unique: by country, count and sum", unique, node);
    }
    {
        Dataset names;
        const Dataset &all = node.dataset();
        names.setColumnCount(all.columnCount());
        names.setHeader(all.header());
        // Takes the first 20,000 rows, or the whole table if it is shorter: 5,000 rows give 5,000
        // names.
        for (int r = 0; r < 20000 && r < all.rowCount(); ++r)
            names.appendRow(rowView(all, RowIndex(r)).toList(), true);
        // The table is moved into the node, so names must not be used after this; the ids below
        // are looked up through namesNode.
        BenchNode namesNode(std::move(names));
        // These are positions in TransformDedupe::modeNames(), so they depend on the order of that
        // list. The label below only tells 0 from everything else; another mode added here would
        // be printed as "information".
        for (int mode : {0, 2}) {
            // Made anew for each mode, so no option or result of the first pass reaches the
            // second.
            TransformDedupe dedupe;
            dedupe.createParameters({&namesNode}, false);
            dedupe.parameter(QStringLiteral("Columns"))
                ->setValue(ColumnId::listToVariant({idOf(namesNode, "first"), idOf(namesNode, "last")}));
            dedupe.parameter(QStringLiteral("Match_Type"))->setValue(QStringLiteral("Fuzzy"));
            dedupe.parameter(QStringLiteral("Fuzziness"))->setValue(80);
            dedupe.parameter(QStringLiteral("Dedupe_Mode"))
                ->setValue(TransformDedupe::modeNames().at(mode));
            time(mode == 0 ? "Dedupe: fuzzy 80 %, 20,000 names, remove"
                           : "Dedupe: fuzzy 80 %, 20,000 names, information",
                 dedupe, namesNode);
        }
    }
    return 0;
}
