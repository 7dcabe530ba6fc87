// Times the analysis kinds alone on a table already in memory:
//   bench_analysis <people-N.csv>
// The table comes from `python3 gen_data.py N`. Each kind has its own function below.

#include "app/ProcessStart.h"
#include "app/Application.h"
#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/SortColumn.h"
#include "transforms/analysis/TransformBin.h"
#include "transforms/analysis/TransformCount.h"
#include "transforms/analysis/TransformPivot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include "BenchSupport.h"

namespace {

// The name must match a header exactly: indexOf() gives -1 for an unknown one, and that would be
// passed on as the column index.
ColumnId columnIdOf(const Dataset &dataset, const char *column)
{
    return dataset.columnId(ColumnIndex(dataset.columnNames().indexOf(QLatin1String(column))));
}

// Looks the name up in the parameter's own source table, so createParameters() must have been
// called with the inputs before this.
void choose(Transform &kind, const char *key, const char *column)
{
    Parameter *parameter = kind.parameter(QLatin1String(key));
    parameter->setValue(columnIdOf(parameter->columnSource()->dataset(), column).toVariant());
}

// Replaces the whole list, keeping the order of the names given; an empty list clears the option.
// Every entry gets the same direction flag, true. As with choose(), the parameters must already
// exist.
void chooseList(Transform &kind, const char *key, const QList<const char *> &columns)
{
    Parameter *parameter = kind.parameter(QLatin1String(key));
    QList<SortColumn> entries;
    for (const char *column : columns)
        entries.append(SortColumn(columnIdOf(parameter->columnSource()->dataset(), column), true));
    parameter->setValue(sortColumnsToVariant(entries));
}

void time(const char *label, Transform &kind, const QList<DataNode *> &inputs)
{
    bench::timeKind(label, kind, inputs);
}

void benchPivot(const QList<DataNode *> &inputs)
{
    TransformPivot pivot;
    pivot.createParameters(inputs, false);
    chooseList(pivot, "Columns", {"country"});
    chooseList(pivot, "Rows", {"city"});
    choose(pivot, "Sum", "income");
    time("Pivot sum of income, country x city", pivot, inputs);

    // The same pivot is used again, so what is not set here carries over: the sum stays on income.
    chooseList(pivot, "Columns", {"country", "city"});
    // Clears the "city" left from the first run, which would otherwise be both a row and a column
    // field.
    chooseList(pivot, "Rows", {});
    time("Pivot sum of income by country/city", pivot, inputs);
}

void benchCount(const QList<DataNode *> &inputs)
{
    TransformCount count;
    count.createParameters(inputs, false);
    choose(count, "Column", "city");
    time("Count of city", count, inputs);
}

void benchBin(const QList<DataNode *> &inputs)
{
    TransformBin bin;
    bin.createParameters(inputs, false);
    choose(bin, "Column", "income");
    // Type and size together make up the case named in the label: integer bins, 1,000 wide. Change
    // the label along with them.
    bin.parameter(QStringLiteral("Type"))->setValue(QStringLiteral("Integer"));
    bin.parameter(QStringLiteral("Bin_Size_Int"))->setValue(1000);
    time("Bin of income by 1,000 (integer)", bin, inputs);
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_analysis <people-N.csv>\n");
        return 1;
    }
    // Fixes the default locale before the table is read, so that conversions relying on it do not
    // vary with the machine's regional settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bench::useScratchSettings();
    Dataset people;
    // The file is read once, ahead of the benchmarks, so reading it is in none of their figures.
    if (!bench::readTable(argv[1], people)) {
        std::fprintf(stderr, "cannot read the table\n");
        return 1;
    }
    BenchNode node(people, 1);
    // The list holds the address of a local node, shared by all three benchmarks, so the node must
    // live until the last one has finished.
    const QList<DataNode *> inputs{&node};

    benchPivot(inputs);
    benchCount(inputs);
    benchBin(inputs);
    return 0;
}
