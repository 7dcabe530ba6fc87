// Times the analysis kinds alone on a table already in memory:
//   bench_analysis <people-N.csv>
// The table comes from `python3 gen_data.py N` (id,first,last,city,country,age,income,joined,email).

#include "app/ProcessStart.h"
#include "app/Application.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/analysis/TransformDiff.h"
#include "transforms/analysis/TransformStats.h"
#include "transforms/analysis/TransformSummary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "data/TableAccess.h"

namespace {



// Drops the table that timeKind returns, so one result is freed before the next kind is timed.
void time(const char *label, Transform &kind, const QList<DataNode *> &inputs)
{
    bench::timeKind(label, kind, inputs);
}

// Stats, Summary and Difference.
void benchStatsSummaryDifference(BenchNode &node)
{
    {
        TransformStats stats;
        stats.createParameters({&node}, false);
        // Columns are chosen by id and not by position; idOf finds the id by the header name.
        stats.parameter(QStringLiteral("Columns"))->setValue(ColumnId::listToVariant({idOf(node, "income")}));
        time("Stats: sum of income", stats, {&node});
        // Columns still holds income, so this figure and the one before differ only in the
        // calculation.
        stats.parameter(QStringLiteral("Calculation"))->setValue(QStringLiteral("Median"));
        time("Stats: median of income", stats, {&node});
        stats.parameter(QStringLiteral("Columns"))
            ->setValue(ColumnId::listToVariant({idOf(node, "age"), idOf(node, "income")}));
        stats.parameter(QStringLiteral("On"))->setValue(QStringLiteral("Columns and rows"));
        time("Stats: median of age and income, columns and rows", stats, {&node});
    }
    {
        TransformSummary summary;
        summary.createParameters({&node}, false);
        time("Summary: all columns", summary, {&node});
        // The same object runs again with two more checks on, so the gap between the figures is
        // the cost of those checks.
        summary.parameter(QStringLiteral("Check_Stats"))->setValue(true);
        summary.parameter(QStringLiteral("Check_For_Dates"))->setValue(true);
        time("Summary: all columns, dates and statistics", summary, {&node});
    }
    {
        // The copy has every hundredth income changed.
        QElapsedTimer timer;
        timer.start();
        // A copy is edited because node is the other side of the comparison and must keep its
        // values.
        Dataset changed = node.dataset();
        const ColumnIndex income = changed.columnNames().indexOf(QStringLiteral("income"));
        // Starts at row 0, so 250 rows have three changes: 0, 100 and 200. Appending a "1" makes
        // 5200 into 52001, which differs whatever the cell held.
        for (int r = 0; r < changed.rowCount(); r += 100)
            changed.setCell(r, income, cellCopy(changed, r, income) + QStringLiteral("1"));
        // The id 2 sets this input apart from node, whose id is 1, and its column ids are assigned
        // from it.
        BenchNode bottom(std::move(changed), 2);
        std::printf("set-up: copy with 1 %% of incomes changed in %.3f s\n", timer.nsecsElapsed() / 1e9);

        TransformDiff diff;
        diff.createParameters({&node, &bottom}, false);
        time("Difference: by row numbers, 1 % of incomes changed", diff, {&node, &bottom});
        diff.parameter(QStringLiteral("By"))->setValue(QStringLiteral("Key columns"));
        // Each key is looked up in its own input, since the two tables have their own column ids.
        diff.parameter(QStringLiteral("Top_Key_Column"))->setValue(idOf(node, "id").toVariant());
        diff.parameter(QStringLiteral("Bottom_Key_Column"))->setValue(idOf(bottom, "id").toVariant());
        time("Difference: by key id, 1 % of incomes changed", diff, {&node, &bottom});
        // Only the sorting is new here, so the gap to the run before is its cost.
        diff.parameter(QStringLiteral("Sort_by_Key"))->setValue(true);
        time("Difference: by key id sorted, 1 % of incomes changed", diff, {&node, &bottom});
    }
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    // Has to come before the first kind is made, so that none is set up with the user's settings.
    bench::useScratchSettings();
    // Null means that readPeople has already printed the reason, so main only returns the failure.
    const std::unique_ptr<BenchNode> people = bench::readPeople(argc, argv, "bench_analysis");
    if (!people)
        return 1;
    BenchNode &node = *people;

    benchStatsSummaryDifference(node);
    return 0;
}
