// Times the merge kinds alone on tables already in memory:
//   bench_merge <people-N.csv> <countries.csv> [join]
// The tables come from `python3 gen_data.py N`; "join" times the joins only; BENCH_THREADS=n
// limits the threads.

#include "app/ProcessStart.h"
#include "app/Application.h"
#include "data/Dataset.h"
#include "data/Parallel.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/merge/TransformJoin.h"
#include "transforms/merge/TransformLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <ctime>

#include "BenchSupport.h"
#include "data/TableAccess.h"

namespace {

// Points a column parameter at a column by its name: the dataset comes from the parameter's own
// column source, the name's position in the header becomes a column id, and the id is what gets
// stored. The kind's createParameters must have run first, and the name must match a header entry
// exactly, case included.
void choose(Transform &kind, const char *key, const char *column)
{
    Parameter *parameter = kind.parameter(QLatin1String(key));
    const Dataset &dataset = parameter->columnSource()->dataset();
    parameter->setValue(dataset.columnId(ColumnIndex(dataset.columnNames().indexOf(QLatin1String(column)))).toVariant());
}

void time(const char *label, Transform &kind, const QList<DataNode *> &inputs)
{
    bench::timeKind(label, kind, inputs);
}

// The first rows of a table, with one key column "name" made of first and last names.
Dataset names(const Dataset &people, int from, int count)
{
    Dataset out;
    out.setColumnCount(2);
    out.setHeader({QStringLiteral("name"), QStringLiteral("id")});
    // Stops at count rows or at the end of the table, whichever comes first: from 20000 with count
    // 5000, a table of 22,000 rows gives 2,000.
    for (int r = from; r < from + count && r < people.rowCount(); ++r) {
        const RowView row = rowView(people, RowIndex(r));
        // Relies on the column order of the people table: 0 is the id, 1 and 2 are the two parts
        // of the name.
        out.appendRow({row.text(ColumnIndex(1)) + QLatin1Char(' ') + row.text(ColumnIndex(2)), row.text(ColumnIndex(0))});
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_merge <people-N.csv> <countries.csv>\n");
        return 1;
    }
    bench::useScratchSettings();
    // An unset or non-numeric variable reads as 0, the value bench_output also passes to end its
    // one-thread run.
    Parallel::setThreadLimit(qEnvironmentVariableIntValue("BENCH_THREADS"));
    Dataset people;
    Dataset countries;
    if (!bench::readTable(argv[1], people) || !bench::readTable(argv[2], countries)) {
        std::fprintf(stderr, "cannot read the tables\n");
        return 1;
    }
    BenchNode top(people, 1);
    BenchNode bottom(countries, 2);
    // The list holds plain pointers to nodes on the stack, so the nodes must stay in scope for as
    // long as a kind uses them.
    const QList<DataNode *> inputs{&top, &bottom};

    TransformJoin join;
    join.createParameters(inputs, false);
    choose(join, "Column_1", "country");
    choose(join, "Column_2", "country");
    time("Join people x countries (inner)", join, inputs);
    // Works on the same join object, so both "country" choices from the first timing still apply;
    // only these three parameters change.
    join.parameter(QStringLiteral("Include_Non_Matching_1"))->setValue(true);
    join.parameter(QStringLiteral("Include_Non_Matching_2"))->setValue(true);
    join.parameter(QStringLiteral("Case_Sensitive"))->setValue(false);
    time("Join people x countries (outer, any case)", join, inputs);
    // qstrcmp gives 0 for equal strings. Another third argument is ignored and the lookups run as
    // well.
    if (argc > 3 && qstrcmp(argv[3], "join") == 0)
        return 0;

    TransformLookup lookup;
    lookup.createParameters(inputs, false);
    choose(lookup, "Top_Lookup_Column", "country");
    choose(lookup, "Bottom_Lookup_Column", "country");
    choose(lookup, "Bottom_Value_Column", "region");
    time("Lookup region by country", lookup, inputs);

    // The two name lists come from separate row ranges, 0 to 19,999 and 20,000 to 24,999. The
    // people table needs at least 25,000 rows for the sizes in the label to hold.
    BenchNode fuzzyTop(names(people, 0, 20000), 3);
    BenchNode fuzzyBottom(names(people, 20000, 5000), 4);
    const QList<DataNode *> fuzzyInputs{&fuzzyTop, &fuzzyBottom};
    TransformLookup fuzzy;
    fuzzy.createParameters(fuzzyInputs, false);
    choose(fuzzy, "Top_Lookup_Column", "name");
    choose(fuzzy, "Bottom_Lookup_Column", "name");
    choose(fuzzy, "Bottom_Value_Column", "id");
    // Only the match type is set here; the 80% in the label is plain text, and the threshold stays
    // as createParameters left it.
    fuzzy.parameter(QStringLiteral("Match_Type"))->setValue(QStringLiteral("Fuzzy"));
    time("Fuzzy Lookup 20,000 names x 5,000 at 80%", fuzzy, fuzzyInputs);
    return 0;
}
