// Times the column kinds alone on a table already in memory:
//   bench_column <people-N.csv> [derived]
// "derived" times the kinds that derive one column only; BENCH_THREADS=n limits the threads.
// The table comes from `python3 gen_data.py N` (id,first,last,city,country,age,income,joined,email).

#include "app/ProcessStart.h"
#include "app/Application.h"
#include "data/Dataset.h"
#include "data/Parallel.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/IfTable.h"
#include "transform/Parameter.h"
#include "transforms/column/TransformCalculate.h"
#include "transforms/column/TransformGather.h"
#include "transforms/column/TransformIf.h"
#include "transforms/column/TransformMoving.h"
#include "transforms/column/TransformPseudonym.h"
#include "transforms/column/TransformRemoveCols.h"
#include "transforms/column/TransformSplit.h"
#include "transforms/column/TransformSpread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <ctime>

#include "BenchSupport.h"

namespace {



// The result is handed back for kinds timed on the output of another.
Dataset time(const char *label, Transform &kind, BenchNode &node)
{
    // Passes the node on as the single input. It should be the node the kind's parameters were
    // created for, since the column ids set in them come from that node.
    return bench::timeKind(label, kind, {&node});
}

// The kinds that derive one new column: Calculate, If, Moving, Pseudonym.
void benchDerivedColumns(BenchNode &node)
{
    {
        TransformCalculate calculate;
        // Parameters are created from the input before any is looked up by name; each case in this
        // function follows the same order.
        calculate.createParameters({&node}, false);
        calculate.parameter(QStringLiteral("Operation"))->setValue(QStringLiteral("* Multiply"));
        calculate.parameter(QStringLiteral("Column1"))->setValue(idOf(node, "income").toVariant());
        // Makes the second operand the constant set below instead of a second column, so only
        // income is read from the table.
        calculate.parameter(QStringLiteral("Type2"))->setValue(QStringLiteral("Constant"));
        calculate.parameter(QStringLiteral("Constant2"))->setValue(QStringLiteral("2"));
        time("Calculate: income * 2", calculate, node);
        // The same object runs a second time with nothing changed, so a gap between the two times
        // points to costs that only the first run has.
        time("Calculate: income * 2 (again)", calculate, node);
    }
    {
        TransformIf conditional;
        conditional.createParameters({&node}, false);
        IfTable table;
        IfBranch high;
        high.tests = {Condition(idOf(node, "income"), int(FilterOperator::GreaterThan),
                                QStringLiteral("50000"))};
        high.result = QStringLiteral("high");
        IfBranch city;
        city.tests = {Condition(idOf(node, "city"), int(FilterOperator::StartsWith),
                                QStringLiteral("S"))};
        city.result = QStringLiteral("$(city)");
        // The order matters, as the first branch that holds decides: a row with income 60000 and a
        // city starting with S gives "high", and its city is used only when the income is 50000 or
        // less.
        table.branches = {high, city};
        table.elseValue = QStringLiteral("other");
        conditional.parameter(QStringLiteral("If"))->setValue(ifTableToVariant(table));
        time("If: income > 50000, else if city starts S", conditional, node);
    }
    {
        TransformMoving moving;
        moving.createParameters({&node}, false);
        // Only the column is set. The average and the interval of 7 named in the label are the
        // defaults of the kind, so the label has to follow if those change.
        moving.parameter(QStringLiteral("Column"))->setValue(idOf(node, "income").toVariant());
        time("Moving: average of income, interval 7", moving, node);
    }
    {
        TransformMoving moving;
        moving.createParameters({&node}, false);
        moving.parameter(QStringLiteral("Column"))->setValue(idOf(node, "income").toVariant());
        moving.parameter(QStringLiteral("Calculation"))->setValue(QStringLiteral("Median"));
        // A wide window makes the cost of keeping a median show, which the short average above
        // does not.
        moving.parameter(QStringLiteral("Interval"))->setValue(1000);
        time("Moving: median of income, interval 1000", moving, node);
    }
    {
        TransformPseudonym pseudonym;
        pseudonym.createParameters({&node}, false);
        pseudonym.parameter(QStringLiteral("Column"))->setValue(idOf(node, "email").toVariant());
        // A fixed seed keeps the work the same from run to run.
        pseudonym.parameter(QStringLiteral("Seed"))->setValue(12345);
        time("Pseudonym: email", pseudonym, node);
    }
}

// Kinds that change the table's structure: remove, split, gather and spread back.
void benchStructure(BenchNode &node)
{
    {
        TransformRemoveCols remove;
        remove.createParameters({&node}, false);
        // Six columns are listed for removal, which leaves age, income and joined; the label
        // counts the three that stay.
        remove.parameter(QStringLiteral("Columns"))
            ->setValue(ColumnId::listToVariant({idOf(node, "id"), idOf(node, "first"),
                                                idOf(node, "last"), idOf(node, "city"),
                                                idOf(node, "country"), idOf(node, "email")}));
        time("Remove Cols: 3 of 9 columns", remove, node);
    }
    {
        TransformSplit split;
        split.createParameters({&node}, false);
        split.parameter(QStringLiteral("Columns"))->setValue(idOf(node, "email").toVariant());
        split.parameter(QStringLiteral("Delimiter"))->setValue(QStringLiteral("@"));
        time("Split Col: email at '@' into columns", split, node);
    }
    // Not in a block of its own like the cases above, because its result is the input of Spread
    // below.
    TransformGather gather;
    gather.createParameters({&node}, false);
    // The id column is left out of the list, so it stays beside the pairs and tells which rows
    // belong together when they are spread again.
    gather.parameter(QStringLiteral("Columns"))
        ->setValue(ColumnId::listToVariant({idOf(node, "city"), idOf(node, "country"),
                                            idOf(node, "age"), idOf(node, "income"),
                                            idOf(node, "joined")}));
    gather.parameter(QStringLiteral("Key_Column"))->setValue(QStringLiteral("key"));
    gather.parameter(QStringLiteral("Value_Column"))->setValue(QStringLiteral("value"));
    // Gather is timed here, and the table it returns becomes a new input node.
    BenchNode gathered(time("Gather: 5 columns", gather, node), 2);

    TransformSpread spread;
    spread.createParameters({&gathered}, false);
    // The ids are looked up in the gathered node, as the key and value columns do not exist in the
    // people table.
    spread.parameter(QStringLiteral("Key_Column"))->setValue(idOf(gathered, "key").toVariant());
    spread.parameter(QStringLiteral("Value_Column"))->setValue(idOf(gathered, "value").toVariant());
    time("Spread: back from the gathered table", spread, gathered);
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    bench::useScratchSettings();
    // BENCH_THREADS=1 times the single-threaded form.
    Parallel::setThreadLimit(qEnvironmentVariableIntValue("BENCH_THREADS"));
    // The pointer owns the input for the whole of main, and the functions below borrow it by
    // reference. It is null when no table could be had, and the exit code is then 1.
    const std::unique_ptr<BenchNode> people = bench::readPeople(argc, argv, "bench_column");
    if (!people)
        return 1;
    BenchNode &node = *people;

    benchDerivedColumns(node);
    // The count is tested first, so argv[2] is read only when it was given. Any text other than
    // exactly "derived" runs both groups.
    if (argc > 2 && qstrcmp(argv[2], "derived") == 0)
        return 0;
    benchStructure(node);
    return 0;
}
