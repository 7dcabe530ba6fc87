// Times the format kinds alone on a table already in memory:
//   bench_format <people-N.csv> [only [repeats]]
// With a second argument only the kinds whose display name starts with it run. Each line gives
// the wall-clock time and the processor time of the run (the machine may be shared).
// The table comes from `python3 gen_data.py N` (id,first,last,city,country,age,income,joined,email).

#include "app/ProcessStart.h"
#include "app/Application.h"
#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/ReplaceTerm.h"
#include "transforms/format/TransformCase.h"
#include "transforms/format/TransformDateFormat.h"
#include "transforms/format/TransformFillDown.h"
#include "transforms/format/TransformReplaceMulti.h"
#include "transforms/format/TransformSlide.h"
#include "transforms/format/TransformWhitespace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "BenchSupport.h"
#include "data/TableAccess.h"

namespace {


// Zero-based position of a named column, or -1 if there is none; callers do not check, so the
// names must exist in the table.
ColumnIndex indexOf(const Dataset &dataset, const char *name)
{
    return ColumnIndex(dataset.columnNames().indexOf(QLatin1String(name)));
}

// Column parameters hold ids, not positions, so names are resolved through the node's own table.
// Pass the same node that the transform will run on.
QVariant columnsOf(const BenchNode &node, const QList<const char *> &names)
{
    QList<ColumnId> ids;
    for (const char *name : names)
        ids.append(node.dataset().columnId(indexOf(node.dataset(), name)));
    return ColumnId::listToVariant(ids);
}

// Set once from the command line in main, before the first wanted() or time() call, and only read
// afterwards.
QString onlyKind;
int repeats = 1;

bool wanted(const char *kind)
{
    // The argument must be a case-sensitive prefix of the short word passed in: "Fi" and "Fill"
    // run the Fill part, "Fill Down" does not.
    return onlyKind.isEmpty() || QString::fromLatin1(kind).startsWith(onlyKind);
}

// Runs one configured transform on one node and prints its fastest run. The transform keeps its
// parameters between repeats, so every repeat does the same work.
double time(const char *label, Transform &kind, BenchNode &node)
{
    double seconds = 0;
    double cpu = 0;
    Dataset out;
    // The best of the repeats: the machine may be busy with other work.
    for (int i = 0; i < repeats; ++i) {
        // Releases the previous result before the clock starts; otherwise freeing it would be
        // timed as part of the next run, and two results would be in memory at once.
        out = Dataset();
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpuStart = std::clock();
        kind.clearMessages();
        out = kind.execute({&node});
        const double wall = timer.nsecsElapsed() / 1e9;
        // The processor time is taken from the run with the best wall time, not minimised
        // separately: walls of 1.20, 0.95 and 1.10 s report 0.95 s and that run's processor time.
        // The first run is always accepted, so both values get set.
        if (i == 0 || wall < seconds) {
            seconds = wall;
            cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        }
    }
    // The row count and message come from the last repeat, which need not be the fastest.
    // Processor time covers all threads of the process, so it can exceed the wall time.
    std::printf("%-52s %7.3f s (cpu %6.3f s)  %8d rows  %s\n", label, seconds, cpu, out.rowCount(),
                qPrintable(kind.resultMessage()));
    return seconds;
}

// The first rows of the table, with every other cell of the city column emptied and, when
// runLength is above 0, a key column whose value changes every runLength rows.
Dataset blankedCities(const Dataset &all, int rows, int runLength)
{
    Dataset table;
    table.setColumnCount(all.columnCount());
    table.setHeader(all.header());
    for (int r = 0; r < rows && r < all.rowCount(); ++r)
        table.appendRow(rowView(all, RowIndex(r)).toList(), true);
    const ColumnIndex city = indexOf(table, "city");
    // Starts at row 1, so row 0 keeps its city and each emptied cell sits directly below one that
    // was left as it was, giving a downward fill a source.
    for (int r = 1; r < table.rowCount(); r += 2)
        table.setCell(r, city, QString());
    if (runLength > 0) {
        table.appendColumn();
        table.setColumnName(ColumnIndex(table.columnCount() - 1), QStringLiteral("run"));
        const ColumnIndex run = ColumnIndex(table.columnCount() - 1);
        // Integer division makes the runs: with a length of 100,000, rows 0 to 99,999 get "0" and
        // row 100,000 gets "1". The check above keeps a length of 0 away from this division.
        for (int r = 0; r < table.rowCount(); ++r)
            table.setCell(r, run, QString::number(r / runLength));
    }
    return table;
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    if (argc > 2)
        onlyKind = QString::fromLocal8Bit(argv[2]);
    // atoi gives 0 for text that is not a number; the lower bound of 1 makes sure time() runs at
    // least once and has a result to print.
    if (argc > 3)
        repeats = qMax(1, atoi(argv[3]));
    bench::useScratchSettings();
    // Default-constructed QLocale objects are US English from here on, whatever the machine is set
    // to, so runs on different machines can be compared.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::unique_ptr<BenchNode> people = bench::readPeople(argc, argv, "bench_format");
    if (!people)
        return 1;
    BenchNode &node = *people;

    if (wanted("Replace")) {
        TransformReplaceMulti replace;
        // createParameters() comes before any parameter() lookup in each part, as the settings
        // that follow are made on the parameters by name.
        replace.createParameters({&node}, false);
        replace.parameter(QStringLiteral("Columns"))->setValue(columnsOf(node, {"first", "last"}));
        replace.parameter(QStringLiteral("Replace"))
            ->setValue(replaceTermsToVariant({ReplaceTerm(0, QStringLiteral("an"), QStringLiteral("AN"))}));
        time("Replace: text 'an' -> 'AN' in first, last", replace, node);
    }
    if (wanted("Case")) {
        TransformCase upper;
        upper.createParameters({&node}, false);
        upper.parameter(QStringLiteral("Columns"))->setValue(columnsOf(node, {"first", "last"}));
        upper.parameter(QStringLiteral("Case"))->setValue(QStringLiteral("Upper case"));
        time("Case: upper of first, last", upper, node);
    }
    if (wanted("Whitespace")) {
        TransformWhitespace whitespace;
        whitespace.createParameters({&node}, false);
        whitespace.parameter(QStringLiteral("Columns"))->selectAllColumns();
        time("Whitespace: all options, all columns", whitespace, node);
        // Reuses the configured transform for a lighter second run, so the order of the two
        // timings matters. Only Bool parameters other than Trim are switched off, which leaves the
        // column selection intact.
        for (const Parameter *option : whitespace.parameters()) {
            if (option->kind() == ParameterKind::Bool && option->name() != QLatin1String("Trim"))
                whitespace.parameter(option->name())->setValue(false);
        }
        time("Whitespace: trim only, all columns", whitespace, node);
    }
    if (wanted("DateTime")) {
        TransformDateFormat dates;
        dates.createParameters({&node}, false);
        dates.parameter(QStringLiteral("Columns"))->setValue(columnsOf(node, {"joined"}));
        // The input format has to match the file's dates; 2021-03-07 then becomes 7 Mar 2021.
        dates.parameter(QStringLiteral("Input"))->setValue(QStringLiteral("yyyy-MM-dd"));
        dates.parameter(QStringLiteral("Output"))->setValue(QStringLiteral("d MMM yyyy"));
        time("DateTime Format: joined yyyy-MM-dd -> d MMM yyyy", dates, node);
    }
    if (wanted("Fill")) {
        // A run length of 0 leaves out the key column, which this kind does not use here. The
        // emptied table is built before time() starts its clock.
        BenchNode blanked(blankedCities(node.dataset(), node.dataset().rowCount(), 0));
        TransformFillDown fill;
        fill.createParameters({&blanked}, false);
        fill.parameter(QStringLiteral("Columns"))->setValue(columnsOf(blanked, {"city"}));
        time("Fill Down: city, every other cell empty", fill, blanked);
    }
    if (wanted("Slide")) {
        // One long run of a key per 100,000 rows; linear time doubles with the rows.
        const int all = node.dataset().rowCount();
        // For a million rows the sizes are 250,000, 500,000 and 1,000,000. The first holds two
        // full runs and one of 50,000; the last holds ten.
        for (const int rows : {all / 4, all / 2, all}) {
            BenchNode blanked(blankedCities(node.dataset(), rows, 100000));
            TransformSlide slide;
            slide.createParameters({&blanked}, false);
            slide.parameter(QStringLiteral("Columns"))->setValue(columnsOf(blanked, {"city"}));
            slide.parameter(QStringLiteral("For"))->setValue(QStringLiteral("Rows with same key value"));
            slide.parameter(QStringLiteral("Key_Column"))
                ->setValue(blanked.dataset().columnId(indexOf(blanked.dataset(), "run")).toVariant());
            // The label stays in a named variable because time() receives only a pointer to its
            // characters.
            const QByteArray label = QByteArrayLiteral("Slide Down: city, keys in runs of 100k, ")
                                     + QByteArray::number(rows) + " rows";
            time(label.constData(), slide, blanked);
        }
    }
    return 0;
}
