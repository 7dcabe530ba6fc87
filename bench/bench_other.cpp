// Times the other kinds alone on a table already in memory:
//   bench_other <people-N.csv>
// The table comes from `python3 gen_data.py N` (id,first,last,city,country,age,income,joined,email).

#include "app/ProcessStart.h"
#include "app/Application.h"
#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/VerifyRules.h"
#include "transforms/other/TransformJavascript.h"
#include "transforms/other/TransformVerify.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include "BenchSupport.h"
#include "data/TableAccess.h"

namespace {



// Wraps the one node in a list, because timeKind takes a list of inputs, as the merge kinds need.
void time(const char *label, Transform &kind, BenchNode &node)
{
    bench::timeKind(label, kind, {&node});
}

// A copy of the first rows of the table.
Dataset firstRows(const Dataset &all, int count)
{
    Dataset part;
    part.setColumnCount(all.columnCount());
    part.setHeader(all.header());
    // A table shorter than count is copied whole: with count 100000, a table of 1,000 rows gives
    // 1,000.
    for (int r = 0; r < count && r < all.rowCount(); ++r)
        part.appendRow(rowView(all, RowIndex(r)).toList(), true);
    return part;
}

// Times one verify object twice on the whole table, first with the rules alone and then with the
// parameters for removing rows changed, so the two results can be compared directly.
void benchVerify(BenchNode &node)
{
    TransformVerify verify;
    verify.createParameters({&node}, false);
    VerifyRules rules;
    // Rules are keyed by column id, not by name or position, so idOf looks each name up in this
    // node first. The five calls name five different columns and follow the order of the label
    // below.
    rules.setColumnRule(idOf(node, "id"), 4, QVariant(), 1, true);
    rules.setColumnRule(idOf(node, "age"), 2, QStringLiteral("NaN"), 1, true);
    rules.setColumnRule(idOf(node, "income"), 9, 20000.0, 0, true);
    rules.setColumnRule(idOf(node, "joined"), 3, QStringLiteral("yyyy-MM-dd"), 1, true);
    rules.setColumnRule(idOf(node, "email"), 30, QVariant(), 1, true);
    verify.parameter(QStringLiteral("Rules"))->setValue(verifyRulesToVariant(rules));
    time("Verify: 5 column rules (dup id, int, min, date, email)", verify, node);

    // The Rules parameter is not set again: it still holds the five rules from above.
    verify.parameter(QStringLiteral("Keep_Remove_rows"))->setValue(QStringLiteral("Remove rows with:"));
    verify.parameter(QStringLiteral("No_Fail"))->setValue(false);
    time("Verify: the same, removing rows with fails", verify, node);
}

void benchJavascript(BenchNode &node)
{
    // The smaller table gets a node of its own, and both createParameters and the timing use that
    // node. The copy is made before time is called, so it stays out of the result.
    BenchNode part(firstRows(node.dataset(), 100000));
    TransformJavascript script;
    script.createParameters({&part}, false);
    // The script names its columns by header text, so the table must have columns called income
    // and age.
    script.parameter(QStringLiteral("Script"))->setValue(QStringLiteral("return $(income) / $(age);"));
    time("Javascript: income / age, 100,000 rows", script, part);
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    bench::useScratchSettings();
    // The pointer owns the node, and the reference taken below stays valid until main returns. A
    // null result means there is no table to time, and the program ends with 1.
    const std::unique_ptr<BenchNode> people = bench::readPeople(argc, argv, "bench_other");
    if (!people)
        return 1;
    BenchNode &node = *people;

    benchVerify(node);
    benchJavascript(node);
    return 0;
}
